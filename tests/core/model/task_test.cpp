/*
 * Drives a Task from its owner's side. A job runs on a worker thread and queues events, and Poll
 * later runs the handlers on the calling thread and returns how many events it took. The fixture's
 * handlers append short texts to `seen`, which needs no lock because they run inside Poll. Tests
 * that start a job follow the order Run, Join, Poll, so that all its events are queued before they
 * are compared. Others post from the test thread, kill the job, or poll while it still works.
 */
#include "core/model/task.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvalis {
namespace {

using namespace std::chrono_literals;

// Records what the owner's handlers see, as short texts: "Begin", "Update n=3", "Finished", ...
class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    task.OnBegin = [this] { seen.push_back("Begin"); };
    task.OnUpdateUI = [this](const Dictionary& args) {
      std::string text = "Update";
      for (const auto& [name, value] : args) {
        // Only int and std::string values are written out; a value of another type leaves just its
        // name and the equals sign.
        text += " " + name + "=";
        if (value.type() == typeid(int)) text += std::to_string(std::any_cast<int>(value));
        if (value.type() == typeid(std::string)) text += std::any_cast<std::string>(value);
      }
      seen.push_back(text);
    };
    task.OnFinished = [this] { seen.push_back("Finished"); };
    task.OnKilled = [this] { seen.push_back("Killed"); };
    task.OnFailed = [this](const std::string& message) { seen.push_back("Failed " + message); };
  }

  // Runs the job to its end, then delivers everything it queued.
  void RunToEnd() {
    // A failed ASSERT leaves only this helper, so the checks of the calling test still run
    // afterwards.
    ASSERT_TRUE(task.Run());
    task.Join();
    task.Poll();
  }

  Task task;
  std::vector<std::string> seen;
};

TEST_F(TaskTest, DeliversBeginUpdatesInOrderAndFinishedInOneDispatch) {
  task.OnRun = [this](std::stop_token) {
    for (int n = 1; n <= 3; ++n) task.UpdateUI({{"n", n}});
  };
  ASSERT_TRUE(task.Run());
  task.Join();
  EXPECT_FALSE(task.IsRunning());
  // Begin, three updates and Finished make five events; Begin is queued too, so nothing reaches
  // `seen` before this call.
  EXPECT_EQ(task.Poll(), 5u);
  EXPECT_EQ(seen, (std::vector<std::string>{"Begin", "Update n=1", "Update n=2", "Update n=3", "Finished"}));
  EXPECT_EQ(task.Poll(), 0u);  // a later dispatch finds the queue empty
}

TEST_F(TaskTest, JobWithoutHandlerStillBeginsAndFinishes) {
  RunToEnd();
  EXPECT_EQ(seen, (std::vector<std::string>{"Begin", "Finished"}));
}

TEST_F(TaskTest, EventsWithoutHandlerAreDropped) {
  task.OnBegin = nullptr;
  task.OnUpdateUI = nullptr;
  task.OnRun = [this](std::stop_token) { task.UpdateUI({{"n", 1}}); };
  ASSERT_TRUE(task.Run());
  task.Join();
  // Poll counts the events it takes, not the handlers it calls: Begin, the update and Finished
  // give 3 although only Finished is recorded.
  EXPECT_EQ(task.Poll(), 3u);
  EXPECT_EQ(seen, (std::vector<std::string>{"Finished"}));
}

TEST_F(TaskTest, FailureOfTheJobIsDeliveredInsteadOfFinished) {
  task.OnRun = [this](std::stop_token) {
    // Posted before the throw, so it must arrive ahead of the failure, whose message is the
    // exception's what() text.
    task.UpdateUI({{"n", 1}});
    throw std::runtime_error("disk full");
  };
  RunToEnd();
  EXPECT_EQ(seen, (std::vector<std::string>{"Begin", "Update n=1", "Failed disk full"}));
  EXPECT_FALSE(task.IsRunning());
}

TEST_F(TaskTest, FailureThatIsNoStandardExceptionStillHasAMessage) {
  // An int carries no what() text, so a fixed message stands in for it.
  task.OnRun = [](std::stop_token) { throw 42; };
  RunToEnd();
  EXPECT_EQ(seen, (std::vector<std::string>{"Begin", "Failed unknown failure"}));
}

// A job that checks its stop token and returns, and one that unwinds through CheckKilled, both end
// with Killed after the updates they posted, never with Finished.
TEST_F(TaskTest, KillEndsTheJobWithKilled) {
  for (bool unwind : {false, true}) {
    SCOPED_TRACE(unwind ? "CheckKilled" : "return");
    seen.clear();
    // The job refers to this local of the loop body, so it has to be joined before the pass ends.
    std::atomic<bool> started = false;
    task.OnRun = [&](std::stop_token stop) {
      // Posted before `started` is set, so the update is certain to be queued by the time the test
      // kills the job.
      task.UpdateUI({{"n", 1}});
      started = true;
      for (;;) {  // endless unless killed
        if (unwind) Task::CheckKilled(stop);
        if (stop.stop_requested()) return;
        std::this_thread::sleep_for(1ms);
      }
    };
    ASSERT_TRUE(task.Run());
    while (!started) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(task.IsRunning());
    task.Kill();
    task.Join();
    task.Poll();
    EXPECT_EQ(seen, (std::vector<std::string>{"Begin", "Update n=1", "Killed"}));
  }
}

TEST_F(TaskTest, SleepWakesEarlyOnKill) {
  // Starts as true, so the check below passes only if Sleep itself reports that it was cut short.
  std::atomic<bool> sleptFully = true;
  task.OnRun = [&](std::stop_token stop) { sleptFully = Task::Sleep(stop, 1h); };
  ASSERT_TRUE(task.Run());
  // The kill may come before the job has reached its Sleep; a stop already requested must end the
  // sleep too.
  task.Kill();
  task.Join();  // returns only because the kill wakes the sleep
  task.Poll();
  EXPECT_FALSE(sleptFully);
  EXPECT_EQ(seen.back(), "Killed");
}

TEST_F(TaskTest, RunWhileRunningStartsNothingAndRunAgainAfterEnd) {
  std::atomic<bool> release = false;
  task.OnRun = [&](std::stop_token) {
    while (!release) std::this_thread::sleep_for(1ms);
  };
  ASSERT_TRUE(task.Run());
  EXPECT_FALSE(task.Run());
  release = true;
  task.Join();
  // Nothing was polled in between, so the events of both jobs wait in one queue. `release` is
  // still true, so this job ends at once.
  ASSERT_TRUE(task.Run());  // a second job on the same task
  task.Join();
  task.Poll();
  EXPECT_EQ(seen, (std::vector<std::string>{"Begin", "Finished", "Begin", "Finished"}));
}

TEST_F(TaskTest, UpdateUIPostsACopyOfTheDictionary) {
  task.OnRun = [this](std::stop_token) {
    Dictionary args{{"text", std::string("first")}};
    task.UpdateUI(args);
    args["text"] = std::string("changed");  // the job keeps using its dictionary
    args["extra"] = 7;
  };
  RunToEnd();
  EXPECT_EQ(seen, (std::vector<std::string>{"Begin", "Update text=first", "Finished"}));
}

TEST_F(TaskTest, UpdateUIFromPairs) {
  task.UpdateUI({{"a", 1}, {"a", 2}});  // a later pair replaces the earlier one
  // An empty dictionary still makes an event, recorded as a bare "Update".
  task.UpdateUI({});
  // Given as b, a but expected as a, b: the handler meets the names in sorted order.
  task.UpdateUI({{"b", std::string("x")}, {"a", 3}});
  task.Poll();
  EXPECT_EQ(seen, (std::vector<std::string>{"Update a=2", "Update", "Update a=3 b=x"}));
}

TEST_F(TaskTest, UpdatePostedByAHandlerIsDeliveredInTheSameDispatchAfterTheQueuedOnes) {
  task.OnBegin = [this] {
    seen.push_back("Begin");
    // The job has ended by now, so its update and Finished are already queued and this one goes
    // behind them. Poll goes on until the queue is empty: 3 + 1 = 4.
    task.UpdateUI({{"n", 99}});
  };
  task.OnRun = [this](std::stop_token) { task.UpdateUI({{"n", 1}}); };
  ASSERT_TRUE(task.Run());
  task.Join();
  EXPECT_EQ(task.Poll(), 4u);
  EXPECT_EQ(seen, (std::vector<std::string>{"Begin", "Update n=1", "Finished", "Update n=99"}));
}

TEST_F(TaskTest, WakeUpFiresWhenAnEventEntersAnEmptyQueue) {
  int wakeUps = 0;
  task.SetWakeUp([&] { ++wakeUps; });
  task.UpdateUI({{"n", 1}});
  task.UpdateUI({{"n", 2}});  // queue not empty: the pending dispatch will take it
  EXPECT_EQ(wakeUps, 1);
  task.Poll();
  task.UpdateUI({{"n", 3}});
  EXPECT_EQ(wakeUps, 2);
  task.SetWakeUp(nullptr);
  // Empties the queue so that the next update would fire a wake-up if the callback were still set.
  task.Poll();
  task.UpdateUI({{"n", 4}});
  EXPECT_EQ(wakeUps, 2);
}

// Updates posted from the worker while the owner keeps draining arrive complete and in order.
TEST_F(TaskTest, ConcurrentPostingAndDrainingKeepsOrder) {
  constexpr int kCount = 2000;
  std::vector<int> received;
  // Takes the place of the fixture's handler, so `seen` keeps only Begin and Finished.
  task.OnUpdateUI = [&](const Dictionary& args) { received.push_back(std::any_cast<int>(args.at("n"))); };
  task.OnRun = [this](std::stop_token) {
    for (int n = 0; n < kCount; ++n) task.UpdateUI({{"n", n}});
  };
  ASSERT_TRUE(task.Run());
  while (task.IsRunning()) task.Poll();
  task.Join();
  // Takes what the job posted after the last Poll of the loop but before it ended.
  task.Poll();
  ASSERT_EQ(received.size(), static_cast<size_t>(kCount));
  for (int n = 0; n < kCount; ++n) ASSERT_EQ(received[n], n);
  EXPECT_EQ(seen, (std::vector<std::string>{"Begin", "Finished"}));
}

TEST(TaskLifetime, DestructorStopsAndJoinsARunningJob) {
  // Declared outside the inner block so that it outlives the task and can be read once the
  // destructor has joined the job.
  std::atomic<bool> ended = false;
  {
    Task task;
    std::atomic<bool> started = false;
    task.OnRun = [&](std::stop_token stop) {
      started = true;
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      ended = true;
    };
    ASSERT_TRUE(task.Run());
    while (!started) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace corvalis
