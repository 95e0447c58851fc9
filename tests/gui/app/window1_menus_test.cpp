// The main menu bar: every entry with its caption and shortcut, and which items are enabled.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "gui/menus/menu_table.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

// One expected menu item. Rows that share a menu must stand together and in display order, because
// the order test turns a row's place within its group into the action's position in that menu.
struct Entry {
  const char* menu;
  const char* name;
  // A caption of "-" marks a separator: the tests then check isSeparator() instead of the text.
  const char* caption;
  // Written in Qt's portable form. An empty string means the item must have no shortcut, which is
  // also checked for separators.
  const char* shortcut;
};

// The main window's menus, in order.
const Entry kMainMenu[] = {
    {"FileMenu", "FileNewEventList", "New Event List", "Ctrl+N"},
    {"FileMenu", "UntitledSeparator0", "-", ""},
    {"FileMenu", "FileOpenRecent", "Open Recent", ""},
    {"FileMenu", "UntitledSeparator11", "-", ""},
    {"FileMenu", "menuFileLoad", "Open Event List", "Ctrl+O"},
    {"FileMenu", "FileAppendEventList", "Append Event List", ""},
    {"FileMenu", "UntitledSeparator5", "-", ""},
    {"FileMenu", "menuFileSave", "Save Event List", "Ctrl+S"},
    {"FileMenu", "menuFileSaveAs", "Save As Event List", "Ctrl+Shift+S"},
    {"FileMenu", "FileExportEventListasCSV", "Export Event List as CSV", ""},
    {"FileMenu", "UntitledSeparator2", "-", ""},
    {"FileMenu", "FileOpenStreamLibrary", "Open Stream Library", ""},
    {"FileMenu", "FileSaveStreamLibrary", "Save Stream Library", ""},
    {"FileMenu", "FileSaveAsStreamLibrary", "Save As Stream Library", ""},
    {"FileMenu", "UntitledSeparator1", "-", ""},
    {"FileMenu", "FileImportRegisterConfiguration", "Import Register Configuration", "Ctrl+R"},
    {"FileMenu", "UntitledSeparator3", "-", ""},
    {"FileMenu", "FileSupportFiles", "Support Files", ""},
    {"FileMenu", "UntitledSeparator4", "-", ""},
    {"FileMenu", "FileGenerateXMLScript", "Generate XML Script", "Ctrl+E"},
    {"FileMenu", "FileSendScripttoTrafficGenerator", "Send Script to Traffic Generator", "Ctrl+T"},
    {"FileMenu", "UntitledSeparator", "-", ""},
    {"FileMenu", "FileQuit", "E&xit", ""},
    {"EditMenu", "EditCutEvent", "Cut", "Ctrl+X"},
    {"EditMenu", "EditCopyEvent", "&Copy", "Ctrl+C"},
    {"EditMenu", "EditPasteEvent", "&Paste", "Ctrl+V"},
    {"EditMenu", "EditClear", "&Delete", ""},
    {"EditMenu", "UntitledSeparator9", "-", ""},
    {"EditMenu", "EditSelectAll", "Select &All", "Ctrl+A"},
    {"EditMenu", "UntitledSeparator7", "-", ""},
    {"EditMenu", "EditColapseAll", "Collapse All Events", "Ctrl+D"},
    {"EditMenu", "EditExpendAll", "Expand All Events", "Ctrl+F"},
    {"EditMenu", "EditClearAllEvents", "Clear All Events", ""},
    {"EditMenu", "UntitledSeparator12", "-", ""},
    {"EditMenu", "EditSearch", "Search", "Ctrl+L"},
    {"Tools", "ToolsStreamLibraryEditor", "Stream Library Editor", ""},
    {"Tools", "ToolsDeviceLibraryEditor", "Device Library Editor", ""},
    {"Tools", "UntitledSeparator6", "-", ""},
    {"Tools", "ToolsAutomator", "Script Automator", ""},
    {"Tools", "UntitledSeparator8", "-", ""},
    {"Tools", "ToolsClearAllBRAFiles", "Reset All BRA Files", ""},
    {"Tools", "ToolsDataFileGenerator", "Data File Generator", ""},
    {"Tools", "UntitledSeparator10", "-", ""},
    {"Tools", "ToolsZELCaptureParsing", "ZEL Capture Parser", ""},
    {"menuHelp", "menuHelpAbout", "About", ""},
    {"menuHelp", "HelpCheckForUpdate", "Check For Update", ""},
};

// Checks the bar in two passes: first the four top menus with their sizes, then each table row
// against the action at the same position. The sizes are needed because the second pass visits
// only the table's rows and would not notice an extra item at the end of a menu.
TEST_F(Window1Test, MainMenuBarHoldsEveryEntryInOrderWithCaptionAndShortcut) {
  Window1& window = Open();
  QMenuBar* bar = window.menuBar();
  ASSERT_NE(bar, nullptr);

  struct Top {
    const char* name;
    const char* caption;
    // Counts separators too: the 23 of the File menu are 15 commands and 8 separators. Adding an
    // item to the table means raising this number as well.
    int entries;
  };
  const Top tops[] = {
      {"FileMenu", "&File", 23}, {"EditMenu", "&Edit", 12}, {"Tools", "Tools", 9}, {"menuHelp", "Help", 2}};
  // Asserted rather than expected, since the loop below indexes both the actions and tops up to 3.
  ASSERT_EQ(bar->actions().size(), 4);
  for (int i = 0; i < 4; ++i) {
    QAction* top = bar->actions().at(i);
    EXPECT_EQ(top->objectName(), tops[i].name);
    EXPECT_EQ(top->text(), tops[i].caption);
    ASSERT_NE(top->menu(), nullptr);
    EXPECT_EQ(top->menu()->actions().size(), tops[i].entries) << tops[i].name;
  }

  int index = 0;
  QString menu;
  int separators = 0;
  for (const Entry& e : kMainMenu) {
    SCOPED_TRACE(e.name);
    // The first row of another menu starts counting positions from 0 again.
    if (menu != e.menu) {
      menu = e.menu;
      index = 0;
    }
    QMenu* owner = FindMenu(bar, e.menu);
    ASSERT_NE(owner, nullptr);
    ASSERT_LT(index, owner->actions().size());
    QAction* action = owner->actions().at(index++);
    EXPECT_EQ(action->objectName(), e.name);
    // The lookup by name must reach the very action found by position, so the other tests here can
    // rely on names alone.
    EXPECT_EQ(action, FindMenuItem(bar, e.name));
    EXPECT_TRUE(action->isVisible());
    if (QString(e.caption) == "-") {
      EXPECT_TRUE(action->isSeparator());
      ++separators;
    } else {
      EXPECT_EQ(action->text(), e.caption);
    }
    // PortableText gives the same "Ctrl+N" spelling whatever the platform or language, so the
    // table can hold plain strings.
    EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), e.shortcut);
  }
  // 8 in File, 3 in Edit and 3 in Tools; Help has none.
  EXPECT_EQ(separators, 14);
}

// Compares each command's enabled state with a list of names, so a command missing from the list
// is expected to be disabled. Of the table's 32 commands only EditSelectAll is missing.
TEST_F(Window1Test, CommandsThatExistAreEnabledAndTheOthersStayVisibleButDisabled) {
  Window1& window = Open();
  QMenuBar* bar = window.menuBar();
  // A name here that is not in kMainMenu is never looked at, because the loop walks the table and
  // not this list.
  const QStringList enabled = {"FileOpenRecent", "FileQuit",       "EditCutEvent",       "EditCopyEvent",
                               "EditPasteEvent", "EditClear",      "EditColapseAll",     "EditExpendAll",
                               "EditClearAllEvents", "menuHelpAbout", "HelpCheckForUpdate",
                               "FileGenerateXMLScript", "FileSendScripttoTrafficGenerator",
                               "ToolsDeviceLibraryEditor", "ToolsStreamLibraryEditor",
                               "FileNewEventList", "menuFileLoad", "FileAppendEventList", "menuFileSave",
                               "menuFileSaveAs", "FileExportEventListasCSV", "FileOpenStreamLibrary",
                               "FileSaveStreamLibrary", "FileSaveAsStreamLibrary", "FileSupportFiles",
                               "ToolsClearAllBRAFiles", "EditSearch", "FileImportRegisterConfiguration", "ToolsAutomator",
                               "ToolsZELCaptureParsing", "ToolsDataFileGenerator"};
  for (const Entry& e : kMainMenu) {
    QAction* action = FindMenuItem(bar, e.name);
    ASSERT_NE(action, nullptr) << e.name;
    if (action->isSeparator()) continue;
    EXPECT_EQ(action->isEnabled(), enabled.contains(e.name)) << e.name;
    EXPECT_TRUE(action->isVisible()) << e.name;
  }
  // The return value tells whether the window took the command: the disabled Select All is not
  // taken, Expand All is.
  EXPECT_FALSE(window.RunMenuCommand("EditSelectAll"));
  EXPECT_TRUE(window.RunMenuCommand("EditExpendAll"));
}

TEST_F(Window1Test, ExitClosesTheWindowThroughItsSavePrompt) {
  Window1& window = Open();
  window.show();
  // The window has to be on screen first, or the visibility checks after each Exit would prove
  // nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Gives the window an event list worth asking about, so that Exit brings up the save prompt.
  window.findChild<QPushButton*>("B_WriteFrame")->click();
  QAction* exit = FindMenuItem(window.menuBar(), "FileQuit");
  ASSERT_NE(exit, nullptr);
  // Exit is an enabled item, yet RunMenuCommand does not handle it, so the test has to trigger the
  // action itself.
  EXPECT_FALSE(window.RunMenuCommand("FileQuit")) << "no command of the window takes Exit";

  dialogs_.answer = UserDialogs::SaveChoice::Cancel;
  exit->trigger();
  // The questions add up over the test: one after Cancel, two after DontSave. The second count
  // shows that a cancelled Exit asks afresh the next time.
  EXPECT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_TRUE(window.isVisible());

  dialogs_.answer = UserDialogs::SaveChoice::DontSave;
  exit->trigger();
  EXPECT_EQ(dialogs_.questions.size(), 2u);
  EXPECT_FALSE(window.isVisible());
}

// Opens the window twice, without and then with the recent-items file, since the menu is expected
// to reflect the file as it is when a window opens.
TEST_F(Window1Test, OpenRecentIsEmptyWithoutAListFileAndFilledFromOne) {
  Window1& first = Open();
  QMenu* recent = FindMenu(first.menuBar(), "FileOpenRecent");
  ASSERT_NE(recent, nullptr);
  EXPECT_TRUE(recent->actions().isEmpty());
  // Destroys the first window, so first and recent must not be used after this until recent is
  // looked up again in the new window.
  window_.reset();

  const QString listFile = HomeFile("Qor/DododOzer/tmp/CV_OpenRecent.txt");
  // Three lines per item, the first two being name and path. The middle item has both empty. The
  // temporary stream is closed at the end of this statement, so the file is complete before Open()
  // runs.
  std::ofstream(listFile.toStdString()) << "a.lst\n/x/a.lst\n0\n\n\n0\nlib.ssl\n/x/lib.ssl\n1\n";
  Window1& window = Open();
  recent = FindMenu(window.menuBar(), "FileOpenRecent");
  ASSERT_NE(recent, nullptr);
  QStringList captions;
  for (QAction* action : recent->actions()) captions << (action->isSeparator() ? "-" : action->text());
  // The empty second item is left out but keeps its number, so lib.ssl is shown as 3 and not 2.
  EXPECT_EQ(captions, QStringList({"1. a.lst", "3. lib.ssl", "-", "Clear All Items"}));
  // Event lists and stream libraries reopen.
  EXPECT_TRUE(recent->actions().at(0)->isEnabled());
  EXPECT_TRUE(recent->actions().at(1)->isEnabled());

  // Index 3 is Clear All Items, after two files and the separator. It must empty the open menu and
  // also delete the file, or the items would be back in the next window.
  recent->actions().at(3)->trigger();
  EXPECT_TRUE(recent->actions().isEmpty());
  EXPECT_FALSE(QFile::exists(listFile));
}

}  // namespace
}  // namespace corvalis
