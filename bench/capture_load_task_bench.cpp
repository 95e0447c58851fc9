// The parser window's load, through the load task's own passes (LoadZelPasses: reading with
// progress, parity, command analysis, SSP check, with the parity and dynamic-sync checks on), on
// writer-made 48 x 2 captures of 1M and 10M frames with one register access in 8 frames or 7 in 8,
// beside a bare walk over the same file in the same run (each record's header read and the next
// one stepped to). Counters: frames per second, the load's time over the walk's ("x walk"), the
// frame store's resident bytes per frame, the access log's bytes per frame and the anonymous
// memory the loaded capture added per frame (the mapped file not counted). BM_ReadZel is the reader
// alone (records read, with their parity, into the frame store), BM_ReadZelFields the reader's own
// share of it (the walk with each kept record's fields and parity, by route 0 = byte by byte,
// 1 = SSE2, 2 = AVX2, nothing stored), both timed against the same walk. Peak memory of a run:
// /usr/bin/time -v.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "zel_bench_capture.h"
#include "core/capture/capture_load.h"
#include "core/capture/parser_state.h"
#include "core/capture/zel_reader.h"
#include "core/capture/zel_reader_simd.h"
#include "core/capture/zel_format.h"

namespace corvalis {
namespace {

std::string FilePrefix() { return "capture_load_task_bench_" + std::to_string(getpid()) + "_"; }

// A capture of `count` frames with `accesses` register accesses (WRITE or READ with ACK) in every 8
// frames and PINGs between them, made once per run: a block of writer-made frames repeated with
// time stamps running on. The block holds a multiple of 15 frames, so the dynamic-sync cycle runs on
// across the blocks; once per block come port set-ups, a bank switch and a PING with its SSP bit.
const std::filesystem::path& CaptureFile(uint64_t count, uint64_t accesses) {
  static std::map<std::pair<uint64_t, uint64_t>, std::filesystem::path> files;
  auto found = files.find({count, accesses});
  if (found != files.end()) return found->second;
  const size_t blockFrames = 15 * 273;
  std::vector<test_zel::ZelFrame> frames(blockFrames);
  for (size_t n = 0; n < blockFrames; ++n) {
    if (n % 8 < accesses) {
      frames[n].Cmd = test_zel::Access(2 + n % 2, 1 + n % 11, (n * 7) & 0xFFF, n & 0xFF) | 1;
    }
    frames[n].Data.assign(48, static_cast<uint16_t>((n * 0x9E37) & 0xFFFE));
  }
  zel_bench::AddBlockSetUps(frames);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     (FilePrefix() + std::to_string(count) + "_" + std::to_string(accesses) + ".zel");
  zel_bench::WriteRepeatedBlock(path, frames, count);
  return files.emplace(std::make_pair(count, accesses), path).first->second;
}

struct RemoveFiles {
  ~RemoveFiles() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
      if (entry.path().filename().string().rfind(FilePrefix(), 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
  }
} removeFiles;

// The walk: each record's slot count and kind read, the next record stepped to.
uint64_t Walk(const MappedFile& file) {
  const uint8_t* bytes = file.Bytes().data();
  uint64_t pos = 0, records = 0, kept = 0;
  while (pos + zel::kHeaderSize <= file.Size()) {
    kept += bytes[pos + zel::kFrameKind] == zel::kFrameToKeep;
    pos += zel::kHeaderSize + zel::U32(bytes + pos + zel::kSlotCount);
    ++records;
  }
  benchmark::DoNotOptimize(kept);
  return records;
}

// Seconds of the fastest of three walks over the file (its pages already read).
double WalkSeconds(const MappedFile& file) {
  double best = 1e30;
  for (int k = 0; k < 3; ++k) {
    const auto start = std::chrono::steady_clock::now();
    Walk(file);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Anonymous resident bytes of the process (heap; mapped files not counted).
int64_t AnonymousResident() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    long long kb = 0;
    if (std::sscanf(line.c_str(), "RssAnon: %lld kB", &kb) == 1) return kb * 1024;
  }
  return 0;
}

void Report(benchmark::State& state, uint64_t frames) {
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoadTaskWalk(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  MappedFile file;
  if (file.Open(CaptureFile(count, static_cast<uint64_t>(state.range(1)))) != FileResult::kOk) {
    state.SkipWithError("no capture file");
    return;
  }
  for (auto _ : state) {
    if (Walk(file) != count) state.SkipWithError("wrong record count");
  }
  Report(state, count);
}

void BM_LoadTask(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  const std::filesystem::path& path = CaptureFile(count, static_cast<uint64_t>(state.range(1)));
  double walk = 0;
  {
    // The walk's mapping goes before the loads map the file again: one mapping of it at a time.
    MappedFile file;
    if (file.Open(path) != FileResult::kOk) {
      state.SkipWithError("no capture file");
      return;
    }
    walk = WalkSeconds(file);
  }
  // The window's options: parity and dynamic sync checked, its own frame limit.
  ZelParserState window;
  window.flgCheckParity = 1;
  window.flgCheckDynSync = 1;
  double seconds = 0;
  double cpuSeconds = 0;
  double storeBytes = 0;
  double captureBytes = 0;
  double logBytes = 0;
  for (auto _ : state) {
    LoadRequest request;
    request.File = path;
    request.Options = LoadOptions(window);
    request.Capture = std::make_shared<ZelCapture>();
    Task task;  // collects the posts; nobody drains them during the run
    const int64_t before = AnonymousResident();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    const LoadOutcome outcome = LoadZelPasses(task, request, {});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    if (outcome != LoadOutcome::kDone || request.Capture->Frames.Size() != count) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();  // releasing the capture is not part of the load
    storeBytes = static_cast<double>(request.Capture->Frames.ResidentBytes()) / static_cast<double>(count);
    captureBytes = static_cast<double>(AnonymousResident() - before) / static_cast<double>(count);
    logBytes = static_cast<double>(request.Capture->Accesses.Bytes()) / static_cast<double>(count);
    request.Capture.reset();
    state.ResumeTiming();
  }
  Report(state, count);
  if (state.iterations() > 0) state.counters["x walk"] = seconds / static_cast<double>(state.iterations()) / walk;
  state.counters["walk frames/s"] = static_cast<double>(count) / walk;
  // Frames per second of processor time of all the load's threads: on a shared machine the wall
  // clock also counts the time the load waited for a processor.
  if (cpuSeconds > 0) {
    state.counters["cpu frames/s"] = static_cast<double>(count) * static_cast<double>(state.iterations()) / cpuSeconds;
  }
  state.counters["store B/frame"] = storeBytes;
  state.counters["capture B/frame"] = captureBytes;
  state.counters["log B/frame"] = logBytes;
}

// The reader alone over the mapped file, parity pass included, as the load task runs it.
void BM_ReadZel(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  auto file = std::make_shared<MappedFile>();
  if (file->Open(CaptureFile(count, static_cast<uint64_t>(state.range(1)))) != FileResult::kOk) {
    state.SkipWithError("no capture file");
    return;
  }
  const double walk = WalkSeconds(*file);
  double seconds = 0;
  for (auto _ : state) {
    auto capture = std::make_unique<ZelCapture>();
    capture->Options.flgCheckParity = 1;
    capture->Options.iFrameLimit = ParserOptions::kParserFrameLimit;
    const auto start = std::chrono::steady_clock::now();
    const FileResult result = FileLoadZelRev2(*capture, file);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != FileResult::kOk || capture->Frames.Size() != count) {
      state.SkipWithError("read failed");
      break;
    }
    state.PauseTiming();  // releasing the capture is not part of the read
    capture.reset();
    state.ResumeTiming();
  }
  Report(state, count);
  if (state.iterations() > 0) state.counters["x walk"] = seconds / static_cast<double>(state.iterations()) / walk;
  state.counters["walk frames/s"] = static_cast<double>(count) / walk;
}

// The walk with each kept record's fields and parity by one route; a digest keeps them alive.
template <class Route>
[[gnu::always_inline]] inline uint64_t FieldsWalk(const MappedFile& file) {
  const uint8_t* bytes = file.Bytes().data();
  uint64_t pos = 0, digest = 0;
  uint8_t level = 0;
  while (pos + zel::kHeaderSize <= file.Size()) {
    const uint8_t* header = bytes + pos;
    if (header[zel::kFrameKind] == zel::kFrameToKeep) {
      const zel::RecordFields f = Route::Read(header, false, level);
      level = f.Level;
      digest += f.iCmd ^ f.TimeStamp ^ (f.LeadHigh | f.TrailHigh << 1 | f.Flags << 2);
    }
    pos += zel::kHeaderSize + zel::U32(header + zel::kSlotCount);
  }
  return digest;
}

uint64_t FieldsWalkScalar(const MappedFile& file) { return FieldsWalk<zel::detail::ScalarRoute>(file); }
#if defined(CORVALIS_ZEL_X86)
uint64_t FieldsWalkSse2(const MappedFile& file) { return FieldsWalk<zel::detail::Sse2Route>(file); }
[[gnu::target("avx2"), gnu::flatten]] uint64_t FieldsWalkAvx2(const MappedFile& file) {
  return FieldsWalk<zel::detail::Avx2Route>(file);
}
#endif

void BM_ReadZelFields(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  const auto route = static_cast<zel::RecordRoute>(state.range(2));
  if (!zel::RouteAvailable(route)) {
    state.SkipWithError("route not available on this processor");
    return;
  }
  MappedFile file;
  if (file.Open(CaptureFile(count, static_cast<uint64_t>(state.range(1)))) != FileResult::kOk) {
    state.SkipWithError("no capture file");
    return;
  }
  const double walk = WalkSeconds(file);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    uint64_t digest = 0;
    switch (route) {
#if defined(CORVALIS_ZEL_X86)
      case zel::RecordRoute::kAvx2:
        digest = FieldsWalkAvx2(file);
        break;
      case zel::RecordRoute::kSse2:
        digest = FieldsWalkSse2(file);
        break;
#endif
      default:
        digest = FieldsWalkScalar(file);
    }
    benchmark::DoNotOptimize(digest);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Report(state, count);
  if (state.iterations() > 0) state.counters["x walk"] = seconds / static_cast<double>(state.iterations()) / walk;
  state.counters["walk frames/s"] = static_cast<double>(count) / walk;
}

// Arguments: frames, register accesses in 8 frames.
BENCHMARK(BM_LoadTaskWalk)
    ->ArgNames({"frames", "accesses"})
    ->Args({1000000, 1})
    ->Args({1000000, 7})
    ->Args({10000000, 1})
    ->Args({10000000, 7})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadZelFields)
    ->ArgNames({"frames", "accesses", "route"})
    ->ArgsProduct({{1000000, 10000000}, {1, 7}, {0, 1, 2}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadZel)
    ->ArgNames({"frames", "accesses"})
    ->Args({1000000, 1})
    ->Args({1000000, 7})
    ->Args({10000000, 1})
    ->Args({10000000, 7})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTask)
    ->ArgNames({"frames", "accesses"})
    ->Args({1000000, 1})
    ->Args({1000000, 7})
    ->Args({10000000, 1})
    ->Args({10000000, 7})
    ->Args({50000000, 7})  // a 6.8 GB file in the temporary folder while it runs
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
