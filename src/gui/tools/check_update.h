// The "Check for Updates" window: asks the maker's web server for the update information file as
// soon as it is created, shows the installed and the offered version with the release's new
// features and fixes, and lets the user save a newer release archive.
#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/tools/update_info.h"

namespace corvalis {

class AppTools;
class ControlTable;

class CheckUpdate : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = 515;
  static constexpr int kDesignHeight = 422;

  // A new window starts its one request (Event_Open). It deletes itself when closed.
  explicit CheckUpdate(AppTools& tools, QWidget* parent = nullptr);
  ~CheckUpdate() override;

  ControlTable& Controls() { return *controls_; }

  // The values of the last reply that was cut; empty before.
  const QString& strDownloadPath() const { return strDownloadPath_; }
  const QString& strArchiveName() const { return strArchiveName_; }
  const QString& strDownloadName() const { return strDownloadName_; }

  // True while the request runs.
  bool RequestRunning() const { return socket1_ != nullptr; }

  // The reply to the request (status 200 and a body in the update information format), and the
  // failed request.
  void Socket1_PageReceived(int httpStatus, const QByteArray& body);
  void Socket1_Error();
  void B_Download_Action();
  void B_Cancel_Action();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Event_Open();
  void Socket1_Finished();
  void ShowTexts(const UpdateWindowTexts& texts);
  void AbortRequest();

  AppTools& tools_;
  ControlTable* controls_ = nullptr;
  QPointer<QNetworkReply> socket1_;
  bool tooLarge_ = false;
  QString strDownloadPath_;
  QString strArchiveName_;
  QString strDownloadName_;
};

}  // namespace corvalis
