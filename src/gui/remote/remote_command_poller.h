// The main window's side of the remote-command interface: each tick of the
// window's 100 ms timer `DllComTimer` runs one tick of the file hand-shake
// on the window's program state, and the window takes part in the commands
// through RemoteWindowFunctions.
#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/remote/remote_commands.h"

class QTimer;

namespace corvalis {

struct Session;

// The window's part in the commands as plain functions; an empty function
// does nothing (FinalizationRunning: false; ImportRegisterConfiguration:
// kRemoteNotAvailable).
struct RemoteWindowFunctions : RemoteWindowOperations {
  std::function<void(RemoteRefresh what)> refresh;
  std::function<void(const std::string& fileName)> showStreamLibrary;
  std::function<void(const std::string& text)> showMessage;
  std::function<bool()> finalizationRunning;
  std::function<int64_t(const std::filesystem::path& file, int64_t defaultAddress)> importRegisterConfiguration;

  void Refresh(RemoteRefresh what) override;
  void ShowStreamLibrary(const std::string& fileName) override;
  void ShowMessage(const std::string& text) override;
  bool FinalizationRunning() override;
  int64_t ImportRegisterConfiguration(const std::filesystem::path& file, int64_t defaultAddress) override;
};

// Polls the remote-command files on every timeout of `timer` (the window's
// DllComTimer, which keeps its own interval and runs for the life of the
// window). The poller is a child of the timer, named "RemoteCommandPoller";
// `session` and `window` must outlive the timer.
class RemoteCommandPoller : public QObject {
  Q_OBJECT

 public:
  RemoteCommandPoller(QTimer* timer, Session& session, RemoteWindowOperations& window, RemoteSettings settings);

  // One tick (Window1.DllComTimer_Action); true when a command file was taken.
  bool DllComTimer_Action();

  const RemoteSettings& Settings() const { return settings_; }

 private:
  Session& session_;
  RemoteWindowOperations& window_;
  RemoteSettings settings_;
};

}  // namespace corvalis
