#include "gui/remote/remote_command_poller.h"

#include <QTimer>

#include "core/remote/remote_poll.h"

namespace corvalis {

void RemoteWindowFunctions::Refresh(RemoteRefresh what) {
  if (refresh) refresh(what);
}

void RemoteWindowFunctions::ShowStreamLibrary(const std::string& fileName) {
  if (showStreamLibrary) showStreamLibrary(fileName);
}

void RemoteWindowFunctions::ShowMessage(const std::string& text) {
  if (showMessage) showMessage(text);
}

bool RemoteWindowFunctions::FinalizationRunning() {
  return finalizationRunning ? finalizationRunning() : false;
}

int64_t RemoteWindowFunctions::ImportRegisterConfiguration(const std::filesystem::path& file,
                                                           int64_t defaultAddress) {
  if (importRegisterConfiguration) return importRegisterConfiguration(file, defaultAddress);
  return RemoteWindowOperations::ImportRegisterConfiguration(file, defaultAddress);
}

RemoteCommandPoller::RemoteCommandPoller(QTimer* timer, Session& session, RemoteWindowOperations& window,
                                         RemoteSettings settings)
    : QObject(timer), session_(session), window_(window), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("RemoteCommandPoller"));
  connect(timer, &QTimer::timeout, this, &RemoteCommandPoller::DllComTimer_Action);
}

bool RemoteCommandPoller::DllComTimer_Action() {
  return PollRemoteCommand(session_, window_, settings_);
}

}  // namespace corvalis
