// Sample extraction of a two-channel 16-bit stream: PCM cuts it into
// samples, PDM deals its bits to two channels. Two captures: 48 x 2 frames
// with the stream in column 1 (48 stream bits a frame, 136-byte records) at
// 1M and 10M frames, and 48 x 16 frames with the stream in columns 8 and 9
// (96 stream bits a frame, 808-byte records) at 100k and 1M frames; the
// plain walk the fast one is checked against runs at 1M beside it.
// Counters: frames per second; the cost is meant to be linear in the frames
// walked. The capture file lies on disk and is mapped: the pages read count
// in the process's resident memory (file_MB) beside its own (anon_MB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "core/capture/sample_extraction.h"
#include "core/capture/zel_format.h"
#include "core/capture/zel_reader.h"
#include "resident_memory.h"

namespace corvalis {
namespace {

std::filesystem::path CapturePath(uint64_t count, uint8_t columns) {
  return std::filesystem::temp_directory_path() / ("sample_extraction_bench_" + std::to_string(getpid()) + "_" +
                                                   std::to_string(count) + "_" + std::to_string(columns) + ".zel");
}

// The first stream column of a shape: 1 in 48 x 2 frames, 8 (and 9) in 48 x 16.
size_t FirstStreamColumn(uint8_t columns) { return columns == 2 ? 1 : 8; }
size_t StreamColumns(uint8_t columns) { return columns == 2 ? 1 : 2; }

// The capture, written once and loaded once; only the last one asked for is
// kept, so that a run over all sizes holds one file at a time.
const ZelCapture& Capture(uint64_t count, uint8_t columns) {
  static std::unique_ptr<ZelCapture> kept;
  static std::pair<uint64_t, uint8_t> keptKey;
  if (kept && keptKey == std::make_pair(count, columns)) return *kept;
  kept.reset();
  const size_t blockFrames = 1024;
  const size_t first = FirstStreamColumn(columns);
  const size_t mask = StreamColumns(columns) == 1 ? 1 : 3;
  std::vector<test_zel::ZelFrame> frames(blockFrames);
  for (size_t n = 0; n < blockFrames; ++n) {
    frames[n].Rows = 48;
    frames[n].Columns = columns;
    frames[n].Data.resize(48);
    for (size_t r = 0; r < 48; ++r) {
      frames[n].Data[r] = static_cast<uint16_t>(((((n * 48 + r) * 0x9E37) >> 8) & mask) << first);
    }
  }
  const std::vector<uint8_t> block = test_zel::WriteZel(frames);
  const size_t recordSize = block.size() / blockFrames;
  const std::filesystem::path path = CapturePath(count, columns);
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
  kept = std::make_unique<ZelCapture>();
  kept->Options.iFrameLimit = count + 1;
  FileLoadZelRev2(*kept, path);
  keptKey = {count, columns};
  std::error_code ec;
  std::filesystem::remove(path, ec);  // the mapping keeps the bytes
  return *kept;
}

// Arguments: frames, PCM (1) or PDM (0), frame columns (2 or 16), the fast
// walk (0) or the plain one (1).
void BM_SampleExtraction(benchmark::State& state) {
  const auto count = static_cast<uint64_t>(state.range(0));
  const bool pcm = state.range(1) != 0;
  const auto columns = static_cast<uint8_t>(state.range(2));
  const bool plain = state.range(3) != 0;
  const ZelCapture& capture = Capture(count, columns);
  CapturedStreamDefinition def;
  def.iStartFrame = 0;
  def.iEndFrame = static_cast<uint32_t>(capture.Frames.Size());
  def.iFrameRows = 48;
  def.iFrameCols = columns;
  def.iNbrOfChannels = 2;
  def.iSampleLength = pcm ? 16 : 1;
  def.iFrameBits.assign(size_t{48} * columns, 0);
  for (size_t r = 0; r < 48; ++r) {
    for (size_t c = 0; c < StreamColumns(columns); ++c) def.iFrameBits[r * columns + FirstStreamColumn(columns) + c] = 1;
  }
  size_t samples = 0;
  for (auto _ : state) {
    const SampleExtractionResult result =
        plain ? (pcm ? ExtractPCMReference(capture.Frames, def) : ExtractPDMReference(capture.Frames, def))
              : ExtractSamples(capture.Frames, def);
    if (!result.Ok) state.SkipWithError(result.Failure.c_str());
    samples = result.Samples.size();
    benchmark::DoNotOptimize(samples);
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(def.iEndFrame) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["words"] = static_cast<double>(samples);
  bench_memory::AddResidentCounters(state);
}
BENCHMARK(BM_SampleExtraction)
    ->ArgsProduct({{1000000}, {1, 0}, {2}, {0, 1}})
    ->ArgsProduct({{10000000}, {1, 0}, {2}, {0}})
    ->ArgsProduct({{100000}, {1, 0}, {16}, {0}})
    ->ArgsProduct({{1000000}, {1, 0}, {16}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
