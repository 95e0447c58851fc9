// The GPI analyser's trace model and pictures over captures of 1M and 10M
// frames with four register signals: BuildTraces (one pass over the GPI
// bytes, one walk per signal over its histories; meant to be linear in the
// frames), and the paint lists of a full redraw (grid and traces) of the
// whole capture in view, whose cost follows the width of the picture, not
// the frames in view. Counters: frames per second, model bytes per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>

#include "core/capture/gpi_layout.h"
#include "core/capture/gpi_search.h"
#include "gpi_bench_capture.h"

namespace corvalis {
namespace {

const std::shared_ptr<ZelCapture>& Capture(uint64_t count) {
  static std::map<uint64_t, std::shared_ptr<ZelCapture>> captures;
  auto found = captures.find(count);
  if (found == captures.end()) found = captures.emplace(count, gpi_bench::MakeCapture(count)).first;
  return found->second;
}

void BM_GpiBuildTraces(benchmark::State& state) {
  const uint64_t count = static_cast<uint64_t>(state.range(0));
  const ZelCapture& capture = *Capture(count);
  const std::vector<GpiSignal> signals = gpi_bench::FourSignals();
  uint64_t bytes = 0;
  for (auto _ : state) {
    const auto traces = BuildTraces(capture, signals);
    bytes = traces->ResidentBytes();
    benchmark::DoNotOptimize(traces.get());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(count);
}
BENCHMARK(BM_GpiBuildTraces)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The zoom at which the whole capture fits in a 668-pixel canvas: 2^k frames a pixel.
double WholeCaptureZoom(uint64_t count) {
  double zoom = 1;
  while (std::trunc(568 * zoom) < static_cast<double>(count - 1)) zoom *= 2;
  return zoom;
}

void BM_GpiPaintListsWholeCapture(benchmark::State& state) {
  const uint64_t count = static_cast<uint64_t>(state.range(0));
  const auto traces = BuildTraces(*Capture(count), gpi_bench::FourSignals());
  const ColorTable colours{};
  const std::vector<std::string> labels = {"A", "B", "C", "D"};
  GpiPictureInput in;
  in.Width = 668;
  in.Height = 250;
  in.Colours = &colours;
  in.Labels = &labels;
  in.TextWidth = [](const std::string& text) { return static_cast<int64_t>(7 * text.size()); };
  GpiViewState view;
  view.fZoom = WholeCaptureZoom(count);
  view.iCursor1Pos = 0;
  view.iCursor2Pos = static_cast<int64_t>(count) - 1;
  size_t ops = 0;
  for (auto _ : state) {
    const PaintList grid = DrawLogicGrid(view, *traces, in);
    const PaintList over = DrawLogicTraces(view, *traces, in);
    ops = grid.size() + over.size();
    benchmark::DoNotOptimize(ops);
  }
  state.counters["ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_GpiPaintListsWholeCapture)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The pattern search over every frame with three criteria: a GPI bit pattern and two register
// signals; meant to be linear in the frames.
void BM_GpiSearchThreeCriteria(benchmark::State& state) {
  const uint64_t count = static_cast<uint64_t>(state.range(0));
  const auto traces = BuildTraces(*Capture(count), gpi_bench::FourSignals());
  const std::vector<GpiCriterion> criteria = {CompileSearchText("0b1XX0"), CompileSearchText("0bXX1"),
                                              CompileSearchText(""), CompileSearchText("0b1")};
  size_t hits = 0;
  for (auto _ : state) {
    hits = SearchPatterns(*traces, criteria, false).size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GpiSearchThreeCriteria)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
