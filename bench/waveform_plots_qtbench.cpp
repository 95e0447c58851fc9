// The waveform's trace layer drawn offscreen (DrawTraces: the grid copied, the time grid, the frame
// labels and one trace from the min/max pyramid) for a channel of 1M and 10M samples, with the
// window spanning every sample and with a 32 ms window. The cost follows the picture's width, so
// both sizes cost the same.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>

#include "core/dsp/stream_pyramids.h"
#include "core/model/stream.h"
#include "core/streamview/channel_colours.h"
#include "core/streamview/data_stream_view_state.h"
#include "gui/streamview/waveform_pictures.h"
#include "stream_bench_samples.h"

namespace corvalis {
namespace {

DataStreamViewState ChannelState(int64_t n) {
  auto samples = std::make_shared<StreamSamples>(stream_bench::NoisySawSamples(n, 7));
  BuildSamplePyramids(*samples);
  DataStreamViewState s;
  TakeSamples(s, samples, true);
  SetChannelColor(s.cChannelColor);
  s.iTraceEnable[0] = 1;
  return s;
}

// range(0) samples; range(1) 0: the window spans them all, else 32 ms in the middle.
void BM_DrawTraces(benchmark::State& state) {
  DataStreamViewState s = ChannelState(state.range(0));
  s.fTraceDuration = state.range(1) == 0 ? s.fDuration : 0.032;
  s.fTstartTrace = state.range(1) == 0 ? 0.0 : s.fDuration / 2;
  const QImage grid = DrawTraceGrid(588, 226, 1.0);
  for (auto _ : state) {
    QImage trace = DrawTraces(grid, 588, 226, s);
    benchmark::DoNotOptimize(trace.constBits());
  }
}
BENCHMARK(BM_DrawTraces)
    ->Args({1000000, 0})
    ->Args({10000000, 0})
    ->Args({1000000, 1})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
