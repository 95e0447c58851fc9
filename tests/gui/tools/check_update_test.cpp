// The "Check for Updates" window against a local test server.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>

#include "gui/layout/control_table.h"
#include "update_test_support.h"

namespace corvalis {
namespace {

// Checks the update window from the request for release information to the archive saved on disk.
// A test gives the local server its reply first, because the window asks as it opens, then opens
// the window and reads its controls by name. The fixture's dialogs record messages and save
// requests and supply the chosen file name. Closed windows delete themselves, so tests that close
// one hold it in a QPointer and wait for that to become null. The download tests add an archive
// route and wait for the signal that reports the end.
QString LabelText(QWidget* window, const char* name) {
  QLabel* label = window->findChild<QLabel*>(QString::fromUtf8(name));
  return label == nullptr ? QStringLiteral("<none>") : label->text();
}

// A missing control gives a marker text instead of a null access, so a wrong name shows up as a
// failed comparison.
QString AreaText(QWidget* window, const char* name) {
  QTextEdit* area = window->findChild<QTextEdit*>(QString::fromUtf8(name));
  return area == nullptr ? QStringLiteral("<none>") : area->toPlainText();
}

// Needs a window that has the button, since the result of the search is used directly.
bool DownloadEnabled(QWidget* window) {
  return window->findChild<QPushButton*>(QStringLiteral("B_Download"))->isEnabled();
}

// The window looks like this before a reply and again after a failed request. Download is enabled
// even then, although there is no address; pressing it just closes the window.
void ExpectInitialTexts(QWidget* window) {
  EXPECT_EQ(LabelText(window, "L_CurrentVersion"), "-");
  EXPECT_EQ(LabelText(window, "L_NewVersion"), "-");
  EXPECT_EQ(AreaText(window, "TextArea_Features"), "");
  EXPECT_EQ(AreaText(window, "TextArea_Fix"), "");
  EXPECT_EQ(LabelText(window, "L_Msg"), "");
  EXPECT_TRUE(DownloadEnabled(window));
}

// Closed windows delete themselves on the next turn of the event loop.
bool WaitClosed(const QPointer<CheckUpdate>& window) {
  // Runs the event loop until the deletion has cleared the pointer, and returns false if that
  // takes more than ten seconds.
  return QTest::qWaitFor([&window] { return window.isNull(); }, 10000);
}

TEST_F(UpdateToolsTest, WindowIsBuiltFromItsTable) {
  CheckUpdate* window = Tools().ShowCheckUpdate();
  EXPECT_EQ(window->windowTitle(), "Check for Updates");
  EXPECT_EQ(window->minimumSize(), QSize(515, 422));
  EXPECT_EQ(window->size(), QSize(515, 422));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(LabelText(window, "Label1"), "Current installed version:");
  EXPECT_EQ(LabelText(window, "Label2"), "Server available version:");
  EXPECT_EQ(LabelText(window, "Label3"), "New Features");
  EXPECT_EQ(LabelText(window, "Label4"), "Bug Fixes");
  EXPECT_EQ(Find<QPushButton>(window, "B_Download")->text(), "Download");
  EXPECT_EQ(Find<QPushButton>(window, "B_Cancel")->text(), "Cancel");
  ExpectInitialTexts(window);

  // The text areas and the bottom row follow the window's edges by their locks.
  window->resize(715, 522);
  QCoreApplication::processEvents();
  ControlTable& controls = window->Controls();
  EXPECT_EQ(controls.WindowRect("TextArea_Features"), QRect(20, 99, 675, 117));
  EXPECT_EQ(controls.WindowRect("TextArea_Fix"), QRect(20, 245, 675, 217));
  EXPECT_EQ(controls.WindowRect("B_Download"), QRect(20, 476, 148, 26));
  EXPECT_EQ(controls.WindowRect("L_Msg"), QRect(180, 474, 355, 40));
  EXPECT_EQ(controls.WindowRect("B_Cancel"), QRect(547, 476, 148, 26));
  EXPECT_EQ(controls.WindowRect("L_NewVersion"), QRect(187, 38, 99, 24));
}

TEST_F(UpdateToolsTest, ReplyFillsTheWindow) {
  // The server offers 1.2.22 against the installed 1.2.21, so the message stays empty and Download
  // stays enabled.
  server_.Set(kInfoPath,
              {200, InfoBody("https://downloads.example/releases/", "Corvalis_1_2_22.zip", "1.2.22")});
  CheckUpdate* window = OpenAnswered();
  EXPECT_EQ(server_.Requests(kInfoPath), 1);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(LabelText(window, "L_CurrentVersion"), "1.2.21");
  EXPECT_EQ(LabelText(window, "L_NewVersion"), "1.2.22");
  EXPECT_EQ(AreaText(window, "TextArea_Features"), "Faster XML writer\nAutomator index file\n");
  EXPECT_EQ(AreaText(window, "TextArea_Fix"), "Ping frame kept after reload\n");
  EXPECT_EQ(LabelText(window, "L_Msg"), "");
  EXPECT_TRUE(DownloadEnabled(window));
  EXPECT_EQ(window->strDownloadPath(), "https://downloads.example/releases/");
  EXPECT_EQ(window->strArchiveName(), "Corvalis_1_2_22.zip");
  // The full address is the path followed directly by the archive name; the slash between them
  // comes from the path in the reply.
  EXPECT_EQ(window->strDownloadName(), "https://downloads.example/releases/Corvalis_1_2_22.zip");
}

TEST_F(UpdateToolsTest, EqualVersionSaysUpToDateAndServerTextStaysPlain) {
  // The version offered equals the installed one, which disables Download and gives the message.
  QByteArray body = InfoBody("https://downloads.example/", "a.zip", "1.2.21");
  // Markup and an entity are put into the server's text; the area must show them character by
  // character, not as bold text and an ampersand.
  body.replace("Faster XML writer", "<b>Faster</b> &amp; writer");
  server_.Set(kInfoPath, {200, body});
  CheckUpdate* window = OpenAnswered();
  EXPECT_EQ(LabelText(window, "L_Msg"), "Your software\nis up to date");
  EXPECT_FALSE(DownloadEnabled(window));
  EXPECT_EQ(AreaText(window, "TextArea_Features"), "<b>Faster</b> &amp; writer\nAutomator index file\n");
  // A QLabel guesses the format by default and would render text that looks like markup, so the
  // labels that can show server text are checked for a fixed plain format.
  EXPECT_EQ(Find<QLabel>(window, "L_NewVersion")->textFormat(), Qt::PlainText);
  EXPECT_EQ(Find<QLabel>(window, "L_Msg")->textFormat(), Qt::PlainText);
}

TEST_F(UpdateToolsTest, FailedRequestsShowTheMessageAndTheInitialTexts) {
  const QByteArray good = InfoBody("https://downloads.example/", "a.zip", "1.2.22");
  // The first two routes carry a good body, so the status alone must make them fail. The third has
  // a good beginning but 71680 bytes too many, the fourth has none of the expected sections, and
  // the last has a version of two numbers instead of three.
  const TestHttpServer::Route routes[] = {
      {404, good},
      {500, good},
      {200, good + QByteArray(70 * 1024, 'x')},
      {200, "<html>No tags here</html>"},
      {200, InfoBody("https://downloads.example/", "a.zip", "1.2")},
  };
  for (const TestHttpServer::Route& route : routes) {
    // Cleared per round, so that the comparison below demands exactly one message for this route.
    dialogs_.messages.clear();
    server_.Set(kInfoPath, route);
    QPointer<CheckUpdate> window = OpenAnswered();
    EXPECT_EQ(dialogs_.messages, std::vector<QString>{"Can't reach server..."}) << route.status;
    ExpectInitialTexts(window);
    EXPECT_TRUE(window->strDownloadName().isEmpty());
    // With no download address, Download only closes the window.
    Find<QPushButton>(window, "B_Download")->click();
    EXPECT_TRUE(WaitClosed(window));
    // The save requests are not cleared between rounds, so this also covers the rounds before.
    EXPECT_TRUE(dialogs_.saveRequests.empty());
  }
}

TEST_F(UpdateToolsTest, WithoutServerAddressTheCheckFailsAtOnce) {
  Tools().SetBaseAddress(QString());
  CheckUpdate* window = Tools().ShowCheckUpdate();
  // The message is waited for with the event loop running, so the test does not depend on it being
  // shown before ShowCheckUpdate returns.
  EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }, 10000));
  EXPECT_EQ(dialogs_.messages, std::vector<QString>{"Can't reach server..."});
  ExpectInitialTexts(window);
  // The test server is still running, so a count of zero shows that no request fell back to its
  // address.
  EXPECT_EQ(server_.Requests(kInfoPath), 0);

  // A plain http server that is not on this machine is never asked either.
  delete window;
  dialogs_.messages.clear();
  Tools().SetBaseAddress(QStringLiteral("http://updates.example"));
  Tools().ShowCheckUpdate();
  EXPECT_TRUE(QTest::qWaitFor([this] { return !dialogs_.messages.empty(); }, 10000));
  EXPECT_EQ(dialogs_.messages, std::vector<QString>{"Can't reach server..."});
}

TEST_F(UpdateToolsTest, DownloadBeforeTheReplyClosesWithoutDialog) {
  // The last field makes the server accept the request but hold back its answer, which keeps the
  // request running until the window gives it up.
  server_.Set(kInfoPath, {200, QByteArray(), -1, true});
  QPointer<CheckUpdate> window = Tools().ShowCheckUpdate();
  // The click has to wait until the request has reached the server; otherwise there might be no
  // connection yet whose end could be counted below.
  ASSERT_TRUE(QTest::qWaitFor([this] { return server_.Requests(kInfoPath) == 1; }, 10000));
  EXPECT_TRUE(window->RequestRunning());
  Find<QPushButton>(window, "B_Download")->click();
  EXPECT_TRUE(WaitClosed(window));
  EXPECT_TRUE(dialogs_.saveRequests.empty());
  // Giving up the request must not be reported as a server that can't be reached.
  EXPECT_TRUE(dialogs_.messages.empty());
  // The request still under way was given up.
  EXPECT_TRUE(QTest::qWaitFor([this] { return server_.Disconnects() == 1; }, 10000));
}

TEST_F(UpdateToolsTest, CancelledSaveDialogKeepsTheWindow) {
  server_.Set(kInfoPath,
              {200, InfoBody("https://downloads.example/releases/", "Corvalis_1_2_22.zip", "1.2.22")});
  QPointer<CheckUpdate> window = OpenAnswered();
  // An empty file name is how the save dialog reports that the user cancelled.
  dialogs_.answer.clear();
  Find<QPushButton>(window, "B_Download")->click();
  QCoreApplication::processEvents();
  // Stops the test if no dialog was asked for, because front() of an empty vector is undefined.
  ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
  const ArchiveSaveRequest& request = dialogs_.saveRequests.front();
  EXPECT_EQ(request.title, "Save new software release");
  EXPECT_EQ(request.prompt, "Select a location for the new software archive");
  EXPECT_EQ(request.folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  EXPECT_EQ(request.proposedName, "Corvalis_1_2_22.zip");
  EXPECT_EQ(request.typeName, "ZIP Archive");
  EXPECT_EQ(request.extension, "zip");
  // Has to stop the test on a deleted window, since the checks after it go through the pointer.
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(DownloadEnabled(window));
  EXPECT_EQ(LabelText(window, "L_NewVersion"), "1.2.22");
  EXPECT_EQ(Tools().DownloadsRunning(), 0);

  // Shows that the window still reacts after the cancelled dialog, and closes it.
  Find<QPushButton>(window, "B_Cancel")->click();
  EXPECT_TRUE(WaitClosed(window));
}

TEST_F(UpdateToolsTest, PlainHttpArchiveAddressLeavesDownloadDisabled) {
  // The version is newer than the installed one, so the plain http address is the sole reason for
  // disabling Download. The version is still shown.
  server_.Set(kInfoPath, {200, InfoBody("http://downloads.example/releases/", "a.zip", "1.2.22")});
  CheckUpdate* window = OpenAnswered();
  EXPECT_FALSE(DownloadEnabled(window));
  EXPECT_EQ(LabelText(window, "L_Msg"), "Download refused:\nthe address is not https");
  EXPECT_EQ(LabelText(window, "L_NewVersion"), "1.2.22");
}

// Runs whole downloads from the click to the file on disk, with a fresh temporary folder per test
// as destination.
class DownloadTest : public UpdateToolsTest {
 protected:
  // Answers the update request with an archive on the test server, opens the window, chooses
  // `target` in the save dialog and waits for the download's end. Returns whether it succeeded.
  bool Download(const TestHttpServer::Route& archive, const QString& target) {
    // Both routes are set before the window opens, because opening it sends the request and the
    // reply names the archive's address.
    server_.Set("/rel/Corvalis_1_2_22.zip", archive);
    server_.Set(kInfoPath, {200, InfoBody(server_.Base() + "/rel/", "Corvalis_1_2_22.zip", "1.2.22")});
    QPointer<CheckUpdate> window = OpenAnswered();
    EXPECT_TRUE(DownloadEnabled(window));
    dialogs_.answer = target;
    // The spy has to exist before the click, or a download that ends quickly would go unnoticed.
    // It listens to Tools() and not to the window, which is gone by the time the result is read.
    QSignalSpy finished(&Tools(), &AppTools::DownloadFinished);
    Find<QPushButton>(window, "B_Download")->click();
    EXPECT_TRUE(WaitClosed(window));
    // The count is looked at first because wait() returns true just for a signal that comes after
    // the call; the download may already have ended while the window was closing.
    EXPECT_TRUE(finished.count() == 1 || finished.wait(10000));
    // The first argument of the signal tells success. A second signal would make the result false
    // as well.
    return finished.count() == 1 && finished.front().at(0).toBool();
  }

  // Gives the same 5004 bytes on each call: 4 of header and 5000 of pattern, for example 37 * 7 %
  // 256 = 3. As 7 and 256 share no factor, the pattern runs through all byte values, zero and line
  // ends included, so altered or cut data shows.
  static QByteArray Archive() {
    QByteArray bytes("PK\x03\x04", 4);
    for (int i = 0; i < 5000; ++i) bytes.append(static_cast<char>(i * 7 % 256));
    return bytes;
  }

  // A file that cannot be opened gives a marker that differs from the expected contents, so it is
  // not mistaken for an empty file.
  QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir folder_;
};

TEST_F(DownloadTest, CompleteDownloadLandsUnderTheChosenName) {
  const QString target = folder_.filePath("release.zip");
  ASSERT_TRUE(Download({200, Archive()}, target));
  EXPECT_EQ(ReadFile(target), Archive());
  // Hidden files are listed too, so a partial file left next to the finished one would be noticed.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"release.zip"});
  EXPECT_EQ(dialogs_.messages, std::vector<QString>{"The new software release has been saved:\n" +
                                                    QDir::toNativeSeparators(target)});
  EXPECT_EQ(server_.Requests("/rel/Corvalis_1_2_22.zip"), 1);
}

TEST_F(DownloadTest, FailedOrTruncatedDownloadLeavesNoFile) {
  // The limit lies between the archive's 5004 bytes and the 7004 and 7000 of the last two routes.
  // The first two stay below it, the second announcing 5504, and so have to fail for their own
  // reasons.
  Tools().SetDownloadLimit(6000);
  const TestHttpServer::Route failures[] = {
      {404, Archive()},                          // no archive there
      {200, Archive(), Archive().size() + 500},  // the connection ends before the announced length
      {200, Archive() + QByteArray(2000, 'x')},  // larger than the limit
      {200, Archive(), 7000},                    // announced larger than the limit
  };
  int n = 0;
  for (const TestHttpServer::Route& route : failures) {
    dialogs_.messages.clear();
    // The number gives each route a file name of its own, release1.zip to release4.zip, and
    // identifies the route in a failure message.
    const QString target = folder_.filePath(QStringLiteral("release%1.zip").arg(++n));
    EXPECT_FALSE(Download(route, target)) << n;
    EXPECT_EQ(dialogs_.messages, std::vector<QString>{"The new software release could not be downloaded."})
        << n;
    // The folder is shared by the rounds, so it must be empty after each one, without even a
    // hidden partial file.
    EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << n;
  }

  // A file already in place stays as it was.
  const QString kept = folder_.filePath("kept.zip");
  {
    // The braces close the file, so its contents are written out before the download starts.
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old release");
  }
  // Announces 5014 bytes and sends 5004, so the failure comes after data has arrived. The old file
  // survives only if the target is left alone until the download is complete.
  EXPECT_FALSE(Download({200, Archive(), Archive().size() + 10}, kept));
  EXPECT_EQ(ReadFile(kept), "old release");
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.zip"});
}

}  // namespace
}  // namespace corvalis
