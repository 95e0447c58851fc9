#include "core/dsp/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace corvalis {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The spectrum state of a viewer with `traces` traces and N points, window computed.
SpectrumState State(int64_t n, int64_t traces) {
  SpectrumState state;
  state.iNbrOfFFTPts = n;
  state.fTracesFFT.Dimension(n, traces);
  return state;
}

FFT Window(int64_t n, const char* window) {
  FFT fft;
  fft.ComputeWindow(n, window);
  return fft;
}

struct Drawn {
  std::vector<std::pair<int, int64_t>> channels;
  void operator()(int j, int64_t t) { channels.emplace_back(j, t); }
};

// A sine of amplitude 0.5 (full scale) at the centre of bin 37 of 1024 points.
double Sine(int64_t index) { return 0.5 * std::sin(2 * kPi * 37 * static_cast<double>(index) / 1024.0); }

// Full scale through the plain window reads 0 dB; the viewer's Kaiser-squared window a little less.
TEST(Spectrum, FullScaleSineLevels) {
  struct Case {
    const char* window;
    double level;
    double tolerance;
  };
  for (const Case& c : {Case{"Box", 0.0, 0.005}, Case{"Qor", -0.73, 0.01}}) {
    FFT fft = Window(1024, c.window);
    SpectrumState state = State(1024, 1);
    double rate = 48000.0;
    const SpectrumRun run = CalcAllFFT(
        fft, state, rate, 1024, 0x01, 0x01, [](int64_t, int64_t k) { return Sine(k); }, [](int, int64_t) {});
    ASSERT_EQ(run.Result, SpectrumRunResult::Done) << c.window;
    EXPECT_NEAR(fft.FFT_Amp[37], c.level, c.tolerance) << c.window;
    const auto peak = std::max_element(fft.FFT_Amp.begin(), fft.FFT_Amp.begin() + 512);
    EXPECT_EQ(peak - fft.FFT_Amp.begin(), 37) << c.window;
    for (int64_t l = 0; l < 512; ++l) EXPECT_EQ(fft.FFT_X[l], static_cast<double>(l) / 1024.0) << l;
  }
}

// Without averaging the table keeps the transform itself: a sine is +n/4 i in its bin.
TEST(Spectrum, PlainLayoutHoldsRealAndImaginaryParts) {
  FFT fft = Window(1024, "Box");
  SpectrumState state = State(1024, 1);
  double rate = 48000.0;
  CalcAllFFT(
      fft, state, rate, 1024, 0x01, 0x01, [](int64_t, int64_t k) { return Sine(k); }, [](int, int64_t) {});
  EXPECT_NEAR(state.fTracesFFT(2 * 37, 0), 0.0, 1e-9);
  EXPECT_NEAR(state.fTracesFFT(2 * 37 + 1, 0), 256.0, 1e-9);
  EXPECT_NEAR(state.fTracesFFT(2 * 36 + 1, 0), 0.0, 1e-9);
  for (int64_t r = 0; r < 2048; ++r) EXPECT_EQ(fft.FFT_Vect[r], fft.Signal_Vect[r]) << r;
  // Bins of no power read minus infinity.
  CalcAllFFT(
      fft, state, rate, 1024, 0x01, 0x01, [](int64_t, int64_t) { return 0.0; }, [](int, int64_t) {});
  for (int64_t l = 0; l < 512; ++l) EXPECT_EQ(fft.FFT_Amp[l], -std::numeric_limits<double>::infinity()) << l;
}

// Channels 0, 2 and 5 carried, channel 2 hidden: channel 5 is trace 2, and trace 1 keeps its column.
TEST(Spectrum, HiddenChannelsKeepTheirTraceIndex) {
  FFT fft = Window(8, "Box");
  SpectrumState state = State(8, 3);
  for (int64_t r = 0; r < 8; ++r) state.fTracesFFT(r, 1) = 7.0;
  double rate = 1000.0;
  std::vector<int64_t> tracesRead;
  Drawn drawn;
  const SpectrumRun run = CalcAllFFT(
      fft, state, rate, 8, 0b100101, 0b100001,
      [&](int64_t t, int64_t) {
        tracesRead.push_back(t);
        return static_cast<double>(t + 1);
      },
      drawn);
  ASSERT_EQ(run.Result, SpectrumRunResult::Done);
  EXPECT_EQ(drawn.channels, (std::vector<std::pair<int, int64_t>>{{0, 0}, {5, 2}}));
  EXPECT_EQ(std::count(tracesRead.begin(), tracesRead.end(), 1), 0);
  EXPECT_EQ(state.fTracesFFT(0, 0), 8.0);   // the sum of eight samples of 1
  EXPECT_EQ(state.fTracesFFT(0, 2), 24.0);  // eight samples of 3
  for (int64_t r = 0; r < 8; ++r) EXPECT_EQ(state.fTracesFFT(r, 1), 7.0) << r;
}

struct RangeCase {
  double start;  // seconds
  int64_t valid;
  int64_t n;
  int64_t first;
  int64_t count;
};

// The window starts at the truncated sample index; past the end it is pulled back to end on the
// last valid sample; with fewer valid samples than N it takes them all from sample 0.
TEST(Spectrum, SampleRanges) {
  const RangeCase cases[] = {
      {0.0, 100, 16, 0, 16},      {0.0105, 100, 16, 10, 16},  {-1.0, 100, 16, 0, 16},
      {0.095, 100, 16, 84, 16},   {1e300, 100, 16, 84, 16},   {0.0845, 100, 16, 84, 16},
      {0.0, 10, 16, 0, 10},       {0.005, 10, 16, 0, 10},     {0.0, 16, 16, 0, 16},
      {0.0, 0, 16, 0, 0},         {std::numeric_limits<double>::quiet_NaN(), 100, 16, 0, 16},
  };
  for (const RangeCase& c : cases) {
    const SpectrumRange range = SpectrumSampleRange(c.start, 1000.0, c.n, c.valid);
    EXPECT_EQ(range.First, c.first) << c.start << " " << c.valid;
    EXPECT_EQ(range.Count, c.count) << c.start << " " << c.valid;
  }
}

// Fewer valid samples than N: only samples 0 .. valid - 1 are read, the rest of the window is 0.
TEST(Spectrum, ShortSignalIsPaddedWithZerosAndNeverReadBeforeItsStart) {
  FFT fft = Window(16, "Hanning");
  SpectrumState state = State(16, 1);
  state.fTstartFFT = 0.003;
  double rate = 1000.0;
  int64_t lowest = 100, highest = -100;
  const auto read = [&](int64_t, int64_t k) {
    lowest = std::min(lowest, k);
    highest = std::max(highest, k);
    return (k >= 0 && k < 10) ? 1.0 + 0.25 * static_cast<double>(k) : std::numeric_limits<double>::quiet_NaN();
  };
  ASSERT_EQ(CalcAllFFT(fft, state, rate, 10, 0x01, 0x01, read, [](int, int64_t) {}).Result,
            SpectrumRunResult::Done);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 9);
  for (int64_t l = 0; l < 8; ++l) {
    double re = 0.0, im = 0.0;
    for (int64_t k = 0; k < 10; ++k) {
      const double x = fft.Window_Vect[k] * (1.0 + 0.25 * static_cast<double>(k));
      re += x * std::cos(2 * kPi * static_cast<double>(l * k) / 16.0);
      im += x * std::sin(2 * kPi * static_cast<double>(l * k) / 16.0);
    }
    EXPECT_NEAR(state.fTracesFFT(2 * l, 0), re, 1e-12) << l;
    EXPECT_NEAR(state.fTracesFFT(2 * l + 1, 0), im, 1e-12) << l;
  }
}

// Averaging: the first 32 runs give the plain mean of the powers seen, later runs weigh in at 1/32.
TEST(Spectrum, RunningAverageWeighsOneToThirtyTwo) {
  FFT fft = Window(4, "Box");
  SpectrumState state = State(4, 1);
  state.flgDoAverage = 1;
  state.fTracesFFT(0, 0) = std::numeric_limits<double>::quiet_NaN();  // ignored by the first run
  double rate = 1000.0;
  double sum = 0.0;
  double expected = 0.0;
  for (int run = 1; run <= 40; ++run) {
    const double level = static_cast<double>(run);  // DC: bin 0 = 4 * level, power 16 * level^2
    const SpectrumRun result = CalcAllFFT(
        fft, state, rate, 4, 0x01, 0x01, [&](int64_t, int64_t) { return level; }, [](int, int64_t) {});
    const double power = 16.0 * level * level;
    EXPECT_EQ(result.AverageWeight, std::min(run, 32)) << run;
    EXPECT_EQ(state.iAverage, std::min(run + 1, 32)) << run;
    if (run <= 32) {
      sum += power;
      expected = sum / run;
    } else {
      expected = expected + (power - expected) / 32.0;
    }
    EXPECT_NEAR(state.fTracesFFT(0, 0), expected, 1e-9 * expected) << run;
    EXPECT_EQ(state.fTracesFFT(1, 0), 0.0) << run;
    EXPECT_NEAR(fft.FFT_Amp[0], 10.0 * std::log10(expected) - SpectrumLevelOffset(4), 1e-9) << run;
  }
  state.flgDoAverage = 0;
  EXPECT_EQ(CalcAllFFT(
                fft, state, rate, 4, 0x01, 0x01, [](int64_t, int64_t) { return 1.0; }, [](int, int64_t) {})
                .AverageWeight,
            0);
  EXPECT_EQ(state.iAverage, 32);
  EXPECT_EQ(state.fTracesFFT(0, 0), 4.0);
}

TEST(Spectrum, MissingRateBecomes48kHzAndNoSamplesComputesNothing) {
  FFT fft = Window(4, "Box");
  SpectrumState state = State(4, 1);
  state.flgDoAverage = 1;
  double rate = 0.0;
  int reads = 0;
  const auto read = [&](int64_t, int64_t) {
    ++reads;
    return 1.0;
  };
  EXPECT_EQ(CalcAllFFT(fft, state, rate, 0, 0x01, 0x01, read, [](int, int64_t) {}).Result,
            SpectrumRunResult::NoSamples);
  EXPECT_EQ(rate, 0.0);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(state.iAverage, 1);
  state.fTstartFFT = 1.0 / 48000.0 * 2.5;  // sample 2 at 48 kHz: the last four of six samples
  std::vector<int64_t> indices;
  CalcAllFFT(
      fft, state, rate, 6, 0x01, 0x01,
      [&](int64_t, int64_t k) {
        indices.push_back(k);
        return 1.0;
      },
      [](int, int64_t) {});
  EXPECT_EQ(rate, 48000.0);
  EXPECT_EQ(indices, (std::vector<int64_t>{2, 3, 4, 5}));
}

// A size that is not a power of two or that the table cannot hold computes nothing.
TEST(Spectrum, RefusesSizesThatDoNotFit) {
  struct Case {
    int64_t n;
    int64_t rows;
  };
  for (const Case& c : {Case{12, 16}, Case{0, 16}, Case{32, 16}, Case{-8, 16}}) {
    FFT fft = Window(16, "Box");
    SpectrumState state = State(16, 1);
    state.iNbrOfFFTPts = c.n;
    state.fTracesFFT.Dimension(c.rows, 1);
    state.flgDoAverage = 1;
    double rate = 1000.0;
    int reads = 0;
    Drawn drawn;
    const SpectrumRun run = CalcAllFFT(
        fft, state, rate, 100, 0x01, 0x01,
        [&](int64_t, int64_t) {
          ++reads;
          return 1.0;
        },
        drawn);
    EXPECT_EQ(run.Result, SpectrumRunResult::SizeRefused) << c.n;
    EXPECT_EQ(reads, 0) << c.n;
    EXPECT_TRUE(drawn.channels.empty()) << c.n;
    EXPECT_EQ(state.iAverage, 1) << c.n;
  }
}

// One channel read through a reader of its own. Coefficients past the computed window read as 0;
// a trace beyond the table or a range longer than N is refused.
TEST(Spectrum, OneChannelThroughItsOwnReader) {
  FFT fft = Window(4, "Box");
  SpectrumTable table(8, 2);
  const SpectrumRange range = SpectrumSampleRange(0.0, 1000.0, 8, 8);
  ASSERT_TRUE(CalcChannelFFT(
      fft, [](int64_t) { return 1.0; }, range, 8, false, 1, table, 1));
  EXPECT_EQ(table(0, 1), 4.0);
  EXPECT_EQ(table(0, 0), 0.0);
  EXPECT_FALSE(CalcChannelFFT(
      fft, [](int64_t) { return 1.0; }, range, 8, false, 1, table, 2));
  EXPECT_FALSE(CalcChannelFFT(
      fft, [](int64_t) { return 1.0; }, SpectrumRange{0, 9}, 8, false, 1, table, 0));
}

}  // namespace
}  // namespace corvalis
