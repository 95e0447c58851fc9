/*
 * Asks the update server for release information, shows the answer and hands a chosen download on.
 * The constructor shows the initial texts and Event_Open sends one request; its reply passes
 * through Socket1_Finished and Socket1_PageReceived to ShowTexts, while failures end in
 * Socket1_Error. socket1_ is set just while a reply is pending, so clearing it marks the reply as
 * dealt with. AppTools runs the download, which lets this window close at once.
 */
#include "gui/tools/check_update.h"

#include <QCloseEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include "gui/layout/control_table.h"
#include "gui/tools/app_tools.h"
#include "gui/tools/program_info.h"
#include "gui/tools/tool_controls.h"
#include "gui/tools/update_dialogs.h"

namespace corvalis {

namespace {

// The explicit length keeps the text whole even if it contains a zero byte.
QString Text(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CheckUpdate::CheckUpdate(AppTools& tools, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      tools_(tools) {
  setObjectName(QStringLiteral("CheckUpdate"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Check for Updates"));
  QFont windowFont = font();
  windowFont.setPixelSize(11);
  setFont(windowFont);
  setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);

  controls_ = new ControlTable(this, QSize(kDesignWidth, kDesignHeight));
  controls_->CreateAll(CheckUpdateControls());
  auto* separator = controls_->Get<QLabel>(QStringLiteral("Separator1"));
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  // Texts from the server are shown as they are, never read as markup.
  for (const char* name : {"L_CurrentVersion", "L_NewVersion", "L_Msg"})
    controls_->Get<QLabel>(QString::fromUtf8(name))->setTextFormat(Qt::PlainText);
  auto* message = controls_->Get<QLabel>(QStringLiteral("L_Msg"));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  for (const char* name : {"TextArea_Features", "TextArea_Fix"}) {
    auto* area = controls_->Get<QTextEdit>(QString::fromUtf8(name));
    area->setAcceptRichText(false);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  }
  for (const char* name : {"B_Download", "B_Cancel"}) {
    auto* button = controls_->Get<QPushButton>(QString::fromUtf8(name));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(false);
  }
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Download")), &QPushButton::clicked, this,
          &CheckUpdate::B_Download_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Cancel")), &QPushButton::clicked, this,
          &CheckUpdate::B_Cancel_Action);
  // The initial texts stand in the window while the request is pending, so they must be set before
  // Event_Open starts it.
  ShowTexts(InitialUpdateTexts());
  Event_Open();
}

// Covers a window destroyed without being closed, for example along with its parent; after
// closeEvent this call finds no reply and does nothing.
CheckUpdate::~CheckUpdate() {
  AbortRequest();
}

void CheckUpdate::Event_Open() {
  const std::string address = UpdateInfoAddress(tools_.BaseAddress().toStdString());
  // StrictMode makes a malformed address invalid, where the default mode would try to repair it.
  const QUrl url(Text(address), QUrl::StrictMode);
  if (address.empty() || !url.isValid() || !TransferAllowed(address, tools_.AllowLoopbackHttp())) {
    // No server to ask: the request fails at once, once the window is up.
    QTimer::singleShot(0, this, &CheckUpdate::Socket1_Error);
    return;
  }
  socket1_ = tools_.Network().get(AppTools::Request(url));
  connect(socket1_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    if (socket1_ == nullptr) return;
    // Both numbers are needed: an announced length over the limit stops the transfer early, while
    // a reply without a length reports a total of -1 and is caught by the bytes received.
    if (received > static_cast<qint64>(kMaxUpdateInfoBytes) ||
        total > static_cast<qint64>(kMaxUpdateInfoBytes)) {
      // Set before abort(), which itself makes the reply emit finished(), so that Socket1_Finished
      // already sees the reason.
      tooLarge_ = true;
      socket1_->abort();
    }
  });
  connect(socket1_, &QNetworkReply::finished, this, &CheckUpdate::Socket1_Finished);
}

void CheckUpdate::Socket1_Finished() {
  QNetworkReply* reply = socket1_;
  if (reply == nullptr) return;
  // Cleared before anything else, so closing the window during the error message finds no reply to
  // abort. The reply is deleted later because this slot runs inside its own signal, and its body
  // is still read below.
  socket1_ = nullptr;
  reply->deleteLater();
  if (tooLarge_ || reply->error() != QNetworkReply::NoError) {
    Socket1_Error();
    return;
  }
  Socket1_PageReceived(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
}

void CheckUpdate::AbortRequest() {
  QNetworkReply* reply = socket1_;
  if (reply == nullptr) return;
  socket1_ = nullptr;
  // Disconnected before abort(), so the finished() it causes does not reach a window that is
  // closing or being destroyed.
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

void CheckUpdate::Socket1_PageReceived(int httpStatus, const QByteArray& body) {
  UpdateInfo info;
  // The three download members are filled after a kOk result, so a refused reply leaves no
  // half-set download behind.
  if (CutUpdateReply(httpStatus, std::string_view(body.constData(), static_cast<size_t>(body.size())),
                     info) != UpdateCutResult::kOk) {
    Socket1_Error();
    return;
  }
  strDownloadPath_ = Text(info.strDownloadPath);
  strArchiveName_ = Text(info.strArchiveName);
  strDownloadName_ = Text(info.strDownloadName);
  ShowTexts(AnsweredUpdateTexts(info, InstalledVersion(), tools_.AllowLoopbackHttp()));
}

// Emptying strDownloadName_ matters most: B_Download_Action reads an empty name as nothing to
// download.
void CheckUpdate::Socket1_Error() {
  tools_.Dialogs().ShowMessage(this, QString::fromUtf8(kCannotReachServerMessage));
  strDownloadPath_.clear();
  strArchiveName_.clear();
  strDownloadName_.clear();
  ShowTexts(InitialUpdateTexts());
}

void CheckUpdate::ShowTexts(const UpdateWindowTexts& texts) {
  controls_->Get<QLabel>(QStringLiteral("L_CurrentVersion"))->setText(Text(texts.currentVersion));
  controls_->Get<QLabel>(QStringLiteral("L_NewVersion"))->setText(Text(texts.newVersion));
  controls_->Get<QTextEdit>(QStringLiteral("TextArea_Features"))->setPlainText(Text(texts.features));
  controls_->Get<QTextEdit>(QStringLiteral("TextArea_Fix"))->setPlainText(Text(texts.fixes));
  controls_->Get<QLabel>(QStringLiteral("L_Msg"))->setText(Text(texts.message));
  controls_->Control(QStringLiteral("B_Download"))->setEnabled(texts.downloadEnabled);
}

void CheckUpdate::B_Download_Action() {
  // With nothing to download the button just closes the window.
  if (strDownloadName_.isEmpty()) {
    close();
    return;
  }
  ArchiveSaveRequest request;
  request.title = QStringLiteral("Save new software release");
  request.prompt = QStringLiteral("Select a location for the new software archive");
  request.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  request.proposedName = strArchiveName_;
  request.typeName = QStringLiteral("ZIP Archive");
  request.extension = QStringLiteral("zip");
  const QString file = tools_.Dialogs().ChooseArchiveFile(this, request);
  // A cancelled save dialog keeps the window open, so the user can try again.
  if (file.isEmpty()) return;
  tools_.StartDownload(strDownloadName_, file);
  close();
}

void CheckUpdate::B_Cancel_Action() {
  close();
}

// Aborts here rather than leaving it to the destructor, because deletion is deferred and a late
// failure could otherwise raise a message for a closed window.
void CheckUpdate::closeEvent(QCloseEvent* event) {
  AbortRequest();
  event->accept();
}

}  // namespace corvalis
