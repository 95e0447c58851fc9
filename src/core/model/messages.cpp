#include "core/model/messages.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace corvalis {

MessagesModule Messages;

namespace {

struct TemplateParameter {
  const char* name;
  const char* value;
  int64_t edit = 1;
};

template <typename Record>
std::shared_ptr<Record> MakeTemplate(const char* name, std::initializer_list<TemplateParameter> parameters) {
  auto record = std::make_shared<Record>(name);
  size_t i = 0;
  for (const auto& parameter : parameters) {
    record->ParameterName[i] = parameter.name;
    record->ParameterValue[i] = parameter.value;
    record->ParameterEdit[i] = parameter.edit;
    ++i;
  }
  record->ParameterCount = static_cast<int64_t>(i);
  return record;
}

template <typename T>
void InsertAt(std::vector<T>& list, int64_t index, T item) {
  if (index < 0) index = 0;
  if (index >= static_cast<int64_t>(list.size())) {
    list.push_back(std::move(item));
  } else {
    list.insert(list.begin() + index, std::move(item));
  }
}

template <typename T>
void RemoveAt(std::vector<T>& list, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return;
  list.erase(list.begin() + index);
}

template <typename T>
int64_t SizeOf(const std::vector<T>& list) {
  return static_cast<int64_t>(list.size());
}

}  // namespace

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
  EventList.push_back(std::move(event));
  EventItemCount = SizeOf(EventList);
  return EventItemCount - 1;
}

void MessagesModule::InsertEvent(int64_t index, std::shared_ptr<MsgEvent> event) {
  InsertAt(EventList, index, std::move(event));
  EventItemCount = SizeOf(EventList);
}

void MessagesModule::RemoveEvent(int64_t index) {
  RemoveAt(EventList, index);
  EventItemCount = SizeOf(EventList);
}

void MessagesModule::ClearEvents() {
  EventList.clear();
  EventItemCount = 0;
}

void MessagesModule::SetEvents(std::vector<std::shared_ptr<MsgEvent>> events) {
  EventList = std::move(events);
  EventItemCount = SizeOf(EventList);
}

int64_t MessagesModule::AddScriptItem(std::shared_ptr<MsgEvent> event) {
  ScriptList.push_back(std::move(event));
  ScriptListCount = SizeOf(ScriptList);
  return ScriptListCount - 1;
}

void MessagesModule::ClearScript() {
  ScriptList.clear();
  ScriptListCount = 0;
}

void MessagesModule::SetScript(std::vector<std::shared_ptr<MsgEvent>> script) {
  ScriptList = std::move(script);
  ScriptListCount = SizeOf(ScriptList);
}

int64_t MessagesModule::AddContent(std::shared_ptr<Content> row) {
  ChannelContent.push_back(std::move(row));
  iStreamCount = SizeOf(ChannelContent);
  return iStreamCount - 1;
}

void MessagesModule::InsertContent(int64_t index, std::shared_ptr<Content> row) {
  InsertAt(ChannelContent, index, std::move(row));
  iStreamCount = SizeOf(ChannelContent);
}

void MessagesModule::RemoveContent(int64_t index) {
  RemoveAt(ChannelContent, index);
  iStreamCount = SizeOf(ChannelContent);
}

void MessagesModule::ClearContent() {
  ChannelContent.clear();
  iStreamCount = 0;
}

void MessagesModule::SetContent(std::vector<std::shared_ptr<Content>> rows) {
  ChannelContent = std::move(rows);
  iStreamCount = SizeOf(ChannelContent);
}

void MessagesModule::reset() {
  *this = MessagesModule();
}

}  // namespace corvalis
