// The remote-command poll driven by a timer, and the whole road through the
// real program: command files posted by a client, answered in the status file.
#include "gui/remote/remote_command_poller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/files/work_folder.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

// Plays the client of the remote-command hand-shake: it posts a command file, waits until the
// command file and the busy file are gone, then reads the status file. The first test runs a
// RemoteCommandPoller on a timer in this process against a stub window, so the event loop in
// WaitForAnswer() is what makes the ticks happen. The second test starts the built program with
// its home in a temporary folder and talks to it through files alone. ReadAll() gives an empty
// string for a missing file, so comparing two files proves something only if one is known to have
// content.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  const fs::path temp = file.string() + ".part";
  {
    // The inner block closes the stream, and so flushes it, before the rename. Renaming earlier
    // could show the poller a command file that is still incomplete.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  fs::rename(temp, file);  // the client posts the command file whole
}

// Runs the event loop until the command file has been taken and the busy
// file is gone, as a client waits; false when that does not happen in time.
bool WaitForAnswer(const fs::path& tmp) {
  // Thirty seconds also has to cover the start of the real program, whose first command is posted
  // before its window is known to be up.
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!fs::exists(tmp / "__CV_cmd.txt") && !fs::exists(tmp / "__CV_busy.txt")) return true;
  }
  return false;
}

// The window's part as a test sees it: it counts the PING refreshes and tells a finalization
// run; it has no list, library or script to replace.
class PingWindow : public RemoteWindowOperations {
 public:
  // Only kPingInsertion is counted; other refresh kinds are ignored, so the expected 1 speaks for
  // the PING command alone.
  int refreshed = 0;
  bool finalizing = false;

  FileResult LoadEventList(const fs::path&, int64_t) override { return FileResult::kFileNotFound; }
  void NewEventList() override {}
  FinalizeOutcome BuildScript(bool, const ProgressPost&) override { return {}; }
  FileResult LoadAutomator(const fs::path&) override { return FileResult::kFileNotFound; }
  FileResult LoadStreamLibrary(const fs::path&) override { return FileResult::kFileNotFound; }
  void Refresh(RemoteRefresh what) override {
    if (what == RemoteRefresh::kPingInsertion) ++refreshed;
  }
  void ShowMessage(const std::string&) override {}
  bool FinalizationRunning() override { return finalizing; }
};

TEST(RemoteCommandPoller, TimerTicksRunTheHandShake) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const fs::path homePath = home.path().toStdString();
  // The folder has to exist before a command is written, since an ofstream creates no directories.
  ASSERT_EQ(EnsureWorkFolder(homePath), 0);
  const fs::path tmp = HandOverFolder(homePath);

  Session s;
  InitSharedState(s, ".");
  PingWindow window;
  RemoteSettings settings;
  settings.home = homePath;
  QTimer timer;
  timer.setInterval(100);
  // The timer is the poller's parent and deletes it. It is declared after the session and the
  // window, so timer and poller are gone before the objects the poller refers to.
  auto* poller = new RemoteCommandPoller(&timer, s, window, settings);
  EXPECT_EQ(timer.findChild<RemoteCommandPoller*>(QStringLiteral("RemoteCommandPoller")), poller);
  timer.start();

  // The value 10 in the command arrives in iInsertPing, the window is refreshed once, and the
  // status file reports 0.
  WriteAll(tmp / "__CV_cmd.txt", "TOOL,12,1,10,0\r\n");
  ASSERT_TRUE(WaitForAnswer(tmp));
  EXPECT_EQ(ReadAll(tmp / "__CV_status.txt"), "0\r\n");
  EXPECT_EQ(s.Window1.iInsertPing, 10);
  EXPECT_EQ(window.refreshed, 1);

  // While the window reports a running finalization, command 10 is refused with kRemoteBusy and no
  // default.xml appears.
  window.finalizing = true;
  WriteAll(tmp / "__CV_cmd.txt", "TOOL,10,\r\n");
  ASSERT_TRUE(WaitForAnswer(tmp));
  EXPECT_EQ(ReadAll(tmp / "__CV_status.txt"), std::to_string(kRemoteBusy) + "\r\n");
  EXPECT_FALSE(fs::exists(tmp / "default.xml"));
}

// The program as built beside the tests.
QString ProgramPath() {
  // The path is relative to the folder of the test binary. An empty result makes the caller skip
  // the test rather than fail it.
  const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/gui/corvalis");
  return QFileInfo(path).isExecutable() ? QFileInfo(path).absoluteFilePath() : QString();
}

TEST(RemoteCommandPoller, RealProgramLoadsGeneratesAndSends) {
  const QString program = ProgramPath();
  if (program.isEmpty()) GTEST_SKIP() << "the program is not built beside the tests";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const fs::path homePath = home.path().toStdString();
  ASSERT_EQ(EnsureWorkFolder(homePath), 0);
  const fs::path tmp = HandOverFolder(homePath);
  const fs::path list = homePath / "list.lst";
  fs::copy_file(fs::path(CORVALIS_TEST_DATA) / "lst/rev_1_2_21.lst", list);

  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // HOME leads the program to the same hand-over folder this test writes to, and the offscreen
  // platform lets it run without a display.
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted());
  // A failed ASSERT leaves the function at once, so the process is stopped by a destructor. The
  // guard is declared after process and home, so the program has ended before the QProcess and the
  // temporary folder go.
  struct Stop {
    QProcess& p;
    ~Stop() {
      p.kill();
      p.waitForFinished();
    }
  } stop{process};

  // waitForStarted() only says that the process exists. The command file simply lies there until
  // the program's first poll takes it.
  WriteAll(tmp / "__CV_cmd.txt", "TEST,4," + list.string() + "\r\n");
  ASSERT_TRUE(WaitForAnswer(tmp)) << "the main window does not poll the remote-command files";
  EXPECT_EQ(ReadAll(tmp / "__CV_status.txt"), "0\r\n");

  const fs::path chosen = homePath / "chosen.xml";
  WriteAll(tmp / "__CV_cmd.txt", "TEST,8," + chosen.string() + "\r\n");
  ASSERT_TRUE(WaitForAnswer(tmp));
  EXPECT_EQ(ReadAll(tmp / "__CV_status.txt"), "0\r\n");

  // Command 10 carries no path: the script goes to the file named by command 8 just before, with
  // an equal copy in default.xml.
  WriteAll(tmp / "__CV_cmd.txt", "TEST,10,\r\n");
  ASSERT_TRUE(WaitForAnswer(tmp));
  EXPECT_EQ(ReadAll(tmp / "__CV_status.txt"), "0\r\n");
  const std::string script = ReadAll(chosen);
  // Without this check two missing files would compare as equal empty strings in the next line.
  EXPECT_FALSE(script.empty());
  EXPECT_EQ(ReadAll(tmp / "default.xml"), script);
  fs::path defaultXml = tmp / "default.xml";
  // make_preferred() rewrites the separators in place to those of the platform, which is why
  // defaultXml is not const. The expected text has no line end.
  EXPECT_EQ(ReadAll(tmp / "__cmd.txt"), "LoadXML,020," + defaultXml.make_preferred().string());
}

}  // namespace
}  // namespace corvalis
