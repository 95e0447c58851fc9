// The user-interface side of a worker task: owns a Task and raises its events as signals on the
// thread that created the pump (the user-interface thread).
//
// Every event queued by the job arms a single-shot zero-period timer (through a queued call, so the
// timer is only ever touched on its own thread); its firing drains the queue and emits the signals
// in queueing order. After Finished, Killed or Failed the timer is stopped.
//
// A window holds its pump as a member declared after the fields the job writes, so the pump (and
// with it the task: stopped and joined) goes first. Once the pump is gone nothing more is delivered.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>

#include "core/model/task.h"

namespace corvalis {

class TaskPump : public QObject {
  Q_OBJECT

 public:
  explicit TaskPump(QObject* parent = nullptr);
  ~TaskPump() override;

  // The task whose events this pump delivers; the owner sets its OnRun (the job) and connects to the
  // pump's signals instead of the task's handlers.
  Task& GetTask() { return mTask; }

  bool Run() { return mTask.Run(); }
  void Kill() { mTask.Kill(); }

  // Emits every queued event now. Returns how many were taken from the queue.
  std::size_t Drain();
  // True while the dispatch timer is armed.
  bool IsArmed() const { return mTimer.isActive(); }

 signals:
  void Begin();
  void UpdateUI(const corvalis::Dictionary& args);
  void Finished();
  void Killed();
  void Failed(const QString& message);

 private:
  Task mTask;
  QTimer mTimer;
  bool mClosed = false;  // a closing event was emitted during the current drain
};

}  // namespace corvalis

Q_DECLARE_METATYPE(corvalis::Dictionary)
