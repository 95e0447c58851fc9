/*
 * Checks FileLoad, which reads an event-list text file of revision 1.x into a session, either in
 * place of the project (mode 0) or with its events appended (mode 1). The file has one value per
 * line, and its revision decides which lines exist and which events are upgraded. Most tests take
 * the lines of a fixture, change some by index, write them to a scratch folder and load them.
 * Results are checked field by field or through DumpState, whose text is compared before and after
 * a load that must change nothing. The last tests call the helper functions for revision, waveform
 * and tag text directly.
 */
#include "core/files/event_list_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/files/event_list_writer.h"
#include "core/events/macro_expansion.h"
#include "core/model/content.h"
#include "core/model/device.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

using test_support::CrLfLines;
using test_support::JoinLines;
using test_support::OpenedSession;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

fs::path Fixture(const std::string& name) {
  return test_support::TestData("lst/" + name);
}

// Splits at LF only. The fixtures therefore need LF line ends: a CR would stay at the end of each
// line and break comparisons such as lines[80] == "2" in the tests below.
std::vector<std::string> FixtureLines(const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFileBytes(Fixture(name)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A date that is not set gives "none", so it cannot be mistaken for one whose numbers happen to be
// zero.
std::string DateText(const DateTime& d) {
  return d.isSet ? std::to_string(d.Day) + "/" + std::to_string(d.Month) + "/" + std::to_string(d.Year)
                 : "none";
}

// Every part of the state that an event-list file can change, as text.
std::string DumpState(const Session& s) {
  const Window1State& w = s.Window1;
  const MessagesModule& Messages = s.Messages;
  const Module1Module& Module1 = s.Module1;
  std::ostringstream o;
  // All settings stay on this first line of the dump: the test of the revision gates cuts the dump
  // at its first line end to compare the settings alone. The clock output holds 8 bits and is cast
  // to int, as a stream would print such a type as a character.
  o << "settings " << w.iSWLevel << ' ' << w.iGPILevel << ' ' << w.iExtClockLevel << ' ' << w.iBusHold << ' '
    << w.iClockSource << ' ' << w.iPllBypass << ' ' << w.iClkZin << ' ' << int(w.iClockOutput) << ' '
    << w.iBootFrequency << ' ' << w.iBootCols << ' ' << w.iBootRows << ' ' << w.iPDMSetup << ' ' << w.iAuxFreq
    << ' ' << w.iNbrOfIgnoredSyncLoss << ' ' << w.iPCMClockMode << ' ' << w.iPCMSampleRate << ' '
    << w.iPCMClockDiv << ' ' << w.flgPxMOTrack << ' ' << w.iTrackAddress << ' ' << w.iTrackPort << ' '
    << w.flgEnableAutoRestart << ' ' << w.iRestartDelay << '\n';
  o << "ping " << w.iInsertPing << ' ' << w.iInsertSSP << ' ' << w.strPingFrame << '\n';
  o << "file " << w.FileToSave.string() << " edited " << w.flgScriptWasEdited << '\n';
  o << "creator " << w.strCreator << '\n';
  o << "dates " << DateText(w.dCreationDate) << ' ' << DateText(w.dModificationDate) << '\n';
  for (const std::string& line : w.strScriptDefArray) o << "def " << line << '\n';
  o << "contents " << Messages.iStreamCount << '\n';
  for (const auto& c : Messages.ChannelContent) {
    o << " content " << c->Name << ' ' << c->ParameterCount << '\n';
    // Goes through all entries and not just the first ParameterCount of them, so a value left
    // behind the count shows up as well. Events and frames below are dumped the same way.
    for (size_t j = 0; j < Content::kParameterEntries; ++j) {
      o << "  " << c->ParameterName[j] << '|' << c->ParameterValue[j] << '|' << int(c->ParameterEdit[j])
        << '|' << c->M[j] << '/' << c->N[j] << '=' << c->Frequency[j] << '\n';
    }
  }
  for (size_t k = 0; k < 4; ++k) {
    const auto& set = Module1.Streams[k];
    o << "set " << k << ' ' << set->iNumberOfStream << ' ' << set->iBusFrequency << ' ' << set->iFrameColumns
      << ' ' << set->iFrameRows << '\n';
    for (const auto& st : set->DataStream) {
      o << " stream " << st->Name << ' ' << st->SlotColor << ' ' << int(st->ID) << ' ' << st->iBlockGroupCount
        << ' ' << st->iBlockOffset << ' ' << st->iBlockPackingMode << ' ' << st->iHStart << ' ' << st->iHStop
        << ' ' << st->iNbrOfChannels << ' ' << st->iPortEnable << ' ' << st->iPortFlowMode << ' '
        << st->iSampleInterval << ' ' << st->iSampleLength << ' ' << st->iSubBlockOffset << ' '
        << st->iDataType << ' ' << st->Enable << ' ' << st->fSampleRate << '\n';
    }
  }
  // The announced number and the number really held are both written, so a failed load that
  // changed one of them without the other is noticed.
  o << "events " << Messages.EventItemCount << ' ' << Messages.EventList.size() << '\n';
  for (const auto& e : Messages.EventList) {
    o << " event " << e->Name << ' ' << e->Code << ' ' << e->ParameterCount << ' ' << e->FrameCount << '\n';
    for (size_t j = 0; j < MsgEvent::kParameterEntries; ++j) {
      o << "  " << e->ParameterName[j] << '|' << e->ParameterValue[j] << '|' << e->ParameterEdit[j] << '\n';
    }
    for (const auto& f : e->Frames) {
      o << "  frame " << f->Name << ' ' << f->ParameterCount << ' ' << f->Editable << '\n';
      for (size_t j = 0; j < Frame::kParameterEntries; ++j) {
        o << "   " << f->ParameterName[j] << '|' << f->ParameterValue[j] << '|' << f->ParameterEdit[j]
          << '\n';
      }
    }
  }
  o << "devices " << Module1.Devices.size() << '\n';
  test_support::DumpDevices(o, Module1);
  return o.str();
}

// Fixture of the load tests: a scratch folder for changed files and short access to the session.
// Window1, Messages and Module1 are parts of the session s, so assigning OpenedSession() to s also
// resets what they show.
class EventListReaderTest : public test_support::SharedStateTest {
 protected:
  // A file of the same name is overwritten, so loops can reuse one name for all their cases.
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    WriteFileBytes(path, bytes);
    return path;
  }

  // A project that a failed load must leave as it is.
  void LoadPrevious() {
    Window1.strCreator = "previous";
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on with whatever was loaded.
    ASSERT_EQ(FileLoad(s, Fixture("rev_1_0_4.lst"), 0).code, FileResult::kOk);
    // Two devices are held afterwards; the tests of the device count line and of appended files
    // rely on that number.
    ASSERT_EQ(Module1.Devices.size(), 2u);
  }

  std::string Dump() const { return DumpState(s); }
  // Uses at(), so a missing event throws instead of reading past the list.
  const MsgEvent& EventAt(size_t i) const { return *Messages.EventList.at(i); }

  ScratchFolder dir_;
};

std::vector<std::string> FrameNames(const MsgEvent& e) {
  std::vector<std::string> names;
  for (const auto& f : e.Frames) names.push_back(f->Name);
  return names;
}

// ---- Old revisions ----------------------------------------------------------

TEST_F(EventListReaderTest, Revision102EarlyLayoutWithAllUpgrades) {
  // Gives values to settings that the layout of 1.0.2 has no line for. All but the clock output
  // must still be there after the load; that one is reset to 0. The creator, script text and
  // device are set for the same reason: the first two must be emptied, the device kept.
  Window1.iClkZin = 0;
  Window1.iNbrOfIgnoredSyncLoss = 7;
  Window1.iClockOutput = 1;
  Window1.iPCMClockDiv = 4;
  Window1.flgPxMOTrack = 1;
  Window1.iRestartDelay = 321;
  Window1.strCreator = "someone";
  Window1.strScriptDefArray = {"old"};
  Module1.Devices.push_back(std::make_shared<Device>("kept"));

  const fs::path file = Fixture("rev_1_0_2.lst");
  const EventListLoadResult r = FileLoad(s, file, 0);
  ASSERT_EQ(r.code, FileResult::kOk);
  // The number is major * 10000 + minor * 100 + patch, so 1.0.2 gives 10002. It can be compared
  // with <, which is how the tests below state their limits.
  EXPECT_EQ(r.fileRevision, 10002);

  // 13 setting lines: no clock impedance, no ignored sync losses, clock output reset.
  EXPECT_EQ(Window1.iSWLevel, 1200);
  EXPECT_EQ(Window1.iGPILevel, 3300);
  EXPECT_EQ(Window1.iExtClockLevel, 1800);
  EXPECT_EQ(Window1.iBusHold, 0);
  EXPECT_EQ(Window1.iClockSource, 1);
  EXPECT_EQ(Window1.iPllBypass, 1);
  EXPECT_EQ(Window1.iClkZin, 0);
  EXPECT_EQ(Window1.iBootFrequency, 9600000);
  EXPECT_EQ(Window1.iBootCols, 3);
  EXPECT_EQ(Window1.iBootRows, 16);
  EXPECT_EQ(Window1.iPDMSetup, 2);
  EXPECT_EQ(Window1.iAuxFreq, 4096000u);
  EXPECT_EQ(Window1.iNbrOfIgnoredSyncLoss, 7);
  EXPECT_EQ(Window1.iClockOutput, 0);
  EXPECT_EQ(Window1.iPCMClockDiv, 4);
  EXPECT_EQ(Window1.flgPxMOTrack, 1);
  EXPECT_EQ(Window1.iRestartDelay, 321);

  // The two connector contents with their defaults, then the stored stream.
  ASSERT_EQ(Messages.iStreamCount, 3);
  ASSERT_EQ(Messages.ChannelContent.size(), 3u);
  const Content& in = *Messages.ChannelContent[0];
  EXPECT_EQ(in.Name, "Set PDM Input Port");
  EXPECT_EQ(in.ParameterCount, 14);
  EXPECT_EQ(in.ParameterName[13], "SDI4 Setup (SDI4)");
  EXPECT_EQ(in.ParameterValue[13], "0 - Ch7=SDI4.A & Ch8=SDI4.B");
  const Content& out = *Messages.ChannelContent[1];
  EXPECT_EQ(out.Name, "Set PDM Output Port");
  EXPECT_EQ(out.ParameterName[10], "SDO1 Setup (SDO1)");
  EXPECT_EQ(out.ParameterValue[10], "0 - Ch1 & Ch2 DDR");
  EXPECT_EQ(out.ParameterValue[9], "0 - Deactivate");
  const Content& tg = *Messages.ChannelContent[2];
  EXPECT_EQ(tg.Name, "Set TG Stream");
  // Stream and data lane come first, followed by one parameter for each stored channel feed: two
  // feeds give a count of 4.
  EXPECT_EQ(tg.ParameterCount, 4);
  EXPECT_EQ(tg.ParameterValue[0], "A0 - Mic stream");
  EXPECT_EQ(tg.ParameterValue[1], "0 - Primary Data Lane 0");
  EXPECT_EQ(tg.ParameterName[2], "Channel 0 feed (Ch0)");
  EXPECT_EQ(tg.ParameterValue[2], "PRBS");
  EXPECT_EQ(tg.ParameterName[3], "Channel 1 feed (Ch1)");
  EXPECT_EQ(tg.ParameterValue[3], "Static0");
  for (int j = 0; j < 4; ++j) EXPECT_EQ(tg.ParameterEdit[j], 1);

  // Stream sets: colour by position, sample rate derived, zero interval gives 0.
  const StreamCollection& a = *Module1.Streams[0];
  // The set holds one stream, and its colour is the first of the colour set. Set C below starts
  // again at the first colour, so the position counts within a set and not over all of them.
  ASSERT_EQ(a.DataStream.size(), 1u);
  EXPECT_EQ(a.iFrameColumns, 2);
  EXPECT_EQ(a.DataStream[0]->ID, 44);
  EXPECT_EQ(a.DataStream[0]->Enable, 1);
  EXPECT_DOUBLE_EQ(a.DataStream[0]->fSampleRate, 192.0);
  EXPECT_EQ(a.DataStream[0]->SlotColor, Module1.ColorSet[0]);
  const StreamCollection& c = *Module1.Streams[2];
  ASSERT_EQ(c.DataStream.size(), 1u);
  EXPECT_EQ(c.iFrameRows, 3);
  EXPECT_EQ(c.DataStream[0]->fSampleRate, 0.0);
  EXPECT_EQ(c.DataStream[0]->SlotColor, Module1.ColorSet[0]);
  EXPECT_EQ(Module1.Streams[1]->iNumberOfStream, 0);

  // Insertion on: the field shows the interval of the first ping line, not the second line's "32".
  EXPECT_EQ(Window1.iInsertPing, 5);
  EXPECT_EQ(Window1.iInsertSSP, 0);
  EXPECT_EQ(Window1.strPingFrame, "5");

  ASSERT_EQ(Messages.EventItemCount, 4);
  const MsgEvent& ping = EventAt(0);
  // Before 1.2.1 the parameters of PING stood in another order. Names and values have to move
  // together: the "1 - Yes" of the bus request is now expected in the second entry.
  EXPECT_EQ(ping.ParameterName[0], "Stream Sync Point (SSP)");
  EXPECT_EQ(ping.ParameterValue[0], "0 - No");
  EXPECT_EQ(ping.ParameterName[1], "Bus Request (BREQ)");
  EXPECT_EQ(ping.ParameterValue[1], "1 - Yes");
  EXPECT_EQ(ping.ParameterValue[2], "0 - No");
  const MsgEvent& shape = EventAt(1);
  // The upgrade for files before 1.2.1 adds a fifth parameter, the SSP period, and a matching "Set
  // SSP" frame behind WRITE. Parameter count and frame count must grow with them.
  EXPECT_EQ(shape.ParameterCount, 5);
  EXPECT_EQ(shape.ParameterName[4], "SSP Period (P)");
  EXPECT_EQ(shape.ParameterValue[4], "0");
  EXPECT_EQ(shape.ParameterEdit[4], 1);
  EXPECT_EQ(FrameNames(shape), (std::vector<std::string>{"WRITE", "Set SSP"}));
  EXPECT_EQ(shape.FrameCount, 2);
  EXPECT_EQ(shape.Frames[1]->ParameterValue[0], "0");
  const MsgEvent& stop = EventAt(2);
  // Files before 1.2.3 have no PING frame here. It goes between WRITE and the pause, so the pause
  // stays the last frame, which the reader's handling of the restart delay depends on.
  EXPECT_EQ(FrameNames(stop), (std::vector<std::string>{"WRITE", "PING", "Clock Pause"}));
  EXPECT_EQ(stop.FrameCount, 3);
  EXPECT_EQ(stop.Frames[1]->ParameterCount, 3);
  EXPECT_EQ(stop.Frames[1]->ParameterValue[2], "0 - No");
  const MsgEvent& start = EventAt(3);
  // For files before 1.2.18 the upgrade of this event changes only edit kinds: entry 5 ends at 0
  // and entry 6 at 1.
  EXPECT_EQ(start.ParameterEdit[5], 0);
  EXPECT_EQ(start.ParameterEdit[6], 1);
  for (const auto& e : Messages.EventList) {
    for (const auto& f : e->Frames) EXPECT_EQ(f->Editable, 1);
  }

  // No description section before 1.0.4: creator and definition emptied, library kept.
  EXPECT_EQ(Window1.strCreator, "");
  EXPECT_TRUE(Window1.strScriptDefArray.empty());
  ASSERT_EQ(Module1.Devices.size(), 1u);
  EXPECT_EQ(Module1.Devices[0]->Name, "kept");
  EXPECT_EQ(Window1.FileToSave, file);
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
}

TEST_F(EventListReaderTest, Revision104ReadsClockImpedanceDescriptionAndDevices) {
  // The file says 0 for the clock impedance, so starting from 1 shows that the line was read. The
  // ignored sync losses have no line before 1.0.5 and keep the 9.
  Window1.iClkZin = 1;
  Window1.iNbrOfIgnoredSyncLoss = 9;
  const EventListLoadResult r = FileLoad(s, Fixture("rev_1_0_4.lst"), 0);
  ASSERT_EQ(r.code, FileResult::kOk);
  EXPECT_EQ(r.fileRevision, 10004);
  EXPECT_EQ(Window1.iClkZin, 0);
  EXPECT_EQ(Window1.iNbrOfIgnoredSyncLoss, 9);
  EXPECT_EQ(Window1.iAuxFreq, 9600000u);

  // Only the two connector contents that the reader adds; this file stores no streams of its own.
  ASSERT_EQ(Messages.iStreamCount, 2);
  EXPECT_EQ(Window1.iInsertPing, 0);
  EXPECT_EQ(Window1.iInsertSSP, 3);
  // The ping interval is 0, so the field shows the text of the second ping line as it stands.
  EXPECT_EQ(Window1.strPingFrame, "16");

  // "ping" in lower case is upgraded as well.
  ASSERT_EQ(Messages.EventItemCount, 1);
  EXPECT_EQ(EventAt(0).ParameterName[0], "Stream Sync Point (SSP)");
  EXPECT_EQ(EventAt(0).ParameterValue[0], "1 - Yes");
  EXPECT_EQ(EventAt(0).ParameterValue[1], "0 - No");

  EXPECT_EQ(Window1.strCreator, "Lab A");
  EXPECT_EQ(DateText(Window1.dCreationDate), "5/3/2024");
  EXPECT_EQ(DateText(Window1.dModificationDate), "17/12/2024");
  EXPECT_EQ(Window1.strScriptDefArray, (std::vector<std::string>{"Boot test", "Port 1 at 48 kHz"}));

  ASSERT_EQ(Module1.Devices.size(), 2u);
  const Device& d = *Module1.Devices[0];
  EXPECT_EQ(d.Name, "Device_0");
  EXPECT_EQ(d.Logo, "");
  EXPECT_EQ(d.SCP_DevID_0, 16);
  EXPECT_EQ(d.SCP_DevID_3, 113);
  EXPECT_EQ(d.SCP_DevID_4, 53);
  ASSERT_EQ(d.Ports.size(), 1u);
  EXPECT_EQ(d.Ports[0]->Name, "Port Function");
  EXPECT_EQ(d.Ports[0]->ID, 1);
  // The file carries no port-register values: the port's nine registers keep those of a new port
  // (not implemented, preset 0) and count as set individually, so that no port type replaces them.
  EXPECT_EQ(d.Ports[0]->Type, 0);
  EXPECT_EQ(d.Ports[0]->PortRegImpl, (std::array<uint8_t, 10>{}));
  EXPECT_EQ(d.Ports[0]->PortRegPreset, (std::array<uint8_t, 10>{}));
  EXPECT_EQ(d.Ports[0]->PortRegEdited, (std::array<uint8_t, 10>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
  ASSERT_EQ(d.Registers.size(), 1u);
  EXPECT_EQ(d.Registers[0]->Name, "Control");
  EXPECT_EQ(d.Registers[0]->Address, 8192u);
  EXPECT_EQ(d.Registers[0]->RW, "RW");
  EXPECT_EQ(d.Registers[0]->BitFieldName, (std::vector<std::string>{"Gain"}));
  EXPECT_EQ(d.Registers[0]->BitFieldStartBit, (std::vector<uint8_t>{0}));
  EXPECT_EQ(d.Registers[0]->BitFieldStopBit, (std::vector<uint8_t>{3}));
  const Device& bare = *Module1.Devices[1];
  EXPECT_EQ(bare.Logo, "dev.png");
  EXPECT_EQ(bare.SCP_DevID_5, 6);
  EXPECT_TRUE(bare.Ports.empty());
  EXPECT_TRUE(bare.Registers.empty());
  // Tells the caller that the library now comes from the file, as opposed to a load that left the
  // old one in place.
  EXPECT_TRUE(r.devicesReplaced);
}

// The same four events read under different revisions: which upgrades apply,
// and which setting lines the file carries.
TEST_F(EventListReaderTest, UpgradesAndSettingLinesFollowTheRevision) {
  // One fixture with the upgrades due for its revision. The limits differ by event type: PING and
  // SET FRAME SHAPE below 1.2.1, ACTIVATE CLOCK STOP below 1.2.3, Frame Start below 1.2.18. The
  // three PCM numbers are the file's own from 1.2.7 on and fixed values before that.
  struct Case {
    const char* file;
    int64_t revision;
    bool pingAndShape;  // below 1.2.1
    bool clockStop;     // below 1.2.3
    bool frameStart;    // below 1.2.18
    int64_t pcm[3];
  };
  const Case cases[] = {
      {"rev_1_2_0.lst", 10200, true, true, true, {0, 2, 6}},
      {"rev_1_2_2.lst", 10202, false, true, true, {0, 2, 6}},
      {"rev_1_2_17.lst", 10217, false, false, true, {2, 5, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    s = OpenedSession();
    // Neither setting has a line in these revisions. Both start at 1, so the 0 expected after the
    // load proves that fixed values are put in, unlike in the early layout, where the old values
    // stay.
    Window1.flgPxMOTrack = 1;
    Window1.flgEnableAutoRestart = 1;
    const EventListLoadResult r = FileLoad(s, Fixture(c.file), 0);
    ASSERT_EQ(r.code, FileResult::kOk);
    EXPECT_EQ(r.fileRevision, c.revision);

    EXPECT_EQ(Window1.iSWLevel, 1500);
    EXPECT_EQ(Window1.iClockOutput, 1);  // 257, low 8 bits
    // A number too large for the setting's 32 bits is cut to its low bits and not refused; only
    // settings with a list of choices are checked against it.
    EXPECT_EQ(Window1.iAuxFreq, 1u);     // 2^32 + 1, low 32 bits
    EXPECT_EQ(Window1.iBootRows, 22);
    EXPECT_EQ(Window1.iNbrOfIgnoredSyncLoss, 3);
    EXPECT_EQ(Window1.iPCMClockMode, c.pcm[0]);
    EXPECT_EQ(Window1.iPCMSampleRate, c.pcm[1]);
    EXPECT_EQ(Window1.iPCMClockDiv, c.pcm[2]);
    EXPECT_EQ(Window1.flgPxMOTrack, 0);
    EXPECT_EQ(Window1.iTrackAddress, 1);
    EXPECT_EQ(Window1.iTrackPort, 1);
    EXPECT_EQ(Window1.flgEnableAutoRestart, 0);
    EXPECT_EQ(Window1.iRestartDelay, 200);

    // Current layout of the stream list, taken as stored.
    ASSERT_EQ(Messages.iStreamCount, 3);
    EXPECT_EQ(Messages.ChannelContent[0]->ParameterCount, 2);
    EXPECT_EQ(Messages.ChannelContent[1]->ParameterCount, 0);
    const Content& tg = *Messages.ChannelContent[2];
    EXPECT_EQ(tg.ParameterValue[2], "Sine: 1kHz; -10dBFs");
    // The file line carries "[3/7=1000.5]" behind the waveform text. The reader takes it off the
    // value and fills M, N and the frequency from it, as the waveform test at the end shows.
    EXPECT_EQ(tg.M[2], 3u);
    EXPECT_EQ(tg.N[2], 7u);
    EXPECT_DOUBLE_EQ(tg.Frequency[2], 1000.5);
    EXPECT_EQ(tg.ParameterValue[3], "BRA: File=C:\\data\\bra [x].bra");
    EXPECT_EQ(tg.M[3], 0u);
    EXPECT_EQ(tg.ParameterEdit[3], 1);  // 257
    EXPECT_DOUBLE_EQ(Module1.Streams[0]->DataStream[0]->fSampleRate, 384.0);

    ASSERT_EQ(Messages.EventItemCount, 4);
    const MsgEvent& ping = EventAt(0);
    EXPECT_EQ(ping.ParameterName[0], c.pingAndShape ? "Stream Sync Point (SSP)" : "Bus Request (BREQ)");
    EXPECT_EQ(ping.ParameterValue[0], c.pingAndShape ? "0 - No" : "1 - Yes");
    const MsgEvent& shape = EventAt(1);
    EXPECT_EQ(shape.ParameterCount, c.pingAndShape ? 5 : 4);
    EXPECT_EQ(shape.FrameCount, c.pingAndShape ? 2 : 1);
    // WRITE alone is not enough to tell the two results apart: the upgraded event has PING in the
    // middle, and its frame count must agree with the list.
    EXPECT_EQ(FrameNames(EventAt(2)), c.clockStop ? (std::vector<std::string>{"WRITE", "PING", "Clock Pause"})
                                                  : (std::vector<std::string>{"WRITE", "Clock Pause"}));
    EXPECT_EQ(EventAt(2).FrameCount, c.clockStop ? 3 : 2);
    EXPECT_EQ(EventAt(3).ParameterEdit[5], c.frameStart ? 0 : 1);
    EXPECT_EQ(EventAt(3).ParameterEdit[6], c.frameStart ? 1 : 0);
    EXPECT_EQ(EventAt(3).ParameterEdit[7], 0);

    EXPECT_EQ(Window1.strCreator, "Tester");
    EXPECT_EQ(DateText(Window1.dCreationDate), "1/1/2025");
    EXPECT_TRUE(Window1.strScriptDefArray.empty());
  }
}

// Files built for the revisions on both sides of every gate, from the
// layouts: each setting line carries its own value, skipped lines carry text
// that no number line accepts. Read normally, then appended to a project.
TEST_F(EventListReaderTest, EveryRevisionGateNormalAndAppended) {
  // This fixture serves as a parts store. Its header and 14 setting lines take indexes 0 to 14;
  // the contents follow at 15 to 39, stream sets and ping lines at 40 to 74, events at 75 to 172
  // and the description at 173 to 177.
  const std::vector<std::string> body = FixtureLines("rev_1_2_0.lst");
  ASSERT_EQ(body.size(), 178u);
  // Both ends are included, so part(15, 39) gives 25 lines. The size check on the assembled file
  // counts on that number.
  const auto part = [&body](size_t first, size_t last) {
    return std::vector<std::string>(body.begin() + static_cast<std::ptrdiff_t>(first),
                                    body.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  };
  const std::vector<std::string> currentContents = part(15, 39);
  std::vector<std::string> setsAndPing = part(40, 74);
  const std::vector<std::string> events = part(75, 172);
  const std::vector<std::string> description = part(173, 177);
  ASSERT_EQ(currentContents.front(), "3");
  ASSERT_EQ(events.front(), "4");
  ASSERT_EQ(description.front(), "Tester");
  // Set B holds a negative count; set A's stream name keeps its blanks.
  ASSERT_EQ(setsAndPing[4], "Speaker");
  setsAndPing[4] = "  Speaker ";
  ASSERT_EQ(setsAndPing[19], "0");
  // A count below 0 is kept as read but leaves the stream list empty, and the reading goes on with
  // the next line of the set.
  setsAndPing[19] = "-2";
  // Early layout: two stored streams, the first without channel feeds.
  const std::vector<std::string> earlyContents = {"2", "A0 - Speaker", "0", "B1 - Mic", "1", "Static1"};

  // Setting values in the order of the current layout: 100 + line index, except for the settings
  // chosen from a menu or a check box, which hold one of their choices (lines 15 to 18 and 21: the PCM
  // clock, sample rate and divider, tracking and auto restart).
  enum { kSW, kGPI, kExt, kBH, kCS, kPLL, kZin, kOut, kBoot, kCols, kRows, kPDM, kAux, kIgnored };
  const std::map<int, int64_t> choices = {{kBH, 0},   {kCS, 1},    {kPLL, 1}, {kZin, 0}, {kOut, 1},
                                          {kCols, 7}, {kRows, 21}, {kPDM, 4}, {14, 2},   {15, 17},
                                          {16, 15},   {17, 1},     {20, 1}};
  // The index counts from 0 in the current layout. Index 8, the boot frequency, gives "108" and
  // index 13 gives "113", while index 10 is found among the choices and gives "21". A value read
  // from the wrong line therefore shows where it came from.
  const auto value = [&choices](int index) {
    const auto choice = choices.find(index);
    return std::to_string(choice != choices.end() ? choice->second : 100 + index);
  };

  // One revision with its number of setting lines and whether each upgrade and the description
  // section apply. Neighbouring revisions such as 1.2.6 and 1.2.7 stand on the two sides of each
  // change, so a limit that is off by one is caught.
  struct Case {
    const char* revision;
    int64_t number;
    int settingLines;  // lines of the settings section for this revision
    bool pingAndShape, clockStop, frameStart, description;
  };
  // The last three: revision texts without a patch number, or with letters
  // after a number, read as the numbers that their pieces begin with.
  const Case cases[] = {
      {"1.0.0", 10000, 13, true, true, true, false},     {"1.0.2", 10002, 13, true, true, true, false},
      {"1.0.3", 10003, 14, true, true, true, false},     {"1.0.4", 10004, 14, true, true, true, true},
      {"1.0.5", 10005, 15, true, true, true, true},      {"1.0.99", 10099, 15, true, true, true, true},
      {"1.1.0", 10100, 14, true, true, true, true},      {"1.2.0", 10200, 14, true, true, true, true},
      {"1.2.1", 10201, 14, false, true, true, true},     {"1.2.2", 10202, 14, false, true, true, true},
      {"1.2.3", 10203, 14, false, false, true, true},    {"1.2.6", 10206, 14, false, false, true, true},
      {"1.2.7", 10207, 17, false, false, true, true},    {"1.2.17", 10217, 17, false, false, true, true},
      {"1.2.18", 10218, 17, false, false, false, true},  {"1.2.19", 10219, 17, false, false, false, true},
      {"1.2.20", 10220, 20, false, false, false, true},  {"1.2.21", 10221, 22, false, false, false, true},
      {"1.3.0", 10300, 22, false, false, false, true},   {"1.2", 10200, 14, true, true, true, true},
      {"1.2.21b", 10221, 22, false, false, false, true}, {"1.x.2", 10002, 13, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revision);
    // Below 1.1.0 the settings come in the early order and the stream list has the early form;
    // from 1.1.0 on both have the current form.
    const bool early = c.number < 10100;
    std::vector<std::string> file = {std::string("[DododOzer][Corvalis][Rev ") + c.revision + "] Event List"};
    if (early) {
      // Early order: six settings, the clock impedance from 1.0.3 on, then seven lines of which
      // two are skipped, which makes 13 or 14. Revision 1.0.5 adds the ignored sync losses as the
      // 15th. The word "skipped" would fail as a number, so a reader that is one line off cannot
      // pass.
      for (int k = kSW; k <= kPLL; ++k) file.push_back(value(k));
      if (c.settingLines >= 14) file.push_back(value(kZin));
      for (const std::string& line : {value(kBoot), std::string("skipped"), value(kCols), value(kRows),
                                      value(kPDM), value(kAux), std::string("skipped")})
        file.push_back(line);
      if (c.settingLines == 15) file.push_back(value(kIgnored));
      file.insert(file.end(), earlyContents.begin(), earlyContents.end());
    } else {
      // The current layout only ever grew at its end, so the first settingLines values are exactly
      // what a revision holds: 14, then 17, 20 and 22.
      for (int k = 0; k < c.settingLines; ++k) file.push_back(value(k));
      file.insert(file.end(), currentContents.begin(), currentContents.end());
    }
    // Guards the building of the test file itself: header, settings and contents must add up
    // before the common parts follow, or the load would fail for a reason that has nothing to do
    // with the reader.
    ASSERT_EQ(file.size(), 1u + static_cast<size_t>(c.settingLines) + (early ? earlyContents.size() : 25u));
    file.insert(file.end(), setsAndPing.begin(), setsAndPing.end());
    file.insert(file.end(), events.begin(), events.end());
    if (c.description) file.insert(file.end(), description.begin(), description.end());
    const fs::path path = Write("gate.lst", CrLfLines(file));

    // Normal load, over settings that an early layout keeps (each a choice that neither the file
    // nor a fixed value of an older layout gives, where its choices allow).
    s = OpenedSession();
    // None of the settings from here on has a line in every layout. Each starts at a value that
    // tells "kept" from "read" and, where possible, from "fixed".
    Window1.iClkZin = 1;
    Window1.iClockOutput = 0;
    Window1.iNbrOfIgnoredSyncLoss = 72;
    Window1.iPCMClockMode = 1;
    Window1.iPCMSampleRate = 5;
    Window1.iPCMClockDiv = 9;
    Window1.flgPxMOTrack = 1;
    Window1.iTrackAddress = 77;
    Window1.iTrackPort = 78;
    Window1.flgEnableAutoRestart = 1;
    Window1.iRestartDelay = 80;
    Window1.strCreator = "before";
    const EventListLoadResult r = FileLoad(s, path, 0);
    ASSERT_EQ(r.code, FileResult::kOk);
    EXPECT_EQ(r.fileRevision, c.number);

    // Settings that have a line in every layout, so one expected list serves all revisions. Its
    // numbers follow from the value function, for example 112 for index 12, the auxiliary
    // frequency.
    const std::vector<int64_t> always = {
        Window1.iSWLevel,     Window1.iGPILevel,  Window1.iExtClockLevel,   Window1.iBusHold,
        Window1.iClockSource, Window1.iPllBypass, Window1.iBootFrequency,   Window1.iBootCols,
        Window1.iBootRows,    Window1.iPDMSetup,  int64_t{Window1.iAuxFreq}};
    EXPECT_EQ(always, (std::vector<int64_t>{100, 101, 102, 0, 1, 1, 108, 7, 21, 4, 112}));
    // Settings whose source depends on the revision, in the order of the expected list built
    // below: the file, a fixed value, or what the session held before.
    const std::vector<int64_t> rest = {Window1.iClkZin,
                                       int64_t{Window1.iClockOutput},
                                       Window1.iNbrOfIgnoredSyncLoss,
                                       Window1.iPCMClockMode,
                                       Window1.iPCMSampleRate,
                                       Window1.iPCMClockDiv,
                                       Window1.flgPxMOTrack,
                                       Window1.iTrackAddress,
                                       Window1.iTrackPort,
                                       Window1.flgEnableAutoRestart,
                                       Window1.iRestartDelay};
    std::vector<int64_t> expected;
    if (early) {
      // The values held before the load, the clock output reset to 0.
      expected = {
          c.settingLines >= 14 ? 0 : 1, 0, c.settingLines == 15 ? 113 : 72, 1, 5, 9, 1, 77, 78, 1, 80};
    } else {
      // From 1.1.0 on, clock impedance, clock output and ignored sync losses are always in the
      // file. PCM clock, tracking and auto restart follow as groups, each read once the layout is
      // long enough and otherwise set to fixed values.
      expected = {0, 1, 113};
      const std::vector<int64_t> pcm =
          c.settingLines >= 17 ? std::vector<int64_t>{2, 17, 15} : std::vector<int64_t>{0, 2, 6};
      const std::vector<int64_t> track =
          c.settingLines >= 20 ? std::vector<int64_t>{1, 118, 119} : std::vector<int64_t>{0, 1, 1};
      const std::vector<int64_t> restart =
          c.settingLines >= 22 ? std::vector<int64_t>{1, 121} : std::vector<int64_t>{0, 200};
      for (const auto* group : {&pcm, &track, &restart})
        expected.insert(expected.end(), group->begin(), group->end());
    }
    EXPECT_EQ(rest, expected);

    if (early) {
      // Two connector contents added by the reader and the two stored streams. The stream without
      // feeds has 2 parameters, stream and lane; the one with a single feed has 3.
      ASSERT_EQ(Messages.iStreamCount, 4);
      EXPECT_EQ(Messages.ChannelContent[0]->Name, "Set PDM Input Port");
      EXPECT_EQ(Messages.ChannelContent[2]->ParameterCount, 2);
      EXPECT_EQ(Messages.ChannelContent[2]->ParameterValue[0], "A0 - Speaker");
      EXPECT_EQ(Messages.ChannelContent[3]->ParameterCount, 3);
      EXPECT_EQ(Messages.ChannelContent[3]->ParameterValue[0], "B1 - Mic");
      EXPECT_EQ(Messages.ChannelContent[3]->ParameterName[2], "Channel 0 feed (Ch0)");
      EXPECT_EQ(Messages.ChannelContent[3]->ParameterValue[2], "Static1");
    } else {
      ASSERT_EQ(Messages.iStreamCount, 3);
      EXPECT_EQ(Messages.ChannelContent[2]->ParameterValue[2], "Sine: 1kHz; -10dBFs");
    }
    // Blanks around a name belong to it and are not trimmed.
    EXPECT_EQ(Module1.Streams[0]->DataStream.at(0)->Name, "  Speaker ");
    EXPECT_EQ(Module1.Streams[1]->iNumberOfStream, -2);
    EXPECT_TRUE(Module1.Streams[1]->DataStream.empty());
    EXPECT_EQ(Module1.Streams[2]->iNumberOfStream, 0);
    EXPECT_EQ(Window1.strPingFrame, "32");

    // The same events, upgraded as the revision asks.
    const auto checkEvents = [this, &c](size_t first) {
      // The argument is the position of the file's first event: 0 after a normal load, 2 after
      // appending to a project that already holds two events. The same checks thus show that
      // appended events are upgraded too.
      ASSERT_EQ(Messages.EventItemCount, static_cast<int64_t>(first) + 4);
      const MsgEvent& ping = EventAt(first);
      EXPECT_EQ(ping.Name, "PING");
      EXPECT_EQ(ping.ParameterName[0], c.pingAndShape ? "Stream Sync Point (SSP)" : "Bus Request (BREQ)");
      EXPECT_EQ(ping.ParameterValue[0], c.pingAndShape ? "0 - No" : "1 - Yes");
      EXPECT_EQ(EventAt(first + 1).ParameterCount, c.pingAndShape ? 5 : 4);
      EXPECT_EQ(EventAt(first + 1).FrameCount, c.pingAndShape ? 2 : 1);
      EXPECT_EQ(EventAt(first + 2).FrameCount, c.clockStop ? 3 : 2);
      EXPECT_EQ(EventAt(first + 3).Name, "Frame Start");
      EXPECT_EQ(EventAt(first + 3).ParameterEdit[5], c.frameStart ? 0 : 1);
      EXPECT_EQ(EventAt(first + 3).ParameterEdit[6], c.frameStart ? 1 : 0);
    };
    checkEvents(0);
    EXPECT_EQ(Window1.strCreator, c.description ? "Tester" : "");

    // Appended: the settings, stream list and sets stay; the events follow
    // the project's own; the description is the file's.
    s = OpenedSession();
    // The project to append to comes from the current revision, so any setting that the older file
    // changed would stand out against it.
    ASSERT_EQ(FileLoad(s, Fixture("rev_1_2_21.lst"), 0).code, FileResult::kOk);
    const std::string settingsBefore = Dump().substr(0, Dump().find('\n'));
    // A copy of a list of pointers. Comparing it later shows that the project still holds the same
    // objects; it does not compare what is in them.
    const auto contentsBefore = Messages.ChannelContent;
    const auto setsBefore = Module1.Streams;
    const int64_t pingBefore = Window1.iInsertPing;
    ASSERT_EQ(FileLoad(s, path, 1).code, FileResult::kOk);
    EXPECT_EQ(Dump().substr(0, Dump().find('\n')), settingsBefore);
    EXPECT_EQ(Messages.ChannelContent, contentsBefore);
    EXPECT_EQ(Module1.Streams, setsBefore);
    EXPECT_EQ(Window1.iInsertPing, pingBefore);
    EXPECT_EQ(EventAt(1).Name, "Comment");
    checkEvents(2);
    EXPECT_EQ(Window1.strCreator, c.description ? "Tester" : "");
  }
}

// Reads a file of the current revision, in which each setting has its own line, so no value here
// is kept or filled in for want of one.
TEST_F(EventListReaderTest, CurrentRevisionReadsEveryLine) {
  const EventListLoadResult r = FileLoad(s, Fixture("rev_1_2_21.lst"), 0);
  ASSERT_EQ(r.code, FileResult::kOk);
  EXPECT_EQ(r.fileRevision, 10221);
  EXPECT_EQ(Window1.iClockOutput, 0);
  EXPECT_EQ(Window1.iBootCols, 2);
  EXPECT_EQ(Window1.iBootRows, 5);
  EXPECT_EQ(Window1.iPDMSetup, 5);
  // Mode, sample rate and divider are menu positions and not the values they stand for: position 0
  // is the 12 kHz entry and position 3 the divider 4.
  EXPECT_EQ(Window1.iPCMClockMode, 1);
  EXPECT_EQ(Window1.iPCMSampleRate, 0);
  EXPECT_EQ(Window1.iPCMClockDiv, 3);
  // The bit clock and MCLK divider follow the loaded menu positions ("12" kHz and "4").
  EXPECT_EQ(Window1.iPCMFreq, 768000);
  EXPECT_EQ(Window1.iPCMDivider, 4);
  EXPECT_EQ(Window1.flgPxMOTrack, 1);
  EXPECT_EQ(Window1.iTrackAddress, 11);
  EXPECT_EQ(Window1.iTrackPort, 6);
  EXPECT_EQ(Window1.flgEnableAutoRestart, 1);
  EXPECT_EQ(Window1.iRestartDelay, 500);
  const Content& tg = *Messages.ChannelContent[2];
  EXPECT_EQ(tg.ParameterValue[2], "Sine: 997Hz; -3dBFs");
  EXPECT_EQ(tg.M[2], 1u);
  EXPECT_EQ(tg.N[2], 48u);
  EXPECT_DOUBLE_EQ(tg.Frequency[2], 997.25);
  const Stream& out = *Module1.Streams[1]->DataStream[0];
  EXPECT_EQ(out.Name, "Out");
  EXPECT_EQ(out.iDataType, 1);
  // Twice the bus frequency over the sample interval, in kHz: 0.002 * 9600000 / 128 = 150. The
  // rate is worked out by the reader from what the file says of the stream and its set.
  EXPECT_DOUBLE_EQ(out.fSampleRate, 1 * 0.002 * 9600000 / 128);
  // The interval as stored (no least value of 2); the field shows the interval in effect, 2, in place
  // of the second line's "64".
  EXPECT_EQ(Window1.iInsertPing, 1);
  EXPECT_EQ(Window1.iInsertSSP, 2);
  EXPECT_EQ(Window1.strPingFrame, "2");
  ASSERT_EQ(Messages.EventItemCount, 2);
  EXPECT_EQ(EventAt(1).ParameterValue[0], "first; second");
  EXPECT_EQ(Window1.strScriptDefArray, (std::vector<std::string>{"Only line"}));
  ASSERT_EQ(Module1.Devices.size(), 1u);
  EXPECT_EQ(Module1.Devices[0]->Name, "Amp");
}

// ---- Line ends --------------------------------------------------------------

TEST_F(EventListReaderTest, LineEndsCrLfCrAndLfReadAlike) {
  const std::vector<std::string> lines = FixtureLines("rev_1_2_21.lst");
  std::vector<std::string> dumps;
  for (const char* end : {"\r\n", "\r", "\n"}) {
    s = OpenedSession();
    // The file name is the same for all three line ends because the dump contains the path of the
    // loaded file; different names would make equal projects look different.
    const fs::path file = Write("ends.lst", JoinLines(lines, end));
    ASSERT_EQ(FileLoad(s, file, 0).code, FileResult::kOk);
    dumps.push_back(Dump());
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_EQ(dumps[0], dumps[2]);
  // The last line may end without a line end.
  std::string text = CrLfLines(lines);
  // Takes off the last CR LF only, so the text of the last line stays whole.
  text.resize(text.size() - 2);
  s = OpenedSession();
  ASSERT_EQ(FileLoad(s, Write("ends.lst", text), 0).code, FileResult::kOk);
  EXPECT_EQ(Dump(), dumps[0]);
}

// ---- Header and malformed files ---------------------------------------------

TEST_F(EventListReaderTest, HeaderRules) {
  const std::vector<std::string> lines = FixtureLines("rev_1_2_21.lst");
  // A first line with the code and revision it should give. Letter case, the order of the two name
  // tags, blanks around the revision and the words behind the tags do not matter; both name tags
  // and a revision tag must be there, and the major number must be 1.
  struct Case {
    const char* header;
    FileResult code;
    int64_t revision;  // 0: the header was not read that far
  };
  const Case cases[] = {
      {"[dododozer][corvalis][rev 1.2.21] event list", FileResult::kOk, 10221},
      {"[Corvalis][DododOzer][Rev 1.2.21] Event List", FileResult::kOk, 10221},
      {"[DododOzer][Corvalis][Rev   1.2.21  ] Event List", FileResult::kOk, 10221},
      {"[DododOzer][Corvalis][Rev 1.2.21] Stream Library", FileResult::kOk, 10221},
      // Letters after the patch number; a later 1.x reads as current.
      {"[DododOzer][Corvalis][Rev 1.2.21b] Event List", FileResult::kOk, 10221},
      {"[DododOzer][Corvalis][Rev 1.3.0] Event List", FileResult::kOk, 10300},
      {"[DododOzer][Corvalis][Rev 2.0.0] Event List", FileResult::kRevisionNotSupported, 0},
      {"[DododOzer][Corvalis][Rev 12.0.0] Event List", FileResult::kRevisionNotSupported, 0},
      {"[DododOzer][Corvalis][Rev ] Event List", FileResult::kRevisionNotSupported, 0},
      {"[DododOzer][Corvalis] Event List", FileResult::kInvalidFormat, 0},
      {"[DododOzer][Rev 1.2.21] Event List", FileResult::kInvalidFormat, 0},
      {"[Corvalis][Rev 1.2.21] Event List", FileResult::kInvalidFormat, 0},
      {"", FileResult::kInvalidFormat, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // Everything behind the first line stays valid, so the result depends on the header alone. The
    // session is not reset between cases, as only the returned code and revision are checked.
    std::vector<std::string> file = lines;
    file[0] = c.header;
    const EventListLoadResult r = FileLoad(s, Write("h.lst", CrLfLines(file)), 0);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.fileRevision, c.revision);
  }
}

// A revision text without a patch number, with letters after a number or
// without digits in a piece is the revision that the leading numbers of its
// pieces spell: the file is read with that revision's layout and upgrades,
// just as under the header of that revision.
TEST_F(EventListReaderTest, RevisionTextsReadAsTheNumbersTheirPiecesBeginWith) {
  // Pairs a fixture with another spelling of its revision. The PCM numbers tell which layout was
  // used: "1.x.2" reads as 1.0.2, whose early layout leaves the 2, 7 and 11 set before the load.
  struct Case {
    const char* fixture;
    const char* revisionText;  // in place of the fixture's own
    int64_t revision;
    // PCM clock mode, sample rate and divider after the load: the file's
    // lines above 1.2.6, fixed values for the layout of 1.1.0 to 1.2.6, the
    // previous values for the early layout.
    std::vector<int64_t> pcm;
  };
  const Case cases[] = {
      {"rev_1_2_0.lst", "1.2", 10200, {0, 2, 6}},  // 14 setting lines, upgraded below 1.2.1, 1.2.3 and 1.2.18
      {"rev_1_2_2.lst", "1.2.2b", 10202, {0, 2, 6}},
      {"rev_1_2_21.lst", "1.2.21b", 10221, {1, 0, 3}},
      {"rev_1_0_2.lst", "1.x.2", 10002, {2, 7, 11}},
  };
  // Each load starts from the same new session and the same file name, so the two dumps of a case
  // can differ only through the header.
  const auto load = [this](const std::vector<std::string>& lines) {
    s = OpenedSession();
    Window1.iPCMClockMode = 2;
    Window1.iPCMSampleRate = 7;
    Window1.iPCMClockDiv = 11;
    return FileLoad(s, Write("r.lst", CrLfLines(lines)), 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revisionText);
    std::vector<std::string> lines = FixtureLines(c.fixture);
    ASSERT_EQ(load(lines).code, FileResult::kOk);
    const std::string underItsOwnHeader = Dump();

    const std::string header = lines[0];
    // The revision text starts behind "[Rev ", which is five characters long. Only the part up to
    // the closing bracket is exchanged: "[Rev 1.2.0] Event List" becomes "[Rev 1.2] Event List".
    const size_t text = header.find("[Rev ") + 5;
    lines[0] = header.substr(0, text) + c.revisionText + header.substr(header.find(']', text));
    const EventListLoadResult r = load(lines);
    ASSERT_EQ(r.code, FileResult::kOk);
    EXPECT_EQ(r.fileRevision, c.revision);
    EXPECT_EQ(Dump(), underItsOwnHeader);
    EXPECT_EQ((std::vector<int64_t>{Window1.iPCMClockMode, Window1.iPCMSampleRate, Window1.iPCMClockDiv}),
              c.pcm);
    for (const auto& e : Messages.EventList) {
      if (e->Name != "PING") continue;
      // Shows that the upgrade limits also go by the number read from the odd text: 10200 is below
      // 10201 and gets the new PING order, 10202 does not.
      EXPECT_EQ(e->ParameterName[0], c.revision < 10201 ? "Stream Sync Point (SSP)" : "Bus Request (BREQ)");
    }
  }
}

// The upgrades find an event's type by its name with letter case ignored,
// and leave names of no event type alone.
TEST_F(EventListReaderTest, UpgradesFindTheEventTypeIgnoringLetterCase) {
  // Calls UpgradeEvent on events built by hand, without a file. Each group has a revision just
  // below its limit and one at the limit; "PINGS" shows that a name which merely begins like an
  // event type is not matched.
  struct Case {
    const char* name;
    int64_t revision;
    bool upgraded;
  };
  const Case pings[] = {{"PING", 10200, true},
                        {"ping", 10200, true},
                        {"Ping", 10200, true},
                        {"Ping", 10201, false},
                        {"PINGS", 10200, false}};
  for (const Case& c : pings) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.revision));
    MsgEvent e(c.name);
    e.ParameterName.Set(0, "Bus Request (BREQ)");
    e.ParameterValue[0] = "1 - Yes";
    e.ParameterValue[1] = "0 - No";
    UpgradeEvent(e, c.revision, &Messages);
    EXPECT_EQ(e.ParameterName[0], c.upgraded ? "Stream Sync Point (SSP)" : "Bus Request (BREQ)");
    // The two values differ, so an upgrade that renamed the entry without moving its value would
    // fail here.
    EXPECT_EQ(e.ParameterValue[0], c.upgraded ? "0 - No" : "1 - Yes");
  }
  const Case shapes[] = {
      {"SET FRAME SHAPE", 10200, true}, {"set frame shape", 10200, true}, {"Set Frame Shape", 10201, false}};
  for (const Case& c : shapes) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.revision));
    // The event starts with four parameters and one frame, as older files have it. At 1.2.1
    // nothing may be added.
    MsgEvent e(c.name);
    e.ParameterCount = 4;
    e.AddFrame(std::make_shared<Frame>("WRITE"));
    UpgradeEvent(e, c.revision, &Messages);
    EXPECT_EQ(e.ParameterCount, c.upgraded ? 5 : 4);
    EXPECT_EQ(FrameNames(e), c.upgraded ? (std::vector<std::string>{"WRITE", "Set SSP"})
                                        : (std::vector<std::string>{"WRITE"}));
  }
  const Case clockStops[] = {{"ACTIVATE CLOCK STOP", 10202, true},
                             {"activate clock stop", 10202, true},
                             {"Activate Clock Stop", 10203, false}};
  for (const Case& c : clockStops) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.revision));
    MsgEvent e(c.name);
    e.AddFrame(std::make_shared<Frame>("WRITE"));
    // The pause has to be there beforehand, as the test is about PING being put in front of it and
    // not at the end.
    e.AddFrame(std::make_shared<Frame>("Clock Pause"));
    UpgradeEvent(e, c.revision, &Messages);
    EXPECT_EQ(FrameNames(e), c.upgraded ? (std::vector<std::string>{"WRITE", "PING", "Clock Pause"})
                                        : (std::vector<std::string>{"WRITE", "Clock Pause"}));
    EXPECT_EQ(e.FrameCount, c.upgraded ? 3 : 2);
  }
  const Case frameStarts[] = {
      {"Frame Start", 10217, true}, {"FRAME START", 10217, true}, {"frame start", 10218, false}};
  for (const Case& c : frameStarts) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.revision));
    MsgEvent e(c.name);
    // Edit kinds as an older file has them, the opposite of what the upgrade sets, so both entries
    // must change below 1.2.18 and neither from there on.
    e.ParameterEdit[5] = 1;
    e.ParameterEdit[6] = 0;
    UpgradeEvent(e, c.revision, &Messages);
    EXPECT_EQ(e.ParameterEdit[5], c.upgraded ? 0 : 1);
    EXPECT_EQ(e.ParameterEdit[6], c.upgraded ? 1 : 0);
  }
}

// Each malformed file fails with its code and leaves the previous project as
// it was, file name and edited flag included.
TEST_F(EventListReaderTest, MalformedFilesLeaveThePreviousProject) {
  LoadPrevious();
  // The load that made the previous project left this flag at 0. Setting it to 1 before the dump
  // lets the dump also catch a failed load that clears it.
  Window1.flgScriptWasEdited = 1;
  const std::string before = Dump();

  const std::vector<std::string> current = FixtureLines("rev_1_2_21.lst");
  const std::vector<std::string> early = FixtureLines("rev_1_0_2.lst");
  // One valid file with a single line replaced. The line number counts from 1, as an editor shows
  // it, unlike the indexes used elsewhere in these tests.
  struct Case {
    const char* what;
    const std::vector<std::string>* base;
    size_t line;  // 1-based line replaced
    const char* text;
    FileResult code;
  };
  // Counts far beyond the file must be refused before room is made for them. Choices are checked
  // on the full number: 258 has 2 in its low 8 bits and is refused, whereas 257 loads as 1. The
  // limits lie next to values that other tests accept, such as boot row position 22 and
  // sample-rate position 17.
  const Case cases[] = {
      {"setting not a number", &current, 2, "1.8", FileResult::kInvalidFormat},
      {"setting beyond 64 bits", &current, 3, "99999999999999999999", FileResult::kInvalidFormat},
      // A menu or check-box setting that holds none of its choices.
      {"bus hold 2", &current, 5, "2", FileResult::kInvalidFormat},
      {"clock source 5", &current, 6, "5", FileResult::kInvalidFormat},
      {"clock output 258 (2 in its 8 bits)", &current, 9, "258", FileResult::kInvalidFormat},
      {"boot row position 23", &current, 12, "23", FileResult::kInvalidFormat},
      {"connector mode -1", &current, 13, "-1", FileResult::kInvalidFormat},
      {"sample-rate position 18", &current, 17, "18", FileResult::kInvalidFormat},
      {"auto restart 2", &current, 22, "2", FileResult::kInvalidFormat},
      {"early bus hold 2", &early, 5, "2", FileResult::kInvalidFormat},
      {"early boot column code 8", &early, 10, "8", FileResult::kInvalidFormat},
      {"content count beyond the file", &current, 24, "1000000000000000", FileResult::kInvalidFormat},
      {"content parameter count 17", &current, 26, "17", FileResult::kInvalidFormat},
      {"stream count 258", &current, 46, "258", FileResult::kInvalidFormat},
      {"stream count beyond the file", &current, 50, "257", FileResult::kInvalidFormat},
      {"event count beyond the file", &current, 81, "999999999999", FileResult::kInvalidFormat},
      {"event parameter count 17", &current, 84, "17", FileResult::kInvalidFormat},
      {"frame count beyond the file", &current, 94, "4000000000", FileResult::kInvalidFormat},
      {"edit kind not a number", &current, 87, "yes", FileResult::kInvalidFormat},
      {"creation date with two pieces", &current, 103, "5/11", FileResult::kInvalidFormat},
      {"creation date not numbers", &current, 103, "a/b/c", FileResult::kInvalidFormat},
      {"month 13", &current, 104, "9/13/2023", FileResult::kInvalidFormat},
      {"script definition beyond the file", &current, 105, "50", FileResult::kInvalidFormat},
      {"device count not a number", &current, 107, "x", FileResult::kInvalidFormat},
      {"device count beyond the file", &current, 107, "3", FileResult::kInvalidFormat},
      {"port count beyond the file", &current, 116, "7", FileResult::kInvalidFormat},
      {"early channel count 15", &early, 17, "15", FileResult::kInvalidFormat},
      {"early stream count beyond the file", &early, 15, "100000", FileResult::kInvalidFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> file = *c.base;
    ASSERT_LE(c.line, file.size());
    // The change stays within one line, so all later lines keep their positions and the error has
    // a single cause.
    file[c.line - 1] = c.text;
    EXPECT_EQ(FileLoad(s, Write("bad.lst", CrLfLines(file)), 0).code, c.code);
    // A bad line near the end is met only after settings, streams and events were read, so nothing
    // may reach the session before the whole file has proved valid.
    EXPECT_EQ(Dump(), before);
  }
}

// The first ping line holds the interval that the script takes; while it is above 0 the field shows
// that interval, whatever the second line says; otherwise the second line as it is.
TEST_F(EventListReaderTest, TheFirstPingLineIsTheIntervalTheFieldShows) {
  const std::vector<std::string> current = FixtureLines("rev_1_2_21.lst");
  // Indexes 76 and 77 are the two ping lines. The checks make sure that a changed fixture does not
  // silently turn the cases into changes of some other lines.
  ASSERT_EQ(current[76], "1");
  ASSERT_EQ(current[77], "64");
  struct Case {
    const char* interval;
    const char* text;
    int64_t insertPing;
    const char* shown;
  };
  // Among these cases, only an interval of 0 shows the second line. For 1 and -1 the stored number
  // is kept, while the field shows 2, the least interval that the script takes.
  const Case cases[] = {
      {"16", "40", 16, "16"}, {"16", "16", 16, "16"}, {"2", "1", 2, "2"}, {"0", "40 frames", 0, "40 frames"},
      // Kept as read, shown as the interval the script takes.
      {"1", "64", 1, "2"}, {"-1", "x", -1, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interval) + " " + c.text);
    std::vector<std::string> file = current;
    file[76] = c.interval;
    file[77] = c.text;
    ASSERT_EQ(FileLoad(s, Write("ping.lst", CrLfLines(file)), 0).code, FileResult::kOk);
    EXPECT_EQ(Window1.iInsertPing, c.insertPing);
    EXPECT_EQ(Window1.strPingFrame, c.shown);
  }
}

// ACTIVATE CLOCK STOP keeps its restart delay behind a parameter count of 0,
// which the file does not carry: the reader takes it back from the Clock
// Pause frame (the last one: older files put a PING before it), so that
// expanding the event again writes back the delay read.
TEST_F(EventListReaderTest, TheHiddenRestartDelayIsTheClockPauseDelayRead) {
  for (const char* name : {"rev_1_0_2.lst", "rev_1_2_17.lst"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines = FixtureLines(name);
    // Parameters are stored as name, value and edit kind on three lines, so the value is the line
    // right behind the name found here.
    const auto rd = std::find(lines.begin(), lines.end(), "Restart Delay in frames (RD)");
    ASSERT_NE(rd, lines.end());
    *(rd + 1) = "7";
    s = OpenedSession();
    ASSERT_EQ(FileLoad(s, Write("pause.lst", CrLfLines(lines)), 0).code, FileResult::kOk);
    int64_t index = -1;
    for (size_t i = 0; i < Messages.EventList.size(); ++i)
      if (EventAt(i).Name == "ACTIVATE CLOCK STOP") index = static_cast<int64_t>(i);
    ASSERT_GE(index, 0);
    const MsgEvent& event = EventAt(static_cast<size_t>(index));
    // The count stays 0 although entry 0 holds the delay, so code that stops at ParameterCount
    // does not see it.
    EXPECT_EQ(event.ParameterCount, 0);
    EXPECT_EQ(event.ParameterValue[0], "7");
    // Builds the frames anew from the event's parameters. If entry 0 did not hold the 7 read from
    // the file, the pause frame would now get some other delay.
    SetMacroParameters(s, index);
    // Fetched again from the list, so the check also holds if the expansion puts a new event
    // object in its place.
    const MsgEvent& expanded = EventAt(static_cast<size_t>(index));
    EXPECT_EQ(expanded.Frames.back()->Name, "Clock Pause");
    EXPECT_EQ(expanded.Frames.back()->ParameterValue[0], "7");
  }
}

// A control character (below 0x20, tab aside) on any line makes the file
// invalid: nothing of it is taken. A tab and UTF-8 text in a value are read
// as they stand.
TEST_F(EventListReaderTest, ControlCharacterMakesTheFileInvalid) {
  LoadPrevious();
  const std::string before = Dump();
  const std::vector<std::string> current = FixtureLines("rev_1_2_21.lst");
  const struct {
    const char* what;
    size_t line;  // 1-based line replaced
    // A std::string and not a char pointer, because one case has a NUL in the middle of its text,
    // which would end a C string early.
    std::string text;
  } cases[] = {
      {"header", 1, "[DododOzer][Corvalis][Rev 1.2.21] Event List\x01"},
      {"register data", 92, "0x1F\x1B"},
      {"comment text", 99, std::string("first;\0 second", 15)},
      {"creator", 102, "Ma\x07ker"},
      {"device name", 108, "Amp\x0C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> file = current;
    // The cases change lines of different kinds, from the header to a device name, as the rule
    // holds for text that is otherwise taken as it is.
    file[c.line - 1] = c.text;
    EXPECT_EQ(FileLoad(s, Write("bad.lst", CrLfLines(file)), 0).code, FileResult::kInvalidFormat);
    EXPECT_EQ(Dump(), before);
  }

  std::vector<std::string> file = current;
  // Bytes of UTF-8 text from 0x80 up are negative where char is signed, so a plain comparison with
  // 0x20 would wrongly take them for control characters.
  file[98] = "first\tsecond \xC2\xB5s";
  file[101] = "Ma\xC3\xAFker";
  ASSERT_EQ(FileLoad(s, Write("good.lst", CrLfLines(file)), 0).code, FileResult::kOk);
  EXPECT_EQ(EventAt(1).ParameterValue[0], "first\tsecond \xC2\xB5s");
  EXPECT_EQ(Window1.strCreator, "Ma\xC3\xAFker");
}

TEST_F(EventListReaderTest, FrameParameterCountAboveNine) {
  std::vector<std::string> file = FixtureLines("rev_1_2_0.lst");
  // The first frame of SET FRAME SHAPE: its parameter count line follows "WRITE".
  size_t at = 0;
  // Finds the first line that is exactly "WRITE". Index 0 is the header, so 0 can stand for "not
  // found".
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] == "WRITE") {
      at = i + 1;
      break;
    }
  }
  ASSERT_NE(at, 0u);
  ASSERT_EQ(file[at], "3");
  // One above the nine parameters that a frame may have. Events have a higher limit of their own,
  // where 17 is the refused count.
  file[at] = "10";
  LoadPrevious();
  const std::string before = Dump();
  EXPECT_EQ(FileLoad(s, Write("f.lst", CrLfLines(file)), 0).code, FileResult::kInvalidFormat);
  EXPECT_EQ(Dump(), before);
}

// A file cut after any of its lines fails, except where the device library
// section may be missing.
TEST_F(EventListReaderTest, TruncatedFilesFail) {
  LoadPrevious();
  const std::string before = Dump();
  for (const char* name : {"rev_1_2_21.lst", "rev_1_0_2.lst", "rev_1_0_4.lst"}) {
    const std::vector<std::string> lines = FixtureLines(name);
    // Lines before the device count line (0: the file has none).
    const size_t deviceCountLine = std::string(name) == "rev_1_0_4.lst"    ? 56
                                   : std::string(name) == "rev_1_2_21.lst" ? 106
                                                                           : 0;
    // Cuts at each possible place, from an empty file up to one that lacks only its last line; the
    // whole file is not among them.
    for (size_t keep = 0; keep < lines.size(); ++keep) {
      SCOPED_TRACE(std::string(name) + " cut after " + std::to_string(keep) + " lines");
      const std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(keep));
      const FileResult code = FileLoad(s, Write("cut.lst", CrLfLines(cut)), 0).code;
      // The file may end right before the device count line. The extra test for 0 keeps the empty
      // file out, as 0 also marks the fixture that has no such line.
      if (keep == deviceCountLine && keep != 0) {
        EXPECT_EQ(code, FileResult::kOk);
        // That load succeeded and replaced the project, so the starting state is built again; the
        // later cuts are still compared with the dump taken at the beginning.
        s = OpenedSession();
        LoadPrevious();
        continue;
      }
      // ASSERT and not EXPECT: once a cut file has changed the project, all further comparisons
      // would fail as well and bury the first cause.
      ASSERT_EQ(code, FileResult::kInvalidFormat);
      ASSERT_EQ(Dump(), before);
    }
  }
}

TEST_F(EventListReaderTest, MissingFilesAndFolders) {
  LoadPrevious();
  const std::string before = Dump();
  EXPECT_EQ(FileLoad(s, fs::path(), 0).code, FileResult::kFileNotFound);
  EXPECT_EQ(FileLoad(s, dir_ / "none.lst", 0).code, FileResult::kFileNotFound);
  // A folder gives the same code as a missing file here, while an empty file exists and fails for
  // its missing header.
  EXPECT_EQ(FileLoad(s, dir_.path(), 0).code, FileResult::kFileNotFound);
  EXPECT_EQ(FileLoad(s, Write("empty.lst", ""), 0).code, FileResult::kInvalidFormat);
  EXPECT_EQ(Dump(), before);
}

// ---- Device library count ---------------------------------------------------

TEST_F(EventListReaderTest, DeviceCountLine) {
  std::vector<std::string> lines = FixtureLines("rev_1_2_21.lst");
  // The count line holds the index of the last device: this "0" belongs to a library with one
  // device, and "-1" is what an empty one gives.
  ASSERT_EQ(lines[106], "0");
  struct Case {
    const char* line;
    bool cut;  // the file ends before the count line
    int64_t append;
    size_t devices;
  };
  const Case cases[] = {
      {"-1", false, 0, 0},  // the written form of an empty library
      {"-1", false, 1, 2},  // appending keeps the library
      {"", false, 0, 2},   {"", true, 0, 2}, {"-3", false, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.cut ? " cut" : "") + (c.append ? " append" : ""));
    s = OpenedSession();
    LoadPrevious();
    // Keeps the 106 lines before the count line, so the replaced count, if there is one, is also
    // the last line and no device data follows.
    std::vector<std::string> file(lines.begin(), lines.begin() + 106);
    if (!c.cut) file.push_back(c.line);
    const EventListLoadResult r = FileLoad(s, Write("d.lst", CrLfLines(file)), c.append);
    ASSERT_EQ(r.code, FileResult::kOk);
    EXPECT_EQ(Module1.Devices.size(), c.devices);
    // With two devices held before, only an empty library means that the file's own was taken; in
    // the other cases the old one stays and the result must say so.
    EXPECT_EQ(r.devicesReplaced, c.devices == 0);
  }
}

// ---- Append mode --------------------------------------------------------------

TEST_F(EventListReaderTest, AppendAddsEventsAndTakesOnlyTheDescription) {
  const fs::path first = Fixture("rev_1_2_21.lst");
  ASSERT_EQ(FileLoad(s, first, 0).code, FileResult::kOk);
  Window1.flgScriptWasEdited = 0;
  // A full copy, as the loads below change parts of Window1 that must not be compared, such as the
  // creator and the edited flag.
  const Window1State settingsBefore = Window1;
  const auto contentsBefore = Messages.ChannelContent;
  const auto setsBefore = Module1.Streams;
  const auto devicesBefore = Module1.Devices;

  for (const char* name : {"rev_1_2_0.lst", "rev_1_0_2.lst"}) {
    SCOPED_TRACE(name);
    // Taken anew for each file, since the first append makes the list longer: 2 events at first,
    // then 6.
    const int64_t base = Messages.EventItemCount;
    const EventListLoadResult r = FileLoad(s, Fixture(name), 1);
    ASSERT_EQ(r.code, FileResult::kOk);
    EXPECT_EQ(Window1.strPingFrame, settingsBefore.strPingFrame);
    EXPECT_EQ(Messages.EventItemCount, base + 4);
    // Only the appended events are upgraded by their file's revision; this is the first of them.
    EXPECT_EQ(EventAt(static_cast<size_t>(base)).ParameterName[0], "Stream Sync Point (SSP)");
    EXPECT_EQ(FrameNames(EventAt(static_cast<size_t>(base) + 2)),
              (std::vector<std::string>{"WRITE", "PING", "Clock Pause"}));
    // The project keeps the path it was loaded from, so saving does not overwrite the appended
    // file, and it counts as edited from now on.
    EXPECT_EQ(Window1.FileToSave, first);
    EXPECT_EQ(Window1.flgScriptWasEdited, 1);
    EXPECT_EQ(Window1.iSWLevel, settingsBefore.iSWLevel);
    EXPECT_EQ(Window1.iPDMSetup, settingsBefore.iPDMSetup);
    EXPECT_EQ(Window1.iRestartDelay, settingsBefore.iRestartDelay);
    EXPECT_EQ(Window1.iInsertPing, settingsBefore.iInsertPing);
    EXPECT_EQ(Window1.iInsertSSP, settingsBefore.iInsertSSP);
    EXPECT_EQ(Messages.ChannelContent, contentsBefore);
    EXPECT_EQ(Module1.Streams, setsBefore);
    EXPECT_EQ(Module1.Devices, devicesBefore);  // "-1" and no section keep the library
  }
  // 2 events of the first file and 4 from each of the two appended ones. The event at position 0
  // is still the project's own.
  EXPECT_EQ(Messages.EventItemCount, 10);
  EXPECT_EQ(EventAt(0).Name, "WRITE");
  // 1.2.0 carried a creator and dates; the 1.0.2 file empties the creator.
  EXPECT_EQ(Window1.strCreator, "");
  // The dates come from the 1.2.0 file. The 1.0.2 file has no description section, which empties
  // the creator but leaves the dates as they are.
  EXPECT_EQ(DateText(Window1.dCreationDate), "1/1/2025");

  // An appended file with a device library replaces it.
  ASSERT_EQ(FileLoad(s, Fixture("rev_1_0_4.lst"), 1).code, FileResult::kOk);
  EXPECT_EQ(Messages.EventItemCount, 11);
  EXPECT_EQ(Module1.Devices.size(), 2u);
  EXPECT_EQ(Window1.strCreator, "Lab A");
}

TEST_F(EventListReaderTest, FailedAppendKeepsTheList) {
  ASSERT_EQ(FileLoad(s, Fixture("rev_1_2_21.lst"), 0).code, FileResult::kOk);
  const std::string before = Dump();
  std::vector<std::string> lines = FixtureLines("rev_1_2_0.lst");
  // By the time the reader meets the missing lines it has gone through all the events, so this
  // shows that they are not added before the rest has been read.
  lines.resize(lines.size() - 3);  // ends inside the dates
  EXPECT_EQ(FileLoad(s, Write("a.lst", CrLfLines(lines)), 1).code, FileResult::kInvalidFormat);
  EXPECT_EQ(Dump(), before);
}

// A macro event without the frames its expansion fills: with tag replacement
// on, the expansion fails, and the project stays as it was in both modes.
TEST_F(EventListReaderTest, FailedMacroExpansionKeepsThePreviousProject) {
  std::vector<std::string> lines = FixtureLines("rev_1_2_21.lst");
  ASSERT_EQ(lines[80], "2");
  // The event count must be raised along with the inserted lines, or the new event would be read
  // as the description.
  lines[80] = "3";
  // The lines are name, code, parameter count, then name, value and edit kind of the parameter,
  // and last the frame count. That count is 0, so the expansion finds no register frame to fill.
  const std::vector<std::string> gear = {"CHANGE CLOCK GEAR",     "5", "1", "Bus Frequency Divider (CG)",
                                         "1 - Nominal Frequency", "0", "0"};
  lines.insert(lines.begin() + 101, gear.begin(), gear.end());
  const fs::path file = Write("m.lst", CrLfLines(lines));
  ASSERT_EQ(FileLoad(s, file, 0).code, FileResult::kOk);  // without expansion the event loads as it is

  LoadPrevious();
  Window1.flgAutomatorReplace = 1;
  const std::string before = Dump();
  // The expansion can fail only after the whole file was read, which makes this the latest point
  // at which the old project still has to be intact.
  for (int64_t append : {0, 1}) {
    EXPECT_EQ(FileLoad(s, file, append).code, FileResult::kInvalidFormat);
    EXPECT_EQ(Dump(), before);
  }
}

// ---- Automator tags -------------------------------------------------------------

TEST_F(EventListReaderTest, AutomatorTagsAreReplacedInValuesAndMacrosFollow) {
  std::vector<std::string> lines = FixtureLines("rev_1_2_21.lst");
  // The WRITE event: its first parameter name and value, and its second value.
  ASSERT_EQ(lines[81], "WRITE");
  // The tag is "%DA1" in the table and in lower case here, so it must be found with letter case
  // ignored. The line before it has the tag in a parameter name, where it must stay.
  lines[84] = "%DA1 name";
  lines[85] = "%da1";
  lines[88] = "0x%DA1%DA1";
  // A third event, a clock gear change whose register frame was saved stale.
  ASSERT_EQ(lines[80], "2");
  ASSERT_EQ(lines[101], "Maker");
  lines[80] = "3";
  // The same event as in the failing case, now with its WRITE frame. The frame's data "0x7F" is a
  // value that the expansion does not give, so a frame that was not filled again is easy to tell.
  const std::vector<std::string> gear = {"CHANGE CLOCK GEAR",
                                         "5",
                                         "1",
                                         "Bus Frequency Divider (CG)",
                                         "%CG",
                                         "0",
                                         "1",
                                         "WRITE",
                                         "3",
                                         "Device Address (DA)",
                                         "14",
                                         "1",
                                         "Register Address (RA)",
                                         "0x01C4",
                                         "1",
                                         "Register Data (D)",
                                         "0x7F",
                                         "1"};
  lines.insert(lines.begin() + 101, gear.begin(), gear.end());
  Module1.strAutomator[0] = {"%DA1", "3", ""};
  Module1.strAutomator[1] = {"DA1", "never", ""};  // no "%": not a tag
  Module1.strAutomator[2] = {"%CG", "3 - Quarter Frequency", ""};
  const fs::path file = Write("t.lst", CrLfLines(lines));

  // With replacement off, the tags and the stale frame must be loaded exactly as they were saved.
  Window1.flgAutomatorReplace = 0;
  ASSERT_EQ(FileLoad(s, file, 0).code, FileResult::kOk);
  EXPECT_EQ(EventAt(0).ParameterValue[0], "%da1");
  EXPECT_EQ(EventAt(2).ParameterValue[0], "%CG");
  EXPECT_EQ(EventAt(2).Frames[0]->ParameterValue[2], "0x7F");

  // What the macro expansion makes of the replaced value.
  AddNewEvent(s, EventKind::ChangeClockGear);
  // Gets the expected register data from the program's own expansion of the replaced value, so the
  // test needs no copy of the register coding.
  Messages.EventList.back()->ParameterValue[0] = "3 - Quarter Frequency";
  SetMacroParameters(s, Messages.EventItemCount - 1);
  const std::string expected = Messages.EventList.back()->Frames[0]->ParameterValue[2];
  // If the expansion happened to give the stale value, the last check could not tell whether the
  // frame was filled again.
  ASSERT_NE(expected, "0x7F");

  Window1.flgAutomatorReplace = 1;
  ASSERT_EQ(FileLoad(s, file, 0).code, FileResult::kOk);
  ASSERT_EQ(Messages.EventItemCount, 3);
  EXPECT_EQ(EventAt(0).ParameterName[0], "%DA1 name");
  EXPECT_EQ(EventAt(0).ParameterValue[0], "3");
  // One table row replaces one occurrence per value: "0x%DA1%DA1" becomes "0x3%DA1", and the
  // second tag stays.
  EXPECT_EQ(EventAt(0).ParameterValue[1], "0x3%DA1");
  EXPECT_EQ(EventAt(2).ParameterValue[0], "3 - Quarter Frequency");
  EXPECT_EQ(EventAt(2).Frames[0]->ParameterValue[2], expected);
}

// ---- Saving old revisions -----------------------------------------------------

// A file of an older revision, loaded and saved again, comes out in the
// current layout with its events upgraded.
TEST_F(EventListReaderTest, OldRevisionsSaveAsCurrentFiles) {
  for (const char* name : {"rev_1_0_2", "rev_1_0_4", "rev_1_2_0", "rev_1_2_2", "rev_1_2_17"}) {
    SCOPED_TRACE(name);
    s = OpenedSession();
    // A 1.0.2 file has no dates and leaves those of the session. Fixed ones are needed so that the
    // saved bytes can be compared with a stored file.
    Window1.dCreationDate.SetDate(2020, 6, 1);
    Window1.dModificationDate.SetDate(2020, 6, 2);
    ASSERT_EQ(FileLoad(s, Fixture(std::string(name) + ".lst"), 0).code, FileResult::kOk);
    const fs::path saved = dir_ / "saved.lst";
    ASSERT_EQ(FileSave(s, saved), FileResult::kOk);
    const std::string bytes = ReadFileBytes(saved);
    // The expected files lie in a subfolder under the same names. The comparison is by bytes, so
    // line ends and number formats count too.
    EXPECT_EQ(bytes, ReadFileBytes(Fixture(std::string("saved/") + name + ".lst")));
  }
}

// ---- Pieces -----------------------------------------------------------------------

TEST(EventListReaderPieces, RevisionNumbers) {
  struct Case {
    const char* text;
    int64_t number;
  };
  const Case cases[] = {
      {"1.2.21", 10221},
      {" 1.0.4 ", 10004},
      {"1.1.0", 10100},
      // Minor and patch are the numbers that their pieces begin with; a
      // missing piece is 0.
      {"1", 10000},
      {"1.", 10000},
      {"1.2", 10200},
      {"1.2.21b", 10221},
      {"1.x.1", 10001},
      {"1.2.3.4", 10203},
      {"1.2.99999999999", 10000 + 200 + 999999999},  // a piece counts nine digits at most
      // Only major number 1 is read.
      {"12.0.0", -1},
      {"2.0.0", -1},
      {"", -1},
      {"x.2.21", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(EventListRevisionNumber(c.text), c.number) << c.text;
}

// The suffix is " [M/N=frequency]" at the very end of the line, with a blank in front. If any part
// of it does not fit, the line is left whole and the three numbers are 0, so file names with
// brackets come through unharmed.
TEST(EventListReaderPieces, WaveformSuffix) {
  struct Case {
    const char* line;
    const char* value;
    uint32_t m, n;
    double frequency;
  };
  // A comma serves as decimal sign as well as a point. M and N are cut to 32 bits: 4294967297 is
  // 2^32 + 1 and gives 1. With two bracket pairs only the last can be the suffix, so "[old]" stays
  // in the path.
  const Case cases[] = {
      {"PRBS", "PRBS", 0, 0, 0},
      {"Sine: 1kHz; -10dBFs [3/7=1000.5]", "Sine: 1kHz; -10dBFs", 3, 7, 1000.5},
      {"Sine: 1kHz; -10dBFs [3/7=1000,5]", "Sine: 1kHz; -10dBFs", 3, 7, 1000.5},
      {"Sine [1/48=1e+06]", "Sine", 1, 48, 1e6},
      {"BRA: File=C:\\a.bra [0/0=0]", "BRA: File=C:\\a.bra", 0, 0, 0},
      {"File: C:\\x [old]\\y.txt [2/3=4]", "File: C:\\x [old]\\y.txt", 2, 3, 4},
      {"File: C:\\x [old]\\y.txt", "File: C:\\x [old]\\y.txt", 0, 0, 0},
      {" [5/6=7.25]", "", 5, 6, 7.25},
      {"v [4294967297/1=0]", "v", 1, 1, 0},
      {"v[1/2=3]", "v[1/2=3]", 0, 0, 0},
      {"v [1=2/3]", "v [1=2/3]", 0, 0, 0},
      {"v [a/2=3]", "v [a/2=3]", 0, 0, 0},
      {"v [1/2=x]", "v [1/2=x]", 0, 0, 0},
      {"v [1/2=3] tail", "v [1/2=3] tail", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const WaveformValue v = SplitWaveformSuffix(c.line);
    EXPECT_EQ(v.value, c.value);
    EXPECT_EQ(v.M, c.m);
    EXPECT_EQ(v.N, c.n);
    EXPECT_DOUBLE_EQ(v.frequency, c.frequency);
  }
}

TEST(EventListReaderPieces, AutomatorTagReplacement) {
  // Rows are applied once each from top to bottom, so their order matters: "%DA1 %DA1" becomes "1
  // %DA1" in row 0 and "1 9" in row 2. A row with an empty second column removes its tag, and a
  // first column without "%" is not a tag.
  std::array<std::array<std::string, 3>, 51> table{};
  table[0] = {"%DA1", "1", ""};
  table[1] = {"%ROW", "%DA1", ""};  // replaced again by row 2
  table[2] = {"%DA1", "9", ""};
  table[3] = {"%GONE", "", ""};
  table[4] = {"plain", "never", ""};
  struct Case {
    const char* value;
    const char* result;
  };
  const Case cases[] = {
      {"%DA1", "1"},     {"addr %da1 end", "addr 1 end"}, {"%DA1 %DA1", "1 9"},  // each row one occurrence
      {"%ROW", "9"},  // row 1 leaves "%DA1", row 2 replaces it
      {"x%GONEy", "xy"}, {"plain text", "plain text"},    {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAutomatorTags(c.value, table), c.result) << c.value;
}

}  // namespace
}  // namespace corvalis
