// Script expansion of event lists that unroll to many frames: time and peak
// memory should grow linearly with the number of script entries. Run one size
// per process for clean peak figures, e.g.
//   corvalis_bench --benchmark_filter='BM_ExpandUnrolled/1000000'
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "core/events/event_types.h"
#include "core/generation/script_expansion.h"
#include "core/model/event_records.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"

namespace {

using namespace corvalis;

// Resident bytes of the process now.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Highest resident bytes of the process so far.
double PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Resident bytes at the first call of a benchmark, after its input was built:
// the memory that the benchmark keeps between its runs stays resident, so
// only the first baseline tells what the expansion adds.
double FirstBaseline(double& baseline) {
  if (baseline < 0) baseline = ResidentBytes();
  return baseline;
}

void Report(benchmark::State& state, int64_t entries, double baseline) {
  const double peak = PeakResidentBytes();
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["frames"] = static_cast<double>(state.range(0));
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["peak_bytes_per_entry"] = (peak - baseline) / static_cast<double>(entries);
  state.counters["ns_per_entry"] =
      benchmark::Counter(static_cast<double>(entries) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetComplexityN(state.range(0));
}

// One Frame Start repeated `frames` times while a sync period is set: every
// frame is unrolled into a Frame Start and a PING. The largest size is the
// largest unroll that a script holds (kMaxScriptFrames); one frame more is
// refused before a frame is made.
void BM_ExpandUnrolled(benchmark::State& state) {
  Session s;
  InitSharedState(s, ".");
  AddNewEvent(s, EventKind::SetSSP)->ParameterValue[0] = "4";
  AddNewEvent(s, EventKind::FrameStart)->ParameterValue[0] = std::to_string(state.range(0));
  AddNewEvent(s, EventKind::Write);
  s.Window1.flgAckAllFrames = 1;
  static double first = -1;
  const double baseline = FirstBaseline(first);
  int64_t entries = 0;
  for (auto _ : state) {
    ScriptEntries script = ExpandScript(s);
    entries = static_cast<int64_t>(script.size());
    benchmark::DoNotOptimize(script.Entries().data());
    state.PauseTiming();
    script = {};
    state.ResumeTiming();
  }
  Report(state, entries, baseline);
}
BENCHMARK(BM_ExpandUnrolled)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(kMaxScriptFrames)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A list of register accesses, PINGs, comments and clock-gear macros, one
// frame per command: the event list holds about as many events as frames.
void BuildMixedList(Session& s, int64_t frames) {
  InitSharedState(s, ".");
  int64_t made = 0;
  for (int64_t i = 0; made < frames; ++i) {
    switch (i % 5) {
      case 0:
        AddNewEvent(s, EventKind::FrameStart);
        break;
      case 1:
        AddNewEvent(s, EventKind::Write);
        break;
      case 2:
        AddNewEvent(s, EventKind::Read);
        ++made;
        break;
      case 3:
        AddNewEvent(s, EventKind::Comment);
        break;
      default:
        AddNewEvent(s, EventKind::ChangeClockGear);
        break;
    }
    if (i % 5 != 3) ++made;
  }
}

void BM_ExpandMixed(benchmark::State& state) {
  Session s;
  BuildMixedList(s, state.range(0));
  static double first = -1;
  const double baseline = FirstBaseline(first);
  int64_t entries = 0;
  for (auto _ : state) {
    ScriptEntries script = ExpandScript(s);
    entries = static_cast<int64_t>(script.size());
    benchmark::DoNotOptimize(script.Entries().data());
    state.PauseTiming();
    script = {};
    state.ResumeTiming();
  }
  Report(state, entries, baseline);
}
BENCHMARK(BM_ExpandMixed)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(5000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The expansion with its three passes, as a generation runs them.
void BM_ExpandAndPasses(benchmark::State& state) {
  Session s;
  BuildMixedList(s, state.range(0));
  s.Window1.flgAckAllFrames = 1;
  s.Window1.iInsertPing = 3;
  static double first = -1;
  const double baseline = FirstBaseline(first);
  for (auto _ : state) {
    GenerateScript(s);
    AnalyzeScript(s);
    SetSSP(s);
    InsertPing(s);
    benchmark::DoNotOptimize(s.Messages.ScriptList.Entries().data());
  }
  Report(state, s.Messages.ScriptListCount, baseline);
}
BENCHMARK(BM_ExpandAndPasses)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(5000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
