/*
 * Pins the captions, table texts, list items and small computed numbers that the stream viewer
 * shows, by calling free functions and comparing their results with literal values. StreamInfoOf
 * turns whole records, a flow mode and the viewer's rate into one bundle of texts, while the other
 * functions work from bare numbers and flags. The tests share no state, so they can run in any
 * order. Spacing, punctuation and letter case are compared exactly, so a change of wording in the
 * functions has to be repeated here.
 */
#include "core/streamview/stream_view_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalis {
namespace {

// One row of inputs and the results expected from them. Rows are filled by position: the four
// numbers go in, the three strings and the flag come out, so a field added in the middle means
// editing the rows too.
struct InfoCase {
  int64_t sampleLength, channels, groups, flowMode;
  std::string blockSize, sampleSize, sampleRateCaption;
  bool readOnly;
};

TEST(StreamInfoTexts, BlockSizeSampleSizeCaptionAndFieldFollowTheKindAndTheFlowMode) {
  // Block size is sample length x channels x groups, plus 2 flow bits when the flow mode is
  // positive: 24 x 2 x 1 = 48 becomes 50, and 16 x 8 x 2 = 256 becomes 258. The 2 bits are added
  // once per block, not once per group.
  const std::vector<InfoCase> cases = {
      {24, 2, 1, 0, "Block Size : 48 bits", "Sample Size : 24 bits", "Sample Rate :", true},
      {24, 2, 1, 1, "Block Size : 50 bits", "Sample Size : 24 bits", "Sample Rate :", false},
      {24, 2, 1, 2, "Block Size : 50 bits", "Sample Size : 24 bits", "Sample Rate :", false},
      {16, 8, 2, 0, "Block Size : 256 bits", "Sample Size : 16 bits", "Sample Rate :", true},
      {16, 8, 2, 3, "Block Size : 258 bits", "Sample Size : 16 bits", "Sample Rate :", false},
      // PDM: no flow bits whatever the flow mode; the field still becomes editable.
      {1, 4, 1, 0, "Block Size : 4 bits", "Sample Size : 1 bit", "Bit Rate :", true},
      {1, 4, 1, 1, "Block Size : 4 bits", "Sample Size : 1 bit", "Bit Rate :", false},
      // A sample length of 0 is shown as PDM.
      {0, 2, 1, 0, "Block Size : 0 bits", "Sample Size : 0 bit", "Bit Rate :", true},
      // A negative flow mode makes the field editable but adds no flow bits.
      {24, 2, 1, -1, "Block Size : 48 bits", "Sample Size : 24 bits", "Sample Rate :", false},
  };
  for (const InfoCase& c : cases) {
    Device device;
    DataPort port;
    Stream stream;
    stream.iSampleLength = c.sampleLength;
    stream.iNbrOfChannels = c.channels;
    stream.iBlockGroupCount = c.groups;
    // 705.6 differs from the 48.0 passed below, so the checks can tell which of the two rates a
    // text was taken from.
    stream.fSampleRate = 705.6;
    const StreamInfoTexts t = StreamInfoOf(device, port, stream, c.flowMode, 48.0);
    // A failed EXPECT does not stop the loop, so the trace is what tells which row a failure
    // belongs to.
    SCOPED_TRACE(c.blockSize + " flow " + std::to_string(c.flowMode));
    EXPECT_EQ(t.L_BlockSize, c.blockSize);
    EXPECT_EQ(t.L_SampleSize, c.sampleSize);
    EXPECT_EQ(t.L_SampleRate, c.sampleRateCaption);
    EXPECT_EQ(t.T_SampleRateReadOnly, c.readOnly);
    EXPECT_EQ(t.L_ChannelRate, "Channel Rate : 705.6 kHz");
    // PCM shows the viewer's sample rate, PDM the stream's channel rate.
    EXPECT_EQ(t.T_SampleRate, c.sampleLength > 1 ? "48" : "705.6");
  }
}

// Each ID field becomes two upper-case hex digits, in the order 0 to 5: 0, 5, 0xAB, 0x10, 0xFF, 1
// reads 00 05 AB 10 FF 01. Without the zero padding, small values would shift the digits after
// them.
TEST(StreamInfoTexts, AddressPortDeviceIdAndColourComeFromTheRecords) {
  Device device;
  device.Address = 11;
  device.SCP_DevID_0 = 0;
  device.SCP_DevID_1 = 5;
  device.SCP_DevID_2 = 0xAB;
  device.SCP_DevID_3 = 0x10;
  device.SCP_DevID_4 = 0xFF;
  device.SCP_DevID_5 = 1;
  DataPort port;
  port.Number = 3;
  Stream stream;
  // More than 1 bit means PCM, so the sample rate field takes the 44.1 argument and the stream's
  // own 48 shows up only in the channel rate.
  stream.iSampleLength = 16;
  stream.fSampleRate = 48;
  stream.SlotColor = 0x12AB34;
  const StreamInfoTexts t = StreamInfoOf(device, port, stream, 0, 44.1);
  EXPECT_EQ(t.L_SlaveAddr, "Slave : 11");
  EXPECT_EQ(t.L_PortNbr, "Data Port : 3");
  EXPECT_EQ(t.L_SlaveEA, "(0x0005AB10FF01)");
  EXPECT_EQ(t.L_ChannelRate, "Channel Rate : 48 kHz");
  EXPECT_EQ(t.T_SampleRate, "44.1");
  EXPECT_EQ(t.StreamColor, 0x12AB34u);
}

// The count is height over row height, rounded down: 419 / 17 = 24.6 gives 24. A row height of 0
// has to give 0 rows instead of a division by zero, and a negative height must not give a negative
// count.
TEST(SampleTablePage, ThePageHoldsTheWholeRowsOfItsRowsArea) {
  struct Case {
    double height, rowHeight;
    int64_t rows;
  };
  for (const Case& c : std::vector<Case>{{400, 20, 20},
                                         {473, 20, 23},  // the last 13 pixels hold no half row
                                         {419, 17, 24},
                                         {20, 20, 1},  // exactly one row
                                         {19, 20, 0},  // less than one row: none
                                         {0, 20, 0},
                                         {-5, 20, 0},
                                         {400, 0, 0}})
    EXPECT_EQ(SamplePageRows(c.height, c.rowHeight), c.rows) << c.height << " / " << c.rowHeight;
}

// Bit 1 of the flow value shows as R in the first place and bit 0 as T in the second; a clear bit
// shows as a dash.
TEST(SampleTablePage, FlowAndWordTexts) {
  EXPECT_EQ(FlowText(0), "--");
  EXPECT_EQ(FlowText(1), "-T");
  EXPECT_EQ(FlowText(2), "R-");
  EXPECT_EQ(FlowText(3), "RT");
  struct Case {
    int32_t word;
    const char* pcm;
    const char* pdm;
  };
  // Words print as their unsigned 32-bit pattern without leading zeros, so -1 reads as eight F
  // digits and not as a minus sign. The flag only drops the 0x prefix.
  for (const Case& c : std::vector<Case>{{0, "0x0", "0"},
                                         {0x123456, "0x123456", "123456"},
                                         {-1, "0xFFFFFFFF", "FFFFFFFF"},
                                         {INT32_MIN, "0x80000000", "80000000"},
                                         {255, "0xFF", "FF"}}) {
    EXPECT_EQ(WordText(c.word, false), c.pcm);
    EXPECT_EQ(WordText(c.word, true), c.pdm);
  }
}

// Bit n of the mask adds the heading of channel n + 1 after two fixed columns: 5 is binary 101,
// hence channels 1 and 3. The width list takes no mask and holds ten entries, the two fixed
// columns and eight channels.
TEST(SampleTablePage, HeadingsFollowTheMaskAndWidthsTheKind) {
  EXPECT_EQ(SampleTableHeadings(5), (std::vector<std::string>{"Block ID", "RT", "Ch 1", "Ch 3"}));
  EXPECT_EQ(SampleTableHeadings(0x80), (std::vector<std::string>{"Block ID", "RT", "Ch 8"}));
  EXPECT_EQ(SampleTableHeadings(0).size(), 2u);
  EXPECT_STREQ(SampleTableWidths(true), "80,30,74,74,74,74,74,74,74,74");
  EXPECT_STREQ(SampleTableWidths(false), "80,30,36,36,36,36,36,36,36,36");
}

// Codes outside the known range give no value at all rather than an empty string, so a caller has
// to test the result before using it.
TEST(ViewerLabels, TestModeActivityAndErrorTexts) {
  EXPECT_FALSE(TestModeText(0));
  EXPECT_EQ(TestModeText(1), "PRBS Test Mode enabled");
  EXPECT_EQ(TestModeText(2), "Static0 Test Mode enabled");
  EXPECT_EQ(TestModeText(3), "Static1 Test Mode enabled");
  EXPECT_FALSE(TestModeText(4));
  const std::vector<std::string> texts = {
      "PCM Sample Processing...",           "PDM Bits Extraction...",
      "PDM Sample Processing...",           "PDM Sample Decimation...",
      "Verify PRBS pattern integrity...",   "Verify Static0 pattern integrity...",
      "Verify Static1 pattern integrity..."};
  for (int code = 1; code <= 7; ++code) {
    EXPECT_EQ(ActivityText(code), texts[code - 1]);
    // With the second argument true, only PDM sample processing (3) and decimation (4) still have
    // a text.
    EXPECT_EQ(ActivityText(code, true).has_value(), code == 3 || code == 4) << code;
  }
  EXPECT_FALSE(ActivityText(0));
  EXPECT_FALSE(ActivityText(8));
  // An entry packs its place as block x 8 + channel index: 42 = 5 x 8 + 2. The channel is shown
  // counting from 1, hence 3, while the block is shown as stored.
  EXPECT_EQ(ErrorEntryText(42), "Data Block 5, Channel 3");
  EXPECT_EQ(ErrorEntryText(12 * 8 + 1), "Data Block 12, Channel 2");
  EXPECT_EQ(ErrorCountText(3), "Number of meaningful errors: 3");
}

TEST(FftSizeList, SizesFollowTheSampleCountAndTheKind) {
  // Checks that "Auto" leads the list and returns the rest. ASSERT cannot be used in a lambda that
  // returns a value, so the emptiness test is repeated to keep front() and erase() off an empty
  // list.
  auto sizes = [](std::vector<std::string> items) {
    EXPECT_FALSE(items.empty());
    if (!items.empty()) {
      EXPECT_EQ(items.front(), "Auto");
      items.erase(items.begin());
    }
    return items;
  };
  // PCM sizes are the powers of two from 256 up to the sample count, capped at 16384. With 16383
  // samples, one short, the last size drops out.
  const std::vector<std::string> pcm256to16384 = {"256", "512", "1024", "2048", "4096", "8192", "16384"};
  EXPECT_EQ(sizes(FftSizeItems(16384, false)), pcm256to16384);
  EXPECT_EQ(sizes(FftSizeItems(16383, false)),
            (std::vector<std::string>{"256", "512", "1024", "2048", "4096", "8192"}));
  EXPECT_EQ(sizes(FftSizeItems(1000000, false)), pcm256to16384);
  // Below the smallest regular size the list still offers one entry, the largest power of two that
  // fits: 64 for 100 samples.
  EXPECT_EQ(sizes(FftSizeItems(100, false)), (std::vector<std::string>{"64"}));
  // PDM sizes start at 4096 and stop at 262144, although 1048576 samples would hold larger ones.
  EXPECT_EQ(sizes(FftSizeItems(int64_t{1} << 20, true)),
            (std::vector<std::string>{"4096", "8192", "16384", "32768", "65536", "131072", "262144"}));
  EXPECT_EQ(sizes(FftSizeItems(int64_t{1} << 14, false)), pcm256to16384);
  EXPECT_EQ(sizes(FftSizeItems(1, false)), (std::vector<std::string>{"1"}));
  // No samples: "Auto" alone.
  EXPECT_EQ(FftSizeItems(0, false), (std::vector<std::string>{"Auto"}));
  EXPECT_EQ(FftSizeItems(0, true), (std::vector<std::string>{"Auto"}));
}

// 16 x 48 = 768 slots at two slots per clock cycle last 768 / 24576000 s, or 31.25 microseconds. A
// frequency of 0 gives 0 instead of a division by zero.
TEST(FrameDuration, SlotsOverTwiceTheBusFrequencyAndZeroWithoutOne) {
  EXPECT_DOUBLE_EQ(FrameDurationOf(16, 48, 12288000), 768.0 / 24576000.0);
  EXPECT_EQ(FrameDurationOf(16, 48, 0), 0.0);
  // The slot count is taken as 16 bits: 16 x 4096 wraps to 0.
  EXPECT_EQ(FrameDurationOf(16, 4096, 12288000), 0.0);
}

}  // namespace
}  // namespace corvalis
