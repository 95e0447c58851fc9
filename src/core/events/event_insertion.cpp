/*
 * Rotates the contents of the list's tail by one place, so the newest event lands behind the
 * selected one.
 */
#include "core/events/event_insertion.h"

#include "core/model/session.h"

namespace corvalis {

int64_t MoveNewEventBehind(Session& s, int64_t selectedEvent) {
  s.Window1.flgScriptWasEdited = 1;

  MessagesModule& messages = s.Messages;
  auto& list = messages.EventList;
  const int64_t last = static_cast<int64_t>(list.size()) - 1;
  if (last < 0) return -1;
  if (selectedEvent < 0 || selectedEvent >= last) return last;

  const int64_t target = selectedEvent + 1;
  if (target == last) return last;

  // The loop's first copy overwrites the last event, so its contents are saved; running downward
  // reads each event before it is overwritten.
  MsgEvent kept;
  kept.CopyFrom(*list[static_cast<size_t>(last)]);
  for (int64_t i = last; i > target; --i) messages.EditEvent(i)->CopyFrom(*list[static_cast<size_t>(i - 1)]);
  messages.EditEvent(target)->CopyFrom(kept);
  return target;
}

}  // namespace corvalis
