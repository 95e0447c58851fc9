// Remote commands at moments when running them would pull the ground from under the user: while a
// popup menu waits for a choice, while a FINALIZE or SEND TO TG run goes, and while a window shows a
// part that a command replaces. And a remote save that fails changes nothing of the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../core/generation/xml_test_support.h"
#include "../../core/test_support.h"
#include "../eventlist/event_list_test_support.h"
#include "../scriptview/script_rows_support.h"
#include "core/files/stream_library_file.h"
#include "gui/app/traffic_init_page.h"
#include "gui/feeds/feed_selector.h"
#include "gui/generation/finalize_window.h"
#include "gui/layout/image_well.h"
#include "gui/libraries/device_editor.h"
#include "gui/scriptview/script_view.h"
#include "gui/support/support_files.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

class RemoteMomentsTest : public EventListTest {
 protected:
  void TearDown() override {
    if (DeviceEditor* editor = CurrentDeviceEditor()) editor->CloseWithoutQuestion();
    CloseSupportFiles();
    SettleClosedWindows();
    EventListTest::TearDown();
  }

  fs::path Tmp(const char* name) const { return fs::path(HomeFile("Qor/DododOzer/tmp").toStdString()) / name; }
  void Post(const std::string& line) { std::ofstream(Tmp("__CV_cmd.txt"), std::ios::binary) << line << "\r\n"; }

  // A copy of an event-list fixture in the home folder.
  std::string ListCopy(const char* name) {
    const QString file = HomeFile(QString::fromUtf8(name));
    QFile::remove(file);
    EXPECT_TRUE(QFile::copy(QStringLiteral(CORVALIS_TEST_DATA "/lst/rev_1_2_21.lst"), file));
    return file.toStdString();
  }

  // A shown list whose generator stream row A0 carries a BRA packet file, so that a run pauses
  // after its last BRA line; the pause lasts `pause`.
  void OpenWithBraRow(std::chrono::milliseconds pause) {
    EventListTest::OpenWithBraRow();
    Controller().SetClosingPause(pause);
  }

  // Waits until the run started by `button` has written its last BRA line and pauses.
  bool WaitForThePause() {
    for (int round = 0; round < 3000; ++round) {
      Finalize* progress = Controller().ProgressWindow();
      if (progress != nullptr && progress->TextAreaProgress()->toPlainText().contains("Congratulations"))
        return Controller().IsRunning();
      QTest::qWait(5);
    }
    return false;
  }
  void WaitForTheEnd() {
    for (int round = 0; round < 3000 && Controller().IsRunning(); ++round) QTest::qWait(5);
    SettleClosedWindows();
  }
};

// Tools > Device Library Editor, "+", a right-click on the "Device Icon" box: its menu (Load Icon,
// Delete Icon) waits for a choice in a loop of its own. Remote code 9 posted meanwhile would close
// and delete the editor, and with it the menu, under that loop: it is not taken while the menu is
// open (neither by the window's own 100 ms poll nor by a tick run then), and runs once it closed.
TEST_F(RemoteMomentsTest, NoRemoteCommandRunsWhileAPopupMenuWaitsForAChoice) {
  Window1& window = Open();
  window.show();
  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsDeviceLibraryEditor")));
  QPointer<DeviceEditor> editor = CurrentDeviceEditor();
  ASSERT_NE(editor, nullptr);
  editor->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
  QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("B_AddDevice")), Qt::LeftButton);
  auto* well = editor->findChild<ImageWell*>(QStringLiteral("ImageWellDevLogo"));
  ASSERT_NE(well, nullptr);
  auto* poller = window.findChild<RemoteCommandPoller*>(QStringLiteral("RemoteCommandPoller"));
  ASSERT_NE(poller, nullptr);

  struct Seen {
    QStringList items;
    bool taken = true;
    bool waits = false;
    bool editorThere = false;
  } seen;
  Post("x,9,");
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    watch.stop();
    for (QAction* action : menu->actions()) seen.items << action->text();
    seen.taken = poller->DllComTimer_Action();
    QTest::qWait(350);  // the window's own poll ticks meanwhile
    seen.waits = fs::exists(Tmp("__CV_cmd.txt")) && !fs::exists(Tmp("__CV_status.txt"));
    seen.editorThere = !editor.isNull();
    menu->close();
  });
  watch.start();
  // A real right-click through the editor's window.
  QWindow* handle = editor->windowHandle();
  ASSERT_NE(handle, nullptr);
  const QPoint at = well->mapTo(editor, well->rect().center());
  QTest::mouseClick(handle, Qt::RightButton, {}, at);
  watch.stop();

  EXPECT_EQ(seen.items, (QStringList{QStringLiteral("Load Icon"), QStringLiteral("Delete Icon")}));
  EXPECT_FALSE(seen.taken);
  EXPECT_TRUE(seen.waits);
  EXPECT_TRUE(seen.editorThere);
  // The menu closed, the command runs: the editor follows the new list and closes.
  for (int round = 0; round < 200 && fs::exists(Tmp("__CV_cmd.txt")); ++round) QTest::qWait(10);
  QTest::qWait(20);
  EXPECT_EQ(test_support::ReadFileBytes(Tmp("__CV_status.txt")), "0\r\n");
  SettleClosedWindows();
  EXPECT_TRUE(editor.isNull());
  EXPECT_EQ(CurrentDeviceEditor(), nullptr);
}

// While a FINALIZE or SEND TO TG run of the user goes, its pause after the last BRA line included,
// the remote codes that would replace what it reads (4, 6, 7, 9, 13) or build again (8, 10) answer
// busy and change nothing; the others run. After the run, the finalize-script window shows the
// build of the list still loaded, and the same commands run.
TEST_F(RemoteMomentsTest, CommandsThatReplaceWhatARunReadsAnswerBusyUntilItEnds) {
  const std::string library = CORVALIS_TEST_DATA "/ssl/sets_2_0_1_0.ssl";
  for (const char* button : {"B_Finalize", "B_SendToTG"}) {
    SCOPED_TRACE(button);
    OpenWithBraRow(std::chrono::milliseconds(1500));
    const std::string other = ListCopy("other.lst");
    const int64_t events = Events().EventItemCount;
    const size_t rows = Events().ChannelContent.size();
    fs::remove(Tmp("__cmd.txt"));
    window_->findChild<QPushButton*>(QString::fromUtf8(button))->click();
    ASSERT_TRUE(WaitForThePause());

    for (const std::string& line : std::vector<std::string>{"x,4," + other, "x,6," + other, "x,7," + HomeFile("regs.csv").toStdString() + ",3", "x,9,",
          "x,13," + library, "x,8," + HomeFile("client.xml").toStdString(), std::string("x,10,")}) {
      SCOPED_TRACE(line.substr(0, 4));
      EXPECT_EQ(Remote(line), "-1000\r\n");
    }
    EXPECT_TRUE(Controller().IsRunning()) << "still in the pause";
    EXPECT_EQ(Remote("x,3,"), "66069\r\n");
    EXPECT_EQ(Events().EventItemCount, events);
    EXPECT_EQ(Events().ChannelContent.size(), rows);
    EXPECT_TRUE(State().Window1.FileToSave.empty());
    EXPECT_TRUE(State().Window1.StreamLibFileToSave.empty());
    EXPECT_FALSE(fs::exists(HomeFile("client.xml").toStdString()));

    WaitForTheEnd();
    if (std::string(button) == "B_Finalize") {
      ScriptView* view = Controller().ScriptWindow();
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(script_rows::Rows(*view).EntryCount(), static_cast<int64_t>(Events().ScriptList.size()));
    } else {
      EXPECT_TRUE(fs::exists(Tmp("__cmd.txt")));
    }
    EXPECT_EQ(Remote("x,4," + other), "0\r\n");
    EXPECT_EQ(State().Window1.FileToSave, fs::path(other));
    SettleClosedWindows();
    EXPECT_EQ(Controller().ScriptWindow(), nullptr) << "the build of the replaced list goes";
  }
}

// The user's own replacing commands during a run: once the progress window is closed by its close
// box, the main window's menus are in reach while the run pauses. File > Open, New Event List and
// Open Stream Library then stop the run: nothing of the replaced list's build is handed back and
// no finalize-script window opens on it.
TEST_F(RemoteMomentsTest, AListReplacedByTheUserDuringARunStopsTheRun) {
  const std::string library = CORVALIS_TEST_DATA "/ssl/sets_2_0_1_0.ssl";
  const struct {
    const char* name;
    std::function<void()> replace;
  } cases[] = {
      {"File > Open",
       [this] {
         dialogs_.openFile = QString::fromStdString(ListCopy("other.lst"));
         EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("menuFileLoad")));
       }},
      {"File > New Event List",
       [this] {
         dialogs_.yes = true;
         EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("FileNewEventList")));
       }},
      {"File > Open Stream Library",
       [this, &library] {
         dialogs_.openFile = QString::fromStdString(library);
         EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("FileOpenStreamLibrary")));
       }},
  };
  for (const char* button : {"B_Finalize", "B_SendToTG"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(button) + " " + c.name);
      OpenWithBraRow(std::chrono::milliseconds(3000));
      dialogs_.answer = UserDialogs::SaveChoice::DontSave;
      fs::remove(Tmp("__cmd.txt"));
      window_->findChild<QPushButton*>(QString::fromUtf8(button))->click();
      ASSERT_TRUE(WaitForThePause());
      Controller().ProgressWindow()->close();
      c.replace();
      EXPECT_FALSE(Controller().IsRunning());
      QTest::qWait(100);
      SettleClosedWindows();
      EXPECT_EQ(Controller().ScriptWindow(), nullptr);
      EXPECT_EQ(Controller().ProgressWindow(), nullptr);
      EXPECT_EQ(Events().ScriptListCount, 0);
      EXPECT_TRUE(dialogs_.messages.empty());
    }
  }
}

// An open Support Files window shows the files that remote code 14 set, as it shows them when
// opened; what it writes back on an edit is then the command's.
TEST_F(RemoteMomentsTest, TheSupportFilesWindowShowsTheFilesOfRemoteCode14) {
  Window1& window = Open();
  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("FileSupportFiles")));
  SupportFiles* support = SupportFilesWindow();
  ASSERT_NE(support, nullptr);
  const std::vector<std::string> files = {HomeFile("user.txt").toStdString(), HomeFile("i2c.csv").toStdString(),
                                          HomeFile("user.dll").toStdString(), HomeFile("reg.csv").toStdString()};
  EXPECT_EQ(Remote("x,14," + files[0] + "," + files[1] + "," + files[2] + "," + files[3]), "0\r\n");
  ASSERT_EQ(SupportFilesWindow(), support);
  for (int row = 0; row < SupportFiles::kRows; ++row)
    EXPECT_EQ(support->Field(row)->text().toStdString(), files[static_cast<size_t>(row)]) << row;

  EXPECT_EQ(Remote("x,14,,,,"), "0\r\n");
  for (int row = 0; row < SupportFiles::kRows; ++row) EXPECT_TRUE(support->Field(row)->text().isEmpty()) << row;
  EXPECT_TRUE(window.State().fileUserMsg.empty());
}

// The Channel Feed Selector opened from a "Set TG Stream" row ("Source Selector") works on that row:
// a list that no longer holds it (remote codes 4 and 9, File > Open) closes the selector, as a
// deleted row does; an append (code 6) keeps the row and the selector.
TEST_F(RemoteMomentsTest, TheChannelFeedSelectorGoesWithItsRow) {
  const struct {
    const char* name;
    bool closes;
    std::function<void()> replace;
  } cases[] = {
      {"remote 4", true, [this] { EXPECT_EQ(Remote("x,4," + ListCopy("o.lst")), "0\r\n"); }},
      {"remote 9", true, [this] { EXPECT_EQ(Remote("x,9,"), "0\r\n"); }},
      {"remote 6", false, [this] { EXPECT_EQ(Remote("x,6," + ListCopy("o.lst")), "0\r\n"); }},
      {"File > Open", true,
       [this] {
         dialogs_.openFile = QString::fromStdString(ListCopy("o.lst"));
         EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("menuFileLoad")));
       }},
      {"the row deleted", true,
       [this] {
         QTreeWidget* streams = window_->TrafficPage().StreamListBox();
         streams->setCurrentItem(streams->topLevelItem(2));
         streams->setFocus();
         QTest::keyClick(streams, Qt::Key_Delete);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window1& window = Open();
    dialogs_.answer = UserDialogs::SaveChoice::DontSave;
    ASSERT_EQ(Remote("x,4," + ListCopy("shown.lst")), "0\r\n");
    TrafficInitPage& page = window.TrafficPage();
    // The "Set TG Stream" row 2, its "Channel 1 feed" cell: the value menu's "Source Selector".
    QTreeWidget* streams = page.StreamListBox();
    ASSERT_GT(streams->topLevelItemCount(), 2);
    QTreeWidgetItem* top = streams->topLevelItem(2);
    top->setExpanded(true);
    ASSERT_GT(top->childCount(), 2);
    const QRect cell = streams->visualItemRect(top->child(2));
    page.PopupMenu = [](QMenu& menu, const QPoint&) -> QAction* {
      for (QAction* action : menu.actions())
        if (action->text() == QStringLiteral("Source Selector")) return action;
      return nullptr;
    };
    emit streams->customContextMenuRequested(QPoint(streams->columnViewportPosition(2) + 5, cell.center().y()));
    QPointer<FeedSelector> selector = page.OpenFeedSelector();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(selector->isVisible());
    c.replace();
    SettleClosedWindows();
    EXPECT_EQ(selector.isNull() || !selector->isVisible(), c.closes);
    EXPECT_EQ(page.OpenFeedSelector() == nullptr, c.closes);
    if (!selector.isNull()) selector->close();
    SettleClosedWindows();
  }
}

// A remote save that fails leaves the current file and the title as they were, as Save As does:
// the next save without an argument writes where the list came from. The File menu's first Save of
// a new list and Save As Stream Library keep their current file alike when the write fails.
TEST_F(RemoteMomentsTest, AFailedSaveLeavesTheCurrentFileAsItWas) {
  Window1& window = Open();
  const std::string list = ListCopy("current.lst");
  ASSERT_EQ(Remote("x,4," + list), "0\r\n");
  const QString title = window.windowTitle();
  const std::string missingFolder = HomeFile("no/such/folder/out.lst").toStdString();
  EXPECT_EQ(Remote("x,5," + missingFolder), "-5\r\n");
  EXPECT_EQ(window.State().FileToSave, fs::path(list));
  EXPECT_EQ(window.windowTitle(), title);
  fs::remove(list);
  EXPECT_EQ(Remote("x,5,"), "0\r\n");
  EXPECT_TRUE(fs::exists(list));

  // A new list has no current file: a failed first Save, from the menu or remote, keeps it so.
  ASSERT_EQ(Remote("x,9,"), "0\r\n");
  dialogs_.saveFile = QString::fromStdString(missingFolder);
  EXPECT_FALSE(window.RunMenuCommand(QStringLiteral("menuFileSave")));
  EXPECT_TRUE(window.State().FileToSave.empty());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Qor DododOzer Corvalis"));
  EXPECT_EQ(Remote("x,5," + missingFolder), "-5\r\n");
  EXPECT_EQ(Remote("x,5,"), "-3\r\n");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Qor DododOzer Corvalis"));

  // Stream library: Save As into a missing folder keeps the library file read.
  dialogs_.onlyEventListSaves = false;
  const std::string library = HomeFile("lib.ssl").toStdString();
  fs::copy_file(CORVALIS_TEST_DATA "/ssl/sets_2_0_1_0.ssl", library);
  ASSERT_EQ(Remote("x,13," + library), "0\r\n");
  dialogs_.saveFile = HomeFile("no/such/folder/lib.ssl");
  EXPECT_FALSE(window.RunMenuCommand(QStringLiteral("FileSaveAsStreamLibrary")));
  EXPECT_EQ(window.State().StreamLibFileToSave, fs::path(library));
}

}  // namespace
}  // namespace corvalis
