/*
 * Checks the extraction of PCM samples from interleaved stream words, one word per channel in each
 * block. iTraces is indexed by block and gives the raw words, while fTraces is indexed by valid
 * sample and gives the word divided by 2^32, so full scale is 0.5. Flow codes decide which blocks
 * are valid, and from their share follow the sample rate, the duration and the row numbers of the
 * peaks. Refused and stopped extractions return a result whose Ok is false.
 */
#include "core/dsp/pcm_samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>
#include <vector>

#include "dsp_stream_support.h"

namespace corvalis {
namespace {

using dsp_test::PcmStream;
using dsp_test::ProgressRecorder;

TEST(PcmSamples, TwoChannelsGiveTheirBlocksValuesBitUsageAndPeaks) {
  const auto r = ExtractPCMSamples(PcmStream(2, {0x7FFF0000, 0x80000000, 0x00010000, 0xFFFF0000}));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.iNbrOfChannels, 2);
  EXPECT_EQ(r.iNbrOfSamples, 2);
  EXPECT_EQ(r.iNbrOfValidSamples, 2);
  EXPECT_EQ(r.iTraces.Rows(), 2);
  EXPECT_EQ(r.iTraces(0, 0), 0x7FFF0000);
  EXPECT_EQ(r.iTraces(0, 1), INT32_MIN);
  EXPECT_EQ(r.iTraces(1, 1), static_cast<int32_t>(0xFFFF0000u));
  EXPECT_EQ(r.iFlowBit(0), 3);
  EXPECT_EQ(r.iFlowBit(1), 3);
  EXPECT_NEAR(r.fTraces(0, 0), 0.49998, 1e-5);
  EXPECT_EQ(r.fTraces(0, 1), -0.5);
  EXPECT_NEAR(r.fTraces(1, 0), 0.0000153, 1e-7);
  EXPECT_NEAR(r.fTraces(1, 1), -0.0000153, 1e-7);
  // Bit usage is the OR of the channel's words: 0x7FFF0000 | 0x00010000 for channel 0 and
  // 0x80000000 | 0xFFFF0000 for channel 1.
  EXPECT_EQ(r.iSampleBitUsage[0], 0x7FFF0000u);
  EXPECT_EQ(r.iSampleBitUsage[1], 0xFFFF0000u);
  EXPECT_EQ(r.iMaxSampleValue[0], 0);
  EXPECT_EQ(r.iMaxSampleValue[1], 0);
  // Peaks on row 0 are given as a fraction of full scale like refined ones.
  EXPECT_NEAR(r.fValMax[0], 32767.0 / 32768.0, 1e-12);
  EXPECT_EQ(r.fValMax[1], 1.0);
  EXPECT_EQ(r.iPortEnable, 0x05);
  EXPECT_EQ(r.fSampleRate, 48.0);
  EXPECT_EQ(r.fGraphFreq, 48000.0);
  EXPECT_DOUBLE_EQ(r.fDuration, 2.0 / 48000.0);
}

TEST(PcmSamples, FlowCodesPickTheValidBlocks) {
  // Code 3 marks a valid block and code 1 does not, so blocks 0 and 2 become valid samples 0 and
  // 1. fTraces(1, 0) is therefore word 4, while iTraces(1, 0) is still word 2.
  const auto r = ExtractPCMSamples(PcmStream(2, {0x10000000, 0x20000000, 0x30000000, 0x40000000, 0x50000000, 0x60000000},
                                             1, {3, 1, 3}, 48.0));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.iFlowMode, 1);
  EXPECT_EQ(r.iNbrOfSamples, 3);
  EXPECT_EQ(r.iNbrOfValidSamples, 2);
  EXPECT_EQ(r.iFlowBit(0), 3);
  EXPECT_EQ(r.iFlowBit(1), 1);
  EXPECT_EQ(r.iFlowBit(2), 3);
  EXPECT_EQ(r.iTraces(1, 0), 0x30000000);
  EXPECT_EQ(r.fTraces(0, 1), 0x20000000 / 4294967296.0);
  EXPECT_EQ(r.fTraces(1, 0), 0x50000000 / 4294967296.0);
  EXPECT_EQ(r.fTraces(1, 1), 0x60000000 / 4294967296.0);
  EXPECT_EQ(r.fTraces(2, 0), 0.0);  // beyond the valid samples
  // 48 kHz x 2 / 3 = 32 kHz.
  EXPECT_EQ(r.fSampleRate, 32.0);
  // The peak row counts valid samples: the peak lies in block 2, which is valid sample 1.
  EXPECT_EQ(r.iMaxSampleValue[0], 1);
}

TEST(PcmSamples, ABlockWithoutFlowCodeCarriesNoSample) {
  // The flow list has one code for three blocks. Blocks 1 and 2 read code 0 and are not valid,
  // which leaves 48 x 1 / 3 = 16 kHz.
  const auto r = ExtractPCMSamples(PcmStream(1, {0x10000000, 0x20000000, 0x30000000}, 2, {3}, 48.0));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.iNbrOfSamples, 3);
  EXPECT_EQ(r.iNbrOfValidSamples, 1);
  EXPECT_EQ(r.iFlowBit(1), 0);
  EXPECT_EQ(r.iFlowBit(2), 0);
  EXPECT_EQ(r.fTraces(0, 0), 0x10000000 / 4294967296.0);
  EXPECT_EQ(r.fSampleRate, 16.0);
}

TEST(PcmSamples, ATrailingIncompleteBlockIsABlockWithZeroForItsMissingWords) {
  const auto r = ExtractPCMSamples(PcmStream(2, {1u << 16, 2u << 16, 3u << 16, 4u << 16, 5u << 16}));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.iNbrOfSamples, 3);
  EXPECT_EQ(r.iNbrOfValidSamples, 3);
  EXPECT_EQ(r.iTraces(2, 0), 5 << 16);
  EXPECT_EQ(r.iTraces(2, 1), 0);
  EXPECT_EQ(r.fTraces(2, 1), 0.0);
  // Outside the rows and trace indices the views read 0.
  EXPECT_EQ(r.iTraces(3, 0), 0);
  EXPECT_EQ(r.iTraces(0, 2), 0);
  EXPECT_EQ(r.fTraces(-1, 0), 0.0);
}

TEST(PcmSamples, PeakLevelIsTheVertexOfTheParabolaThroughThePeak) {
  // The parabola through 0.1, 0.4 and 0.3 has curvature term (0.1 + 0.3) / 2 - 0.4 = -0.2 and
  // slope (0.3 - 0.1) / 2 = 0.1. Its vertex is 0.4 + 0.1^2 / (4 x 0.2) = 0.4125, and doubling it
  // gives 0.825 of full scale.
  EXPECT_NEAR(RefinedPeakLevel(0.1, 0.4, 0.3), 0.825, 1e-12);
  EXPECT_DOUBLE_EQ(RefinedPeakLevel(0.3, 0.4, 0.3), 0.8);
  EXPECT_NEAR(RefinedPeakLevel(-0.1, -0.4, -0.3), 0.825, 1e-12);
}

constexpr uint32_t kEighth = 0x20000000;  // 0.125
constexpr uint32_t kQuarter = 0x40000000;
constexpr uint32_t kThreeEighths = 0x60000000;

TEST(PcmSamples, ExtractionRefinesEachChannelsPeak) {
  // Channel 0: 0.125, 0.375, 0.25 around the peak on row 2; channel 1 peaks
  // negative on its last row, where the sample after it counts as 0.
  const auto r = ExtractPCMSamples(PcmStream(2, {0, 0, kEighth, 0, kThreeEighths, static_cast<uint32_t>(-static_cast<int32_t>(kEighth)), kQuarter,
                                                 static_cast<uint32_t>(-static_cast<int32_t>(kThreeEighths))}));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.iMaxSampleValue[0], 2);
  // Slope 0.0625 and curvature term -0.1875 add 0.0625^2 / 0.75 = 0.015625 / 3 to the peak sample
  // of 0.375.
  EXPECT_NEAR(r.fValMax[0], 2 * (0.375 + 0.015625 / 3.0), 1e-12);
  EXPECT_EQ(r.iMaxSampleValue[1], 3);
  EXPECT_NEAR(r.fValMax[1], RefinedPeakLevel(-0.125, -0.375, 0.0), 1e-15);
}

TEST(PcmSamples, PeakLevelDoesNotDependOnHowFarIntoTheStreamThePeakLies) {
  // Far into a long stream the row numbers are large; the refined level
  // must stay that of the three samples.
  std::vector<uint32_t> words(10'000'000, 0);
  words.push_back(kEighth);
  words.push_back(kThreeEighths);
  words.push_back(kQuarter);
  const auto r = ExtractPCMSamples(PcmStream(1, std::move(words)));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.iMaxSampleValue[0], 10'000'001);
  EXPECT_NEAR(r.fValMax[0], 2 * (0.375 + 0.015625 / 3.0), 1e-12);
}

TEST(PcmSamples, SilentAndEmptyStreamsGiveDefinedFigures) {
  const auto silent = ExtractPCMSamples(PcmStream(2, {0, 0, 0, 0}));
  ASSERT_TRUE(silent.Ok);
  // Equal samples have no curvature, so the vertex formula would divide zero by zero; the level
  // has to come out as 0 all the same.
  EXPECT_EQ(silent.fValMax[0], 0.0);
  EXPECT_EQ(silent.fValMax[1], 0.0);

  // Without any block the nominal rate stays.
  const auto empty = ExtractPCMSamples(PcmStream(2, {}, 0, {}, 48.0));
  ASSERT_TRUE(empty.Ok);
  EXPECT_EQ(empty.iNbrOfSamples, 0);
  EXPECT_EQ(empty.fSampleRate, 48.0);
  EXPECT_EQ(empty.fGraphFreq, 48000.0);
  EXPECT_EQ(empty.fDuration, 0.0);

  // Flow control without a single valid block: rate 0, duration 0.
  const auto none = ExtractPCMSamples(PcmStream(1, {1, 2}, 1, {1, 2}, 48.0));
  ASSERT_TRUE(none.Ok);
  EXPECT_EQ(none.iNbrOfValidSamples, 0);
  EXPECT_EQ(none.fSampleRate, 0.0);
  EXPECT_EQ(none.fGraphFreq, 0.0);
  EXPECT_EQ(none.fDuration, 0.0);
}

TEST(PcmSamples, FlowControlledStreamOfAnotherRateSnapsToIt) {
  // 44.1 kHz samples in 48 kHz blocks: 147 valid blocks in every 160.
  std::vector<uint32_t> words(16000, 0x01000000);
  std::vector<uint8_t> flow(16000, 0);
  // 16000 blocks are 100 groups of 160, so 14700 are valid and the rate is 48 x 147 / 160 = 44.1
  // kHz.
  for (size_t b = 0; b < flow.size(); ++b) flow[b] = (b % 160) < 147 ? 3 : 1;
  const auto r = ExtractPCMSamples(PcmStream(1, words, 1, flow, 48.0));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.iNbrOfValidSamples, 14700);
  EXPECT_DOUBLE_EQ(r.fSampleRate, 44.1);
  EXPECT_DOUBLE_EQ(r.fDuration, 14700 / 44100.0);
}

TEST(PcmSamples, SampleRateSnapsToTheStandardRateWithinHalfAPercent) {
  const struct {
    double in, out;
  } cases[] = {{47.9, 48}, {47.77, 48}, {47.7, 47.7}, {44.0, 44.1}, {96.4, 96}, {11.0, 11.025},
               {5.5, 5.5125}, {0, 0}, {768, 768}, {4.01, 4}, {31.9, 32}, {1000, 1000}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(GetSampleRate(c.in), c.out) << c.in;
}

TEST(PcmSamples, StreamsWithoutChannelsOrWithMoreThanEightAreRefused) {
  for (int64_t channels : {0, -1, 9, 100}) {
    const auto r = ExtractPCMSamples(PcmStream(channels, {1, 2, 3}));
    EXPECT_FALSE(r.Ok) << channels;
    EXPECT_FALSE(r.Failure.empty());
    EXPECT_EQ(r.iNbrOfSamples, 0);
    EXPECT_EQ(r.fTraces(0, 0), 0.0);
  }
  EXPECT_FALSE(ExtractPCMSamples(nullptr).Ok);
  // Eight channels are the most accepted, and three words are just an incomplete first block.
  EXPECT_TRUE(ExtractPCMSamples(PcmStream(8, {1, 2, 3})).Ok);
}

TEST(PcmSamples, ReportsActivityAndProgressInUnitsOf64Words) {
  ProgressRecorder rec;
  const auto r = ExtractPCMSamples(PcmStream(2, std::vector<uint32_t>(1000, 7)), {}, rec.Report());
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(rec.Activities, (std::vector<int64_t>{1, 0}));
  // The last word has index 999, so progress ends at 999 / 64 = 15.
  EXPECT_EQ(rec.Maxima, (std::vector<int64_t>{999 / 64}));
  ASSERT_FALSE(rec.Updates.empty());
  EXPECT_EQ(rec.Updates.front(), 0);
  EXPECT_EQ(rec.Updates.back(), 999 >> 6);
}

TEST(PcmSamples, AStopRequestEndsTheExtractionWithoutResult) {
  std::stop_source stop;
  stop.request_stop();
  ProgressRecorder rec;
  const auto r = ExtractPCMSamples(PcmStream(1, std::vector<uint32_t>(100, 1)), stop.get_token(), rec.Report());
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Stopped);
  // The closing activity 0 is reported after a stop too, so a listener is not left showing a
  // running extraction.
  EXPECT_EQ(rec.Activities.back(), 0);
}

TEST(PcmSamples, CopiedAndMovedSamplesReadTheirOwnFigures) {
  StreamSamples copy;
  {
    const auto original = ExtractPCMSamples(PcmStream(1, {0x10000000, 0x20000000}, 1, {1, 3}));
    copy = original;
  }
  EXPECT_EQ(copy.fTraces(0, 0), 0x20000000 / 4294967296.0);
  EXPECT_EQ(copy.iFlowBit(0), 1);
  StreamSamples moved(std::move(copy));
  EXPECT_EQ(moved.iTraces(1, 0), 0x20000000);
  const auto reader = moved.Channel(0);
  EXPECT_EQ(reader(0), moved.Sample(0, 0));
  // Only block 1 is valid, so index 1 lies beyond the single valid sample and reads 0.
  EXPECT_EQ(reader(1), 0.0);
}

}  // namespace
}  // namespace corvalis
