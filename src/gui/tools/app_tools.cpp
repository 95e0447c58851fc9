#include "gui/tools/app_tools.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "core/fileio/file_replace.h"
#include "gui/tools/about.h"
#include "gui/tools/check_update.h"
#include "gui/tools/program_info.h"
#include "gui/tools/update_dialogs.h"

namespace corvalis {

QNetworkRequest AppTools::Request(const QUrl& url) {
  QNetworkRequest request(url);
  request.setTransferTimeout(30000);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // The body as sent, so that its length can be held against the announced one.
  request.setRawHeader("Accept-Encoding", "identity");
  return request;
}

AppTools& AppTools::Instance() {
  if (auto* tools = qApp->findChild<AppTools*>(QStringLiteral("AppTools"), Qt::FindDirectChildrenOnly))
    return *tools;
  return *new AppTools(qApp);
}

AppTools::AppTools(QObject* parent) : QObject(parent), baseAddress_(DefaultUpdateBaseAddress()) {
  setObjectName(QStringLiteral("AppTools"));
  network_ = new QNetworkAccessManager(this);
  SetDialogs(nullptr);
}

AppTools::~AppTools() {
  // The tools belong to the application object and go with it: by then the widget system is gone and
  // a window can no longer be destroyed, so the two windows are only deleted while it still runs.
  if (QCoreApplication::closingDown()) return;
  delete checkUpdate_.data();
  delete about_.data();
}

QNetworkAccessManager& AppTools::Network() {
  return *network_;
}

UpdateDialogs& AppTools::Dialogs() {
  return *dialogs_;
}

void AppTools::SetDialogs(UpdateDialogs* dialogs) {
  if (dialogs == nullptr) {
    if (!ownDialogs_) ownDialogs_ = std::make_unique<QtUpdateDialogs>();
    dialogs_ = ownDialogs_.get();
  } else {
    dialogs_ = dialogs;
  }
}

CheckUpdate* AppTools::ShowCheckUpdate() {
  if (checkUpdate_ == nullptr) checkUpdate_ = new CheckUpdate(*this);
  checkUpdate_->show();
  checkUpdate_->raise();
  checkUpdate_->activateWindow();
  return checkUpdate_;
}

About* AppTools::ShowAbout() {
  if (about_ == nullptr) about_ = new About();
  about_->show();
  about_->raise();
  about_->activateWindow();
  return about_;
}

void AppTools::CloseAbout() {
  if (about_ != nullptr) about_->close();
}

void AppTools::StartDownload(const QString& address, const QString& file) {
  ++downloadsRunning_;
  // What one download keeps until its end: the temporary file beside the target (removed unless
  // the download completes) and the body received so far.
  struct Download {
    std::unique_ptr<ReplacingFile> target = std::make_unique<ReplacingFile>();
    QByteArray body;
    bool tooLarge = false;
  };
  auto download = std::make_shared<Download>();
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || !TransferAllowed(address.toStdString(), allowLoopbackHttp_) ||
      download->target->Create(file.toStdString()) != FileResult::kOk) {
    FinishDownload(false, file);
    return;
  }
  QNetworkReply* reply = network_->get(Request(url));
  const qint64 limit = downloadLimit_;
  // Given up on the next turn of the event loop, outside the reply's own signal.
  auto refuse = [reply, download] {
    download->tooLarge = true;
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
  };
  connect(reply, &QNetworkReply::metaDataChanged, this, [reply, limit, refuse] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limit) refuse();
  });
  connect(reply, &QNetworkReply::readyRead, this, [reply, download, limit, refuse] {
    if (download->tooLarge) return;
    download->body.append(reply->readAll());
    if (download->body.size() > limit) refuse();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, download, limit, file] {
    reply->deleteLater();
    if (!download->tooLarge) download->body.append(reply->readAll());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray& body = download->body;
    const bool complete = !download->tooLarge && body.size() <= limit &&
                          reply->error() == QNetworkReply::NoError && status == 200 &&
                          (!length.isValid() || length.toLongLong() == body.size());
    const bool ok = complete && download->target->Commit(std::string_view(
                                    body.constData(), static_cast<size_t>(body.size()))) == FileResult::kOk;
    download->target.reset();  // an incomplete download leaves no file
    download->body.clear();
    FinishDownload(ok, file);
  });
}

void AppTools::FinishDownload(bool ok, const QString& file) {
  --downloadsRunning_;
  if (ok)
    dialogs_->ShowMessage(nullptr, QStringLiteral("The new software release has been saved:\n") +
                                       QDir::toNativeSeparators(file));
  else
    dialogs_->ShowMessage(nullptr, QStringLiteral("The new software release could not be downloaded."));
  emit DownloadFinished(ok, file);
}

}  // namespace corvalis
