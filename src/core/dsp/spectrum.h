// Channel spectra of the stream viewer: the spectrum window's samples of each
// shown channel, windowed and transformed, kept per trace and turned into
// levels in dB for the plot.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/dsp/fft.h"

namespace corvalis {

// Stored spectra, indexed (row, trace). Without averaging row 2l holds the real and row
// 2l + 1 the imaginary part of bin l; with averaging row 2l holds the averaged power of bin l
// and row 2l + 1 holds 0. Each trace's rows lie together.
class SpectrumTable {
 public:
  SpectrumTable() = default;
  SpectrumTable(int64_t rows, int64_t traces) { Dimension(rows, traces); }

  // rows x traces values, all 0 (negative counts give an empty table).
  void Dimension(int64_t rows, int64_t traces) {
    rows_ = std::max<int64_t>(0, rows);
    traces_ = std::max<int64_t>(0, traces);
    values_.assign(static_cast<size_t>(rows_ * traces_), 0.0);
  }
  int64_t Rows() const { return rows_; }
  int64_t Traces() const { return traces_; }
  double& operator()(int64_t row, int64_t trace) { return values_[static_cast<size_t>(trace * rows_ + row)]; }
  double operator()(int64_t row, int64_t trace) const {
    return values_[static_cast<size_t>(trace * rows_ + row)];
  }

 private:
  int64_t rows_ = 0;
  int64_t traces_ = 0;
  std::vector<double> values_;
};

// The viewer's spectrum settings and the spectra kept between runs.
struct SpectrumState {
  int64_t iNbrOfFFTPts = 2;          // transform size N, a power of two
  double fFFTDuration = 0.0;         // N / sample rate, seconds
  double fTstartFFT = 0.0;           // start of the spectrum window, seconds from the first sample
  SpectrumTable fTracesFFT{2, 9};    // the last spectrum of each trace
  int64_t iAverage = 1;              // weight of the next spectrum in the running average, 1 to 32
  int64_t flgDoAverage = 0;          // 1 while averaging is on
};

// The most spectra the running average weighs equally before it turns exponential.
inline constexpr int64_t kMaxAverage = 32;

// The samples that a spectrum reads: Count samples from First, into transform points 0 to
// Count - 1; points Count to N - 1 are 0. Within 0 .. valid samples - 1 always.
struct SpectrumRange {
  int64_t First = 0;
  int64_t Count = 0;
};

// The range of N samples starting at `start` seconds (the sample index truncated toward zero,
// at least 0) at `sampleRate` Hz. A range that would pass the last valid sample is pulled back
// to end on it; when there are fewer valid samples than N, all of them are taken from sample 0.
SpectrumRange SpectrumSampleRange(double start, double sampleRate, int64_t n, int64_t validSamples);

// 20 log10(N) - 12.0412: the level offset that puts a full-scale sine (amplitude 0.5) through
// the plain window at 0 dB.
double SpectrumLevelOffset(int64_t n);

// Transforms fft.Signal_Vect(0 .. 2N - 1) (already filled) and stores the result: fft.FFT_Vect,
// column `trace` of `table` (plain or averaged with weight `weight`, 1 to kMaxAverage), and
// fft.FFT_X, fft.FFT_Amp for bins 0 to N/2 - 1. The caller has checked N and the table.
void TransformChannel(FFT& fft, int64_t n, bool average, int64_t weight, SpectrumTable& table, int64_t trace);

// Whether a spectrum of N points fits the work arrays and `table` (power of two, at most
// kMaxFFTPoints, and N rows).
bool SpectrumSizeFits(int64_t n, const SpectrumTable& table);

// One channel's spectrum: the samples of `range` read through `read` (double(int64_t index),
// index within the range only) times the window coefficients, zero past the range, then
// TransformChannel. Returns false, changing nothing, when N or the trace does not fit `table`.
template <class Reader>
bool CalcChannelFFT(FFT& fft, Reader&& read, const SpectrumRange& range, int64_t n, bool average, int64_t weight,
                    SpectrumTable& table, int64_t trace) {
  if (!SpectrumSizeFits(n, table) || trace < 0 || trace >= table.Traces()) return false;
  if (range.First < 0 || range.Count < 0 || range.Count > n) return false;
  const size_t size = static_cast<size_t>(n);
  // Coefficients never computed read as 0, as the fixed-size arrays of old held them.
  if (fft.Window_Vect.size() < size) fft.Window_Vect.resize(size, 0.0);
  if (fft.Signal_Vect.size() < 2 * size) fft.Signal_Vect.resize(2 * size, 0.0);
  double* signal = fft.Signal_Vect.data();
  const double* window = fft.Window_Vect.data();
  for (int64_t j = 0; j < range.Count; ++j) {
    signal[2 * j] = window[j] * static_cast<double>(read(range.First + j));
    signal[2 * j + 1] = 0.0;
  }
  std::fill(signal + 2 * range.Count, signal + 2 * n, 0.0);
  TransformChannel(fft, n, average, weight, table, trace);
  return true;
}

enum class SpectrumRunResult {
  Done,          // every shown channel computed
  NoSamples,     // no valid sample: nothing computed
  SizeRefused,   // N not a power of two, too large, or beyond the table: nothing computed
};

struct SpectrumRun {
  SpectrumRunResult Result = SpectrumRunResult::Done;
  // With averaging on: the weight just used, for the caption "Average n"; else 0.
  int64_t AverageWeight = 0;
};

// The spectra of every channel carried (bit j of portEnable, j = 0 to 7) and shown (bit j of
// shownChannels). Trace t of a carried channel is the number of carried channels below it.
// For each shown channel: read(t, index) gives sample `index` of trace t (double(int64_t,
// int64_t), index within 0 .. validSamples - 1), the spectrum goes into column t of
// state.fTracesFFT and into fft.FFT_X and fft.FFT_Amp, then onChannel(j, t) runs (the plot
// draws that channel's curve there). A sample rate of 0 or less becomes 48000 Hz. With
// averaging on, iAverage then moves on by one, up to kMaxAverage.
template <class ReadTrace, class OnChannel>
SpectrumRun CalcAllFFT(FFT& fft, SpectrumState& state, double& fGraphFreq, int64_t validSamples,
                       int64_t portEnable, int64_t shownChannels, ReadTrace&& read, OnChannel&& onChannel) {
  SpectrumRun run;
  if (validSamples < 1) {
    run.Result = SpectrumRunResult::NoSamples;
    return run;
  }
  if (!(fGraphFreq > 0.0)) fGraphFreq = 48000.0;
  const int64_t n = state.iNbrOfFFTPts;
  if (!SpectrumSizeFits(n, state.fTracesFFT)) {
    run.Result = SpectrumRunResult::SizeRefused;
    return run;
  }
  const SpectrumRange range = SpectrumSampleRange(state.fTstartFFT, fGraphFreq, n, validSamples);
  const bool average = state.flgDoAverage != 0;
  const int64_t weight = std::clamp<int64_t>(state.iAverage, 1, kMaxAverage);
  int64_t trace = 0;
  for (int j = 0; j < 8; ++j) {
    if (((portEnable >> j) & 1) == 0) continue;
    if (((shownChannels >> j) & 1) != 0 && trace < state.fTracesFFT.Traces()) {
      CalcChannelFFT(
          fft, [&](int64_t index) { return read(trace, index); }, range, n, average, weight, state.fTracesFFT,
          trace);
      onChannel(j, trace);
    }
    ++trace;
  }
  if (average) {
    run.AverageWeight = weight;
    state.iAverage = std::min(weight + 1, kMaxAverage);
  }
  return run;
}

}  // namespace corvalis
