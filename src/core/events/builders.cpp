// The event types and their builder: one table row per event type of the
// event list.
#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/events/event_types.h"
#include "core/events/macro_expansion.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

using P = EventParameter;
using T = TemplateFrame;

// Parameters followed by "Channel 1 (Ch1)" to "Channel 8 (Ch8)", all with the same value.
std::vector<P> WithChannels(std::vector<P> parameters, const std::string& value) {
  // The channels go behind the parameters passed in, so their entry numbers depend on how many
  // those are. Start Stream passes one, which puts channel k at entry k, and
  // ResetStartStreamChannels relies on that. Prepare Channels passes two (channel k at entry k +
  // 1), Configure Channels three (entry k + 2).
  for (int k = 1; k <= 8; ++k) {
    const std::string number = std::to_string(k);
    parameters.push_back({"Channel " + number + " (Ch" + number + ")", value, 1});
  }
  return parameters;
}

// Two leading parameters and DevID_0 to DevID_5 make 8 entries, which is the parameter count the
// DEVICE ENUMERATION row states; change both together.
std::vector<P> EnumerationParameters() {
  std::vector<P> parameters = {{"Device Address (DA)", "1 - Device 1"}, {"Group ID (GID)", "0 - None"}};
  for (int k = 0; k <= 5; ++k) parameters.push_back({"DevID_" + std::to_string(k), "0x00", 1});
  return parameters;
}

// Six reads, as many as there are DevID entries, then one write. AddNewEvent adds the frames to
// the event in this order.
std::vector<T> EnumerationFrames() {
  std::vector<T> frames(6, T::Read);
  frames.push_back(T::Write);
  return frames;
}

// Each row gives an event's name, code, parameter count, parameters (name, default value, edit
// flag) and, for macros, the template frames to copy. The closing `true` of the macro rows makes
// AddNewEvent run SetMacroParameters on the new event. The count is stated apart from the
// parameter list and may be smaller: Start Stream stores nine entries but states 1.
std::vector<EventType> BuildTable() {
  using K = EventKind;
  // The rows must follow the order of EventKind, because the other functions use a kind as a row
  // number. The names are also lookup keys for EventKindOf and EventKindOfFileName, so renaming an
  // event here changes which texts are recognised.
  return {
      // ---- Bus commands and comment ----
      {K::Write, "WRITE", "F_Write", "B_WriteFrame", "1", 3,
       {{"Device Address (DA)", "0 - Not Enumerated"}, {"Register Address (RA)", "0x0000"},
        {"Register Data (D)", "0x00"}}},
      {K::Read, "READ", "F_Read", "B_ReadFrame", "1", 3,
       {{"Device Address (DA)", "0 - Not Enumerated"}, {"Register Address (RA)", "0x0000"},
        {"Clash Data (CD)", "0x00"}}},
      {K::Ping, "PING", "F_Ping", "B_PingFrame", "1", 3,
       {{"Stream Sync Point (SSP)", "0 - No"}, {"Bus Request (BREQ)", "0 - No"}, {"Bus Release (BREL)", "0 - No"}}},
      {K::UserDefined, "USER DEFINED", "F_UserDef", "B_UserFrame", "1", 3,
       {{"Opcode (CODE)", "1"}, {"Reserved 1 (RSV1)", "0"}, {"Reserved 2 (RSV2)", "0"}}},
      {K::Comment, "Comment", "F_AddComment", "B_COMMENT", "4", 1, {{"Text", ""}}},
      // ---- Raw frame: entries 10 and 11 (the forced flags of ROW and COL) stay empty ----
      {K::FrameStart, "Frame Start", "F_FrameBegin", "B_FrameStart", "2", 10,
       {{"Repeat", "1"},
        {"Row Control (ROW)", "0 - 48 Rows"},
        {"Column Control (COL)", "0 - 2 Columns"},
        {"Ping Request (PREQ)", "0 - No"},
        {"Static Sync (SS)", "0xB1"},
        {"Select PHY (PHY)", "Repeat - previous value", 0},
        {"Dynamic Sync (DS)", "Valid"},
        {"Parity (P)", "Valid", 0},
        {"Negative Acknowledgment (NAK)", "0 - No"},
        {"Positive Acknowledgment (ACK)", "0 - No"}}},
      // ---- Sequencer and SSP ----
      {K::LoopBegin, "Loop Begin", "F_LoopBegin", "B_LoopBegin", "6", 1, {{"Repeat (CNT)", "1"}}},
      {K::LoopEnd, "Loop End", "F_LoopEnd", "B_LoopEnd", "6", 0, {}},
      {K::Reset, "RESET", "F_BusReset", "B_Reset", "6", 1, {{"Number of clock cycles (NBC)", "2048"}}},
      {K::ClockPause, "Clock Pause", "F_ClockPause", "B_ClockPause", "6", 2,
       {{"Restart Delay in frames (RD)", "1"}, {"Stopping Frame (SF)", "0 - No"}}},
      {K::SetSSP, "Set SSP", "F_SetSSP", "B_SetSSP", "7", 1, {{"Period (P)", "0"}}},
      // ---- Generator actions ----
      {K::DataLineError, "Data Line Error", "F_InsertError", "B_DataLineError", "3", 3,
       {{"From BitSlot", "0"}, {"To BitSlot", "0"}, {"BitSlot Value", "0"}}},
      // The eight channel entries lie behind the count; the count grows to the
      // chosen stream's channel count + 1 once a stream is chosen.
      {K::StartStream, "Start Stream", "F_StartStream", "B_StartStream", "3", 1,
       WithChannels({{"Stream Definition", "None"}}, "1 - Activate")},
      {K::StopStream, "Stop Stream", "F_StopStream", "B_StopStream", "3", 1, {{"Stream Definition", "None"}}},
      {K::PDMEnable, "PDM Enable", "F_SetPDM", "B_SetPDM", "3", 1, {{"PDM Interface Status (PDM)", "1 - Enabled"}}},
      // ---- Frame shape, data port and enumeration macros ----
      {K::SetFrameShape, "SET FRAME SHAPE", "F_SetFrameShape", "B_SetFrameShape", "5", 5,
       {{"Device Address (DA)", "15 - Broadcast"},
        {"Select Bank (BSEL)", "0 - Bank 0"},
        {"Row Control (ROW)", "0 - 48 rows"},
        {"Column Control (COL)", "0 - 2 columns"},
        {"SSP Period (P)", "0"}},
       {T::Write, T::SSP},
       true},
      {K::ConfigureDataPort, "CONFIGURE DATA PORT", "F_DataPortSetup", "B_ConfigDataPort", "5", 8,
       {{"Device Address (DA)", "1 - Device 1"},
        {"Data Port (DP)", "1 - Data Port 1"},
        {"Select Bank (BSEL)", "0 - Bank 0"},
        {"Data Lane (L)", "0 - Primary Data Lane 0"},
        {"Stream Definition (S)", "None"},
        {"Next Invert Bank (INV)", "0 - Current Bank"},
        {"Port Data Mode (MODE)", "0 - Normal"},
        {"Port Direction (DIR)", "0 - Source or Undefined"}},
       std::vector<T>(10, T::Write),
       true},
      {K::DeviceEnumeration, "DEVICE ENUMERATION", "F_DeviceEnumeration", "B_DeviceEnum", "5", 8,
       EnumerationParameters(), EnumerationFrames(), true},
      // ---- Channel and message macros ----
      {K::PrepareChannels, "PREPARE CHANNELS", "F_PrepareChannels", "B_PrepareChannels", "5", 10,
       WithChannels({{"Device Address (DA)", "1 - Device 1"}, {"Data Port (DP)", "1 - Date Port 1"}},
                    "0 - Deactivate"),
       {T::Write},
       true},
      {K::ConfigureChannels, "CONFIGURE CHANNELS", "F_ConfigureChannels", "B_ConfigureChannels", "5", 11,
       WithChannels({{"Device Address (DA)", "1 - Device 1"},
                     {"Data Port (DP)", "1 - Date Port 1"},
                     {"Select Bank (BSEL)", "0 - Bank 0"}},
                    "0 - Deactivate"),
       {T::Write},
       true},
      // The message tables loaded when the event is made give its write.
      {K::SendMessage, "SEND MESSAGE", "F_SendMessage", "B_SendMessage", "5", 1, {{"Message Text", "", 0}},
       {T::Write},
       true},
      // ---- Page and clock macros ----
      {K::SetPageAddress, "SET PAGE ADDRESS", "F_SetPageAddress", "B_SetPageAddress", "5", 2,
       {{"Device Address (DA)", "1 - Device 1"}, {"Page Address (Addr)", "0x0000"}},
       {T::Write, T::Write},
       true},
      {K::PrepareClockStop, "PREPARE CLOCK STOP", "F_PrepareClockStop", "B_PrepareClockStop", "5", 1,
       {{"Clock Stop Mode (M)", "0 - ClockStopMode0"}},
       {T::Write},
       true},
      // The restart delay is stored at entry 0 but hidden by the count of 0; the
      // expansion copies it into the Clock Pause frame.
      {K::ActivateClockStop, "ACTIVATE CLOCK STOP", "F_ActivateClockStop", "B_ActivateClockStop1", "5", 0,
       {{"Restart Delay in frames (RD)", "0", 0}},
       {T::Write, T::Pause},
       true},
      {K::SetPcmoClock, "SET PCMO CLOCK", "F_SetPcmoClock", "B_SetPcmoClk", "5", 2,
       {{"Stream Definition (S)", "None"}, {"Select Bank (BSEL)", "0 - Bank 0"}},
       std::vector<T>(4, T::Write),
       true},
      {K::ChangeClockGear, "CHANGE CLOCK GEAR", "F_ChangeClockGear", "B_ChangeClockGear", "5", 1,
       {{"Bus Frequency Divider (CG)", "1 - Nominal Frequency", 0}},
       {T::Write},
       true},
  };
}

const std::vector<EventType>& Table() {
  // Built on the first call and kept for the rest of the program, so references and spans into it
  // stay valid. If the order check throws, the static stays uninitialised and the next call builds
  // the table again.
  static const std::vector<EventType> table = [] {
    std::vector<EventType> rows = BuildTable();
    // The table is kept in the order of EventKind, so a kind is its row.
    for (size_t i = 0; i < rows.size(); ++i) {
      // A row out of place would make EventTypeOf hand out another event's definition without a
      // sign. A row missing at the very end passes this check and shows up as an exception from
      // EventTypeOf instead.
      if (static_cast<size_t>(rows[i].kind) != i) throw std::logic_error("event type table out of order");
    }
    return rows;
  }();
  return table;
}

}  // namespace

const Frame& TemplateOf(const MessagesModule& messages, TemplateFrame which) {
  // Points at the holder instead of copying the shared pointer. Starting with DumWrite makes the
  // write template the result for Write and for a value that matches no case. The returned
  // reference lasts as long as the module keeps that template.
  const std::shared_ptr<Frame>* frame = &messages.DumWrite;
  switch (which) {
    case TemplateFrame::Read:
      frame = &messages.DumRead;
      break;
    case TemplateFrame::SSP:
      frame = &messages.DumSSP;
      break;
    case TemplateFrame::Pause:
      frame = &messages.DumPause;
      break;
    case TemplateFrame::Write:
      break;
  }
  // The exception type matters: Expand in event_editing.cpp catches std::out_of_range and reports
  // it as an expansion that could not be done, while other types pass through it.
  if (!*frame) throw std::out_of_range("template frame missing");
  return **frame;
}

std::span<const EventType> EventTypes() {
  return Table();
}

const EventType& EventTypeOf(EventKind kind) {
  // Throws std::out_of_range for a kind without a row, such as Unknown. AddNewEvent calls this
  // first, so such a kind fails before the event list is touched.
  return Table().at(static_cast<size_t>(kind));
}

const ParameterNames& ParameterNamesOf(EventKind kind) {
  // One set of names per kind, derived once from the table and then handed out by reference.
  static const std::vector<ParameterNames> names = [] {
    std::vector<ParameterNames> byKind;
    for (const EventType& type : Table()) {
      // The braces start all texts empty, so entries behind a type's last parameter have an empty
      // name. Names beyond the size of the array are dropped.
      ParameterNames::Texts texts{};
      for (size_t i = 0; i < type.parameters.size() && i < texts.size(); ++i) texts[i] = type.parameters[i].name;
      byKind.emplace_back(std::move(texts));
    }
    byKind.emplace_back();  // Unknown
    return byKind;
  }();
  // The extra empty entry sits last and catches whatever has no row: the 26 rows give 27 entries,
  // and a kind value above 26 reads entry 26. Unlike EventTypeOf, this does not throw for Unknown.
  return names.at(std::min(static_cast<size_t>(kind), names.size() - 1));
}

namespace {

// Kinds by name, exact or upper-cased: a kind is looked up once per event and
// expansion, so the lookup stays cheap on long lists.
using KindIndex = std::unordered_map<std::string, EventKind>;

// Both indexes are filled in one pass on the first call. emplace keeps the first entry when two
// names give the same key, so names have to differ in more than letter case to be told apart by
// the upper-cased index.
const KindIndex& KindsByName(bool upperCase) {
  static const std::array<KindIndex, 2> indexes = [] {
    std::array<KindIndex, 2> built;
    for (const EventType& type : Table()) {
      built[0].emplace(type.name, type.kind);
      built[1].emplace(Upper(type.name), type.kind);
    }
    return built;
  }();
  return indexes[upperCase ? 1 : 0];
}

// Uses find because the shared index is const and an unknown name must not add an entry.
EventKind Find(const KindIndex& index, const std::string& name) {
  const auto found = index.find(name);
  return found == index.end() ? EventKind::Unknown : found->second;
}

}  // namespace

// Letter case counts: "WRITE" is found, "Write" gives Unknown.
EventKind EventKindOf(const std::string& name) {
  return Find(KindsByName(false), name);
}

// The key and the searched name both go through Upper, so "comment", "Comment" and "COMMENT" all
// find the Comment row.
EventKind EventKindOfFileName(const std::string& name) {
  return Find(KindsByName(true), Upper(name));
}

// Builds the event completely from its table row, adds it to the list and then expands it if it is
// a macro. An exception from the expansion takes the event out again and goes on to the caller.
std::shared_ptr<MsgEvent> AddNewEvent(Session& s, EventKind kind) {
  const EventType& type = EventTypeOf(kind);
  MessagesModule& messages = s.Messages;
  // The templates are built at start-up; make sure they exist all the same.
  if (!messages.DumWrite || !messages.DumRead || !messages.DumSSP || !messages.DumPause) {
    // TemplateOf throws on a missing template, so all four have to be there before the frames are
    // copied.
    messages.BuildTemplates();
  }

  auto event = std::make_shared<MsgEvent>(type.name);
  event->Code = type.code;
  event->ParameterCount = type.parameterCount;
  event->ParameterName = ParameterNamesOf(kind);
  // Copies the stored entries, not just the first ParameterCount, so hidden ones such as the
  // restart delay of ACTIVATE CLOCK STOP get their defaults too. The second bound protects the
  // event's fixed-size arrays.
  for (size_t i = 0; i < type.parameters.size() && i < MsgEvent::kParameterEntries; ++i) {
    event->ParameterValue[i] = type.parameters[i].value;
    event->ParameterEdit[i] = type.parameters[i].edit;
  }
  for (TemplateFrame which : type.frames) {
    // Each event gets Frame objects of its own. Adding the template's pointer itself would let a
    // change to one event's frame reach the template and later events.
    auto frame = std::make_shared<Frame>(std::string());
    frame->CopyFrom(TemplateOf(messages, which));
    event->AddFrame(std::move(frame));
  }

  // The event has to be in the list before the expansion, because SetMacroParameters finds it by
  // its index.
  const int64_t index = messages.AddEvent(event);
  if (type.expand) {
    try {
      SetMacroParameters(s, index);
    } catch (...) {
      // Leave the event list as it was.
      messages.RemoveEvent(index);
      throw;
    }
  }
  return event;
}

}  // namespace corvalis
