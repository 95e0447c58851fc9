// The spectrum redraw as the viewer runs it, offscreen: DrawAllFFT over the stored spectra of eight
// channels (one copy of the grid, each channel's levels and merged curve painted into it) for
// growing transform sizes on a layer 543 and 4000 pixels wide. Counter "bins": bins per channel.
// The lines painted stay within four per pixel column and channel (see spectrum_plot_bench.cpp);
// what grows with the bins is the level of each bin and the length of the merged bars. Built with
// the other *_qtbench files into corvalis_qt_bench, in a build with both the GUI and the
// benchmarks on (-DCORVALIS_BUILD_GUI=ON -DCORVALIS_BUILD_BENCH=ON).
#include <benchmark/benchmark.h>

#include <QWidget>
#include <memory>
#include <random>

#include "gui/streamview/spectrum_plots.h"

namespace corvalis {
namespace {

void BM_DrawAllFFTPainted(benchmark::State& run) {
  const int64_t n = run.range(0);
  const int64_t width = run.range(1);
  QWidget host;
  auto* canvas = new QWidget(&host);
  canvas->setObjectName(QStringLiteral("CanvasFFT"));
  canvas->resize(static_cast<int>(width + 45), 300);
  DataStreamViewState state;
  state.iPortEnable = 0xFF;
  state.fGraphFreq = 48000.0;
  state.Spectrum.iNbrOfFFTPts = n;
  state.Spectrum.fTracesFFT.Dimension(n, 8);
  std::mt19937 generator(11);
  std::uniform_real_distribution<double> value(-100.0, 100.0);
  for (int t = 0; t < 8; ++t) {
    state.iTraceEnable[static_cast<size_t>(t)] = 1;
    state.cChannelColor[static_cast<size_t>(t)] = 0x204060u * static_cast<uint32_t>(t + 1);
    for (int64_t r = 0; r < n; ++r) state.Spectrum.fTracesFFT(r, t) = value(generator);
  }
  SpectrumPlots plots(&host, state);
  const QImage grid = plots.DrawFFTGrid(0, state.fGraphFreq, width, 255);
  for (auto _ : run) {
    QImage traces = plots.DrawAllFFT(grid);
    benchmark::DoNotOptimize(traces.constBits());
  }
  run.counters["bins"] = static_cast<double>(n / 2);
}
BENCHMARK(BM_DrawAllFFTPainted)
    ->ArgsProduct({{1024, 16384, 262144}, {543, 4000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
