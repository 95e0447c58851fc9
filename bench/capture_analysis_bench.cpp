// The command analysis walk over writer-made captures of 1M and 10M frames
// of a typical mix: PINGs (some with ping requests, SSP bits and alerts),
// READs and WRITEs to 8 slaves over 2,000 registers, half of them in the
// paged half with page changes, group and broadcast accesses, and one
// enumeration of the 8 slaves at the start. The file is read once; each
// iteration walks a capture whose results were emptied. The cost is meant to
// be linear in the number of frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "zel_bench_capture.h"
#include "core/capture/command_analysis.h"
#include "core/capture/zel_format.h"
#include "core/capture/zel_reader.h"

namespace corvalis {
namespace {

using test_zel::ZelFrame;

// A frame that carries its control word in the header alone (no slot
// bytes), so that 10M frames make a file of 400 MB.
ZelFrame Bare(uint64_t cmd) {
  ZelFrame frame;
  frame.Cmd = cmd;
  frame.SlotCount = 0;
  return frame;
}

// The enumeration of slaves 1..8 (groups 1, 2, 3, 0 in turn) at address 0.
std::vector<ZelFrame> Enumeration() {
  std::vector<ZelFrame> frames;
  for (uint64_t slave = 1; slave <= 8; ++slave) {
    for (uint64_t n = 0; n < 6; ++n) frames.push_back(Bare(test_zel::Access(2, 0, 0x50 + n, slave * 16 + n) | 1));
    frames.push_back(Bare(test_zel::Access(3, 0, 0x46, ((slave % 4) << 4) | slave) | 1));
  }
  return frames;
}

constexpr size_t kBodyBlocks = 32;

// Body block `block` of kBodyBlocks; its length is a multiple of the
// 15-value dynamic-sync cycle, so the blocks keep the cycle.
std::vector<ZelFrame> Body(uint64_t block) {
  const size_t blockFrames = 15 * 256;
  std::vector<ZelFrame> frames;
  uint64_t seed = 0x9E3779B97F4A7C15ull + block;
  for (size_t n = 0; n < blockFrames; ++n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const uint64_t r = seed >> 33;
    const uint64_t slave = 1 + r % 8;
    const uint64_t reg = (r >> 3) % 2000 + ((r >> 14) & 1 ? 0x8000 : 0);
    const uint64_t data = (r >> 16) & 0xFF;
    uint64_t cmd = 0;
    if (n % 8 == 0) {
      // PING: a ping request answered every 64 frames, an SSP every 32, an alert every 128.
      cmd = (n % 64 == 0 ? uint64_t{1} << 47 : 0) | (n % 32 == 8 ? uint64_t{1} << 42 : 0) |
            (n % 128 == 16 ? uint64_t{2} << 7 : 0) | 1;
    } else if (n % 509 == 1) {
      cmd = test_zel::Access(3, slave, 0x48, r % 4) | 1;  // page high byte
    } else if (n % 509 == 2) {
      cmd = test_zel::Access(3, slave, 0x49, r % 8) | 1;  // page low byte
    } else if (n % 97 == 3) {
      cmd = test_zel::Access(3, 15, reg, data) | 1;  // broadcast
    } else if (n % 101 == 4) {
      cmd = test_zel::Access(3 - (r & 1), 12 + r % 3, reg, data) | 1;  // group
    } else {
      cmd = test_zel::Access(2 + (r & 1), slave, reg, data) | (r % 50 == 0 ? 2 : 1);
    }
    frames.push_back(Bare(cmd));
  }
  return frames;
}

void PutTime(std::vector<uint8_t>& bytes, size_t at, uint64_t time) {
  test_zel::PutU32(bytes, at + zel::kMilliseconds, static_cast<uint32_t>(time / 1000000));
  test_zel::PutU32(bytes, at + zel::kNanoseconds, static_cast<uint32_t>(time % 1000000));
}

std::filesystem::path FileName(uint64_t count) {
  return std::filesystem::temp_directory_path() /
         ("capture_analysis_bench_" + std::to_string(getpid()) + "_" + std::to_string(count) + ".zel");
}

// The capture file of `count` frames, made once per run: the enumeration,
// then body blocks with time stamps running on.
std::filesystem::path MakeFile(uint64_t count) {
  const std::vector<ZelFrame> enumeration = Enumeration();
  std::vector<ZelFrame> first = enumeration;
  const std::vector<ZelFrame> body = Body(0);
  first.insert(first.end(), body.begin(), body.end());
  const std::vector<uint8_t> head = test_zel::WriteZel(first);
  test_zel::ZelWriterOptions options;
  options.FirstDynamicSync = 15;
  for (size_t k = 0; k < first.size(); ++k) options.FirstDynamicSync = test_zel::NextDynamicSync(options.FirstDynamicSync);
  std::vector<std::vector<uint8_t>> blocks;
  for (uint64_t b = 0; b < kBodyBlocks; ++b) blocks.push_back(test_zel::WriteZel(Body(b), options));
  const size_t record = zel::kHeaderSize;
  const std::filesystem::path path = FileName(count);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  uint64_t done = std::min<uint64_t>(count, first.size());
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(done * record));
  for (uint64_t b = 1; done < count; ++b) {
    std::vector<uint8_t>& block = blocks[b % kBodyBlocks];
    const uint64_t frames = std::min<uint64_t>(body.size(), count - done);
    for (uint64_t k = 0; k < frames; ++k) PutTime(block, k * record, (done + k) * 3906);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(frames * record));
    done += frames;
  }
  return path;
}

// The loaded capture of `count` frames, read once per run.
ZelCapture& Capture(uint64_t count) {
  static std::map<uint64_t, std::unique_ptr<ZelCapture>> captures;
  auto found = captures.find(count);
  if (found != captures.end()) return *found->second;
  const std::filesystem::path path = MakeFile(count);
  auto capture = std::make_unique<ZelCapture>();
  capture->Options.iFrameLimit = count;
  FileLoadZelRev2(*capture, path);
  std::error_code ec;
  std::filesystem::remove(path, ec);  // the mapping keeps the bytes
  return *captures.emplace(count, std::move(capture)).first->second;
}

void EmptyResults(ZelCapture& capture) {
  capture.CapturedDevices.clear();
  capture.RegisterLookups.clear();
  capture.Accesses = {};
  capture.iPREQdelay.clear();
  capture.iAlertID.clear();
  capture.iErrorID.clear();
}

void BM_AnalyzeCmd(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  ZelCapture& capture = Capture(count);
  if (capture.Frames.Size() != count) state.SkipWithError("capture not loaded");
  for (auto _ : state) {
    state.PauseTiming();
    EmptyResults(capture);
    state.ResumeTiming();
    if (!AnalyzeCmd(capture).empty()) state.SkipWithError("walk failed");
  }
  size_t histories = 0;
  for (const auto& device : capture.CapturedDevices) histories += device->CapturedRegisters.size();
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["ns/frame"] = benchmark::Counter(
      static_cast<double>(count) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["slaves"] = static_cast<double>(capture.CapturedDevices.size());
  state.counters["histories"] = static_cast<double>(histories);
  state.counters["errors"] = static_cast<double>(capture.iErrorID.size());
}
BENCHMARK(BM_AnalyzeCmd)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load task benchmark's access-heavy mix, loaded once per run: 48 x 2 frames with 7 READs
// and WRITEs (with ACK) to slaves 1..11 in every 8 frames, over 4,096 register addresses, PINGs
// between and the block set-ups of zel_bench_capture.h.
ZelCapture& AccessHeavyCapture(uint64_t count) {
  static std::map<uint64_t, std::unique_ptr<ZelCapture>> captures;
  auto found = captures.find(count);
  if (found != captures.end()) return *found->second;
  const size_t blockFrames = 15 * 273;
  std::vector<ZelFrame> frames(blockFrames);
  for (size_t n = 0; n < blockFrames; ++n) {
    if (n % 8 < 7) frames[n].Cmd = test_zel::Access(2 + n % 2, 1 + n % 11, (n * 7) & 0xFFF, n & 0xFF) | 1;
    frames[n].Data.assign(48, static_cast<uint16_t>((n * 0x9E37) & 0xFFFE));
  }
  zel_bench::AddBlockSetUps(frames);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("capture_analysis_bench_heavy_" + std::to_string(getpid()) + ".zel");
  zel_bench::WriteRepeatedBlock(path, frames, count);
  auto capture = std::make_unique<ZelCapture>();
  capture->Options.iFrameLimit = count;
  FileLoadZelRev2(*capture, path);
  std::error_code ec;
  std::filesystem::remove(path, ec);  // the mapping keeps the bytes
  return *captures.emplace(count, std::move(capture)).first->second;
}

// The walk alone (one thread) over that mix. Counters: frames per second and the access log's
// bytes per frame.
void BM_AnalyzeCmdAccessHeavy(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  ZelCapture& capture = AccessHeavyCapture(count);
  if (capture.Frames.Size() != count) state.SkipWithError("capture not loaded");
  for (auto _ : state) {
    state.PauseTiming();
    EmptyResults(capture);
    state.ResumeTiming();
    if (!AnalyzeCmd(capture).empty()) state.SkipWithError("walk failed");
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  state.counters["log B/frame"] = static_cast<double>(capture.Accesses.Bytes()) / static_cast<double>(count);
}
BENCHMARK(BM_AnalyzeCmdAccessHeavy)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
