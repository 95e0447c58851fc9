// Finalization and XML writing of scripts of growing length: both should
// stay linear in the number of frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/events/event_types.h"
#include "core/files/startup.h"
#include "core/files/work_folder.h"
#include "core/generation/finalization.h"
#include "core/generation/script_expansion.h"
#include "core/generation/xml_writer.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "resident_memory.h"

namespace {

using namespace corvalis;

void OpenState(Session& s) {
  InitSharedState(s, ".");
  MessagesModule& messages = s.Messages;
  AddConnectorPortRows(messages);
  InitVariables(s);
  s.Window1.dCreationDate = CurrentDateTime();
  s.Window1.dModificationDate = s.Window1.dCreationDate;
}

// An event list that unrolls to `frames` frames: a first frame with its
// PING, then writes and reads, each in a frame of its own.
void BuildList(Session& s, int64_t frames) {
  OpenState(s);
  AddNewEvent(s, EventKind::FrameStart);
  AddNewEvent(s, EventKind::Ping);
  for (int64_t i = 1; i < frames; ++i) {
    auto e = AddNewEvent(s, i % 2 == 0 ? EventKind::Write : EventKind::Read);
    e->ParameterValue[1] = "0x0010";
  }
}

std::filesystem::path BenchHome() {
  std::random_device seed;
  return std::filesystem::temp_directory_path() / ("corvalis_bench_" + std::to_string(seed()));
}

// The settings of a finalization in a fresh work folder under `home`.
FinalizeSettings BenchFinalizeSettings(const std::filesystem::path& home) {
  std::filesystem::create_directories(home);
  EnsureWorkFolder(home);
  FinalizeSettings settings;
  settings.home = home;
  settings.decimalSeparator = ".";
  settings.pause = std::chrono::milliseconds(0);
  return settings;
}

// The whole finalization for SEND TO TG as the main window runs it: the
// snapshot of the session, expansion, passes, XML script, default.xml and
// __cmd.txt. The event list is built anew for each run outside the timing,
// so that the process holds what a window would: one event list, the
// snapshot that shares its records, and what the run makes.
void BM_FinalizeSend(benchmark::State& state) {
  const auto home = BenchHome();
  const FinalizeSettings settings = BenchFinalizeSettings(home);
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto live = std::make_unique<Session>();
    BuildList(*live, state.range(0));
    state.ResumeTiming();
    auto snapshot = std::make_unique<Session>(SnapshotSharingEvents(*live));
    const FinalizeOutcome outcome = RunFinalize(*snapshot, settings, [](const std::string&, const std::any&) {});
    state.PauseTiming();
    if (!outcome.succeeded) {
      state.SkipWithError(("finalization failed: " + outcome.failure).c_str());
      break;
    }
    frames = 0;
    const Script& script = snapshot->Messages.ScriptList;
    for (size_t i = 0; i < script.size(); ++i) frames += script.HasRecord(i) && script.Name(i) == "Frame Start";
    // The list, the snapshot and the script go outside the timing.
    snapshot.reset();
    live.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.SetComplexityN(state.range(0));
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_FinalizeSend)->Arg(100000)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// An event list of a Set SSP with period 4, one Frame Start repeated `repeat`
// times and a WRITE: the period unrolls the repeat into frames of one.
void BuildUnrolledList(Session& s, const std::string& repeat) {
  OpenState(s);
  AddNewEvent(s, EventKind::SetSSP)->ParameterValue[0] = "4";
  AddNewEvent(s, EventKind::FrameStart)->ParameterValue[0] = repeat;
  AddNewEvent(s, EventKind::Write);
}

// The finalization for SEND TO TG of a Frame Start unrolled by a sync-point
// period, up to the largest unroll that a script holds (kMaxScriptFrames):
// the expansion, its passes, the XML script held in memory and written to
// default.xml. peak_MB is the process's peak resident memory, so run one
// size per process for its own figure, e.g.
//   corvalis_bench --benchmark_filter='BM_FinalizeUnrolled/4000000'
void BM_FinalizeUnrolled(benchmark::State& state) {
  const auto home = BenchHome();
  const FinalizeSettings settings = BenchFinalizeSettings(home);
  Session live;
  BuildUnrolledList(live, std::to_string(state.range(0)));
  int64_t entries = 0;
  for (auto _ : state) {
    auto snapshot = std::make_unique<Session>(SnapshotSharingEvents(live));
    const FinalizeOutcome outcome = RunFinalize(*snapshot, settings, [](const std::string&, const std::any&) {});
    state.PauseTiming();
    if (!outcome.succeeded) {
      state.SkipWithError(("finalization failed: " + outcome.failure).c_str());
      break;
    }
    entries = snapshot->Messages.ScriptListCount;
    state.counters["xml_MB"] = static_cast<double>(snapshot->Window1.strXML.ByteCount()) / 1e6;
    snapshot.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(state.range(0));
  state.counters["entries"] = static_cast<double>(entries);
  bench_memory::AddResidentCounters(state);
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_FinalizeUnrolled)
    ->Arg(100000)
    ->Arg(2000000)
    ->Arg(kMaxScriptFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One frame past the bound, and the repeat of 0x8000000 frames that once ran
// the memory out: the finalization refuses it at the command section before a
// frame is made, in no time and no memory.
void BM_FinalizeRefusedPastTheBound(benchmark::State& state) {
  const auto home = BenchHome();
  const FinalizeSettings settings = BenchFinalizeSettings(home);
  Session live;
  BuildUnrolledList(live, state.range(0) == 0 ? std::to_string(kMaxScriptFrames + 1) : "0x8000000");
  for (auto _ : state) {
    Session snapshot = SnapshotSharingEvents(live);
    const FinalizeOutcome outcome = RunFinalize(snapshot, settings, [](const std::string&, const std::any&) {});
    if (outcome.xmlResult != kXmlCommandSection) {
      state.SkipWithError("the list past the bound was not refused");
      break;
    }
  }
  bench_memory::AddResidentCounters(state);
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_FinalizeRefusedPastTheBound)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The XML writer alone, on a script of `frames` frames with a PING each
// (the entries shared, as a repeated frame would hold them).
void BM_GenerateXML(benchmark::State& state) {
  Session s;
  OpenState(s);
  auto frame = std::make_shared<MsgEvent>("Frame Start");
  frame->ParameterValue = {"1", "0 - 48 rows", "0 - 2 columns", "0 - No", "0xB1", "Repeat - previous value",
                           "Valid", "Valid", "0 - No", "0 - No"};
  auto ping = std::make_shared<MsgEvent>("PING");
  ping->ParameterValue[0] = ping->ParameterValue[1] = ping->ParameterValue[2] = "0 - No";
  std::vector<std::shared_ptr<MsgEvent>> script;
  for (int64_t i = 0; i < state.range(0); ++i) {
    script.push_back(frame);
    script.push_back(ping);
  }
  MessagesModule& messages = s.Messages;
  messages.SetScript(std::move(script));
  XmlOptions options;
  options.decimalSeparator = ".";
  for (auto _ : state) benchmark::DoNotOptimize(GenerateXML(s, {}, options));
  // The document that stays in memory after the run.
  state.counters["text_MB"] = static_cast<double>(s.Window1.strXML.ByteCount()) / 1e6;
  state.counters["lines"] = static_cast<double>(s.Window1.strXML.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GenerateXML)->Arg(100000)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
