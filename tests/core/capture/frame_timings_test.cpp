/*
 * Checks that AnalyzeTimings tallies the distinct gaps between consecutive frame stamps, starting
 * at a given frame, with values and counts in parallel vectors.
 */
#include "core/capture/frame_timings.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/capture/frame_store.h"

namespace corvalis {
namespace {

void Fill(FrameStore& store, const std::vector<uint64_t>& stamps) {
  for (uint64_t t : stamps) {
    FrameRecord record;
    record.TimeStamp = t;
    store.Append(record);
  }
  store.Publish(stamps.size());
}

TEST(AnalyzeTimings, CountsIntervalsInOrderOfFirstAppearance) {
  struct Case {
    std::vector<uint64_t> stamps;
    uint32_t first;
    std::vector<uint64_t> values, counts;
  };
  // From frame 1, the stamps 20, 50, 60, 90, 91 give gaps 30, 10, 30, 1, so 30 counts twice and
  // keeps its first place. Stamps 5 then 3 wrap around to 2^64 - 2.
  const Case cases[] = {
      {{0, 0x1000, 0x2000}, 0, {4096}, {2}},
      {{0, 0x1000, 0x2000}, 2, {}, {}},
      {{0, 0x1000, 0x2000}, 7, {}, {}},
      {{}, 0, {}, {}},
      {{0, 100000000, 200000000, 300000000}, 0, {100000000}, {3}},
      {{10, 20, 50, 60, 90, 91}, 1, {30, 10, 1}, {2, 1, 1}},
      {{0, 0x100000000ull, 0x100000000ull}, 0, {0x100000000ull, 0}, {1, 1}},
      {{5, 3}, 0, {0xFFFFFFFFFFFFFFFEull}, {1}},
  };
  for (const Case& c : cases) {
    FrameStore store;
    Fill(store, c.stamps);
    FrameTimings timings;
    // Old entries must be replaced, even when no gap is found.
    timings.iTimingVal = {1};
    timings.iTimingNbr = {1};
    AnalyzeTimings(store, c.first, timings);
    EXPECT_EQ(timings.iTimingVal, c.values);
    EXPECT_EQ(timings.iTimingNbr, c.counts);
  }
}

}  // namespace
}  // namespace corvalis
