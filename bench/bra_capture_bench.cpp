// The BRA side of a loaded capture: cutting a data-port-0 stream into
// blocks, extracting the BRA register accesses of a device, and the frame
// timing histogram. Each grows linearly with its input.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../tests/core/capture/bra_block_support.h"
#include "../tests/core/capture/zel_writer.h"
#include "core/capture/bra_capture.h"
#include "core/capture/frame_timings.h"
#include "core/capture/zel_format.h"
#include "core/capture/zel_reader.h"

namespace {

using namespace corvalis;

constexpr uint16_t kRows = 8;
constexpr uint8_t kColumns = 16;

// A capture of `frames` identical frames of 8 x 16 slots whose columns 1..15
// carry one active write block of 5 data bytes (120 stream bits).
std::unique_ptr<ZelCapture> BlockCapture(size_t frames) {
  const BRABlock block = bra_test::Write(3, 0x100, {1, 2, 3, 4, 5});
  std::vector<uint8_t> bytes(block.Header.begin(), block.Header.end());
  bytes.push_back(block.HeaderCRC);
  bytes.push_back(block.HeaderResponse);
  bytes.insert(bytes.end(), block.DataBytes.begin(), block.DataBytes.end());
  bytes.push_back(block.DataCRC);
  bytes.push_back(block.FooterResponse);
  test_zel::ZelFrame frame;
  frame.Rows = kRows;
  frame.Columns = kColumns;
  frame.Data.assign(kRows, 0);
  for (size_t n = 0; n < bytes.size() * 8 && n < size_t{kRows} * (kColumns - 1); ++n) {
    if ((bytes[n / 8] >> (7 - n % 8)) & 1) frame.Data[n / 15] = static_cast<uint16_t>(frame.Data[n / 15] | 1u << (1 + n % 15));
  }
  const std::vector<uint8_t> two = test_zel::WriteZel({frame, frame});
  const size_t record = two.size() / 2;
  std::vector<uint8_t> file(record * frames);
  for (size_t f = 0; f < frames; ++f) {
    uint8_t* at = file.data() + f * record;
    std::memcpy(at, two.data(), record);
    const uint64_t ns = f * 3906;
    test_zel::PutU32(file, f * record + zel::kMilliseconds, static_cast<uint32_t>(ns / 1000000));
    test_zel::PutU32(file, f * record + zel::kNanoseconds, static_cast<uint32_t>(ns % 1000000));
  }
  auto capture = std::make_unique<ZelCapture>();
  capture->Options.iFrameLimit = frames + 1;
  FileLoadZelRev2(*capture, MappedFile::FromBytes(std::move(file)));
  return capture;
}

CapturedStreamDefinition Definition(size_t frames) {
  CapturedStreamDefinition def;
  def.iStartFrame = 0;
  def.iEndFrame = static_cast<uint32_t>(frames);
  def.iFrameRows = kRows;
  def.iFrameCols = kColumns;
  def.iNbrOfFrames = 4;
  def.iFrameBits.assign(size_t{kRows} * kColumns * 4, 0);
  for (size_t p = 0; p < 4; ++p) {
    for (size_t s = 0; s < size_t{kRows} * kColumns; ++s) {
      if (s % kColumns != 0) def.iFrameBits[p * kRows * kColumns + s] = 0x101;
    }
  }
  def.Address = 3;
  return def;
}

void BM_CutBRABlocks(benchmark::State& state) {
  const auto frames = static_cast<size_t>(state.range(0));
  const bool ssp = state.range(1) != 0;
  auto capture = BlockCapture(frames);
  if (ssp) {
    for (size_t f = 0; f < frames; f += 100) capture->Frames.SetSSP(f, uint16_t{1} << 3);
  }
  const CapturedStreamDefinition def = Definition(frames);
  double bytesPerBlock = 0;
  for (auto _ : state) {
    auto store = CutBRABlocks(capture->Frames, def);
    bytesPerBlock = static_cast<double>(store->ResidentBytes()) / static_cast<double>(store->Size());
    benchmark::DoNotOptimize(store);
  }
  state.counters["bytes_per_block"] = bytesPerBlock;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames));
}
BENCHMARK(BM_CutBRABlocks)
    ->ArgsProduct({{100000, 1000000, 10000000}, {0, 1}})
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
