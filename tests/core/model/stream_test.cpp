/*
 * Checks how a Stream turns its transport fields into a payload map and then into frame words, and
 * how stream definitions are copied and compared. BuildPayloadDataBlock fills iBitMap with one
 * code per payload position; BuildChannel rebuilds that map itself and then writes descriptors
 * into the caller's word array. The build tests set fields first, run the build and then compare
 * the result, including places that must stay empty. The copy and compare tests start from
 * FilledSource, whose values differ from the defaults so that a field left out of a copy shows.
 */
#include "core/model/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace corvalis {
namespace {

// Products and sums with this value overflow int64_t, which is undefined for signed numbers, so it
// checks that sizes are limited before they are calculated.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

constexpr size_t kMapEntries = Stream::kBitMapEntries;

// The codes of the first `count` map positions, those beyond the map
// included (they read as empty).
std::vector<uint8_t> MapPrefix(const Stream& stream, size_t count) {
  std::vector<uint8_t> codes;
  for (size_t p = 0; p < count; ++p) codes.push_back(stream.MapAt(static_cast<int64_t>(p)));
  return codes;
}

// Counts in the stored vector and not through MapAt, so that a stray code left behind iBitMapSize
// is found too.
size_t NonZeroEntries(const Stream& stream) {
  size_t n = 0;
  for (uint8_t code : stream.iBitMap) n += (code != 0);
  return n;
}

TEST(StreamTest, NewRecordsHaveTheirDefaults) {
  Stream s;
  EXPECT_EQ(s.iSampleInterval, 1);
  EXPECT_EQ(s.iSampleLength, 1);
  EXPECT_EQ(s.iBlockGroupCount, 1);
  EXPECT_EQ(s.iPortEnable, 1);
  EXPECT_EQ(s.iHStart, 1);
  EXPECT_EQ(s.iHStop, 1);
  EXPECT_EQ(s.SlotColor, 0xFFA0A0u);
  // No payload map until one is built: a new stream costs no map memory.
  EXPECT_TRUE(s.iBitMap.empty());
  EXPECT_EQ(s.iBitMap.capacity(), 0u);
  EXPECT_EQ(s.iBitMapSize, 0);
  // The positions lie on both sides of each limit: -1 is below the map, 65536 is the last position
  // a full map can hold and 65537 is the first beyond it. With no map stored, each must read as
  // empty without an access to the vector.
  for (int64_t p : {int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{65536}, int64_t{65537}, kMax}) {
    EXPECT_EQ(s.MapAt(p), kPayloadEmpty) << p;
  }
  EXPECT_EQ(s.iChannels.size(), 9u);
  EXPECT_EQ(s.iFrameBits, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(s.Enable, 0);
  EXPECT_TRUE(s.BRABlocks.empty());

  StreamCollection set;
  EXPECT_TRUE(set.DataStream.empty());
  EXPECT_EQ(set.iNumberOfStream, 0);
  EXPECT_EQ(set.iBusFrequency, 0);
  EXPECT_EQ(set.iFrameRows, 0);
  EXPECT_EQ(set.iFrameColumns, 0);
  EXPECT_EQ(set.fFrameRate, 0.0);
}

// ---------------------------------------------------------------------------
// Payload map

struct PayloadCase {
  const char* label;
  int64_t mask, sampleLength, groupCount, packing, flowMode, subBlockOffset;
  int64_t expectedSize;
  // Channel numbers count from 1, so mask bit 0 is channel 1. Just the first iNbrOfChannels
  // entries of iChannels are compared with this list.
  std::vector<int64_t> expectedChannels;
  std::vector<uint8_t> expectedMap;  // the whole map; every later position reads 0
};

// Two layouts are covered. With packing mode 0 each group holds iSampleLength positions per
// enabled channel, coded channel + 16 * group, with groups counted from 0. With the non-zero
// packing values each channel gets one block of sample positions followed by iSubBlockOffset
// zeros, and the group count plays no part. A non-zero flow mode puts two positions of code 9 in
// front in either layout.
TEST(StreamPayloadTest, BuildsPayloadMapFromTransportFields) {
  // In the first case 2 flow positions + 2 groups * 2 channels * 2 bits make 10, and channel 3 in
  // the second group has code 3 + 16 = 19. In the last case 2 + 2 channels * (1 bit + 2 zeros)
  // make 8, in spite of a group count of 9. Codes are bytes: channel 8 in the seventeenth group
  // would be 8 + 16 * 16 = 264 and is stored as 8.
  const PayloadCase cases[] = {
      {"ports 1+3, two groups, flow", 0b101, 2, 2, 0, 1, 0, 10, {1, 3}, {9, 9, 1, 1, 3, 3, 17, 17, 19, 19}},
      {"block per channel, sub-block 1", 0b11, 2, 1, 1, 0, 1, 6, {1, 2}, {1, 1, 0, 2, 2, 0}},
      {"no channels", 0, 4, 1, 0, 0, 0, 0, {}, {}},
      {"no channels with flow control", 0, 4, 1, 0, 3, 0, 2, {}, {9, 9}},
      {"only mask bits 0 to 7 count", 0x1F0, 1, 1, 0, 0, 0, 4, {5, 6, 7, 8}, {5, 6, 7, 8}},
      {"four groups", 0b1, 1, 4, 0, 0, 0, 4, {1}, {1, 17, 33, 49}},
      {"group codes wrap modulo 256",
       0x80,
       1,
       17,
       0,
       0,
       0,
       17,
       {8},
       {8, 24, 40, 56, 72, 88, 104, 120, 136, 152, 168, 184, 200, 216, 232, 248, 8}},
      {"block per channel, flow, any packing value",
       0b1001,
       1,
       9,
       7,
       2,
       2,
       8,
       {1, 4},
       {9, 9, 1, 0, 0, 4, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Stream s;
    s.iPortEnable = c.mask;
    s.iSampleLength = c.sampleLength;
    s.iBlockGroupCount = c.groupCount;
    s.iBlockPackingMode = c.packing;
    s.iPortFlowMode = c.flowMode;
    s.iSubBlockOffset = c.subBlockOffset;
    s.BuildPayloadDataBlock();
    EXPECT_EQ(s.iBitMapSize, c.expectedSize);
    // This has to be an ASSERT, because the loop below uses the expected count to index iChannels.
    ASSERT_EQ(s.iNbrOfChannels, static_cast<int64_t>(c.expectedChannels.size()));
    for (size_t k = 0; k < c.expectedChannels.size(); ++k) EXPECT_EQ(s.iChannels[k], c.expectedChannels[k]);
    EXPECT_EQ(s.iBitMap, c.expectedMap);
    EXPECT_EQ(MapPrefix(s, c.expectedMap.size()), c.expectedMap);
    EXPECT_EQ(s.MapAt(static_cast<int64_t>(c.expectedMap.size())), kPayloadEmpty);
    size_t nonZeroExpected = 0;
    for (uint8_t code : c.expectedMap) nonZeroExpected += (code != 0);
    EXPECT_EQ(NonZeroEntries(s), nonZeroExpected) << "entries beyond the payload must be 0";
  }
}

TEST(StreamPayloadTest, RebuildClearsEntriesOfTheEarlierMap) {
  Stream s;
  s.iPortEnable = 0xFF;
  s.iSampleLength = 24;
  s.BuildPayloadDataBlock();
  // All eight channels with 24 bits each give 8 * 24 = 192 codes. The next definition is much
  // shorter, so codes kept from this one would be counted below.
  EXPECT_EQ(NonZeroEntries(s), 192u);
  EXPECT_EQ(s.iBitMap.size(), 192u);
  s.iPortEnable = 0b10;
  s.iSampleLength = 1;
  s.BuildPayloadDataBlock();
  EXPECT_EQ(s.iBitMapSize, 1);
  EXPECT_EQ(s.iBitMap, (std::vector<uint8_t>{2}));
  EXPECT_EQ(s.MapAt(1), kPayloadEmpty);
  EXPECT_EQ(NonZeroEntries(s), 1u);
  // A stream that places nothing is left with an empty map.
  s.iPortEnable = 0;
  s.BuildPayloadDataBlock();
  EXPECT_TRUE(s.iBitMap.empty());
}

// The stored map stops at kMapEntries positions whatever the fields ask for. Values below zero act
// as zero, so they add no positions.
TEST(StreamPayloadTest, PayloadBeyondTheMapIsCutNotWrittenOutside) {
  struct Case {
    const char* label;
    int64_t mask, sampleLength, groupCount, packing, subBlockOffset;
    size_t expectedNonZero;
    size_t expectedMapEntries;  // positions placed, zero-filled sub-blocks included
  };
  // With the huge sub-block offset, channel 1 places 3 codes, its zeros fill the map to the end
  // and channel 2 gets no position: 3 codes in a full map. With offset -1 the two blocks of 2 bits
  // follow each other directly, which makes 4. With sample length 0 and a huge group count nothing
  // is placed, and the build must find that out without stepping through the groups one by one, or
  // the test would hardly end.
  const Case cases[] = {
      {"one long sample", 0b1, 70000, 1, 0, 0, 65537, kMapEntries},
      {"huge sample length and group count", 0xFF, kMax, kMax, 0, 0, 65537, kMapEntries},
      {"huge group count", 0b1, 1, kMax, 0, 0, 65537, kMapEntries},
      {"huge sub-block offset", 0b11, 3, 1, 1, kMax, 3, kMapEntries},
      {"negative sample length", 0b1, -5, 1, 0, 0, 0, 0},
      {"negative group count", 0b1, 2, -3, 0, 0, 0, 0},
      {"zero sample length, huge group count", 0b1, 0, kMax, 0, 0, 0, 0},
      {"negative sub-block offset", 0b11, 2, 1, 1, -1, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Stream s;
    s.iPortEnable = c.mask;
    s.iSampleLength = c.sampleLength;
    s.iBlockGroupCount = c.groupCount;
    s.iBlockPackingMode = c.packing;
    s.iSubBlockOffset = c.subBlockOffset;
    s.BuildPayloadDataBlock();
    EXPECT_EQ(NonZeroEntries(s), c.expectedNonZero);
    EXPECT_EQ(s.iBitMap.size(), c.expectedMapEntries);
    EXPECT_LE(s.iBitMap.size(), kMapEntries);
    EXPECT_EQ(s.MapAt(static_cast<int64_t>(kMapEntries)), kPayloadEmpty);
  }
  // The size still tells the whole payload, saturated rather than wrapped.
  Stream s;
  // Here iBitMapSize and the vector part ways: 70000 sample bits + 2 flow positions give 70002,
  // while the vector stops at its limit. Code that walks the map must therefore not take
  // iBitMapSize as the vector's length.
  s.iPortEnable = 0b1;
  s.iSampleLength = 70000;
  s.iPortFlowMode = 1;
  s.BuildPayloadDataBlock();
  EXPECT_EQ(s.iBitMapSize, 70002);
  EXPECT_EQ(s.iBitMap.size(), kMapEntries);
  s.iSampleLength = kMax;
  s.iBlockGroupCount = kMax;
  s.BuildPayloadDataBlock();
  EXPECT_EQ(s.iBitMapSize, kMax);
}

// ---------------------------------------------------------------------------
// Slot descriptors

// The stream of the worked example: 4 columns x 2 rows, one window per row.
Stream ExampleStream() {
  Stream s;
  // An interval of 4 slots equals one row of 4 columns, and HStart 1 to HStop 3, both included,
  // leave three usable slots in each row for a payload of 2 bits.
  s.iSampleInterval = 4;
  s.iSampleLength = 2;
  s.iPortEnable = 1;
  s.iHStart = 1;
  s.iHStop = 3;
  s.ID = 5;
  return s;
}

// One build of a single stream. The words are compared as a whole, so a slot that should have been
// left alone counts as much as one that should be written.
struct ChannelCase {
  const char* label;
  std::function<void(Stream&)> setup;  // applied to ExampleStream()
  int64_t columns, rows;
  std::vector<uint32_t> words;     // frame words before the build
  std::vector<uint32_t> expected;  // after
};

// A descriptor holds the payload code in bits 0 to 5, 0x40 on the first position of a sample, 0x80
// on the last, the stream ID in bits 8 to 14, 0x8000 for a collision and the index of the sample
// window from bit 16 up. A word of 0 is a free slot.
TEST(StreamBuildChannelTest, PlacesSlotDescriptors) {
  const std::vector<uint32_t> zero8(8, 0);
  // In the worked example column 1 takes map position 0: 0x500 for ID 5 + 0x40 + code 1 = 0x541.
  // Column 2 ends the sample as 0x581, and column 3 is usable but the payload is over. The second
  // row is sample window 1, which adds 0x10000. In the collision case the new descriptor replaces
  // 0x1234 and is marked, giving 0x8541, while 0xABCD stays because nothing is placed in its slot.
  const ChannelCase cases[] = {
      {"worked example", [](Stream&) {}, 4, 2, zero8, {0, 0x541, 0x581, 0, 0, 0x10541, 0x10581, 0}},
      {"collision with another stream's word",
       [](Stream&) {},
       4,
       2,
       {0, 0x1234, 0, 0xABCD, 0, 0, 0, 0},
       {0, 0x541 | 0x8000, 0x581, 0xABCD, 0, 0x10541, 0x10581, 0}},
      {"channel mask 0 with flow control places only the flow bits",
       [](Stream& s) {
         // With no channel the payload is just the two flow positions, coded 9. ID 0 keeps the ID
         // bits clear, so the words are 9 + 0x40 = 0x49 and 9 + 0x80 = 0x89.
         s.iPortEnable = 0;
         s.iPortFlowMode = 1;
         s.iHStart = 0;
         s.ID = 0;
       },
       4,
       2,
       zero8,
       {0x49, 0x89, 0, 0, 0x10049, 0x10089, 0, 0}},
      {"block offset covering the window's share places nothing", [](Stream& s) { s.iBlockOffset = 3; }, 4, 2,
       zero8, zero8},
      {"block offset skips in-window slots",
       [](Stream& s) { s.iBlockOffset = 1; },
       4,
       2,
       zero8,
       {0, 0, 0x541, 0x581, 0, 0, 0x10541, 0x10581}},
      {"HStart above HStop places nothing",
       [](Stream& s) {
         s.iHStart = 3;
         s.iHStop = 2;
       },
       4, 2, zero8, zero8},
      {"payload longer than the window is cut; next window restarts",
       [](Stream& s) {
         // Two slots per sample window cannot take four bits. Positions 0 and 1 give 0x41 and
         // 0x01, and 0x80 does not appear because position 3 is not reached. The next window
         // starts again at position 0; it does not go on from 2.
         s.iSampleInterval = 2;
         s.iSampleLength = 4;
         s.iHStart = 0;
         s.ID = 0;
       },
       2,
       2,
       {0, 0, 0, 0},
       {0x41, 0x01, 0x10041, 0x10001}},
      {"sample interval 0: every in-window slot opens a window",
       [](Stream& s) {
         // Zero cannot serve as a divisor, so it needs a rule of its own: each slot starts a
         // window and takes position 0 only. The sample has 2 bits, so no slot carries 0x80.
         s.iSampleInterval = 0;
         s.iHStart = 0;
         s.ID = 0;
       },
       3,
       1,
       {0, 0, 0},
       {0x41, 0x10041, 0x20041}},
      {"windows run on across rows and frames",
       [](Stream& s) {
         // The three-slot windows do not fit the two-column rows: window 0 takes the first row and
         // one slot of the second. The window position and index therefore have to be carried from
         // row to row and not restarted.
         s.iSampleInterval = 3;
         s.iSampleLength = 3;
         s.iHStart = 0;
         s.ID = 1;
       },
       2,
       3,
       std::vector<uint32_t>(6, 0),
       {0x141, 0x101, 0x181, 0x10141, 0x10101, 0x10181}},
      {"only 7 bits of the ID are kept",
       [](Stream& s) { s.ID = 0xFF; },
       4,
       1,
       {0, 0, 0, 0},
       {0, 0x7F41, 0x7F81, 0}},
      {"group codes above 63 keep to the code bits",
       [](Stream& s) {
         // The five groups have the codes 1, 17, 33, 49 and 65. Only six bits fit in the word, so
         // 65 becomes 1 and does not spill into the 0x40 mark. One-bit samples are first and last
         // at once, hence 0xC0 in each word.
         s.iSampleInterval = 5;
         s.iSampleLength = 1;
         s.iBlockGroupCount = 5;
         s.iHStart = 0;
         s.iHStop = 4;
         s.ID = 0;
       },
       5,
       1,
       std::vector<uint32_t>(5, 0),
       {0xC1, 0xD1, 0xE1, 0xF1, 0xC1}},
      {"flow bits then channel samples",
       [](Stream& s) {
         // Two flow positions, two bits of channel 1 and two of channel 2 fill six of the eight
         // slots. Each pair has its own first and last mark.
         s.iSampleInterval = 8;
         s.iPortEnable = 0b11;
         s.iPortFlowMode = 2;
         s.iHStart = 0;
         s.iHStop = 7;
         s.ID = 2;
       },
       8,
       1,
       zero8,
       {0x249, 0x289, 0x241, 0x281, 0x242, 0x282, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Stream s = ExampleStream();
    c.setup(s);
    std::vector<uint32_t> words = c.words;
    std::vector<uint32_t>& result = s.BuildChannel(words, c.columns, c.rows);
    // The caller's vector is changed in place and handed back by reference, so streams can be
    // built one after the other into the same frame.
    EXPECT_EQ(&result, &words);
    EXPECT_EQ(words, c.expected);
  }
}

// The build does not know its own words from those of another stream: what is already in a slot
// counts as a collision. A frame must be zeroed before its streams are built into it again.
TEST(StreamBuildChannelTest, BuildingTwiceMarksEveryPlacedSlotAsCollision) {
  Stream s = ExampleStream();
  std::vector<uint32_t> words(8, 0);
  s.BuildChannel(words, 4, 2);
  const std::vector<uint32_t> once = words;
  s.BuildChannel(words, 4, 2);
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i], once[i] == 0 ? 0u : (once[i] | 0x8000u)) << "slot " << i;
  }
}

TEST(StreamBuildChannelTest, BuildChannelRebuildsThePayloadMap) {
  Stream s = ExampleStream();
  // The mask enables channels 2 and 3, which need four positions, but the row has three usable
  // slots. The last word is therefore 0x543, the first bit of channel 3 with no closing mark,
  // although the map itself is complete.
  s.iPortEnable = 0b110;
  std::vector<uint32_t> words(4, 0);
  s.BuildChannel(words, 4, 1);
  EXPECT_EQ(s.iNbrOfChannels, 2);
  EXPECT_EQ(s.iBitMapSize, 4);
  EXPECT_EQ(MapPrefix(s, 5), (std::vector<uint8_t>{2, 2, 3, 3, 0}));
  EXPECT_EQ(words, (std::vector<uint32_t>{0, 0x542, 0x582, 0x543}));
}

// One column per row and an interval of 1 make each slot its own sample window. The index has 16
// bits: slot 65535 carries 0xFFFF, slot 65536 starts again at 0 and slot 65537 has 1. The low part
// stays 0x3C1, that is ID 3, both marks and code 1.
TEST(StreamBuildChannelTest, WindowIndexIsKeptModulo65536) {
  Stream s;
  s.iSampleInterval = 1;
  s.iHStart = 0;
  s.iHStop = 0;
  s.ID = 3;
  std::vector<uint32_t> words(65538, 0);
  s.BuildChannel(words, 1, 65538);
  EXPECT_EQ(words[0], 0x3C1u);
  EXPECT_EQ(words[65535], 0xFFFF03C1u);
  EXPECT_EQ(words[65536], 0x3C1u);
  EXPECT_EQ(words[65537], 0x103C1u);
}

TEST(StreamBuildChannelTest, NeverWritesOutsideTheFrameWords) {
  struct Case {
    const char* label;
    size_t size;
    int64_t columns, rows;
    std::vector<uint32_t> expected;
  };
  // The build ends where the words end, even within a sample: with six words the second row stops
  // at 0x10541. The huge row count would overflow a plain columns * rows and must not be stepped
  // through. With the huge column count all six words lie in the first row, and columns 4 and 5
  // are past HStop 3, so they stay 0.
  const Case cases[] = {
      {"array shorter than the frame", 3, 4, 2, {0, 0x541, 0x581}},
      {"empty array", 0, 4, 2, {}},
      {"huge row count", 6, 4, kMax, {0, 0x541, 0x581, 0, 0, 0x10541}},
      {"huge column count", 6, kMax, 2, {0, 0x541, 0x581, 0, 0, 0}},
      {"zero rows", 4, 4, 0, {0, 0, 0, 0}},
      {"negative columns", 4, -4, 1, {0, 0, 0, 0}},
      {"negative rows", 4, 4, -1, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Stream s = ExampleStream();
    std::vector<uint32_t> words(c.size, 0);
    s.BuildChannel(words, c.columns, c.rows);
    EXPECT_EQ(words, c.expected);
  }
}

TEST(StreamBuildChannelTest, OddFieldValuesStayInRange) {
  struct Case {
    const char* label;
    std::function<void(Stream&)> setup;
    std::vector<uint32_t> expected;  // 4 columns x 1 row
  };
  // Interval -3 gives what 3 would: slot 3 opens window 1. The most negative value has no positive
  // counterpart in int64_t, so its sign cannot simply be turned; here the row stays within one
  // window. Block offset -7 skips nothing, as 0 would, and a huge HStop is limited by the end of
  // the row.
  const Case cases[] = {
      {"negative sample interval", [](Stream& s) { s.iSampleInterval = -3; }, {0, 0x541, 0x581, 0x10541}},
      {"most negative sample interval",
       [](Stream& s) { s.iSampleInterval = std::numeric_limits<int64_t>::min(); },
       {0, 0x541, 0x581, 0}},
      {"huge block offset", [](Stream& s) { s.iBlockOffset = kMax; }, {0, 0, 0, 0}},
      {"negative block offset", [](Stream& s) { s.iBlockOffset = -7; }, {0, 0x541, 0x581, 0}},
      {"huge horizontal window", [](Stream& s) { s.iHStop = kMax; }, {0, 0x541, 0x581, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Stream s = ExampleStream();
    c.setup(s);
    std::vector<uint32_t> words(4, 0);
    s.BuildChannel(words, 4, 1);
    EXPECT_EQ(words, c.expected);
  }
}

TEST(StreamBuildChannelTest, PayloadPositionsBeyondTheMapPlaceNothing) {
  // One sample window of 70,000 slots, a 70,000-bit sample: the map holds
  // 65,537 positions, so the slots after position 65,536 stay empty.
  Stream s;
  s.iSampleInterval = 70000;
  s.iSampleLength = 70000;
  s.iHStart = 0;
  s.iHStop = 69999;
  std::vector<uint32_t> words(70000, 0);
  s.BuildChannel(words, 70000, 1);
  EXPECT_EQ(words[0], 0x41u);
  EXPECT_EQ(words[65535], 0x01u);
  EXPECT_EQ(words[65536], 0x01u);  // last-bit test is not made at the end of the map
  EXPECT_EQ(s.iBitMap.size(), kMapEntries);
  // ASSERT stops at the first wrong slot, where EXPECT could report several thousand of them.
  for (size_t i = 65537; i < words.size(); ++i) {
    ASSERT_EQ(words[i], 0u) << "slot " << i;
  }
}

// ---------------------------------------------------------------------------
// Copy and compare

Stream FilledSource() {
  Stream s;
  s.iSampleInterval = 48;
  s.iSampleLength = 16;
  s.iBlockGroupCount = 2;
  s.iBlockPackingMode = 1;
  s.iPortFlowMode = 2;
  s.iPortEnable = 0b1011;
  s.iBlockOffset = 3;
  s.iSubBlockOffset = 1;
  s.iHStart = 2;
  s.iHStop = 9;
  s.fSampleRate = 48.0;
  s.ID = 7;
  s.Name = "B7";
  s.SlotColor = 0x123456;
  // The build has to come before the two changes below, since it renews the map and the channel
  // list. Mask 0b1011 enables channels 1, 2 and 4, so the size is 2 flow positions + 3 * (16 bits
  // + 1 zero) = 53, and the extra code makes the vector 54 long.
  s.BuildPayloadDataBlock();
  s.iBitMap.push_back(0x5A);  // beyond iBitMapSize: copied all the same
  s.iChannels[8] = 8;         // the last entry too
  s.iSimplifiedPort = 1;
  s.iDataType = 1;
  s.flgWasModified = 1;
  s.iStartFrame = 100;
  s.iEndFrame = 200;
  s.iFrameCols = 16;
  s.iFrameRows = 50;
  s.PortNbr = 3;
  s.flgNextInvertBank = 1;
  s.iPortDataMode = 2;
  s.iFrameBits = {1, 2, 3};
  s.iNbrOfFrames = 3;
  s.Enable = 1;
  s.Mode = 4;
  s.BRABlocks.push_back(std::make_shared<BRABlock>());
  s.flgBRA = s.flgPDM = s.flgPCM = 1;
  s.BRAIdle = s.BRARead = s.BRAWrite = s.BRAWriteBad = s.BRAReadBad = {9};
  s.iSamplesPCM = s.iSamplesPDM = {10, 11};
  s.iFlowPCM = {1};
  s.iNbrOfBlock = 5;
  return s;
}

TEST(StreamCopyTest, CopiesTheDefinitionAndWholeArrays) {
  const Stream source = FilledSource();
  Stream target;
  // The target starts with values that are neither defaults nor those of the source. A field that
  // is skipped, or a map that is overwritten in part and not replaced, then shows up below.
  target.iBitMap.assign(kMapEntries, 0xAA);  // a longer map of its own
  target.iChannels.fill(-1);
  target.PortNbr = 9;
  target.iFrameBits = {0xDEAD, 0xBEEF};
  target.iNbrOfFrames = 2;
  target.flgWasModified = 0;
  target.flgNextInvertBank = 0;
  target.iSamplesPCM = {42};
  target.iNbrOfBlock = 77;

  target.CopyFrom(source);

  EXPECT_EQ(target.iBlockGroupCount, 2);
  EXPECT_EQ(target.iBlockOffset, 3);
  EXPECT_EQ(target.iBlockPackingMode, 1);
  EXPECT_EQ(target.ID, 7);
  EXPECT_EQ(target.iHStart, 2);
  EXPECT_EQ(target.iHStop, 9);
  EXPECT_EQ(target.iNbrOfChannels, 3);
  EXPECT_EQ(target.iPortEnable, 0b1011);
  EXPECT_EQ(target.iPortFlowMode, 2);
  EXPECT_EQ(target.iSampleInterval, 48);
  EXPECT_EQ(target.iSampleLength, 16);
  EXPECT_EQ(target.fSampleRate, 48.0);
  EXPECT_EQ(target.iSubBlockOffset, 1);
  EXPECT_EQ(target.Name, "B7");
  EXPECT_EQ(target.SlotColor, 0x123456u);
  EXPECT_EQ(target.iBitMapSize, source.iBitMapSize);
  EXPECT_EQ(target.iSimplifiedPort, 1);
  EXPECT_EQ(target.iDataType, 1);
  EXPECT_EQ(target.iPortDataMode, 2);
  EXPECT_EQ(target.iStartFrame, 100u);
  EXPECT_EQ(target.iEndFrame, 200u);
  EXPECT_EQ(target.iFrameCols, 16);
  EXPECT_EQ(target.iFrameRows, 50);
  EXPECT_EQ(target.Enable, 1);
  EXPECT_EQ(target.Mode, 4);
  EXPECT_TRUE(target.iBitMap == source.iBitMap) << "every payload-map entry is copied";
  EXPECT_EQ(target.iBitMap.size(), source.iBitMap.size()) << "no entry of the earlier map is kept";
  EXPECT_EQ(target.MapAt(static_cast<int64_t>(source.iBitMap.size())), kPayloadEmpty);
  EXPECT_EQ(target.iChannels, source.iChannels) << "every channel entry is copied";
  // Compare gives 0 although frame bits, sample lists and port number still differ, because none
  // of these belongs to the definition it counts.
  EXPECT_EQ(target.Compare(source), 0);

  // Left as they were.
  EXPECT_EQ(target.PortNbr, 9);
  EXPECT_EQ(target.iFrameBits, (std::vector<uint32_t>{0xDEAD, 0xBEEF}));
  EXPECT_EQ(target.iNbrOfFrames, 2);
  EXPECT_EQ(target.flgWasModified, 0);
  EXPECT_EQ(target.flgNextInvertBank, 0);
  EXPECT_TRUE(target.BRABlocks.empty());
  EXPECT_EQ(target.flgBRA + target.flgPDM + target.flgPCM, 0);
  EXPECT_TRUE(target.BRAIdle.empty() && target.BRARead.empty() && target.BRAWrite.empty() &&
              target.BRAWriteBad.empty() && target.BRAReadBad.empty());
  EXPECT_EQ(target.iSamplesPCM, (std::vector<uint32_t>{42}));
  EXPECT_TRUE(target.iSamplesPDM.empty() && target.iFlowPCM.empty());
  EXPECT_EQ(target.iNbrOfBlock, 77);
}

TEST(StreamCopyTest, CopyIsIndependentOfTheSource) {
  Stream source = FilledSource();
  Stream target;
  target.CopyFrom(source);
  // The source is changed after the copy. A map or channel list shared between the two would carry
  // the changes over to the target.
  source.iBitMap[0] = 0x33;
  source.iChannels[0] = 6;
  source.Name = "C0";
  EXPECT_NE(target.iBitMap[0], 0x33);
  EXPECT_EQ(target.iChannels[0], 1);
  EXPECT_EQ(target.Name, "B7");

  // Copying onto itself changes nothing.
  const Stream before = FilledSource();
  Stream self = FilledSource();
  // Source and target are the same object here, so a copy that cleared the target first would lose
  // the map.
  self.CopyFrom(self);
  EXPECT_TRUE(self.iBitMap == before.iBitMap);
  EXPECT_EQ(self.Name, before.Name);

  // Copying a new stream empties the map.
  Stream built = FilledSource();
  built.CopyFrom(Stream());
  EXPECT_TRUE(built.iBitMap.empty());
  EXPECT_EQ(built.MapAt(0), kPayloadEmpty);
}

// Compare gives the number of differing fields, not a yes or no, and 0 means the same transport
// definition. It counts the stored iNbrOfChannels: the channel count case changes that field
// alone, with the mask as it was.
TEST(StreamCompareTest, CountsDifferingTransportFields) {
  struct Case {
    const char* label;
    std::function<void(Stream&)> change;
    int expected;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"same definition", [](Stream&) {}, 0},
      {"flow mode", [](Stream& s) { s.iPortFlowMode = 1; }, 1},
      {"data mode", [](Stream& s) { s.iPortDataMode = 1; }, 1},
      {"sample length", [](Stream& s) { s.iSampleLength = 3; }, 1},
      {"packing mode", [](Stream& s) { s.iBlockPackingMode = 0; }, 1},
      {"group count", [](Stream& s) { s.iBlockGroupCount = 3; }, 1},
      {"channel count", [](Stream& s) { s.iNbrOfChannels = 4; }, 1},
      {"sample interval", [](Stream& s) { s.iSampleInterval = 47; }, 1},
      {"block offset", [](Stream& s) { s.iBlockOffset = 0; }, 1},
      {"sub-block offset", [](Stream& s) { s.iSubBlockOffset = 0; }, 1},
      {"HStart", [](Stream& s) { s.iHStart = 1; }, 1},
      {"HStop", [](Stream& s) { s.iHStop = 1; }, 1},
      {"sample rate", [](Stream& s) { s.fSampleRate = 44.1; }, 1},
      {"sample rate NaN", [nan](Stream& s) { s.fSampleRate = nan; }, 1},
      {"frame columns", [](Stream& s) { s.iFrameCols = 2; }, 1},
      {"two fields",
       [](Stream& s) {
         s.iHStart = 0;
         s.iHStop = 0;
       },
       2},
      {"fields not compared",
       [](Stream& s) {
         s.Name = "D9";
         s.ID = 99;
         s.SlotColor = 0;
         s.iPortEnable = 0b1110000;  // other channels, same count
         s.iFrameRows = 256;
         s.iDataType = 0;
         s.iStartFrame = 1;
         s.iEndFrame = 2;
         s.Enable = 0;
         s.Mode = 9;
         s.PortNbr = 1;
         s.iSimplifiedPort = 0;
       },
       0},
      {"every compared field",
       [](Stream& s) {
         // Each value differs from the one in FilledSource, and there is one line per compared
         // field, so a field added to Compare needs a line here and a higher count below.
         s.iPortFlowMode = 0;
         s.iPortDataMode = 0;
         s.iSampleLength = 1;
         s.iBlockPackingMode = 0;
         s.iBlockGroupCount = 1;
         s.iNbrOfChannels = 1;
         s.iSampleInterval = 1;
         s.iBlockOffset = 0;
         s.iSubBlockOffset = 0;
         s.iHStart = 1;
         s.iHStop = 1;
         s.fSampleRate = 0;
         s.iFrameCols = 0;
       },
       13},
  };
  const Stream base = FilledSource();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Stream other;
    // CopyFrom takes over each field that Compare counts, so other starts with 0 differences and
    // the result comes from the change alone.
    other.CopyFrom(base);
    c.change(other);
    EXPECT_EQ(base.Compare(other), c.expected);
    // The count must not depend on which side is asked, the NaN case included.
    EXPECT_EQ(other.Compare(base), c.expected);
  }

  Stream a;
  // NaN is unequal even to itself, so a stream with such a sample rate counts one difference
  // against itself. A result of 0 therefore cannot be expected for it, not even after a copy.
  a.fSampleRate = nan;
  EXPECT_EQ(a.Compare(a), 1) << "a NaN sample rate never compares equal";
}

}  // namespace
}  // namespace corvalis
