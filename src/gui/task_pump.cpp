#include "gui/task_pump.h"

#include <QMetaObject>

namespace corvalis {

TaskPump::TaskPump(QObject* parent) : QObject(parent) {
  mTimer.setSingleShot(true);
  mTimer.setInterval(0);
  connect(&mTimer, &QTimer::timeout, this, &TaskPump::Drain);

  mTask.OnBegin = [this] { emit Begin(); };
  mTask.OnUpdateUI = [this](const Dictionary& args) { emit UpdateUI(args); };
  mTask.OnFinished = [this] {
    mClosed = true;
    emit Finished();
  };
  mTask.OnKilled = [this] {
    mClosed = true;
    emit Killed();
  };
  mTask.OnFailed = [this](const std::string& message) {
    mClosed = true;
    emit Failed(QString::fromStdString(message));
  };
  // Called from the queueing thread: only post, the timer is armed on this object's thread.
  mTask.SetWakeUp([this] {
    QMetaObject::invokeMethod(
        this, [this] { mTimer.start(); }, Qt::QueuedConnection);
  });
}

TaskPump::~TaskPump() {
  // Detach first: the job may still queue events while the task stops and joins below.
  mTask.SetWakeUp(nullptr);
  mTimer.stop();
  mTask.OnBegin = nullptr;
  mTask.OnUpdateUI = nullptr;
  mTask.OnFinished = nullptr;
  mTask.OnKilled = nullptr;
  mTask.OnFailed = nullptr;
}

std::size_t TaskPump::Drain() {
  mClosed = false;
  const std::size_t count = mTask.Poll();
  if (mClosed) mTimer.stop();
  return count;
}

}  // namespace corvalis
