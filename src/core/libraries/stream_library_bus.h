// The bus configuration of the current stream-library set in the stream
// library editor: the row and column menus, the bus frequency field (MHz),
// the frame rate (kHz) and the Define button; and the bus frequency that the
// editor's opening gives to sets without one. A change of a set marks the
// library edited; no stream of the set changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/libraries/stream_library_form.h"

namespace corvalis {

struct Module1Module;
struct Session;

// Row menu changed to item `index`. An item giving the current row count
// changes nothing. "15 - Reserved" (no row count) is refused: the menu goes
// back to the set's row code and nothing else changes. Otherwise the set
// takes the row code, the form the count, the set its frame rate; the bare
// grid is redrawn, the focus goes to the frequency field, the span readout
// and, for a BTP / BRA stream, the BRA readouts follow.
void PopRows_Change(StreamLibraryForm& form, Session& s, int64_t index);
// Column menu changed to item `index`, as the rows; besides, the HStart and
// HStop menus are refilled with "0" to C - 1 and "1" chosen in both (through
// their handlers).
void PopColumns_Change(StreamLibraryForm& form, Session& s, int64_t index);
// Bus frequency field changed: the text in MHz, with the thousands separator
// read as a second decimal mark, gives the set's frequency in Hz (truncated);
// then the frame rate, the sample rate of the stream under definition and the
// rate readouts. A text that is no number, or a frequency beyond a 64-bit
// integer, changes nothing but the field.
void T_BusFrequency_TextChange(StreamLibraryForm& form, Session& s, const std::string& text);
// Define pressed: `down` is the button's new state; the four bus controls are
// enabled while it is down.
void B_SetDefine_Action(StreamLibraryForm& form, bool down);

// The frequency in Hz that a frequency text in MHz gives: the thousands
// separator read as the decimal separator, then the decimal number at the
// start of the text (sign, digits, fraction, exponent) times 1,000,000,
// truncated toward zero, computed exactly on the digits. None for a text
// without a number or beyond a 64-bit integer.
std::optional<int64_t> BusFrequencyOfText(const Module1Module& module1, const std::string& text);
// The frequency field's text of a frequency in Hz: the value in MHz with
// the locale's decimal separator and no trailing zeros (12,288,000 Hz gives
// 12.288), written from the digits so that it reads back exactly.
std::string BusFrequencyText(const Module1Module& module1, int64_t busFrequency);

// Each of the sets A to D whose bus frequency is 0 gets 12,288,000 Hz (a
// stream put into the library from outside the editor). Returns the number
// of sets changed. Marks nothing edited: a default is no change of the
// user's.
int64_t DefaultBusFrequencies(Session& s);

}  // namespace corvalis
