#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

using Builder = std::shared_ptr<MsgEvent> (MessagesModule::*)(Window1State&);

struct ExpectedParameter {
  std::string name;
  std::string value;
  int64_t edit;
};

struct ExpectedFrame {
  std::string name;
  std::vector<std::string> values;
};

struct BuilderCase {
  const char* builderName;
  Builder builder;
  std::string name;
  std::string code;
  int64_t parameterCount;
  // Every entry the builder fills, those beyond the count included.
  std::vector<ExpectedParameter> parameters;
  std::string summary;
  std::vector<ExpectedFrame> frames;
};

std::vector<ExpectedParameter> With(std::vector<ExpectedParameter> head, const std::string& channelValue) {
  for (int k = 1; k <= 8; ++k) {
    const std::string n = std::to_string(k);
    head.push_back({"Channel " + n + " (Ch" + n + ")", channelValue, 1});
  }
  return head;
}

std::vector<ExpectedFrame> Repeat(int count, const ExpectedFrame& frame) {
  return std::vector<ExpectedFrame>(static_cast<size_t>(count), frame);
}

const ExpectedFrame kTemplateWrite{"WRITE", {"0", "0x0000", "0x00"}};

const std::vector<BuilderCase>& Cases() {
  static const std::vector<BuilderCase> cases = {
      {"F_Write",
       &MessagesModule::F_Write,
       "WRITE",
       "1",
       3,
       {{"Device Address (DA)", "0 - Not Enumerated", 1},
        {"Register Address (RA)", "0x0000", 1},
        {"Register Data (D)", "0x00", 1}},
       "DA=0, RA=0x0000, D=0x00",
       {}},
      {"F_Read",
       &MessagesModule::F_Read,
       "READ",
       "1",
       3,
       {{"Device Address (DA)", "0 - Not Enumerated", 1},
        {"Register Address (RA)", "0x0000", 1},
        {"Clash Data (CD)", "0x00", 1}},
       "DA=0, RA=0x0000, CD=0x00",
       {}},
      {"F_Ping",
       &MessagesModule::F_Ping,
       "PING",
       "1",
       3,
       {{"Stream Sync Point (SSP)", "0 - No", 1},
        {"Bus Request (BREQ)", "0 - No", 1},
        {"Bus Release (BREL)", "0 - No", 1}},
       "SSP=0, BREQ=0, BREL=0",
       {}},
      {"F_UserDef",
       &MessagesModule::F_UserDef,
       "USER DEFINED",
       "1",
       3,
       {{"Opcode (CODE)", "1", 1}, {"Reserved 1 (RSV1)", "0", 1}, {"Reserved 2 (RSV2)", "0", 1}},
       "CODE=1, RSV1=0, RSV2=0",
       {}},
      {"F_AddComment", &MessagesModule::F_AddComment, "Comment", "4", 1, {{"Text", "", 1}}, "", {}},
      {"F_FrameBegin",
       &MessagesModule::F_FrameBegin,
       "Frame Start",
       "2",
       10,
       {{"Repeat", "1", 1},
        {"Row Control (ROW)", "0 - 48 Rows", 1},
        {"Column Control (COL)", "0 - 2 Columns", 1},
        {"Ping Request (PREQ)", "0 - No", 1},
        {"Static Sync (SS)", "0xB1", 1},
        {"Select PHY (PHY)", "Repeat - previous value", 0},
        {"Dynamic Sync (DS)", "Valid", 1},
        {"Parity (P)", "Valid", 0},
        {"Negative Acknowledgment (NAK)", "0 - No", 1},
        {"Positive Acknowledgment (ACK)", "0 - No", 1}},
       "1, ROW=0, COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0",
       {}},
      {"F_LoopBegin",
       &MessagesModule::F_LoopBegin,
       "Loop Begin",
       "6",
       1,
       {{"Repeat (CNT)", "1", 1}},
       "CNT=1",
       {}},
      {"F_LoopEnd", &MessagesModule::F_LoopEnd, "Loop End", "6", 0, {}, "", {}},
      {"F_BusReset",
       &MessagesModule::F_BusReset,
       "RESET",
       "6",
       1,
       {{"Number of clock cycles (NBC)", "2048", 1}},
       "NBC=2048",
       {}},
      {"F_ClockPause",
       &MessagesModule::F_ClockPause,
       "Clock Pause",
       "6",
       2,
       {{"Restart Delay in frames (RD)", "1", 1}, {"Stopping Frame (SF)", "0 - No", 1}},
       "RD=1, SF=0",
       {}},
      {"F_SetSSP", &MessagesModule::F_SetSSP, "Set SSP", "7", 1, {{"Period (P)", "0", 1}}, "P=0", {}},
      {"F_InsertError",
       &MessagesModule::F_InsertError,
       "Data Line Error",
       "3",
       3,
       {{"From BitSlot", "0", 1}, {"To BitSlot", "0", 1}, {"BitSlot Value", "0", 1}},
       "0, 0, 0",
       {}},
      {"F_StartStream",
       &MessagesModule::F_StartStream,
       "Start Stream",
       "3",
       1,
       With({{"Stream Definition", "None", 1}}, "1 - Activate"),
       "None",
       {}},
      {"F_StopStream",
       &MessagesModule::F_StopStream,
       "Stop Stream",
       "3",
       1,
       {{"Stream Definition", "None", 1}},
       "None",
       {}},
      {"F_SetPDM",
       &MessagesModule::F_SetPDM,
       "PDM Enable",
       "3",
       1,
       {{"PDM Interface Status (PDM)", "1 - Enabled", 1}},
       "PDM=1",
       {}},
      {"F_SetFrameShape",
       &MessagesModule::F_SetFrameShape,
       "SET FRAME SHAPE",
       "5",
       5,
       {{"Device Address (DA)", "15 - Broadcast", 1},
        {"Select Bank (BSEL)", "0 - Bank 0", 1},
        {"Row Control (ROW)", "0 - 48 rows", 1},
        {"Column Control (COL)", "0 - 2 columns", 1},
        {"SSP Period (P)", "0", 1}},
       "DA=15, BSEL=0, ROW=0, COL=0, P=0",
       {{"WRITE", {"15 - Broadcast", "0x0060", "0x00"}}, {"Set SSP", {"0"}}}},
      {"F_DataPortSetup",
       &MessagesModule::F_DataPortSetup,
       "CONFIGURE DATA PORT",
       "5",
       8,
       {{"Device Address (DA)", "1 - Device 1", 1},
        {"Data Port (DP)", "1 - Data Port 1", 1},
        {"Select Bank (BSEL)", "0 - Bank 0", 1},
        {"Data Lane (L)", "0 - Primary Data Lane 0", 1},
        {"Stream Definition (S)", "None", 1},
        {"Next Invert Bank (INV)", "0 - Current Bank", 1},
        {"Port Data Mode (MODE)", "0 - Normal", 1},
        {"Port Direction (DIR)", "0 - Source or Undefined", 1}},
       "DA=1, DP=1, BSEL=0, L=0, S=None, INV=0, MODE=0, DIR=0",
       Repeat(10, kTemplateWrite)},
      {"F_DeviceEnumeration",
       &MessagesModule::F_DeviceEnumeration,
       "DEVICE ENUMERATION",
       "5",
       8,
       {{"Device Address (DA)", "1 - Device 1", 1},
        {"Group ID (GID)", "0 - None", 1},
        {"DevID_0", "0x00", 1},
        {"DevID_1", "0x00", 1},
        {"DevID_2", "0x00", 1},
        {"DevID_3", "0x00", 1},
        {"DevID_4", "0x00", 1},
        {"DevID_5", "0x00", 1}},
       "DA=1, GID=0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00",
       {{"READ", {"0", "0x0050", "0x00"}},
        {"READ", {"0", "0x0051", "0x00"}},
        {"READ", {"0", "0x0052", "0x00"}},
        {"READ", {"0", "0x0053", "0x00"}},
        {"READ", {"0", "0x0054", "0x00"}},
        {"READ", {"0", "0x0055", "0x00"}},
        {"WRITE", {"0", "0x0046", "0x01"}}}},
      {"F_PrepareChannels",
       &MessagesModule::F_PrepareChannels,
       "PREPARE CHANNELS",
       "5",
       10,
       With({{"Device Address (DA)", "1 - Device 1", 1}, {"Data Port (DP)", "1 - Date Port 1", 1}},
            "0 - Deactivate"),
       "DA=1, DP=1, Ch1=0, Ch2=0, Ch3=0, Ch4=0, Ch5=0, Ch6=0, Ch7=0, Ch8=0",
       {{"WRITE", {"1 - Device 1", "0x0105", "0x00"}}}},
      {"F_ConfigureChannels",
       &MessagesModule::F_ConfigureChannels,
       "CONFIGURE CHANNELS",
       "5",
       11,
       With({{"Device Address (DA)", "1 - Device 1", 1},
             {"Data Port (DP)", "1 - Date Port 1", 1},
             {"Select Bank (BSEL)", "0 - Bank 0", 1}},
            "0 - Deactivate"),
       "DA=1, DP=1, BSEL=0, Ch1=0, Ch2=0, Ch3=0, Ch4=0, Ch5=0, Ch6=0, Ch7=0, Ch8=0",
       {kTemplateWrite}},
      {"F_SendMessage",
       &MessagesModule::F_SendMessage,
       "SEND MESSAGE",
       "5",
       1,
       {{"Message Text", "", 0}},
       "",
       {kTemplateWrite}},
      {"F_SetPageAddress",
       &MessagesModule::F_SetPageAddress,
       "SET PAGE ADDRESS",
       "5",
       2,
       {{"Device Address (DA)", "1 - Device 1", 1}, {"Page Address (Addr)", "0x0000", 1}},
       "DA=1, Addr=0x0000",
       {{"WRITE", {"1 - Device 1", "0x0048", "0x00"}}, {"WRITE", {"1 - Device 1", "0x0049", "0x00"}}}},
      {"F_PrepareClockStop",
       &MessagesModule::F_PrepareClockStop,
       "PREPARE CLOCK STOP",
       "5",
       1,
       {{"Clock Stop Mode (M)", "0 - ClockStopMode0", 1}},
       "M=0",
       {{"WRITE", {"15 - Broadcast", "0x0045", "0x01"}}}},
      {"F_ActivateClockStop",
       &MessagesModule::F_ActivateClockStop,
       "ACTIVATE CLOCK STOP",
       "5",
       0,
       {{"Restart Delay in frames (RD)", "0", 0}},
       "",
       {{"WRITE", {"15 - Broadcast", "0x0044", "0x02"}}, {"Clock Pause", {"0", "1 - Yes"}}}},
      {"F_SetPcmoClock",
       &MessagesModule::F_SetPcmoClock,
       "SET PCMO CLOCK",
       "5",
       2,
       {{"Stream Definition (S)", "None", 1}, {"Select Bank (BSEL)", "0 - Bank 0", 1}},
       "S=None, BSEL=0",
       Repeat(4, kTemplateWrite)},
      {"F_ChangeClockGear",
       &MessagesModule::F_ChangeClockGear,
       "CHANGE CLOCK GEAR",
       "5",
       1,
       {{"Bus Frequency Divider (CG)", "1 - Nominal Frequency", 0}},
       "CG=1",
       {{"WRITE", {"14", "0x01C4", "0x00"}}}},
  };
  return cases;
}

const Frame& TemplateNamed(const std::string& name) {
  if (name == "READ") return *Messages.DumRead;
  if (name == "Set SSP") return *Messages.DumSSP;
  if (name == "Clock Pause") return *Messages.DumPause;
  return *Messages.DumWrite;
}

void ExpectEvent(const MsgEvent& event, const BuilderCase& c) {
  EXPECT_EQ(event.Name, c.name);
  EXPECT_EQ(event.Code, c.code);
  EXPECT_EQ(event.ParameterCount, c.parameterCount);
  for (size_t i = 0; i < MsgEvent::kParameterEntries; ++i) {
    SCOPED_TRACE("parameter " + std::to_string(i));
    const ExpectedParameter unused{"", "", 0};
    const ExpectedParameter& p = i < c.parameters.size() ? c.parameters[i] : unused;
    EXPECT_EQ(event.ParameterName[i], p.name);
    EXPECT_EQ(event.ParameterValue[i], p.value);
    EXPECT_EQ(event.ParameterEdit[i], p.edit);
  }
  EXPECT_EQ(event.Summary(), c.summary);

  EXPECT_EQ(event.FrameCount, static_cast<int64_t>(c.frames.size()));
  ASSERT_EQ(event.Frames.size(), c.frames.size());
  for (size_t k = 0; k < c.frames.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    const Frame& frame = *event.Frames[k];
    const ExpectedFrame& expected = c.frames[k];
    EXPECT_EQ(frame.Name, expected.name);
    EXPECT_EQ(frame.ParameterCount, static_cast<int64_t>(expected.values.size()));
    for (size_t i = 0; i < expected.values.size(); ++i)
      EXPECT_EQ(frame.ParameterValue[i], expected.values[i]);
    // Names and edit kinds stay those of the template copied.
    const Frame& source = TemplateNamed(expected.name);
    EXPECT_EQ(frame.ParameterName, source.ParameterName);
    EXPECT_EQ(frame.ParameterEdit, source.ParameterEdit);
    EXPECT_EQ(frame.Editable, 1);
  }
}

// A two-channel stream in each of the sets A to D: a builder that ran the
// macro expansion where its type does not would then change the new event
// (a Start Stream would show the stream's channels).
void StockLibrary() {
  for (size_t set = 0; set < 4; ++set) {
    auto& collection = *Module1.Streams[set];
    auto stream = std::make_shared<Stream>();
    stream->iNbrOfChannels = 2;
    stream->fSampleRate = 48;
    collection.DataStream.push_back(stream);
    collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
    collection.iBusFrequency = 12288000;
  }
}

TEST(EventBuilders, EveryBuilderMakesItsEventAndAnnouncesIt) {
  ASSERT_EQ(Cases().size(), 26u);
  for (const bool stocked : {false, true}) {
    for (const BuilderCase& c : Cases()) {
      SCOPED_TRACE(c.builderName);
      SCOPED_TRACE(stocked ? "stocked stream library" : "empty stream library");
      test_support::ResetSharedState();  // empty stream sets, templates
      if (stocked) StockLibrary();
      Window1State w;

      // What the main window would see when it is told about the new event.
      struct Announcement {
        int64_t index;
        int64_t count;
        MsgEvent snapshot;
      };
      std::vector<Announcement> announced;
      Messages.OnEventAdded = [&announced](int64_t index) {
        Announcement a{index, Messages.EventItemCount, {}};
        if (index >= 0 && index < static_cast<int64_t>(Messages.EventList.size())) {
          a.snapshot.CopyFrom(*Messages.EventList[static_cast<size_t>(index)]);
        }
        announced.push_back(std::move(a));
      };

      const std::shared_ptr<MsgEvent> first = (Messages.*c.builder)(w);
      const std::shared_ptr<MsgEvent> second = (Messages.*c.builder)(w);

      ASSERT_NE(first, nullptr);
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(Messages.EventItemCount, 2);
      ASSERT_EQ(Messages.EventList.size(), 2u);
      EXPECT_EQ(Messages.EventList[0], first);
      EXPECT_EQ(Messages.EventList[1], second);

      ASSERT_EQ(announced.size(), 2u);
      for (int64_t n = 0; n < 2; ++n) {
        SCOPED_TRACE("announcement " + std::to_string(n));
        EXPECT_EQ(announced[static_cast<size_t>(n)].index, n);
        EXPECT_EQ(announced[static_cast<size_t>(n)].count, n + 1);
        // Complete (and expanded) by the time the window hears of it.
        ExpectEvent(announced[static_cast<size_t>(n)].snapshot, c);
      }
      {
        SCOPED_TRACE("first");
        ExpectEvent(*first, c);
      }
      {
        SCOPED_TRACE("second");
        ExpectEvent(*second, c);
      }

      // Two events of a type are independent of each other and of the templates.
      ASSERT_NE(first, second);
      first->ParameterValue[0] = "changed";
      EXPECT_NE(second->ParameterValue[0], "changed");
      for (size_t k = 0; k < first->Frames.size(); ++k) {
        const auto& frame = first->Frames[k];
        EXPECT_NE(frame, second->Frames[k]);
        for (const auto* tpl : {Messages.DumWrite.get(), Messages.DumRead.get(), Messages.DumSSP.get(),
                                Messages.DumPause.get(), Messages.DumPingCmd.get()}) {
          EXPECT_NE(frame.get(), tpl);
        }
        frame->ParameterValue[0] = "changed";
        EXPECT_NE(second->Frames[k]->ParameterValue[0], "changed");
      }
      EXPECT_EQ(Messages.DumWrite->ParameterValue[0], "0");
      EXPECT_EQ(Messages.DumWrite->ParameterValue[1], "0x0000");
      EXPECT_EQ(Messages.DumWrite->ParameterValue[2], "0x00");
      EXPECT_EQ(Messages.DumRead->ParameterValue[0], "0");
      EXPECT_EQ(Messages.DumSSP->ParameterValue[0], "0");
      EXPECT_EQ(Messages.DumPause->ParameterValue[0], "1");
      EXPECT_EQ(Messages.DumPause->ParameterValue[1], "1 - Yes");

      // Builders leave the edited flag to the insertion behind the selection.
      EXPECT_EQ(w.flgScriptWasEdited, 0);
    }
  }
  Messages.reset();
  Module1.reset();
}

TEST(EventBuilders, BuilderWithoutObserverStillAppends) {
  test_support::ResetSharedState();  // empty stream sets, templates
  Window1State w;
  Messages.F_AddComment(w);
  const auto event = Messages.F_Write(w);
  EXPECT_EQ(Messages.EventItemCount, 2);
  EXPECT_EQ(Messages.EventList.back(), event);
  Messages.reset();
}

TEST(EventBuilders, FailedExpansionLeavesListUnchanged) {
  Messages.reset();
  Module1.reset();  // no stream-library sets: the expansion cannot resolve "None"
  Messages.BuildTemplates();
  Window1State w;
  Messages.F_Write(w);
  int64_t told = 0;
  Messages.OnEventAdded = [&told](int64_t) { ++told; };
  EXPECT_THROW(Messages.F_SetPcmoClock(w), std::out_of_range);
  EXPECT_EQ(told, 0);
  EXPECT_EQ(Messages.EventItemCount, 1);
  ASSERT_EQ(Messages.EventList.size(), 1u);
  EXPECT_EQ(Messages.EventList[0]->Name, "WRITE");
  Messages.reset();
}

}  // namespace
}  // namespace corvalis
