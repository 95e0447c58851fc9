// Closing the main window: the save question, and the files of the work folder written at close.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "window1_test_support.h"

namespace corvalis {
namespace {

// Closes main windows and checks three things: what the user is asked, whether close() is
// accepted, and which files the close leaves under the home folder. The recording dialogs play the
// user: a test sets the answer and the save path, calls close(), then reads back the questions,
// messages and save-dialog count, which add up over repeated closes in one test. An edit has to
// come first where a question is expected, because an unedited list closes silently.
const QString kCloseQuestion = "Do you want save your script before closing?";

// Binary reading plus dropping one trailing '\r' makes LF and CRLF files compare alike. A file
// that cannot be opened gives an empty vector, so it shows up as a mismatch.
std::vector<std::string> Lines(const QString& file) {
  std::ifstream in(file.toStdString(), std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST_F(Window1Test, ClosingAnUneditedListAsksNothingAndWritesTheConfiguration) {
  Window1& window = Open();
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(dialogs_.questions.empty());
  EXPECT_TRUE(dialogs_.messages.empty());
  const QString config = HomeFile("Qor/DododOzer/tmp/CVSW_Config.txt");
  ASSERT_TRUE(QFile::exists(config));
  EXPECT_EQ(Lines(config), (std::vector<std::string>{"0", "-", "-", "-", "-"}));
  EXPECT_TRUE(QFile::exists(HomeFile("Qor/DododOzer/tmp/CVSW_Automator.txt")));
}

TEST_F(Window1Test, ConfigurationReadAtStartIsWrittenBackAtClose) {
  ASSERT_TRUE(QDir().mkpath(HomeFile("Qor/DododOzer/tmp")));
  const QString config = HomeFile("Qor/DododOzer/tmp/CVSW_Config.txt");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Open() reads it. Line one is the reload flag and line four the user DLL path
  // checked below.
  std::ofstream(config.toStdString()) << "1\n/msg/user.msg\n-\n/lib/user.dll\n-\n";
  Window1& window = Open();
  EXPECT_EQ(window.State().flgFileReload, 1);
  EXPECT_EQ(window.State().fileUserDLL, std::filesystem::path("/lib/user.dll"));
  EXPECT_TRUE(window.close());
  EXPECT_EQ(Lines(config), (std::vector<std::string>{"1", "/msg/user.msg", "-", "/lib/user.dll", "-"}));
}

TEST_F(Window1Test, CancelKeepsTheWindowAndItsEdits) {
  Window1& window = Open();
  // Inserting an event marks the script as edited; without it close() would ask nothing.
  Find<QPushButton>("B_WriteFrame")->click();
  const QString config = HomeFile("Qor/DododOzer/tmp/CVSW_Config.txt");

  dialogs_.answer = UserDialogs::SaveChoice::Cancel;
  EXPECT_FALSE(window.close());
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0], kCloseQuestion);
  EXPECT_EQ(window.GetSession().Messages.EventList.size(), 1u);
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);
  // The configuration must still be absent here: a refused close may not have run its writing
  // steps already.
  EXPECT_FALSE(QFile::exists(config));

  // Save, then cancelling the save dialog, keeps it open as well.
  dialogs_.answer = UserDialogs::SaveChoice::Save;
  // An empty path is how the recording dialogs report a cancelled save dialog.
  dialogs_.saveFile.clear();
  EXPECT_FALSE(window.close());
  EXPECT_EQ(dialogs_.saveDialogs, 1);
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);
  EXPECT_FALSE(QFile::exists(config));

  // Don't Save closes without a file.
  dialogs_.answer = UserDialogs::SaveChoice::DontSave;
  EXPECT_TRUE(window.close());
  // Still 1 from the Save attempt above, so this answer opened no save dialog.
  EXPECT_EQ(dialogs_.saveDialogs, 1);
  EXPECT_TRUE(QFile::exists(config));
}

TEST_F(Window1Test, SaveWritesTheListBeforeClosingAndAFailedSaveKeepsTheWindow) {
  Window1& window = Open();
  Find<QPushButton>("B_PingFrame")->click();
  dialogs_.answer = UserDialogs::SaveChoice::Save;

  // A folder that does not exist cannot take the file.
  dialogs_.saveFile = HomeFile("missing/EventList.lst");
  EXPECT_FALSE(window.close());
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(
      dialogs_.messages[0],
      "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
      "application.");
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);
  // The path that failed is not kept as the list's file, so the next close has to ask for one
  // again, which brings the dialog count to 2.
  EXPECT_TRUE(window.State().FileToSave.empty());

  dialogs_.saveFile = HomeFile("EventList.lst");
  EXPECT_TRUE(window.close());
  EXPECT_EQ(dialogs_.saveDialogs, 2);
  std::ifstream saved(dialogs_.saveFile.toStdString());
  std::string header;
  std::getline(saved, header);
  // rfind with position 0 tests for a prefix; the text after "Rev " is left open.
  EXPECT_EQ(header.rfind("[DododOzer][Corvalis][Rev ", 0), 0u) << header;
  EXPECT_EQ(window.State().flgScriptWasEdited, 0);
  EXPECT_EQ(window.State().FileToSave, std::filesystem::path(dialogs_.saveFile.toStdString()));
}

TEST_F(Window1Test, AFailingCloseStepIsReportedAndTheLaterStepsStillRun) {
  struct Case {
    const char* failing;  // the file whose write fails
    const char* written;  // the other file, written all the same
  };
  // The two cases swap the roles of the files, so whichever is written first, a failure there is
  // shown not to stop the other.
  for (const Case& c : {Case{"CVSW_Automator.txt", "CVSW_Config.txt"}, Case{"CVSW_Config.txt", "CVSW_Automator.txt"}}) {
    SCOPED_TRACE(c.failing);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath("Qor/DododOzer/tmp/");
    RecordingDialogs dialogs;
    // A window and home folder per case keep one case's blocked file and messages out of the next.
    // The folder and dialogs are declared first so that they outlive the window using them.
    Window1 window(home.path(), &dialogs);
    // A folder in the place of the file, made once the window has read its files, makes the write fail.
    ASSERT_TRUE(QDir().mkpath(folder + c.failing));
    // The close is accepted although one write fails: unlike a failed save of the event list, this
    // is reported but does not hold the window open.
    EXPECT_TRUE(window.close());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].startsWith("The file is unavailble for write transactions."));
    EXPECT_TRUE(dialogs.messages[0].contains(c.failing));
    EXPECT_TRUE(QFileInfo(folder + c.written).isFile());
    if (QString(c.written) == "CVSW_Config.txt") {
      EXPECT_EQ(Lines(folder + c.written), (std::vector<std::string>{"0", "-", "-", "-", "-"}));
    }
  }
}

TEST_F(Window1Test, ADefinitionFileThatCouldNotBeReadIsNotOverwrittenAtClose) {
  // A folder in the place of the automator file cannot be read at opening: it is left alone at
  // close, and nothing is reported.
  const QString automator = HomeFile("Qor/DododOzer/tmp/CVSW_Automator.txt");
  ASSERT_TRUE(QDir().mkpath(automator));
  Window1& window = Open();
  // Here the folder exists before the window opens, so reading fails and the flag stays false. In
  // the previous test it appeared after reading, so the write was tried and reported.
  EXPECT_FALSE(window.GetSession().Module1.flgAutomatorToSave);
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(QFileInfo(automator).isDir());
  EXPECT_EQ(Lines(HomeFile("Qor/DododOzer/tmp/CVSW_Config.txt")),
            (std::vector<std::string>{"0", "-", "-", "-", "-"}));
}

}  // namespace
}  // namespace corvalis
