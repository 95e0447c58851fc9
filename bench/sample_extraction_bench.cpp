// Sample extraction over 48 x 16 captures of 100k, 1M and 10M frames with a
// two-channel 16-bit stream in columns 8 and 9 (96 stream bits per frame):
// PCM cuts them into samples, PDM deals them to two channels. Counter:
// frames per second; the cost is meant to be linear in the frames walked.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "core/capture/sample_extraction.h"
#include "core/capture/zel_format.h"
#include "core/capture/zel_reader.h"

namespace corvalis {
namespace {

std::filesystem::path CapturePath(uint64_t count) {
  return std::filesystem::temp_directory_path() /
         ("sample_extraction_bench_" + std::to_string(getpid()) + "_" + std::to_string(count) + ".zel");
}

// The capture, written once per run and loaded once.
const ZelCapture& Capture(uint64_t count) {
  static std::map<uint64_t, std::unique_ptr<ZelCapture>> captures;
  auto found = captures.find(count);
  if (found != captures.end()) return *found->second;
  const size_t blockFrames = 1024;
  std::vector<test_zel::ZelFrame> frames(blockFrames);
  for (size_t n = 0; n < blockFrames; ++n) {
    frames[n].Rows = 48;
    frames[n].Columns = 16;
    frames[n].Data.resize(48);
    for (size_t r = 0; r < 48; ++r) frames[n].Data[r] = static_cast<uint16_t>(((n * 48 + r) * 0x9E37) & 0x0300);
  }
  const std::vector<uint8_t> block = test_zel::WriteZel(frames);
  const size_t recordSize = block.size() / blockFrames;
  const std::filesystem::path path = CapturePath(count);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> chunk = block;
    for (uint64_t done = 0; done < count; done += blockFrames) {
      const uint64_t frameCount = std::min<uint64_t>(blockFrames, count - done);
      for (uint64_t k = 0; k < frameCount; ++k) {
        const uint64_t time = (done + k) * 20833;
        test_zel::PutU32(chunk, k * recordSize + zel::kMilliseconds, static_cast<uint32_t>(time / 1000000));
        test_zel::PutU32(chunk, k * recordSize + zel::kNanoseconds, static_cast<uint32_t>(time % 1000000));
      }
      out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(frameCount * recordSize));
    }
  }
  auto capture = std::make_unique<ZelCapture>();
  capture->Options.iFrameLimit = count + 1;
  FileLoadZelRev2(*capture, path);
  std::error_code ec;
  std::filesystem::remove(path, ec);  // the mapping keeps the bytes
  return *captures.emplace(count, std::move(capture)).first->second;
}

void BM_SampleExtraction(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  const bool pcm = state.range(1) != 0;
  const ZelCapture& capture = Capture(count);
  CapturedStreamDefinition def;
  def.iStartFrame = 0;
  def.iEndFrame = static_cast<uint32_t>(capture.Frames.Size());
  def.iFrameRows = 48;
  def.iFrameCols = 16;
  def.iNbrOfChannels = 2;
  def.iSampleLength = pcm ? 16 : 1;
  def.iFrameBits.assign(768, 0);
  for (size_t r = 0; r < 48; ++r) def.iFrameBits[r * 16 + 8] = def.iFrameBits[r * 16 + 9] = 1;
  size_t samples = 0;
  for (auto _ : state) {
    const SampleExtractionResult result = ExtractSamples(capture.Frames, def);
    if (!result.Ok) state.SkipWithError(result.Failure.c_str());
    samples = result.Samples.size();
    benchmark::DoNotOptimize(samples);
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(def.iEndFrame) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["words"] = static_cast<double>(samples);
}
BENCHMARK(BM_SampleExtraction)
    ->ArgsProduct({{100000, 1000000, 10000000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
