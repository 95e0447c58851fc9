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

namespace corvalis {
namespace {

DataStreamViewState ChannelState(int64_t n) {
  auto stream = std::make_shared<Stream>();
  stream->iNbrOfChannels = 1;
  stream->iPortEnable = 1;
  stream->flgPCM = 1;
  stream->iSampleLength = 24;
  stream->iSamplesPCM.resize(static_cast<size_t>(n));
  uint32_t noise = 7;
  for (int64_t k = 0; k < n; ++k) {
    noise = noise * 1664525u + 1013904223u;
    stream->iSamplesPCM[static_cast<size_t>(k)] =
        static_cast<uint32_t>(((k % 4800) - 2400) << 20) + (noise >> 20);
  }
  auto samples = std::make_shared<StreamSamples>();
  samples->TakeStream(stream, SampleKind::Pcm, 1);
  samples->iNbrOfSamples = n;
  samples->iNbrOfValidSamples = n;
  samples->fSampleRate = 48;
  samples->fGraphFreq = 48000;
  samples->fDuration = static_cast<double>(n) / 48000;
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
