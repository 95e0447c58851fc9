/*
 * Builds the template records and edits the module's event list, script and stream-list rows. The
 * event and row methods go through the same helper templates, while the script methods set their
 * list and count themselves. Lists hold shared pointers, so removing or replacing an entry leaves
 * the record alive for its other holders. An edit of a listed event starts at EditEvent, which may
 * first put a copy in the list.
 */
#include "core/model/messages.h"

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace corvalis {

namespace {

// One name, value and edit kind of a template; an entry that gives no edit kind counts as typed
// (1).
struct TemplateParameter {
  const char* name;
  const char* value;
  int64_t edit = 1;
};

// Makes a Frame or MsgEvent and fills its parallel arrays in list order, so the position in the
// list is the parameter index. The list must fit the record: at most 9 entries for a Frame and 16
// for a MsgEvent.
template <typename Record>
std::shared_ptr<Record> MakeTemplate(const char* name, std::initializer_list<TemplateParameter> parameters) {
  auto record = std::make_shared<Record>(name);
  size_t i = 0;
  for (const auto& parameter : parameters) {
    // An event's names may be shared and change only through Set; a frame holds a plain array of
    // its own.
    if constexpr (std::is_same_v<Record, MsgEvent>) {
      record->ParameterName.Set(i, parameter.name);
    } else {
      record->ParameterName[i] = parameter.name;
    }
    record->ParameterValue[i] = parameter.value;
    record->ParameterEdit[i] = parameter.edit;
    ++i;
  }
  record->ParameterCount = static_cast<int64_t>(i);
  return record;
}

// Changes of the three lists, each followed by setting the count kept beside
// the list to the list's length.

template <typename T>
int64_t Append(std::vector<T>& list, int64_t& count, T item) {
  list.push_back(std::move(item));
  count = static_cast<int64_t>(list.size());
  // The index of the new item, which is the last one.
  return count - 1;
}

// Takes any index: in a list of 3 items, -2 inserts at the front and 7 appends.
template <typename T>
void InsertAt(std::vector<T>& list, int64_t& count, int64_t index, T item) {
  if (index < 0) index = 0;
  if (index >= static_cast<int64_t>(list.size())) {
    list.push_back(std::move(item));
  } else {
    list.insert(list.begin() + index, std::move(item));
  }
  count = static_cast<int64_t>(list.size());
}

template <typename T>
void RemoveAt(std::vector<T>& list, int64_t& count, int64_t index) {
  // An index outside the list removes nothing.
  if (index >= 0 && index < static_cast<int64_t>(list.size())) list.erase(list.begin() + index);
  count = static_cast<int64_t>(list.size());
}

template <typename T>
void Replace(std::vector<T>& list, int64_t& count, std::vector<T> items) {
  list = std::move(items);
  count = static_cast<int64_t>(list.size());
}

}  // namespace

// Makes new records on every call, so a pointer taken from an earlier call keeps the earlier
// record. The frame and the event named "PING" are built from the same parameter list but are
// separate records, and only the event gets a Code.
void MessagesModule::BuildTemplates() {
  const std::initializer_list<TemplateParameter> ping = {{"Stream Sync Point (SSP)", "0 - No"},
                                                         {"Bus Request (BREQ)", "0 - No"},
                                                         {"Bus Release (BREL)", "0 - No"}};

  DumSSP = MakeTemplate<Frame>("Set SSP", {{"Period (P)", "0"}});
  DumPause = MakeTemplate<Frame>("Clock Pause",
                                 {{"Restart Delay in frames (RD)", "1"}, {"Stopping Frame (SF)", "1 - Yes"}});
  DumWrite = MakeTemplate<Frame>(
      "WRITE",
      {{"Device Address (DA)", "0"}, {"Register Address (RA)", "0x0000"}, {"Register Data (D)", "0x00"}});
  DumRead = MakeTemplate<Frame>(
      "READ",
      {{"Device Address (DA)", "0"}, {"Register Address (RA)", "0x0000"}, {"Clash Data (CD)", "0x00"}});
  DumPingCmd = MakeTemplate<Frame>("PING", ping);
  DumPing = MakeTemplate<MsgEvent>("PING", ping);
  DumPing->Code = "1";
  // A trailing 0 marks a value chosen from a list. The summary of this template reads "1, ROW=0,
  // COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0": "Repeat" has no brackets
  // and so no label, and each value is cut before its " - ".
  DumFrame = MakeTemplate<MsgEvent>("Frame Start", {{"Repeat", "1"},
                                                    {"Row Control (ROW)", "0 - 48 Rows", 0},
                                                    {"Column Control (COL)", "0 - 2 Columns", 0},
                                                    {"Ping Request (PREQ)", "0 - No", 0},
                                                    {"Static Sync (SS)", "0xB1"},
                                                    {"Select PHY (PHY)", "Repeat - previous value", 0},
                                                    {"Dynamic Sync (DS)", "Valid"},
                                                    {"Parity (P)", "Valid", 0},
                                                    {"Negative Acknowledgment (NAK)", "0 - No"},
                                                    {"Positive Acknowledgment (ACK)", "0 - No"}});
  DumFrame->Code = "2";
}

int64_t MessagesModule::AddEvent(std::shared_ptr<MsgEvent> event) {
  return Append(EventList, EventItemCount, std::move(event));
}

void MessagesModule::InsertEvent(int64_t index, std::shared_ptr<MsgEvent> event) {
  InsertAt(EventList, EventItemCount, index, std::move(event));
}

void MessagesModule::RemoveEvent(int64_t index) {
  RemoveAt(EventList, EventItemCount, index);
}

void MessagesModule::ClearEvents() {
  Replace(EventList, EventItemCount, {});
}

void MessagesModule::SetEvents(std::vector<std::shared_ptr<MsgEvent>> events) {
  Replace(EventList, EventItemCount, std::move(events));
}

// Gives the record to change, or null for an index outside the list or an empty slot. Fetch it
// anew for each edit: a pointer kept from before the record was marked still leads to the record
// that the other reader holds.
MsgEvent* MessagesModule::EditEvent(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(EventList.size())) return nullptr;
  std::shared_ptr<MsgEvent>& slot = EventList[static_cast<size_t>(index)];
  if (!slot) return nullptr;
  if (slot->readElsewhere.IsSet()) {
    // The reader keeps the record; the list takes a copy (with copies of the frames).
    auto copy = std::make_shared<MsgEvent>();
    copy->CopyFrom(*slot);
    // The slot is a reference into EventList, so this replaces the list's own entry. The copy
    // starts unmarked, and further edits reuse it until it is marked in turn.
    slot = std::move(copy);
  }
  return slot.get();
}

int64_t MessagesModule::AddScriptItem(std::shared_ptr<MsgEvent> event) {
  ScriptList.push_back(std::move(event));
  ScriptListCount = static_cast<int64_t>(ScriptList.size());
  return ScriptListCount - 1;
}

void MessagesModule::ClearScript() {
  // Going through SetScript also brings the count back to 0.
  SetScript(Script{});
}

void MessagesModule::SetScript(Script script) {
  ScriptList = std::move(script);
  ScriptListCount = static_cast<int64_t>(ScriptList.size());
}

// Returns the index of the new row; iStreamCount is the number of rows in ChannelContent.
int64_t MessagesModule::AddContent(std::shared_ptr<Content> row) {
  return Append(ChannelContent, iStreamCount, std::move(row));
}

// A negative index puts the row first, and one past the end puts it last.
void MessagesModule::InsertContent(int64_t index, std::shared_ptr<Content> row) {
  InsertAt(ChannelContent, iStreamCount, index, std::move(row));
}

void MessagesModule::RemoveContent(int64_t index) {
  RemoveAt(ChannelContent, iStreamCount, index);
}

void MessagesModule::ClearContent() {
  Replace(ChannelContent, iStreamCount, {});
}

void MessagesModule::SetContent(std::vector<std::shared_ptr<Content>> rows) {
  Replace(ChannelContent, iStreamCount, std::move(rows));
}

}  // namespace corvalis
