// The event builders: one per event type of the event list. Each makes a new
// event with its type's vocabulary, appends it to the event list and tells
// the main window about it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/messages.h"
#include "core/model/window1_state.h"

namespace corvalis {

namespace {

struct Parameter {
  std::string name;
  std::string value;
  int64_t edit = 1;  // 1 typed value, 0 chosen from a list
};

enum class Template { Write, Read, SSP, Pause };

struct EventType {
  std::string name;
  std::string code;
  int64_t parameterCount = 0;
  // Written from index 0 upward; may reach beyond parameterCount.
  std::vector<Parameter> parameters{};
  // One new frame per entry, a copy of that template.
  std::vector<Template> frames{};
  // Runs the macro expansion on the new event before it is announced.
  bool expand = false;
};

// "Channel 1 (Ch1)" to "Channel 8 (Ch8)", all with the same value.
void AddChannels(std::vector<Parameter>& parameters, const std::string& value) {
  for (int k = 1; k <= 8; ++k) {
    const std::string number = std::to_string(k);
    parameters.push_back({"Channel " + number + " (Ch" + number + ")", value, 1});
  }
}

const Frame& TemplateFrame(const MessagesModule& messages, Template which) {
  switch (which) {
    case Template::Read:
      return *messages.DumRead;
    case Template::SSP:
      return *messages.DumSSP;
    case Template::Pause:
      return *messages.DumPause;
    case Template::Write:
      break;
  }
  return *messages.DumWrite;
}

std::shared_ptr<MsgEvent> Build(MessagesModule& messages, Window1State& w, const EventType& type) {
  // The templates are built at start-up; make sure they exist all the same.
  if (!messages.DumWrite || !messages.DumRead || !messages.DumSSP || !messages.DumPause) {
    messages.BuildTemplates();
  }

  auto event = std::make_shared<MsgEvent>(type.name);
  event->Code = type.code;
  event->ParameterCount = type.parameterCount;
  for (size_t i = 0; i < type.parameters.size() && i < MsgEvent::kParameterEntries; ++i) {
    event->ParameterName[i] = type.parameters[i].name;
    event->ParameterValue[i] = type.parameters[i].value;
    event->ParameterEdit[i] = type.parameters[i].edit;
  }
  for (Template which : type.frames) {
    auto frame = std::make_shared<Frame>(std::string());
    frame->CopyFrom(TemplateFrame(messages, which));
    event->AddFrame(std::move(frame));
  }

  const int64_t index = messages.AddEvent(event);
  if (type.expand) {
    try {
      w.SetMacroParameters(index);
    } catch (...) {
      // Leave the event list as it was.
      messages.RemoveEvent(index);
      throw;
    }
  }

  const auto observer = messages.OnEventAdded;
  if (observer) observer(index);
  return event;
}

}  // namespace

// ---- Bus commands and comment ----

std::shared_ptr<MsgEvent> MessagesModule::F_Write(Window1State& w) {
  return Build(*this, w,
               {"WRITE",
                "1",
                3,
                {{"Device Address (DA)", "0 - Not Enumerated"},
                 {"Register Address (RA)", "0x0000"},
                 {"Register Data (D)", "0x00"}}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_Read(Window1State& w) {
  return Build(*this, w,
               {"READ",
                "1",
                3,
                {{"Device Address (DA)", "0 - Not Enumerated"},
                 {"Register Address (RA)", "0x0000"},
                 {"Clash Data (CD)", "0x00"}}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_Ping(Window1State& w) {
  return Build(*this, w,
               {"PING",
                "1",
                3,
                {{"Stream Sync Point (SSP)", "0 - No"},
                 {"Bus Request (BREQ)", "0 - No"},
                 {"Bus Release (BREL)", "0 - No"}}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_UserDef(Window1State& w) {
  return Build(*this, w,
               {"USER DEFINED",
                "1",
                3,
                {{"Opcode (CODE)", "1"}, {"Reserved 1 (RSV1)", "0"}, {"Reserved 2 (RSV2)", "0"}}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_AddComment(Window1State& w) {
  return Build(*this, w, {"Comment", "4", 1, {{"Text", ""}}});
}

// ---- Raw frame ----

std::shared_ptr<MsgEvent> MessagesModule::F_FrameBegin(Window1State& w) {
  // Entries 10 and 11 (the forced flags of ROW and COL) stay empty.
  return Build(*this, w,
               {"Frame Start",
                "2",
                10,
                {{"Repeat", "1"},
                 {"Row Control (ROW)", "0 - 48 Rows"},
                 {"Column Control (COL)", "0 - 2 Columns"},
                 {"Ping Request (PREQ)", "0 - No"},
                 {"Static Sync (SS)", "0xB1"},
                 {"Select PHY (PHY)", "Repeat - previous value", 0},
                 {"Dynamic Sync (DS)", "Valid"},
                 {"Parity (P)", "Valid", 0},
                 {"Negative Acknowledgment (NAK)", "0 - No"},
                 {"Positive Acknowledgment (ACK)", "0 - No"}}});
}

// ---- Sequencer and SSP ----

std::shared_ptr<MsgEvent> MessagesModule::F_LoopBegin(Window1State& w) {
  return Build(*this, w, {"Loop Begin", "6", 1, {{"Repeat (CNT)", "1"}}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_LoopEnd(Window1State& w) {
  return Build(*this, w, {"Loop End", "6", 0, {}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_BusReset(Window1State& w) {
  return Build(*this, w, {"RESET", "6", 1, {{"Number of clock cycles (NBC)", "2048"}}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_ClockPause(Window1State& w) {
  return Build(
      *this, w,
      {"Clock Pause", "6", 2, {{"Restart Delay in frames (RD)", "1"}, {"Stopping Frame (SF)", "0 - No"}}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_SetSSP(Window1State& w) {
  return Build(*this, w, {"Set SSP", "7", 1, {{"Period (P)", "0"}}});
}

// ---- Generator actions ----

std::shared_ptr<MsgEvent> MessagesModule::F_InsertError(Window1State& w) {
  return Build(
      *this, w,
      {"Data Line Error", "3", 3, {{"From BitSlot", "0"}, {"To BitSlot", "0"}, {"BitSlot Value", "0"}}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_StartStream(Window1State& w) {
  // The eight channel entries lie behind the count; the count grows to the
  // chosen stream's channel count + 1 once a stream is chosen.
  EventType type{"Start Stream", "3", 1, {{"Stream Definition", "None"}}};
  AddChannels(type.parameters, "1 - Activate");
  return Build(*this, w, type);
}

std::shared_ptr<MsgEvent> MessagesModule::F_StopStream(Window1State& w) {
  return Build(*this, w, {"Stop Stream", "3", 1, {{"Stream Definition", "None"}}});
}

std::shared_ptr<MsgEvent> MessagesModule::F_SetPDM(Window1State& w) {
  return Build(*this, w, {"PDM Enable", "3", 1, {{"PDM Interface Status (PDM)", "1 - Enabled"}}});
}

// ---- Frame shape, data port and enumeration macros ----

std::shared_ptr<MsgEvent> MessagesModule::F_SetFrameShape(Window1State& w) {
  return Build(*this, w,
               {"SET FRAME SHAPE",
                "5",
                5,
                {{"Device Address (DA)", "15 - Broadcast"},
                 {"Select Bank (BSEL)", "0 - Bank 0"},
                 {"Row Control (ROW)", "0 - 48 rows"},
                 {"Column Control (COL)", "0 - 2 columns"},
                 {"SSP Period (P)", "0"}},
                {Template::Write, Template::SSP},
                true});
}

std::shared_ptr<MsgEvent> MessagesModule::F_DataPortSetup(Window1State& w) {
  // The frames keep the template's values until the expansion runs on the
  // event after a parameter change.
  return Build(*this, w,
               {"CONFIGURE DATA PORT",
                "5",
                8,
                {{"Device Address (DA)", "1 - Device 1"},
                 {"Data Port (DP)", "1 - Data Port 1"},
                 {"Select Bank (BSEL)", "0 - Bank 0"},
                 {"Data Lane (L)", "0 - Primary Data Lane 0"},
                 {"Stream Definition (S)", "None"},
                 {"Next Invert Bank (INV)", "0 - Current Bank"},
                 {"Port Data Mode (MODE)", "0 - Normal"},
                 {"Port Direction (DIR)", "0 - Source or Undefined"}},
                std::vector<Template>(10, Template::Write),
                false});
}

std::shared_ptr<MsgEvent> MessagesModule::F_DeviceEnumeration(Window1State& w) {
  EventType type{"DEVICE ENUMERATION",
                 "5",
                 8,
                 {{"Device Address (DA)", "1 - Device 1"}, {"Group ID (GID)", "0 - None"}},
                 std::vector<Template>(6, Template::Read),
                 true};
  for (int k = 0; k <= 5; ++k) type.parameters.push_back({"DevID_" + std::to_string(k), "0x00", 1});
  type.frames.push_back(Template::Write);
  return Build(*this, w, type);
}

// ---- Channel and message macros ----

std::shared_ptr<MsgEvent> MessagesModule::F_PrepareChannels(Window1State& w) {
  EventType type{"PREPARE CHANNELS",
                 "5",
                 10,
                 {{"Device Address (DA)", "1 - Device 1"}, {"Data Port (DP)", "1 - Date Port 1"}},
                 {Template::Write},
                 true};
  AddChannels(type.parameters, "0 - Deactivate");
  return Build(*this, w, type);
}

std::shared_ptr<MsgEvent> MessagesModule::F_ConfigureChannels(Window1State& w) {
  // The frame keeps the template's values until the expansion runs on the
  // event after a parameter change.
  EventType type{"CONFIGURE CHANNELS",
                 "5",
                 11,
                 {{"Device Address (DA)", "1 - Device 1"},
                  {"Data Port (DP)", "1 - Date Port 1"},
                  {"Select Bank (BSEL)", "0 - Bank 0"}},
                 {Template::Write},
                 false};
  AddChannels(type.parameters, "0 - Deactivate");
  return Build(*this, w, type);
}

std::shared_ptr<MsgEvent> MessagesModule::F_SendMessage(Window1State& w) {
  // The frame keeps the template's values until a message is chosen.
  return Build(*this, w, {"SEND MESSAGE", "5", 1, {{"Message Text", "", 0}}, {Template::Write}, false});
}

// ---- Page and clock macros ----

std::shared_ptr<MsgEvent> MessagesModule::F_SetPageAddress(Window1State& w) {
  return Build(*this, w,
               {"SET PAGE ADDRESS",
                "5",
                2,
                {{"Device Address (DA)", "1 - Device 1"}, {"Page Address (Addr)", "0x0000"}},
                {Template::Write, Template::Write},
                true});
}

std::shared_ptr<MsgEvent> MessagesModule::F_PrepareClockStop(Window1State& w) {
  return Build(*this, w,
               {"PREPARE CLOCK STOP",
                "5",
                1,
                {{"Clock Stop Mode (M)", "0 - ClockStopMode0"}},
                {Template::Write},
                true});
}

std::shared_ptr<MsgEvent> MessagesModule::F_ActivateClockStop(Window1State& w) {
  // The restart delay is stored at entry 0 but hidden by the count of 0; the
  // expansion copies it into the Clock Pause frame.
  return Build(*this, w,
               {"ACTIVATE CLOCK STOP",
                "5",
                0,
                {{"Restart Delay in frames (RD)", "0", 0}},
                {Template::Write, Template::Pause},
                true});
}

std::shared_ptr<MsgEvent> MessagesModule::F_SetPcmoClock(Window1State& w) {
  return Build(*this, w,
               {"SET PCMO CLOCK",
                "5",
                2,
                {{"Stream Definition (S)", "None"}, {"Select Bank (BSEL)", "0 - Bank 0"}},
                std::vector<Template>(4, Template::Write),
                true});
}

std::shared_ptr<MsgEvent> MessagesModule::F_ChangeClockGear(Window1State& w) {
  return Build(*this, w,
               {"CHANGE CLOCK GEAR",
                "5",
                1,
                {{"Bus Frequency Divider (CG)", "1 - Nominal Frequency", 0}},
                {Template::Write},
                true});
}

}  // namespace corvalis
