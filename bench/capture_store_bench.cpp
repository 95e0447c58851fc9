// The frame store of a loaded capture: appending frames as the reader does,
// reading their fields back, and building frame views as the lists do.
// Counters: frames per second and resident bytes per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/capture/frame_store.h"

namespace corvalis {
namespace {

// A frame as the reader gives it from a 48 x 2 capture: records one after
// the other, time steps of 20,833 or 20,834 ns. With `skip`, a record that
// is not kept lies after every third one, and the bus frequency changes every
// 50 frames: the store's frame-by-frame fallbacks for offsets and frequencies.
FrameRecord ReaderRecord(uint64_t i, bool skip, uint64_t& offset) {
  FrameRecord record;
  record.Offset = offset;
  record.iCmd = i & 0xFFFFFFFFFFFFull;
  record.TimeStamp = i * 20833 + i / 3;
  record.ShapeKnown = true;
  record.Rows = 48;
  record.Columns = 2;
  record.End = offset + 136;
  offset = record.End + (skip && i % 3 == 2 ? 136 : 0);
  return record;
}

uint32_t ReaderFrequency(uint64_t i, bool skip) { return skip ? 12288000 + static_cast<uint32_t>(i / 50) : 12288000; }

// Arguments: frames, irregular (0 or 1).
void BM_FrameStoreAppend(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  const bool skip = state.range(1) != 0;
  double bytesPerFrame = 0;
  for (auto _ : state) {
    auto store = std::make_unique<FrameStore>();
    uint64_t offset = 0;
    for (uint64_t i = 0; i < count; ++i) {
      store->Append(ReaderRecord(i, skip, offset));
      if (i > 0) {
        store->SetBusFrequency(i - 1, ReaderFrequency(i - 1, skip));
        if ((i & 4095) == 0) store->Publish(i);
      }
    }
    store->Publish(count);
    bytesPerFrame = static_cast<double>(store->ResidentBytes()) / static_cast<double>(count);
    benchmark::DoNotOptimize(store->iCmd(count - 1));
    state.PauseTiming();  // releasing the store is not part of the appends
    store.reset();
    state.ResumeTiming();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["bytes/frame"] = bytesPerFrame;
}
BENCHMARK(BM_FrameStoreAppend)
    ->ArgNames({"frames", "irregular"})
    ->Args({1000000, 0})
    ->Args({10000000, 0})
    ->Args({10000000, 1})
    ->Unit(benchmark::kMillisecond);

// The reader-set fields of every frame in order, one frame at a time, as a
// list or an export reads them. Arguments: irregular (0 or 1).
void BM_FrameStoreFields(benchmark::State& state) {
  const uint64_t count = 1000000;
  const bool skip = state.range(0) != 0;
  FrameStore store;
  uint64_t offset = 0;
  for (uint64_t i = 0; i < count; ++i) {
    store.Append(ReaderRecord(i, skip, offset));
    if (i > 0) store.SetBusFrequency(i - 1, ReaderFrequency(i - 1, skip));
  }
  store.Publish(count);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint64_t i = 0; i < count; ++i) {
      sum += store.Offset(i) + store.TimeStamp(i) + store.iCmd(i) + store.BusFrequency(i);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameStoreFields)->ArgName("irregular")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
    benchmark::DoNotOptimize(store(i % count)->Bits.data());
    ++i;
  }
  state.counters["views/s"] = benchmark::Counter(static_cast<double>(i), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameStoreViews);

}  // namespace
}  // namespace corvalis
