// The command lists of the capture parser window over large captures, offscreen: a 48 x 2 capture
// of 1M, 10M and 50M frames (every frame a different command, so the filtered selection holds
// every frame) handed to the window. Measured: the full list shown from frame 0, a scroll to frame
// 25,000,000 (or the middle) and to the end, the filtered list of every frame, and the progress
// timer's examination of every frame. Each step includes painting the list once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "core/capture/command_list_rows.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "gui/capture/command_lists.h"
#include "gui/capture/parser_window.h"

namespace corvalis {
namespace {

std::shared_ptr<ZelCapture> MakeCapture(uint64_t count) {
  auto capture = std::make_shared<ZelCapture>();
  FrameRecord record;
  record.ShapeKnown = true;
  record.Rows = 48;
  record.Columns = 2;
  for (uint64_t k = 0; k < count; ++k) {
    // A WRITE or READ of register k to device k % 11 + 1: no two neighbours alike.
    record.Offset = k * 128;
    record.End = record.Offset + 128;
    record.TimeStamp = k * 3906;
    record.iCmd = (uint64_t{2 + (k & 1)} << 44) | (uint64_t{k % 11 + 1} << 40) | ((k & 0xFFFF) << 24) |
                  ((k & 0xFF) << 7) | 1;
    capture->Frames.Append(record);
  }
  capture->Frames.Publish(count);
  capture->flgFileLoaded = 1;
  return capture;
}

struct Fixture {
  QTemporaryDir home;
  Session session;
  std::unique_ptr<ZelParser> window;
  CommandLists* lists = nullptr;
  QTableView* full = nullptr;
  QTableView* filtered = nullptr;
  QScrollBar* bar = nullptr;

  explicit Fixture(uint64_t frames) {
    InitSharedState(session);
    window = std::make_unique<ZelParser>(session, home.path().toStdString());
    window->show();
    window->Timer1().stop();  // ticks only when the benchmark asks
    lists = window->findChild<CommandLists*>();
    full = window->control<QTableView>("ListboxFull");
    filtered = window->control<QTableView>("ListboxFiltered");
    bar = window->control<QScrollBar>("ScrollBarFull");
    window->Capture() = MakeCapture(frames);
    QApplication::processEvents();
  }
};

std::map<uint64_t, std::unique_ptr<Fixture>>& Fixtures() {
  static std::map<uint64_t, std::unique_ptr<Fixture>> fixtures;
  return fixtures;
}

Fixture& FixtureOf(uint64_t frames) {
  auto& all = Fixtures();
  if (all.size() > 0 && all.begin()->first != frames) all.clear();  // one capture in memory at a time
  auto& slot = all[frames];
  if (!slot) slot = std::make_unique<Fixture>(frames);
  return *slot;
}

void BM_TimerExaminesEveryFrame(benchmark::State& state) {
  Fixture& f = FixtureOf(static_cast<uint64_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    ZelParserState& s = f.window->State();
    s.flgFileDecoded = 0;
    s.iLastUsedFrame = 0;
    s.iCWOld = kNoControlWord;
    s.iFilteredID.clear();
    f.lists->ShowFiltered(s.iFilteredID);
    state.ResumeTiming();
    while (s.flgFileDecoded == 0) f.lists->Timer1_Action();
    benchmark::DoNotOptimize(f.filtered->grab());
  }
  state.counters["rows"] = static_cast<double>(f.window->State().iFilteredID.size());
}

void BM_FullListOpens(benchmark::State& state) {
  Fixture& f = FixtureOf(static_cast<uint64_t>(state.range(0)));
  for (auto _ : state) {
    f.lists->InitFullList();
    f.bar->setMaximum(static_cast<int>(f.window->Capture()->Frames.Size() - 1));
    f.bar->setValue(0);
    f.lists->ShowFull();
    benchmark::DoNotOptimize(f.full->grab());
  }
}

void BM_FullListScrollsTo25M(benchmark::State& state) {
  Fixture& f = FixtureOf(static_cast<uint64_t>(state.range(0)));
  const int last = static_cast<int>(f.window->Capture()->Frames.Size() - 1);
  f.bar->setMaximum(last);
  const int target = std::min(25000000, last / 2);
  int flip = 0;
  for (auto _ : state) {
    f.bar->setValue((flip++ & 1) ? 0 : target);
    benchmark::DoNotOptimize(f.full->grab());
  }
}

void BM_FullListScrollsToTheEnd(benchmark::State& state) {
  Fixture& f = FixtureOf(static_cast<uint64_t>(state.range(0)));
  const int last = static_cast<int>(f.window->Capture()->Frames.Size() - 1);
  f.bar->setMaximum(last);
  int flip = 0;
  for (auto _ : state) {
    f.bar->setValue((flip++ & 1) ? 0 : last);
    benchmark::DoNotOptimize(f.full->grab());
  }
}

void BM_FilteredListOfEveryFrameOpens(benchmark::State& state) {
  Fixture& f = FixtureOf(static_cast<uint64_t>(state.range(0)));
  std::vector<uint32_t> every(f.window->Capture()->Frames.Size());
  for (size_t k = 0; k < every.size(); ++k) every[k] = static_cast<uint32_t>(k);
  for (auto _ : state) {
    f.lists->ShowFiltered({});
    QApplication::processEvents();
    auto start = std::chrono::steady_clock::now();
    f.lists->ShowFiltered(every);
    benchmark::DoNotOptimize(f.filtered->grab());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

}  // namespace

// Runs each size through every benchmark before the next size is built.
void RegisterCommandListBenchmarks() {
  for (int64_t frames : {1000000, 10000000, 50000000}) {
    benchmark::RegisterBenchmark("TimerExaminesEveryFrame", BM_TimerExaminesEveryFrame)
        ->Arg(frames)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("FullListOpens", BM_FullListOpens)->Arg(frames)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullListScrollsTo25M", BM_FullListScrollsTo25M)
        ->Arg(frames)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullListScrollsToTheEnd", BM_FullListScrollsToTheEnd)
        ->Arg(frames)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FilteredListOfEveryFrameOpens", BM_FilteredListOfEveryFrameOpens)
        ->Arg(frames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  }
}

}  // namespace corvalis

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  corvalis::RegisterCommandListBenchmarks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  corvalis::Fixtures().clear();
  return 0;
}
