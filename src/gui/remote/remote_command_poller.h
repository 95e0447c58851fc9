// The main window's side of the remote-command interface: each tick of the
// window's 100 ms timer `DllComTimer` runs one tick of the file hand-shake
// on the window's program state, and the window takes part in the commands
// through RemoteWindowOperations.
#pragma once

#include <QObject>

#include "core/remote/remote_commands.h"

class QTimer;

namespace corvalis {

struct Session;

// Polls the remote-command files on every timeout of `timer` (the window's
// DllComTimer, which keeps its own interval and runs for the life of the
// window). The poller is a child of the timer, named "RemoteCommandPoller";
// `session` and `window` must outlive the timer.
class RemoteCommandPoller : public QObject {
  Q_OBJECT

 public:
  RemoteCommandPoller(QTimer* timer, Session& session, RemoteWindowOperations& window, RemoteSettings settings);

  // One tick (Window1.DllComTimer_Action); true when a command file was taken. While a question,
  // report or file dialog of the program is open (OpenQuestion), the tick takes nothing: the
  // command waits until the user has answered.
  bool DllComTimer_Action();

  const RemoteSettings& Settings() const { return settings_; }

 private:
  Session& session_;
  RemoteWindowOperations& window_;
  RemoteSettings settings_;
};

}  // namespace corvalis
