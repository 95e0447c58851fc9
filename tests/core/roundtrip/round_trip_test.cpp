// The generator and the analyser agree: an event list is finalized, its XML
// script played into a capture as the bus would carry it, and the capture
// loaded through the parser's own load and analysis decodes back to the
// script's commands, shapes, sync points and register values.
#include "round_trip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../generation/xml_test_support.h"
#include "../test_support.h"
#include "core/bra/bra_blocks.h"
#include "core/capture/bra_capture.h"
#include "core/capture/sample_extraction.h"
#include "core/capture/stream_creation.h"
#include "core/dsp/pattern_checks.h"
#include "core/dsp/pcm_samples.h"
#include "core/events/event_editing.h"
#include "core/events/event_types.h"
#include "core/events/value_menus.h"
#include "core/files/event_list_reader.h"
#include "core/files/work_folder.h"
#include "random_event_lists.h"

namespace corvalis::roundtrip {
namespace {

using test_support::ScratchFolder;
using test_support::TestData;

// Every check of the round trip on one finalized state.
void ExpectRoundTrip(const Session& s) {
  const RoundTrip rt = PlayAndLoad(s);
  ASSERT_FALSE(rt.Played.Frames.empty());
  const Differences commands = CompareCommands(rt);
  EXPECT_TRUE(commands.Empty()) << commands.Joined();
  const Differences shapes = CompareShapesAndSSP(rt);
  EXPECT_TRUE(shapes.Empty()) << shapes.Joined();
  Differences replayed;  // an expected difference (see CompareShapeWrites)
  const Differences writes = CompareShapeWrites(rt, &replayed);
  EXPECT_TRUE(writes.Empty()) << writes.Joined();
  const Differences registers = CompareRegisters(rt);
  EXPECT_TRUE(registers.Empty()) << registers.Joined();
}

// A stream of library set A (48 rows, `columnsCode`) in columns
// hstart..hstop, of `channels` channels.
std::shared_ptr<Stream> SetAStream(Session& s, int64_t columnsCode, const std::string& name, int64_t interval,
                                   int64_t length, int64_t hstart, int64_t hstop, int64_t channels) {
  StreamCollection& set = *s.Module1.Streams[0];
  set.iBusFrequency = 12288000;
  set.iFrameRows = 0;
  set.iFrameColumns = columnsCode;
  auto stream = xml_test::AddLibraryStream(s, 0, name);
  stream->iSampleInterval = interval;
  stream->iSampleLength = length;
  stream->iHStart = hstart;
  stream->iHStop = hstop;
  stream->iPortEnable = (int64_t{1} << channels) - 1;
  stream->fSampleRate = 48;
  stream->BuildPayloadDataBlock();
  return stream;
}

// Appends an event and chooses the menu entries that begin with the given
// texts for its parameters, as a user would.
int64_t AddChosen(Session& s, EventKind kind, const std::vector<std::pair<int64_t, std::string>>& choices) {
  AddNewEvent(s, kind);
  const int64_t index = s.Messages.EventItemCount - 1;
  for (const auto& [parameter, start] : choices) {
    const MsgEvent& e = *s.Messages.EventList[static_cast<size_t>(index)];
    const std::string name = LookupName(e.ParameterName[static_cast<size_t>(parameter)]);
    std::string chosen;
    for (const ValueMenuEntry& entry : BuildEventListMenu(s.Module1, s.Window1.MessageFiles(), name)) {
      if (entry.enabled && entry.text.rfind(start, 0) == 0) chosen = entry.text;
    }
    EXPECT_FALSE(chosen.empty()) << name << " has no entry " << start;
    ApplyChosenValue(s, index, parameter, chosen, false);
  }
  return index;
}

void AddPings(Session& s, const std::string& loops) {
  AddNewEvent(s, EventKind::LoopBegin)->ParameterValue[0] = loops;
  AddNewEvent(s, EventKind::Ping);
  AddNewEvent(s, EventKind::LoopEnd);
}

// The first played frame in which a stream starts.
size_t StartFrame(const RoundTrip& rt) {
  for (size_t i = 0; i < rt.Played.Frames.size(); ++i) {
    for (const StreamAction& a : rt.Script.Steps[rt.Played.Frames[i].Step].Frame.Streams) {
      if (a.Start) return i;
    }
  }
  return SIZE_MAX;
}

class RoundTripTest : public ::testing::Test {
 protected:
  ScratchFolder home;
  void SetUp() override { ASSERT_EQ(EnsureWorkFolder(home.path()), 0); }
};

TEST_F(RoundTripTest, HandMadeListWithLoopsPagesAndShapes) {
  Session s = xml_test::XmlSession();
  xml_test::BuildFinalizeEventList(s);
  // Paged writes, a shape change, a repeated frame and a sync period.
  const auto write = [&](const std::string& da, const std::string& ra, const std::string& data) {
    auto e = AddNewEvent(s, EventKind::Write);
    e->ParameterValue[0] = da;
    e->ParameterValue[1] = ra;
    e->ParameterValue[2] = data;
  };
  write("2 - Device 2", "0x0048", "0x01");
  write("2 - Device 2", "0x0049", "0x23");
  write("2 - Device 2", "0x8004", "0x77");
  write("2 - Device 2", "0x0004", "0x66");
  write("15 - Broadcast", "0x0070", "0x09");
  AddNewEvent(s, EventKind::FrameStart)->ParameterValue[0] = "3";
  AddNewEvent(s, EventKind::Ping);
  AddNewEvent(s, EventKind::SetSSP)->ParameterValue[0] = "2";
  AddNewEvent(s, EventKind::Ping);
  AddNewEvent(s, EventKind::Ping);
  write("1 - Device 1", "0x0010", "0x56");
  ASSERT_EQ(Finalize(s, home.path()), "");
  ExpectRoundTrip(s);
}

// Expected difference: a loop plays the frames of its body again as they
// stand in the script, so a body that switches the frame shape plays its
// second pass, up to the switch, in the shape of its first.
TEST_F(RoundTripTest, LoopsReplayTheShapesOfTheirFirstPass) {
  Session s = xml_test::XmlSession();
  AddNewEvent(s, EventKind::LoopBegin)->ParameterValue[0] = "2";
  AddNewEvent(s, EventKind::Ping);
  AddChosen(s, EventKind::SetFrameShape, {{2, "8 -"}});  // 96 rows, broadcast, bank 0
  AddNewEvent(s, EventKind::LoopEnd);
  AddNewEvent(s, EventKind::Ping);
  ASSERT_EQ(Finalize(s, home.path()), "");
  const RoundTrip rt = PlayAndLoad(s);
  Differences replayed;
  const Differences unexpected = CompareShapeWrites(rt, &replayed);
  EXPECT_TRUE(unexpected.Empty()) << unexpected.Joined();
  // The second pass's PING and WRITE frames: the bus is in 96 rows, the
  // script plays 48.
  EXPECT_EQ(replayed.Texts,
            (std::vector<std::string>{
                "frame 2: the script plays 48 x 2 where the frame-control writes leave 96 x 2",
                "frame 3: the script plays 48 x 2 where the frame-control writes leave 96 x 2"}));
  // The capture shows the frames as the script plays them.
  EXPECT_TRUE(CompareShapesAndSSP(rt).Empty());
  EXPECT_TRUE(CompareCommands(rt).Empty());
}

TEST_F(RoundTripTest, ProjectEventListsThatFinalizeAccepts) {
  int accepted = 0;
  for (const std::string name : {"rev_1_0_2.lst", "rev_1_0_4.lst", "rev_1_2_0.lst", "rev_1_2_2.lst",
                                 "rev_1_2_17.lst", "rev_1_2_21.lst"}) {
    SCOPED_TRACE(name);
    Session s = xml_test::XmlSession();
    ASSERT_EQ(FileLoad(s, TestData("lst/" + name), 0).code, FileResult::kOk);
    if (!Finalize(s, home.path()).empty()) continue;
    ++accepted;
    ExpectRoundTrip(s);
  }
  EXPECT_GT(accepted, 0);
}

TEST_F(RoundTripTest, RandomEventListsOfEveryType) {
  RandomListMaker maker(20261217);
  for (int n = 0; n < 100; ++n) {
    Session s = maker.Make(60);
    SCOPED_TRACE(maker.Describe(s));
    ASSERT_EQ(Finalize(s, home.path()), "");
    ExpectRoundTrip(s);
  }
}

// A PRBS-fed stream of two 16-bit channels in column 1 of 48 x 2 frames.
class PrbsRoundTripTest : public RoundTripTest {
 protected:
  Session s = xml_test::XmlSession();

  void SetUp() override {
    RoundTripTest::SetUp();
    SetAStream(s, 0, "Prbs", 96, 16, 1, 1, 2);
    xml_test::AddStreamRow(s, "A0 - Prbs", "0 - Primary Data Lane 0", {"PRBS", "PRBS"});
    AddNewEvent(s, EventKind::FrameStart);
    AddChosen(s, EventKind::StartStream, {{0, "A0"}});
    AddNewEvent(s, EventKind::Ping);
    AddPings(s, "40");
    ASSERT_EQ(Finalize(s, home.path()), "");
  }

  // The stream defined on the "Data Streams" page with the library stream's
  // parameters from `start`, its samples extracted and checked.
  static StreamSamples Checked(RoundTrip& rt, size_t start) {
    ZelParserState st;
    FillParserTables(st);
    st.Capture = std::shared_ptr<ZelCapture>(std::move(rt.Capture));
    StreamDefinitionEditor e;
    e.UserSelect(st, EditorPopup::PopDevAddr, 0);  // device 1
    e.UserSelect(st, EditorPopup::PopPortNbr, 1);  // port 1
    e.UserText(st, EditorText::T_StartFrame, std::to_string(start));
    e.UserText(st, EditorText::T_EndFrame, "0");
    e.UserText(st, EditorText::T_SampleInterval, "96");
    e.UserText(st, EditorText::T_SampleSize, "16");
    e.UserText(st, EditorText::T_BlockOffset, "0");
    e.UserSelect(st, EditorPopup::PopHStart, 1);
    e.UserSelect(st, EditorPopup::PopHStop, 1);
    e.UserSelect(st, EditorPopup::PopActiveChannels, 1);  // two channels
    Module1Module module1;
    const CreateStreamResult made = B_CreateNewStream_Action(e, st, module1);
    EXPECT_TRUE(made.Done());
    const Device& device = *st.Capture->CapturedDevices.at(static_cast<size_t>(made.slave));
    Stream& stream =
        *device.Ports.at(static_cast<size_t>(made.port))->Streams.at(static_cast<size_t>(made.stream));
    const SampleExtractionResult extracted =
        ExtractSamples(st.Capture->Frames, CapturedStreamDefinitionOf(device, stream));
    EXPECT_TRUE(extracted.Ok) << extracted.Failure;
    ApplySampleResult(stream, extracted);
    StreamSamples samples = ExtractPCMSamples(std::make_shared<const Stream>(stream));
    EXPECT_TRUE(CheckTestPattern(samples, 1));
    return samples;
  }
};

TEST_F(PrbsRoundTripTest, PlayedPrbsPassesTheCheck) {
  RoundTrip rt = PlayAndLoad(s);
  const size_t start = StartFrame(rt);
  ASSERT_LT(start, rt.Played.Frames.size());
  const StreamSamples samples = Checked(rt, start);
  EXPECT_EQ(samples.iNbrOfChannels, 2);
  EXPECT_GE(samples.iTraces.Rows(), 40);
  EXPECT_EQ(samples.TestErrors.Count, 0);
}

TEST_F(PrbsRoundTripTest, OneFlippedBitGivesOneErrorAtItsBlockAndChannel) {
  // Row 20 of column 1 is bit 4 of channel 2's sample; 12 frames in.
  size_t start = 0;
  RoundTrip rt = PlayAndLoad(s, [&](std::vector<test_zel::ZelFrame>& records) {
    for (start = 0; start < records.size() && records[start].Data[0] == 0 && records[start].Data[1] == 0;
         ++start) {
    }
    records.at(start + 12).Data[20] ^= 2;
  });
  ASSERT_EQ(start, StartFrame(rt));
  const StreamSamples samples = Checked(rt, start);
  ASSERT_EQ(samples.TestErrors.Count, 1);
  EXPECT_EQ(TestErrorRow(samples.TestErrors.Entries[0]), 12);
  EXPECT_EQ(TestErrorTrace(samples.TestErrors.Entries[0]), 1);
}

// A BRA transaction in a stream of data port 0 of device 1, configured by
// the event list, decodes on the BRA Blocks page into the packet file's
// blocks.
TEST_F(RoundTripTest, BraTransactionDecodesIntoThePacketFilesBlocks) {
  Session s = xml_test::XmlSession();
  s.Window1.iBootCols = 1;  // 48 x 4 frames from the start
  // Four sample windows of 32 bits in columns 1 to 3 of every frame: 16 bytes a frame.
  SetAStream(s, 1, "Bulk", 48, 32, 1, 3, 1);
  const std::filesystem::path packets = home / "packets.xml";
  test_support::WriteFileBytes(packets, test_support::ReadFileBytes(TestData("xml/finalize_packets.txt")));
  xml_test::AddStreamRow(s, "A0 - Bulk", "0 - Primary Data Lane 0", {"BRA: File=" + packets.string()});
  AddNewEvent(s, EventKind::FrameStart);
  AddChosen(s, EventKind::ConfigureDataPort, {{0, "1 -"}, {1, "0 -"}, {4, "A0"}});
  AddChosen(s, EventKind::ConfigureChannels, {{0, "1 -"}, {1, "0 -"}, {3, "1 -"}});
  // The stream opens in the frame after the channel-enable write.
  AddNewEvent(s, EventKind::Ping);
  AddChosen(s, EventKind::StartStream, {{0, "A0"}});
  AddNewEvent(s, EventKind::Ping);
  AddPings(s, "6");
  ASSERT_EQ(Finalize(s, home.path()), "");
  const std::vector<std::shared_ptr<BRABlock>> sent = s.Module1.BRABlocks;
  ASSERT_FALSE(sent.empty());

  RoundTrip rt = PlayAndLoad(s);
  ExpectRoundTrip(s);
  ZelCapture& capture = *rt.Capture;
  // The port-0 stream of device 1 that the configuration opened.
  int8_t slave = -1;
  for (size_t k = 0; k < capture.CapturedDevices.size(); ++k) {
    if (capture.CapturedDevices[k]->Address == 1) slave = static_cast<int8_t>(k);
  }
  ASSERT_GE(slave, 0);
  const Device& device = *capture.CapturedDevices[static_cast<size_t>(slave)];
  int8_t port = -1;
  for (size_t k = 0; k < device.Ports.size(); ++k) {
    if (device.Ports[k]->Number == 0) port = static_cast<int8_t>(k);
  }
  ASSERT_GE(port, 0);
  ASSERT_FALSE(device.Ports[static_cast<size_t>(port)]->Streams.empty());
  ExtractBRABlocks(capture, slave, port, 0);
  const Stream& stream = *device.Ports[static_cast<size_t>(port)]->Streams[0];
  std::vector<BRABlock> received;
  for (size_t k = 0; k < BraBlockCount(stream); ++k) {
    const BRABlock b = BraBlockAt(stream, k).ToBlock();
    if ((b.Header[0] >> 6) != 0) received.push_back(b);  // not idle
  }
  ASSERT_EQ(received.size(), sent.size());
  for (size_t k = 0; k < sent.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(received[k].Header, sent[k]->Header);
    EXPECT_EQ(received[k].HeaderCRC, GetCRC(received[k].Header));
    EXPECT_EQ(received[k].DataBytes, sent[k]->DataBytes);
    EXPECT_EQ(received[k].DataCRC, GetCRC(received[k].DataBytes));
  }
}

}  // namespace
}  // namespace corvalis::roundtrip
