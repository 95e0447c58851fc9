// The transform behind the stream viewer's spectra: window coefficients and
// an in-place complex FFT on interleaved real and imaginary values.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace corvalis {

// The largest transform: 2^19 points, whose interleaved input holds 2^20 values.
inline constexpr int64_t kMaxFFTPoints = 524288;

// One viewer's transform state: the five work arrays and the tables of the
// last transform size. The arrays grow to the largest size asked for and
// never shrink, so choosing a smaller size again allocates nothing.
struct FFT {
  // Window coefficient of sample position i; ComputeWindow writes positions
  // 0 to count - 1, later positions keep what they held (0 when never written).
  std::vector<double> Window_Vect;
  // Transform input, interleaved: 2k the real part, 2k + 1 the imaginary part of point k.
  std::vector<double> Signal_Vect;
  // The last transform's result in the same layout (a copy of the transformed Signal_Vect).
  std::vector<double> FFT_Vect;
  // Per bin of the last channel spectrum: frequency as a fraction of the sample rate, and level in dB.
  std::vector<double> FFT_X;
  std::vector<double> FFT_Amp;

  // Fills Window_Vect(0 .. count - 1) with the window called `name` (letter case ignored):
  // "Box", "Hamming", "Hanning", "Bartlett", "Bartlett-Hanning", "Blackman", "Blackman-Harris",
  // "Blackman-Nuttall", "Nutall", "Flat Top", "Gauss", "Kaiser", "Welch" or "Qor". A single
  // point gets the coefficient 1 whatever the window. An unknown name, or a count below 0 or
  // above kMaxFFTPoints, writes nothing and gives false.
  bool ComputeWindow(int64_t count, std::string_view name);

  // Transforms the nn complex points held interleaved in data[0 .. 2nn - 1] in place:
  // X(j) = sum over k of x(k) * e^(+2 pi i j k / nn), not scaled. nn must be a power of two
  // from 1 to kMaxFFTPoints and data must hold 2nn values; otherwise nothing changes and the
  // result is false.
  bool FFTReal(std::span<double> data, int64_t nn);

 private:
  void PrepareTables(int64_t nn);

  // Tables of the size prepared last: the bit-reversed source of each point, the twiddle
  // factors e^(+2 pi i k / m) of every stage m = 2, 4, .., nn (the stage m at m/2 - 1, split
  // into real and imaginary parts), and the split work arrays.
  int64_t tableSize_ = 0;
  std::vector<uint32_t> reversed_;
  std::vector<double> twiddleRe_;
  std::vector<double> twiddleIm_;
  std::vector<double> workRe_;
  std::vector<double> workIm_;
};

// The zero-order modified Bessel function of the first kind by its series cut after ten
// terms: 1 + sum for i = 1 to 10 of (x/2)^(2i) / (i!)^2. Below the exact value for large x:
// Bessel0(3 pi) = 1632.6121374...
double Bessel0(double x);

// n factorial in 64-bit arithmetic; 1 for n below 2. Exact up to n = 20 (beyond, the product
// wraps modulo 2^64).
int64_t frac(int64_t n);

// Whether n is a power of two (1, 2, 4, ...).
bool IsPowerOfTwo(int64_t n);

}  // namespace corvalis
