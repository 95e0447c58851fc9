// The waveform plot's work per sample count: building the min/max pyramids
// of one PCM channel with the samples (linear: the "per sample" time stays
// flat from 1M to 10M), and the path of one trace for a redraw, with the
// window spanning every sample and with a 32 ms window. A redraw costs the
// width of the plot, not the samples in view: both stay flat as the
// channel grows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/dsp/stream_pyramids.h"
#include "core/model/stream.h"
#include "core/streamview/waveform_plot.h"
#include "stream_bench_samples.h"

namespace corvalis {
namespace {

// One channel of n 48 kHz PCM samples: a slow sine-like saw with noise in the low bits.
StreamSamples Channel(int64_t n) {
  return stream_bench::NoisySawSamples(n, 12345);
}

void BM_PyramidBuild(benchmark::State& state) {
  const StreamSamples samples = Channel(state.range(0));
  for (auto _ : state) {
    auto pyramids = BuildTracePyramids(samples);
    benchmark::DoNotOptimize(pyramids.data());
  }
  state.counters["ns_per_sample"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pyramid_bytes"] = static_cast<double>(BuildTracePyramids(samples)[0].MemoryBytes());
}
BENCHMARK(BM_PyramidBuild)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// range(0) samples; range(1) 0: the window spans them all, else a 32 ms window in the middle.
void BM_TracePath(benchmark::State& state) {
  const int64_t n = state.range(0);
  const StreamSamples samples = Channel(n);
  const auto pyramids = BuildTracePyramids(samples);
  const WaveformGeometry g{588, 226};
  const double span = state.range(1) == 0 ? samples.fDuration : 0.032;
  const double start = state.range(1) == 0 ? 0.0 : samples.fDuration / 2;
  const auto w = TraceSampleWindow(g, start, span, 1.0, samples.fGraphFreq, n);
  const std::function<double(int64_t)> sample = [&samples](int64_t k) { return samples.Sample(0, k); };
  for (auto _ : state) {
    const TracePath path = BuildTracePath(*w, g.TraceWidth(), true, &pyramids[0], sample);
    benchmark::DoNotOptimize(path.Segments.data());
  }
  state.counters["segments"] =
      static_cast<double>(BuildTracePath(*w, g.TraceWidth(), true, &pyramids[0], sample).Segments.size());
}
BENCHMARK(BM_TracePath)
    ->Args({1000000, 0})
    ->Args({10000000, 0})
    ->Args({1000000, 1})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvalis
