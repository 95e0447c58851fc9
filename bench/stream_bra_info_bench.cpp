// The capacity of a stream over its repeat period: 32 x 2 frames (64 slots) with intervals whose
// periods are 1, 1,000 and 65,535 frames (the longest pattern measured).
#include <benchmark/benchmark.h>

#include "core/capture/stream_bra_info.h"

namespace corvalis {
namespace {

void BM_GetCapacity(benchmark::State& state) {
  Stream stream;
  stream.iFrameRows = 32;
  stream.iFrameCols = 2;
  stream.iSampleInterval = state.range(0);
  stream.iNbrOfChannels = 2;
  stream.iPortEnable = 3;
  stream.iSampleLength = 16;
  stream.iHStart = 0;
  stream.iHStop = 1;
  const int64_t frames = PatternFrames(64, stream.iSampleInterval);
  for (auto _ : state) {
    CapturedCapacity capacity = GetCapacity(stream);
    benchmark::DoNotOptimize(capacity.value);
  }
  state.counters["frames"] = static_cast<double>(frames);
  // Descriptors of the period: frames x 64 slots.
  state.SetItemsProcessed(state.iterations() * frames * 64);
}
BENCHMARK(BM_GetCapacity)->Arg(64)->Arg(64000)->Arg(65535);

}  // namespace
}  // namespace corvalis
