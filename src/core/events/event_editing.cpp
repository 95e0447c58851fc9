/*
 * Carries out the editing commands on a session's event list: move, copy, cut, paste, delete and
 * the setting of parameter values. Events are addressed by 0-based position, so an index taken
 * before a move, paste or delete may name another event afterwards. Copied events wait in CopyList
 * as separate records. A new parameter value is stored first, and then Expand derives the event
 * from its parameters again. Most changes also set flgScriptWasEdited, while copying leaves it
 * alone.
 */
#include "core/events/event_editing.h"

#include <memory>
#include <stdexcept>

#include "core/events/event_insertion.h"
#include "core/events/event_types.h"
#include "core/events/macro_expansion.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// The event to change (a record of the list's own, see EditEvent).
MsgEvent* EventAt(MessagesModule& messages, int64_t index) {
  return messages.EditEvent(index);
}

// The bound is the size of the value array, not the event's ParameterCount, so entries hidden by a
// smaller count can be set as well.
bool ValidParameter(int64_t parameter) {
  return parameter >= 0 && parameter < static_cast<int64_t>(MsgEvent::kParameterEntries);
}

// Derives the event again from its parameters. An event whose expansion
// needs something the program state does not hold keeps what it had.
bool Expand(Session& s, int64_t index) {
  // Just std::out_of_range counts as missing program state; other exceptions reach the caller. The
  // parameter value written beforehand stays in the event either way.
  try {
    SetMacroParameters(s, index);
    return true;
  } catch (const std::out_of_range&) {
    return false;
  }
}

}  // namespace

// Moves contents from record to record instead of reordering the pointers: with A B C D, moving 0
// to 2 gives B C A D, and moving 3 to 1 gives A D B C. Equal or invalid positions return false and
// leave the edited flag as it is.
bool MoveEvent(Session& s, int64_t from, int64_t to) {
  MessagesModule& messages = s.Messages;
  auto& list = messages.EventList;
  const auto count = static_cast<int64_t>(list.size());
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return false;
  MsgEvent kept;
  // Saved first, because the first step of either loop overwrites this record.
  kept.CopyFrom(*list[static_cast<size_t>(from)]);
  if (from < to) {
    // The loop runs from `from` towards `to`, so each record is read before it is overwritten; the
    // other direction would spread one event over the whole range.
    for (int64_t k = from; k < to; ++k) messages.EditEvent(k)->CopyFrom(*list[static_cast<size_t>(k + 1)]);
  } else {
    for (int64_t k = from; k > to; --k) messages.EditEvent(k)->CopyFrom(*list[static_cast<size_t>(k - 1)]);
  }
  messages.EditEvent(to)->CopyFrom(kept);
  s.Window1.flgScriptWasEdited = 1;
  return true;
}

// Returns the indices ascending, once each, without those outside the list: for 5 events, {3, 1,
// 3, 9} gives {1, 3}. DeleteEvents depends on this order.
std::vector<int64_t> SortedEventIndices(const MessagesModule& messages, std::span<const int64_t> indices) {
  // One mark per event keeps this linear in the list, however many indices come.
  const auto count = static_cast<int64_t>(messages.EventList.size());
  std::vector<char> named(static_cast<size_t>(count), 0);
  for (int64_t index : indices)
    if (index >= 0 && index < count) named[static_cast<size_t>(index)] = 1;
  std::vector<int64_t> sorted;
  for (int64_t index = 0; index < count; ++index)
    if (named[static_cast<size_t>(index)] != 0) sorted.push_back(index);
  return sorted;
}

bool CopyEvents(MessagesModule& messages, std::span<const int64_t> indices) {
  const std::vector<int64_t> sorted = SortedEventIndices(messages, indices);
  // Checked before the clipboard is cleared, so a copy without a valid index keeps the earlier
  // clipboard.
  if (sorted.empty()) return false;
  messages.CopyList.clear();
  for (int64_t index : sorted) {
    auto copy = std::make_shared<MsgEvent>();
    copy->CopyFrom(*messages.EventList[static_cast<size_t>(index)]);
    messages.CopyList.push_back(std::move(copy));
  }
  return true;
}

int64_t DeleteEvents(Session& s, std::span<const int64_t> indices) {
  s.Window1.flgScriptWasEdited = 1;
  MessagesModule& messages = s.Messages;
  const std::vector<int64_t> sorted = SortedEventIndices(messages, indices);
  if (sorted.empty()) return 0;
  // One pass over the list keeps the cost linear in its length, however
  // many events go.
  std::vector<std::shared_ptr<MsgEvent>> kept;
  // Cannot wrap below zero, since the sorted indices are distinct and lie within the list.
  kept.reserve(messages.EventList.size() - sorted.size());
  size_t next = 0;
  for (size_t i = 0; i < messages.EventList.size(); ++i) {
    // Both sequences ascend, so comparing with the next index to delete is enough. With {1, 3},
    // position 1 is skipped, then `next` waits for 3.
    if (next < sorted.size() && static_cast<int64_t>(i) == sorted[next]) {
      ++next;
      continue;
    }
    // Moving leaves empty pointers in EventList until SetEvents replaces it, so nothing may read
    // the list in between.
    kept.push_back(std::move(messages.EventList[i]));
  }
  messages.SetEvents(std::move(kept));
  return static_cast<int64_t>(sorted.size());
}

int64_t CutEvents(Session& s, std::span<const int64_t> indices) {
  MessagesModule& messages = s.Messages;
  // Copies first, while the events still exist. With no valid index it stops here, and the edited
  // flag stays untouched, unlike in DeleteEvents.
  if (!CopyEvents(messages, indices)) return 0;
  return DeleteEvents(s, indices);
}

int64_t AppendEventCopy(MessagesModule& messages, const MsgEvent& event) {
  auto copy = std::make_shared<MsgEvent>();
  copy->CopyFrom(event);
  return messages.AddEvent(std::move(copy));
}

std::vector<int64_t> PasteEvents(Session& s, int64_t selectedEvent) {
  MessagesModule& messages = s.Messages;
  // The clipboard is read through a snapshot of its records: pasting never
  // changes it.
  const std::vector<std::shared_ptr<MsgEvent>> clipboard = messages.CopyList;
  std::vector<int64_t> placed;
  int64_t behind = selectedEvent;
  for (const auto& event : clipboard) {
    if (!event) continue;
    AppendEventCopy(messages, *event);
    // Takes no index of the event to place, so it has to follow the append directly, one event at
    // a time.
    const int64_t index = MoveNewEventBehind(s, behind);
    placed.push_back(index);
    // With an event selected, the placed event becomes the selection.
    if (behind >= 0) behind = index;
  }
  return placed;
}

void ClearAllEvents(Session& s) {
  MessagesModule& messages = s.Messages;
  messages.ClearEvents();
  s.Window1.flgScriptWasEdited = 1;
}

// Puts entries 1 to 8 back to the defaults of the Start Stream table row; entry 0, the stream
// definition, and ParameterCount stay as they are.
void ResetStartStreamChannels(MsgEvent& event) {
  for (size_t n = 1; n <= 8; ++n) {
    event.ParameterName.Set(n, Fmt("Channel %zu (Ch%zu)", n, n));
    event.ParameterValue[n] = "1 - Activate";
    event.ParameterEdit[n] = 1;
  }
}

AppliedValue ApplyTypedValue(Session& s, int64_t event, int64_t parameter, const std::string& text,
                             bool keyTyped) {
  AppliedValue result;
  MessagesModule& messages = s.Messages;
  MsgEvent* target = EventAt(messages, event);
  s.Window1.flgScriptWasEdited = 1;
  if (target == nullptr || !ValidParameter(parameter)) return result;
  std::string& value = target->ParameterValue[static_cast<size_t>(parameter)];
  // Both comparisons need the old value, so they come before the assignment. `differs` respects
  // letter case, `changed` ignores it: typing "none" over "None" expands the event again but does
  // not reset a Start Stream's channels.
  const bool differs = value != text;
  result.changed = Lower(value) != Lower(text);
  value = text;
  result.applied = true;
  // The same text confirmed without typing needs no expansion, just a new summary.
  if (!keyTyped && !differs) {
    result.summaryOnly = true;
    return result;
  }
  result.expanded = Expand(s, event);
  const EventKind kind = EventKindOf(target->Name);
  // Parameter 1 of this event is its data port.
  if (kind == EventKind::ConfigureDataPort && parameter == 1) result.rebuildRows = true;
  if (kind == EventKind::StartStream && parameter == 0 && result.changed) {
    ResetStartStreamChannels(*target);
    result.rebuildRows = true;
  }
  return result;
}

AppliedValue ApplyChosenValue(Session& s, int64_t event, int64_t parameter, const std::string& text,
                              bool fromContextMenu) {
  AppliedValue result;
  MessagesModule& messages = s.Messages;
  MsgEvent* target = EventAt(messages, event);
  if (target == nullptr || !ValidParameter(parameter)) return result;
  std::string& value = target->ParameterValue[static_cast<size_t>(parameter)];
  result.changed = Lower(value) != Lower(text);
  value = text;
  result.applied = true;
  s.Window1.flgScriptWasEdited = 1;
  result.expanded = Expand(s, event);
  // Just a choice from the context menu goes on to ask for rebuilt rows or to reset channels;
  // other choices end with the expansion.
  if (!fromContextMenu) return result;
  const EventKind kind = EventKindOf(target->Name);
  if (kind == EventKind::ConfigureDataPort) result.rebuildRows = true;
  // Resets the channels even when the same stream is chosen again, whereas ApplyTypedValue asks
  // for a changed value.
  if (kind == EventKind::StartStream && parameter == 0) {
    ResetStartStreamChannels(*target);
    result.rebuildRows = true;
  }
  return result;
}

void ReexpandEvent(Session& s, int64_t event) {
  MessagesModule& messages = s.Messages;
  // The outcome of the expansion is dropped, and the edited flag is not set here.
  if (EventAt(messages, event) != nullptr) Expand(s, event);
}

bool SetForcedFlag(Session& s, int64_t event, int64_t parameter, bool forced) {
  MessagesModule& messages = s.Messages;
  MsgEvent* target = EventAt(messages, event);
  if (target == nullptr || EventKindOf(target->Name) != EventKind::FrameStart) return false;
  if (parameter != 1 && parameter != 2) return false;
  // The flags of ROW (parameter 1) and COL (parameter 2) lie nine entries further on: 1 + 9 = 10
  // and 2 + 9 = 11, behind the ten parameters of Frame Start.
  target->ParameterValue[static_cast<size_t>(parameter + 9)] = forced ? "1" : "0";
  s.Window1.flgScriptWasEdited = 1;
  return true;
}

}  // namespace corvalis
