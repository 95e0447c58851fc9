// Writing stream data files of 1 and 10 million lines: the file is streamed, so time should grow
// linearly with the line count and memory not at all.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/streamview/data_file_generator.h"

namespace {

using namespace corvalis;

// A dithered 24-bit tone on two channels of a push-mode port at 44.1 kHz in 48 kHz data blocks,
// or the PRBS pattern of one 16-bit channel.
DataFileJob BenchJob(int64_t lines, int64_t mode) {
  DataFileJob job;
  job.iNbrOfDataBlocks = lines;
  job.iBlockCycle = 3;
  job.iDataMode = mode;
  job.iSampleSize = mode == 0 ? 24 : 16;
  job.iNbrOfChannels = mode == 0 ? 2 : 1;
  job.iFlowMode = mode == 0 ? 1 : 0;
  job.iNbrValid = 147;
  job.iRepeatPeriod = 160;
  job.fToneFrequency = 1000;
  job.fToneAmplitude = -6;
  job.fSampleRate = 44100;
  job.AddDither = true;
  job.Seed = 1;
  return job;
}

void WriteDataFileOf(benchmark::State& state, int64_t mode) {
  std::random_device seed;
  const auto folder = std::filesystem::temp_directory_path() / ("corvalis_bench_" + std::to_string(seed()));
  std::filesystem::create_directories(folder);
  const DataFileJob job = BenchJob(state.range(0), mode);
  PrbsRegister Q{};
  for (auto _ : state) {
    const DataFileWriteResult r = WriteDataFile(folder / "DataFile.txt", job, Q);
    if (r.result != FileResult::kOk) state.SkipWithError("the data file was not written");
    benchmark::DoNotOptimize(r.lines);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(folder);
}

void BM_WriteDataFileTone(benchmark::State& state) {
  WriteDataFileOf(state, 0);
}
void BM_WriteDataFilePrbs(benchmark::State& state) {
  WriteDataFileOf(state, 1);
}

BENCHMARK(BM_WriteDataFileTone)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_WriteDataFilePrbs)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
