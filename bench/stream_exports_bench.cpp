// The viewer's exports over 1M and 10M data blocks of a two-channel 16-bit
// PCM stream (flow-controlled, 147 valid blocks in 160): the data-block and
// samples text files, the time-data file and the two binary files, written to
// a scratch folder and removed after each run. Counter: data blocks per
// second; the cost is meant to be linear in the blocks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "core/dsp/pcm_samples.h"
#include "core/streamview/stream_exports.h"

namespace corvalis {
namespace {

// One snapshot at a time is kept, so the 10M one never sits beside another.
const StreamSamples& Snapshot(int64_t blocks) {
  static int64_t kept = -1;
  static StreamSamples samples;
  if (kept == blocks) return samples;
  samples = StreamSamples{};
  auto s = std::make_shared<Stream>();
  s->iNbrOfChannels = 2;
  s->iSampleLength = 16;
  s->iPortEnable = 3;
  s->iPortFlowMode = 1;
  s->fSampleRate = 48.0;
  s->flgPCM = 1;
  std::mt19937 random(53);
  s->iSamplesPCM.resize(static_cast<size_t>(2 * blocks));
  for (uint32_t& w : s->iSamplesPCM) w = random() & 0xFFFF0000u;
  s->iFlowPCM.resize(static_cast<size_t>(blocks));
  for (size_t b = 0; b < s->iFlowPCM.size(); ++b) s->iFlowPCM[b] = (b % 160) < 147 ? 3 : 1;
  samples = ExtractPCMSamples(std::move(s));
  kept = blocks;
  return samples;
}

std::filesystem::path Target(const char* name) {
  const auto folder = std::filesystem::temp_directory_path() / "corvalis_stream_exports_bench";
  std::filesystem::create_directories(folder);
  return folder / name;
}

void Export(benchmark::State& state, StreamExport kind, const char* name) {
  const int64_t blocks = state.range(0);
  const StreamSamples& samples = Snapshot(blocks);
  const SpectrumSnapshot spectrum;
  const auto file = Target(name);
  for (auto _ : state) {
    if (RunStreamExport(kind, file, samples, spectrum) != FileResult::kOk)
      state.SkipWithError("export failed");
    state.PauseTiming();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
    state.ResumeTiming();
  }
  std::error_code ignored;
  std::filesystem::remove(file.parent_path(), ignored);  // the scratch folder, once empty
  state.SetItemsProcessed(state.iterations() * blocks);
}

void BM_ExportDataBlocksCsv(benchmark::State& state) {
  Export(state, StreamExport::DataBlocks, "DataBlocks.csv");
}
void BM_ExportSamplesCsv(benchmark::State& state) {
  Export(state, StreamExport::Samples, "Samples.csv");
}
void BM_ExportTracesCsv(benchmark::State& state) {
  Export(state, StreamExport::Traces, "AnalogTraces.csv");
}
void BM_ExportSamplesBin(benchmark::State& state) {
  Export(state, StreamExport::SamplesBin, "Samples.bin");
}
void BM_ExportDataBlocksBin(benchmark::State& state) {
  Export(state, StreamExport::DataBlocksBin, "DataBlocks.bin");
}

// All exports of the 1M snapshot run before those of the 10M one.
#define STREAM_EXPORT_OF(blocks) ->Arg(blocks)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_ExportDataBlocksCsv) STREAM_EXPORT_OF(1000000);
BENCHMARK(BM_ExportSamplesCsv) STREAM_EXPORT_OF(1000000);
BENCHMARK(BM_ExportTracesCsv) STREAM_EXPORT_OF(1000000);
BENCHMARK(BM_ExportSamplesBin) STREAM_EXPORT_OF(1000000);
BENCHMARK(BM_ExportDataBlocksBin) STREAM_EXPORT_OF(1000000);
BENCHMARK(BM_ExportDataBlocksCsv) STREAM_EXPORT_OF(10000000);
BENCHMARK(BM_ExportSamplesCsv) STREAM_EXPORT_OF(10000000);
BENCHMARK(BM_ExportTracesCsv) STREAM_EXPORT_OF(10000000);
BENCHMARK(BM_ExportSamplesBin) STREAM_EXPORT_OF(10000000);
BENCHMARK(BM_ExportDataBlocksBin) STREAM_EXPORT_OF(10000000);
#undef STREAM_EXPORT_OF

}  // namespace
}  // namespace corvalis
