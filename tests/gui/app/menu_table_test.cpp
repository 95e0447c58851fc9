// The menu bars of the tool windows, built from their tables.
#include "gui/menus/menu_table.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace corvalis {
namespace {

// Builds each bar from its table and walks the resulting actions, so the totals come from the real
// widgets and not from the records.
TEST(ToolMenuBars, HoldTheirMenusEntriesAndSeparators) {
  struct Case {
    const char* bar;
    std::span<const MenuItemRecord> table;
    QStringList menus;
    // Counts separators too, over all menus of the bar: 14 entries with 4 separators leave 10
    // items for MenuBar2.
    int entries;
    int separators;
  };
  const Case cases[] = {
      {"MenuBar2", MenuBar2Table(), {"&File", "&Edit"}, 14, 4},
      {"MenuBar3", MenuBar3Table(), {"&File", "&Edit"}, 12, 3},
      {"MenuBar4", MenuBar4Table(), {"&File", "Edit", "Tools"}, 12, 3},
      {"MenuBar5", MenuBar5Table(), {"&File"}, 9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    QMenuBar bar;
    BuildMenuBar(&bar, c.table);
    QStringList menus;
    int entries = 0;
    int separators = 0;
    for (QAction* top : bar.actions()) {
      menus << top->text();
      // Fatal because the loop below dereferences the menu; a failure ends the test, so later bars
      // go unchecked.
      ASSERT_NE(top->menu(), nullptr);
      // Only direct children are visited; a submenu would count as one entry.
      for (QAction* entry : top->menu()->actions()) {
        ++entries;
        if (entry->isSeparator()) ++separators;
      }
    }
    // List equality also checks the order of the menus and the ampersands in their titles.
    EXPECT_EQ(menus, c.menus);
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(separators, c.separators);
  }
}

TEST(ToolMenuBars, ItemsKeepTheirExactNamesCaptionsShortcutsAndQuitItems) {
  struct Item {
    // The table is part of the key: FileQuit occurs in three of them, with the caption "Quit
    // Device Editor" in one and "E&xit" in two.
    std::span<const MenuItemRecord> table;
    const char* name;
    const char* caption;
    // An empty string means the item must have no shortcut, since an empty key sequence converts
    // to empty text.
    const char* shortcut;
    bool quit;
  };
  const Item items[] = {
      {MenuBar2Table(), "FileSaveXMLScript", "Save XML Script", "Ctrl+S", false},
      {MenuBar2Table(), "FileSandXMLtoTrafficGenerator", "Send XML to Traffic Generator", "Ctrl+T", false},
      {MenuBar2Table(), "FileSaveAsScriptFile", "Save As Event List", "Ctrl+Shift+S", false},
      {MenuBar2Table(), "FileQuitXml", "Quit", "Ctrl+Q", true},
      {MenuBar2Table(), "EditCut", "Cu&t", "Ctrl+X", false},
      {MenuBar3Table(), "FileExportDevice", "Export Devices", "Ctrl+S", false},
      {MenuBar3Table(), "FileImportDevice", "Import Device", "Ctrl+O", false},
      {MenuBar3Table(), "FileQuit", "Quit Device Editor", "", true},
      {MenuBar4Table(), "FileOpenLastCapture", "Open Last Analyzer Capture", "Ctrl+L", false},
      {MenuBar4Table(), "FileSaveFilteredListasCSV", "Save Filtered List as CSV", "", false},
      {MenuBar4Table(), "ToolsGPILogicAnalyzer", "GPI Logic Analyzer", "", false},
      {MenuBar4Table(), "FileQuit", "E&xit", "", true},
      {MenuBar5Table(), "FileExportDataBlocksinBinary", "ExportData Blocks in Binary", "", false},
      {MenuBar5Table(), "FileExportFFTdata", "Export Frequency Data", "", false},
      {MenuBar5Table(), "FileQuit", "E&xit", "", true},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    QMenuBar bar;
    BuildMenuBar(&bar, item.table);
    QAction* action = FindMenuItem(&bar, item.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), item.caption);
    EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), item.shortcut);
    // Compares both ways, so an item marked false fails if it does carry the quit role.
    EXPECT_EQ(action->menuRole() == QAction::QuitRole, item.quit);
  }
}

}  // namespace
}  // namespace corvalis
