// An event-list file named at start-up: loaded into the window, or reported when it cannot be.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/fileio/file_result.h"
#include "gui/eventlist/event_list_rows.h"
#include "gui/menus/menu_table.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

// The tests open a window through the fixture, hand it list files through OpenCommandLineFile and
// compare the returned FileResult with what the load left behind. The same outcome is read from
// several places that must agree: the session's EventList, the rows of the list widget, and the
// title and FileToSave. Messages the window shows are collected in dialogs_.messages, so a good
// load must leave that empty and a failed one must add a single entry. Some tests load twice or
// more into one window, because what an earlier load left is part of what they check.
const QString kGoodFile = QStringLiteral(CORVALIS_TEST_DATA "/lst/rev_1_2_21.lst");

TEST_F(Window1Test, StartUpFileIsLoadedIntoTheWindow) {
  Window1& window = Open();
  EXPECT_EQ(window.OpenCommandLineFile(kGoodFile), FileResult::kOk);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis - rev_1_2_21.lst");
  EXPECT_EQ(window.State().FileToSave, std::filesystem::path(kGoodFile.toStdString()));
  // Filling the window from a file must not count as an edit.
  EXPECT_EQ(window.State().flgScriptWasEdited, 0);
  const MessagesModule& messages = window.GetSession().Messages;
  // Without this check an empty list would pass the row loop below without comparing anything.
  ASSERT_FALSE(messages.EventList.empty());
  QTreeWidget* list = window.EventListbox();
  // The loop indexes EventList by row number, so unequal counts have to stop the test here.
  ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(messages.EventList.size()));
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    EXPECT_EQ(list->topLevelItem(i)->text(0), QString::number(i));
    // The row must lead back to its event by index, apart from the number it displays in column 0.
    EXPECT_EQ(EventIndexOfRow(list->topLevelItem(i)), i);
    EXPECT_EQ(list->topLevelItem(i)->text(2),
              QString::fromStdString(messages.EventList[static_cast<size_t>(i)]->Name));
  }
  EXPECT_EQ(Find<QLineEdit>("T_PingFrame")->text(), QString::fromStdString(window.State().strPingFrame));

  // The file heads the recent files.
  QMenu* recent = FindMenu(window.menuBar(), "FileOpenRecent");
  ASSERT_NE(recent, nullptr);
  ASSERT_FALSE(recent->actions().isEmpty());
  // The entry shows its position and the bare file name, without the folder.
  EXPECT_EQ(recent->actions().at(0)->text(), "1. rev_1_2_21.lst");
}

TEST_F(Window1Test, EveryProjectEventListOpensIntoTheWindow) {
  // Lists of every revision, as written by the program and as saved again.
  Window1& window = Open();
  // One window takes all eleven files in turn, so every load after the first has to replace the
  // rows of the list before it.
  for (const char* name : {"rev_1_0_2", "rev_1_0_4", "rev_1_2_0", "rev_1_2_2", "rev_1_2_17", "rev_1_2_21",
                           "saved/rev_1_0_2", "saved/rev_1_0_4", "saved/rev_1_2_0", "saved/rev_1_2_2",
                           "saved/rev_1_2_17"}) {
    const QString file = QStringLiteral(CORVALIS_TEST_DATA "/lst/") + QString::fromUtf8(name) + ".lst";
    EXPECT_EQ(window.OpenCommandLineFile(file), FileResult::kOk) << name;
    EXPECT_EQ(window.EventListbox()->topLevelItemCount(),
              static_cast<int>(window.GetSession().Messages.EventList.size()))
        << name;
  }
}

TEST_F(Window1Test, AMacroEventWithoutItsSubFramesOpensWithoutACrash) {
  // SET FRAME SHAPE written without its register write: the list opens, the event keeps no access.
  std::ifstream in(CORVALIS_TEST_DATA "/lst/rev_1_2_2.lst", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 1 in front of WRITE counts the accesses that follow. The replacement turns it into 0 and
  // drops the WRITE block with its three parameters, so the count still agrees with the content.
  const std::string write =
      "0 - 2 columns\n0\n1\nWRITE\n3\nDevice Address (DA)\n15\n1\nRegister Address (RA)\n0x0060\n1\n"
      "Register Data (D)\n0x00\n1\n";
  const size_t at = text.find(write);
  // With npos the replace below would throw, so a changed data file is reported here instead.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, write.size(), "0 - 2 columns\n0\n0\n");
  QTemporaryDir files;
  ASSERT_TRUE(files.isValid());
  const QString file = files.filePath("no_write.lst");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the window reads it.
  std::ofstream(file.toStdString(), std::ios::binary) << text;
  Window1& window = Open();
  EXPECT_EQ(window.OpenCommandLineFile(file), FileResult::kOk);
  EXPECT_EQ(window.EventListbox()->topLevelItemCount(),
            static_cast<int>(window.GetSession().Messages.EventList.size()));
}

TEST_F(Window1Test, FailedStartUpLoadIsReportedAndTheDefaultsStay) {
  QTemporaryDir files;
  ASSERT_TRUE(files.isValid());
  const QString broken = files.filePath("broken.lst");
  std::ofstream(broken.toStdString()) << "this is no event list\r\n";
  const QString future = files.filePath("future.lst");
  // The header has the usual form and only its revision is too high, which separates this case
  // from the broken file.
  std::ofstream(future.toStdString()) << "[DododOzer][Corvalis][Rev 2.0.0] Event List\r\n";

  struct Case {
    QString file;
    FileResult result;
    QString message;
  };
  const Case cases[] = {
      {broken, FileResult::kInvalidFormat, "Invalid File Format"},
      {files.filePath("missing.lst"), FileResult::kFileNotFound, "File not found"},
      {future, FileResult::kRevisionNotSupported, "File Format revision not supported.\n Visit "},
  };
  Window1& window = Open();
  // The reference is bound before the loads and read after each one, so it has to keep showing the
  // window's live session.
  const MessagesModule& messages = window.GetSession().Messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // Cleared for each case, so the size of 1 below counts this load's message alone.
    dialogs_.messages.clear();
    EXPECT_EQ(window.OpenCommandLineFile(c.file), c.result);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].startsWith(c.message)) << dialogs_.messages[0].toStdString();
    EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis");
    EXPECT_TRUE(window.State().FileToSave.empty());
    EXPECT_TRUE(messages.EventList.empty());
    EXPECT_EQ(window.EventListbox()->topLevelItemCount(), 0);
    // Two channels are the default content, which a failed load must not empty.
    EXPECT_EQ(messages.ChannelContent.size(), 2u);
  }
  // This relies on the order of the cases: the message left after the loop is that of the
  // unsupported revision, whose start was matched above.
  EXPECT_TRUE(dialogs_.messages[0].endsWith(" for last updates"));
}

TEST_F(Window1Test, FailedLoadLeavesTheLoadedProjectAsItWas) {
  Window1& window = Open();
  ASSERT_EQ(window.OpenCommandLineFile(kGoodFile), FileResult::kOk);
  const MessagesModule& messages = window.GetSession().Messages;
  // Count and title are copied before the second load, since messages would reflect any change
  // that load made.
  const size_t events = messages.EventList.size();
  const QString title = window.windowTitle();
  EXPECT_EQ(window.OpenCommandLineFile(HomeFile("missing.lst")), FileResult::kFileNotFound);
  EXPECT_EQ(window.windowTitle(), title);
  EXPECT_EQ(window.State().FileToSave, std::filesystem::path(kGoodFile.toStdString()));
  EXPECT_EQ(messages.EventList.size(), events);
  EXPECT_EQ(window.EventListbox()->topLevelItemCount(), static_cast<int>(events));
}

TEST_F(Window1Test, NewEventListBringsBackABlankSheet) {
  Window1& window = Open();
  // A list is loaded first, so the blank state below has to come from NewEventList and not from a
  // fresh window.
  ASSERT_EQ(window.OpenCommandLineFile(kGoodFile), FileResult::kOk);
  window.NewEventList();
  const MessagesModule& messages = window.GetSession().Messages;
  EXPECT_TRUE(messages.EventList.empty());
  EXPECT_EQ(window.EventListbox()->topLevelItemCount(), 0);
  EXPECT_EQ(messages.ChannelContent.size(), 2u);
  EXPECT_EQ(window.windowTitle(), "Qor DododOzer Corvalis");
  EXPECT_TRUE(window.State().FileToSave.empty());
}

}  // namespace
}  // namespace corvalis
