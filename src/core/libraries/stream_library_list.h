// The stream list of the stream library editor: its refill from a set (with
// the bus configuration controls), the colour cells, deletion with
// renumbering, the enable marks, the descriptions, the click that loads a
// stream for Update and the selection change; and the renumbering of the
// stream references that a deletion needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/libraries/stream_library_form.h"

namespace corvalis {

struct Module1Module;
struct Session;

// Refills the list and the bus controls from set `set` (made the current
// set): row and column menus (through their handlers), the frequency text
// (through its handler), the form's row and column counts from the chosen
// items, the frame rate text, then the rows (which clears the selection:
// "Add", no stream selected) and a redraw of the library streams.
void RefreshStreamList(StreamLibraryForm& form, Session& s, int64_t set);

// Colour of the colour cell of (row, column): the SlotColor of the stream
// that column 1 of the row names, for column 0 of an existing row whose
// stream lies below the set's count; none otherwise.
std::optional<uint32_t> ListCellColour(const StreamLibraryForm& form, Module1Module& module1, int64_t row,
                                       int64_t column);

// A key typed in the list. Backspace (8) or Delete (127) with a row selected
// deletes that stream: the streams behind it move up and take the ID and
// colour of their new position, the references to streams of the set in the
// events and the generator stream list follow (the deleted stream's become
// "None"), the repeat period, list and navigation are refreshed and the main
// window is brought up to date as after a description edit. Any other key,
// or no selection, changes nothing. Returns false (the key is not consumed).
bool ListDataStream_KeyDown(StreamLibraryForm& form, Session& s, const StreamLibraryCalls& calls,
                            const std::string& key);

// The check box of column 2 was clicked (`checked` its new state): the
// stream's Enable follows and the frame is redrawn. The in-place editing of
// column 3 ended: the main window's generator stream list, event references
// and event rows are refreshed.
void ListDataStream_CellAction(StreamLibraryForm& form, Session& s, const StreamLibraryCalls& calls,
                               int64_t row, int64_t column, bool checked = false);

// The text of a description cell changed while edited: the stream takes it
// as its Name.
void ListDataStream_CellTextChange(StreamLibraryForm& form, Session& s, int64_t row, int64_t column,
                                   const std::string& text);

// A click on a cell: loads the stream into the definition controls, opens
// the description for editing when column 3 was clicked, and (for a listed
// row) sets "Update" with the row as the stream to update. The row becomes
// the selection. Returns false.
bool ListDataStream_CellClick(StreamLibraryForm& form, Module1Module& module1, int64_t row, int64_t column);

// The selection changed to `selectedRow` (-1 none): without a selection the
// button reads "Add" and no stream is selected.
void ListDataStream_Change(StreamLibraryForm& form, int64_t selectedRow);

// After stream `deleted` of set `set` was removed: every stream reference to
// that set (Start Stream, Stop Stream, CONFIGURE DATA PORT and SET PCMO CLOCK
// events, the "Stream Definition (S)" of the generator stream rows) that
// named a later stream names its new position, one that named the deleted
// stream becomes "None". Returns the number of references changed.
int64_t RenumberStreamReferences(Session& s, int64_t set, int64_t deleted);

}  // namespace corvalis
