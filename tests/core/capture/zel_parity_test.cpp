/*
 * Builds captures in memory, loads them and checks the line-level parity that ComputeParity stores
 * per frame and the start level it chooses. A slot of value 1 flips the level, which runs on from
 * frame to frame. A frame's slots are split at 44 x columns + 1, and the trailing part counts
 * towards the next frame's parity. Small captures are checked against counts worked out by hand,
 * larger ones against a slot-by-slot walk or the parity the writer put in. Loading must come
 * before the computation, which works on the loaded frames.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/capture/zel_reader.h"
#include "zel_writer.h"

namespace corvalis {
namespace {

using test_zel::WriteZel;
using test_zel::ZelFrame;
using test_zel::ZelWriterOptions;

// Frames written as they stand: no sync fields, no parity.
ZelWriterOptions Plain() {
  ZelWriterOptions options;
  // A sync or parity bit written into the slots could flip the line and upset the hand-worked
  // counts.
  options.StaticSync = options.DynamicSync = options.Parity = false;
  return options;
}

// Loads the bytes and runs the parity computation.
void LoadAndCompute(ZelCapture& capture, const std::vector<uint8_t>& bytes) {
  // A failed ASSERT leaves only this helper, so the calling test still runs its own checks.
  ASSERT_EQ(FileLoadZelRev2(capture, MappedFile::FromBytes(bytes)), FileResult::kOk);
  ASSERT_EQ(ComputeParity(capture), "");
}

using Pair = std::array<uint8_t, 2>;

// Element 0 is 1 when the number of high slots is odd, element 1 when the number of low slots is.
Pair SplitLow(const ZelCapture& c, size_t i) { return {c.Frames.ParitySplitLow(i, 0), c.Frames.ParitySplitLow(i, 1)}; }
Pair SplitHigh(const ZelCapture& c, size_t i) {
  return {c.Frames.ParitySplitHigh(i, 0), c.Frames.ParitySplitHigh(i, 1)};
}
Pair Computed(const ZelCapture& c, size_t i) {
  return {c.Frames.ComputedParity(i, 0), c.Frames.ComputedParity(i, 1)};
}

TEST(ComputeParityTest, FramesOfZerosStayLow) {
  ZelCapture capture;
  LoadAndCompute(capture, WriteZel(std::vector<ZelFrame>(3), Plain()));
  for (size_t i = 0; i < 3; ++i) {
    // A 48 x 2 frame splits into 89 leading and 7 trailing slots, all low here: both counts are
    // odd, giving (0, 1).
    EXPECT_EQ(SplitLow(capture, i), (Pair{0, 1})) << i;
    EXPECT_EQ(SplitHigh(capture, i), (Pair{0, 1})) << i;
    // Frame 0 has no trailing part before it; later frames add 7 low slots to their 89, and 96 is
    // even.
    EXPECT_EQ(Computed(capture, i), i == 0 ? (Pair{0, 1}) : (Pair{0, 0})) << i;
  }
}

TEST(ComputeParityTest, OneChangeKeepsTheLineHigh) {
  std::vector<ZelFrame> frames(3);
  frames[0].Cmd = 0x800000000000ull;  // row 0, column 0
  ZelCapture capture;
  LoadAndCompute(capture, WriteZel(frames, Plain()));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(SplitLow(capture, i), (Pair{1, 0})) << i;
    EXPECT_EQ(SplitHigh(capture, i), (Pair{1, 0})) << i;
    EXPECT_EQ(Computed(capture, i), i == 0 ? (Pair{1, 0}) : (Pair{0, 0})) << i;
  }
}

TEST(ComputeParityTest, ChangeInTheLastSlotCarriesIntoTheNextFrame) {
  std::vector<ZelFrame> frames(2);
  frames[0].Data = std::vector<uint16_t>(48, 0);
  frames[0].Data[47] = 0b10;  // row 47, column 1: the frame's last slot
  ZelCapture capture;
  LoadAndCompute(capture, WriteZel(frames, Plain()));
  EXPECT_EQ(SplitLow(capture, 0), (Pair{0, 1}));
  EXPECT_EQ(SplitHigh(capture, 0), (Pair{1, 0}));  // 1 of 7 trailing slots high
  EXPECT_EQ(SplitLow(capture, 1), (Pair{1, 0}));   // all 89 leading slots high
  EXPECT_EQ(SplitHigh(capture, 1), (Pair{1, 0}));
  // The leading (1, 0) and the previous trailing (1, 0) cancel out.
  EXPECT_EQ(Computed(capture, 1), (Pair{0, 0}));
}

TEST(ComputeParityTest, EqualMismatchCountsChooseLevelOne) {
  // 2 x 2 frame of zeros: 4 leading slots, both computed parities 0, parity 0.
  ZelFrame frame;
  frame.Rows = 2;
  ZelCapture capture;
  // Starts at the opposite of the expected level, so the check shows that the run wrote it.
  capture.iNRZIInit = 0;
  LoadAndCompute(capture, WriteZel({frame}, Plain()));
  EXPECT_EQ(Computed(capture, 0), (Pair{0, 0}));
  EXPECT_EQ(capture.iNRZIInit, 1);
}

TEST(ComputeParityTest, FrameAgreeingWithLevelZeroOnlyChoosesZero) {
  ZelCapture capture;
  capture.iNRZIInit = 1;
  LoadAndCompute(capture, WriteZel({ZelFrame{}}, Plain()));  // parity 0, computed (0, 1)
  EXPECT_EQ(capture.iNRZIInit, 0);
}

TEST(ComputeParityTest, FrameWithoutRowsTakesThePreviousTrailingParity) {
  std::vector<ZelFrame> frames(2);
  frames[0].Cmd = 0x800000000000ull;
  frames[1].Rows = 0;
  ZelCapture capture;
  LoadAndCompute(capture, WriteZel(frames, Plain()));
  EXPECT_EQ(SplitLow(capture, 1), (Pair{0, 0}));
  EXPECT_EQ(SplitHigh(capture, 1), (Pair{0, 0}));
  // With no slots of its own, frame 1 is left with the 7 high trailing slots of frame 0.
  EXPECT_EQ(Computed(capture, 1), SplitHigh(capture, 0));
  EXPECT_EQ(Computed(capture, 1), (Pair{1, 0}));
}

TEST(ComputeParityTest, ColumnsFromSixteenOnAreSlotsOfValueZero) {
  // One row of 18 columns, slots 0 and 17 set: the line goes high at column
  // 0 and stays so: 18 high slots, all in the leading part.
  ZelFrame frame;
  frame.Rows = 1;
  frame.Columns = 18;
  std::vector<uint8_t> slots(18, 0);
  slots[0] = slots[17] = 1;
  frame.RawSlots = slots;
  ZelCapture capture;
  LoadAndCompute(capture, WriteZel({frame}, Plain()));
  // 18 high slots are even. Had slot 17 flipped the line, 17 high and 1 low would give (1, 1).
  EXPECT_EQ(SplitLow(capture, 0), (Pair{0, 0}));
  EXPECT_EQ(SplitHigh(capture, 0), (Pair{0, 0}));
}

// The computation slot by slot, as a reference for the row-word version.
struct Reference {
  std::vector<Pair> low, high, computed;
  int64_t init = 0;
};

Reference SlotBySlot(const ZelCapture& capture) {
  Reference out;
  // Declared outside the frame loop because the level carries over; resetting it per frame would
  // break the chain.
  uint8_t level = 0;
  uint64_t mismatch[2] = {0, 0};
  for (size_t n = 0; n < capture.Frames.Size(); ++n) {
    const FrameContent f = *capture.Frames(n);
    // For 2 columns this is 89: rows 0 to 43 and the first slot of row 44.
    const uint64_t split = uint64_t{f.Columns} * 44 + 1;
    uint64_t count[4] = {0, 0, 0, 0};  // lead 1, lead 0, trail 1, trail 0
    uint64_t s = 0;
    for (uint64_t r = 0; r < f.Rows; ++r) {
      for (uint64_t c = 0; c < f.Columns; ++c) {
        // The flip comes before the count, so a changing slot counts at its new level. Columns
        // from 16 on are counted but never flip it.
        if (c < 16 && ((f.Bits[r] >> c) & 1) != 0) level ^= 1;
        ++count[(s < split ? 0 : 2) + (level == 1 ? 0 : 1)];
        ++s;
      }
    }
    out.low.push_back({uint8_t(count[0] % 2), uint8_t(count[1] % 2)});
    out.high.push_back({uint8_t(count[2] % 2), uint8_t(count[3] % 2)});
    Pair computed = out.low.back();
    if (n > 0) {
      for (int k = 0; k < 2; ++k) computed[k] = uint8_t((computed[k] + out.high[n - 1][k]) % 2);
    }
    out.computed.push_back(computed);
    // Starting at level 1 swaps high and low throughout, so the low-slot parity tested at k = 1 is
    // the high-slot parity for that start.
    for (int k = 0; k < 2; ++k) mismatch[k] += computed[k] != f.Command.Parity;
  }
  // A tie gives 1, also when there are no frames.
  out.init = mismatch[0] < mismatch[1] ? 0 : 1;
  return out;
}

TEST(ComputeParityTest, AgreesWithTheSlotBySlotWalkOnAnyShape) {
  std::mt19937 random(20170324);
  std::vector<ZelFrame> frames;
  for (int n = 0; n < 300; ++n) {
    ZelFrame f;
    f.Rows = static_cast<uint16_t>(random() % 70);
    f.Columns = static_cast<uint8_t>(random() % 21);
    std::vector<uint8_t> slots(size_t{f.Rows} * f.Columns);
    for (auto& b : slots) b = random() % 3 == 0 ? static_cast<uint8_t>(1 + random() % 255) : 0;
    if (random() % 4 == 0) slots.resize(slots.size() / 2);  // fewer slots than the shape holds
    f.RawSlots = slots;
    f.Cmd = (uint64_t{random()} << 16 | random()) & 0xFFFFFFFFFFFFull;
    f.KeepCmd = true;
    f.Kind = random() % 10 == 0 ? 1 : 2;
    frames.push_back(f);
  }
  ZelCapture capture;
  LoadAndCompute(capture, WriteZel(frames));
  // The walk reads the loaded frames, so skipped records are absent from both sides and only the
  // computation is compared.
  const Reference expected = SlotBySlot(capture);
  ASSERT_EQ(expected.low.size(), capture.Frames.Size());
  for (size_t n = 0; n < capture.Frames.Size(); ++n) {
    ASSERT_EQ(SplitLow(capture, n), expected.low[n]) << n;
    ASSERT_EQ(SplitHigh(capture, n), expected.high[n]) << n;
    ASSERT_EQ(Computed(capture, n), expected.computed[n]) << n;
  }
  EXPECT_EQ(capture.iNRZIInit, expected.init);
}

TEST(ComputeParityTest, WriterMadeFramesAgreeAtStartLevelZero) {
  std::mt19937 random(7);
  std::vector<ZelFrame> frames;
  for (int n = 0; n < 200; ++n) {
    ZelFrame f;
    f.Cmd = test_zel::Access(2 + n % 2, n % 12, random() & 0xFFFF, random() & 0xFF) | uint64_t(n % 3) << 7;
    if (n % 17 == 0) f.Cmd = 0;  // a PING
    f.Data.resize(48);
    // Bit 0 is column 0, which carries the command's bits, so the data leaves it clear.
    for (auto& w : f.Data) w = static_cast<uint16_t>(random() & 0xFFFE);
    if (n % 50 == 49) f.Columns = 4;
    if (n % 40 == 39) f.Kind = 0;  // skipped records take no part
    frames.push_back(f);
  }
  ZelCapture capture;
  LoadAndCompute(capture, WriteZel(frames));
  for (size_t n = 0; n < capture.Frames.Size(); ++n) {
    EXPECT_EQ(capture.Frames.ComputedParity(n, 0), capture.Frames(n)->Command.Parity) << n;
  }
  // Only frame 0 decides this: its 89 slots are odd, so the two parities differ. Later frames add
  // up to an even number, such as 89 + 7, and fit both levels.
  EXPECT_EQ(capture.iNRZIInit, 0);
}

TEST(ComputeParityTest, FailedRunKeepsTheChosenLevel) {
  // Frames whose records cannot be reached: the run fails and says so.
  ZelCapture capture;
  // A completed run without mismatches would store 1, so a remaining 0 shows that the failed run
  // left the level alone.
  capture.iNRZIInit = 0;
  FrameRecord record;
  ASSERT_TRUE(capture.Frames.Append(record));
  EXPECT_EQ(ComputeParity(capture), "Error in ComputeParity");
  EXPECT_EQ(capture.iNRZIInit, 0);
}

TEST(ComputeParityTest, EmptyCaptureChoosesLevelOne) {
  ZelCapture capture;
  LoadAndCompute(capture, {});
  EXPECT_EQ(capture.iNRZIInit, 1);
}

}  // namespace
}  // namespace corvalis
