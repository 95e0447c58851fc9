/*
 * Cuts the stream's interleaved words into blocks and, in one pass, gathers for each channel the
 * bits in use, the largest magnitude and the row where it occurred. That pass stores no sample
 * values, just the numbers of valid blocks when there is flow control. The peaks are refined after
 * the pass, because the sample following a peak is not known while the peak is being found. The
 * share of valid blocks then gives the sample rate, and from it the duration.
 */
#include "core/dsp/pcm_samples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace corvalis {

namespace {

constexpr double kWordScale = 1.0 / 4294967296.0;  // 2^-32
constexpr int64_t kStopCheckBlocks = 4096;

StreamSamples Refused(StreamSamples r, const char* why) {
  r.Ok = false;
  r.Failure = why;
  return r;
}

}  // namespace

// Halves each base up to seven times and takes the first candidate within 0.5 %. For 47.9, 768 /
// 16 = 48 is off by 0.2 %, so 48 comes back. The candidates lie much further apart than the
// tolerance, so the order of the bases does not matter.
double GetSampleRate(double rate) {
  static constexpr double kBases[] = {768.0, 705.6, 512.0};
  for (double base : kBases) {
    double divisor = 1.0;
    for (int j = 0; j < 8; ++j, divisor *= 2.0) {
      const double candidate = base / divisor;
      if (std::fabs(candidate - rate) / candidate < 0.005) return candidate;
    }
  }
  return rate;
}

// For 0.2, 0.4, 0.3 the curvature is -0.3 and the slope 0.1, so the vertex lies at 0.4042 and the
// level is 0.808.
double RefinedPeakLevel(double yBefore, double y0, double yAfter) {
  // The vertex, taken relative to the peak's own row: the same parabola at
  // any row, without the cancellation that absolute row numbers bring once
  // a stream has millions of blocks.
  const double curvature = yAfter - 2.0 * y0 + yBefore;
  // Three points on a straight line have no vertex, and the division below would be by zero.
  if (curvature == 0.0) return std::fabs(2.0 * y0);
  const double slope = yAfter - yBefore;
  return std::fabs(2.0 * (y0 - slope * slope / (8.0 * curvature)));
}

StreamSamples ExtractPCMSamples(std::shared_ptr<const Stream> s, std::stop_token stop,
                                const SampleProgressReport& progress) {
  StreamSamples r;
  if (!s) return Refused(std::move(r), "no stream");
  const int64_t channels = s->iNbrOfChannels;
  if (channels < 1 || channels > kMaxStreamChannels) return Refused(std::move(r), "the stream has no channels or more than 8");
  const auto& words = s->iSamplesPCM;
  const int64_t wordCount = static_cast<int64_t>(words.size());
  // Rounds up, so a trailing partial block counts: 7 words on 2 channels give 4 blocks.
  const int64_t blocks = (wordCount + channels - 1) / channels;
  // ValidRows holds block numbers as 32-bit values.
  if (blocks > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) return Refused(std::move(r), "too many data blocks");

  progress.SetActivity(SampleActivity::PcmExtraction);
  r.TakeStream(s, SampleKind::Pcm, channels);
  r.iNbrOfSamples = blocks;

  const bool flowControlled = r.iFlowMode > 0;
  const auto& flow = s->iFlowPCM;
  const int64_t flowCount = static_cast<int64_t>(flow.size());
  if (flowControlled) r.ValidRows.reserve(static_cast<size_t>(std::min(blocks, flowCount)));

  std::array<uint32_t, kMaxStreamChannels> usage{};
  std::array<int64_t, kMaxStreamChannels> peak{};      // largest |word| so far
  std::array<int64_t, kMaxStreamChannels> peakRow{};   // its valid-sample index
  int64_t valid = 0;
  int64_t shownProgress = -1;
  progress.SetMaximum(wordCount > 0 ? (wordCount - 1) / 64 : 0);

  const uint32_t* data = words.data();
  for (int64_t b = 0; b < blocks; ++b) {
    // Block 0 is tested too, so an earlier request stops before any word is read. A fresh result
    // is returned, so no half-filled one gets out.
    if (b % kStopCheckBlocks == 0 && stop.stop_requested()) {
      progress.SetActivity(SampleActivity::None);
      StreamSamples stopped;
      stopped.Stopped = true;
      stopped.Failure = "stopped";
      return stopped;
    }
    const int64_t base = b * channels;
    // The last block may hold fewer words than there are channels.
    const int64_t present = std::min(channels, wordCount - base);
    const bool isValid = !flowControlled || (b < flowCount && flow[static_cast<size_t>(b)] == 3);
    for (int64_t c = 0; c < present; ++c) {
      const uint32_t w = data[base + c];
      // Bit usage takes in invalid blocks as well, while the peak below counts valid ones only.
      usage[c] |= w;
      if (isValid) {
        // Widened to 64 bits first, because the magnitude of the most negative word, 2^31, does
        // not fit in 32 signed bits.
        const int64_t magnitude = std::llabs(static_cast<int64_t>(static_cast<int32_t>(w)));
        // The strict comparison keeps the earliest of equal peaks.
        if (magnitude > peak[c]) {
          peak[c] = magnitude;
          peakRow[c] = valid;
        }
      }
    }
    if (isValid) {
      if (flowControlled) r.ValidRows.push_back(static_cast<uint32_t>(b));
      ++valid;
    }
    const int64_t done = (base + present - 1) >> 6;
    if (done != shownProgress) {
      shownProgress = done;
      progress.SetUpdate(done);
    }
  }
  r.iNbrOfValidSamples = valid;

  for (int64_t q = 0; q < channels; ++q) {
    r.iSampleBitUsage[q] = usage[q];
    r.iMaxSampleValue[q] = peakRow[q];
    const int64_t row = peakRow[q];
    if (peak[q] == 0) {
      r.fValMax[q] = 0.0;  // silent channel
    } else if (row == 0) {
      // The first sample has no earlier neighbour, so its own level stands: 2^30 gives 0.5.
      r.fValMax[q] = 2.0 * static_cast<double>(peak[q]) * kWordScale;
    } else {
      const double yAfter = row + 1 < valid ? r.Sample(q, row + 1) : 0.0;
      r.fValMax[q] = RefinedPeakLevel(r.Sample(q, row - 1), r.Sample(q, row), yAfter);
    }
  }

  // The nominal block rate scaled by the share of blocks that carry a sample;
  // a stream without blocks keeps the nominal rate.
  const double estimate = blocks > 0 ? s->fSampleRate * static_cast<double>(valid) / static_cast<double>(blocks) : s->fSampleRate;
  // At a nominal 192 kHz with one block in four valid, the estimate is 48 kHz.
  r.fSampleRate = GetSampleRate(estimate);
  r.fGraphFreq = r.fSampleRate * 1000.0;
  r.fDuration = r.fSampleRate > 0 ? static_cast<double>(valid) / (r.fSampleRate * 1000.0) : static_cast<double>(valid) / 48000.0;
  r.Ok = true;
  progress.SetActivity(SampleActivity::None);
  return r;
}

}  // namespace corvalis
