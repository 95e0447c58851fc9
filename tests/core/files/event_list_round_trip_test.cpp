// An event list built in code is saved, loaded into a fresh state and saved
// again: both files are the same, and so is the state they carry.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/files/event_list_reader.h"
#include "core/files/event_list_writer.h"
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

using test_support::ReadFileBytes;
using test_support::ScratchFolder;

// Everything that an event-list file carries, as text.
std::string Dump(const Session& s) {
  const Window1State& w = s.Window1;
  const MessagesModule& Messages = s.Messages;
  const Module1Module& Module1 = s.Module1;
  std::ostringstream o;
  // Seventeen significant digits tell two different doubles apart, so a rate that changed in its
  // last bit shows up in the comparison. With the stream's default of six digits
  // 85333.333333333328 would print as 85333.3 and a rounding error on the way through the file
  // would pass.
  o.precision(17);
  o << "settings " << w.iSWLevel << ' ' << w.iGPILevel << ' ' << w.iExtClockLevel << ' ' << w.iBusHold << ' '
    << w.iClockSource << ' ' << w.iPllBypass << ' ' << w.iClkZin << ' ' << int(w.iClockOutput) << ' '
    << w.iBootFrequency << ' ' << w.iBootCols << ' ' << w.iBootRows << ' ' << w.iPDMSetup << ' ' << w.iAuxFreq
    << ' ' << w.iNbrOfIgnoredSyncLoss << ' ' << w.iPCMClockMode << ' ' << w.iPCMSampleRate << ' '
    << w.iPCMClockDiv << ' ' << w.flgPxMOTrack << ' ' << w.iTrackAddress << ' ' << w.iTrackPort << ' '
    << w.flgEnableAutoRestart << ' ' << w.iRestartDelay << '\n';
  o << "ping " << w.iInsertPing << " [" << w.strPingFrame << "] " << w.iInsertSSP << '\n';
  o << "creator [" << w.strCreator << "]\n";
  o << "dates " << w.dCreationDate.isSet << ' ' << w.dCreationDate.Day << '/' << w.dCreationDate.Month << '/'
    << w.dCreationDate.Year << ' ' << w.dModificationDate.isSet << ' ' << w.dModificationDate.Day << '/'
    << w.dModificationDate.Month << '/' << w.dModificationDate.Year << '\n';
  for (const std::string& line : w.strScriptDefArray) o << "def [" << line << "]\n";

  // The stored count and the size of the container are both printed, here and for the stream sets
  // and events, because they are separate values: a load that appended the rows but left the count
  // behind would otherwise look right.
  o << "contents " << Messages.iStreamCount << ' ' << Messages.ChannelContent.size() << '\n';
  for (const auto& c : Messages.ChannelContent) {
    o << " content " << c->Name << ' ' << c->ParameterCount << '\n';
    // The loop stops at the row's count. Entries above it do not go into the file, so printing
    // them could report a difference that a round trip is not meant to preserve.
    for (int64_t j = 0; j < c->ParameterCount; ++j) {
      const auto k = static_cast<size_t>(j);
      // The cast makes the edit flag print as 0 or 1; a uint8_t sent to a stream comes out as a
      // character, so 0 would be a NUL byte in the text. The stream ID below is cast for the same
      // reason.
      o << "  " << c->ParameterName[k] << '|' << c->ParameterValue[k] << '|' << int(c->ParameterEdit[k])
        << '|' << c->M[k] << '/' << c->N[k] << '=' << c->Frequency[k] << '\n';
    }
  }
  // The four sets are printed even when empty. BuildProject fills sets 0 and 2, so streams loaded
  // into the wrong set would show under 1 or 3.
  for (size_t k = 0; k < 4; ++k) {
    const StreamCollection& set = *Module1.Streams[k];
    o << "set " << k << ' ' << set.iNumberOfStream << ' ' << set.iBusFrequency << ' ' << set.iFrameColumns
      << ' ' << set.iFrameRows << ' ' << set.DataStream.size() << '\n';
    for (const auto& st : set.DataStream) {
      // Brackets around a free text show where it begins and ends, so the outer blanks of " spaced
      // name " can be seen in a failure message.
      o << " stream [" << st->Name << "] " << st->SlotColor << ' ' << int(st->ID) << ' '
        << st->iBlockGroupCount << ' ' << st->iBlockOffset << ' ' << st->iBlockPackingMode << ' '
        << st->iHStart << ' ' << st->iHStop << ' ' << st->iNbrOfChannels << ' ' << st->iPortEnable << ' '
        << st->iPortFlowMode << ' ' << st->iSampleInterval << ' ' << st->iSampleLength << ' '
        << st->iSubBlockOffset << ' ' << st->iDataType << ' ' << st->Enable << ' ' << st->fSampleRate << '\n';
    }
  }
  o << "events " << Messages.EventItemCount << ' ' << Messages.EventList.size() << '\n';
  for (const auto& e : Messages.EventList) {
    o << " event " << e->Name << ' ' << e->Code << ' ' << e->ParameterCount << ' ' << e->FrameCount << '\n';
    for (int64_t j = 0; j < e->ParameterCount; ++j) {
      const auto k = static_cast<size_t>(j);
      o << "  " << e->ParameterName[k] << '|' << e->ParameterValue[k] << '|' << e->ParameterEdit[k] << '\n';
    }
    // This walks the frames that exist, while the event line above prints FrameCount; a
    // disagreement between the two therefore changes the text.
    for (const auto& f : e->Frames) {
      o << "  frame " << f->Name << ' ' << f->ParameterCount << ' ' << f->Editable << '\n';
      for (int64_t m = 0; m < f->ParameterCount; ++m) {
        const auto k = static_cast<size_t>(m);
        o << "   " << f->ParameterName[k] << '|' << f->ParameterValue[k] << '|' << f->ParameterEdit[k]
          << '\n';
      }
    }
  }
  o << "devices " << Module1.Devices.size() << '\n';
  test_support::DumpDevices(o, Module1);
  return o.str();
}

// Builds a connector row of 14 parameters. The feed goes to indexes 0, 3, 6, 9 and 12 and
// "Static0" to the others, while the edit flag is 1 at odd indexes, so an entry read back one
// place off does not match its neighbour.
std::shared_ptr<Content> PdmRow(const std::string& name, const std::string& feed) {
  auto row = std::make_shared<Content>();
  row->Name = name;
  for (size_t j = 0; j < 14; ++j) {
    row->ParameterName[j] = "Channel " + std::to_string(j) + " (C" + std::to_string(j) + ")";
    row->ParameterValue[j] = j % 3 == 0 ? feed : "Static0";
    row->ParameterEdit[j] = static_cast<uint8_t>(j % 2);
  }
  row->ParameterCount = 14;
  return row;
}

// The index gives a stream its ID, its colour and its block offset (index 1 gives offset 3), so it
// has to be a valid position in the colour table.
std::shared_ptr<Stream> MakeStream(const ColorTable& colors, const std::string& name, size_t index,
                                   int64_t interval, int64_t groups, int64_t busFrequency) {
  auto stream = std::make_shared<Stream>();
  stream->Name = name;
  stream->ID = static_cast<uint8_t>(index);
  stream->SlotColor = colors[index];
  stream->iBlockGroupCount = groups;
  stream->iBlockOffset = static_cast<int64_t>(index) * 3;
  stream->iBlockPackingMode = 1;
  stream->iHStart = 2;
  stream->iHStop = 5;
  stream->iNbrOfChannels = 2;
  stream->iPortEnable = 3;
  stream->iPortFlowMode = 2;
  stream->iSampleInterval = interval;
  stream->iSampleLength = 24;
  stream->iSubBlockOffset = -1;
  stream->iDataType = 1;
  stream->Enable = 1;
  // Groups times 0.002 times the bus frequency, divided by the interval: 1 * 0.002 * 12288000 / 64
  // = 384 for "Stream 0", 2 * 0.002 * 12288000 / 256 = 192 for "Mic pair". The loaded stream has
  // to show the same double in Dump.
  stream->fSampleRate =
      static_cast<double>(groups) * 0.002 * static_cast<double>(busFrequency) / static_cast<double>(interval);
  return stream;
}

// Expects a session that was just opened: rows, events and the device are appended to what is
// there, and the test counts on one event for each type. The settings must be values the writer
// accepts, since it refuses a menu or check-box setting outside its choices.
void BuildProject(Session& s) {
  Window1State& w = s.Window1;
  MessagesModule& Messages = s.Messages;
  Module1Module& Module1 = s.Module1;
  w.iSWLevel = 1200;
  w.iGPILevel = 3300;
  w.iExtClockLevel = 1800;
  w.iBusHold = 0;
  w.iClockSource = 1;
  w.iPllBypass = 1;
  w.iClkZin = 0;
  w.iClockOutput = 1;
  w.iBootFrequency = 9600000;
  w.iBootCols = 7;
  w.iBootRows = 15;
  w.iPDMSetup = 2;
  // The largest unsigned 32-bit value, which a signed 32-bit conversion on either side of the file
  // would turn into something else.
  w.iAuxFreq = 4294967295u;
  w.iNbrOfIgnoredSyncLoss = 3;
  w.iPCMClockMode = 2;
  w.iPCMSampleRate = 4;
  w.iPCMClockDiv = 1;
  w.flgPxMOTrack = 1;
  w.iTrackAddress = 15;
  w.iTrackPort = 14;
  w.flgEnableAutoRestart = 1;
  w.iRestartDelay = 350;
  w.iInsertPing = 16;
  w.strPingFrame = "16";
  w.iInsertSSP = 1;
  w.strCreator = "Lab A, bench 2";
  w.dCreationDate.SetDate(2024, 3, 5);
  w.dModificationDate.SetDate(2024, 12, 17);
  w.strScriptDefArray = {"Boot test", "Port 1 at 48 kHz"};

  // Generator stream list: the two connector rows and one generator stream
  // whose channel feeds carry their waveform ratios.
  Messages.AddContent(PdmRow("Set PDM Input Port", "PRBS"));
  Messages.AddContent(PdmRow("Set PDM Output Port", "Static1"));
  auto tg = std::make_shared<Content>();
  tg->Name = "Set TG Stream";
  const char* names[] = {"Stream Definition (S)", "Data Lane (L)", "Channel 1 (C1)", "Channel 2 (C2)",
                         "Channel 3 (C3)"};
  const char* values[] = {"A1 - Mic pair", "0 - Primary Data Lane 0", "Sine: 1kHz; -10dBFs",
                          "BRA: File=C:/data/packets.bra", ""};
  for (size_t j = 0; j < 5; ++j) {
    tg->ParameterName[j] = names[j];
    tg->ParameterValue[j] = values[j];
    tg->ParameterEdit[j] = j < 2 ? 1 : 0;
  }
  // Index 2 is the first channel feed, after the stream definition and the lane. Its ratio goes
  // into the file behind the feed text as " [1/48=1000.125]".
  tg->M[2] = 1;
  tg->N[2] = 48;
  tg->Frequency[2] = 1000.125;
  // This feed has an "=" of its own in "File=C:/data/packets.bra", so the load must tell it from
  // the "=" inside the ratio. The frequency has no finite binary form and needs its 17 digits to
  // come back equal.
  tg->M[3] = 7;
  tg->N[3] = 3;
  tg->Frequency[3] = 85333.333333333328;
  tg->ParameterCount = 5;
  Messages.AddContent(tg);

  // Stream sets A and C.
  auto& a = *Module1.Streams[0];
  a.iBusFrequency = 12288000;
  a.iFrameColumns = 1;
  a.iFrameRows = 8;
  const ColorTable& colors = Module1.ColorSet;
  a.DataStream = {MakeStream(colors, "Stream 0", 0, 64, 1, 12288000),
                  MakeStream(colors, "Mic pair", 1, 256, 2, 12288000)};
  // Kept equal to the size of DataStream by hand; assigning the vector does not update the count.
  a.iNumberOfStream = 2;
  auto& c = *Module1.Streams[2];
  c.iBusFrequency = 11289600;
  c.iFrameColumns = 7;
  c.iFrameRows = 19;
  c.DataStream = {MakeStream(colors, " spaced name ", 0, 3, 1, 11289600)};
  c.iNumberOfStream = 1;

  // One event of every type.
  for (const EventType& type : EventTypes()) {
    // AddNewEvent appends the event and raises EventItemCount, so the list follows the order of
    // EventTypes() and the test can compare the two index by index.
    const auto event = AddNewEvent(s, type.kind);
    if (type.kind == EventKind::Comment) event->ParameterValue[0] = "a comment, with commas - and dashes";
  }

  auto device = std::make_shared<Device>("Device_0");
  device->SCP_DevID_0 = 0x10;
  device->SCP_DevID_3 = 0x71;
  device->SCP_DevID_4 = 0x35;
  device->SCP_DevID_5 = 0xFF;
  device->Logo = "C:/icons/device.png";
  auto port = std::make_shared<DataPort>();
  port->Name = "Port Function";
  port->ID = 1;
  device->Ports.push_back(port);
  auto control = std::make_shared<Register>();
  control->Name = "Control";
  control->Address = 0x2000;
  control->RW = "RW";
  // The three bit-field arrays run in parallel: "Gain" covers bits 0 to 3 and "Mute" the single
  // bit 7. Their lengths must agree, or the save fails. The status register below has no bit
  // fields, which covers the empty case.
  control->BitFieldName = {"Gain", "Mute"};
  control->BitFieldStartBit = {0, 7};
  control->BitFieldStopBit = {3, 7};
  device->Registers.push_back(control);
  auto status = std::make_shared<Register>();
  status->Name = "Status";
  status->Address = 0xFFFFFFFF;
  status->RW = "R";
  device->Registers.push_back(status);
  Module1.Devices.push_back(device);
}

TEST(EventListRoundTrip, SavedLoadedAndSavedAgainGivesTheSameFileAndState) {
  ScratchFolder folder;
  Session s = test_support::OpenedSession();
  BuildProject(s);
  ASSERT_EQ(s.Messages.EventItemCount, static_cast<int64_t>(EventTypes().size()));

  const auto first = folder / "first.lst";
  ASSERT_EQ(FileSave(s, first), FileResult::kOk);
  // Taken after the save, so that the loaded state is compared with the session as the save left
  // it.
  const std::string before = Dump(s);

  Session fresh = test_support::OpenedSession();
  // Dates other than the saved ones, so that a load which left the dates alone would be noticed.
  fresh.Window1.dCreationDate.SetDate(2000, 1, 1);
  fresh.Window1.dModificationDate.SetDate(2000, 1, 1);
  const EventListLoadResult loaded = FileLoad(fresh, first, 0);
  ASSERT_EQ(loaded.code, FileResult::kOk);
  // The revision as one number: 1.2.21 in the header line gives 1 * 10000 + 2 * 100 + 21 = 10221.
  EXPECT_EQ(loaded.fileRevision, 10221);
  EXPECT_EQ(Dump(fresh), before);
  // Every event comes back as an event of its type.
  ASSERT_EQ(fresh.Messages.EventList.size(), EventTypes().size());
  for (size_t i = 0; i < EventTypes().size(); ++i) {
    EXPECT_EQ(EventKindOf(fresh.Messages.EventList[i]->Name), EventTypes()[i].kind) << EventTypes()[i].name;
  }

  const auto second = folder / "second.lst";
  ASSERT_EQ(FileSave(fresh, second), FileResult::kOk);
  const std::string firstBytes = ReadFileBytes(first);
  EXPECT_EQ(ReadFileBytes(second), firstBytes);
  // Looks at the bytes themselves: the feed text, a blank, M/N=Frequency in brackets, and CR LF
  // straight after it.
  EXPECT_NE(firstBytes.find("Sine: 1kHz; -10dBFs [1/48=1000.125]\r\n"), std::string::npos);
}

}  // namespace
}  // namespace corvalis
