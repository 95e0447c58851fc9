// The page of the data stream viewer's data-block table over streams of 1,000 and 10,000,000 PCM
// data blocks of two channels: the texts of one page of 25 rows (block number, flow text, words) at a
// page start that moves through the stream. A page costs the same whatever the length of the stream.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "core/streamview/data_stream_view_logic.h"
#include "stream_bench_samples.h"

namespace corvalis {
namespace {

const DataStreamViewState& StateOf(int64_t blocks) {
  static std::map<int64_t, std::unique_ptr<DataStreamViewState>> states;
  if (states.count(blocks) == 0) {
    states.clear();  // one stream in memory at a time
    auto stream = stream_bench::HashedPcmStream(blocks);
    auto fresh = std::make_unique<DataStreamViewState>();
    fresh->s = stream;
    fresh->flgPCM = 1;
    fresh->iNbrOfChannels = 2;
    TakeSamples(*fresh, std::make_shared<const StreamSamples>(ProcessSamples(ProcessingInputOf(*fresh))),
                true);
    states[blocks] = std::move(fresh);
  }
  return *states[blocks];
}

void BM_SampleTablePage(benchmark::State& state) {
  const DataStreamViewState& view = StateOf(state.range(0));
  const int64_t blocks = state.range(0);
  int64_t start = 0;
  for (auto _ : state) {
    for (int64_t row = 0; row < 25; ++row) benchmark::DoNotOptimize(SampleRowCells(view, start + row));
    start = (start + 7919) % blocks;
  }
}
BENCHMARK(BM_SampleTablePage)->Arg(1000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvalis
