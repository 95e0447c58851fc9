// The script automator window, built directly over a program state of its own.
#include "gui/tools/automator_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "../app/window1_test_support.h"
#include "core/files/automator_file.h"
#include "core/files/support_text_file.h"
#include "core/model/startup_state.h"
#include "core/model/session.h"
#include "gui/shared/user_dialogs.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

// Drives the script automator window through its handlers and controls, and compares the text
// shown, the fields of the session underneath and the files on disk. The recorder stands in for
// the user's dialogs: it returns file names prepared by the test and keeps messages and file
// requests for comparison. The fixture owns session, recorder and temporary folder and builds the
// window over them. Generation runs apart from the test, which therefore calls WaitForRun before
// reading results. A later test opens the window from the main window, with a named pipe among the
// templates and a watchdog thread to free a stuck reader.
class Recorder : public UserDialogs {
 public:
  // Messages pile up in order for the whole test, so an index such as messages[2] counts from the
  // start of the test, not from the last action.
  std::vector<QString> messages;
  QString openFile;
  QString saveFile;
  // An entry starts with "save" or "open" and then repeats the arguments: four strings for a save,
  // three for an open, which has no proposed name.
  std::vector<QStringList> fileDialogs;
  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  SaveChoice AskSaveChanges(QWidget*, const QString&) override { return SaveChoice::Cancel; }
  QString GetSaveFileName(QWidget*, const QString& type, const QString& ext, const QString& proposed) override {
    fileDialogs.push_back({"save", type, ext, proposed});
    return saveFile;
  }
  QString GetOpenFileName(QWidget*, const QString& type, const QString& ext) override {
    fileDialogs.push_back({"open", type, ext});
    return openFile;
  }
};

// The stream is destroyed on return, which flushes and closes the file, so the bytes are in place
// before the window looks at them.
void WriteFile(const QString& path, const std::string& bytes) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << bytes;
}

// A file that cannot be opened reads as an empty string. Binary mode leaves carriage returns in
// the result, which the generation test compares.
std::string ReadFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AutomatorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session gets its default tags before the window is built over it, so the table is filled
    // from the start.
    InitSharedState(s, ".");
    SetDefaultAutomatorTags(s.Module1);
    window = new Automator(s, &dialogs, nullptr, {[this](const fs::path& file) { recent.push_back(file); }});
    // The folder dialog is replaced by a function that reads folderAnswer when called, so a test
    // can change the answer between two actions on the same window.
    window->ChooseFolder = [this](QWidget*) { return folderAnswer; };
    window->show();
  }
  void TearDown() override {
    if (window != nullptr) {
      window->close();
      // No event loop runs here to carry out deferred deletions, so they are delivered by hand.
      // The window refers to the session and the recorder and has to be gone before these members
      // are destroyed.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Both the object name and the type T have to match, otherwise findChild gives null. Callers use
  // the result directly, so the name must be that of an existing control.
  template <class T>
  T* Get(const char* name) {
    return window->findChild<T*>(QString::fromUtf8(name));
  }
  // Reads the text on display rather than the session, so that a test can check the two
  // separately. The row must exist.
  QString Cell(int row, int column) { return window->TagList()->topLevelItem(row)->text(column); }

  Session s;
  Recorder dialogs;
  std::vector<fs::path> recent;
  QString folderAnswer;
  Automator* window = nullptr;
  QTemporaryDir home;
};

TEST_F(AutomatorWindowTest, OpensWithTheTableAndTheLayout) {
  EXPECT_EQ(window->windowTitle(), "Script Automator");
  EXPECT_EQ(window->size(), QSize(600, 529));
  QTreeWidget* list = window->TagList();
  // Stops the test on a wrong count, because the checks below take rows by index.
  ASSERT_EQ(list->topLevelItemCount(), 51);
  EXPECT_EQ(list->headerItem()->text(0), "Tag");
  EXPECT_EQ(list->headerItem()->text(2), "Comment");
  EXPECT_EQ(Cell(0, 0), "%DA1");
  // Rows 13 and 14 lie on either side of a border: 13 is the last built-in row, drawn in blue, and
  // 14 the first row left to the user, drawn in black.
  EXPECT_EQ(Cell(13, 2), "Frame row code  2");
  EXPECT_EQ(list->topLevelItem(13)->foreground(0).color(), QColor(0, 0, 180));
  EXPECT_EQ(list->topLevelItem(14)->foreground(2).color(), QColor(0, 0, 0));
  EXPECT_EQ(Get<QLabel>("L_Status")->text(), "-");
  for (const char* name : {"CB_EnableAutomatorReplace", "CB_GenerateXML"}) EXPECT_FALSE(Get<QCheckBox>(name)->isChecked());
  EXPECT_EQ(window->Controls().WindowRect("B_Generate"), QRect(28, 436, 144, 24));
}

TEST_F(AutomatorWindowTest, EditableCellsWriteBackAtEveryKeystroke) {
  struct Case {
    int row, column;
    bool editable;
  };
  // The cases sit at the edges of what may be edited: the tag of a built-in row is fixed but its
  // value is not, the comment of the last built-in row is fixed, the first user row can change
  // even its tag, and row 50 with column 2 is the last cell of the 51 rows.
  const Case cases[] = {{0, 0, false}, {0, 1, true}, {13, 2, false}, {14, 0, true}, {50, 2, true}};
  for (const Case& c : cases) {
    const std::string before = s.Module1.strAutomator[c.row][c.column];
    // The handler returns false for editable and fixed cells alike, so the presence of an editor
    // below is what tells them apart.
    EXPECT_FALSE(window->TagList_CellClick(c.row, c.column));
    auto* editor = window->TagList()->viewport()->findChild<QLineEdit*>();
    ASSERT_EQ(editor != nullptr, c.editable) << c.row << "," << c.column;
    if (editor == nullptr) continue;
    // With the old text selected, typing replaces it; otherwise the cell would not end up as
    // exactly "ab".
    editor->selectAll();
    QTest::keyClicks(editor, "ab");
    // Written before the edit ends.
    EXPECT_EQ(s.Module1.strAutomator[c.row][c.column], "ab");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the list commits and closes the editor through a queued call
    // The closed editor is deleted here, because one left under the viewport would be found by the
    // next round's findChild and taken for that cell's editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Cell(c.row, c.column), "ab");
  }
  // Calls the write handler directly, without an editor, so the built-in tag has to be protected
  // in the handler too and not just by refusing to open an editor.
  window->TagList_CellAction(0, 0, "x");  // a tag of the built-in rows is never written
  EXPECT_EQ(s.Module1.strAutomator[0][0], "%DA1");
}

TEST_F(AutomatorWindowTest, ResetTableFromTheContextMenuButNotInTheValueColumn) {
  s.Module1.strAutomator[0][1] = "9";
  s.Module1.strAutomator[20] = {"%X", "y", "z"};
  // The session was changed behind the window's back; this call brings the table in line with it,
  // so that the later reset has something visible to undo.
  window->Event_Open();
  EXPECT_EQ(Cell(0, 1), "9");
  QHeaderView* header = window->TagList()->header();
  QMenu valueMenu;
  // The column is chosen by the x position: the start of section 1 plus 5 pixels falls inside the
  // value column, where the menu must stay empty.
  window->TagList_ConstructContextualMenu(valueMenu, QPoint(header->sectionPosition(1) + 5, 5));
  EXPECT_TRUE(valueMenu.isEmpty());
  QMenu tagMenu;
  window->TagList_ConstructContextualMenu(tagMenu, QPoint(header->sectionPosition(2) + 5, 40));
  ASSERT_EQ(tagMenu.actions().size(), 1);
  EXPECT_EQ(tagMenu.actions()[0]->text(), "Reset Table");
  EXPECT_TRUE(window->TagList_ContextualMenuAction(tagMenu.actions()[0]));
  // Reset has to reach both the session and the table: the built-in value returns from "9" to "1",
  // and user row 20 is emptied but stays in the list.
  EXPECT_EQ(s.Module1.strAutomator[0][1], "1");
  EXPECT_EQ(s.Module1.strAutomator[20][0], "");
  EXPECT_EQ(Cell(0, 1), "1");
  EXPECT_EQ(Cell(20, 0), "");
  EXPECT_EQ(window->TagList()->topLevelItemCount(), 51);
}

TEST_F(AutomatorWindowTest, FolderChoicesAndTheirMessages) {
  const QString empty = home.filePath("empty");
  const QString full = home.filePath("full");
  QDir(home.path()).mkpath("empty");
  QDir(home.path()).mkpath("full");
  WriteFile(full + "/a.lst", "x");
  WriteFile(home.filePath("plain.txt"), "x");

  folderAnswer = full;
  // The folder holds one file, a.lst, hence the item count of 1. This valid choice is also what
  // the cancelled dialog must keep and the target check is compared with.
  window->B_TemplateFolderBrowse_Action();
  EXPECT_EQ(Get<QLineEdit>("T_TemplateDir")->text(), QDir::toNativeSeparators(full));
  EXPECT_EQ(s.Module1.TemplateDirItemCount, 1);
  // A cancelled dialog changes nothing.
  folderAnswer.clear();
  window->B_TemplateFolderBrowse_Action();
  EXPECT_EQ(s.Module1.TemplateDir, fs::path(full.toStdString()));
  // The same folder as target.
  folderAnswer = full;
  window->B_TargetFolderBrowse_Action();
  EXPECT_TRUE(s.Module1.TargetDir.empty());
  EXPECT_TRUE(Get<QLineEdit>("T_TargetDir")->text().isEmpty());

  folderAnswer = home.filePath("plain.txt");
  // A plain file and then an empty folder are refused in turn. Unlike a cancelled dialog, these
  // refusals end with the earlier valid folder cleared from the session, its count and the text
  // field.
  window->B_TemplateFolderBrowse_Action();
  folderAnswer = empty;
  window->B_TemplateFolderBrowse_Action();
  EXPECT_TRUE(s.Module1.TemplateDir.empty());
  EXPECT_EQ(s.Module1.TemplateDirItemCount, 0);
  EXPECT_TRUE(Get<QLineEdit>("T_TemplateDir")->text().isEmpty());
  // Comparing the whole list fixes the order of the three refusals and also shows that the valid
  // choice and the cancelled dialog gave no message.
  EXPECT_EQ(dialogs.messages, (std::vector<QString>{
                                  "Error: The targets directory must be different from the Prototypes directory",
                                  "Error: Not a directory", "Error: The directory is empty"}));
}

TEST_F(AutomatorWindowTest, SaveAndLoadDefinition) {
  s.Module1.strAutomator[15] = {"%Q", "q", "user"};
  // The target folder and the XML flag are set next to the table row because a definition carries
  // them too; the load below has to bring them back.
  s.Module1.TargetDir = home.path().toStdString();
  s.Window1.flgAutomatorXML = 1;
  dialogs.saveFile = home.filePath("Automator.adf");
  window->B_SaveDefinition_Action();
  ASSERT_EQ(dialogs.fileDialogs.back(),
            (QStringList{"save", "Automator Definition List", "adf;txt", "Automator.adf"}));
  EXPECT_NE(ReadFile(dialogs.saveFile).find("%Q"), std::string::npos);

  // Row and flag are wiped before loading, so that what the window shows afterwards can come from
  // the file alone.
  s.Module1.strAutomator[15] = {};
  s.Window1.flgAutomatorXML = 0;
  dialogs.openFile = dialogs.saveFile;
  window->B_LoadDefinition_Action();
  EXPECT_EQ(dialogs.fileDialogs.back(), (QStringList{"open", "Automator Definition List", "adf;txt"}));
  EXPECT_EQ(Cell(15, 0), "%Q");
  EXPECT_TRUE(Get<QCheckBox>("CB_GenerateXML")->isChecked());
  EXPECT_EQ(Get<QLineEdit>("T_TargetDir")->text(), QDir::toNativeSeparators(home.path()));

  // A file that cannot be read is reported; a failed save too.
  dialogs.openFile = home.path();
  // The path given is a folder, which cannot be read as a definition, so this load adds
  // messages[0]. The save after it goes into a folder that does not exist and adds messages[1].
  window->B_LoadDefinition_Action();
  dialogs.saveFile = home.filePath("missing/x.adf");
  window->B_SaveDefinition_Action();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1], Automator::kWriteFailureText);

  // Definitions larger than the file they are read back from are not written, and that is said.
  const QString saved = home.filePath("Automator.adf");
  // Kept for comparison at the end: the refusal must come before the existing file is truncated or
  // replaced.
  const std::string before = ReadFile(saved);
  // The value alone is as long as the limit, so together with the tag and the rest of the table
  // the definition is bound to exceed it.
  s.Module1.strAutomator[16] = {"%BIG", std::string(kMaxSupportFileBytes, 'v'), ""};
  dialogs.saveFile = saved;
  window->B_SaveDefinition_Action();
  ASSERT_EQ(dialogs.messages.size(), 3u);
  EXPECT_EQ(dialogs.messages[2], QString::fromUtf8(kSupportFileTooLargeText) + "\n" + saved);
  EXPECT_EQ(ReadFile(saved), before);
}

TEST_F(AutomatorWindowTest, GenerateRunsOnTheWorkerAndReportsInTheStatus) {
  QDir(home.path()).mkpath("tpl");
  QDir(home.path()).mkpath("out");
  // The tag stands for the value of row 0, which is "1" by default, and the line feed is written
  // as carriage return and line feed: "%DA1\n" becomes "1\r\n".
  WriteFile(home.filePath("tpl/a.lst"), "%DA1\n");
  // This file holds no tag and is no event list, yet it counts: with a.lst it makes the "2 files
  // processed" below.
  WriteFile(home.filePath("tpl/notes.txt"), "n");
  folderAnswer = home.filePath("tpl");
  window->B_TemplateFolderBrowse_Action();
  folderAnswer = home.filePath("out");
  window->B_TargetFolderBrowse_Action();
  Get<QCheckBox>("CB_GenerateXML")->click();
  EXPECT_EQ(s.Window1.flgAutomatorXML, 1);
  window->B_Generate_Action();
  // Status text and output files are final only after the run has ended, so this wait must come
  // before the checks.
  window->WaitForRun();
  EXPECT_EQ(Get<QLabel>("L_Status")->text(), "2 files processed");
  EXPECT_EQ(ReadFile(home.filePath("out/a.lst")), "1\r\n");
  EXPECT_TRUE(QFileInfo::exists(home.filePath("out/Automator.xmp")));
  EXPECT_TRUE(recent.empty());  // the copy is no event list
}

// Keeps a test from hanging on a reader stuck in open() on a named pipe: unless dismissed within
// ten seconds, it opens the pipe for writing and closes it again, which lets the reader's open()
// return and its read end at once; Released() then tells that it had to.
class PipeRelease {
 public:
  explicit PipeRelease(std::string pipe) : pipe_(std::move(pipe)), thread_([this] { Watch(); }) {}
  // The flag is set under the mutex so that the watcher cannot miss it between testing the flag
  // and going to sleep. The lock is let go before join(), since the watcher needs the mutex to
  // wake and finish.
  ~PipeRelease() {
    {
      std::lock_guard lock(mutex_);
      dismissed_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  bool Released() const { return released_; }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    // wait_for returns the value of the condition: true means dismissed in time, and the pipe is
    // left untouched; false means that the ten seconds have passed.
    if (wake_.wait_for(lock, std::chrono::seconds(10), [this] { return dismissed_; })) return;
    // A reader must be waiting for the open to succeed; try until one is, or until dismissed.
    while (!dismissed_) {
      // Without a reader, a non-blocking open for writing fails at once instead of waiting, so the
      // watcher cannot get stuck on the pipe itself and still notices its dismissal.
      const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::close(fd);
        // The loop goes on after a success, so a reader that opens the pipe a second time is freed
        // as well.
        released_ = true;
      }
      wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return dismissed_; });
    }
  }

  std::string pipe_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool dismissed_ = false;
  // Atomic because the test reads it through Released() without taking the mutex while the watcher
  // may be writing it.
  std::atomic<bool> released_{false};
  // Declared last on purpose: members are constructed in this order, and the thread uses the path,
  // mutex, condition and flags as soon as it starts.
  std::thread thread_;
};

// The main window's Tools > "Script Automator" over a template folder holding a named pipe whose
// name looks like an event list: the run reports it as unreadable instead of waiting on it, and the
// window closes at once during a run.
class AutomatorFromMainWindowTest : public Window1Test {};

TEST_F(AutomatorFromMainWindowTest, ANamedPipeTemplateIsReportedAndTheWindowClosesPromptly) {
  Window1& main = Open();
  ASSERT_TRUE(main.RunMenuCommand(QStringLiteral("ToolsAutomator")));
  Automator* window = AutomatorOf(&main);
  ASSERT_NE(window, nullptr);
  QDir(home_.path()).mkpath("tpl");
  QDir(home_.path()).mkpath("out");
  const std::string pipe = home_.filePath("tpl/a_pipe.lst").toStdString();
  // Nobody writes to this pipe, so an ordinary blocking open for reading would not return by
  // itself.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A good template whose name sorts after the pipe's. That it has no output below shows that the
  // run ended at the pipe instead of skipping it.
  WriteFile(home_.filePath("tpl/b.lst"), "%DA1\n");
  QString answer = home_.filePath("tpl");
  window->ChooseFolder = [&answer](QWidget*) { return answer; };
  window->B_TemplateFolderBrowse_Action();
  answer = home_.filePath("out");
  window->B_TargetFolderBrowse_Action();
  auto* generate = window->findChild<QPushButton*>(QStringLiteral("B_Generate"));
  ASSERT_NE(generate, nullptr);

  {
    // The ten seconds start here, just before the click. The braces end the watch, and join its
    // thread, before the next part starts a guard of its own.
    PipeRelease guard(pipe);
    QTest::mouseClick(generate, Qt::LeftButton);
    window->WaitForRun();
    EXPECT_FALSE(guard.Released()) << "the run waited on the pipe";
  }
  EXPECT_EQ(dialogs_.messages, std::vector<QString>{QStringLiteral("Error: cannot read a_pipe.lst")});
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("L_Status"))->text(), "Error: cannot read a_pipe.lst");
  EXPECT_FALSE(QFileInfo::exists(home_.filePath("out/a_pipe.lst")));
  EXPECT_FALSE(QFileInfo::exists(home_.filePath("out/b.lst")));

  // Closed once the run has come to the pipe, the window stops the run without waiting on it.
  {
    PipeRelease guard(pipe);
    auto* status = window->findChild<QLabel*>(QStringLiteral("L_Status"));
    status->clear();
    QTest::mouseClick(generate, Qt::LeftButton);
    // Five seconds is less than the guard's ten, so even when the progress text does not appear,
    // the window is closed before the guard would open the pipe.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends when the run is over, when the status names the pipe as first file, or when time is up.
    // Events are processed in between so that the label can change.
    while (window->IsRunning() && status->text() != "1 : a_pipe.lst" && std::chrono::steady_clock::now() < giveUp)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(guard.Released()) << "closing waited on the pipe";
  }
  // Closing leaves the deletion pending; once it is delivered, the main window must no longer know
  // an automator window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(AutomatorOf(&main), nullptr);
}

// Draws the window for the documentation (docs/automator.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*DocsScreenshots*'
TEST_F(AutomatorWindowTest, DISABLED_DocsScreenshots) {
  s.Module1.strAutomator[14] = {"%GAIN", "0x1F", "Amplifier gain"};
  s.Module1.TemplateDir = "/home/user/Qor/templates";
  s.Module1.TargetDir = "/home/user/Qor/scripts";
  s.Window1.flgAutomatorReplace = 1;
  s.Window1.flgAutomatorXML = 1;
  // Brings the values set in the session above into the controls before the picture is taken; the
  // two folders are just text to show.
  window->Event_Open();
  Get<QLabel>("L_Status")->setText("12 files processed");
  QCoreApplication::processEvents();
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  const QString folder =
      named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
  // save() returns false when the picture cannot be written, for example because the folder does
  // not exist, so that fails the run instead of passing unnoticed.
  ASSERT_TRUE(window->grab().save(QDir(folder).filePath("automator.png")));
}

}  // namespace
}  // namespace corvalis
