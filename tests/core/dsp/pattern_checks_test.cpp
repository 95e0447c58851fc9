/*
 * Checks the test-pattern checks on PDM and PCM streams: a pseudo-random sequence, all zeros and
 * all ones. The tests generate the sequence, pack it into stream words, extract samples from them
 * and run a check, which leaves its findings in the TestErrors of those samples. An entry packs
 * row and channel as row x 8 + channel. A check starts its list afresh, so the same samples can be
 * checked again, and a check that is stopped or refused returns false.
 */
#include "core/dsp/pattern_checks.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <vector>

#include "core/dsp/pcm_samples.h"
#include "core/dsp/pdm_samples.h"
#include "dsp_stream_support.h"

namespace corvalis {
namespace {

using dsp_test::PackPdm;
using dsp_test::PcmStream;
using dsp_test::PdmStream;
using dsp_test::ProgressRecorder;

// The test sequence from the all-ones state, `length` bits from `start` on.
std::vector<uint8_t> Sequence(size_t start, size_t length) {
  // The generator is the checker itself: feeding it the bit it expects next keeps it free of
  // errors and steps it along the sequence. The first `start` bits are run through but not
  // returned.
  PrbsChecker generator;
  std::vector<uint8_t> bits;
  for (size_t i = 0; i < start + length; ++i) {
    const int bit = generator.Expected();
    generator.Feed(static_cast<uint32_t>(bit));
    if (i >= start) bits.push_back(static_cast<uint8_t>(bit));
  }
  return bits;
}

// PDM samples whose channels carry `bits` in turn: bit i lands in row i / N,
// channel i mod N. The bits fill whole word groups.
StreamSamples PdmCarrying(const std::vector<uint8_t>& bits, int64_t channels) {
  // Each channel needs whole 32-bit words, or the last bits would not make a full group. A length
  // of 672 suits one channel and three, as 672 = 7 x 96.
  EXPECT_EQ(bits.size() % (32 * channels), 0u);
  std::vector<std::vector<uint8_t>> perChannel(static_cast<size_t>(channels));
  for (size_t i = 0; i < bits.size(); ++i) perChannel[i % channels].push_back(bits[i]);
  auto r = ExtractPDMSamples(PdmStream(channels, PackPdm(perChannel)));
  EXPECT_TRUE(r.Ok);
  return r;
}

// Sequence positions (row x channels + channel) of the recorded errors.
std::vector<int64_t> Positions(const StreamSamples& r) {
  // Undoes the dealing of bits to channels. With 2 channels, bit 257 lies in row 128, channel 1,
  // and 128 x 2 + 1 gives 257 again.
  std::vector<int64_t> out;
  for (uint64_t e : r.TestErrors.Entries) out.push_back(TestErrorRow(e) * r.iNbrOfChannels + TestErrorTrace(e));
  return out;
}

TEST(PatternChecks, ReferenceSequenceBeginsAsDocumentedAndRepeatsEvery255Bits) {
  const auto bits = Sequence(0, 16 + 2 * 255);
  const std::vector<uint8_t> start(bits.begin(), bits.begin() + 16);
  EXPECT_EQ(start, (std::vector<uint8_t>{1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1}));
  for (size_t i = 0; i + 255 < bits.size(); ++i) ASSERT_EQ(bits[i], bits[i + 255]) << i;
  // 255 is the shortest period.
  for (size_t period : {3u, 5u, 15u, 17u, 51u, 85u}) {
    bool repeats = true;
    for (size_t i = 0; i < 255; ++i) repeats = repeats && bits[i] == bits[i + period];
    EXPECT_FALSE(repeats) << period;
  }
}

TEST(PatternChecks, ASequenceStartingAnywhereInItsCycleHasNoError) {
  for (size_t start = 0; start < 255; ++start) {
    for (int64_t channels : {1, 3}) {
      auto r = PdmCarrying(Sequence(start, 672), channels);
      ASSERT_TRUE(CheckPdmPrbs(r));
      EXPECT_EQ(r.TestErrors.Count, 0) << start << " " << channels;
    }
  }
}

TEST(PatternChecks, OneFlippedBitGivesOneEntryAtItsRowAndChannel) {
  const struct {
    size_t flip;
    int64_t recorded;
  } cases[] = {{9, 9}, {10, 10}, {100, 100}, {257, 257}, {3, 9}, {0, -1}, {8, 10}};
  for (const auto& c : cases) {
    auto bits = Sequence(17, 640);
    bits[c.flip] ^= 1;
    auto r = PdmCarrying(bits, 2);
    ASSERT_TRUE(CheckPdmPrbs(r));
    const auto expected = c.recorded < 0 ? std::vector<int64_t>{} : std::vector<int64_t>{c.recorded};
    EXPECT_EQ(Positions(r), expected) << "flip at " << c.flip;
  }
}

TEST(PatternChecks, FlippingTheBitsAroundTheLongestZeroRunGivesOneEntry) {
  // The sequence holds one run of 7 zeros per period; a flip that joins it
  // to more zeros is still one error.
  const auto clean = Sequence(0, 640);
  size_t run = 0;
  size_t runEnd = 0;
  for (size_t i = 0; i < clean.size() && runEnd == 0; ++i) {
    run = clean[i] == 0 ? run + 1 : 0;
    // runEnd becomes the index of the seventh zero, so runEnd - 7 and runEnd + 1 are the ones on
    // either side. Flipping either of them makes a run of at least 8 zeros.
    if (run == 7) runEnd = i;
  }
  // Keeps both flips clear of the first bits, where an error may be recorded at a later position
  // than the flip.
  ASSERT_GT(runEnd, 20u);
  for (size_t flip : {runEnd - 7, runEnd + 1}) {
    auto bits = clean;
    bits[flip] ^= 1;
    auto r = PdmCarrying(bits, 1);
    ASSERT_TRUE(CheckPdmPrbs(r));
    EXPECT_EQ(Positions(r), std::vector<int64_t>{static_cast<int64_t>(flip)});
  }
}

TEST(PatternChecks, StuckLinesAreReportedEvery9Bits) {
  for (uint32_t word : {0xFFFFFFFFu, 0u}) {
    auto r = ExtractPDMSamples(PdmStream(1, std::vector<uint32_t>(4, word)));
    ASSERT_TRUE(CheckPdmPrbs(r));
    std::vector<int64_t> expected;
    // Four words hold 128 bits, so the entries lie at 9, 18 and so on up to 126, 14 in all.
    for (int64_t i = 9; i < 128; i += 9) expected.push_back(i);
    EXPECT_EQ(Positions(r), expected) << std::hex << word;
    EXPECT_EQ(r.TestErrors.Count, static_cast<int64_t>(expected.size()));
  }
}

// PCM words carrying the sequence in their top `size` bits, channel after
// channel and block after block.
std::vector<uint32_t> PcmCarrying(const std::vector<uint8_t>& bits, int size) {
  std::vector<uint32_t> words;
  for (size_t i = 0; i + size <= bits.size(); i += size) {
    uint32_t w = 0;
    // The first bit of the sequence goes to bit 31. With a size of 24, bits 7 to 0 stay 0, and
    // sequence bits that do not fill a last word are dropped.
    for (int k = 0; k < size; ++k) w |= uint32_t{bits[i + k]} << (31 - k);
    words.push_back(w);
  }
  return words;
}

TEST(PatternChecks, PcmPrbsRunsOneSequenceOverBitsChannelsAndBlocks) {
  // 2400 bits make 50 blocks of two 24-bit samples.
  auto bits = Sequence(40, 24 * 2 * 50);
  auto clean = ExtractPCMSamples(PcmStream(2, PcmCarrying(bits, 24), 0, {}, 48, 24));
  ASSERT_TRUE(CheckPcmPrbs(clean));
  EXPECT_EQ(clean.TestErrors.Count, 0);

  // Bit 1000 of the sequence: block 1000 / 48 = 20, channel (1000 % 48) / 24 = 1.
  bits[1000] ^= 1;
  auto flipped = ExtractPCMSamples(PcmStream(2, PcmCarrying(bits, 24), 0, {}, 48, 24));
  ASSERT_TRUE(CheckPcmPrbs(flipped));
  EXPECT_EQ(flipped.TestErrors.Entries, (std::vector<uint64_t>{20 * 8 + 1}));

  // The bits below the sample do not take part.
  auto noisy = ExtractPCMSamples(PcmStream(2, PcmCarrying(Sequence(0, 24 * 2 * 50), 24), 0, {}, 48, 24));
  auto words = noisy.s->iSamplesPCM;
  // 0x5A lies within the low 8 bits, below the 24-bit sample.
  for (auto& w : words) w |= 0x5A;
  auto withLowBits = ExtractPCMSamples(PcmStream(2, words, 0, {}, 48, 24));
  ASSERT_TRUE(CheckPcmPrbs(withLowBits));
  EXPECT_EQ(withLowBits.TestErrors.Count, 0);
}

TEST(PatternChecks, ChannelsCarryingSeparateSequencesAreErrors) {
  // The PCM check expects the sequence to run on from one channel to the next within a block.
  // Repeating each word on both channels, or silencing one of them, breaks that order although
  // channel 0 alone carries a correct sequence.
  const auto each = PcmCarrying(Sequence(0, 16 * 40), 16);
  std::vector<uint32_t> same;
  std::vector<uint32_t> oneSilent;
  for (uint32_t w : each) {
    same.insert(same.end(), {w, w});
    oneSilent.insert(oneSilent.end(), {w, 0});
  }
  for (const auto& words : {same, oneSilent}) {
    auto r = ExtractPCMSamples(PcmStream(2, words, 0, {}, 48, 16));
    ASSERT_TRUE(CheckPcmPrbs(r));
    EXPECT_GT(r.TestErrors.Count, 0);
  }
}

TEST(PatternChecks, StaticChecksTestTheSampleBitsOfEveryWord) {
  const struct {
    int64_t dataMode, size;
    uint32_t word;
    bool error;
  } cases[] = {
      {3, 24, 0xFFFFFF00, false}, {3, 24, 0xFFFFFE00, true}, {3, 24, 0xFFFFFFFF, false}, {3, 8, 0xFF000000, false},
      {3, 8, 0x7F000000, true},   {3, 32, 0xFFFFFFFE, true}, {2, 16, 0x00000000, false}, {2, 16, 0x00000001, true},
      {2, 16, 0x80000000, true},
  };
  for (const auto& c : cases) {
    // Every word but that of block 1, channel 1 is correct.
    std::vector<uint32_t> words(6, c.dataMode == 3 ? 0xFFFFFFFF : 0);
    words[4] = c.word;
    auto r = ExtractPCMSamples(PcmStream(3, words, 0, {}, 48, c.size));
    ASSERT_TRUE(CheckTestPattern(r, c.dataMode));
    const auto expected = c.error ? std::vector<uint64_t>{1 * 8 + 1} : std::vector<uint64_t>{};
    EXPECT_EQ(r.TestErrors.Entries, expected) << c.dataMode << " " << c.size << " " << std::hex << c.word;
  }
}

TEST(PatternChecks, PdmStaticChecksReportEveryWrongBit) {
  // Channel 1 stuck at 0, channel 0 correct: one entry per row for channel 1.
  auto r = ExtractPDMSamples(PdmStream(2, {0xFFFFFFFF, 0, 0xFFFFFFFF, 0}));
  ASSERT_TRUE(CheckPdmStatic1(r));
  ASSERT_EQ(r.TestErrors.Count, 64);
  for (int64_t row = 0; row < 64; ++row) EXPECT_EQ(r.TestErrors.Entries[row], static_cast<uint64_t>(row * 8 + 1));
  ASSERT_TRUE(CheckPdmStatic0(r));
  // Still 64 and not 128, because the second check replaces the entries of the first. Now channel
  // 0 is the wrong one, so row 3 gives 3 x 8 + 0 = 24.
  EXPECT_EQ(r.TestErrors.Count, 64);
  EXPECT_EQ(r.TestErrors.Entries[3], 3u * 8);
}

TEST(PatternChecks, EntriesDecodeAsRowAndTraceIndexBeyond32Bits) {
  // 42 = 5 x 8 + 2, hence row 5 and trace index 2.
  EXPECT_EQ(TestErrorRow(42), 5);
  EXPECT_EQ(TestErrorTrace(42), 2);
  TestErrorList list;
  // The entry is 2^31 x 8 + 7 = 2^34 + 7, which needs more than 32 bits.
  const int64_t row = int64_t{1} << 31;  // a PDM row after 11 minutes at 3.072 MHz
  list.Add(row, 7);
  EXPECT_EQ(TestErrorRow(list.Entries[0]), row);
  EXPECT_EQ(TestErrorTrace(list.Entries[0]), 7);
}

TEST(PatternChecks, EveryErrorIsCountedAndTheFirstMillionKept) {
  // A dead line of ones under a Static_0 check: 1,000,064 errors.
  auto r = ExtractPDMSamples(PdmStream(1, std::vector<uint32_t>(31252, 0xFFFFFFFF)));
  ASSERT_TRUE(CheckPdmStatic0(r));
  // Count runs on past the limit at which Entries stops growing, so the two differ for long error
  // runs. The last entry kept is that of row kMaxKept - 1.
  EXPECT_EQ(r.TestErrors.Count, 31252 * 32);
  ASSERT_EQ(r.TestErrors.Entries.size(), static_cast<size_t>(TestErrorList::kMaxKept));
  EXPECT_EQ(r.TestErrors.Entries.back(), static_cast<uint64_t>((TestErrorList::kMaxKept - 1) * 8));
}

TEST(PatternChecks, ChecksReportTheirActivityAndRowProgress) {
  const struct {
    int64_t dataMode, activity;
  } cases[] = {{1, 5}, {2, 6}, {3, 7}};
  for (const auto& c : cases) {
    ProgressRecorder pcm;
    auto p = ExtractPCMSamples(PcmStream(1, std::vector<uint32_t>(200, 0)));
    ASSERT_TRUE(CheckTestPattern(p, c.dataMode, {}, pcm.Report()));
    EXPECT_EQ(pcm.Activities, (std::vector<int64_t>{c.activity, 0}));
    // PCM progress counts units of 64 words, so 200 words end at 199 >> 6 = 3. PDM progress below
    // counts units of 1024 rows, and 3200 rows end at 3199 >> 10 = 3.
    EXPECT_EQ(pcm.Maxima, (std::vector<int64_t>{199 >> 6}));
    EXPECT_EQ(pcm.Updates, (std::vector<int64_t>{0, 1, 2, 3}));

    ProgressRecorder pdm;
    auto d = ExtractPDMSamples(PdmStream(1, std::vector<uint32_t>(100, 0)));
    ASSERT_TRUE(CheckTestPattern(d, c.dataMode, {}, pdm.Report()));
    EXPECT_EQ(pdm.Activities, (std::vector<int64_t>{c.activity, 0}));
    EXPECT_EQ(pdm.Maxima, (std::vector<int64_t>{3199 >> 10}));
    EXPECT_EQ(pdm.Updates.back(), 3199 >> 10);
  }
}

TEST(PatternChecks, NoCheckRunsInNormalModeOrOnEmptyStreams) {
  auto r = ExtractPCMSamples(PcmStream(1, {1, 2, 3}));
  // An entry left from before must go even though mode 0 runs no check and reports no activity.
  r.TestErrors.Add(0, 0);
  ProgressRecorder rec;
  ASSERT_TRUE(CheckTestPattern(r, 0, {}, rec.Report()));
  EXPECT_TRUE(r.TestErrors.empty());
  EXPECT_TRUE(rec.Activities.empty());

  for (int64_t mode : {1, 2, 3}) {
    auto empty = ExtractPCMSamples(PcmStream(2, {}));
    ASSERT_TRUE(CheckTestPattern(empty, mode));
    EXPECT_TRUE(empty.TestErrors.empty());
  }
}

TEST(PatternChecks, AStoppedOrRefusedCheckLeavesNoErrors) {
  auto r = ExtractPDMSamples(PdmStream(1, std::vector<uint32_t>(10, 0xFFFFFFFF)));
  std::stop_source stop;
  stop.request_stop();
  // With all ones in the stream, a completed check would have found errors; the stopped one leaves
  // none behind.
  EXPECT_FALSE(CheckPdmStatic0(r, stop.get_token()));
  EXPECT_TRUE(r.TestErrors.empty());
  // PCM checks on PDM bits and the other way round.
  EXPECT_FALSE(CheckPcmStatic0(r));
  auto p = ExtractPCMSamples(PcmStream(1, {1}));
  EXPECT_FALSE(CheckPdmPrbs(p));
  StreamSamples nothing;
  EXPECT_FALSE(CheckPcmPrbs(nothing));
}

}  // namespace
}  // namespace corvalis
