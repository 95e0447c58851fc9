// Placing a new event of the event list behind the selected event.
#pragma once

#include <cstdint>

namespace corvalis {

struct Session;

// Moves the event just added, the last element of s.Messages.EventList, to
// just behind event `selectedEvent`. The events behind the selected one move
// one place down by copying their contents (MsgEvent::CopyFrom); every event
// object keeps its position in the list. Marks the event list as edited
// (s.Window1.flgScriptWasEdited = 1) in every case. The list stays as it is when
// `selectedEvent` is below 0 (no event selected), is the last event before
// the new one, or is no index of an older event. Returns the index that
// holds the new event afterwards (-1 for an empty list).
int64_t MoveNewEventBehind(Session& s, int64_t selectedEvent);

}  // namespace corvalis
