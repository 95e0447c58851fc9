/*
 * Checks window generation and an in-place complex transform held to the convention X(j) = sum of
 * x(k) e^(+2 pi i j k / n), without scaling by 1/n. Signals are flat arrays of doubles, real part
 * at 2k and imaginary part at 2k + 1, so n points take 2n values. Transform results are compared
 * with closed forms, with a slow direct sum over seeded random input, and with the energy
 * relation. Window results are read from Window_Vect, which persists between calls on one FFT
 * object, so several tests depend on the order of their calls. Refused requests must return false
 * and leave the data as it was.
 */
#include "core/dsp/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace corvalis {
namespace {

constexpr double kPi = 3.14159265358979323846;

// X(j) = sum of x(k) e^(+2 pi i j k / n), summed plainly in long double.
std::vector<double> NaiveDft(const std::vector<double>& x) {
  // The input must hold whole points: 32 doubles give n = 16.
  const size_t n = x.size() / 2;
  std::vector<std::complex<long double>> turn(n);
  for (size_t m = 0; m < n; ++m) {
    // The long double literal is spelled out because kPi has only double precision, which would
    // limit the accuracy of the reference.
    const long double angle =
        2.0L * 3.141592653589793238462643383279L * static_cast<long double>(m) / static_cast<long double>(n);
    turn[m] = {std::cos(angle), std::sin(angle)};
  }
  std::vector<double> out(2 * n);
  for (size_t j = 0; j < n; ++j) {
    std::complex<long double> sum = 0;
    // The factors repeat every n steps, so one table of n entries serves every product: with n =
    // 8, j = 3, k = 5 the index is 15 % 8 = 7.
    for (size_t k = 0; k < n; ++k) sum += std::complex<long double>(x[2 * k], x[2 * k + 1]) * turn[(j * k) % n];
    out[2 * j] = static_cast<double>(sum.real());
    out[2 * j + 1] = static_cast<double>(sum.imag());
  }
  return out;
}

// A fixed seed makes each run use the same signal, so a failure can be reproduced.
std::vector<double> RandomSignal(size_t points, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> x(2 * points);
  for (double& v : x) v = value(generator);
  return x;
}

TEST(FFTWindow, SmallWindowsHoldTheirValues) {
  FFT fft;
  ASSERT_TRUE(fft.ComputeWindow(4, "Hanning"));
  const std::vector<double> hanning = {0.0, 0.75, 0.75, 0.0};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(fft.Window_Vect[i], hanning[i], 1e-15) << i;
  ASSERT_TRUE(fft.ComputeWindow(4, "Welch"));
  // Welch peaks at index n/2 and does not return to zero at the end: 1 - ((i - 2) / 2)^2 gives
  // 0.75 at i = 3. That asymmetry keeps it out of the symmetric cases in the next test.
  const std::vector<double> welch = {0.0, 0.75, 1.0, 0.75};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(fft.Window_Vect[i], welch[i], 1e-15) << i;
}

TEST(FFTWindow, EndsAndCentresOfTheSymmetricWindows) {
  struct Case {
    std::string name;
    double end;
    double centre;  // of a 9-point window
    double tolerance;
  };
  // Two of the expected ends are built from Bessel0 itself, so they rely on the separate check of
  // Bessel0(3 pi) against a literal.
  const double qorEnd = 3.16227766 / (Bessel0(3 * kPi) * Bessel0(3 * kPi));
  const Case cases[] = {
      {"Box", 1.0, 1.0, 1e-15},
      {"Hamming", 0.07672, 1.0, 1e-12},
      {"Hanning", 0.0, 1.0, 1e-12},
      {"Bartlett", 0.0, 1.0, 1e-15},
      {"Bartlett-Hanning", 0.0, 1.0, 1e-12},
      {"Blackman", 0.0, 1.0, 1e-12},
      {"Blackman-Harris", 0.00006, 1.0, 1e-12},
      {"Blackman-Nuttall", 0.0003628, 1.0, 1e-12},
      {"Nutall", 0.0, 1.0, 1e-12},
      {"Flat Top", 0.004, 4.64, 1e-12},
      {"Gauss", std::exp(-3.125), 1.0, 1e-12},
      {"Kaiser", 1.0 / Bessel0(3 * kPi), 1.0, 1e-12},
      {"Qor", qorEnd, 3.16227766, 1e-12},
  };
  EXPECT_NEAR(qorEnd, 1.1864e-6, 1e-10);
  EXPECT_NEAR(std::exp(-3.125), 0.0439369, 1e-7);
  for (const Case& c : cases) {
    FFT fft;
    ASSERT_TRUE(fft.ComputeWindow(9, c.name)) << c.name;
    EXPECT_NEAR(fft.Window_Vect[0], c.end, c.tolerance) << c.name;
    EXPECT_NEAR(fft.Window_Vect[8], c.end, c.tolerance) << c.name;
    EXPECT_NEAR(fft.Window_Vect[4], c.centre, c.tolerance) << c.name;
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(fft.Window_Vect[i], fft.Window_Vect[8 - i], 1e-12) << c.name << i;
  }
}

TEST(FFTWindow, NamesIgnoreLetterCaseAndUnknownNamesWriteNothing) {
  FFT fft;
  ASSERT_TRUE(fft.ComputeWindow(5, "box"));
  EXPECT_TRUE(fft.ComputeWindow(5, "FLAT TOP"));
  EXPECT_NEAR(fft.Window_Vect[0], 0.004, 1e-12);
  EXPECT_TRUE(fft.ComputeWindow(5, "qOR"));
  EXPECT_NEAR(fft.Window_Vect[2], 3.16227766, 1e-12);
  const std::vector<double> before = fft.Window_Vect;
  // Apart from letter case a name must match exactly: a space for the hyphen, a second t or a
  // trailing space is enough for refusal.
  for (const char* name : {"", "Bartlett Hanning", "Nuttall", "Qor ", "Kaiser-Bessel"}) {
    EXPECT_FALSE(fft.ComputeWindow(5, name)) << name;
    EXPECT_EQ(fft.Window_Vect, before) << name;
  }
}

TEST(FFTWindow, LaterPositionsKeepTheirValuesAndCountZeroWritesNothing) {
  FFT fft;
  ASSERT_TRUE(fft.ComputeWindow(8, "Box"));
  ASSERT_TRUE(fft.ComputeWindow(4, "Hanning"));
  // A shorter window overwrites only its own positions, so 4 to 7 still hold the ones from the
  // 8-point Box.
  for (size_t i = 4; i < 8; ++i) EXPECT_EQ(fft.Window_Vect[i], 1.0) << i;
  // Zero is accepted as a request with nothing to do, unlike a negative count or one above the
  // maximum, which return false.
  ASSERT_TRUE(fft.ComputeWindow(0, "Hanning"));
  EXPECT_NEAR(fft.Window_Vect[1], 0.75, 1e-15);
  EXPECT_FALSE(fft.ComputeWindow(-1, "Box"));
  EXPECT_FALSE(fft.ComputeWindow(kMaxFFTPoints + 1, "Box"));
  EXPECT_EQ(fft.Window_Vect.size(), 8u);
}

// A window of one point divides zero by zero in most formulas; the point keeps its value.
TEST(FFTWindow, OnePointGivesOneForEveryWindow) {
  for (const char* name : {"Box", "Hamming", "Hanning", "Bartlett", "Bartlett-Hanning", "Blackman", "Blackman-Harris",
                           "Blackman-Nuttall", "Nutall", "Flat Top", "Gauss", "Kaiser", "Welch", "Qor"}) {
    FFT fft;
    ASSERT_TRUE(fft.ComputeWindow(1, name)) << name;
    EXPECT_EQ(fft.Window_Vect[0], 1.0) << name;
  }
}

TEST(FFTWindow, BesselSeriesAndFactorial) {
  EXPECT_EQ(Bessel0(0.0), 1.0);
  EXPECT_NEAR(Bessel0(3 * kPi), 1632.6121374, 5e-7);
  EXPECT_NEAR(Bessel0(1.0), 1.2660658777520082, 1e-15);  // the series has converged for small x
  EXPECT_EQ(frac(-3), 1);
  EXPECT_EQ(frac(0), 1);
  EXPECT_EQ(frac(1), 1);
  EXPECT_EQ(frac(10), 3628800);
  // 20! is the largest factorial that fits in a signed 64-bit integer.
  EXPECT_EQ(frac(20), 2432902008176640000);
}

TEST(FFTReal, OnePointChangesNothingAndAnImpulseIsFlat) {
  FFT fft;
  std::vector<double> one = {0.25, -3.0};
  ASSERT_TRUE(fft.FFTReal(one, 1));
  EXPECT_EQ(one, (std::vector<double>{0.25, -3.0}));
  for (int64_t n : {2, 4, 8, 64, 1024}) {
    std::vector<double> x(2 * n, 0.0);
    x[0] = 1.0;
    ASSERT_TRUE(fft.FFTReal(x, n));
    for (int64_t j = 0; j < n; ++j) {
      EXPECT_NEAR(x[2 * j], 1.0, 1e-15) << n << " " << j;
      EXPECT_NEAR(x[2 * j + 1], 0.0, 1e-15) << n << " " << j;
    }
  }
}

// The sign of the exponent is +1: a sine lands as +n/2 i in its bin and -n/2 i in the mirror.
TEST(FFTReal, CosineAndSineBins) {
  FFT fft;
  std::vector<double> c(32, 0.0), s(32, 0.0);
  for (int k = 0; k < 16; ++k) {
    c[2 * k] = std::cos(2 * kPi * 3 * k / 16);
    s[2 * k] = std::sin(2 * kPi * 3 * k / 16);
  }
  ASSERT_TRUE(fft.FFTReal(c, 16));
  ASSERT_TRUE(fft.FFTReal(s, 16));
  for (int j = 0; j < 16; ++j) {
    // A cosine of 3 turns in 16 samples splits evenly between bin 3 and its mirror 16 - 3 = 13,
    // each receiving 16 / 2 = 8.
    const double peak = (j == 3 || j == 13) ? 8.0 : 0.0;
    EXPECT_NEAR(c[2 * j], peak, 1e-12) << j;
    EXPECT_NEAR(c[2 * j + 1], 0.0, 1e-12) << j;
    EXPECT_NEAR(s[2 * j], 0.0, 1e-12) << j;
    EXPECT_NEAR(s[2 * j + 1], j == 3 ? 8.0 : j == 13 ? -8.0 : 0.0, 1e-12) << j;
  }
}

// Sizes with an odd and an even number of stages, and sizes changing between calls.
TEST(FFTReal, EqualsTheDirectSumOnRandomInput) {
  FFT fft;
  // 64 comes first and again after 1024, so anything kept from another size would show in the
  // second run; the seed is the size, so both runs get the same input.
  for (int64_t n : {64, 2, 4, 8, 16, 32, 128, 1024, 64}) {
    std::vector<double> x = RandomSignal(static_cast<size_t>(n), static_cast<unsigned>(n));
    const std::vector<double> want = NaiveDft(x);
    ASSERT_TRUE(fft.FFTReal(x, n));
    for (int64_t j = 0; j < 2 * n; ++j) EXPECT_NEAR(x[j], want[j], 1e-9) << n << " " << j;
  }
}

TEST(FFTReal, KeepsTheEnergyTimesTheSize) {
  FFT fft;
  for (int64_t n : {1024, 32768}) {
    std::vector<double> x = RandomSignal(static_cast<size_t>(n), 7);
    double before = 0.0;
    for (double v : x) before += v * v;
    ASSERT_TRUE(fft.FFTReal(x, n));
    double after = 0.0;
    for (double v : x) after += v * v;
    // Without scaling, the output energy is n times the input energy. Dividing by both makes the
    // tolerance relative, and this check reaches 32768 points, where the direct sum would need
    // about a billion products.
    EXPECT_NEAR(after / (static_cast<double>(n) * before), 1.0, 1e-12) << n;
  }
}

TEST(FFTReal, TransformsOnlyTheFirstPointsOfALongerArray) {
  FFT fft;
  std::vector<double> x = RandomSignal(8, 3);
  // 24 doubles are 12 points, of which the call transforms 8; the fives mark the tail that must
  // stay untouched.
  x.resize(24, 5.0);
  std::vector<double> head(x.begin(), x.begin() + 16);
  const std::vector<double> want = NaiveDft(head);
  ASSERT_TRUE(fft.FFTReal(x, 8));
  for (size_t j = 0; j < 16; ++j) EXPECT_NEAR(x[j], want[j], 1e-12) << j;
  for (size_t j = 16; j < 24; ++j) EXPECT_EQ(x[j], 5.0) << j;
}

// A size that is not a power of two, or more points than the array holds, is refused whole.
TEST(FFTReal, RefusesSizesItCannotTransform) {
  FFT fft;
  const std::vector<double> original = RandomSignal(16, 11);
  struct Case {
    int64_t nn;
    size_t values;
  };
  // {16, 31} is one double short of the 32 that 16 points need, and {32, 32} would need 64. Zero
  // and the int64 minimum both pass the usual n & (n - 1) bit test, so they need a separate sign
  // or range check.
  const Case cases[] = {{3, 32}, {6, 32}, {12, 32}, {0, 32}, {-4, 32}, {16, 31}, {32, 32},
                        {kMaxFFTPoints * 2, 32}, {std::numeric_limits<int64_t>::min(), 32}};
  for (const Case& c : cases) {
    std::vector<double> x(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(c.values));
    const std::vector<double> before = x;
    EXPECT_FALSE(fft.FFTReal(x, c.nn)) << c.nn;
    EXPECT_EQ(x, before) << c.nn;
  }
}

}  // namespace
}  // namespace corvalis
