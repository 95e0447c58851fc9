// The frame view refresh of one frame (frame read, grid, channel ownership
// map, digits) at frame numbers 10^3, 10^6 and 10^7, without SSP marks and
// with many SSP marks of another device (the stream's own device marked once,
// near the start): the cost must not grow with the frame number.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "../tests/core/capture/frame_view_support.h"
#include "core/capture/frame_view_picture.h"

namespace corvalis {
namespace {

using namespace test_frame_view;

std::shared_ptr<ZelCapture> BenchCapture(uint64_t frames, bool ssp) {
  auto capture = RepeatedCapture(ZelFrame{}, frames);
  for (uint8_t address : {uint8_t{1}, uint8_t{2}}) {
    Stream& stream = AddStream(*capture, address, 1, 0, static_cast<uint32_t>(frames), 4);
    for (uint32_t k = 0; k < 4; ++k) {
      for (uint32_t r = 0; r < 48; ++r) SetWord(stream, k, r, 1, (k << 16) | 0xC1);
    }
  }
  if (ssp) {
    MarkSsp(*capture, 10, 1u << 1);
    for (uint64_t f = 16; f < frames; f += 8) {
      capture->Frames.SetSSP(f, 1u << 2);
      capture->SSPFrames.push_back(static_cast<uint32_t>(f));
    }
  }
  return capture;
}

void BM_FrameViewRefresh(benchmark::State& state) {
  const auto frame = static_cast<uint32_t>(state.range(0));
  const bool ssp = state.range(1) != 0;
  ZelParserState parser = StateOf(BenchCapture(uint64_t{frame} + 1, ssp));
  SspIndex index = BuildSspIndex(parser.Capture);
  size_t steps = 0;
  for (auto _ : state) {
    const FrameViewPictures pictures = RefreshFrameView(parser, index, CanvasSize{}, frame);
    steps = pictures.Slots.Steps.size() + pictures.Channels.size() + pictures.Bits.size();
    benchmark::DoNotOptimize(steps);
  }
  state.counters["paint steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_FrameViewRefresh)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({10000000, 0})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMicrosecond);

// The SSP lookup alone, over an index of 1.25 million SSP frames of another
// device, against the stream's device marked once at frame 10.
void BM_GetSSPFrame(benchmark::State& state) {
  const auto frame = static_cast<uint32_t>(state.range(0));
  auto capture = BenchCapture(uint64_t{frame} + 1, true);
  const SspIndex index = BuildSspIndex(capture);
  for (auto _ : state) benchmark::DoNotOptimize(GetSSPFrame(index, 1, 0, frame));
}
BENCHMARK(BM_GetSSPFrame)->Arg(1000)->Arg(1000000)->Arg(10000000);

}  // namespace
}  // namespace corvalis
