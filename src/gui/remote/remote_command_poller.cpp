#include "gui/remote/remote_command_poller.h"

#include <QTimer>

#include "core/remote/remote_poll.h"
#include "gui/shared/open_questions.h"

namespace corvalis {

RemoteCommandPoller::RemoteCommandPoller(QTimer* timer, Session& session, RemoteWindowOperations& window,
                                         RemoteSettings settings)
    : QObject(timer), session_(session), window_(window), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("RemoteCommandPoller"));
  connect(timer, &QTimer::timeout, this, &RemoteCommandPoller::DllComTimer_Action);
}

bool RemoteCommandPoller::DllComTimer_Action() {
  // A command must not run under a question the user is answering: it could replace what the
  // question is about.
  if (OpenQuestion::Any()) return false;
  return PollRemoteCommand(session_, window_, settings_);
}

}  // namespace corvalis
