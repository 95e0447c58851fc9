/*
 * Walks the rows of a stream and compares its bits with an expected test pattern: a pseudo-random
 * sequence, all zeros or all ones. CheckTestPattern picks the check by data mode and sample kind.
 * Each check validates the stream with Holds, wraps its words in PcmRows or PdmRows and passes a
 * row test to RunCheck, which owns the loop, the progress, the stop test and the error list. A
 * false result means refused or stopped; mismatches are found in TestErrors after a true one.
 */
#include "core/dsp/pattern_checks.h"

#include <algorithm>
#include <utility>

namespace corvalis {

namespace {

// Progress moves one step per 64 PCM rows or 1024 PDM rows.
constexpr int kPcmProgressShift = 6;
constexpr int kPdmProgressShift = 10;
constexpr int64_t kStopCheckRows = 4096;

bool Holds(const StreamSamples& samples, bool pcm) {
  // The row views dereference s without a test of their own, so every check has to pass here
  // first.
  if (!samples.Ok || !samples.s || samples.iNbrOfChannels < 1 || samples.iNbrOfChannels > kMaxStreamChannels) return false;
  return pcm ? samples.Kind == SampleKind::Pcm
             : (samples.Kind == SampleKind::PdmBits || samples.Kind == SampleKind::PdmDecimated);
}

// The frame every check shares: activity, progress over the rows, and the
// row test, which appends the row's errors. TestErrors is replaced only when
// the walk completes.
template <typename RowTest>
bool RunCheck(StreamSamples& samples, bool pcm, SampleActivity activity, std::stop_token stop,
              const SampleProgressReport& progress, RowTest&& test) {
  // Cleared before the walk, so a stopped check leaves no errors behind; those gathered so far are
  // dropped with the local list.
  samples.TestErrors.Clear();
  const int shift = pcm ? kPcmProgressShift : kPdmProgressShift;
  const int64_t rows = pcm ? samples.iNbrOfSamples : samples.iNbrOfPDMSamples;
  progress.SetActivity(activity);
  // The maximum is the number of the last step, not a count: 65 PCM rows give 64 >> 6 = 1, for
  // steps 0 and 1.
  progress.SetMaximum(rows > 0 ? (rows - 1) >> shift : 0);
  TestErrorList errors;
  // Starts at -1 so that step 0 is reported too.
  int64_t shown = -1;
  for (int64_t r = 0; r < rows; ++r) {
    // Row 0 is included, so a stop requested beforehand ends the check before any row is tested.
    if (r % kStopCheckRows == 0 && stop.stop_requested()) {
      progress.SetActivity(SampleActivity::None);
      return false;
    }
    test(r, errors);
    if ((r >> shift) != shown) {
      shown = r >> shift;
      progress.SetUpdate(shown);
    }
  }
  samples.TestErrors = std::move(errors);
  progress.SetActivity(SampleActivity::None);
  return true;
}

// The words of a PCM row; the missing words of a trailing block read 0.
struct PcmRows {
  explicit PcmRows(const StreamSamples& samples)
      : words(samples.s->iSamplesPCM.data()),
        count(static_cast<int64_t>(samples.s->iSamplesPCM.size())),
        channels(samples.iNbrOfChannels) {}
  uint32_t At(int64_t row, int64_t trace) const {
    const int64_t index = row * channels + trace;
    return index < count ? words[index] : 0u;
  }
  const uint32_t* words;
  int64_t count;
  int64_t channels;
};

struct PdmRows {
  explicit PdmRows(const StreamSamples& samples)
      : words(samples.s->iSamplesPDM.data()), channels(samples.iNbrOfChannels) {}
  // One word holds 32 successive rows of one channel, the earliest in bit 0. With 2 channels, row
  // 37 of trace 1 is bit 5 of word 3. There is no range test, so the vector must cover all
  // iNbrOfPDMSamples rows.
  uint32_t At(int64_t row, int64_t trace) const { return (words[(row >> 5) * channels + trace] >> (row & 31)) & 1u; }
  const uint32_t* words;
  int64_t channels;
};

// The top `size` bits of a word.
uint32_t SampleMask(int64_t size) {
  const int64_t bits = std::clamp<int64_t>(size, 1, 32);
  // 16 bits give 0xFFFF0000. A size of 32 is handled apart because shifting a 32-bit word by 32 is
  // undefined.
  return bits >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> bits);
}

bool Refuse(StreamSamples& samples) {
  samples.TestErrors.Clear();
  return false;
}

}  // namespace

bool CheckPcmPrbs(StreamSamples& samples, std::stop_token stop, const SampleProgressReport& progress) {
  if (!Holds(samples, true)) return Refuse(samples);
  const PcmRows words(samples);
  const int64_t channels = samples.iNbrOfChannels;
  // Samples sit at the top of the word: 24 bits give 8, so bits 31 down to 8 are fed, highest
  // first.
  const int lowest = 32 - static_cast<int>(std::clamp<int64_t>(samples.iSampleSize, 1, 32));
  // A single checker serves all channels, so the sequence is expected to run through the channels
  // of a row and on into the next row. Changing the loop order would change the sequence it sees.
  PrbsChecker checker;
  return RunCheck(samples, true, SampleActivity::PrbsCheck, stop, progress, [&](int64_t r, TestErrorList& errors) {
    for (int64_t c = 0; c < channels; ++c) {
      const uint32_t w = words.At(r, c);
      for (int k = 31; k >= lowest; --k)
        if (checker.Feed((w >> k) & 1u)) errors.Add(r, c);
    }
  });
}

bool CheckPcmStatic0(StreamSamples& samples, std::stop_token stop, const SampleProgressReport& progress) {
  if (!Holds(samples, true)) return Refuse(samples);
  const PcmRows words(samples);
  const int64_t channels = samples.iNbrOfChannels;
  // The whole word must be 0, including bits below the sample size.
  return RunCheck(samples, true, SampleActivity::Static0Check, stop, progress, [&](int64_t r, TestErrorList& errors) {
    for (int64_t c = 0; c < channels; ++c)
      if (words.At(r, c) != 0) errors.Add(r, c);
  });
}

bool CheckPcmStatic1(StreamSamples& samples, std::stop_token stop, const SampleProgressReport& progress) {
  if (!Holds(samples, true)) return Refuse(samples);
  const PcmRows words(samples);
  const int64_t channels = samples.iNbrOfChannels;
  // Bits below the sample size are ignored: with 24 bits, 0xFFFFFF00 passes. A missing word reads
  // 0 and so counts as an error.
  const uint32_t mask = SampleMask(samples.iSampleSize);
  return RunCheck(samples, true, SampleActivity::Static1Check, stop, progress, [&](int64_t r, TestErrorList& errors) {
    for (int64_t c = 0; c < channels; ++c)
      if ((words.At(r, c) & mask) != mask) errors.Add(r, c);
  });
}

bool CheckPdmPrbs(StreamSamples& samples, std::stop_token stop, const SampleProgressReport& progress) {
  if (!Holds(samples, false)) return Refuse(samples);
  const PdmRows bits(samples);
  const int64_t channels = samples.iNbrOfChannels;
  // Shared by all channels as in the PCM check, with one bit per channel and row.
  PrbsChecker checker;
  return RunCheck(samples, false, SampleActivity::PrbsCheck, stop, progress, [&](int64_t r, TestErrorList& errors) {
    for (int64_t c = 0; c < channels; ++c)
      if (checker.Feed(bits.At(r, c))) errors.Add(r, c);
  });
}

bool CheckPdmStatic0(StreamSamples& samples, std::stop_token stop, const SampleProgressReport& progress) {
  if (!Holds(samples, false)) return Refuse(samples);
  const PdmRows bits(samples);
  const int64_t channels = samples.iNbrOfChannels;
  return RunCheck(samples, false, SampleActivity::Static0Check, stop, progress, [&](int64_t r, TestErrorList& errors) {
    for (int64_t c = 0; c < channels; ++c)
      if (bits.At(r, c) != 0) errors.Add(r, c);
  });
}

bool CheckPdmStatic1(StreamSamples& samples, std::stop_token stop, const SampleProgressReport& progress) {
  if (!Holds(samples, false)) return Refuse(samples);
  const PdmRows bits(samples);
  const int64_t channels = samples.iNbrOfChannels;
  return RunCheck(samples, false, SampleActivity::Static1Check, stop, progress, [&](int64_t r, TestErrorList& errors) {
    for (int64_t c = 0; c < channels; ++c)
      if (bits.At(r, c) != 1) errors.Add(r, c);
  });
}

bool CheckTestPattern(StreamSamples& samples, int64_t iDataMode, std::stop_token stop,
                      const SampleProgressReport& progress) {
  // Any kind other than Pcm takes the PDM branch, where Holds refuses what is not PDM.
  const bool pcm = samples.Kind == SampleKind::Pcm;
  switch (iDataMode) {
    case 1: return pcm ? CheckPcmPrbs(samples, stop, progress) : CheckPdmPrbs(samples, stop, progress);
    case 2: return pcm ? CheckPcmStatic0(samples, stop, progress) : CheckPdmStatic0(samples, stop, progress);
    case 3: return pcm ? CheckPcmStatic1(samples, stop, progress) : CheckPdmStatic1(samples, stop, progress);
    // Other modes have no pattern to compare, so old errors are cleared and the check succeeds
    // without reading the stream.
    default: samples.TestErrors.Clear(); return true;
  }
}

}  // namespace corvalis
