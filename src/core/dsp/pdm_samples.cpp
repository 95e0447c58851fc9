/*
 * Reads packed PDM bits in place and presents them either raw or low-pass filtered and decimated.
 * ExtractPDMSamples records the bit count and bit rate, then BuildSamples sets the plotted kind,
 * count, rate and duration for the chosen mode. For decimation it runs LPF6, which takes each
 * channel through the same filter section twice. BuildSamples can be called again to switch modes,
 * since the bits and their rate are kept apart from the plotted values.
 */
#include "core/dsp/pdm_samples.h"

#include <algorithm>
#include <utility>

namespace corvalis {

namespace {

// One low-pass section, used twice: b feed-forward, a feedback (a[0] = 1).
constexpr double kB[7] = {1.1102849272685203e-6,  -6.082405527207514e-6, 1.438536263392034e-5,
                          -1.8825463577271734e-5, 1.438536263392034e-5,  -6.082405527207514e-6,
                          1.1102849272685203e-6};
// Both tables sum to about 1.0205e-9, so a constant input settles at nearly its own level. That
// tiny remainder is left over from terms as large as 19, so shortening the constants would shift
// the gain badly.
constexpr double kA[7] = {1.0,
                          -5.910948606578007,
                          14.560406487962437,
                          -19.13191250692104,
                          14.142791069780339,
                          -5.576727423607548,
                          .9163909803843129};

constexpr int64_t kDecimation = 64;
// A section needs seven inputs, and bit 6 is the first that completes them.
constexpr int64_t kFirstOutputBit = 6;

// Decimated samples qualify too, because their bits are still in the stream and can be filtered
// again or shown raw.
bool HoldsPdmBits(const StreamSamples& samples) {
  return samples.Ok && samples.s &&
         (samples.Kind == SampleKind::PdmBits || samples.Kind == SampleKind::PdmDecimated) &&
         samples.iNbrOfChannels >= 1 && samples.iNbrOfChannels <= kMaxStreamChannels;
}

// Direct form I: the sum over the inputs in order, less the sum over the
// outputs in order.
inline double Section(const double (&in)[7], const double (&out)[7]) {
  double y = kB[0] * in[0];
  y = y + kB[1] * in[1];
  y = y + kB[2] * in[2];
  y = y + kB[3] * in[3];
  y = y + kB[4] * in[4];
  y = y + kB[5] * in[5];
  y = y + kB[6] * in[6];
  // out[1] is the previous output, so out[0] and kA[0] are not read. The new output must be pushed
  // only after this sum.
  double feedback = kA[1] * out[1];
  feedback = feedback + kA[2] * out[2];
  feedback = feedback + kA[3] * out[3];
  feedback = feedback + kA[4] * out[4];
  feedback = feedback + kA[5] * out[5];
  feedback = feedback + kA[6] * out[6];
  return y - feedback;
}

// Shifts the history by one (the oldest drops out) and puts v at position
// `newest` (0 for inputs, 1 for outputs).
inline void Push(double (&history)[7], int newest, double v) {
  // Runs from the oldest entry down, so each value is copied before it is overwritten.
  for (int k = 6; k > newest; --k) history[k] = history[k - 1];
  history[newest] = v;
}

}  // namespace

StreamSamples ExtractPDMSamples(std::shared_ptr<const Stream> s, std::stop_token stop,
                                const SampleProgressReport& progress) {
  StreamSamples r;
  if (!s) {
    r.Failure = "no stream";
    return r;
  }
  const int64_t channels = s->iNbrOfChannels;
  if (channels < 1 || channels > kMaxStreamChannels) {
    r.Failure = "the stream has no channels or more than 8";
    return r;
  }
  progress.SetActivity(SampleActivity::PdmExtraction);
  const int64_t groups = static_cast<int64_t>(s->iSamplesPDM.size()) / channels;
  progress.SetMaximum(groups / 1000);
  if (stop.stop_requested()) {
    progress.SetActivity(SampleActivity::None);
    r.Stopped = true;
    r.Failure = "stopped";
    return r;
  }
  r.TakeStream(s, SampleKind::PdmBits, channels);
  // With 7 words on 2 channels there are 3 groups, hence 96 bits per channel.
  r.iNbrOfPDMSamples = 32 * groups;
  // Kept apart from fSampleRate, which BuildSamples overwrites; otherwise a second decimation
  // would divide the rate by 64 again.
  r.fPDMSampleRate = s->fSampleRate;
  r.Ok = true;
  // The bits are read in place, so there is nothing left to walk.
  progress.SetUpdate(groups / 1000);
  progress.SetActivity(SampleActivity::None);
  return r;
}

int64_t DecimatedSampleCount(int64_t bits) {
  // 70 bits give one sample and 71 give two, at bits 6 and 70. Without the first test, 6 bits
  // would give one, as the division truncates toward zero.
  return bits <= kFirstOutputBit ? 0 : (bits - kFirstOutputBit - 1) / kDecimation + 1;
}

std::optional<std::vector<double>> LPF6(const StreamSamples& samples, std::stop_token stop,
                                        const SampleProgressReport& progress) {
  // An empty list, not nullopt, which callers take to mean stopped.
  if (!HoldsPdmBits(samples)) return std::vector<double>{};
  const int64_t channels = samples.iNbrOfChannels;
  const int64_t bits = samples.iNbrOfPDMSamples;
  const int64_t rows = DecimatedSampleCount(bits);
  progress.SetMaximum(bits > kFirstOutputBit ? (bits - kFirstOutputBit) * channels / 4096 : 0);
  std::vector<double> out(static_cast<size_t>(rows * channels), 0.0);
  const uint32_t* words = samples.s->iSamplesPDM.data();
  // Runs on across the channels, so progress does not restart with each one.
  int64_t filtered = 0;

  for (int64_t c = 0; c < channels; ++c) {
    double x[7] = {};   // section 1 inputs, x[0] newest
    double y1[7] = {};  // section 1 outputs, y1[1] newest
    double u[7] = {};   // section 2 inputs: section 1 outputs, u[0] newest
    double y2[7] = {};  // section 2 outputs, y2[1] newest
    double* row = out.data() + c * rows;
    for (int64_t bit = 0; bit < bits; ++bit) {
      // Bits are taken from the lowest up. Bit 37 of channel 1 of 2 is bit 5 of word 3.
      const uint32_t word = words[(bit >> 5) * channels + c];
      Push(x, 0, ((word >> (bit & 31)) & 1u) != 0 ? 0.5 : -0.5);
      // The first six bits only fill the input history; neither section runs yet.
      if (bit < kFirstOutputBit) continue;
      // Each section is evaluated before its output enters its own history. The first result goes
      // into two histories: the feedback of section 1 and the input of section 2.
      const double first = Section(x, y1);
      Push(y1, 1, first);
      Push(u, 0, first);
      const double second = Section(u, y2);
      Push(y2, 1, second);
      // The filter still runs on every bit, because its feedback needs each output; only the
      // storing is thinned out.
      if ((bit - kFirstOutputBit) % kDecimation == 0) *row++ = second;
      if ((++filtered & 4095) == 0) {
        progress.SetUpdate(filtered >> 12);
        if (stop.stop_requested()) return std::nullopt;
      }
    }
  }
  return out;
}

bool BuildSamples(StreamSamples& samples, int64_t mode, std::stop_token stop,
                  const SampleProgressReport& progress) {
  if (!HoldsPdmBits(samples)) return false;
  const int64_t bits = samples.iNbrOfPDMSamples;
  const int64_t channels = samples.iNbrOfChannels;
  if (mode != 0) {
    progress.SetActivity(SampleActivity::PdmDecimation);
    // The filter finishes before any field of samples changes, so a stop leaves the earlier view
    // whole.
    auto decimated = LPF6(samples, stop, progress);
    if (!decimated) {
      progress.SetActivity(SampleActivity::None);
      return false;
    }
    const double rate = samples.fPDMSampleRate * 0.015625;
    // May be one less than the filter's rows, never more: 96 bits give a count of 1 but 2 rows.
    const int64_t count = bits / kDecimation;
    samples.Kind = SampleKind::PdmDecimated;
    samples.iPdmMode = 1;
    samples.Decimated = std::move(*decimated);
    // This is the distance between traces in Decimated, so it must be the filter's own row count
    // and not the count above.
    samples.DecimatedRows = DecimatedSampleCount(bits);
    samples.fSampleRate = rate;
    samples.fGraphFreq = rate * 1000.0;
    samples.iNbrOfSamples = count;
    samples.iNbrOfValidSamples = count;
    samples.fDuration = rate > 0 ? static_cast<double>(count) / (rate * 1000.0) : static_cast<double>(count) / 48000.0;
  } else {
    progress.SetActivity(SampleActivity::PdmRawSamples);
    const int64_t maximum = bits * channels / 4096;
    progress.SetMaximum(maximum);
    // The only stop test in this mode, placed before the first change to samples.
    if (stop.stop_requested()) {
      progress.SetActivity(SampleActivity::None);
      return false;
    }
    // The raw view reads the bits in place.
    samples.Kind = SampleKind::PdmBits;
    samples.iPdmMode = 0;
    samples.Decimated.clear();
    samples.Decimated.shrink_to_fit();
    samples.DecimatedRows = 0;
    samples.fSampleRate = samples.fPDMSampleRate;
    samples.fGraphFreq = samples.fSampleRate * 1000.0;
    samples.iNbrOfSamples = bits;
    samples.iNbrOfValidSamples = bits;
    // The fallback of 3072000 is 64 x 48000, so both modes give matching durations when the rate
    // is unknown.
    samples.fDuration = samples.fSampleRate > 0 ? static_cast<double>(bits) / (samples.fSampleRate * 1000.0)
                                                : static_cast<double>(bits) / 3072000.0;
    progress.SetUpdate(maximum);
  }
  progress.SetActivity(SampleActivity::None);
  return true;
}

}  // namespace corvalis
