// The frame store of a loaded capture: appending frames as the reader does,
// and building frame views as the lists do. Counters: frames per second and
// resident bytes per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/capture/frame_store.h"

namespace corvalis {
namespace {

void BM_FrameStoreAppend(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  double bytesPerFrame = 0;
  for (auto _ : state) {
    FrameStore store;
    for (uint64_t i = 0; i < count; ++i) {
      FrameRecord record;
      record.Offset = i * 136;
      record.iCmd = i & 0xFFFFFFFFFFFFull;
      record.TimeStamp = i * 3906;
      store.Append(record);
      if (i > 0) store.SetBusFrequency(i - 1, 12288000);
      if ((i & 4095) == 0) store.Publish(i);
    }
    store.Publish(count);
    bytesPerFrame = static_cast<double>(store.ResidentBytes()) / static_cast<double>(count);
    benchmark::DoNotOptimize(store.iCmd(count - 1));
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["bytes/frame"] = bytesPerFrame;
}
BENCHMARK(BM_FrameStoreAppend)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// Views of 48 x 2 frames over an in-memory file.
void BM_FrameStoreViews(benchmark::State& state) {
  const uint64_t count = 100000;
  const size_t recordSize = 40 + 96;
  std::vector<uint8_t> bytes(count * recordSize, 0);
  FrameStore store;
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t* r = bytes.data() + i * recordSize;
    r[0] = r[1] = 2;
    r[2] = 2;
    r[4] = 48;
    r[8] = 96;
    r[40 + (i % 96)] = 1;
    FrameRecord record;
    record.Offset = i * recordSize;
    record.iCmd = i;
    store.Append(record);
  }
  store.AttachFile(MappedFile::FromBytes(std::move(bytes)));
  uint64_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store(i % count).Bits.data());
    ++i;
  }
  state.counters["views/s"] = benchmark::Counter(static_cast<double>(i), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameStoreViews);

}  // namespace
}  // namespace corvalis
