/*
 * Checks the minimum and maximum that a pyramid gives for a range against a plain scan of the same
 * samples. The sampler passed to Build is passed again to Range, which reads through it the ends
 * that no block covers, so both calls must see the same data. The last test builds one pyramid per
 * trace from a two-channel PCM stream and follows the pyramids into copies of the samples.
 */
#include "core/dsp/minmax_pyramid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/dsp/stream_pyramids.h"
#include "dsp_stream_support.h"

namespace corvalis {
namespace {

// Values exactly representable as float, so that block bounds are exact: a
// saw tooth with a few spikes at places that straddle block edges.
std::vector<double> Signal(int64_t n) {
  std::vector<double> v(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k)
    v[static_cast<size_t>(k)] = static_cast<double>((k * 37) % 1001 - 500) / 1024.0;
  // The saw tooth stays within 500/1024, so spikes of size 2 or more stand out. Index 15 gets -(15
  // % 7 + 1) = -2 and index 16 gets +3, so a range that is off by one sample at a block edge gives
  // a different result.
  for (int64_t spike : {int64_t{15}, int64_t{16}, int64_t{255}, int64_t{4097}, int64_t{65535}, int64_t{65536},
                        int64_t{70001}})
    if (spike < n)
      v[static_cast<size_t>(spike)] = (spike % 2 == 0 ? 1.0 : -1.0) * static_cast<double>(spike % 7 + 1);
  return v;
}

SampleMinMax Direct(const std::vector<double>& v, int64_t begin, int64_t end) {
  SampleMinMax r;
  // Clamping defines the odd cases: -5..20 covers samples 0 to 19, and the reversed 500..400
  // covers none and leaves the result empty.
  for (int64_t k = std::max<int64_t>(begin, 0); k < std::min<int64_t>(end, static_cast<int64_t>(v.size()));
       ++k)
    r.Add(v[static_cast<size_t>(k)]);
  return r;
}

TEST(MinMaxPyramid, RangesEqualTheSamplesTheyCoverAtEveryAlignment) {
  const auto v = Signal(140000);
  int64_t reads = 0;
  auto sample = [&](int64_t k) {
    ++reads;
    return v[static_cast<size_t>(k)];
  };
  const auto p = MinMaxPyramid::Build(static_cast<int64_t>(v.size()), sample);
  ASSERT_EQ(p.Count(), 140000);
  struct Case {
    int64_t begin, end;
  };
  const Case cases[] = {{0, 1},         {0, 16},        {15, 17},    {1, 255},       {16, 256},
                        {17, 4097},     {255, 65537},   {0, 140000}, {65535, 65537}, {4095, 131073},
                        {70000, 70002}, {100, 100},     {500, 400},  {-5, 20},       {139990, 150000},
                        {12345, 98765}, {65536, 131072}};
  for (const Case& c : cases) {
    // Drops the reads of Build and of the case before. With blocks of 16 samples, 1..255 leaves 1
    // to 15 and 240 to 254 to the sampler, which makes 30.
    reads = 0;
    const SampleMinMax got = p.Range(c.begin, c.end, sample);
    const SampleMinMax want = Direct(v, c.begin, c.end);
    EXPECT_EQ(got.Empty(), want.Empty()) << c.begin << ".." << c.end;
    if (!want.Empty()) {
      EXPECT_EQ(got.Min, want.Min) << c.begin << ".." << c.end;
      EXPECT_EQ(got.Max, want.Max) << c.begin << ".." << c.end;
    }
    // Only the ends that no block covers are read sample by sample.
    EXPECT_LE(reads, 30) << c.begin << ".." << c.end;
  }
}

TEST(MinMaxPyramid, EmptySignalAndStoppedBuildHoldNothing) {
  auto zero = [](int64_t) { return 0.0; };
  EXPECT_EQ(MinMaxPyramid::Build(0, zero).Count(), 0);
  std::stop_source stop;
  stop.request_stop();
  const auto p = MinMaxPyramid::Build(100000, zero, stop.get_token());
  EXPECT_EQ(p.Count(), 0);
  // The sampler would answer 0 here, so an empty result shows that the range is cut to the count
  // of 0.
  EXPECT_TRUE(p.Range(0, 10, zero).Empty());
}

TEST(MinMaxPyramid, ValuesBetweenFloatsAreBoundedOutward) {
  const double a = 0.1;  // not a float
  const double b = -0.3;
  auto sample = [&](int64_t k) { return k % 2 == 0 ? a : b; };
  const auto p = MinMaxPyramid::Build(64, sample);
  const auto r = p.Range(0, 64, sample);
  // The bounds may be wider than the samples but not narrower, hence inequalities.
  EXPECT_LE(r.Min, b);
  EXPECT_GE(r.Max, a);
}

TEST(StreamPyramids, OnePyramidPerTraceOverTheValidSamples) {
  // Two channels, 40 blocks; channel 1 holds a spike at block 33.
  std::vector<uint32_t> words;
  for (int k = 0; k < 40; ++k) {
    words.push_back(static_cast<uint32_t>(k) << 20);
    words.push_back(k == 33 ? 0x40000000u : 0u);
  }
  StreamSamples samples;
  samples.TakeStream(dsp_test::PcmStream(2, words), SampleKind::Pcm, 2);
  samples.iNbrOfSamples = 40;
  samples.iNbrOfValidSamples = 40;
  const auto pyramids = BuildTracePyramids(samples);
  ASSERT_EQ(pyramids.size(), 2u);
  auto trace1 = [&](int64_t k) { return samples.Sample(1, k); };
  EXPECT_EQ(pyramids[1].Count(), 40);
  EXPECT_EQ(pyramids[1].Range(0, 40, trace1).Max, 0.25);
  // The end is exclusive, so block 33 with 0x40000000 / 2^32 = 0.25 stays out.
  EXPECT_EQ(pyramids[1].Range(0, 33, trace1).Max, 0.0);
  auto trace0 = [&](int64_t k) { return samples.Sample(0, k); };
  EXPECT_EQ(pyramids[0].Range(0, 40, trace0).Max, 39.0 * 1048576.0 / 4294967296.0);

  // The samples carry their pyramids through copies and moves.
  BuildSamplePyramids(samples);
  ASSERT_EQ(samples.Pyramids.size(), 2u);
  const StreamSamples copy = samples;
  ASSERT_EQ(copy.Pyramids.size(), 2u);
  EXPECT_EQ(copy.Pyramids[1].Count(), 40);
  const StreamSamples moved = StreamSamples(copy);
  EXPECT_EQ(moved.Pyramids.size(), 2u);
}

}  // namespace
}  // namespace corvalis
