// Saving and loading event lists of growing length: both should stay linear in the number of events.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/events/event_types.h"
#include "core/files/event_list_reader.h"
#include "core/files/event_list_writer.h"
#include "core/files/startup.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"

namespace {

using namespace corvalis;

// A list of register writes and device enumerations, the bulk of real event lists.
void BuildList(Session& s, int64_t count) {
  InitSharedState(s, ".");
  InitVariables(s);
  s.Window1.dCreationDate = CurrentDateTime();
  s.Window1.dModificationDate = s.Window1.dCreationDate;
  for (int64_t i = 0; i < count; ++i) {
    AddNewEvent(s, i % 4 == 0 ? EventKind::DeviceEnumeration : EventKind::Write);
  }
}

std::filesystem::path BenchFile() {
  return std::filesystem::temp_directory_path() / "corvalis_bench_list.lst";
}

void BM_FileSave(benchmark::State& state) {
  Session s;
  BuildList(s, state.range(0));
  const auto file = BenchFile();
  for (auto _ : state) benchmark::DoNotOptimize(FileSave(s, file));
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(file);
}
BENCHMARK(BM_FileSave)->RangeMultiplier(8)->Range(64, 32768)->Complexity(benchmark::oN);

void BM_FileLoad(benchmark::State& state) {
  Session s;
  BuildList(s, state.range(0));
  const auto file = BenchFile();
  FileSave(s, file);
  for (auto _ : state) benchmark::DoNotOptimize(FileLoad(s, file, 0).code);
  state.SetComplexityN(state.range(0));
  std::filesystem::remove(file);
}
BENCHMARK(BM_FileLoad)->RangeMultiplier(8)->Range(64, 32768)->Complexity(benchmark::oN);

}  // namespace
