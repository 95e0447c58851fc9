// The stream viewer's spectrum plot: one CalcAllFFT run over eight channels
// (transform, levels and each channel's curve), and the redraw of stored
// spectra (DrawAllFFT's levels and curves) at a fixed layer width for growing
// transform sizes. Counter "lines": lines per channel handed to the painter,
// which the column merging keeps at most four per pixel column.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/dsp/fft.h"
#include "core/dsp/spectrum.h"
#include "core/streamview/spectrum_plot.h"

namespace corvalis {
namespace {

constexpr int kChannels = 8;

// kChannels traces of n samples: a tone per channel over a little noise.
std::vector<double> Traces(int64_t n) {
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> noise(-1e-4, 1e-4);
  std::vector<double> samples(static_cast<size_t>(n * kChannels));
  for (int t = 0; t < kChannels; ++t) {
    for (int64_t i = 0; i < n; ++i) {
      samples[static_cast<size_t>(t * n + i)] =
          0.4 * std::sin(2.0 * std::numbers::pi * (101.0 + 37.0 * t) * static_cast<double>(i) /
                         static_cast<double>(n)) +
          noise(generator);
    }
  }
  return samples;
}

void BM_CalcAllFFT(benchmark::State& state) {
  const int64_t n = state.range(0);
  const int64_t width = 543;
  const int64_t height = 255;
  const std::vector<double> samples = Traces(n);
  FFT fft;
  fft.ComputeWindow(n, "Qor");
  SpectrumState spectra;
  spectra.iNbrOfFFTPts = n;
  spectra.fTracesFFT.Dimension(n, kChannels);
  double rate = 48000.0;
  int64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    CalcAllFFT(
        fft, spectra, rate, n, 0xFF, 0xFF,
        [&](int64_t trace, int64_t index) { return samples[static_cast<size_t>(trace * n + index)]; },
        [&](int, int64_t) {
          const auto curve = SpectrumCurve(false, false, width, height, fft.FFT_X, fft.FFT_Amp, rate, n / 2);
          lines += static_cast<int64_t>(curve.size());
          benchmark::DoNotOptimize(curve.data());
        });
  }
  state.counters["lines"] = static_cast<double>(lines) / kChannels;
  state.SetItemsProcessed(state.iterations() * n * kChannels);
}
BENCHMARK(BM_CalcAllFFT)->Arg(16384)->Arg(262144)->Unit(benchmark::kMillisecond);

// The redraw of stored spectra: levels and curves of eight channels on a layer of the given
// width (linear and logarithmic axes), without a transform.
void BM_DrawAllFFTCurves(benchmark::State& state) {
  const int64_t n = state.range(0);
  const int64_t width = state.range(1);
  const bool logarithmic = state.range(2) != 0;
  const int64_t height = 255;
  SpectrumTable table(n, kChannels);
  std::mt19937 generator(3);
  std::uniform_real_distribution<double> value(-100.0, 100.0);
  for (int t = 0; t < kChannels; ++t) {
    for (int64_t r = 0; r < n; ++r) table(r, t) = value(generator);
  }
  std::vector<double> freq, level;
  int64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (const ShownTrace& shown : ShownTraces(0xFF, 0xFF)) {
      const int64_t count = StoredSpectrumLevels(table, shown.Trace, n, false, freq, level);
      const auto curve = SpectrumCurve(logarithmic, false, width, height, freq, level, 48000.0, count);
      lines += static_cast<int64_t>(curve.size());
      benchmark::DoNotOptimize(curve.data());
    }
  }
  state.counters["lines"] = static_cast<double>(lines) / kChannels;
  state.SetItemsProcessed(state.iterations() * (n / 2) * kChannels);
}
BENCHMARK(BM_DrawAllFFTCurves)
    ->ArgsProduct({{1024, 16384, 262144}, {543, 4000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvalis
