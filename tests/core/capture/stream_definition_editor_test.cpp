/*
 * Drives the stream definition editor through its user events, through filling from a row of the
 * port list, and through the list's own actions. An event updates the editor's fields and the
 * manual stream in the parser state together, and the tests look at both sides. RefreshStreamDef
 * goes the other way, copying a captured stream into the manual stream and the fields. The list
 * actions choose or remove a stream by three indices held in the parser state, which have to stay
 * right when lists shrink.
 */
#include "core/capture/stream_definition_editor.h"

#include <gtest/gtest.h>

#include "core/capture/stream_bra_info.h"
#include "stream_editor_support.h"

namespace corvalis {
namespace {

using test_stream_editor::AudioStream;
using test_stream_editor::Row;
using test_stream_editor::ShapeCapture;
using test_stream_editor::StateWith;

// The editor on an audio port (3) of a 48 x 2 capture at 12.288 MHz, start frame 0.
class EditorTest : public ::testing::Test {
 protected:
  ZelParserState s = StateWith(ShapeCapture(48, 2, 20, 12288000));
  StreamDefinitionEditor e;
  Stream& Manual() { return *s.dumManualStream; }
  // The port comes first and the start frame second; the latter gives the manual stream its shape
  // and clock, without which no rate could be shown.
  void SetUp() override {
    e.UserSelect(s, EditorPopup::PopPortNbr, 3);
    e.UserText(s, EditorText::T_StartFrame, "0");
  }
};

// The stored interval is the typed one times the group count. There are two slots per clock cycle,
// so 24,576,000 a second: divided by the typed 64 this gives the sample rate of 384 kHz, divided
// by the stored 128 the payload rate of 192 kHz. An empty interval counts as 1.
TEST_F(EditorTest, IntervalAndGroupCountGiveTheRates) {
  struct Case {
    int64_t groupIndex;
    std::string interval;
    int64_t stored;
    std::string sampleRate;
    std::string payloadRate;
  };
  for (const Case& c : {Case{1, "64", 128, "384 kHz", "192 kHz (interval=128)"},
                        Case{0, "64", 64, "384 kHz", "384 kHz (interval=64)"},
                        Case{2, "", 3, "24576 kHz", "8192 kHz (interval=3)"}}) {
    e.UserSelect(s, EditorPopup::PopBlockGroupCount, c.groupIndex);
    e.UserText(s, EditorText::T_SampleInterval, c.interval);
    EXPECT_EQ(Manual().iSampleInterval, c.stored) << c.interval;
    EXPECT_EQ(e.L_SampleRate, c.sampleRate);
    EXPECT_EQ(e.L_PayloadRate, c.payloadRate);
    EXPECT_EQ(e.T_SampleInterval, c.interval);  // an empty field stays empty
  }
}

TEST_F(EditorTest, SampleSizeBelowOneShowsOne) {
  for (const std::string typed : {"", "0", "-5", "abc"}) {
    // A valid 7 goes in first, so that the 1 expected below must come from the typed text and not
    // from the round before.
    e.UserText(s, EditorText::T_SampleSize, "7");
    ASSERT_EQ(Manual().iSampleLength, 7);
    e.UserText(s, EditorText::T_SampleSize, typed);
    EXPECT_EQ(e.T_SampleSize, "1") << typed;
    EXPECT_EQ(Manual().iSampleLength, 1) << typed;
  }
}

// The offset is split at 256: 258 = 1 x 256 + 2 gives block offset 2 and sub-block offset 1.
// Leaving the mode joins them again and clears the sub-block part, so choosing mode 0 a second
// time adds nothing.
TEST_F(EditorTest, OffsetSplitsUnderBlockPerChannelAndJoinsBack) {
  e.UserText(s, EditorText::T_BlockOffset, "258");
  e.UserSelect(s, EditorPopup::PopBlockPackingMode, 1);
  EXPECT_TRUE(e.SubBlockVisible);
  EXPECT_EQ(e.T_BlockOffset, "2");
  EXPECT_EQ(e.T_SubBlockOffset, "1");
  EXPECT_EQ(Manual().iBlockOffset, 2);
  EXPECT_EQ(Manual().iSubBlockOffset, 1);
  for (int pass = 0; pass < 2; ++pass) {  // once more with a sub-block offset of 0
    e.UserSelect(s, EditorPopup::PopBlockPackingMode, 0);
    EXPECT_FALSE(e.SubBlockVisible);
    EXPECT_EQ(e.T_BlockOffset, "258");
    EXPECT_EQ(Manual().iBlockOffset, 258);
    EXPECT_EQ(Manual().iSubBlockOffset, 0);
  }
}

// Popup positions count from 0, so position 2 is 3 channels, with mask 2^3 - 1 = 7.
TEST_F(EditorTest, ChannelsGiveTheMask) {
  for (const auto& [index, mask] : {std::pair{0, 1}, {2, 7}, {3, 15}, {7, 255}}) {
    e.UserSelect(s, EditorPopup::PopActiveChannels, index);
    EXPECT_EQ(Manual().iNbrOfChannels, index + 1);
    EXPECT_EQ(Manual().iPortEnable, mask);
  }
}

TEST_F(EditorTest, PortZeroResetsThePortSettingsAndShowsTheBraReadOuts) {
  e.UserSelect(s, EditorPopup::PopPortFlowMode, 2);
  e.UserSelect(s, EditorPopup::PopBlockPackingMode, 1);
  e.UserSelect(s, EditorPopup::PopActiveChannels, 3);
  e.UserSelect(s, EditorPopup::PopBlockGroupCount, 1);
  e.UserText(s, EditorText::T_SampleInterval, "48");
  // Group count 2 makes the stored interval 96 at this point.
  const std::string payload = e.L_PayloadRate;

  // Port 0 forces one channel, group count 1 and modes 0, and the stored interval drops from 96 to
  // 48 with the group count.
  e.UserSelect(s, EditorPopup::PopPortNbr, 0);
  EXPECT_EQ(s.iDumPortNbr, 0);
  EXPECT_EQ(e.PopPortFlowMode, 0);
  EXPECT_EQ(e.PopBlockPackingMode, 0);
  EXPECT_EQ(e.PopActiveChannels, 0);
  EXPECT_EQ(e.PopBlockGroupCount, 0);
  EXPECT_EQ(Manual().iPortEnable, 1);
  EXPECT_EQ(Manual().iBlockGroupCount, 1);
  EXPECT_FALSE(e.SubBlockVisible);
  EXPECT_TRUE(e.BraVisible);
  EXPECT_EQ(e.L_SR1, kBraBandwidthCaption);
  // One 1-bit slot per interval of 48: 2 slots, no whole byte per frame.
  EXPECT_EQ(e.L_SampleRate, kNotUsableForBra);
  EXPECT_EQ(e.L_BRACapacity, "0 bytes (-10 Data bytes)");

  e.UserSelect(s, EditorPopup::PopPortNbr, 3);
  EXPECT_FALSE(e.BraVisible);
  EXPECT_EQ(e.L_SR1, kSamplingRateCaption);
  // 24,576,000 / 48 = 512 kHz. Returning to an audio port restores the caption and the sample rate
  // but not the earlier popup choices.
  EXPECT_EQ(e.L_SampleRate, "512 kHz");
  EXPECT_NE(e.L_PayloadRate, payload);  // written by the interval under port 0, not by the port change
  const std::string kept = e.L_PayloadRate;
  e.UserSelect(s, EditorPopup::PopPortNbr, 5);
  EXPECT_EQ(e.L_PayloadRate, kept);
}

TEST_F(EditorTest, SubFrameOnAnAudioPortChangesNoReadOut) {
  e.UserSelect(s, EditorPopup::PopPortNbr, 5);
  // The whole editor is copied, so the texts can be compared after the event.
  const StreamDefinitionEditor before = e;
  e.UserSelect(s, EditorPopup::PopHStart, 4);
  EXPECT_EQ(Manual().iHStart, 4);
  EXPECT_EQ(e.L_SampleRate, before.L_SampleRate);
  EXPECT_EQ(e.L_PayloadRate, before.L_PayloadRate);
  EXPECT_EQ(e.L_BRACapacity, before.L_BRACapacity);
  EXPECT_EQ(e.L_SR1, before.L_SR1);
}

TEST_F(EditorTest, StartFrameTakesItsShapeAndAMissingFrameKeepsIt) {
  EXPECT_EQ(e.L_StartShape, "48 x 2");
  EXPECT_EQ(Manual().iFrameRows, 48);
  EXPECT_EQ(Manual().iFrameCols, 2);
  const std::string rate = e.L_SampleRate;
  e.UserText(s, EditorText::T_StartFrame, "20");  // one past the last frame
  // The typed number is stored even though the last frame is 19; shape and rates stay those of the
  // last frame found.
  EXPECT_EQ(Manual().iStartFrame, 20u);
  EXPECT_EQ(e.L_StartShape, "48 x 2");
  EXPECT_EQ(Manual().iFrameRows, 48);
  EXPECT_EQ(e.L_SampleRate, rate);
  // With no frames the clock is unknown too, and the old rate text is left standing.
  s.Capture = std::make_shared<ZelCapture>();  // no capture at all
  e.UserText(s, EditorText::T_StartFrame, "0");
  EXPECT_EQ(e.L_SampleRate, rate);
}

// Position -1, nothing selected, gives group count 0 and so a stored interval of 64 x 0 = 0. The
// rate texts are left as they were, since both would divide by these values.
TEST_F(EditorTest, NoGroupCountNeverDivides) {
  e.UserText(s, EditorText::T_SampleInterval, "64");
  const StreamDefinitionEditor before = e;
  e.UserSelect(s, EditorPopup::PopBlockGroupCount, -1);
  EXPECT_EQ(Manual().iBlockGroupCount, 0);
  EXPECT_EQ(Manual().iSampleInterval, 0);
  EXPECT_EQ(e.L_SampleRate, before.L_SampleRate);
  EXPECT_EQ(e.L_PayloadRate, before.L_PayloadRate);
  e.UserSelect(s, EditorPopup::PopPortNbr, 0);  // BRA read-outs of a definition without a period
  EXPECT_EQ(Manual().iBlockGroupCount, 1);      // port 0 puts group count 1 back
}

// ---- RefreshStreamDef ----

class FillTest : public ::testing::Test {
 protected:
  ZelParserState s = StateWith(ShapeCapture(48, 2, 100, 12288000));
  StreamDefinitionEditor e;
  // The 1 is the number of rows in the list; 0 would end the fill before the row is looked at.
  FillResult Fill(const PortRowCells& row) { return RefreshStreamDef(e, s, 1, row); }
};

// Fields come from the captured stream, converted to popup positions: address 1 is position 0,
// port 3 is position 3 and group count 2 is position 1.
TEST_F(FillTest, FieldsAndReadOutsOfAStream) {
  Stream& stream = AudioStream(*s.Capture, 1, 3, 128, 2);
  // The sample rate shown is this stored value, not one calculated from the clock, which would
  // give 384 kHz. The payload rate is it divided by the group count, 48 / 2 = 24.
  stream.fSampleRate = 48;
  stream.iStartFrame = 5;
  stream.iEndFrame = 60;
  stream.iSampleLength = 16;
  stream.iBlockOffset = 7;
  stream.iHStart = 2;
  stream.iHStop = 9;
  ASSERT_EQ(Fill(Row(1, 3, 0)), FillResult::Filled);
  EXPECT_EQ(e.T_StartFrame, "5");
  EXPECT_EQ(e.T_EndFrame, "60");
  EXPECT_EQ(e.L_StartShape, "48 x 2");
  EXPECT_EQ(e.PopDevAddr, 0);
  EXPECT_EQ(e.PopPortNbr, 3);
  EXPECT_EQ(e.PopBlockGroupCount, 1);
  EXPECT_EQ(e.T_SampleSize, "16");
  EXPECT_EQ(e.T_SampleInterval, "64");
  EXPECT_EQ(e.PopHStart, 2);
  EXPECT_EQ(e.PopHStop, 9);
  EXPECT_EQ(e.T_BlockOffset, "7");
  EXPECT_EQ(e.L_SampleRate, "48 kHz");
  EXPECT_EQ(e.L_PayloadRate, "24 kHz (interval=128)");
  EXPECT_EQ(e.L_SR1, kSamplingRateCaption);
  EXPECT_FALSE(e.BraVisible);
  EXPECT_EQ(s.iDumSlaveAddr, 1);
  EXPECT_EQ(s.iDumPortNbr, 3);
  EXPECT_EQ(s.dumManualStream->iSampleInterval, 128);
  // Filling the editor does not choose a stream; ChooseRow does that.
  EXPECT_EQ(s.iAxSlaveID, -1);  // the chosen stream stays
}

// The stored interval is divided by the group count in whole numbers, so 10 / 4 shows "2". A group
// count of 0 leaves the interval undivided and the payload rate without a value.
TEST_F(FillTest, IntervalShownPerGroup) {
  for (const auto& [interval, group, shown] : {std::tuple{128, 2, "64"}, {10, 4, "2"}, {7, 0, "7"}}) {
    // A fresh capture per round, so that stream 0 of the row is the one just added.
    s.Capture = ShapeCapture(48, 2, 100, 12288000);
    AudioStream(*s.Capture, 1, 3, interval, group);
    ASSERT_EQ(Fill(Row(1, 3, 0)), FillResult::Filled);
    EXPECT_EQ(e.T_SampleInterval, shown);
  }
  EXPECT_EQ(e.L_PayloadRate, std::string(kNoValueText) + " kHz (interval=7)");  // group count 0
}

// Blocks and frames in one repeat of the pattern: 48 x 2 = 96 slots with interval 64 meet at 192
// slots, which is 3 blocks and 2 frames. An interval of 0 has no repeat and shows dashes.
TEST_F(FillTest, SpanOfTheStartFrame) {
  struct Case {
    uint16_t rows;
    uint8_t columns;
    int64_t interval;
    std::string blocks;
    std::string frames;
  };
  for (const Case& c : {Case{48, 2, 64, "3 blocks", "2 frames"}, Case{48, 2, 96, "1 blocks", "1 frames"},
                        Case{50, 4, 50, "4 blocks", "1 frames"}, Case{48, 2, 0, "- blocks", "- frames"}}) {
    s.Capture = ShapeCapture(c.rows, c.columns, 4, 12288000);
    AudioStream(*s.Capture, 1, 3, c.interval, 1, 48, 2);  // the stored shape is not the one used
    ASSERT_EQ(Fill(Row(1, 3, 0)), FillResult::Filled);
    EXPECT_EQ(e.L_XBlocks, c.blocks);
    EXPECT_EQ(e.L_YFrames, c.frames);
  }
}

// Addresses are shifted by one in their popup, 11 to position 10, while port numbers are used as
// they are.
TEST_F(FillTest, AddressesAndPortsAtTheEndsOfTheirPopups) {
  AudioStream(*s.Capture, 11, 14, 64);
  AudioStream(*s.Capture, 1, 1, 64);
  ASSERT_EQ(Fill(Row(11, 14, 0)), FillResult::Filled);
  EXPECT_EQ(e.PopDevAddr, 10);
  EXPECT_EQ(e.PopPortNbr, 14);
  ASSERT_EQ(Fill(Row(1, 1, 0)), FillResult::Filled);
  EXPECT_EQ(e.PopDevAddr, 0);
}

// The order matters: the audio row comes second to show that the read-outs and the caption are
// switched back.
TEST_F(FillTest, BraRowThenAudioRow) {
  Stream& bra = AudioStream(*s.Capture, 2, 0, 48);
  bra.iSampleLength = 48;
  bra.iNbrOfChannels = 2;
  bra.iPortEnable = 3;
  bra.iHStart = 0;
  AudioStream(*s.Capture, 2, 4, 64).fSampleRate = 192;
  ASSERT_EQ(Fill(Row(2, 0, 0, "A", "BRA : 2 data bytes/frame")), FillResult::Filled);
  EXPECT_TRUE(e.BraVisible);
  EXPECT_EQ(e.L_SR1, kBraBandwidthCaption);
  // The stream fills all 96 slots, so 12 bytes, less the 10 that carry no data.
  EXPECT_EQ(e.L_BRACapacity, "12 bytes (2 Data bytes)");
  EXPECT_EQ(e.L_SampleRate, "512 kBps");  // 256,000 frames a second x 2 data bytes
  ASSERT_EQ(Fill(Row(2, 4, 0)), FillResult::Filled);
  EXPECT_FALSE(e.BraVisible);
  EXPECT_EQ(e.L_SR1, kSamplingRateCaption);
  EXPECT_EQ(e.L_SampleRate, "192 kHz");
}

// An empty list is told apart from a failure, even when a valid row is passed. A list with no row
// given, an unknown slave and a stream position outside the port's list all fail before any field
// changes.
TEST_F(FillTest, EmptyListAndBadRows) {
  AudioStream(*s.Capture, 1, 3, 64);
  const StreamDefinitionEditor before = e;
  EXPECT_EQ(RefreshStreamDef(e, s, 0, Row(1, 3, 0)), FillResult::NoRows);
  EXPECT_EQ(RefreshStreamDef(e, s, 1, std::nullopt), FillResult::Failed);
  EXPECT_EQ(Fill(Row(9, 3, 0)), FillResult::Failed);
  EXPECT_EQ(Fill(Row(1, 3, 1)), FillResult::Failed);
  EXPECT_EQ(Fill(Row(1, 3, 200)), FillResult::Failed);
  EXPECT_EQ(e.T_StartFrame, before.T_StartFrame);
  EXPECT_EQ(e.L_XBlocks, before.L_XBlocks);
}

// Frames run from 0 to 99, so 100 is missing. The failure is found only after the manual stream
// has been copied and the start frame shown, so the editor is left partly filled: the copy has
// length 12 while the size field still reads "1".
TEST_F(FillTest, StartFramePastTheCaptureFailsAfterTheCopy) {
  Stream& stream = AudioStream(*s.Capture, 1, 3, 64);
  stream.iStartFrame = 100;
  stream.iSampleLength = 12;
  const std::string blocks = e.L_XBlocks;
  EXPECT_EQ(Fill(Row(1, 3, 0)), FillResult::Failed);
  EXPECT_EQ(e.T_StartFrame, "100");
  EXPECT_EQ(s.dumManualStream->iSampleLength, 12);
  EXPECT_EQ(e.T_SampleSize, "1");
  EXPECT_EQ(e.L_XBlocks, blocks);
}

// ---- The port list ----

TEST(PortListHandlersTest, ArrowRows) {
  struct Case {
    int64_t selected, count;
    bool up;
    int64_t row;
  };
  for (const Case& c : {Case{-1, 0, false, -1}, Case{-1, 0, true, -1}, Case{-1, 5, false, 0}, Case{-1, 5, true, 0},
                        Case{0, 5, true, 0}, Case{4, 5, false, 4}, Case{2, 5, true, 1}, Case{2, 5, false, 3}}) {
    EXPECT_EQ(ArrowRow(c.selected, c.count, c.up), c.row) << c.selected << " " << c.count << " " << c.up;
  }
}

// A manual row switches the editor to updating and locks the address popup, since an update keeps
// the stream's place; an analysed row switches it back.
TEST(PortListHandlersTest, ClickChoosesTheStreamAndTheMode) {
  ZelParserState s = StateWith(ShapeCapture(48, 2, 4, 48000));
  AudioStream(*s.Capture, 3, 1, 64);
  AudioStream(*s.Capture, 3, 1, 64).Mode = 1;
  StreamDefinitionEditor e;
  ChooseRow(e, s, Row(3, 1, 1, "M"));
  EXPECT_EQ(e.B_CreateNewStream, kUpdateStreamCaption);
  EXPECT_FALSE(e.PopDevAddrEnabled);
  // Address 3 is resolved to position 0 in the device list, and the stream position is taken over
  // from the row.
  EXPECT_EQ((PortStreamRef{s.iAxSlaveID, s.iAxPortID, s.iAxStreamID}), (PortStreamRef{0, 0, 1}));
  ChooseRow(e, s, Row(3, 1, 0, "A"));
  EXPECT_EQ(e.B_CreateNewStream, kCreateStreamCaption);
  EXPECT_TRUE(e.PopDevAddrEnabled);
  ChooseRow(e, s, Row(4, 1, 0));  // no such slave: stored as resolved
  // Slave and port are not found and become -1, but the stream position stays 0, so code using
  // these indices has to look at all three.
  EXPECT_EQ((PortStreamRef{s.iAxSlaveID, s.iAxPortID, s.iAxStreamID}), (PortStreamRef{-1, -1, 0}));
  ForgetChosenStream(s);
  EXPECT_EQ(s.iAxStreamID, -1);
}

// Only manual streams can be removed. Two sets of indices point into the lists, the chosen stream
// and the BRA stream, and a removal has to correct both.
TEST(PortListHandlersTest, RemovingKeepsTheChosenStreamsRight) {
  ZelParserState s = StateWith(ShapeCapture(48, 2, 4, 48000));
  for (int k = 0; k < 4; ++k) AudioStream(*s.Capture, 3, 0, 64).Mode = k == 0 ? 0 : 1;
  AudioStream(*s.Capture, 3, 2, 64).Mode = 1;
  StreamDefinitionEditor e;
  e.SetMode(true);
  auto& streams = s.Capture->CapturedDevices[0]->Ports[0]->Streams;
  // Remembered by pointer, to prove after the removal that position 2 holds the stream that was at
  // position 3.
  const Stream* third = streams[3].get();

  EXPECT_FALSE(RemoveRowStream(e, s, Row(3, 0, 0, "A")));  // found by the analysis: stays
  EXPECT_FALSE(RemoveRowStream(e, s, Row(3, 0, 9, "M")));  // no such stream
  EXPECT_EQ(streams.size(), 4u);
  EXPECT_EQ(e.B_CreateNewStream, kUpdateStreamCaption);

  s.iAxSlaveID = 0, s.iAxPortID = 0, s.iAxStreamID = 3;   // after the removed one: moves down
  s.iBraSlaveID = 0, s.iBraPortID = 0, s.iBraStreamID = 2;  // the removed one: none
  ASSERT_TRUE(RemoveRowStream(e, s, Row(3, 0, 2, "M")));
  EXPECT_EQ(streams.size(), 3u);
  EXPECT_EQ(streams[2].get(), third);
  // A removal puts the editor back to creating, as the stream it was updating may be gone.
  EXPECT_EQ(e.B_CreateNewStream, kCreateStreamCaption);
  EXPECT_EQ((PortStreamRef{s.iAxSlaveID, s.iAxPortID, s.iAxStreamID}), (PortStreamRef{0, 0, 2}));
  EXPECT_EQ((PortStreamRef{s.iBraSlaveID, s.iBraPortID, s.iBraStreamID}), (PortStreamRef{-1, -1, -1}));

  ASSERT_TRUE(RemoveRowStream(e, s, Row(3, 2, 0, "M")));  // another port: the chosen one stays
  EXPECT_EQ((PortStreamRef{s.iAxSlaveID, s.iAxPortID, s.iAxStreamID}), (PortStreamRef{0, 0, 2}));
  // Position 2 now names the stream that moved down, which is the chosen one, so its indices are
  // cleared.
  ASSERT_TRUE(RemoveRowStream(e, s, Row(3, 0, 2, "M")));  // the chosen one
  EXPECT_EQ((PortStreamRef{s.iAxSlaveID, s.iAxPortID, s.iAxStreamID}), (PortStreamRef{-1, -1, -1}));
}

// A row of port 0 offers no stream content, while an audio row offers both items. The chosen
// item's text is then mapped to exactly one of the two actions.
TEST(PortListHandlersTest, ContextMenu) {
  using Items = std::vector<std::string>;
  EXPECT_EQ(PortListMenuItems(Row(1, 0, 0, "A", "BRA : 3 data bytes/frame")), (Items{kAddToLibraryItem}));
  EXPECT_EQ(PortListMenuItems(Row(1, 2, 0, "A", "Audio : 2 channels")),
            (Items{kAddToLibraryItem, kShowStreamContentItem}));
  EXPECT_EQ(PortListMenuItems(std::nullopt), Items{});  // below the rows: no menu
  const PortListMenuAction show = PortListMenuActionOf(kShowStreamContentItem);
  const PortListMenuAction add = PortListMenuActionOf(kAddToLibraryItem);
  EXPECT_TRUE(show.show);
  EXPECT_FALSE(show.add);
  EXPECT_TRUE(add.add);
  EXPECT_FALSE(add.show);
}

}  // namespace
}  // namespace corvalis
