// Add, Update and Test of the stream library editor, the refresh after a
// stream was stored, and the one way other parts of the program append a
// stream to a set.
#pragma once

#include <cstdint>
#include <string>

#include "core/libraries/stream_library_form.h"

namespace corvalis {

struct Session;

// Shown when Add finds the set full.
inline constexpr const char* kSetFullMessage =
    "This stream library set is full: a set holds at most 127 streams.";

// B_Add. Without a selected stream: appends a copy of the stream under
// definition as stream n ("Stream " n, colour n, ID n, enabled) and its row;
// a set of 127 streams refuses with kSetFullMessage and changes nothing.
// With stream k selected: stream k takes the definition (its own description
// stays: it may have been typed after the stream was loaded), colour k, ID k,
// enabled, modified; then the main window: UpdateEventList, SetMacroParameters
// for every event (the count read again at each pass), EventListRefresh,
// StreamListRefresh. Both end with RefreshStreamInfo. Returns false when
// nothing was stored.
bool B_Add_Action(StreamLibraryForm& form, Session& s, const StreamLibraryCalls& calls);

// Test held: the stream under definition takes ID 127 and colour &cFFA0A0,
// its payload map is rebuilt and the frame is drawn with it (mode 1).
// Returns true.
bool B_Test_MouseDown(StreamLibraryForm& form);
// Test released: the frame is drawn with the library streams only. Returns
// false.
bool B_Test_MouseUp(StreamLibraryForm& form);

// After a stream was stored in set `set`: the span readout for `interval`,
// the set's repeat period, the stream list refill and the frame navigation.
void RefreshStreamInfo(StreamLibraryForm& form, Session& s, int64_t set, int64_t interval);

enum class AddToSetResult { kAdded, kSetFull, kNoSet };

// The capture parser's ADD and the stream derived from register writes:
// appends a copy of `stream` to set `set` with ID and colour of its position
// k. With the editor open (`form` not null) the set becomes current, and the
// list and the stream info follow. A set of 127 streams is full and left as
// it is; a set outside A to D (or missing) gives kNoSet.
AddToSetResult AddStreamToSet(Session& s, int64_t set, const Stream& stream, StreamLibraryForm* form);

}  // namespace corvalis
