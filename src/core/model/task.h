// Worker task: runs one long job on its own thread and hands its progress to the owner's thread.
//
// The job (OnRun) runs on the worker thread and never touches a window. It posts updates with
// UpdateUI; each update is a dictionary of named values, copied into the queue. The owner drains the
// queue from its own thread with Poll, which raises the handlers in queueing order:
// Begin, the updates, and then exactly one of Finished, Killed or Failed.
//
// A kill is a stop request: the job reads its stop token often and returns (or calls
// Task::CheckKilled, which unwinds the job) once a stop is requested.
#pragma once

#include <any>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

namespace corvalis {

// Named values of one update.
using Dictionary = std::map<std::string, std::any>;

class TaskEvent {
 public:
  enum class Types { Begin = 0, Finished = 1, UpdateUI = 2, Killed = 3, Failed = 4 };

  explicit TaskEvent(Types type) : Type(type) {}

  Dictionary Arguments;  // the update's values; empty for the other types
  Types Type;
  std::string Message;  // what went wrong, for Failed
};

// Thrown by Task::CheckKilled inside a job to end it after a kill.
class TaskKilled : public std::exception {
 public:
  const char* what() const noexcept override { return "task killed"; }
};

class Task {
 public:
  Task() = default;
  // Requests a stop and waits for the job to end.
  ~Task();

  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // The job, on the worker thread.
  std::function<void(std::stop_token)> OnRun;
  // Raised by Poll on the owner's thread; a handler left empty drops its events.
  std::function<void()> OnBegin;
  std::function<void(const Dictionary&)> OnUpdateUI;
  std::function<void()> OnFinished;
  std::function<void()> OnKilled;
  std::function<void(const std::string&)> OnFailed;

  // Starts the job on a new worker thread. Returns false (and starts nothing) while a job still runs.
  bool Run();
  // Asks the running job to stop; it then ends with Killed. No effect when no job runs.
  void Kill();
  // Waits for the worker thread to end.
  void Join();
  // True from Run until the job's closing event has been queued.
  bool IsRunning() const;

  // Queues an update holding a copy of args. Callable from any thread.
  void UpdateUI(const Dictionary& args);
  // Queues an update built from the pairs in order; a later pair replaces an earlier one of the same name.
  void UpdateUI(std::initializer_list<std::pair<std::string, std::any>> pairs);

  // Raises every queued event on the calling thread, oldest first, including events queued by the
  // handlers meanwhile. Returns the number of events taken from the queue.
  std::size_t Poll();

  // Called (under the queue lock, from the queueing thread) whenever an event goes into an empty
  // queue, so the owner can schedule a Poll. It must return quickly and must not call into the task.
  void SetWakeUp(std::function<void()> wakeUp);

  // For jobs: throws TaskKilled once a stop is requested.
  static void CheckKilled(const std::stop_token& stop);
  // For jobs: sleeps up to the given time; returns false when woken early by a kill.
  static bool Sleep(const std::stop_token& stop, std::chrono::milliseconds duration);

 private:
  void Event_Run(std::stop_token stop, std::function<void(std::stop_token)> job);
  void InternalPushEvent(TaskEvent event);

  mutable std::mutex mLock;       // guards mEvents, mWakeUp and mRunning
  std::deque<TaskEvent> mEvents;  // events not yet raised, oldest first
  std::function<void()> mWakeUp;
  bool mRunning = false;
  std::jthread mThread;  // last member: joined first on destruction
};

}  // namespace corvalis
