// The BRA side of a loaded capture: cutting a data-port-0 stream into
// blocks of 15 and 30 bytes (beside the plain cut at 1M frames), extracting
// the BRA register accesses of a device, and the frame timing histogram.
// Each grows linearly with its input.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/capture/bra_block_support.h"
#include "../tests/core/capture/zel_writer.h"
#include "core/capture/bra_capture.h"
#include "core/capture/frame_timings.h"
#include "core/capture/zel_format.h"
#include "core/capture/zel_reader.h"
#include "resident_memory.h"

namespace {

using namespace corvalis;

constexpr uint8_t kColumns = 16;

// Rows of a frame carrying a block of `dataBytes` data bytes in columns 1..15.
uint16_t RowsFor(size_t dataBytes) { return static_cast<uint16_t>(((10 + dataBytes) * 8 + 14) / 15); }

// A capture of `frames` identical frames of 16 columns whose columns 1..15
// carry one active write block of `dataBytes` data bytes: 5 (a 15-byte block,
// 8 x 16 frames) or 20 (a 30-byte block, 16 x 16 frames). The file lies on
// disk and is mapped; only the last capture asked for is kept.
ZelCapture& BlockCapture(size_t frames, size_t dataBytes) {
  static std::unique_ptr<ZelCapture> kept;
  static std::pair<size_t, size_t> keptKey;
  if (kept && keptKey == std::make_pair(frames, dataBytes)) return *kept;
  kept.reset();
  std::vector<uint8_t> data(dataBytes);
  for (size_t k = 0; k < dataBytes; ++k) data[k] = static_cast<uint8_t>(1 + k);
  const BRABlock block = bra_test::Write(3, 0x100, data);
  std::vector<uint8_t> bytes(block.Header.begin(), block.Header.end());
  bytes.push_back(block.HeaderCRC);
  bytes.push_back(block.HeaderResponse);
  bytes.insert(bytes.end(), block.DataBytes.begin(), block.DataBytes.end());
  bytes.push_back(block.DataCRC);
  bytes.push_back(block.FooterResponse);
  const uint16_t rows = RowsFor(dataBytes);
  test_zel::ZelFrame frame;
  frame.Rows = rows;
  frame.Columns = kColumns;
  frame.Data.assign(rows, 0);
  for (size_t n = 0; n < bytes.size() * 8 && n < size_t{rows} * (kColumns - 1); ++n) {
    if ((bytes[n / 8] >> (7 - n % 8)) & 1) frame.Data[n / 15] = static_cast<uint16_t>(frame.Data[n / 15] | 1u << (1 + n % 15));
  }
  const size_t blockFrames = 1024;
  std::vector<uint8_t> chunk = test_zel::WriteZel(std::vector<test_zel::ZelFrame>(blockFrames, frame));
  const size_t record = chunk.size() / blockFrames;
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("bra_capture_bench_" + std::to_string(getpid()) + ".zel");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t done = 0; done < frames; done += blockFrames) {
      const size_t count = std::min(blockFrames, frames - done);
      for (size_t k = 0; k < count; ++k) {
        const uint64_t ns = (done + k) * 3906;
        test_zel::PutU32(chunk, k * record + zel::kMilliseconds, static_cast<uint32_t>(ns / 1000000));
        test_zel::PutU32(chunk, k * record + zel::kNanoseconds, static_cast<uint32_t>(ns % 1000000));
      }
      out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(count * record));
    }
  }
  kept = std::make_unique<ZelCapture>();
  kept->Options.iFrameLimit = frames + 1;
  FileLoadZelRev2(*kept, path);
  keptKey = {frames, dataBytes};
  std::error_code ec;
  std::filesystem::remove(path, ec);  // the mapping keeps the bytes
  return *kept;
}

CapturedStreamDefinition Definition(size_t frames, uint16_t rows) {
  CapturedStreamDefinition def;
  def.iStartFrame = 0;
  def.iEndFrame = static_cast<uint32_t>(frames);
  def.iFrameRows = rows;
  def.iFrameCols = kColumns;
  def.iNbrOfFrames = 4;
  def.iFrameBits.assign(size_t{rows} * kColumns * 4, 0);
  for (size_t p = 0; p < 4; ++p) {
    for (size_t s = 0; s < size_t{rows} * kColumns; ++s) {
      if (s % kColumns != 0) def.iFrameBits[p * rows * kColumns + s] = 0x101;
    }
  }
  def.Address = 3;
  return def;
}

// Arguments: frames, an SSP of the device every 100 frames (1) or none (0),
// data bytes a block (5: 15-byte blocks, 20: 30-byte blocks), the fast cut
// (0) or the plain one (1).
void BM_CutBRABlocks(benchmark::State& state) {
  const auto frames = static_cast<size_t>(state.range(0));
  const bool ssp = state.range(1) != 0;
  const auto dataBytes = static_cast<size_t>(state.range(2));
  const bool plain = state.range(3) != 0;
  // The capture is kept between runs: the SSP marks are set for this run and taken away after it.
  ZelCapture& capture = BlockCapture(frames, dataBytes);
  for (size_t f = 0; f < frames; f += 100) capture.Frames.SetSSP(f, ssp ? uint16_t{1} << 3 : 0);
  const CapturedStreamDefinition def = Definition(frames, RowsFor(dataBytes));
  double bytesPerBlock = 0;
  for (auto _ : state) {
    auto store = plain ? CutBRABlocksReference(capture.Frames, def) : CutBRABlocks(capture.Frames, def);
    bytesPerBlock = static_cast<double>(store->ResidentBytes()) / static_cast<double>(store->Size());
    benchmark::DoNotOptimize(store);
  }
  for (size_t f = 0; f < frames; f += 100) capture.Frames.SetSSP(f, 0);
  state.counters["bytes_per_block"] = bytesPerBlock;
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames) * state.iterations(), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
  bench_memory::AddResidentCounters(state);
}
BENCHMARK(BM_CutBRABlocks)
    ->ArgsProduct({{100000}, {0, 1}, {5}, {0}})
    ->ArgsProduct({{1000000}, {0, 1}, {5}, {0, 1}})
    ->ArgsProduct({{10000000}, {0, 1}, {5}, {0}})
    ->ArgsProduct({{1000000}, {0, 1}, {20}, {0, 1}})
    ->ArgsProduct({{10000000}, {0, 1}, {20}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// `bytes` data bytes in blocks of 100 over 5,000 registers, half writes.
void BM_ExtractBRARegisters(benchmark::State& state) {
  const auto bytes = static_cast<size_t>(state.range(0));
  std::vector<BRABlock> blocks;
  std::vector<uint8_t> data(100);
  for (size_t k = 0; k * 100 < bytes; ++k) {
    for (size_t m = 0; m < data.size(); ++m) data[m] = static_cast<uint8_t>(k + m);
    const auto start = static_cast<uint32_t>((k * 100) % 5000);
    blocks.push_back(k % 2 == 0 ? bra_test::Write(3, start, data, static_cast<int64_t>(k))
                                : bra_test::Read(3, start, data, static_cast<int64_t>(k)));
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto capture = bra_test::Capture(3, 0, {blocks});
    state.ResumeTiming();
    ExtractBRARegisters(*capture, 0);
    benchmark::DoNotOptimize(capture->CapturedDevices[0]->CapturedRegisters.size());
    state.PauseTiming();
    capture.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ExtractBRARegisters)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AnalyzeTimings(benchmark::State& state) {
  const auto frames = static_cast<size_t>(state.range(0));
  FrameStore store;
  for (size_t f = 0; f < frames; ++f) {
    FrameRecord record;
    record.TimeStamp = f * 3906 + (f % 7 == 0 ? 1 : 0);  // a few distinct intervals
    store.Append(record);
  }
  store.Publish(frames);
  FrameTimings timings;
  for (auto _ : state) {
    AnalyzeTimings(store, 0, timings);
    benchmark::DoNotOptimize(timings.iTimingVal.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_AnalyzeTimings)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
