/*
 * Runs a job on a worker thread and passes its events through a locked queue to whichever thread
 * calls Poll. Run marks the task as running before the thread starts, and the closing event clears
 * that mark as it enters the queue. Handlers are called outside the lock, so they may use the task
 * themselves, even to start the next job from OnFinished.
 */
#include "core/model/task.h"

#include <condition_variable>
#include <exception>

namespace corvalis {

Task::~Task() {
  mThread.request_stop();
  Join();
}

bool Task::Run() {
  {
    std::lock_guard lock(mLock);
    if (mRunning) return false;
    mRunning = true;
  }
  Join();  // the previous job has queued its closing event; let its thread finish
  // The job is a copy of OnRun, so assigning OnRun later affects only the next Run.
  mThread = std::jthread([this, job = OnRun](std::stop_token stop) { Event_Run(std::move(stop), job); });
  return true;
}

void Task::Kill() {
  mThread.request_stop();
}

// Does nothing before the first Run. The thread comparison keeps a job that calls Join from
// waiting for itself.
void Task::Join() {
  if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
}

bool Task::IsRunning() const {
  std::lock_guard lock(mLock);
  return mRunning;
}

void Task::UpdateUI(const Dictionary& args) {
  TaskEvent event(TaskEvent::Types::UpdateUI);
  event.Arguments = args;
  InternalPushEvent(std::move(event));
}

void Task::UpdateUI(std::initializer_list<std::pair<std::string, std::any>> pairs) {
  Dictionary args;
  for (const auto& [name, value] : pairs) args.insert_or_assign(name, value);
  UpdateUI(args);
}

std::size_t Task::Poll() {
  std::size_t count = 0;
  for (;;) {
    std::unique_lock lock(mLock);
    if (mEvents.empty()) break;
    TaskEvent event = std::move(mEvents.front());
    mEvents.pop_front();
    // The mutex is not recursive: a handler that calls UpdateUI, Run or IsRunning would deadlock
    // if it were still held.
    lock.unlock();
    ++count;

    switch (event.Type) {
      case TaskEvent::Types::Begin:
        if (OnBegin) OnBegin();
        break;
      case TaskEvent::Types::UpdateUI:
        if (OnUpdateUI) OnUpdateUI(event.Arguments);
        break;
      case TaskEvent::Types::Finished:
        if (OnFinished) OnFinished();
        break;
      case TaskEvent::Types::Killed:
        if (OnKilled) OnKilled();
        break;
      case TaskEvent::Types::Failed:
        if (OnFailed) OnFailed(event.Message);
        break;
    }
    std::this_thread::yield();
  }
  return count;
}

void Task::SetWakeUp(std::function<void()> wakeUp) {
  std::lock_guard lock(mLock);
  mWakeUp = std::move(wakeUp);
}

void Task::CheckKilled(const std::stop_token& stop) {
  if (stop.stop_requested()) throw TaskKilled();
}

bool Task::Sleep(const std::stop_token& stop, std::chrono::milliseconds duration) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate is always false, so only the timeout or a stop request ends the wait, not a
  // spurious wake-up.
  wake.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

void Task::Event_Run(std::stop_token stop, std::function<void(std::stop_token)> job) {
  InternalPushEvent(TaskEvent(TaskEvent::Types::Begin));
  TaskEvent closing(TaskEvent::Types::Finished);
  // An exception that left the thread function would terminate the process, so each one becomes a
  // closing event. TaskKilled must be caught first because it derives from std::exception.
  try {
    if (job) job(stop);
    // A job that saw the stop request and returned early was cut short by the kill.
    if (stop.stop_requested()) closing.Type = TaskEvent::Types::Killed;
  } catch (const TaskKilled&) {
    closing.Type = TaskEvent::Types::Killed;
  } catch (const std::exception& e) {
    closing.Type = TaskEvent::Types::Failed;
    closing.Message = e.what();
  } catch (...) {
    closing.Type = TaskEvent::Types::Failed;
    closing.Message = "unknown failure";
  }
  if (closing.Type == TaskEvent::Types::Failed && closing.Message.empty())
    closing.Message = "unknown failure";
  InternalPushEvent(std::move(closing));
}

void Task::InternalPushEvent(TaskEvent event) {
  const bool closing = event.Type == TaskEvent::Types::Finished || event.Type == TaskEvent::Types::Killed ||
                       event.Type == TaskEvent::Types::Failed;
  std::lock_guard lock(mLock);
  const bool wasEmpty = mEvents.empty();
  mEvents.push_back(std::move(event));
  // Cleared under the same lock as the push, so whoever sees IsRunning return false can already
  // collect the closing event with Poll.
  if (closing) mRunning = false;
  // Three updates queued before a Poll cause one wake-up, so the owner must drain the whole queue
  // each time.
  if (wasEmpty && mWakeUp) mWakeUp();
}

}  // namespace corvalis
