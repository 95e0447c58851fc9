/*
 * Chooses the samples a spectrum reads and turns the transformed signal into stored bins and dB
 * levels. CalcChannelFFT checks the size with SpectrumSizeFits and fills the signal before calling
 * TransformChannel, which relies on both.
 */
#include "core/dsp/spectrum.h"

#include <cmath>

namespace corvalis {

SpectrumRange SpectrumSampleRange(double start, double sampleRate, int64_t n, int64_t validSamples) {
  SpectrumRange range;
  if (n < 1 || validSamples < 1) return range;
  const double period = 1.0 / sampleRate;
  const double position = start / period;
  int64_t first = 0;
  // Truncated toward zero; a negative, undefined or huge position is kept within the samples.
  if (position >= static_cast<double>(validSamples)) {
    // Past the end on purpose; the pull-back below brings it inside again.
    first = validSamples;
  } else if (position > 0.0) {
    first = static_cast<int64_t>(position);
  }
  // With n 1024, 1500 valid samples and first 1000, last would be 2023, so the range becomes 476
  // to 1499.
  int64_t last = first + n - 1;
  if (last > validSamples - 1) {
    last = validSamples - 1;
    first = std::max<int64_t>(0, validSamples - n);
  }
  range.First = first;
  range.Count = last - first + 1;
  return range;
}

// For N = 1024 this is 48.165 dB, the level of a bin of magnitude 0.5 x 1024 / 2 = 256.
double SpectrumLevelOffset(int64_t n) { return 20.0 * std::log10(static_cast<double>(n)) - 12.0412; }

bool SpectrumSizeFits(int64_t n, const SpectrumTable& table) {
  return IsPowerOfTwo(n) && n <= kMaxFFTPoints && table.Rows() >= n;
}

void TransformChannel(FFT& fft, int64_t n, bool average, int64_t weight, SpectrumTable& table, int64_t trace) {
  const size_t size = static_cast<size_t>(n);
  fft.FFTReal(fft.Signal_Vect, n);
  fft.FFT_Vect.assign(fft.Signal_Vect.begin(), fft.Signal_Vect.begin() + static_cast<std::ptrdiff_t>(2 * size));
  const int64_t bins = n / 2;
  // The arrays only grow, so entries past the current bins may be left from a larger transform.
  if (fft.FFT_X.size() < static_cast<size_t>(bins)) fft.FFT_X.resize(static_cast<size_t>(bins), 0.0);
  if (fft.FFT_Amp.size() < static_cast<size_t>(bins)) fft.FFT_Amp.resize(static_cast<size_t>(bins), 0.0);
  const double offset = SpectrumLevelOffset(n);
  const double* out = fft.FFT_Vect.data();
  const double a = static_cast<double>(weight);
  for (int64_t l = 0; l < bins; ++l) {
    const double re = out[2 * l];
    const double im = out[2 * l + 1];
    const double power = re * re + im * im;
    if (!average) {
      table(2 * l, trace) = re;
      table(2 * l + 1, trace) = im;
      // Zero power gives minus infinity here.
      fft.FFT_Amp[l] = 10.0 * std::log10(power) - offset;
    } else {
      // The first spectrum after a reset replaces what the table held, whatever it was.
      const double averaged = weight <= 1 ? power : (power + table(2 * l, trace) * (a - 1.0)) / a;
      table(2 * l, trace) = averaged;
      table(2 * l + 1, trace) = 0.0;
      fft.FFT_Amp[l] = 10.0 * std::log10(averaged) - offset;
    }
    // Frequency as a fraction of the sample rate, from 0 to just below 0.5.
    fft.FFT_X[l] = static_cast<double>(l) * 0.5 / static_cast<double>(bins);
  }
}

}  // namespace corvalis
