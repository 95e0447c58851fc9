/*
 * Runs small jobs through a TaskPump and checks which signals reach the user-interface thread, and
 * in what order. Each test sets OnRun on the pump's task, calls Run, and then waits while Qt
 * events are processed, since delivery depends on them. A Recorder turns the signals into strings,
 * so a whole run compares as one list: Begin, the updates, then one closing entry, which is
 * Finished, Killed or Failed. The last test destroys the pump during a job instead and expects no
 * closing entry.
 */
#include "gui/task_pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvalis {
namespace {

using namespace std::chrono_literals;

// Connects to every signal of a pump and records what arrives, and whether it arrived on the
// user-interface thread.
struct Recorder {
  // The lambdas are connected without a receiver object, so Qt calls them directly in the thread
  // that emits. That is what lets Add notice a signal sent from the worker thread.
  explicit Recorder(TaskPump& pump) {
    QObject::connect(&pump, &TaskPump::Begin, [this] { Add("Begin"); });
    QObject::connect(&pump, &TaskPump::UpdateUI, [this](const Dictionary& args) {
      // Both at and any_cast throw on a mismatch, so a job in these tests must send an int under
      // the key n.
      Add("Update " + std::to_string(std::any_cast<int>(args.at("n"))));
    });
    QObject::connect(&pump, &TaskPump::Finished, [this] { Close("Finished"); });
    QObject::connect(&pump, &TaskPump::Killed, [this] { Close("Killed"); });
    QObject::connect(&pump, &TaskPump::Failed,
                     [this](const QString& message) { Close("Failed " + message.toStdString()); });
  }
  void Add(const std::string& text) {
    seen.push_back(text);
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) offUiThread = true;
  }
  void Close(const std::string& text) {
    Add(text);
    closed = true;
  }
  // Processes events while it waits, up to 10 seconds. It returns at once if closed is already
  // set, so a second run must clear the flag first.
  bool WaitClosed() {
    return QTest::qWaitFor([this] { return closed; }, 10000);
  }

  std::vector<std::string> seen;
  bool closed = false;
  bool offUiThread = false;
};

TEST(TaskPump, DeliversEveryEventInOrderOnTheUiThread) {
  TaskPump pump;
  Recorder recorder(pump);
  QSignalSpy updates(&pump, &TaskPump::UpdateUI);
  Task& task = pump.GetTask();
  task.OnRun = [&task](std::stop_token) {
    for (int n = 1; n <= 3; ++n) {
      task.UpdateUI({{"n", n}});
      std::this_thread::sleep_for(2ms);  // let some updates arrive in separate dispatches
    }
  };
  ASSERT_TRUE(pump.Run());
  ASSERT_TRUE(recorder.WaitClosed());
  EXPECT_EQ(recorder.seen,
            (std::vector<std::string>{"Begin", "Update 1", "Update 2", "Update 3", "Finished"}));
  EXPECT_FALSE(recorder.offUiThread);
  ASSERT_EQ(updates.count(), 3);
  // The spy keeps arguments as QVariant: at(2) is the third emission and at(0) its only argument,
  // here the dictionary with n = 3.
  EXPECT_EQ(std::any_cast<int>(updates.at(2).at(0).value<Dictionary>().at("n")), 3);
  QTest::qWait(20);
  EXPECT_FALSE(pump.IsArmed());  // the timer stops after the closing event
  EXPECT_EQ(pump.Drain(), 0u);
}

TEST(TaskPump, KillAndFailureAreDelivered) {
  struct Case {
    bool fail;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false, {"Begin", "Update 1", "Killed"}},
      {true, {"Begin", "Update 1", "Failed no device"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail ? "fail" : "kill");
    TaskPump pump;
    Recorder recorder(pump);
    Task& task = pump.GetTask();
    task.OnRun = [&task, fail = c.fail](std::stop_token stop) {
      task.UpdateUI({{"n", 1}});
      if (fail) throw std::runtime_error("no device");
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
    };
    ASSERT_TRUE(pump.Run());
    // Waits for Begin and Update 1, so that Kill cannot cut off the update. In the failing case
    // the job never looks at its stop token, and the later Kill must not replace Failed by Killed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.seen.size() >= 2; }, 10000));
    pump.Kill();
    ASSERT_TRUE(recorder.WaitClosed());
    EXPECT_EQ(recorder.seen, c.expected);
    EXPECT_FALSE(recorder.offUiThread);
  }
}

TEST(TaskPump, RunsAgainAfterTheFirstJobEnded) {
  TaskPump pump;
  Recorder recorder(pump);
  Task& task = pump.GetTask();
  int next = 0;
  // Captures next by reference, so each run sends the current value. The loop changes it only
  // after the closing event, when the job has finished reading it.
  task.OnRun = [&task, &next](std::stop_token) { task.UpdateUI({{"n", next}}); };
  for (next = 1; next <= 2; ++next) {
    recorder.closed = false;
    ASSERT_TRUE(pump.Run());
    ASSERT_TRUE(recorder.WaitClosed());
  }
  EXPECT_EQ(recorder.seen,
            (std::vector<std::string>{"Begin", "Update 1", "Finished", "Begin", "Update 2", "Finished"}));
}

// A pump destroyed while its job runs stops and joins the job; events queued meanwhile go nowhere.
TEST(TaskPump, DestroyedPumpStopsItsJobAndDeliversNothingMore) {
  auto pump = std::make_unique<TaskPump>();
  Recorder recorder(*pump);
  // Atomic because the job's thread writes it and the test reads it.
  std::atomic<bool> ended = false;
  Task& task = pump->GetTask();
  task.OnRun = [&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      task.UpdateUI({{"n", 0}});
      std::this_thread::sleep_for(1ms);
    }
    ended = true;
  };
  ASSERT_TRUE(pump->Run());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.seen.empty(); }, 10000));
  pump.reset();
  // True directly after reset, without any waiting, which shows that the destructor returned only
  // after the job had left its loop.
  EXPECT_TRUE(ended);
  const size_t delivered = recorder.seen.size();
  QTest::qWait(20);
  EXPECT_EQ(recorder.seen.size(), delivered);
  EXPECT_FALSE(recorder.closed);
}

}  // namespace
}  // namespace corvalis
