// One frame's slot map of the stream library editor and the capacity count
// of the stream under definition, against the repeat period and the frame
// size. The map of one frame must cost the same whatever the period.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/libraries/stream_frame_occupancy.h"
#include "core/libraries/stream_readouts.h"
#include "core/model/stream.h"

namespace {

using corvalis::Stream;
using corvalis::StreamCollection;

// `count` enabled streams spread over the columns, the first with interval
// `periodInterval` (it sets the repeat period), the others with interval 64.
StreamCollection MakeSet(int64_t columns, int64_t count, int64_t periodInterval) {
  StreamCollection set;
  for (int64_t k = 0; k < count; ++k) {
    auto s = std::make_shared<Stream>();
    s->ID = static_cast<uint8_t>(k);
    s->iSampleInterval = (k == 0) ? periodInterval : 64;
    s->iHStart = 1 + k % (columns > 1 ? columns - 1 : 1);
    s->iHStop = columns - 1;
    s->iBlockOffset = k % 3;
    s->iSampleLength = 4;
    s->iPortEnable = 0x3;
    s->iBlockPackingMode = k % 2;
    s->iSubBlockOffset = 1;
    s->iPortFlowMode = k % 4 == 0 ? 1 : 0;
    s->Enable = 1;
    set.DataStream.push_back(s);
  }
  set.iNumberOfStream = count;
  return set;
}

// 256 x 16, 20 streams; the period is 1, 97 or 65,536 frames; the last frame
// of the period is built.
void BM_OneFrameByPeriod(benchmark::State& state) {
  const int64_t interval = state.range(0);
  StreamCollection set = MakeSet(16, 20, interval);
  const int64_t period = corvalis::FindMaxNbrFrames(set, 256, 16);
  for (auto _ : state) {
    auto map = corvalis::BuildFrames(set, 256, 16, period - 1, period);
    benchmark::DoNotOptimize(map.data());
  }
  state.counters["period"] = static_cast<double>(period);
}
BENCHMARK(BM_OneFrameByPeriod)->Arg(4096)->Arg(97)->Arg(int64_t{1} << 28)->Unit(benchmark::kMicrosecond);

// Period 65,536; rows x columns x streams grows.
void BM_OneFrameBySize(benchmark::State& state) {
  const int64_t rows = state.range(0);
  const int64_t columns = state.range(1);
  const int64_t count = state.range(2);
  StreamCollection set = MakeSet(columns, count, int64_t{1} << 28);
  const int64_t period = corvalis::FindMaxNbrFrames(set, rows, columns);
  for (auto _ : state) {
    auto map = corvalis::BuildFrames(set, rows, columns, period - 1, period);
    benchmark::DoNotOptimize(map.data());
  }
  state.counters["slots_x_streams"] = static_cast<double>(rows * columns * count);
}
BENCHMARK(BM_OneFrameBySize)
    ->Args({48, 2, 20})
    ->Args({256, 4, 20})
    ->Args({256, 16, 5})
    ->Args({256, 16, 10})
    ->Args({256, 16, 20})
    ->Unit(benchmark::kMicrosecond);

// The capacity of a stream whose span is bounded at 65,536 frames of 4,096
// slots, and one of a single frame.
void BM_DumCapacity(benchmark::State& state) {
  Stream dum;
  dum.ID = corvalis::kDumStreamID;
  dum.iSampleInterval = state.range(0);
  dum.iHStart = 1;
  dum.iHStop = 15;
  dum.iSampleLength = 1000;
  for (auto _ : state) {
    auto capacity = corvalis::GetDumCapacity(dum, 256, 16);
    benchmark::DoNotOptimize(capacity.value);
  }
}
BENCHMARK(BM_DumCapacity)->Arg(4096)->Arg(65537)->Unit(benchmark::kMicrosecond);

}  // namespace
