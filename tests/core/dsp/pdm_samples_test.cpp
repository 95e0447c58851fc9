/*
 * Checks how PDM words are unpacked into bits and turned into samples to plot. ExtractPDMSamples
 * must come first; BuildSamples then makes either the raw view (mode 0), with one sample per bit,
 * or the decimated view (mode 1), with one low-pass filtered sample per 64 bits. Both views are
 * built from the same kept bits, so a caller can switch between them. A refused or stopped build
 * returns false, and a stopped one leaves the earlier view in place.
 */
#include "core/dsp/pdm_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>
#include <vector>

#include "dsp_stream_support.h"

namespace corvalis {
namespace {

using dsp_test::PdmStream;
using dsp_test::ProgressRecorder;

StreamSamples Decimated(std::vector<uint32_t> words, int64_t channels = 1, double rate = 3072.0) {
  auto r = ExtractPDMSamples(PdmStream(channels, std::move(words), rate));
  EXPECT_TRUE(r.Ok);
  EXPECT_TRUE(BuildSamples(r, 1));
  return r;
}

TEST(PdmSamples, WordGroupsUnpackIntoOneBitSequencePerChannel) {
  // Bits are taken from the lowest up: row r of channel c is bit r % 32 of word (r / 32) x 2 + c.
  // Word 0 = 0x21 sets rows 0 and 5 of channel 0, and word 1 = 0x60 sets rows 5 and 6 of channel
  // 1.
  const auto r = ExtractPDMSamples(PdmStream(2, {0x00000021, 0x00000060, 0x80000001, 0x00000002}));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.iNbrOfPDMSamples, 64);
  EXPECT_EQ(r.iTraces.Rows(), 64);
  // Row 5 of channel 1 is bit 5 of word 1.
  EXPECT_EQ(r.iTraces(5, 1), 1);
  EXPECT_EQ(r.iTraces(6, 1), 1);
  EXPECT_EQ(r.iTraces(4, 1), 0);
  EXPECT_EQ(r.iTraces(0, 0), 1);
  EXPECT_EQ(r.iTraces(5, 0), 1);
  // Rows 32 to 63 come from words 2 and 3.
  EXPECT_EQ(r.iTraces(32, 0), 1);
  EXPECT_EQ(r.iTraces(63, 0), 1);
  EXPECT_EQ(r.iTraces(33, 1), 1);
  EXPECT_EQ(r.iTraces(32, 1), 0);
  EXPECT_EQ(r.iTraces(64, 0), 0);
  EXPECT_EQ(r.fPDMSampleRate, 3072.0);
}

TEST(PdmSamples, APartialWordGroupIsIgnored) {
  // Five words of two channels: two whole groups and one stray word.
  const auto r = ExtractPDMSamples(PdmStream(2, {0, 0, 0, 0, 0xFFFFFFFF}));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.iNbrOfPDMSamples, 64);
  EXPECT_EQ(r.iTraces(64, 0), 0);
  auto built = r;
  ASSERT_TRUE(BuildSamples(built, 0));
  // The stray word must not reach the plotted samples either: 2 groups x 32 bits give 64.
  EXPECT_EQ(built.iNbrOfSamples, 64);
  EXPECT_EQ(built.fTraces(64, 0), 0.0);
}

TEST(PdmSamples, RawViewPlotsEachBitAsHalfFullScaleAtTheBitRate) {
  auto r = ExtractPDMSamples(PdmStream(1, std::vector<uint32_t>(20, 0x0000000F)));
  ProgressRecorder rec;
  ASSERT_TRUE(BuildSamples(r, 0, {}, rec.Report()));
  EXPECT_EQ(rec.Activities, (std::vector<int64_t>{3, 0}));
  EXPECT_EQ(r.iNbrOfSamples, 640);
  EXPECT_EQ(r.iNbrOfValidSamples, 640);
  EXPECT_EQ(r.fSampleRate, 3072.0);
  EXPECT_EQ(r.fGraphFreq, 3072000.0);
  EXPECT_DOUBLE_EQ(r.fDuration, 640 / 3072000.0);
  EXPECT_EQ(r.fTraces(0, 0), 0.5);
  EXPECT_EQ(r.fTraces(4, 0), -0.5);
  // Row 35 is bit 3 of the second word, the last of its four ones.
  EXPECT_EQ(r.Channel(0)(35), 0.5);
}

TEST(PdmSamples, DecimatedViewKeepsOneOutputIn64) {
  ProgressRecorder rec;
  auto r = ExtractPDMSamples(PdmStream(2, std::vector<uint32_t>(40, 0xFFFFFFFF)), {}, rec.Report());
  ASSERT_TRUE(BuildSamples(r, 1, {}, rec.Report()));
  // Extraction reports activity 2 and decimation 4, each closed by 0.
  EXPECT_EQ(rec.Activities, (std::vector<int64_t>{2, 0, 4, 0}));
  EXPECT_EQ(r.iPdmMode, 1);
  // 40 words on 2 channels are 640 bits per channel, and 640 / 64 = 10. The rate falls by the same
  // factor, from 3072 to 48 kHz.
  EXPECT_EQ(r.iNbrOfSamples, 10);
  EXPECT_EQ(r.iNbrOfValidSamples, 10);
  EXPECT_EQ(r.fSampleRate, 48.0);
  EXPECT_EQ(r.fGraphFreq, 48000.0);
  EXPECT_DOUBLE_EQ(r.fDuration, 10 / 48000.0);
  // Switching back rebuilds the raw view from the same bits.
  ASSERT_TRUE(BuildSamples(r, 0));
  EXPECT_EQ(r.iPdmMode, 0);
  EXPECT_EQ(r.iNbrOfSamples, 640);
  EXPECT_EQ(r.fTraces(9, 1), 0.5);
  EXPECT_TRUE(r.Decimated.empty());
}

TEST(PdmSamples, DecimatedSampleCountFollowsTheOutputBits) {
  const struct {
    int64_t bits, samples;
  } cases[] = {{0, 0}, {6, 0}, {7, 1}, {64, 1}, {70, 1}, {71, 2}, {640, 10}, {640 + 32, 11}, {64 * 1000, 1000}};
  for (const auto& c : cases) EXPECT_EQ(DecimatedSampleCount(c.bits), c.samples) << c.bits;
  // Fewer than 7 bits per channel: no decimated sample at all.
  auto few = ExtractPDMSamples(PdmStream(1, {}));
  ASSERT_TRUE(BuildSamples(few, 1));
  EXPECT_EQ(few.iNbrOfSamples, 0);
  EXPECT_EQ(few.fTraces(0, 0), 0.0);
}

TEST(PdmSamples, AllOnesSettleAtHalfScaleAndAllZerosAtMinusHalf) {
  // The step response of the filter at the start: it overshoots to 0.6057 and swings around 0.5
  // before it settles. Zeros count as -0.5 where ones count as 0.5, so their response is the
  // mirror image.
  const double expected[] = {0.0000, 0.0000, 0.0040, 0.0904, 0.4106, 0.6057, 0.4595, 0.4942, 0.5269, 0.4740};
  const auto ones = Decimated(std::vector<uint32_t>(200, 0xFFFFFFFF));
  const auto zeros = Decimated(std::vector<uint32_t>(200, 0));
  ASSERT_EQ(ones.iNbrOfSamples, 100);
  for (int j = 0; j < 10; ++j) {
    EXPECT_NEAR(ones.fTraces(j, 0), expected[j], 0.00005) << j;
    EXPECT_NEAR(zeros.fTraces(j, 0), -expected[j], 0.00005) << j;
  }
  for (int j = 15; j < 100; ++j) {
    EXPECT_NEAR(ones.fTraces(j, 0), 0.5, 0.005) << j;
    EXPECT_NEAR(zeros.fTraces(j, 0), -0.5, 0.005) << j;
  }
}

TEST(PdmSamples, AlternatingBitsDecimateToSilence) {
  const auto r = Decimated(std::vector<uint32_t>(2 * 400, 0x55555555), 2);
  ASSERT_EQ(r.iNbrOfSamples, 200);
  // The first 60 samples are left out because the filter is still settling from its zero state.
  for (int j = 60; j < 200; ++j) {
    EXPECT_NEAR(r.fTraces(j, 0), 0.0, 1e-6) << j;
    EXPECT_NEAR(r.fTraces(j, 1), 0.0, 1e-6) << j;
  }
}

TEST(PdmSamples, ChannelsAreFilteredApartFromZeroState) {
  // Channel 1 carries what channel 0 carries in a one-channel stream.
  std::vector<uint32_t> one;
  std::vector<uint32_t> two;
  for (uint32_t g = 0; g < 50; ++g) {
    const uint32_t w = 0x9E3779B9u * (g + 1);
    one.push_back(w);
    // Channel 0 gets the inverted bits, so filter state shared between the channels would change
    // channel 1. The comparison below is exact for the same reason.
    two.push_back(~w);
    two.push_back(w);
  }
  const auto single = Decimated(one, 1);
  const auto pair = Decimated(two, 2);
  ASSERT_EQ(pair.iNbrOfSamples, single.iNbrOfSamples);
  for (int64_t j = 0; j < single.iNbrOfSamples; ++j) EXPECT_EQ(pair.fTraces(j, 1), single.fTraces(j, 0)) << j;
}

TEST(PdmSamples, WithoutABitRateTheDurationFallsBackToTheNominalRates) {
  auto r = ExtractPDMSamples(PdmStream(1, std::vector<uint32_t>(20, 0), 0.0));
  ASSERT_TRUE(BuildSamples(r, 0));
  // The divisors are the nominal 3.072 MHz for the raw view and 48 kHz for the decimated one, as a
  // rate of 0 cannot be divided by.
  EXPECT_DOUBLE_EQ(r.fDuration, 640 / 3072000.0);
  ASSERT_TRUE(BuildSamples(r, 1));
  EXPECT_EQ(r.fSampleRate, 0.0);
  EXPECT_DOUBLE_EQ(r.fDuration, 10 / 48000.0);
}

TEST(PdmSamples, StreamsWithoutChannelsOrWithMoreThanEightAreRefused) {
  for (int64_t channels : {0, -3, 9}) {
    auto r = ExtractPDMSamples(PdmStream(channels, {1, 2, 3, 4}));
    EXPECT_FALSE(r.Ok) << channels;
    EXPECT_FALSE(BuildSamples(r, 1));
    EXPECT_EQ(r.iTraces(0, 0), 0);
  }
}

TEST(PdmSamples, AStoppedDecimationLeavesTheSamplesAsTheyWere) {
  auto r = ExtractPDMSamples(PdmStream(1, std::vector<uint32_t>(1000, 0xFFFFFFFF)));
  // Builds the raw view first, so that there is something the stopped decimation could damage:
  // 1000 words give 32000 samples of 0.5.
  ASSERT_TRUE(BuildSamples(r, 0));
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(BuildSamples(r, 1, stop.get_token()));
  EXPECT_EQ(r.iPdmMode, 0);
  EXPECT_EQ(r.iNbrOfSamples, 32000);
  EXPECT_EQ(r.fTraces(100, 0), 0.5);
  EXPECT_FALSE(LPF6(r, stop.get_token()).has_value());
}

TEST(PdmSamples, DecimationReportsProgressIn4096FilteredBits) {
  auto r = ExtractPDMSamples(PdmStream(2, std::vector<uint32_t>(2 * 1000, 0)));
  ProgressRecorder rec;
  ASSERT_TRUE(BuildSamples(r, 1, {}, rec.Report()));
  // Each channel has 32000 - 6 filter outputs, and both count: 63988 / 4096 = 15.
  EXPECT_EQ(rec.Maxima, (std::vector<int64_t>{(32000 - 6) * 2 / 4096}));
  ASSERT_FALSE(rec.Updates.empty());
  EXPECT_EQ(rec.Updates.back(), (32000 - 6) * 2 / 4096);
}

TEST(PdmSamples, BuildSamplesRefusesPcmSamples) {
  StreamSamples none;
  EXPECT_FALSE(BuildSamples(none, 1));
}

}  // namespace
}  // namespace corvalis
