/*
 * Checks the map that tells, slot by slot, which stream occupies a frame, and the repeat period,
 * capacity counts and frame counter around it. A test fills Stream objects, SetOf copies them into
 * a collection, FindMaxNbrFrames gives the period, and BuildFrames makes the map of one frame
 * within that period. The reference is Stream::BuildChannel placing from slot 0, cut into frames
 * by Slice. In a map word, 0 is a free slot; the upper 16 bits hold the interval number, bit 15 a
 * collision, bits 8 to 14 the stream's position, bits 7 and 6 the end and start of a run.
 */
#include "core/libraries/stream_frame_occupancy.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "core/model/stream.h"

namespace corvalis {
namespace {

// A stream of one channel with one-slot samples in column 1, interval 4.
Stream ColumnOneStream(uint8_t id) {
  Stream s;
  s.ID = id;
  s.iSampleInterval = 4;
  // Equal start and stop make the range one column wide, so each row offers the stream one slot.
  s.iHStart = 1;
  s.iHStop = 1;
  s.iBlockOffset = 0;
  s.iSampleLength = 1;
  s.iPortEnable = 1;
  s.iBlockPackingMode = 0;
  s.iBlockGroupCount = 1;
  s.iPortFlowMode = 0;
  s.Enable = 1;
  return s;
}

StreamCollection SetOf(const std::vector<Stream>& streams) {
  StreamCollection set;
  for (const Stream& s : streams) set.DataStream.push_back(std::make_shared<Stream>(s));
  // FindMaxNbrFrames goes by this count and not by the size of the vector, so the two have to
  // agree.
  set.iNumberOfStream = static_cast<int64_t>(streams.size());
  return set;
}

// The slot map of frames 0 to frames - 1 as the placement from slot 0 gives
// it: every enabled stream in position order, then `dum`.
std::vector<uint32_t> FullMap(StreamCollection& set, int64_t rows, int64_t columns, int64_t frames,
                              Stream* dum = nullptr) {
  std::vector<uint32_t> map(static_cast<size_t>(rows * columns * frames), 0);
  for (auto& s : set.DataStream) {
    // The order matters: where two streams want the same slot, the later one keeps it.
    if (s->Enable == 1) s->BuildChannel(map, columns, rows * frames);
  }
  // `dum` goes in whatever its Enable says, and last, so it wins the shared slots.
  if (dum != nullptr) dum->BuildChannel(map, columns, rows * frames);
  return map;
}

std::vector<uint32_t> Slice(const std::vector<uint32_t>& map, int64_t frame, int64_t slots) {
  // `slots` is the size of one frame; the map must hold at least (frame + 1) x slots words.
  return std::vector<uint32_t>(map.begin() + frame * slots, map.begin() + (frame + 1) * slots);
}

TEST(StreamFrameOccupancy, IntervalFourInColumnOne) {
  StreamCollection set = SetOf({ColumnOneStream(0)});
  // 96 slots hold 24 whole intervals of 4, so the pattern repeats after one frame.
  EXPECT_EQ(FindMaxNbrFrames(set, 48, 2), 1);
  const auto map = BuildFrames(set, 48, 2, 0, 1);
  ASSERT_EQ(map.size(), 96u);
  // 193 is 128 + 64 + 1: run end, run start and descriptor 1, in interval 0. Slot 5 adds 1 << 16
  // for interval 1, which gives 65,729.
  EXPECT_EQ(map[1], 193u);
  EXPECT_EQ(map[5], 65729u);
  for (size_t n = 0; n < map.size(); ++n) {
    const bool occupied = (n % 4) == 1;  // column 1 of every even row
    EXPECT_EQ(map[n] != 0, occupied) << n;
  }
  EXPECT_EQ(map[93], (23u << 16) | 193u);
}

TEST(StreamFrameOccupancy, LaterStreamKeepsASharedSlotWithTheCollisionBit) {
  StreamCollection set = SetOf({ColumnOneStream(0), ColumnOneStream(1)});
  const auto map = BuildFrames(set, 48, 2, 0, 1);
  // 33,217 is 32,768 + 256 + 193: the collision bit, stream position 1 and the word of a one-slot
  // run.
  EXPECT_EQ(map[1], 33217u);
  for (uint32_t word : map) {
    if (word != 0) {
      // Both streams want exactly the same slots, so no occupied word may keep position 0 or lack
      // the collision bit.
      EXPECT_EQ((word >> 8) & 0x7F, 1u);
      EXPECT_NE(word & 0x8000u, 0u);
    }
  }
}

TEST(StreamFrameOccupancy, StreamUnderDefinitionIsPlacedLast) {
  StreamCollection set = SetOf({ColumnOneStream(0)});
  Stream dum = ColumnOneStream(kDumStreamID);
  const auto map = BuildFrames(set, 48, 2, 0, 1, &dum);
  // The position bits carry 127 for the stream under definition, which collides with stream 0
  // placed before it.
  EXPECT_EQ(map[1], 193u | (127u << 8) | 0x8000u);
}

TEST(StreamFrameOccupancy, RunMarksOfThePayloadMap) {
  struct Case {
    const char* name;
    int64_t packing, enable, length, subOffset, flow;
    std::vector<uint32_t> firstSlots;  // descriptors of the first sub-frame slots, ID 0
  };
  const Case cases[] = {
      {"block per channel", 1, 3, 2, 1, 0, {1 | 64, 1 | 128, 0, 2 | 64, 2 | 128, 0}},
      {"push flow", 0, 1, 2, 0, 1, {9 | 64, 9 | 128, 1 | 64, 1 | 128, 0}},
  };
  for (const Case& c : cases) {
    Stream s = ColumnOneStream(0);
    // An interval of one whole frame leaves a single sub-frame in the map, so the interval number
    // stays 0 and the words compare without an upper half.
    s.iSampleInterval = 96;
    s.iBlockPackingMode = c.packing;
    s.iPortEnable = c.enable;
    s.iSampleLength = c.length;
    s.iSubBlockOffset = c.subOffset;
    s.iPortFlowMode = c.flow;
    StreamCollection set = SetOf({s});
    const auto map = BuildFrames(set, 48, 2, 0, 1);
    for (size_t k = 0; k < c.firstSlots.size(); ++k) {
      // Column 1 of row k is slot 2k + 1 and carries sub-frame slot k. In the first case channel 1
      // takes sub-frame slots 0 and 1, slot 2 stays free, and channel 2 takes 3 and 4.
      EXPECT_EQ(map[2 * k + 1], c.firstSlots[k]) << c.name << " sub-frame slot " << k;
    }
  }
}

TEST(StreamFrameOccupancy, RepeatPeriodIsTheLargestSpan) {
  struct Case {
    const char* name;
    std::vector<int64_t> intervals;
    std::vector<int64_t> enabled;
    int64_t rows, columns, period;
  };
  // A span is the least common multiple of frame and interval, counted in frames: interval 64 in
  // 96 slots gives 192 / 96 = 2, interval 9 gives 288 / 96 = 3. The period is the larger, 3, not
  // 6. With 256 x 16 = 4,096 slots, 2^28 spans exactly the limit of 65,536 frames, and a span of
  // 65,537 is cut to it.
  const Case cases[] = {
      {"no stream", {}, {}, 48, 2, 1},
      {"spans 2 and 3, not their multiple", {64, 9}, {1, 1}, 48, 2, 3},
      {"a disabled stream counts", {97}, {0}, 48, 2, 97},
      {"interval 0 adds nothing", {0}, {1}, 48, 2, 1},
      {"negative interval adds nothing", {-64}, {1}, 48, 2, 1},
      {"no column", {64}, {1}, 48, 0, 1},
      {"no row", {64}, {1}, 0, 2, 1},
      {"bounded period", {int64_t{1} << 28}, {1}, 256, 16, 65536},
      {"span past the bound", {65537}, {1}, 256, 16, 65536},
      {"just below the bound", {65535}, {1}, 256, 16, 65535},
  };
  for (const Case& c : cases) {
    std::vector<Stream> streams;
    for (size_t k = 0; k < c.intervals.size(); ++k) {
      Stream s = ColumnOneStream(static_cast<uint8_t>(k));
      s.iSampleInterval = c.intervals[k];
      s.Enable = c.enabled[k];
      streams.push_back(s);
    }
    const StreamCollection set = SetOf(streams);
    EXPECT_EQ(FindMaxNbrFrames(set, c.rows, c.columns), c.period) << c.name;
  }
}

TEST(StreamFrameOccupancy, OnlyTheListedStreamsCountForThePeriod) {
  Stream s = ColumnOneStream(0);
  s.iSampleInterval = 97;
  StreamCollection set = SetOf({s});
  // The stream is still in the vector, but with a count of 0 it no longer lengthens the period
  // from 1 to 97.
  set.iNumberOfStream = 0;
  EXPECT_EQ(FindMaxNbrFrames(set, 48, 2), 1);
}

TEST(StreamFrameOccupancy, EmptySetAndFramesOutsideThePeriodAreFree) {
  StreamCollection empty;
  EXPECT_EQ(FindMaxNbrFrames(empty, 48, 2), 1);
  EXPECT_EQ(BuildFrames(empty, 48, 2, 0, 1), std::vector<uint32_t>(96, 0));

  StreamCollection set = SetOf({ColumnOneStream(0)});
  // With a period of 1 only frame 0 exists. Frames 1 and -1 still give a full-size map of free
  // slots, while a frame without rows or columns gives an empty map.
  EXPECT_EQ(BuildFrames(set, 48, 2, 1, 1), std::vector<uint32_t>(96, 0));
  EXPECT_EQ(BuildFrames(set, 48, 2, -1, 1), std::vector<uint32_t>(96, 0));
  EXPECT_TRUE(BuildFrames(set, 48, 0, 0, 1).empty());
  EXPECT_TRUE(BuildFrames(set, 0, 2, 0, 1).empty());
}

TEST(StreamFrameOccupancy, DisabledStreamsPlaceNothing) {
  // Of the values tried, none but 1 enables a stream, so Enable is not a plain zero/nonzero flag.
  for (int64_t enable : {0, 2, -1}) {
    Stream s = ColumnOneStream(0);
    s.Enable = enable;
    StreamCollection set = SetOf({s});
    EXPECT_EQ(BuildFrames(set, 48, 2, 0, 1), std::vector<uint32_t>(96, 0)) << enable;
  }
}

TEST(StreamFrameOccupancy, LastFrameOfALongPeriodEqualsTheFullMap) {
  // Interval 97 in a 48 x 2 frame: 97 frames; compare the frames at both ends
  // and in the middle with the map placed from slot 0.
  Stream s = ColumnOneStream(3);
  // 97 is one slot more than the frame, so the pattern moves by one slot per frame: interval f
  // starts at slot f of frame f.
  s.iSampleInterval = 97;
  s.iHStart = 0;
  s.iBlockOffset = 5;
  s.iSampleLength = 30;
  StreamCollection set = SetOf({s});
  const int64_t period = FindMaxNbrFrames(set, 48, 2);
  ASSERT_EQ(period, 97);
  const auto full = FullMap(set, 48, 2, period);
  for (int64_t frame : {0, 1, 48, 95, 96}) {
    EXPECT_EQ(BuildFrames(set, 48, 2, frame, period), Slice(full, frame, 96)) << frame;
  }
}

TEST(StreamFrameOccupancy, PayloadIndexStopsAtTheLastMapEntry) {
  // One interval of 2^20 slots over every column: the sub-frame outruns the
  // 65,537 entries of the payload map in frame 16 of 256 x 16.
  Stream s = ColumnOneStream(0);
  s.iSampleInterval = int64_t{1} << 20;
  s.iHStart = 0;
  s.iHStop = 15;
  s.iSampleLength = 70000;
  StreamCollection set = SetOf({s});
  // Seventeen frames are enough, as nothing after frame 16 is compared. The 256 passed below is
  // the full period, 2^20 / 4,096.
  const auto full = FullMap(set, 256, 16, 17);
  const auto frame15 = BuildFrames(set, 256, 16, 15, 256);
  const auto frame16 = BuildFrames(set, 256, 16, 16, 256);
  EXPECT_EQ(frame15, Slice(full, 15, 4096));
  EXPECT_EQ(frame16, Slice(full, 16, 4096));
  EXPECT_EQ(frame15[4095], 1u);  // entry 65,535: inside a run
  EXPECT_EQ(frame16[0], 1u);     // entry 65,536: no run end is looked for
  EXPECT_EQ(frame16[1], 0u);     // past the map
}

// Small sets drawn at random: every frame of the one-frame map equals that
// frame of the map placed from slot 0 over the whole period, with and without
// the stream under definition, and the capacity counts equal the counts of
// the stream under definition placed alone.
TEST(StreamFrameOccupancy, OneFrameEqualsTheSliceOfTheFullMap) {
  // The seed fixes the engine's output, but uniform_int_distribution may turn it into other
  // numbers in another standard library, so a round number names the same set only within one
  // library.
  std::mt19937 random(20240519);
  auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(random); };
  auto randomStream = [&](uint8_t id, int64_t columns) {
    Stream s;
    s.ID = id;
    // The draws reach past the frame: intervals of 0 and below, columns before the first and after
    // the last, and a stop below the start. As iHStart is at most `columns`, the bounds for iHStop
    // stay in order, which the distribution requires.
    s.iSampleInterval = pick(-6, 60);
    s.iHStart = pick(-1, columns);
    s.iHStop = pick(s.iHStart - 1, columns + 1);
    s.iBlockOffset = pick(-2, 12);
    s.iSampleLength = pick(0, 9);
    s.iPortEnable = pick(0, 255);
    s.iBlockPackingMode = pick(0, 1);
    s.iBlockGroupCount = pick(1, 4);
    s.iSubBlockOffset = pick(0, 3);
    s.iPortFlowMode = pick(0, 3);
    s.Enable = pick(0, 3) == 0 ? 0 : 1;
    return s;
  };

  int checkedFrames = 0;
  for (int round = 0; round < 400; ++round) {
    const int64_t columns = pick(1, 16);
    // This keeps a frame within 96 slots; with up to 16 columns, 96 / columns is at least 6, so
    // the bounds are in order.
    const int64_t rows = pick(1, 96 / columns);
    std::vector<Stream> streams;
    const int64_t count = pick(0, 5);
    for (int64_t k = 0; k < count; ++k) streams.push_back(randomStream(static_cast<uint8_t>(k), columns));
    StreamCollection set = SetOf(streams);
    const int64_t period = FindMaxNbrFrames(set, rows, columns);
    // Leaving here also skips the capacity check of the round. Moving a draw across this line
    // would change the sets of all later rounds.
    if (period > 40) continue;
    Stream dum = randomStream(kDumStreamID, columns);
    const int64_t slots = rows * columns;

    // BuildChannel works on copies, so whatever it may change in a stream cannot reach the set and
    // `dum` given to BuildFrames.
    StreamCollection copy = SetOf(streams);
    const auto full = FullMap(copy, rows, columns, period);
    Stream dumCopy = dum;
    StreamCollection copy2 = SetOf(streams);
    const auto fullWithDum = FullMap(copy2, rows, columns, period, &dumCopy);
    for (int64_t f = 0; f < period; ++f) {
      ASSERT_EQ(BuildFrames(set, rows, columns, f, period), Slice(full, f, slots))
          << "round " << round << " frame " << f;
      // The Enable of `dum` is random too and FullMap disregards it, so BuildFrames has to place a
      // `dum` with Enable 0 as well.
      ASSERT_EQ(BuildFrames(set, rows, columns, f, period, &dum), Slice(fullWithDum, f, slots))
          << "round " << round << " frame " << f << " with the stream under definition";
      ++checkedFrames;
    }

    // Capacity against the stream under definition placed alone.
    const auto capacity = GetDumCapacity(dum, rows, columns);
    const auto span = SpanOf(slots, dum.iSampleInterval);
    // No span means an interval of 0 or less and must give no counts; a span over 40 frames is
    // only skipped to keep the map small.
    if (!span || span->frames > 40) {
      if (!span) {
        EXPECT_TRUE(capacity.counts.empty());
      }
      continue;
    }
    ASSERT_EQ(static_cast<int64_t>(capacity.counts.size()), span->frames);
    std::vector<uint32_t> alone(static_cast<size_t>(slots * span->frames), 0);
    Stream dumAlone = dum;
    dumAlone.BuildChannel(alone, columns, rows * span->frames);
    for (int64_t f = 0; f < span->frames; ++f) {
      int64_t occupied = 0;
      for (int64_t n = f * slots; n < (f + 1) * slots; ++n) occupied += alone[static_cast<size_t>(n)] != 0;
      ASSERT_EQ(capacity.counts[static_cast<size_t>(f)], occupied) << "round " << round << " frame " << f;
    }
  }
  // Without this the test would also pass if nearly every round were skipped.
  EXPECT_GT(checkedFrames, 400);
}

TEST(StreamFrameOccupancy, CapacityOfTheStreamUnderDefinition) {
  Stream dum = ColumnOneStream(kDumStreamID);
  dum.iSampleInterval = 64;
  dum.iSampleLength = 16;
  const auto capacity = GetDumCapacity(dum, 48, 2);
  // Intervals start at slots 0, 64 and 128, and each fills 16 rows of column 1. Frame 0 holds the
  // first two, 16 + 16 = 32, and frame 1 the third, 16. The value packs both: 32 x 65,536 + 16 =
  // 2,097,168.
  EXPECT_EQ(capacity.counts, (std::vector<uint16_t>{32, 16}));
  EXPECT_EQ(capacity.value, 2097168u);
}

TEST(StreamFrameOccupancy, CapacityWithoutASpanIsEmpty) {
  struct Case {
    const char* name;
    int64_t rows, columns, interval;
  };
  const Case cases[] = {
      {"interval 0", 48, 2, 0}, {"negative interval", 48, 2, -64}, {"no row", 0, 2, 64}, {"no column", 48, 0, 64}};
  for (const Case& c : cases) {
    Stream dum = ColumnOneStream(kDumStreamID);
    dum.iSampleInterval = c.interval;
    const auto capacity = GetDumCapacity(dum, c.rows, c.columns);
    EXPECT_TRUE(capacity.counts.empty()) << c.name;
    EXPECT_EQ(capacity.value, 0u) << c.name;
  }
}

TEST(StreamFrameOccupancy, CapacityWalkStopsAtTheBound) {
  Stream dum = ColumnOneStream(kDumStreamID);
  dum.iSampleInterval = 65537;  // span 65,537 frames of 48 x 2
  dum.iSampleLength = 8;
  const auto capacity = GetDumCapacity(dum, 48, 2);
  ASSERT_EQ(capacity.counts.size(), 65536u);
  // One interval of 8 slots starts in frame f when it holds a multiple of
  // 65,537 (f x 96 <= 65,537 b < (f + 1) x 96).
  EXPECT_EQ(capacity.counts[0], 8);
  EXPECT_EQ(capacity.counts[1], 0);
  EXPECT_EQ(capacity.value, 65536u * 8u);
}

TEST(StreamFrameOccupancy, StreamOccupyingNoSlotHasZeroCounts) {
  Stream dum = ColumnOneStream(kDumStreamID);
  dum.iSampleInterval = 64;
  dum.iHStart = 1;
  dum.iHStop = 0;
  const auto capacity = GetDumCapacity(dum, 48, 2);
  // Interval 64 still has a span of two frames, hence two zero counts; an interval without a span
  // gives an empty list instead.
  EXPECT_EQ(capacity.counts, (std::vector<uint16_t>{0, 0}));
  EXPECT_EQ(capacity.value, 0u);
}

TEST(StreamFrameNavigation, RefreshAfterTheRepeatPeriodIsFound) {
  struct Case {
    const char* name;
    int64_t period, frameID;
    bool shown;
    int64_t frameAfter;
    bool reset;
    const char* counter;
  };
  // An index at or past the period goes back to 0 and reports a reset; index 0 with period 1 needs
  // no change, so none is reported. The counter text counts from 1 and is empty while the
  // navigation is hidden.
  const Case cases[] = {
      {"period 1 hides and resets", 1, 2, false, 0, true, ""},
      {"period 1 at frame 0", 1, 0, false, 0, false, ""},
      {"third of three", 3, 2, true, 2, false, "Frame 3/3"},
      {"period shrinks below the frame", 2, 2, true, 0, true, "Frame 1/2"},
      {"sixth frame, new period 3", 3, 5, true, 0, true, "Frame 1/3"},
      {"bounded period", 65536, 0, true, 0, false, "Frame 1/65536"},
  };
  for (const Case& c : cases) {
    const FrameNavigation n = NavigationRefresh(c.period, c.frameID);
    EXPECT_EQ(n.shown, c.shown) << c.name;
    EXPECT_EQ(n.frameID, c.frameAfter) << c.name;
    EXPECT_EQ(n.frameReset, c.reset) << c.name;
    EXPECT_EQ(n.counterText, c.counter) << c.name;
    if (c.shown) {
      EXPECT_EQ(n.scrollValue, c.frameAfter) << c.name;
      EXPECT_EQ(n.scrollMaximum, c.period - 1) << c.name;
    }
  }
}

TEST(StreamFrameNavigation, CounterAndPictureScroll) {
  EXPECT_EQ(FrameCounterText(2, 3), "Frame 3/3");
  EXPECT_EQ(FrameCounterText(0, 97), "Frame 1/97");
  // The picture's offset is the negated scroll bar value: at 26 the picture is drawn 26 pixels
  // higher.
  EXPECT_EQ(YScrollFor(26), -26);
  EXPECT_EQ(YScrollFor(0), 0);
}

TEST(StreamFrameOccupancy, SpanOfAnInterval) {
  struct Case {
    int64_t slots, interval;
    bool exists;
    int64_t blocks, frames;
  };
  // `blocks` intervals fill `frames` frames exactly: 3 x 64 = 2 x 96, and 96 x 97 = 97 x 96.
  const Case cases[] = {{96, 64, true, 3, 2}, {96, 96, true, 1, 1}, {96, 1, true, 96, 1}, {96, 32, true, 3, 1},
                        {96, 97, true, 96, 97}, {96, 0, false, 0, 0}, {96, -64, false, 0, 0}, {0, 64, false, 0, 0}};
  for (const Case& c : cases) {
    const auto span = SpanOf(c.slots, c.interval);
    ASSERT_EQ(span.has_value(), c.exists) << c.slots << "/" << c.interval;
    if (span) {
      EXPECT_EQ(span->blocks, c.blocks);
      EXPECT_EQ(span->frames, c.frames);
    }
  }
}

}  // namespace
}  // namespace corvalis
