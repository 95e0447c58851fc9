// The stream library editor window's own steps that hold no drawing: its
// opening, the choice of another library set, the choice of the frame shown,
// the sets shown again after a stream-library file was read, and its title.
// They work on the editor's form like the other handlers (see
// stream_library_form.h); the window then shows the form and draws what the
// form asks for.
#pragma once

#include <cstdint>
#include <string>

#include "core/libraries/stream_library_form.h"

namespace corvalis {

struct Module1Module;
struct Session;

// Base of the editor's title.
inline constexpr const char* kStreamEditorTitle = "DododOzer Data Stream Library Editor";

// The editor's view state beside the form: the vertical offset of the frame
// picture, the slot pitch of the last drawing, and the title.
struct StreamEditorView {
  int64_t YScroll = 0;
  int64_t HSize = 14;
  std::string WindowTitle = kStreamEditorTitle;  // never changed
  std::string Title = kStreamEditorTitle;        // shown in the title bar
};

// The title after a stream-library file named `fileName` was loaded or saved:
// the base title, " - " and the name; the base title alone for sets that no
// file holds (an empty name: the sets of an event list).
std::string StreamEditorFileTitle(const StreamEditorView& view, const std::string& fileName);

// The opening of the editor on a new form: the stream under definition is new
// (ID 255, &cFF0000), set A is chosen, each set without a bus frequency gets
// 12,288,000 Hz, the list and bus controls show set A, the repeat period and
// the frame navigation follow, and the library streams are drawn.
void OpenStreamLibraryEditor(StreamLibraryForm& form, Session& s);

// A library set chosen (also the one already shown): the set becomes current,
// its list and bus controls are shown, the repeat period and navigation
// follow (the frame shown stays when it lies within the new period), and the
// frame is drawn. The stream under definition stays. A segment outside 0 to 3
// changes nothing.
void SegCtrlLibrarySet_Action(StreamLibraryForm& form, Session& s, int64_t segment);

// The frame scroll bar moved to `value`: that frame is shown, the counter
// names it and the frame is drawn.
void ScrollOverFrames_ValueChanged(StreamLibraryForm& form, int64_t value);

// The selection of the stream list moved to `row` with the keyboard: the
// stream is loaded as a click on its ID cell loads it, so that Update acts on
// the row shown as selected. -1 (no selection) is the selection change.
void ListDataStream_KeySelect(StreamLibraryForm& form, Module1Module& module1, int64_t row);

// After a stream-library file was read into the sets: the current set is
// listed again, the repeat period found, the first frame shown with the
// navigation ("Frame 1/" and the period while it is above 1).
void ShowLoadedStreamLibrary(StreamLibraryForm& form, Session& s);

}  // namespace corvalis
