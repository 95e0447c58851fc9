// The application-level home of the update check and the About box: the one HTTP client, the
// settings of the update check, the shared "Check for Updates" and "About" windows, and the release
// downloads, which run on after the window that started them has closed. One per application.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/tools/update_info.h"
#include "gui/tools/about.h"
#include "gui/tools/check_update.h"

class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;

namespace corvalis {

class UpdateDialogs;

class AppTools : public QObject {
  Q_OBJECT

 public:
  // The largest release archive that is downloaded.
  static constexpr qint64 kDefaultDownloadLimit = qint64{256} * 1024 * 1024;

  // The instance of the running application (a child of the application object, made on first use).
  static AppTools& Instance();

  explicit AppTools(QObject* parent = nullptr);
  ~AppTools() override;

  QNetworkAccessManager& Network();
  // A request of the update check or a download: no cached answer, no less safe redirect, the body
  // as sent, and given up after 30 s without progress.
  static QNetworkRequest Request(const QUrl& url);

  // The answerer of the reports and the save dialog; nullptr restores modal boxes.
  UpdateDialogs& Dialogs();
  void SetDialogs(UpdateDialogs* dialogs);

  // The update server's base address ("https://host"); empty: every update check fails at once.
  const QString& BaseAddress() const { return baseAddress_; }
  void SetBaseAddress(const QString& address) { baseAddress_ = address; }
  // Test switch: allows plain http to loopback addresses.
  bool AllowLoopbackHttp() const { return allowLoopbackHttp_; }
  void SetAllowLoopbackHttp(bool allow) { allowLoopbackHttp_ = allow; }
  qint64 DownloadLimit() const { return downloadLimit_; }
  void SetDownloadLimit(qint64 bytes) { downloadLimit_ = bytes; }

  // The shared windows: shown (and brought to the front), created first when none is open.
  CheckUpdate* ShowCheckUpdate();
  About* ShowAbout();
  // The open windows, or nullptr.
  CheckUpdate* CheckUpdateWindow() const { return checkUpdate_; }
  About* AboutWindow() const { return about_; }
  void CloseAbout();

  // Downloads `address` into `file`: the body is kept until it is complete and then written through
  // a temporary file beside `file` that is renamed over it; the outcome is reported in a message box.
  void StartDownload(const QString& address, const QString& file);
  int DownloadsRunning() const { return downloadsRunning_; }

 signals:
  void DownloadFinished(bool ok, const QString& file);

 private:
  void FinishDownload(bool ok, const QString& file);

  QNetworkAccessManager* network_ = nullptr;
  std::unique_ptr<UpdateDialogs> ownDialogs_;
  UpdateDialogs* dialogs_ = nullptr;
  QString baseAddress_;
  bool allowLoopbackHttp_ = false;
  qint64 downloadLimit_ = kDefaultDownloadLimit;
  QPointer<CheckUpdate> checkUpdate_;
  QPointer<About> about_;
  int downloadsRunning_ = 0;
};

}  // namespace corvalis
