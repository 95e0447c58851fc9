// FINALIZE through the real main window (offscreen) on a list whose Frame Start a sync-point period
// unrolls into frames of one (Set SSP of period 4, boot shape 48 rows x 2 columns): until the
// finalize-script window is shown and painted, against remote code 8 on the same list. Run one
// benchmark and one size per process, so that each has its own memory figures, e.g.
//   corvalis_qt_bench --benchmark_filter='BM_FinalizeWindowOpens/1360000'
// Counters: peak_MB is the process's peak resident memory during the measured step (the peak is
// reset before it), anon_MB its own pages after it, gap_ms the longest time the user-interface
// thread took no timer tick (a remote command or a repaint would have waited that long).
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/events/event_types.h"
#include "core/files/event_list_writer.h"
#include "core/model/session.h"
#include "gui/app/window1.h"
#include "gui/generation/finalize_controller.h"
#include "gui/layout/tab_panel.h"
#include "gui/remote/remote_command_poller.h"
#include "gui/scriptview/script_view.h"
#include "gui/shared/user_dialogs.h"

namespace corvalis {
namespace {

// Answers nothing: the benchmark asks no question and saves nothing through a dialog.
class SilentDialogs : public UserDialogs {
 public:
  void ShowMessage(QWidget*, const QString&) override {}
  SaveChoice AskSaveChanges(QWidget*, const QString&) override { return SaveChoice::DontSave; }
  QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

double StatusMB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key(field);
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024;
  return 0;
}

// Starts a new peak of resident memory from what is resident now.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The longest wait of the user-interface thread between two ticks of a 10 ms timer.
class TickGap {
 public:
  TickGap() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    clock_.start();
    timer_.start();
  }
  double LongestMs() const { return static_cast<double>(std::max(longest_, clock_.elapsed() - last_)); }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

// Runs the event loop for `ms` milliseconds.
void Spin(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A main window over a temporary home with a list loaded through remote code 4.
struct Program {
  QTemporaryDir home;
  SilentDialogs dialogs;
  std::unique_ptr<Window1> window;
  FinalizeController* finalize = nullptr;

  // `frames` frames: unrolled from one Frame Start (explicit false), or as many Frame Start rows.
  Program(int64_t frames, bool explicitRows) {
    window = std::make_unique<Window1>(home.path(), &dialogs);
    window->show();
    finalize = window->findChild<FinalizeController*>();
    finalize->SetClosingPause(std::chrono::milliseconds(0));
    Session list = DeepCopy(window->GetSession());
    if (explicitRows) {
      for (int64_t i = 0; i < frames; ++i) AddNewEvent(list, EventKind::FrameStart);
      AddNewEvent(list, EventKind::Write);
    } else {
      AddNewEvent(list, EventKind::SetSSP)->ParameterValue[0] = "4";
      AddNewEvent(list, EventKind::FrameStart)->ParameterValue[0] = std::to_string(frames);
      AddNewEvent(list, EventKind::Write);
    }
    const std::string file = home.filePath(QStringLiteral("list.lst")).toStdString();
    FileSave(list, file);
    Remote("T,4," + file);
    QCoreApplication::processEvents();
  }
  ~Program() {
    finalize->Stop();
    CloseWindow();
    // The main window stays, hidden, to the end of the process: destroying it closes every capture
    // parser window of the process, those that other benchmarks keep among them.
    window->hide();
    (void)window.release();
  }

  std::string Remote(const std::string& line) {
    const std::string tmp = home.filePath(QStringLiteral("Qor/DododOzer/tmp/")).toStdString();
    std::ofstream(tmp + "__CV_cmd.txt", std::ios::binary) << line << "\r\n";
    auto* poller = window->findChild<RemoteCommandPoller*>("RemoteCommandPoller");
    if (poller == nullptr || !poller->DllComTimer_Action()) return "not taken";
    std::ifstream in(tmp + "__CV_status.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Remote code 8 into a file of the home; seconds.
  double Code8() {
    QElapsedTimer clock;
    clock.start();
    const std::string answer = Remote("T,8," + home.filePath(QStringLiteral("code8.xml")).toStdString());
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (answer != "0\r\n") throw std::runtime_error("remote code 8 answered " + answer);
    return seconds;
  }

  // FINALIZE until its window is shown and painted once; seconds.
  double Finalize() {
    QElapsedTimer clock;
    clock.start();
    window->findChild<QPushButton*>(QStringLiteral("B_Finalize"))->click();
    while (finalize->IsRunning() || finalize->ScriptWindow() == nullptr || !finalize->ScriptWindow()->isVisible()) {
      // As the program's event loop does: windows closed by the run go too.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (!finalize->IsRunning() && finalize->ScriptWindow() == nullptr) throw std::runtime_error("no window");
    }
    finalize->ScriptWindow()->grab();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
  }

  void CloseWindow() {
    if (ScriptView* view = finalize->ScriptWindow()) view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
};

// Runs `step` once as the benchmark's iteration, timed by hand.
void Measure(benchmark::State& state, const std::function<double()>& step) {
  for (auto _ : state) {
    try {
      state.SetIterationTime(step());
    } catch (const std::exception& failure) {
      state.SkipWithError(failure.what());
      break;
    }
  }
}

void Report(benchmark::State& state, const TickGap& gap) {
  state.counters["peak_MB"] = StatusMB("VmHWM:");
  state.counters["anon_MB"] = StatusMB("RssAnon:");
  state.counters["gap_ms"] = gap.LongestMs();
}

// Remote code 8 on the list: time and peak.
void BM_RemoteCode8(benchmark::State& state) {
  Program program(state.range(0), false);
  ResetPeak();
  TickGap gap;
  Measure(state, [&] { return program.Code8(); });
  Report(state, gap);
}

// FINALIZE until the window is shown, its peak and the longest wait of the user interface (the
// second after the window is shown included).
void BM_FinalizeWindowOpens(benchmark::State& state) {
  Program program(state.range(0), false);
  ResetPeak();
  TickGap gap;
  Measure(state, [&] {
    const double seconds = program.Finalize();
    Spin(1000);
    return seconds;
  });
  Report(state, gap);
}

// Three FINALIZE in a row, each clicked as soon as the window of the one before is shown (the
// second click of an impatient user): the peak of all three against one.
void BM_ThreeFinalizeInARow(benchmark::State& state) {
  Program program(state.range(0), false);
  ResetPeak();
  TickGap gap;
  Measure(state, [&] {
    double seconds = 0;
    for (int i = 0; i < 3; ++i) seconds += program.Finalize();
    return seconds;
  });
  Report(state, gap);
}

// Remote code 8, then FINALIZE and closing its window: what the program holds after closing
// against what it held after code 8 (closed_minus_code8_MB).
void BM_MemoryAfterClosing(benchmark::State& state) {
  Program program(state.range(0), false);
  program.Code8();
  Spin(200);
  const double afterCode8 = StatusMB("RssAnon:");
  TickGap gap;
  Measure(state, [&] {
    const double seconds = program.Finalize();
    program.CloseWindow();
    Spin(200);
    return seconds;
  });
  Report(state, gap);
  state.counters["code8_anon_MB"] = afterCode8;
  state.counters["closed_minus_code8_MB"] = StatusMB("RssAnon:") - afterCode8;
}

// In the window: scrolling the list to its end, opening its last row by a click on its arrow, and
// selecting every line of the XML page and copying them (Ctrl+A, Ctrl+C); each until painted.
void BM_WindowActions(benchmark::State& state) {
  Program program(state.range(0), false);
  program.Finalize();
  ScriptView* view = program.finalize->ScriptWindow();
  auto* list = view->findChild<QAbstractItemView*>(QStringLiteral("ScriptListbox"));
  auto* xml = view->findChild<QWidget*>(QStringLiteral("XMLTextArea"));
  TickGap gap;
  double scroll = 0;
  double expand = 0;
  double copy = 0;
  Measure(state, [&] {
    QElapsedTimer clock;
    clock.start();
    list->scrollToBottom();
    list->viewport()->grab();
    scroll = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    const int last = list->model()->rowCount() - 1;
    const QRect cell = list->visualRect(list->model()->index(last, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    list->viewport()->grab();
    expand = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    view->findChild<TabPanel*>(QStringLiteral("TabPanel1"))->SetCurrentPage(1);
    view->activateWindow();
    QCoreApplication::processEvents();
    xml->setFocus();
    QTest::keyClick(xml, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(xml, Qt::Key_C, Qt::ControlModifier);
    xml->grab();
    copy = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return (scroll + expand + copy) / 1e3;
  });
  Report(state, gap);
  state.counters["scroll_ms"] = scroll;
  state.counters["expand_ms"] = expand;
  state.counters["copy_ms"] = copy;
  state.counters["rows_after_expand"] = list->model()->rowCount();
  state.counters["copied_lines"] = static_cast<double>(QApplication::clipboard()->text().count(QLatin1Char('\n')));
}

// Explicit Frame Start rows (no unroll): remote code 8, then FINALIZE until its window is shown;
// the time the window adds is finalize_s - code8_s.
void BM_ExplicitRows(benchmark::State& state) {
  Program program(state.range(0), true);
  // Code 8 builds on the user-interface thread: the longest wait is measured from FINALIZE on.
  std::unique_ptr<TickGap> gap;
  double code8 = 0;
  Measure(state, [&] {
    code8 = program.Code8();
    gap = std::make_unique<TickGap>();
    return program.Finalize();
  });
  if (gap) Report(state, *gap);
  state.counters["code8_s"] = code8;
}

// The first size of each is the one the test run runs once; the others are the figures.
#define FINALIZE_WINDOW_SIZES(b) b->Arg(2000)->Arg(100000)->Arg(300000)->Arg(1360000)
BENCHMARK(BM_RemoteCode8)->Apply([](auto* b) { FINALIZE_WINDOW_SIZES(b); })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinalizeWindowOpens)->Apply([](auto* b) { FINALIZE_WINDOW_SIZES(b); })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeFinalizeInARow)->Apply([](auto* b) { FINALIZE_WINDOW_SIZES(b); })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryAfterClosing)->Apply([](auto* b) { FINALIZE_WINDOW_SIZES(b); })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowActions)->Apply([](auto* b) { FINALIZE_WINDOW_SIZES(b); })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplicitRows)->Arg(2000)->Arg(200000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
