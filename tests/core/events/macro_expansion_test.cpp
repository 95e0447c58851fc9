/*
 * Checks SetMacroParameters, which turns the parameter texts of a macro event into the device,
 * register and data texts of the event's sub-frames, in place. A test adds an event to the shared
 * message list, changes its parameter texts, expands it by its list index and reads the sub-frames
 * back. Macros that refer to a stream also read the stream sets in Module1, and the clock and
 * message macros read settings in Window1, so these have to be filled before the call. The
 * sections follow the macros, with tests of the strict and lenient stream lookup and of the clock
 * divider codes placed before the macros that depend on them.
 */
#include "core/events/macro_expansion.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../test_support.h"
#include "core/events/stream_reference.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

using Values = std::vector<std::string>;
using Access = std::array<std::string, 3>;  // device, register, data

// Builds events by hand instead of through the event builders, so a test can ask for sub-frame
// counts and parameter texts that a freshly built event would not have. The sub-frames are copies
// of the templates held in Messages.
class MacroExpansionTest : public test_support::SharedStateTest {
 protected:
  // ---- Events in the shapes their builders give them ----

  static std::shared_ptr<Frame> CopyOf(const std::shared_ptr<Frame>& source) {
    // Each sub-frame has to be an object of its own. The expansion writes into sub-frames, so a
    // shared template would carry one event's values into the others, and several helpers below
    // list the same template pointer many times.
    auto frame = std::make_shared<Frame>(std::string());
    frame->CopyFrom(*source);
    return frame;
  }

  // The count is passed apart from the parameter list because the two can differ: Start Stream
  // holds nine parameters but begins with a count of 1, and ACTIVATE CLOCK STOP holds one with a
  // count of 0. The returned value is the event's index in the list, which the tests hand to
  // SetMacroParameters.
  int64_t AddEvent(const std::string& name, const std::string& code, int64_t count,
                   const std::vector<std::pair<std::string, std::string>>& parameters,
                   const std::vector<std::shared_ptr<Frame>>& templates) {
    auto event = std::make_shared<MsgEvent>(name);
    event->Code = code;
    event->ParameterCount = count;
    for (size_t i = 0; i < parameters.size(); ++i) {
      event->ParameterName.Set(i, parameters[i].first);
      event->ParameterValue[i] = parameters[i].second;
    }
    for (const auto& frame : templates) event->AddFrame(CopyOf(frame));
    return Messages.AddEvent(event);
  }

  // The channel texts are appended behind the parameters passed in. Channel 1 therefore sits at
  // index 2 for PREPARE CHANNELS, after two leading parameters, and at index 3 for CONFIGURE
  // CHANNELS, after three; the channel test depends on these offsets.
  static std::vector<std::pair<std::string, std::string>> Channels(
      std::vector<std::pair<std::string, std::string>> parameters) {
    for (int k = 1; k <= 8; ++k) {
      parameters.push_back(
          {"Channel " + std::to_string(k) + " (Ch" + std::to_string(k) + ")", "0 - Deactivate"});
    }
    return parameters;
  }

  int64_t ChangeClockGear() {
    return AddEvent("CHANGE CLOCK GEAR", "5", 1, {{"Bus Frequency Divider (CG)", "1 - Nominal Frequency"}},
                    {Messages.DumWrite});
  }
  int64_t PrepareClockStop() {
    return AddEvent("PREPARE CLOCK STOP", "5", 1, {{"Clock Stop Mode (M)", "0 - ClockStopMode0"}},
                    {Messages.DumWrite});
  }
  int64_t DeviceEnumeration() {
    std::vector<std::pair<std::string, std::string>> parameters = {{"Device Address (DA)", "1 - Device 1"},
                                                                   {"Group ID (GID)", "0 - None"}};
    for (int k = 0; k <= 5; ++k) parameters.push_back({"DevID_" + std::to_string(k), "0x00"});
    // Six reads, one for each DevID parameter, come before the single write that assigns the
    // device number. The expansion addresses the sub-frames by position, so this order matters.
    std::vector<std::shared_ptr<Frame>> frames(6, Messages.DumRead);
    frames.push_back(Messages.DumWrite);
    return AddEvent("DEVICE ENUMERATION", "5", 8, parameters, frames);
  }
  int64_t SetFrameShape() {
    return AddEvent("SET FRAME SHAPE", "5", 5,
                    {{"Device Address (DA)", "15 - Broadcast"},
                     {"Select Bank (BSEL)", "0 - Bank 0"},
                     {"Row Control (ROW)", "0 - 48 rows"},
                     {"Column Control (COL)", "0 - 2 columns"},
                     {"SSP Period (P)", "0"}},
                    {Messages.DumWrite, Messages.DumSSP});
  }
  int64_t SetPageAddress() {
    return AddEvent("SET PAGE ADDRESS", "5", 2,
                    {{"Device Address (DA)", "1 - Device 1"}, {"Page Address (Addr)", "0x0000"}},
                    {Messages.DumWrite, Messages.DumWrite});
  }
  int64_t ActivateClockStop(std::vector<std::shared_ptr<Frame>> frames = {}) {
    // An empty list selects the usual WRITE and Clock Pause pair, so this helper cannot build an
    // event without sub-frames; a test that wants other shapes passes its own list.
    if (frames.empty()) frames = {Messages.DumWrite, Messages.DumPause};
    return AddEvent("ACTIVATE CLOCK STOP", "5", 0, {{"Restart Delay in frames (RD)", "0"}}, frames);
  }
  int64_t SetPcmoClock() {
    return AddEvent("SET PCMO CLOCK", "5", 2,
                    {{"Stream Definition (S)", "None"}, {"Select Bank (BSEL)", "0 - Bank 0"}},
                    std::vector<std::shared_ptr<Frame>>(4, Messages.DumWrite));
  }
  int64_t PrepareChannels() {
    return AddEvent(
        "PREPARE CHANNELS", "5", 10,
        Channels({{"Device Address (DA)", "1 - Device 1"}, {"Data Port (DP)", "1 - Date Port 1"}}),
        {Messages.DumWrite});
  }
  int64_t ConfigureChannels() {
    return AddEvent("CONFIGURE CHANNELS", "5", 11,
                    Channels({{"Device Address (DA)", "1 - Device 1"},
                              {"Data Port (DP)", "1 - Date Port 1"},
                              {"Select Bank (BSEL)", "0 - Bank 0"}}),
                    {Messages.DumWrite});
  }
  // Ten sub-frames is the shape for data ports other than 0, and eight is what an expansion for
  // data port 0 leaves behind. Other counts serve to show where the expansion fails or does
  // nothing.
  int64_t DataPortSetup(size_t frames = 10) {
    return AddEvent("CONFIGURE DATA PORT", "5", 8,
                    {{"Device Address (DA)", "1 - Device 1"},
                     {"Data Port (DP)", "1 - Data Port 1"},
                     {"Select Bank (BSEL)", "0 - Bank 0"},
                     {"Data Lane (L)", "0 - Primary Data Lane 0"},
                     {"Stream Definition (S)", "None"},
                     {"Next Invert Bank (INV)", "0 - Current Bank"},
                     {"Port Data Mode (MODE)", "0 - Normal"},
                     {"Port Direction (DIR)", "0 - Source or Undefined"}},
                    std::vector<std::shared_ptr<Frame>>(frames, Messages.DumWrite));
  }
  int64_t StartStream() {
    std::vector<std::pair<std::string, std::string>> parameters = {{"Stream Definition", "None"}};
    for (int k = 1; k <= 8; ++k) {
      parameters.push_back(
          {"Channel " + std::to_string(k) + " (Ch" + std::to_string(k) + ")", "1 - Activate"});
    }
    // The count of 1 covers the stream definition alone. The expansion raises it once the stream's
    // number of channels is known, while the eight channel texts are present from the start.
    return AddEvent("Start Stream", "3", 1, parameters, {});
  }
  int64_t SendMessage(const std::string& text) {
    return AddEvent("SEND MESSAGE", "5", 1, {{"Message Text", text}}, {Messages.DumWrite});
  }

  // ---- Stream-library sets ----

  // Appends a stream to set 0 to 3 and returns it for the test to fill.
  std::shared_ptr<Stream> AddStream(size_t set, int64_t busFrequency = 12288000) {
    auto& collection = *Module1.Streams[set];
    auto stream = std::make_shared<Stream>();
    collection.DataStream.push_back(stream);
    // The count field is kept apart from the vector, so it has to be updated with each stream
    // added to keep the two in step.
    collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
    // The bus frequency belongs to the set and not to the stream, so each call replaces it for
    // streams already in that set as well.
    collection.iBusFrequency = busFrequency;
    return stream;
  }

  // ---- Reading results ----

  MsgEvent& Ev(int64_t index) { return *Messages.EventList[static_cast<size_t>(index)]; }
  void Set(int64_t index, size_t n, const std::string& value) { Ev(index).ParameterValue[n] = value; }
  // Reads the first three parameter texts, which are device, register and data in a WRITE or READ
  // sub-frame. Sub-frames such as Set SSP or Clock Pause lay out their values differently and are
  // checked by index instead.
  Access AccessOf(int64_t index, size_t k) {
    const Frame& frame = *Ev(index).Frames[k];
    return {frame.ParameterValue[0], frame.ParameterValue[1], frame.ParameterValue[2]};
  }
  // Gathers one parameter position across all sub-frames: 0 for the devices, 1 for the registers
  // and 2 for the data. The length of the result also reveals the number of sub-frames.
  Values Column(int64_t index, size_t value) {
    Values result;
    for (const auto& frame : Ev(index).Frames) result.push_back(frame->ParameterValue[value]);
    return result;
  }
  // Everything the expansion may touch, as texts.
  Values Snapshot(int64_t index) {
    const MsgEvent& event = Ev(index);
    // Three header entries come first, so parameter n of the event is found at position 3 + n.
    // UnresolvedReferenceBlanksTheSubFrames relies on this when it compares single parameters.
    Values result = {event.Name, std::to_string(event.ParameterCount), std::to_string(event.FrameCount)};
    for (const auto& value : event.ParameterValue) result.push_back(value);
    for (const auto& frame : event.Frames) {
      result.push_back(frame->Name);
      for (size_t i = 0; i < Frame::kParameterEntries; ++i) {
        result.push_back(frame->ParameterName[i] + "=" + frame->ParameterValue[i]);
      }
    }
    return result;
  }
};

// ---- Entry and dispatch ----

TEST_F(MacroExpansionTest, UnhandledNamesAreLeftUnchanged) {
  for (const std::string name : {"WRITE", "Comment", "Frame Start", "Stop Stream", "SET FRAME SHAPE ",
                                 "set frame shape", "Set Frame Shape"}) {
    // The event keeps the shape of a real SET FRAME SHAPE with a changed row, so an expansion
    // would be visible as data 0x08. The trailing space and the other letter cases show that the
    // name has to match exactly.
    const int64_t index = SetFrameShape();
    Ev(index).Name = name;
    Set(index, 2, "1 - 50 rows");
    const Values before = Snapshot(index);
    SetMacroParameters(s, index);
    EXPECT_EQ(Snapshot(index), before) << name;
  }
}

TEST_F(MacroExpansionTest, IndexOutsideTheListFailsBeforeAnyChange) {
  const int64_t first = ChangeClockGear();
  const int64_t last = ChangeClockGear();
  // This event is given a new divider but is not expanded, so an index that was wrongly clamped to
  // the start of the list would alter it and show up in the snapshot.
  Set(first, 0, "2 - Divide by 2");
  const Values before = Snapshot(first);
  EXPECT_THROW(SetMacroParameters(s, -1), std::out_of_range);
  EXPECT_THROW(SetMacroParameters(s, last + 1), std::out_of_range);
  EXPECT_EQ(Snapshot(first), before);

  // The index is now inside the list but the entry is null, which is reported with the same
  // exception as an index past the end.
  Messages.EventList.push_back(nullptr);
  EXPECT_THROW(SetMacroParameters(s, last + 1), std::out_of_range);

  SetMacroParameters(s, last);  // the last event is handled like any other
  EXPECT_EQ(AccessOf(last, 0), (Access{"14", "0x01C4", "0x00"}));
}

TEST_F(MacroExpansionTest, MacroWithoutSubFramesFailsAtItsFirstAccess) {
  const int64_t index = SetFrameShape();
  // Only the vector is emptied, while the parameters stay valid. The failure has to come from the
  // checked access to the first sub-frame, not from reading beyond the vector.
  Ev(index).Frames.clear();
  EXPECT_THROW(SetMacroParameters(s, index), std::out_of_range);
}

// Expanding a whole list twice, as the settings refresh does, gives the same
// events as expanding it once; events that are no macros stay as they are.
TEST_F(MacroExpansionTest, ReexpandingTheWholeListIsIdempotent) {
  auto stream = AddStream(0);
  stream->fSampleRate = 48;
  stream->iNbrOfChannels = 2;
  stream->iSampleLength = 24;
  stream->iSampleInterval = 512;
  Window1.iPDMSetup = 5;
  Window1.strQorMsg[1] = "Boot";
  Window1.iNbrMsg[0] = 1;

  const int64_t comment = AddEvent("Comment", "4", 1, {{"Comment", "text"}}, {});
  DeviceEnumeration();
  SetFrameShape();
  ChangeClockGear();
  SetPageAddress();
  PrepareClockStop();
  ActivateClockStop();
  Set(SetPcmoClock(), 0, "A0 - pcm");
  // The data port events cover the changes of shape: eight sub-frames grown to ten, ten cut to
  // eight for data port 0, and a reference that does not resolve and is replaced by "None". A
  // second run must find each of them already in its final form.
  Set(DataPortSetup(8), 4, "A0 - pcm");
  const int64_t port0 = DataPortSetup();
  Set(port0, 4, "A0 - pcm");
  Set(port0, 1, "0 - Data Port 0");
  Set(DataPortSetup(), 4, "Z9 - gone");
  PrepareChannels();
  ConfigureChannels();
  SendMessage("Boot");
  Set(StartStream(), 0, "A0 - pcm");

  const Values commentBefore = Snapshot(comment);
  const auto count = static_cast<int64_t>(Messages.EventList.size());
  // The first pass over the whole list ends before any snapshot is taken, so an expansion that
  // disturbed another event would also be noticed when the second pass is compared.
  for (int64_t i = 0; i < count; ++i) SetMacroParameters(s, i);
  std::vector<Values> once;
  for (int64_t i = 0; i < count; ++i) once.push_back(Snapshot(i));
  for (int64_t i = 0; i < count; ++i) SetMacroParameters(s, i);
  for (int64_t i = 0; i < count; ++i) EXPECT_EQ(Snapshot(i), once[static_cast<size_t>(i)]) << Ev(i).Name;
  EXPECT_EQ(Snapshot(comment), commentBefore);
  EXPECT_EQ(Ev(port0).FrameCount, 8);
}

// ---- Clock gear and clock-stop preparation ----

TEST_F(MacroExpansionTest, ClockGearAndClockStopPreparation) {
  // The clock gear data is the divider less one: 4 gives 0x03, and 0 gives -1, kept as 0xFF. The
  // clock stop data is the mode times four plus one: 3 gives 13, or 0x0D, and 64 gives 257, of
  // which the low byte 0x01 remains.
  struct Case {
    bool gear;
    const char* value;
    Access expected;
  };
  const Case cases[] = {
      {true, "1 - Nominal Frequency", {"14", "0x01C4", "0x00"}},
      {true, "2 - Divide by 2", {"14", "0x01C4", "0x01"}},
      {true, "4 - Divide by 4", {"14", "0x01C4", "0x03"}},
      // A bare 0, as a file or an automator tag may give it: the data is masked to the register's 8 bits.
      {true, "0", {"14", "0x01C4", "0xFF"}},
      {true, "-1", {"14", "0x01C4", "0xFE"}},
      {true, "2e1 - Divide by 2", {"14", "0x01C4", "0x01"}},  // the leading integer only
      {false, "0 - ClockStopMode0", {"15 - Broadcast", "0x0045", "0x01"}},
      {false, "1 - ClockStopMode1", {"15 - Broadcast", "0x0045", "0x05"}},
      {false, "1", {"15 - Broadcast", "0x0045", "0x05"}},
      {false, "3", {"15 - Broadcast", "0x0045", "0x0D"}},
      {false, "64", {"15 - Broadcast", "0x0045", "0x01"}},  // 0x101 masked
      {false, "1e2", {"15 - Broadcast", "0x0045", "0x05"}},
      {false, "&h3", {"15 - Broadcast", "0x0045", "0x01"}},  // no leading digit: 0
  };
  for (const Case& c : cases) {
    const int64_t index = c.gear ? ChangeClockGear() : PrepareClockStop();
    Ev(index).AddFrame(CopyOf(Messages.DumWrite));  // a further sub-frame stays untouched
    Ev(index).Frames[1]->ParameterValue[0] = "7";
    // A register text that no case expects, so the check below fails if the expansion leaves the
    // register as it was.
    Ev(index).Frames[0]->ParameterValue[1] = "0x9999";
    Set(index, 0, c.value);
    SetMacroParameters(s, index);
    EXPECT_EQ(AccessOf(index, 0), c.expected) << c.value;
    EXPECT_EQ(AccessOf(index, 1), (Access{"7", "0x0000", "0x00"})) << c.value;
    EXPECT_EQ(Ev(index).Frames[0]->Name, "WRITE");
  }
}

// ---- Device enumeration ----

TEST_F(MacroExpansionTest, NewDeviceEnumerationEvent) {
  const int64_t index = DeviceEnumeration();
  SetMacroParameters(s, index);
  // The six reads go to consecutive registers, 0x0050 to 0x0055, and the seventh sub-frame writes
  // the device and group number to 0x0046. All seven are addressed to device 0 and not to the
  // device chosen in the event.
  for (size_t k = 0; k <= 5; ++k) {
    EXPECT_EQ(Ev(index).Frames[k]->Name, "READ");
    EXPECT_EQ(AccessOf(index, k), (Access{"0", "0x005" + std::to_string(k), "0x00"}));
  }
  EXPECT_EQ(Ev(index).Frames[6]->Name, "WRITE");
  EXPECT_EQ(AccessOf(index, 6), (Access{"0", "0x0046", "0x01"}));
}

TEST_F(MacroExpansionTest, EnumerationDataForDeviceAndGroup) {
  // The data byte is the group times sixteen plus the device: group 1 and device 11 give 0x1B.
  // Each part is cut to its own width first, so device 17 keeps its low four bits and becomes 1
  // without spilling into the group, and group 4 keeps its low two bits and becomes 0.
  const std::array<const char*, 3> cases[] = {
      {"1 - Device 1", "0 - None", "0x01"},
      {"11 - Device 11", "1 - Address 12", "0x1B"},
      {"15 - Broadcast", "3 - Reserved", "0x3F"},
      {"0 - Not Enumerated", "0 - None", "0x00"},
      {"17", "0 - None", "0x01"},
      {"1 - Device 1", "4", "0x01"},
      {"2 - Device 2", "2 - Address 13", "0x22"},
  };
  for (const auto& c : cases) {
    const int64_t index = DeviceEnumeration();
    Set(index, 0, c[0]);
    Set(index, 1, c[1]);
    SetMacroParameters(s, index);
    EXPECT_EQ(AccessOf(index, 6), (Access{"0", "0x0046", c[2]})) << c[0] << " / " << c[1];
  }
}

TEST_F(MacroExpansionTest, EnumerationIdentificationTexts) {
  // Both 0x and &h introduce hexadecimal digits, and a text without a prefix is read as decimal:
  // "31" gives 0x1F, while "1F" stops at the F and gives 0x01. Empty text counts as 0, and larger
  // numbers keep their low byte, so 0x123 becomes 0x23.
  const std::pair<const char*, const char*> cases[] = {{"0x1f", "0x1F"},  {"0x1F", "0x1F"}, {"&h1F", "0x1F"},
                                                       {"31", "0x1F"},    {"1F", "0x01"},   {"", "0x00"},
                                                       {"0x123", "0x23"}, {"0x1FF", "0xFF"}};
  for (const auto& [text, data] : cases) {
    const int64_t index = DeviceEnumeration();
    // Indices 2 to 7 are the six DevID texts. Device and group keep their creation values, which
    // is why the last data text stays at 0x01.
    for (size_t n = 2; n <= 7; ++n) Set(index, n, text);
    SetMacroParameters(s, index);
    EXPECT_EQ(Column(index, 2), (Values{data, data, data, data, data, data, "0x01"})) << text;
  }
}

TEST_F(MacroExpansionTest, EnumerationWithSixSubFramesFailsAfterWritingThem) {
  const int64_t index = DeviceEnumeration();
  Ev(index).Frames.pop_back();
  Set(index, 7, "0x42");
  // The sub-frames are written in order and nothing is rolled back. When the seventh is found to
  // be absent, the first six already hold their new values.
  EXPECT_THROW(SetMacroParameters(s, index), std::out_of_range);
  EXPECT_EQ(AccessOf(index, 5), (Access{"0", "0x0055", "0x42"}));
}

// ---- Frame shape ----

TEST_F(MacroExpansionTest, FrameShapeRegisterAndData) {
  struct Case {
    const char* bank;
    const char* row;
    const char* column;
    const char* reg;
    const char* data;
  };
  // The register text is "0x00", then the bank plus six in hexadecimal, then "0". Bank 1 gives
  // 0x0070, and bank 10 gives 16, written as 10, hence the five digits of 0x00100. The data is the
  // row code times eight plus the column code: 23 and 7 give 184 + 7 = 191, or 0xBF. Column 8 is
  // not cut to three bits before the addition and so gives 0x08.
  const Case cases[] = {
      {"0 - Bank 0", "0 - 48 rows", "0 - 2 columns", "0x0060", "0x00"},
      {"1 - Bank 1", "0 - 48 rows", "0 - 2 columns", "0x0070", "0x00"},
      {"2", "0 - 48 rows", "0 - 2 columns", "0x0080", "0x00"},
      {"10", "0 - 48 rows", "0 - 2 columns", "0x00100", "0x00"},
      {"0 - Bank 0", "1 - 50 rows", "0 - 2 columns", "0x0060", "0x08"},
      {"1 - Bank 1", "23 - 180 rows", "7 - 16 columns", "0x0070", "0xBF"},
      {"0 - Bank 0", "0 - 48 rows", "8", "0x0060", "0x08"},
      {"0 - Bank 0", "32", "0 - 2 columns", "0x0060", "0x00"},  // 0x100 masked
      {"1e1", "1e2", "3e0", "0x0070", "0x0B"},
  };
  for (const Case& c : cases) {
    const int64_t index = SetFrameShape();
    Set(index, 1, c.bank);
    Set(index, 2, c.row);
    Set(index, 3, c.column);
    SetMacroParameters(s, index);
    EXPECT_EQ(AccessOf(index, 0), (Access{"15 - Broadcast", c.reg, c.data})) << c.bank << c.row << c.column;
    EXPECT_EQ(Ev(index).Frames[1]->ParameterValue[0], "0");
  }

  // The device text is copied unchanged into the write, and the SSP period goes as text into the
  // second sub-frame, so both are set here to values that differ from the creation values.
  const int64_t index = SetFrameShape();
  Set(index, 0, "3 - Device 3");
  Set(index, 4, "12");
  SetMacroParameters(s, index);
  EXPECT_EQ(AccessOf(index, 0)[0], "3 - Device 3");
  EXPECT_EQ(Ev(index).Frames[1]->Name, "Set SSP");
  EXPECT_EQ(Ev(index).Frames[1]->ParameterValue[0], "12");
}

// ---- Page address and clock-stop activation ----

TEST_F(MacroExpansionTest, PageAddressBytes) {
  // The address is cut to sixteen bits and split, with the high byte going to 0x0048 and the low
  // byte to 0x0049. 0x1ABCD loses its leading 1 and gives 0xAB and 0xCD; decimal 258 is 0x0102 and
  // gives 0x01 and 0x02.
  const std::array<const char*, 3> cases[] = {{"0x0000", "0x00", "0x00"},  {"0x0102", "0x01", "0x02"},
                                              {"258", "0x01", "0x02"},     {"&h102", "0x01", "0x02"},
                                              {"0x10000", "0x00", "0x00"}, {"0xFF", "0x00", "0xFF"},
                                              {"", "0x00", "0x00"},        {"0x1ABCD", "0xAB", "0xCD"}};
  for (const auto& c : cases) {
    const int64_t index = SetPageAddress();
    Set(index, 1, c[0]);
    SetMacroParameters(s, index);
    EXPECT_EQ(AccessOf(index, 0), (Access{"1 - Device 1", "0x0048", c[1]})) << c[0];
    EXPECT_EQ(AccessOf(index, 1), (Access{"1 - Device 1", "0x0049", c[2]})) << c[0];
  }
}

TEST_F(MacroExpansionTest, ActivateClockStopPassesTheRestartDelay) {
  const int64_t index = ActivateClockStop();
  SetMacroParameters(s, index);
  EXPECT_EQ(AccessOf(index, 0), (Access{"15 - Broadcast", "0x0044", "0x02"}));
  EXPECT_EQ(Ev(index).Frames[1]->ParameterValue[0], "0");
  EXPECT_EQ(Ev(index).Frames[1]->ParameterValue[1], "1 - Yes");

  // Three sub-frames: a PING in between, the Clock Pause last.
  const int64_t three = ActivateClockStop({Messages.DumWrite, Messages.DumPingCmd, Messages.DumPause});
  // With exactly three sub-frames the delay goes to the third one. The values of the PING between
  // them are saved first, to show that it is passed over.
  Set(three, 0, "25");
  const Values ping = {Ev(three).Frames[1]->ParameterValue.begin(),
                       Ev(three).Frames[1]->ParameterValue.end()};
  SetMacroParameters(s, three);
  EXPECT_EQ(Ev(three).Frames[2]->ParameterValue[0], "25");
  EXPECT_EQ((Values{Ev(three).Frames[1]->ParameterValue.begin(), Ev(three).Frames[1]->ParameterValue.end()}),
            ping);

  const int64_t four =
      ActivateClockStop({Messages.DumWrite, Messages.DumPause, Messages.DumPingCmd, Messages.DumPause});
  // With four sub-frames the delay goes to the second again, and the last Clock Pause keeps the
  // value it had. The text is copied without being read as a number, so "abc" arrives unchanged.
  Set(four, 0, "abc");
  SetMacroParameters(s, four);
  EXPECT_EQ(Ev(four).Frames[1]->ParameterValue[0], "abc");
  EXPECT_EQ(Ev(four).Frames[3]->ParameterValue[0], "1");

  const int64_t one = ActivateClockStop({Messages.DumWrite});
  // The register write takes place before the Clock Pause is looked up, so the failing call still
  // leaves the first sub-frame filled.
  EXPECT_THROW(SetMacroParameters(s, one), std::out_of_range);
  EXPECT_EQ(AccessOf(one, 0), (Access{"15 - Broadcast", "0x0044", "0x02"}));
}

// ---- Channel preparation and configuration ----

TEST_F(MacroExpansionTest, ChannelRegistersAndMasks) {
  // The register starts with the port as two hexadecimal digits, so port 14 gives 0x0E. PREPARE
  // CHANNELS ends in 05; CONFIGURE CHANNELS ends in the bank plus two, followed by 0, so bank 1
  // gives 30. For the data, the number in front of each channel text is weighted by the channel's
  // bit. Channels 1 and 8 give 0x01 + 0x80 = 0x81, a "2" on channel 1 gives 0x02, and a "3" on
  // channel 8 gives 0x180, masked to 0x80.
  struct Case {
    bool configure;
    const char* port;
    const char* bank;
    std::array<const char*, 8> channels;
    const char* reg;
    const char* data;
  };
  const char* off = "0 - Deactivate";
  const char* on = "1 - Activate";
  const std::array<const char*, 8> none = {off, off, off, off, off, off, off, off};
  const Case cases[] = {
      {false, "1 - Date Port 1", "", none, "0x0105", "0x00"},
      {true, "1 - Date Port 1", "0 - Bank 0", none, "0x0120", "0x00"},
      {true, "1 - Data Port 1", "1 - Bank 1", none, "0x0130", "0x00"},
      {false, "0 - Data Port 0", "", none, "0x0005", "0x00"},
      {true, "0 - Data Port 0", "0 - Bank 0", none, "0x0020", "0x00"},
      {true, "0 - Data Port 0", "1 - Bank 1", none, "0x0030", "0x00"},
      {true, "14 - Data Port 14", "1 - Bank 1", none, "0x0E30", "0x00"},
      {false, "14 - Data Port 14", "", none, "0x0E05", "0x00"},
      {false, "15 - All Data Ports", "", none, "0x0F05", "0x00"},
      {true, "2 - Data Port 2", "1 - Bank 1", none, "0x0230", "0x00"},
      {true, "1 - Data Port 1", "2", none, "0x0140", "0x00"},
      {false, "1 - Data Port 1", "", {on, off, off, off, off, off, off, on}, "0x0105", "0x81"},
      {true, "1 - Data Port 1", "0 - Bank 0", {on, on, on, on, on, on, on, on}, "0x0120", "0xFF"},
      {false, "1 - Data Port 1", "", {"2", off, off, off, off, off, off, off}, "0x0105", "0x02"},
      {true, "1 - Data Port 1", "0 - Bank 0", {off, off, off, off, off, off, off, "3"}, "0x0120", "0x80"},
  };
  for (const Case& c : cases) {
    const int64_t index = c.configure ? ConfigureChannels() : PrepareChannels();
    // CONFIGURE CHANNELS has the bank at index 2, which moves its channel texts one place further
    // than in PREPARE CHANNELS.
    const size_t first = c.configure ? 3 : 2;
    Set(index, 1, c.port);
    if (c.configure) Set(index, 2, c.bank);
    for (size_t k = 0; k < 8; ++k) Set(index, first + k, c.channels[k]);
    SetMacroParameters(s, index);
    EXPECT_EQ(AccessOf(index, 0), (Access{"1 - Device 1", c.reg, c.data})) << c.port << " " << c.bank;
  }
}

// ---- Stream reference resolution ----

class StreamReferenceTest : public MacroExpansionTest {
 protected:
  // Sets A and B get two streams each, C stays empty and D gets one. The case tables can then
  // reach a first stream, a last stream, an index past the end and a set without streams.
  void SetUp() override {
    MacroExpansionTest::SetUp();
    for (int i = 0; i < 2; ++i) streams_[0].push_back(AddStream(0));
    for (int i = 0; i < 2; ++i) streams_[1].push_back(AddStream(1));
    streams_[3].push_back(AddStream(3));
  }
  std::array<std::vector<std::shared_ptr<Stream>>, 4> streams_;
};

TEST_F(StreamReferenceTest, IndexReadsEveryDigitUpToTheName) {
  // Reading starts at the second character and stops at the first that is no digit, so "A - 3"
  // gives 0 and "B7x" gives 7. Leading zeros do not use up the range. A number of nineteen
  // significant digits already yields INT64_MAX, although this one would still fit the type.
  const std::pair<const char*, int64_t> cases[] = {{"A12 - x", 12},
                                                   {"A0 - x", 0},
                                                   {"B7x", 7},
                                                   {"None", 0},
                                                   {"A", 0},
                                                   {"", 0},
                                                   {"A - 3", 0},
                                                   {"A0000000000000000000012 - x", 12},
                                                   {"A1234567890123456789 - x", INT64_MAX}};
  for (const auto& [reference, index] : cases) EXPECT_EQ(StreamReferenceIndex(reference), index) << reference;
}

TEST_F(StreamReferenceTest, ResolutionExamples) {
  // The strict lookup accepts the capital letters A to D and an index that exists, and otherwise
  // reports unresolved. The lenient lookup moves letters to the nearest set, "@" to A and "E", "a"
  // or "N" to D, and an index past the end to the last stream of the set. "B3" is thus unresolved
  // when strict but gives stream 1 of set B when lenient. An empty set has no stream for either of
  // them.
  struct Case {
    const char* reference;
    int set;  // strict result, -1 unresolved
    int index;
    int lenientSet;  // -1 no stream
    int lenientIndex;
  };
  const Case cases[] = {
      {"A0 - name", 0, 0, 0, 0},
      {"A1 - name", 0, 1, 0, 1},
      {"B3 - name", -1, 0, 1, 1},
      {"C0 - name", -1, 0, -1, 0},
      {"E0 - name", -1, 0, 3, 0},
      {"a0 - name", -1, 0, 3, 0},
      {"None", -1, 0, 3, 0},
      {"A12 - x", -1, 0, 0, 1},
      {"", -1, 0, -1, 0},
      {"@0 - name", -1, 0, 0, 0},
      {"D0", 3, 0, 3, 0},
      {"B", 1, 0, 1, 0},
      {"A0000000000000000000001 - name", 0, 1, 0, 1},  // leading zeros count for nothing
      {"A99999999999999999999 - name", -1, 0, 0, 1},   // more than any integer holds
  };
  for (const Case& c : cases) {
    const StreamReference strict = ResolveStreamStrict(Module1, c.reference);
    EXPECT_EQ(strict.unresolved, c.set < 0) << c.reference;
    // Set and index are compared for resolved references only; for an unresolved one the flag is
    // the whole result that is checked.
    if (c.set >= 0) {
      EXPECT_EQ(strict.set, c.set) << c.reference;
      EXPECT_EQ(strict.index, c.index) << c.reference;
      EXPECT_EQ(ReferencedStream(Module1, strict),
                streams_[static_cast<size_t>(c.set)][static_cast<size_t>(c.index)]);
    }
    const std::shared_ptr<Stream> lenient = ResolveStreamLenient(Module1, c.reference);
    if (c.lenientSet < 0) {
      EXPECT_EQ(lenient, nullptr) << c.reference;
    } else {
      EXPECT_EQ(lenient, streams_[static_cast<size_t>(c.lenientSet)][static_cast<size_t>(c.lenientIndex)])
          << c.reference;
    }
  }
}

TEST_F(StreamReferenceTest, TwoDigitIndexNamesItsStream) {
  while (streams_[0].size() < 13) streams_[0].push_back(AddStream(0));
  // With exactly thirteen streams, index 12 is the last one. Reading one digit would pick stream
  // 1, and the lenient lookup brings 99 back to 12.
  const StreamReference strict = ResolveStreamStrict(Module1, "A12 - x");
  EXPECT_FALSE(strict.unresolved);
  EXPECT_EQ(ReferencedStream(Module1, strict), streams_[0][12]);
  EXPECT_EQ(ResolveStreamLenient(Module1, "A12 - x"), streams_[0][12]);
  EXPECT_EQ(ResolveStreamLenient(Module1, "A99 - x"), streams_[0][12]);
}

TEST_F(StreamReferenceTest, MissingSetIsAFailure) {
  // A set whose pointer is null is an error for both lookups, in contrast to an empty set, which
  // simply has no stream to offer.
  Module1.Streams[2].reset();
  EXPECT_THROW(ResolveStreamStrict(Module1, "C0 - x"), std::out_of_range);
  EXPECT_THROW(ResolveStreamLenient(Module1, "C0 - x"), std::out_of_range);
}

// ---- Start Stream ----

TEST_F(StreamReferenceTest, StartStreamShowsOneParameterPerChannel) {
  streams_[0][0]->iNbrOfChannels = 2;
  streams_[0][1]->iNbrOfChannels = 8;
  streams_[1][1]->iNbrOfChannels = 4;
  streams_[3][0]->iNbrOfChannels = 6;
  // The count is the number of channels plus one for the stream definition, and the stream is
  // looked up leniently. "B5" falls back to stream B1 with four channels and gives 5, "None" ends
  // in set D with six channels and gives 7, and "@1" ends at A1 and gives 9. An empty set leaves
  // the count of 1 from creation.
  const std::pair<const char*, int64_t> cases[] = {
      {"A0 - two", 3}, {"A1 - eight", 9}, {"B5 - x", 5}, {"C0 - x", 1},
      {"None", 7},     {"d0 - x", 7},     {"@1 - x", 9}, {"", 1},
  };
  for (const auto& [reference, count] : cases) {
    const int64_t index = StartStream();
    Set(index, 0, reference);
    // Channel 8 lies beyond the count in most cases. Setting it to a value other than its default
    // shows that lowering the count hides a channel text without clearing it.
    Set(index, 8, "0 - Deactivate");
    SetMacroParameters(s, index);
    EXPECT_EQ(Ev(index).ParameterCount, count) << reference;
    EXPECT_EQ(Ev(index).ParameterValue[0], reference);
    EXPECT_EQ(Ev(index).ParameterValue[8], "0 - Deactivate");
  }

  // An empty set keeps whatever count the event had; a stream of more than
  // eight channels shows the eight channel parameters the event holds.
  const int64_t index = StartStream();
  Ev(index).ParameterCount = 4;
  Set(index, 0, "C0 - x");
  SetMacroParameters(s, index);
  EXPECT_EQ(Ev(index).ParameterCount, 4);
  streams_[0][0]->iNbrOfChannels = 12;
  Set(index, 0, "A0 - x");
  SetMacroParameters(s, index);
  EXPECT_EQ(Ev(index).ParameterCount, 9);
}

TEST_F(MacroExpansionTest, StartStreamWithEmptySetDLeavesNone) {
  // Set D is empty in this fixture, so the lenient lookup of "None" finds no stream and the count
  // stays as created.
  const int64_t index = StartStream();
  SetMacroParameters(s, index);
  EXPECT_EQ(Ev(index).ParameterCount, 1);
}

// ---- SET PCMO CLOCK ----

TEST(GetClockDivTest, DividerCodes) {
  // The dividers form three rows in which each doubling adds one to the code: 1, 2, 4 and so on
  // from 0x10, then 3, 6, 12 from 0x09, and 25, 50, 100 from 0x04. The text is compared as a
  // whole, so "08" and "8 " have no code and give -1.
  const std::pair<const char*, int64_t> cases[] = {
      {"1", 0x10},  {"2", 0x11},   {"4", 0x12},  {"8", 0x13},  {"16", 0x14}, {"32", 0x15}, {"64", 0x16},
      {"3", 0x09},  {"6", 0x0A},   {"12", 0x0B}, {"24", 0x0C}, {"48", 0x0D}, {"96", 0x0E}, {"25", 0x04},
      {"50", 0x05}, {"100", 0x06}, {"08", -1},   {"8 ", -1},   {"0", -1},    {"5", -1},    {"", -1}};
  for (const auto& [text, code] : cases) EXPECT_EQ(Window1State::GetClockDiv(text), code) << text;
}

TEST_F(MacroExpansionTest, PcmoClockFromTheBusClock) {
  // The ratio is the sample rate in hertz times 32 over the bus frequency. At 48 kHz and 12288000
  // Hz it is 1/8, and the code for 8, 0x13, plus 0xA0 gives 0xB3. At 9600000 Hz it is 4/25, which
  // is written less one as 0x03 and 0x18, with 0x03 in the last register. A ratio of 1/1 is
  // doubled to 2/2. At 44.1 kHz it is 147/1280, whose denominator exceeds 256, so all data stays
  // at 0x00.
  struct Case {
    int64_t bus;
    double rate;
    std::array<const char*, 4> data;
  };
  const Case cases[] = {
      {12288000, 48, {"0xB3", "0x00", "0x00", "0x00"}},
      {12288000, 96, {"0xB2", "0x00", "0x00", "0x00"}},
      {12288000, 8, {"0xAD", "0x00", "0x00", "0x00"}},
      {12288000, 384, {"0x00", "0x01", "0x01", "0x03"}},
      {9600000, 48, {"0x00", "0x03", "0x18", "0x03"}},
      {12000000, 48, {"0x00", "0x0F", "0x7C", "0x03"}},
      {12288000, 44.1, {"0x00", "0x00", "0x00", "0x00"}},
      {7680000, 48, {"0x00", "0x01", "0x09", "0x03"}},      // 1/5: no divider code for 5, doubled to 2/10
      {12288000, 0, {"0x00", "0x00", "0x00", "0x00"}},      // no sample rate: no common divisor
      {0, 48, {"0x00", "0x00", "0x00", "0x00"}},            // no bus frequency
      {307200000, 48, {"0x00", "0x00", "0x00", "0x00"}},    // 1/200: numerator 1 without a plain divider
      {12288000, 385.5, {"0x00", "0x00", "0x00", "0x00"}},  // 257/256: numerator above 256
  };
  Window1.iPDMSetup = 5;
  for (const Case& c : cases) {
    // Set B is replaced for each case, so the stream added next is B0 again and the bus frequency
    // is the one of this case.
    Module1.Streams[1] = std::make_shared<StreamCollection>();
    AddStream(1, c.bus)->fSampleRate = c.rate;
    const int64_t index = SetPcmoClock();
    Set(index, 0, "B0 - pcm");
    SetMacroParameters(s, index);
    const char* regs[] = {"0x01E0", "0x01C1", "0x01C2", "0x01C3"};
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(AccessOf(index, k), (Access{"14", regs[k], c.data[k]}))
          << c.bus << " Hz, " << c.rate << " kHz";
    }
    EXPECT_EQ(Ev(index).ParameterValue[0], "B0 - pcm");
  }
}

TEST_F(MacroExpansionTest, PcmoClockSourcesAndModes) {
  // With the bus as the source, this stream gives the 0xB3 worked out in the previous test. The
  // stream stays the same throughout, so differences between the cases come from the Window1
  // settings alone.
  AddStream(0)->fSampleRate = 48;
  // Setups 0 and 3 give 0x00 whatever the clock mode. Under setups 4 and 5, mode 0 takes the bus
  // clock. Mode 1 picks a band from the frequency, and a limit belongs to the faster band: 4000000
  // gives 0x30 and 3999999 gives 0x31. Mode 2 adds 0x60 to the divider code, so 25 with code 0x04
  // gives 0x64, while a divider without a code, such as 7, gives 0x7F.
  struct Case {
    int64_t pdmSetup;
    int64_t clockMode;
    int64_t pcmFreq;
    int64_t divider;
    const char* code;
  };
  const Case cases[] = {
      {3, 0, 12288000, 0, "0x00"}, {0, 1, 3072000, 0, "0x00"}, {4, 0, 12288000, 0, "0xB3"},
      {5, 1, 3072000, 0, "0x31"},  {5, 1, 4000000, 0, "0x30"}, {5, 1, 3999999, 0, "0x31"},
      {5, 1, 2000000, 0, "0x32"},  {5, 1, 768000, 0, "0x33"},  {5, 1, 512000, 0, "0x33"},
      {5, 1, 12288000, 0, "0x30"}, {5, 1, 0, 0, "0x3F"},       {5, 2, 0, 25, "0x64"},
      {5, 2, 0, 1, "0x70"},        {5, 2, 0, 0, "0x7F"},       {5, 2, 0, 7, "0x7F"},
      {5, 3, 3072000, 4, "0x00"},
  };
  for (const Case& c : cases) {
    Window1.iPDMSetup = c.pdmSetup;
    Window1.iPCMClockMode = c.clockMode;
    Window1.iPCMFreq = c.pcmFreq;
    Window1.iPCMDivider = c.divider;
    const int64_t index = SetPcmoClock();
    Set(index, 0, "A0 - pcm");
    SetMacroParameters(s, index);
    EXPECT_EQ(AccessOf(index, 0), (Access{"14", "0x01E0", c.code}))
        << c.pdmSetup << "/" << c.clockMode << "/" << c.pcmFreq << "/" << c.divider;
    // The register texts are written even when the data is 0x00, so a setup without this clock
    // still yields four complete writes.
    EXPECT_EQ(Column(index, 1), (Values{"0x01E0", "0x01C1", "0x01C2", "0x01C3"}));
    EXPECT_EQ(Column(index, 2)[3], "0x00");
  }
}

TEST_F(MacroExpansionTest, PcmoClockBankAndUnresolvedStream) {
  AddStream(0)->fSampleRate = 48;
  Window1.iPDMSetup = 4;
  const int64_t bank1 = SetPcmoClock();
  Set(bank1, 0, "A0 - pcm");
  Set(bank1, 1, "1 - Bank 1");
  SetMacroParameters(s, bank1);
  // Bank 1 moves the first register from 0x01E0 to 0x01F0 and leaves the data as it is for bank 0.
  EXPECT_EQ(AccessOf(bank1, 0), (Access{"14", "0x01F0", "0xB3"}));

  for (const char* reference : {"None", "A1 - gone", "C0 - x", ""}) {
    const int64_t index = SetPcmoClock();
    Set(index, 0, reference);
    // The sub-frames start with values that are not blank, so the checks show that an unresolved
    // reference really resets them. The lookup is strict here: an index past the end and an empty
    // set both end in "None".
    for (const auto& frame : Ev(index).Frames) frame->ParameterValue = {"9", "0x1234", "0x56"};
    SetMacroParameters(s, index);
    EXPECT_EQ(Ev(index).ParameterValue[0], "None") << reference;
    EXPECT_EQ(Column(index, 0), Values(4, "0")) << reference;
    EXPECT_EQ(Column(index, 1), Values(4, "0x0000")) << reference;
    EXPECT_EQ(Column(index, 2), Values(4, "0x00")) << reference;
  }
}

// ---- CONFIGURE DATA PORT ----

class DataPortTest : public MacroExpansionTest {
 protected:
  void SetUp() override {
    MacroExpansionTest::SetUp();
    // The values are chosen so that each register gets recognisable data: length 16 less one is
    // 0x0F, 9600 over two groups less one is 4799 or 0x12BF, offset 4660 is 0x1234, and start 1
    // with stop 15 gives 0x1F.
    stream_ = AddStream(0);
    stream_->iPortFlowMode = 1;
    stream_->iSampleLength = 16;
    stream_->iBlockGroupCount = 2;
    stream_->iSampleInterval = 9600;
    stream_->iBlockOffset = 4660;
    stream_->iSubBlockOffset = 0;
    stream_->iBlockPackingMode = 0;
    stream_->iHStart = 1;
    stream_->iHStop = 15;
  }
  // A CONFIGURE DATA PORT event referring to stream A0, expanded.
  int64_t Expanded(const char* port = "1 - Data Port 1", const char* bank = "0 - Bank 0") {
    const int64_t index = DataPortSetup();
    Set(index, 1, port);
    Set(index, 2, bank);
    Set(index, 4, "A0 - stream");
    SetMacroParameters(s, index);
    return index;
  }
  std::shared_ptr<Stream> stream_;
};

TEST_F(DataPortTest, RegistersOfBothBanks) {
  const int64_t bank0 = Expanded();
  EXPECT_EQ(Column(bank0, 0), Values(10, "1 - Device 1"));
  EXPECT_EQ(Column(bank0, 1), (Values{"0x0102", "0x0103", "0x0121", "0x0122", "0x0123", "0x0124", "0x0125",
                                      "0x0126", "0x0127", "0x0128"}));
  // The order is port control, sample length, block groups, interval low and high byte, offset low
  // and high byte, start and stop, packing mode and lane. The lane entry is "0x0" followed by the
  // whole parameter text, so its description remains in the data.
  EXPECT_EQ(Column(bank0, 2), (Values{"0x01", "0x0F", "0x01", "0xBF", "0x12", "0x34", "0x12", "0x1F", "0x00",
                                      "0x00 - Primary Data Lane 0"}));
  EXPECT_EQ(Ev(bank0).FrameCount, 10);

  const int64_t bank1 = Expanded("1 - Data Port 1", "1 - Bank 1");
  // Only the last eight registers depend on the bank; 0x0102 and 0x0103 are the same for both.
  EXPECT_EQ(Column(bank1, 1), (Values{"0x0102", "0x0103", "0x0131", "0x0132", "0x0133", "0x0134", "0x0135",
                                      "0x0136", "0x0137", "0x0138"}));

  const std::array<const char*, 4> ports[] = {{"15 - All Data Ports", "0 - Bank 0", "0x0F02", "0x0F21"},
                                              {"15 - All Data Ports", "1 - Bank 1", "0x0F02", "0x0F31"},
                                              {"16", "0 - Bank 0", "0x1002", "0x1021"},
                                              {"3 - Data Port 3", "1 - Bank 1", "0x0302", "0x0331"},
                                              {"14 - Data Port 14", "1 - Bank 1", "0x0E02", "0x0E31"}};
  for (const auto& p : ports) {
    const int64_t index = Expanded(p[0], p[1]);
    EXPECT_EQ(Column(index, 1)[0], p[2]) << p[0];
    EXPECT_EQ(Column(index, 1)[2], p[3]) << p[0];
  }
  EXPECT_EQ(Column(Expanded("3 - Data Port 3", "1 - Bank 1"), 1)[7], "0x0336");
  EXPECT_EQ(Column(Expanded("14 - Data Port 14", "1 - Bank 1"), 1)[7], "0x0E36");
}

TEST_F(DataPortTest, PortControlAndDeviceText) {
  const int64_t index = DataPortSetup();
  Set(index, 0, "12 - Group 1 or Device 12");
  Set(index, 4, "A0 - stream");
  Set(index, 5, "1 - Invert Bank");
  Set(index, 6, "1 - PRBS_Test");
  Set(index, 7, "1 - Sink");
  SetMacroParameters(s, index);
  EXPECT_EQ(Column(index, 0), Values(10, "12 - Group 1 or Device 12"));
  // The flow mode fills the two lowest bits and the port data mode the next two, while the
  // inverted bank and the sink direction contribute 0x30 together: 1 + 4 + 0x30 = 0x35. With both
  // modes at 3 the sum becomes 0x3F.
  EXPECT_EQ(Column(index, 2)[0], "0x35");

  stream_->iPortFlowMode = 3;
  Set(index, 6, "3 - Static_1");
  // The same event is expanded again after a change in the stream, which shows that stream values
  // are read at each expansion and not kept in the event.
  SetMacroParameters(s, index);
  EXPECT_EQ(Column(index, 2)[0], "0x3F");

  stream_->iPortFlowMode = 0;
  for (size_t n = 5; n <= 7; ++n) Set(index, n, "0");
  stream_->iSampleLength = 24;
  SetMacroParameters(s, index);
  EXPECT_EQ(Column(index, 2)[0], "0x00");
  EXPECT_EQ(Column(index, 2)[1], "0x17");
}

TEST_F(DataPortTest, BlockAndSampleControlData) {
  // The interval is divided by the groups, reduced by one and split into two bytes. 7 over 2 less
  // one is 2.5 and gives 0x02, and 3 over 4 less one ends at 0x00 rather than at the 0xFF of a -1.
  // The offset 4660 gives 0x34 and 0x12, but with packing mode 1 the second byte comes from the
  // sub-block offset instead, so 5 gives 0x05.
  struct Case {
    int64_t groups;
    int64_t interval;
    int64_t offset;
    int64_t packing;
    int64_t subOffset;
    std::array<const char*, 5> data;  // sub-frames 2 to 6
  };
  const Case cases[] = {
      {1, 64, 0, 0, 0, {"0x00", "0x3F", "0x00", "0x00", "0x00"}},
      {2, 9600, 0, 0, 0, {"0x01", "0xBF", "0x12", "0x00", "0x00"}},
      {1, 65537, 0, 0, 0, {"0x00", "0x00", "0x00", "0x00", "0x00"}},  // 0x100 masked
      {4, 3, 0, 0, 0, {"0x03", "0x00", "0x00", "0x00", "0x00"}},
      {2, 7, 0, 0, 0, {"0x01", "0x02", "0x00", "0x00", "0x00"}},
      // No interval or no block group: nothing to program, the registers read 0x00.
      {1, 0, 0, 0, 0, {"0x00", "0x00", "0x00", "0x00", "0x00"}},
      {0, 64, 0, 0, 0, {"0x00", "0x00", "0x00", "0x00", "0x00"}},
      {0, 0, 0, 0, 0, {"0x00", "0x00", "0x00", "0x00", "0x00"}},
      {1, 1, 4660, 0, 0, {"0x00", "0x00", "0x00", "0x34", "0x12"}},
      {1, 1, 4660, 1, 5, {"0x00", "0x00", "0x00", "0x34", "0x05"}},
      {1, 1, 70000, 0, 0, {"0x00", "0x00", "0x00", "0x70", "0x11"}},  // 0x111 masked
      {1, 1, 0, 1, 300, {"0x00", "0x00", "0x00", "0x00", "0x2C"}},    // 0x12C masked
  };
  for (const Case& c : cases) {
    stream_->iBlockGroupCount = c.groups;
    stream_->iSampleInterval = c.interval;
    stream_->iBlockOffset = c.offset;
    stream_->iBlockPackingMode = c.packing;
    stream_->iSubBlockOffset = c.subOffset;
    const int64_t index = Expanded();
    const Values data = Column(index, 2);
    EXPECT_EQ(Values(data.begin() + 2, data.begin() + 7), Values(c.data.begin(), c.data.end()))
        << c.groups << " groups, interval " << c.interval << ", offset " << c.offset;
  }
}

TEST_F(DataPortTest, HorizontalBlock3AndLaneData) {
  // Start and stop share one byte as start times sixteen plus stop, so 1 and 15 give 0x1F. The
  // packing mode is written as it stands, and an empty lane text leaves the bare prefix "0x0".
  struct Case {
    int64_t hStart;
    int64_t hStop;
    int64_t packing;
    const char* lane;
    std::array<const char*, 3> data;  // sub-frames 7 to 9
  };
  const Case cases[] = {
      {1, 15, 0, "0 - Primary Data Lane 0", {"0x1F", "0x00", "0x00 - Primary Data Lane 0"}},
      {0, 0, 1, "6 - Secondary Data Lane 6", {"0x00", "0x01", "0x06 - Secondary Data Lane 6"}},
      // Block control 3 of 0x102, masked to 0x02.
      {16, 2, 0, "3 - Secondary Data Lane 3", {"0x02", "0x00", "0x03 - Secondary Data Lane 3"}},
      {1, 1, 0, "", {"0x11", "0x00", "0x0"}},
  };
  for (const Case& c : cases) {
    stream_->iHStart = c.hStart;
    stream_->iHStop = c.hStop;
    stream_->iBlockPackingMode = c.packing;
    const int64_t index = DataPortSetup();
    Set(index, 3, c.lane);
    Set(index, 4, "A0 - stream");
    SetMacroParameters(s, index);
    const Values data = Column(index, 2);
    EXPECT_EQ(Values(data.begin() + 7, data.end()), Values(c.data.begin(), c.data.end())) << c.lane;
  }
}

TEST_F(DataPortTest, DataPort0KeepsEightSubFrames) {
  // Data port 0 has no writes to 0x0021 and 0x0027, the block group and packing mode registers,
  // which is why two of the ten sub-frames go.
  const Values registers0 = {"0x0002", "0x0003", "0x0022", "0x0023", "0x0024", "0x0025", "0x0026", "0x0028"};
  const int64_t index = Expanded("0 - Data Port 0");
  EXPECT_EQ(Column(index, 1), registers0);
  EXPECT_EQ(Column(index, 2),
            (Values{"0x01", "0x0F", "0xBF", "0x12", "0x34", "0x12", "0x1F", "0x00 - Primary Data Lane 0"}));
  EXPECT_EQ(Ev(index).FrameCount, 8);
  EXPECT_EQ(Ev(index).Frames.size(), 8u);

  // The second run starts from eight sub-frames and must not cut the event any further.
  const Values once = Snapshot(index);
  SetMacroParameters(s, index);
  EXPECT_EQ(Snapshot(index), once);

  Set(index, 2, "1 - Bank 1");
  SetMacroParameters(s, index);
  EXPECT_EQ(Column(index, 1),
            (Values{"0x0002", "0x0003", "0x0032", "0x0033", "0x0034", "0x0035", "0x0036", "0x0038"}));

  // Choosing another port brings the two dropped sub-frames back. They have to be full WRITE
  // sub-frames with their parameter names, as the last checks confirm, and not just empty places.
  Set(index, 1, "2 - Data Port 2");
  Set(index, 2, "0 - Bank 0");
  SetMacroParameters(s, index);
  EXPECT_EQ(Ev(index).FrameCount, 10);
  EXPECT_EQ(Column(index, 1), (Values{"0x0202", "0x0203", "0x0221", "0x0222", "0x0223", "0x0224", "0x0225",
                                      "0x0226", "0x0227", "0x0228"}));
  EXPECT_EQ(Ev(index).Frames[8]->Name, "WRITE");
  EXPECT_EQ(Ev(index).Frames[8]->ParameterName[2], "Register Data (D)");
}

TEST_F(DataPortTest, EightFrameEventIsBroughtBackToTen) {
  const int64_t resolved = DataPortSetup(8);
  Set(resolved, 4, "A0 - stream");
  SetMacroParameters(s, resolved);
  EXPECT_EQ(Ev(resolved).Frames.size(), 10u);
  EXPECT_EQ(Ev(resolved).FrameCount, 10);
  EXPECT_EQ(Column(resolved, 1)[9], "0x0128");

  const int64_t unresolved = DataPortSetup(8);
  // The reference is "None" here, yet the event is brought back to ten sub-frames before they are
  // blanked.
  SetMacroParameters(s, unresolved);
  EXPECT_EQ(Ev(unresolved).FrameCount, 10);
  EXPECT_EQ(Column(unresolved, 1), Values(10, "0x0000"));

  const int64_t nine = DataPortSetup(9);
  Set(nine, 4, "A0 - stream");
  // An event is extended when it has exactly eight sub-frames. With nine it stays as it is, and
  // the tenth access fails after nine have been written.
  EXPECT_THROW(SetMacroParameters(s, nine), std::out_of_range);
  EXPECT_EQ(Column(nine, 1)[8], "0x0127");
}

TEST_F(DataPortTest, UnresolvedReferenceBlanksTheSubFrames) {
  // Two streams in set D make "D3" an index past the end, while "a0" and "E0", which the lenient
  // lookup would place in D, must still count as unresolved here.
  AddStream(3);
  AddStream(3);
  for (const char* reference :
       {"None", "", "a0 - x", "E0 - x", "@0 - x", " 0 - x", "D3 - x", "C0 - x", "A5 - x", "A12 - x"}) {
    // Data port 0 is included because an unresolved reference keeps all ten sub-frames; the cut to
    // eight happens for a resolved stream only.
    for (const char* port : {"1 - Data Port 1", "0 - Data Port 0"}) {
      const int64_t index = DataPortSetup();
      for (const auto& frame : Ev(index).Frames) frame->ParameterValue[1] = "0x1234";
      Set(index, 1, port);
      Set(index, 3, "2 - Secondary Data Lane 2");
      Set(index, 4, reference);
      const Values before = Snapshot(index);
      SetMacroParameters(s, index);
      EXPECT_EQ(Ev(index).ParameterValue[4], "None") << reference;
      EXPECT_EQ(Column(index, 0), Values(10, "0")) << reference;
      EXPECT_EQ(Column(index, 1), Values(10, "0x0000")) << reference;
      EXPECT_EQ(Column(index, 2), Values(10, "0x00")) << reference;
      // Parameter 4, the stream reference, is left out because it is the one parameter that is
      // rewritten. The snapshot taken before the call holds the others from position 3 on.
      for (size_t n : {0, 1, 2, 3, 5, 6, 7}) {
        EXPECT_EQ(Ev(index).ParameterValue[n], before[3 + n]) << reference;
      }
      const Values once = Snapshot(index);
      SetMacroParameters(s, index);
      EXPECT_EQ(Snapshot(index), once);
    }
  }

  // Without sub-frames there is nothing to blank: the reference still becomes "None", no exception
  // is thrown and no sub-frames are added.
  const int64_t empty = DataPortSetup(0);
  Set(empty, 4, "Z1 - x");
  SetMacroParameters(s, empty);
  EXPECT_EQ(Ev(empty).ParameterValue[4], "None");
  EXPECT_TRUE(Ev(empty).Frames.empty());
}

TEST_F(DataPortTest, TwoDigitStreamIndex) {
  while (Module1.Streams[0]->iNumberOfStream < 13) AddStream(0);
  // A length that differs from the 16 of stream A0 identifies the stream used: 32 less one is
  // 0x1F.
  Module1.Streams[0]->DataStream[12]->iSampleLength = 32;
  const int64_t index = DataPortSetup();
  Set(index, 4, "A12 - twelfth");
  SetMacroParameters(s, index);
  EXPECT_EQ(Ev(index).ParameterValue[4], "A12 - twelfth");
  EXPECT_EQ(Column(index, 2)[1], "0x1F");
}

// ---- SEND MESSAGE ----

TEST_F(MacroExpansionTest, SendMessageSearchesMakerThenUserTable) {
  Window1.iMsgDevID = {14, 3, 0};
  Window1.iMsgRegID = {0x1F0, 0x20, 0};
  // These numbers are the last index searched, not a size. "Last" at 4 and "Boot Done" at 5 are
  // found in the maker's table, but "Gap" at 9 is not, and "Later" at 3 lies beyond the 2 of the
  // user table.
  Window1.iNbrMsg = {5, 2, 0};
  Window1.strQorMsg[1] = "Boot";
  Window1.strQorMsg[2] = "Start";
  Window1.strQorMsg[3] = "Boot";
  Window1.strQorMsg[4] = "Last";
  Window1.strQorMsg[5] = "Boot Done";
  Window1.strQorMsg[9] = "Gap";
  Window1.strUserMsg[0] = "Mine";
  Window1.strUserMsg[1] = "boot done";
  Window1.strUserMsg[2] = "Start";
  Window1.strUserMsg[3] = "Later";
  // Letter case is ignored in both tables; the maker's table is searched first.
  const std::array<const char*, 4> cases[] = {
      {"Boot", "14", "0x1F0", "1"},      {"Start", "14", "0x1F0", "2"},    {"Last", "14", "0x1F0", "4"},
      {"Mine", "3", "0x20", "0"},        {"Unknown", "14", "0x1F0", "-1"}, {"Gap", "14", "0x1F0", "-1"},
      {"Later", "14", "0x1F0", "-1"},    {"", "14", "0x1F0", "0"},         {"boot", "14", "0x1F0", "1"},
      {"BOOT done", "14", "0x1F0", "5"}, {"MINE", "3", "0x20", "0"},       {"later", "14", "0x1F0", "-1"},
  };
  // The first match wins, so "Boot" gives 1 although entry 3 is equal. Empty text matches the
  // empty entry 0. When nothing matches, the maker's device and register are used with -1 as the
  // data, which is written in decimal.
  for (const auto& c : cases) {
    const int64_t index = SendMessage(c[0]);
    Ev(index).AddFrame(CopyOf(Messages.DumWrite));
    SetMacroParameters(s, index);
    EXPECT_EQ(AccessOf(index, 0), (Access{c[1], c[2], c[3]})) << c[0];
    EXPECT_EQ(AccessOf(index, 1), (Access{"0", "0x0000", "0x00"}));
    EXPECT_EQ(Ev(index).ParameterValue[0], c[0]);
  }
}

TEST_F(MacroExpansionTest, SendMessageWithoutMessageFiles) {
  const int64_t empty = SendMessage("");
  const int64_t text = SendMessage("Hello");
  // With all counts at 0, entry 0 is still searched: it is empty, so the empty text matches and
  // gives 0, while "Hello" gives -1.
  SetMacroParameters(s, empty);
  SetMacroParameters(s, text);
  EXPECT_EQ(AccessOf(empty, 0), (Access{"0", "0x0", "0"}));
  EXPECT_EQ(AccessOf(text, 0), (Access{"0", "0x0", "-1"}));
}

TEST_F(MacroExpansionTest, SendMessageSearchStopsAtTheLastEntry) {
  // Both counts exceed the tables of 257 entries. The search must end at index 256 and still
  // include it, which the entry "Top" shows, and a text that is not found must not read beyond the
  // table.
  Window1.iNbrMsg = {1000, 5000, 0};
  Window1.strUserMsg[256] = "Top";
  Window1.iMsgDevID[1] = 5;
  const int64_t found = SendMessage("Top");
  const int64_t missing = SendMessage("Nowhere");
  SetMacroParameters(s, found);
  SetMacroParameters(s, missing);
  EXPECT_EQ(AccessOf(found, 0), (Access{"5", "0x0", "256"}));
  EXPECT_EQ(AccessOf(missing, 0), (Access{"0", "0x0", "-1"}));
}

// ---- Main window state ----

TEST(Window1StateFieldsTest, CreationValuesOfTheExpansionInputs) {
  const Window1State state;
  EXPECT_EQ(state.iPDMSetup, 0);
  EXPECT_EQ(state.iPCMClockMode, 0);
  EXPECT_EQ(state.iPCMFreq, 12288000);
  EXPECT_EQ(state.iPCMDivider, 0);
  EXPECT_EQ(state.iPCMSampleRate, 2);
  EXPECT_EQ(state.iPCMClockDiv, 3);
  // Indices run from 0 to 256, and SendMessageSearchStopsAtTheLastEntry depends on 256 being the
  // last one.
  EXPECT_EQ(state.strQorMsg.size(), 257u);
  EXPECT_EQ(state.strUserMsg.size(), 257u);
  EXPECT_EQ(state.iNbrMsg, (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(state.iMsgDevID.size(), 3u);
  EXPECT_EQ(state.iMsgRegID.size(), 3u);
  EXPECT_EQ(state.flgAutomatorReplace, 0);
  EXPECT_EQ(state.iAuxFreq, 0u);
  EXPECT_EQ(state.iRestartDelay, 200);
  EXPECT_EQ(state.MainWindowTitle, "Qor DododOzer Corvalis");
  EXPECT_FALSE(state.dCreationDate.isSet);
}

}  // namespace
}  // namespace corvalis
