// The spectrum transform: FFTReal from 1024 to 262144 points, and at 65536
// points beside FFTW (a tuned library, linked into the benchmarks only).
// Counter "NlogN": N log2 N per second, flat when the cost grows as N log N.
// Then one viewer spectrum run: eight channels of 16384 points with the
// viewer's window and the running average.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/dsp/fft.h"
#include "core/dsp/spectrum.h"

namespace corvalis {
namespace {

std::vector<double> Noise(int64_t points) {
  std::mt19937 generator(5);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> x(static_cast<size_t>(2 * points));
  for (double& v : x) v = value(generator);
  return x;
}

void SetCounters(benchmark::State& state, int64_t n) {
  const double work = static_cast<double>(n) * std::log2(static_cast<double>(n));
  state.counters["NlogN"] =
      benchmark::Counter(work * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_FFTReal(benchmark::State& state) {
  const int64_t n = state.range(0);
  FFT fft;
  const std::vector<double> input = Noise(n);
  std::vector<double> data = input;
  fft.FFTReal(data, n);  // the tables of this size
  for (auto _ : state) {
    // Every round starts from the same input (its own output would grow n-fold each time); the
    // refill is not timed, here and for FFTW alike.
    state.PauseTiming();
    data = input;
    state.ResumeTiming();
    fft.FFTReal(data, n);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, n);
}
BENCHMARK(BM_FFTReal)->RangeMultiplier(2)->Range(1024, 262144)->Unit(benchmark::kMicrosecond);

// FFTW with a measured plan, in place on interleaved values, exponent sign +1 (FFTW_BACKWARD).
void BM_FFTW(benchmark::State& state) {
  const int64_t n = state.range(0);
  const std::vector<double> input = Noise(n);
  fftw_complex* data = fftw_alloc_complex(static_cast<size_t>(n));
  fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), data, data, FFTW_BACKWARD, FFTW_MEASURE);
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t k = 0; k < n; ++k) {
      data[k][0] = input[static_cast<size_t>(2 * k)];
      data[k][1] = input[static_cast<size_t>(2 * k + 1)];
    }
    state.ResumeTiming();
    fftw_execute(plan);
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(data);
  SetCounters(state, n);
}
BENCHMARK(BM_FFTW)->Arg(65536)->Arg(1024)->Arg(262144)->Unit(benchmark::kMicrosecond);

void BM_ChannelSpectra(benchmark::State& state) {
  const int64_t n = state.range(0);
  const int64_t samples = 4 * n;
  std::vector<double> trace(static_cast<size_t>(samples));
  for (int64_t k = 0; k < samples; ++k) trace[static_cast<size_t>(k)] = 0.5 * std::sin(0.01 * static_cast<double>(k));
  FFT fft;
  fft.ComputeWindow(n, "Qor");
  SpectrumState spectra;
  spectra.iNbrOfFFTPts = n;
  spectra.fTracesFFT.Dimension(n, 8);
  spectra.flgDoAverage = 1;
  double rate = 48000.0;
  for (auto _ : state) {
    spectra.fTstartFFT += 0.001;
    if (spectra.fTstartFFT > 1.0) spectra.fTstartFFT = 0.0;
    const SpectrumRun run = CalcAllFFT(
        fft, spectra, rate, samples, 0xFF, 0xFF,
        [&](int64_t t, int64_t k) { return trace[static_cast<size_t>(k)] * (1.0 + 0.1 * static_cast<double>(t)); },
        [](int, int64_t) {});
    benchmark::DoNotOptimize(run);
  }
  state.SetItemsProcessed(state.iterations() * 8 * n);
}
BENCHMARK(BM_ChannelSpectra)->Arg(16384)->Arg(262144)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
