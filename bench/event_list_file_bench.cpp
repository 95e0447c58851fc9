// Saving and loading event lists of growing length: both should stay linear in the number of events.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/files/event_list_reader.h"
#include "core/files/event_list_writer.h"
#include "core/files/startup.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/startup_state.h"
#include "core/model/window1_state.h"

namespace {

using namespace corvalis;

// A list of register writes and device enumerations, the bulk of real event lists.
void BuildList(Window1State& w, int64_t count) {
  Messages.reset();
  Module1.reset();
  InitSharedState(".");
  InitVariables(w);
  w.dCreationDate = CurrentDateTime();
  w.dModificationDate = w.dCreationDate;
  for (int64_t i = 0; i < count; ++i) {
    if (i % 4 == 0)
      Messages.F_DeviceEnumeration(w);
    else
      Messages.F_Write(w);
  }
}

std::filesystem::path BenchFile() {
  return std::filesystem::temp_directory_path() / "corvalis_bench_list.lst";
}

void BM_FileSave(benchmark::State& state) {
  Window1State w;
  BuildList(w, state.range(0));
  const auto file = BenchFile();
  for (auto _ : state) benchmark::DoNotOptimize(FileSave(w, file));
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(file);
}
BENCHMARK(BM_FileSave)->RangeMultiplier(8)->Range(64, 32768)->Complexity(benchmark::oN);

void BM_FileLoad(benchmark::State& state) {
  Window1State w;
  BuildList(w, state.range(0));
  const auto file = BenchFile();
  FileSave(w, file);
  for (auto _ : state) benchmark::DoNotOptimize(FileLoad(w, file, 0).code);
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(file);
}
BENCHMARK(BM_FileLoad)->RangeMultiplier(8)->Range(64, 32768)->Complexity(benchmark::oN);

}  // namespace
