// The capture pipeline on writer-made 48 x 2 captures of 1M and 10M frames:
// a bare walk over the records (the floor any reader stands on), the load,
// the load followed by the parity computation, and the load with parity,
// command analysis (ports, streams, bank switches) and SSP check. Counters: frames per
// second and resident store bytes per frame. The cost is meant to be linear
// in the number of frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "zel_bench_capture.h"
#include "core/capture/command_analysis.h"
#include "core/capture/zel_format.h"
#include "core/capture/zel_reader.h"

namespace corvalis {
namespace {

// A capture file of `count` frames in the temporary folder, made once per
// run: a block of writer-made frames (commands, data, sync and parity)
// repeated with time stamps running on.
const std::filesystem::path& CaptureFile(uint64_t count) {
  static std::map<uint64_t, std::filesystem::path> files;
  auto found = files.find(count);
  if (found != files.end()) return found->second;
  const size_t blockFrames = 4096;
  std::vector<test_zel::ZelFrame> frames(blockFrames);
  for (size_t n = 0; n < blockFrames; ++n) {
    frames[n].Cmd = n % 8 == 0 ? 0 : test_zel::Access(2 + n % 2, n % 12, n * 7, n & 0xFF);
    frames[n].Data.assign(48, static_cast<uint16_t>((n * 0x9E37) & 0xFFFE));
  }
  zel_bench::AddBlockSetUps(frames);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("capture_pipeline_bench_" + std::to_string(getpid()) + "_" +
                                      std::to_string(count) + ".zel");
  zel_bench::WriteRepeatedBlock(path, frames, count);
  return files.emplace(count, path).first->second;
}

struct RemoveFiles {
  ~RemoveFiles() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("capture_pipeline_bench_" + std::to_string(getpid()) + "_", 0) == 0) {
        std::filesystem::remove(entry.path(), ec);
      }
    }
  }
} removeFiles;

void Report(benchmark::State& state, uint64_t frames, double bytesPerFrame) {
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
  state.counters["bytes/frame"] = bytesPerFrame;
}

void BM_ZelBareWalk(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  MappedFile file;
  if (file.Open(CaptureFile(count)) != FileResult::kOk) state.SkipWithError("no capture file");
  for (auto _ : state) {
    const uint8_t* bytes = file.Bytes().data();
    uint64_t pos = 0, records = 0, slots = 0;
    while (pos + zel::kHeaderSize <= file.Size()) {
      const uint32_t n = zel::U32(bytes + pos + zel::kSlotCount);
      slots += bytes[pos + zel::kColumns];
      pos += zel::kHeaderSize + n;
      ++records;
    }
    benchmark::DoNotOptimize(slots);
    if (records != count) state.SkipWithError("wrong record count");
  }
  Report(state, count, 0);
}
BENCHMARK(BM_ZelBareWalk)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_ZelLoad(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  const bool parity = state.range(1) != 0;
  const bool analysis = state.range(2) != 0;
  const std::filesystem::path& path = CaptureFile(count);
  double bytesPerFrame = 0;
  for (auto _ : state) {
    auto capture = std::make_unique<ZelCapture>();
    capture->Options.iFrameLimit = 100000000;
    if (FileLoadZelRev2(*capture, path) != FileResult::kOk || capture->Frames.Size() != count) {
      state.SkipWithError("load failed");
      break;
    }
    if (parity && !ComputeParity(*capture).empty()) state.SkipWithError("parity failed");
    if (analysis) {
      if (!AnalyzeCmd(*capture).empty()) state.SkipWithError("analysis failed");
      AnalyzeSSP(*capture);
    }
    bytesPerFrame = static_cast<double>(capture->Frames.ResidentBytes()) / static_cast<double>(count);
    state.PauseTiming();  // releasing the capture is not part of the load
    capture.reset();
    state.ResumeTiming();
  }
  Report(state, count, bytesPerFrame);
}
BENCHMARK(BM_ZelLoad)
    ->ArgNames({"frames", "parity", "analysis"})
    ->Args({1000000, 0, 0})
    ->Args({10000000, 0, 0})
    ->Args({1000000, 1, 0})
    ->Args({10000000, 1, 0})
    ->Args({1000000, 1, 1})
    ->Args({10000000, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
