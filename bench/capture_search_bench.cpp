// The keyword search and the command-list exports over large captures: both
// should grow linearly with the number of candidates or lines. Counters:
// candidates or lines per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "core/capture/capture_search.h"
#include "core/capture/command_list_export.h"
#include "core/capture/zel_format.h"

namespace corvalis {
namespace {

// One header and 96 slot bytes, which is 48 rows times 2 columns; it has to agree with the shape
// and slot count written into the records below.
constexpr size_t kRecordSize = zel::kHeaderSize + 96;

// Packs one command word: data in bits 7 to 14, register in bits 24 to 39, address in bits 40 to
// 43 and code from bit 44 up. The code is not masked, so callers pass small values. Bits 0 to 6
// stay zero for the caller to fill: Access(3, 1, 0x41, 1) | 1 gives 0x310041000081.
uint64_t Access(uint64_t code, uint64_t address, uint64_t reg, uint64_t data) {
  return code << 44 | (address & 0xF) << 40 | (reg & 0xFFFF) << 24 | (data & 0xFF) << 7;
}

// A handed-over capture of `count` 48 x 2 frames: PINGs, acknowledged WRITEs
// and READs and refused WRITEs in turn. The records of 256 frames lie in a
// small in-memory file; frame i points at record i % 256 (GPI i % 256).
std::unique_ptr<ZelCapture> MakeCapture(uint64_t count) {
  auto capture = std::make_unique<ZelCapture>();
  std::vector<uint8_t> bytes(256 * kRecordSize, 0);
  for (size_t r = 0; r < 256; ++r) {
    uint8_t* record = bytes.data() + r * kRecordSize;
    record[0] = record[1] = 2;
    record[zel::kColumns] = 2;
    record[zel::kRows] = 48;
    // Just the first byte of the count is set; the vector's zero fill supplies the rest of the
    // record, including its 96 slots.
    record[zel::kSlotCount] = 96;
    record[zel::kGPI] = static_cast<uint8_t>(r);
  }
  // The buffer is given away here, so it must be filled before this point. It holds 256 records
  // whatever the frame count is.
  capture->Frames.AttachFile(MappedFile::FromBytes(std::move(bytes)));
  for (uint64_t i = 0; i < count; ++i) {
    FrameRecord record;
    // Offsets wrap while the time stamps keep rising: frame 257 points at record 1 again but has
    // the time stamp 257 * 3906.
    record.Offset = (i % 256) * kRecordSize;
    record.TimeStamp = i * 3906;
    switch (i % 4) {
      case 0:
        // The changing payload is i / 4, so it counts PINGs rather than frames: frame 4 gets 1 <<
        // 7 | 1 = 0x81. It repeats after 1024 frames.
        record.iCmd = ((i / 4) & 0xFF) << 7 | 1;
        break;
      case 1:
        // In this branch i % 12 can only be 1, 5 or 9, so one frame in twelve is an acknowledged
        // WRITE to address 1, the kind named by the query in BM_SearchEvents.
        record.iCmd = Access(3, i % 12, 0x40 + i % 64, i) | 1;
        break;
      case 2:
        record.iCmd = Access(2, i % 12, 0x40 + i % 64, i) | 1;
        break;
      default:
        // The low bits are 2 instead of 1, which sets the refused WRITEs apart from the
        // acknowledged ones. Addresses here are 3, 7, 11 and 15.
        record.iCmd = Access(3, i % 16, 0x60, i) | 2;
        break;
    }
    capture->Frames.Append(record);
    // Neither 97 nor 53 shares a factor with 4, so the error and SSP marks fall on all four kinds
    // of frame. Frame 0 gets both.
    if (i % 97 == 0) capture->Frames.SetError(i, 1);
    if (i % 53 == 0) capture->Frames.SetSSP(i, 0xFFFF);
  }
  capture->Frames.Publish(count);
  capture->SourceFile = "/captures/bench capture.zel";
  return capture;
}

// The capture and the candidate list are built before the loop, so their cost stays out of the
// measured time.
void BM_SearchEvents(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  const auto capture = MakeCapture(count);
  std::vector<uint32_t> candidates(count);
  std::iota(candidates.begin(), candidates.end(), 0u);
  size_t hits = 0;
  for (auto _ : state) {
    const SearchResult result =
        SearchEvents(HandedOver(*capture), SearchLists{candidates, {}, {}}, "write sa=1 ack");
    hits = result.iSearchResults.size();
    benchmark::DoNotOptimize(hits);
  }
  // The counter holds the candidates of all passes together; kIsRate makes the library divide that
  // total by the elapsed time.
  state.counters["candidates/s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SearchEvents)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_FullListExport(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  const auto capture = MakeCapture(count);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "corvalis_bench_full_list.csv";
  for (auto _ : state) {
    if (FileSaveFullList(file, HandedOver(*capture)) != FileResult::kOk) state.SkipWithError("export failed");
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  std::error_code ec;
  // The size has to be read before the file is removed on the next line. Dividing by 1e6 gives
  // decimal megabytes.
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file, ec)) / 1e6;
  std::filesystem::remove(file, ec);
}
BENCHMARK(BM_FullListExport)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The row list names every frame in order, so the filter drops nothing and the lines per second
// can be set beside those of the full list.
void BM_FilteredListExport(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  const auto capture = MakeCapture(count);
  std::vector<uint32_t> rows(count);
  std::iota(rows.begin(), rows.end(), 0u);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "corvalis_bench_filtered_list.csv";
  for (auto _ : state) {
    if (FileSaveFilteredList(file, HandedOver(*capture), rows) != FileResult::kOk) {
      state.SkipWithError("export failed");
    }
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
  std::error_code ec;
  std::filesystem::remove(file, ec);
}
BENCHMARK(BM_FilteredListExport)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
