// The rules by which the event-list editor changes the model: moving an
// event to a new place, copying, cutting, pasting and deleting events,
// applying a typed or chosen value to a parameter (with the re-expansion of
// macro events), the forced flags of a "Frame Start", and clearing the list.
// Every change that the event-list file saves marks the list as edited
// (Window1.flgScriptWasEdited = 1).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvalis {

struct MessagesModule;
struct MsgEvent;
struct Session;

// Moves event `from` to index `to` (both indices of s.Messages.EventList);
// the events between move one place toward the old place. Event objects keep
// their slots, their contents move (deep copies). Marks the list as edited
// when something moved. Returns false (and changes nothing) when either
// index is out of range or they are equal.
bool MoveEvent(Session& s, int64_t from, int64_t to);

// The valid event indices of `indices`, without repeats, in ascending order.
std::vector<int64_t> SortedEventIndices(const MessagesModule& messages, std::span<const int64_t> indices);

// Copy: when `indices` names at least one event, the event clipboard
// (Messages.CopyList) becomes deep copies of those events in list order and
// true is returned; otherwise the clipboard stays as it was.
bool CopyEvents(MessagesModule& messages, std::span<const int64_t> indices);

// Deletes the events of `indices` in one pass and marks the list as edited.
// Returns the number of events removed.
int64_t DeleteEvents(Session& s, std::span<const int64_t> indices);

// Cut: copies the events into the event clipboard and deletes them. With no
// event named, the clipboard and the list stay as they were and nothing is
// marked. Returns the number of events cut.
int64_t CutEvents(Session& s, std::span<const int64_t> indices);

// Appends a deep copy of `event` to the event list; returns its index.
int64_t AppendEventCopy(MessagesModule& messages, const MsgEvent& event);

// Paste in the model alone: every event of the clipboard, in order, is
// appended as a fresh copy and placed behind the event placed before it,
// starting behind `selectedEvent` (-1: appended at the end). Marks the list as
// edited when the clipboard is not empty. Returns the indices of the pasted
// events. Does not run the checker.
std::vector<int64_t> PasteEvents(Session& s, int64_t selectedEvent);

// Clear All Events: empties the event list and marks it as edited (the event
// clipboard stays).
void ClearAllEvents(Session& s);

// Resets the eight channel parameters of a "Start Stream" event: names
// "Channel 1 (Ch1)" to "Channel 8 (Ch8)", value "1 - Activate", typed values.
void ResetStartStreamChannels(MsgEvent& event);

// What applying a value did, so the rows can follow.
struct AppliedValue {
  bool applied = false;      // the event and parameter exist and the value was stored
  bool changed = false;      // the new text differs from the old one, letter case ignored
  bool expanded = false;     // the event was derived again from its parameters
  bool rebuildRows = false;  // child rows must be built anew (their number may have changed)
  bool summaryOnly = false;  // only the summary row changes (no frame can have changed)
};

// The end of an in-place edit of value `parameter` of event `event`: stores
// `text` exactly as typed and marks the list as edited. The event is derived
// again (macro expansion) when a key was typed (`keyTyped`) or the text
// differs from the stored one in any way, however it was entered. A changed
// "Data Port (DP)" of a CONFIGURE DATA PORT asks for its rows to be rebuilt; a
// "Stream Definition" of a "Start Stream" changed other than in letter case
// resets its channels and asks for a rebuild.
AppliedValue ApplyTypedValue(Session& s, int64_t event, int64_t parameter, const std::string& text,
                             bool keyTyped);

// A value chosen from a value menu: stores `text`, marks the list as edited
// and derives the event again. `fromContextMenu` selects the contextual
// menu's rules: every choice of a CONFIGURE DATA PORT rebuilds its rows, a
// choice of the stream of a "Start Stream" resets its channels and rebuilds
// them. The list-icon popup passes false.
AppliedValue ApplyChosenValue(Session& s, int64_t event, int64_t parameter, const std::string& text,
                              bool fromContextMenu);

// The list-icon popup was dismissed: the event is derived again, nothing is
// stored or marked.
void ReexpandEvent(Session& s, int64_t event);

// The forced flag of the row control (`parameter` 1, value 10) or column
// control (`parameter` 2, value 11) of a "Frame Start" event: "1" or "0".
// Marks the list as edited. Returns false for any other event or parameter.
bool SetForcedFlag(Session& s, int64_t event, int64_t parameter, bool forced);

}  // namespace corvalis
