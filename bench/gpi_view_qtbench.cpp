// The GPI analyser window's full redraw (grid and traces painted into the canvas's pictures) over
// captures of 1M and 10M frames with four register signals, the whole capture in view, offscreen.
// Registered statically beside the command-list benchmarks, whose main makes the application.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <map>
#include <memory>

#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "gpi_bench_capture.h"
#include "gui/capture/gpi_view.h"

namespace corvalis {
namespace {

void BM_GpiViewFullRedrawWholeCapture(benchmark::State& state) {
  const uint64_t count = static_cast<uint64_t>(state.range(0));
  Session session;
  InitSharedState(session);
  session.Module1.iGPISlave = {1, 1, 1, 1};
  session.Module1.iGPIReg = {0x40, 0x41, 0x42, 0x43};
  session.Module1.iGPIMask = {0xFF, 0x0F, 0x30, 0x81};
  session.Module1.strGPILabel = {"A", "B", "C", "D"};
  session.Module1.strGPISearchValue = {"", "", "", ""};
  auto* view = new GpiView(session, gpi_bench::MakeCapture(count), {});
  auto* zoomOut = view->findChild<QPushButton*>(QStringLiteral("B_ZoomOut"));
  for (int press = 0; press < 40; ++press) zoomOut->click();
  for (auto _ : state) {
    view->RedrawAll();
    benchmark::DoNotOptimize(view->TracesPicture().constBits());
  }
  state.counters["zoom"] = view->State().fZoom;
  state.counters["end"] = static_cast<double>(view->State().iEndFrame);
  view->close();
  delete view;
}
BENCHMARK(BM_GpiViewFullRedrawWholeCapture)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
