/*
 * Computes window coefficients from closed formulas and runs a complex radix-2 transform whose
 * stages are mostly done two at a time. FFTReal has PrepareTables build the tables for the size,
 * copies the input in bit-reversed order into split work arrays, runs one opening pass, then
 * FusedStages until the block spans all points, and copies the result back. The tables stay in the
 * object until another size is asked for. The work arrays are overwritten by each call, so one
 * object cannot serve two transforms at the same time.
 */
#include "core/dsp/fft.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace corvalis {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;
constexpr double kSixPi = 18.84955592153876;
constexpr double kEightPi = 25.132741228718345;
constexpr double kThreePi = 9.42477796076938;
constexpr double kQorScale = 3.16227766;

enum class WindowKind {
  Box,
  Hamming,
  Hanning,
  Bartlett,
  BartlettHanning,
  Blackman,
  BlackmanHarris,
  BlackmanNuttall,
  Nutall,
  FlatTop,
  Gauss,
  Kaiser,
  Welch,
  Qor,
  Unknown
};

// The length test comes first so that b[k] stays in range. The cast to unsigned char is needed
// because tolower is undefined for negative values other than EOF.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  }
  return true;
}

WindowKind WindowByName(std::string_view name) {
  struct Entry {
    std::string_view name;
    WindowKind kind;
  };
  static constexpr Entry kWindows[] = {
      {"Box", WindowKind::Box},
      {"Hamming", WindowKind::Hamming},
      {"Hanning", WindowKind::Hanning},
      {"Bartlett", WindowKind::Bartlett},
      {"Bartlett-Hanning", WindowKind::BartlettHanning},
      {"Blackman", WindowKind::Blackman},
      {"Blackman-Harris", WindowKind::BlackmanHarris},
      {"Blackman-Nuttall", WindowKind::BlackmanNuttall},
      {"Nutall", WindowKind::Nutall},
      {"Flat Top", WindowKind::FlatTop},
      {"Gauss", WindowKind::Gauss},
      {"Kaiser", WindowKind::Kaiser},
      {"Welch", WindowKind::Welch},
      {"Qor", WindowKind::Qor},
  };
  // Hyphens and spaces must match: "flat top" is found, "flattop" gives Unknown.
  for (const Entry& e : kWindows) {
    if (SameText(name, e.name)) return e.kind;
  }
  return WindowKind::Unknown;
}

// Kaiser-type window at position i of n + 1 points: I0(3 pi sqrt(1 - (2i/n - 1)^2)) / I0(3 pi).
// a0 - a1 cos(2 pi i/n) + a2 cos(4 pi i/n) - a3 cos(6 pi i/n): the Blackman-Harris family.
double FourTermCosine(double a0, double a1, double a2, double a3, double i, double n) {
  return a0 - a1 * std::cos(kTwoPi * i / n) + a2 * std::cos(kFourPi * i / n) - a3 * std::cos(kSixPi * i / n);
}

double KaiserCoefficient(double i, double n, double bessel3Pi) {
  // u runs from -1 to 1 across the window. At the ends the coefficient is 1 / 1632.6, about
  // 0.0006, and in the middle it is 1. The max keeps a rounding error from putting a negative
  // value under the root.
  const double u = 2.0 * i / n - 1.0;
  return Bessel0(kThreePi * std::sqrt(std::max(0.0, 1.0 - u * u))) / bessel3Pi;
}

// The first stages on blocks of four points when the size is an even power of two (both
// stages' twiddles are 1 and i).
void FirstRadix4(double* re, double* im, int64_t nn) {
  for (int64_t b = 0; b < nn; b += 4) {
    const double b0r = re[b] + re[b + 1], b0i = im[b] + im[b + 1];
    const double b1r = re[b] - re[b + 1], b1i = im[b] - im[b + 1];
    const double b2r = re[b + 2] + re[b + 3], b2i = im[b + 2] + im[b + 3];
    const double b3r = re[b + 2] - re[b + 3], b3i = im[b + 2] - im[b + 3];
    re[b] = b0r + b2r;
    im[b] = b0i + b2i;
    re[b + 2] = b0r - b2r;
    im[b + 2] = b0i - b2i;
    // Multiplying b3 by i turns (b3r, b3i) into (-b3i, b3r), so a swap and a sign replace the
    // multiplication.
    re[b + 1] = b1r - b3i;
    im[b + 1] = b1i + b3r;
    re[b + 3] = b1r + b3i;
    im[b + 3] = b1i - b3r;
  }
}

// The first stage on pairs when the size is an odd power of two (twiddle 1).
void FirstRadix2(double* re, double* im, int64_t nn) {
  for (int64_t b = 0; b < nn; b += 2) {
    // The first point is saved because its slot is overwritten before the difference is taken.
    const double ar = re[b], ai = im[b];
    re[b] = ar + re[b + 1];
    im[b] = ai + im[b + 1];
    re[b + 1] = ar - re[b + 1];
    im[b + 1] = ai - im[b + 1];
  }
}

// Two radix-2 stages in one pass over a block of 4h points: the stage of block size 2h
// (twiddles w1(k)) on the quarters (0, 1) and (2, 3), then the stage of block size 4h
// (twiddles w2(k) and i * w2(k)) on the halves. The quarters never overlap.
void FusedStages(double* __restrict r0, double* __restrict i0, double* __restrict r1, double* __restrict i1,
                 double* __restrict r2, double* __restrict i2, double* __restrict r3, double* __restrict i3,
                 const double* __restrict w1r, const double* __restrict w1i, const double* __restrict w2r,
                 const double* __restrict w2i, int64_t h) {
  for (int64_t k = 0; k < h; ++k) {
    const double t1r = r1[k] * w1r[k] - i1[k] * w1i[k];
    const double t1i = r1[k] * w1i[k] + i1[k] * w1r[k];
    const double t3r = r3[k] * w1r[k] - i3[k] * w1i[k];
    const double t3i = r3[k] * w1i[k] + i3[k] * w1r[k];
    const double b0r = r0[k] + t1r, b0i = i0[k] + t1i;
    const double b1r = r0[k] - t1r, b1i = i0[k] - t1i;
    const double b2r = r2[k] + t3r, b2i = i2[k] + t3i;
    const double b3r = r2[k] - t3r, b3i = i2[k] - t3i;
    // Both products use w2(k); the extra factor i of the last quarter is applied in the sums below
    // by swapping parts. With u3 = 2 + 3i, quarter 1 gets b1 + (-3 + 2i) and quarter 3 gets b1 -
    // (-3 + 2i).
    const double u2r = b2r * w2r[k] - b2i * w2i[k];
    const double u2i = b2r * w2i[k] + b2i * w2r[k];
    const double u3r = b3r * w2r[k] - b3i * w2i[k];
    const double u3i = b3r * w2i[k] + b3i * w2r[k];
    r0[k] = b0r + u2r;
    i0[k] = b0i + u2i;
    r2[k] = b0r - u2r;
    i2[k] = b0i - u2i;
    r1[k] = b1r - u3i;
    i1[k] = b1i + u3r;
    r3[k] = b1r + u3i;
    i3[k] = b1i - u3r;
  }
}

}  // namespace

// n & (n - 1) clears the lowest set bit: 8 & 7 = 0, but 12 & 11 = 8. Zero would pass that test,
// hence n > 0.
bool IsPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

int64_t frac(int64_t n) {
  // Unsigned, because overflow of a signed product would be undefined instead of wrapping.
  uint64_t result = 1;
  for (int64_t k = 2; k <= n; ++k) result *= static_cast<uint64_t>(k);
  return static_cast<int64_t>(result);
}

double Bessel0(double x) {
  double result = 1.0;
  for (int i = 1; i <= 10; ++i) {
    const double f = static_cast<double>(frac(i));
    result += std::pow(0.5 * x, 2.0 * i) / (f * f);
  }
  return result;
}

bool FFT::ComputeWindow(int64_t count, std::string_view name) {
  const WindowKind kind = WindowByName(name);
  // All refusals come before Window_Vect is touched. A count of 0 succeeds only with a known name.
  if (kind == WindowKind::Unknown || count < 0 || count > kMaxFFTPoints) return false;
  if (count == 0) return true;
  if (Window_Vect.size() < static_cast<size_t>(count)) Window_Vect.resize(static_cast<size_t>(count), 0.0);
  // Taken after the resize, which can move the storage.
  double* w = Window_Vect.data();
  if (count == 1) {
    // One point: the formulas divide by count - 1 = 0; the single sample keeps its value.
    w[0] = 1.0;
    return true;
  }
  // Dividing by count - 1 puts the first and last samples on both ends of the formula: Hanning
  // with 5 points gives 0, 0.5, 1, 0.5, 0.
  const double n = static_cast<double>(count - 1);
  // The divisor is the same for every sample, so it is computed once; the other windows do not use
  // it.
  const double bessel3Pi = (kind == WindowKind::Kaiser || kind == WindowKind::Qor) ? Bessel0(kThreePi) : 1.0;
  for (int64_t k = 0; k < count; ++k) {
    const double i = static_cast<double>(k);
    double c;
    switch (kind) {
      case WindowKind::Box:
        c = 1.0;
        break;
      case WindowKind::Hamming:
        c = 0.53836 - 0.46164 * std::cos(kTwoPi * i / n);
        break;
      case WindowKind::Hanning:
        c = 0.5 - 0.5 * std::cos(kTwoPi * i / n);
        break;
      case WindowKind::Bartlett:
        c = 1.0 - std::abs(2.0 * i / n - 1.0);
        break;
      case WindowKind::BartlettHanning:
        c = 0.62 - 0.48 * std::abs(i / n - 0.5) - 0.38 * std::cos(kTwoPi * i / n);
        break;
      case WindowKind::Blackman:
        c = 0.42 - 0.5 * std::cos(kTwoPi * i / n) + 0.08 * std::cos(kFourPi * i / n);
        break;
      case WindowKind::BlackmanHarris:
        // The four terms add up to 1 in the middle and leave 0.00006 at the ends.
        c = FourTermCosine(0.35875, 0.48829, 0.14128, 0.01168, i, n);
        break;
      case WindowKind::BlackmanNuttall:
        c = FourTermCosine(0.3635819, 0.4891775, 0.1365995, 0.0106411, i, n);
        break;
      case WindowKind::Nutall:
        c = FourTermCosine(0.355768, 0.487396, 0.144232, 0.012604, i, n);
        break;
      case WindowKind::FlatTop:
        // Not scaled to a peak of 1: the middle reaches 4.64 and the ends 0.004.
        c = 1.0 - 1.93 * std::cos(kTwoPi * i / n) + 1.29 * std::cos(kFourPi * i / n) -
            0.388 * std::cos(kSixPi * i / n) + 0.032 * std::cos(kEightPi * i / n);
        break;
      case WindowKind::Gauss: {
        // u runs from -2.5 to 2.5, so the ends get exp(-3.125), about 0.044.
        const double u = (i - n / 2.0) * 2.5 / (n / 2.0);
        c = std::exp(-0.5 * u * u);
        break;
      }
      case WindowKind::Kaiser:
        c = KaiserCoefficient(i, n, bessel3Pi);
        break;
      case WindowKind::Welch: {
        const double size = static_cast<double>(count);
        // Divides by count, not count - 1, so the last sample is not 0: 4 points give 0, 0.75, 1,
        // 0.75.
        c = (4.0 * i / size) * (1.0 - i / size);
        break;
      }
      case WindowKind::Qor: {
        const double kaiser = KaiserCoefficient(i, n, bessel3Pi);
        // The peak is kQorScale, not 1.
        c = kaiser * kaiser * kQorScale;
        break;
      }
      case WindowKind::Unknown:
      default:
        c = 0.0;
        break;
    }
    w[k] = c;
  }
  return true;
}

void FFT::PrepareTables(int64_t nn) {
  // The tables depend on the size alone, so a repeated size costs nothing here.
  if (tableSize_ == nn) return;
  const size_t size = static_cast<size_t>(nn);
  int bits = 0;
  while ((int64_t{1} << bits) < nn) ++bits;
  reversed_.assign(size, 0);
  for (size_t i = 1; i < size; ++i) {
    // Reuses the entry of i / 2, filled earlier, and puts the lowest bit of i on top. For nn = 8
    // and i = 3: reversed_[1] = 4, shifted to 2, with 4 added gives 6 (011 becomes 110).
    reversed_[i] = static_cast<uint32_t>((reversed_[i >> 1] >> 1) | ((i & 1u) << (bits - 1)));
  }
  // e^(+2 pi i k / nn) for k below nn / 2; the stage of block size m takes every (nn / m)-th.
  std::vector<double> baseRe(size / 2), baseIm(size / 2);
  for (size_t k = 0; k < size / 2; ++k) {
    const double angle = kTwoPi * static_cast<double>(k) / static_cast<double>(nn);
    baseRe[k] = std::cos(angle);
    baseIm[k] = std::sin(angle);
  }
  // The stages need 1 + 2 + 4 + .. + nn / 2 = nn - 1 factors.
  twiddleRe_.assign(size > 1 ? size - 1 : 0, 0.0);
  twiddleIm_.assign(size > 1 ? size - 1 : 0, 0.0);
  for (size_t m = 2; m <= size; m *= 2) {
    // For nn = 8 the stages 2, 4 and 8 start at 0, 1 and 3; stage 4 takes base entries 0 and 2.
    const size_t offset = m / 2 - 1;
    const size_t stride = size / m;
    for (size_t k = 0; k < m / 2; ++k) {
      twiddleRe_[offset + k] = baseRe[k * stride];
      twiddleIm_[offset + k] = baseIm[k * stride];
    }
  }
  workRe_.assign(size, 0.0);
  workIm_.assign(size, 0.0);
  tableSize_ = nn;
}

bool FFT::FFTReal(std::span<double> data, int64_t nn) {
  // The order matters: the range of nn is settled before it is doubled and cast for the size test.
  if (!IsPowerOfTwo(nn) || nn > kMaxFFTPoints || data.size() < static_cast<size_t>(2 * nn)) return false;
  if (nn == 1) return true;
  PrepareTables(nn);
  double* re = workRe_.data();
  double* im = workIm_.data();
  double* d = data.data();
  const uint32_t* rev = reversed_.data();
  for (int64_t i = 0; i < nn; ++i) {
    const size_t source = 2 * static_cast<size_t>(rev[i]);
    re[i] = d[source];
    im[i] = d[source + 1];
  }
  int stages = 0;
  while ((int64_t{1} << stages) < nn) ++stages;
  int64_t h;
  // The fused passes consume two stages each, so the opening pass takes one stage of an odd number
  // and two of an even number. With nn = 8 it does block size 2, then one fused pass does 4 and 8;
  // with nn = 16 it does 2 and 4, then 8 and 16.
  if (stages % 2 == 1) {
    FirstRadix2(re, im, nn);
    h = 2;
  } else {
    FirstRadix4(re, im, nn);
    h = 4;
  }
  const double* tr = twiddleRe_.data();
  const double* ti = twiddleIm_.data();
  for (; h < nn; h *= 4) {
    // h is the block size already finished. The next stages have block sizes 2h and 4h, whose
    // factors start at h - 1 and 2h - 1.
    const double* w1r = tr + (h - 1);
    const double* w1i = ti + (h - 1);
    const double* w2r = tr + (2 * h - 1);
    const double* w2i = ti + (2 * h - 1);
    for (int64_t b = 0; b < nn; b += 4 * h) {
      double* r0 = re + b;
      double* i0 = im + b;
      FusedStages(r0, i0, r0 + h, i0 + h, r0 + 2 * h, i0 + 2 * h, r0 + 3 * h, i0 + 3 * h, w1r, w1i, w2r, w2i, h);
    }
  }
  for (int64_t i = 0; i < nn; ++i) {
    d[2 * i] = re[i];
    d[2 * i + 1] = im[i];
  }
  return true;
}

}  // namespace corvalis
