// The definition controls of the stream library editor: one handler per
// control change, each storing its field of the stream under definition
// (form.DumStream) with the fields derived from it and refreshing the
// readouts; and RefreshStreamControl, which loads a stream of the current set
// into the stream under definition and fills the controls from it.
//
// Each handler first stores the control's new value in the form (the popup's
// index, the field's text), so calling it is "setting the control in code".
// Numbers typed are read as the leading integer of the text ("" and text
// without digits give 0). Nothing here changes a library set.
#pragma once

#include <cstdint>
#include <string>

#include "core/libraries/stream_library_form.h"

namespace corvalis {

struct Module1Module;

// Data type: 0 "Audio" enables the four transport popups; any other index
// ("BTP / BRA") chooses their first items (through their handlers) and
// disables them, then shows the BRA readouts.
void PopDataType_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index);
// Packing mode: 0 "Block-per-Port" hides the sub-block offset and stores
// iSubBlockOffset 0; any other index "Block-per-Channel" shows it and chooses
// group count "1" (through its handler), then disables the group count.
void PopBlockPackingMode_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index);
// Group count: the item's number; the stored interval is entered interval x
// count again. The sample rate stays.
void PopupBlockGroupCount_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index);
void PopPortFlowMode_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index);
// n = index + 1 channels, mask 2^n - 1.
void PopActiveChannels_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index);
void PopHStart_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index);
void PopHStop_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index);
// Entered interval e (0 taken as 1): iSampleInterval = e x group count,
// fSampleRate = bus frequency x 0.002 / e. The text stays as typed.
void T_SampleInterval_TextChange(StreamLibraryForm& form, Module1Module& module1, const std::string& text);
// Sample length: 0 is stored as 1 with the text red; above 64 is stored as
// 64 and the text becomes "64".
void T_SampleSize_TextChange(StreamLibraryForm& form, Module1Module& module1, const std::string& text);
void T_BlockOffset_TextChange(StreamLibraryForm& form, Module1Module& module1, const std::string& text);
void T_SubBlockOffset_TextChange(StreamLibraryForm& form, Module1Module& module1, const std::string& text);

// Loads stream `row` of the current set into the stream under definition
// (colour &cFFA0A0) and shows it (ShowStreamUnderDefinition). No handler
// runs: the stream under definition is the stored stream, so an Update
// without an edit stores it back as it was. A row outside the set loads
// nothing (false).
bool RefreshStreamControl(StreamLibraryForm& form, Module1Module& module1, int64_t row);
// Sets every definition control from the stream under definition: each
// popup the item of its stored value (a value without an item: no item,
// and the value in form.PopupTexts as the popup's placeholder; a channel
// mask other than channels 1 to n as the channels it carries, "1,3"), the
// texts (the interval field the stored interval / group count, truncated),
// the enabled and shown states that the data type and packing mode give,
// and the readouts.
void ShowStreamUnderDefinition(StreamLibraryForm& form, Module1Module& module1);

// The readouts of the stream under definition.
void WriteRateReadouts(StreamLibraryForm& form);    // L_SampleRate, L_PayloadRate
void WriteSpanReadout(StreamLibraryForm& form);     // L_SampleWarning
void WritePayloadReadout(StreamLibraryForm& form);  // L_PayloadRate
// ShowBRAInfo: the BRA readouts; Module1.iCapacity takes the capacity counts.
void ShowBraReadouts(StreamLibraryForm& form, Module1Module& module1);

}  // namespace corvalis
