/*
 * Turns flat, ordered tables of records into the menus of a QMenuBar and finds the resulting
 * actions again by object name. BuildMenuBar walks a table once and remembers the latest top menu,
 * so the position of a record decides which menu it lands in. FindMenuItem and FindMenu depend on
 * the object names set during that walk. The constant tables hold the data, and the accessors at
 * the end hand them out as spans.
 */
#include "gui/menus/menu_table.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace corvalis {

// The only state carried from record to record is `current`, the latest top menu. With the first
// table, "FileMenu" sets it, "FileNewEventList" becomes an action in it, and this goes on until
// "EditMenu" replaces it. Calling the function twice on one bar appends a second set of menus,
// since nothing is cleared first.
void BuildMenuBar(QMenuBar* bar, std::span<const MenuItemRecord> table) {
  QMenu* current = nullptr;
  for (const MenuItemRecord& item : table) {
    const QString name = QString::fromUtf8(item.name);
    const QString caption = QString::fromUtf8(item.caption);
    if (item.kind == MenuItemKind::Menu) {
      // The bar is the parent and so deletes the menu; addMenu() alone would not take ownership.
      current = new QMenu(caption, bar);
      current->setObjectName(name);
      // FindMenuItem compares the names of actions, and the bar lists a menu by its menuAction().
      // With the name on the QMenu alone, a lookup of the top menu would fail.
      current->menuAction()->setObjectName(name);
      bar->addMenu(current);
      continue;
    }
    // Entries that come before the first Menu record have no menu to go into and are dropped.
    if (current == nullptr) continue;
    QAction* action = nullptr;
    switch (item.kind) {
      case MenuItemKind::Separator:
        // A plain line: a separator with a text would show it beside the line.
        action = new QAction(current);
        action->setSeparator(true);
        break;
      case MenuItemKind::Submenu: {
        // The submenu stays empty here. Its own menuAction() stands in for a new QAction, so the
        // shared code below names it and adds it like any other entry.
        auto* submenu = new QMenu(caption, current);
        submenu->setObjectName(name);
        action = submenu->menuAction();
        break;
      }
      case MenuItemKind::Quit:
        action = new QAction(caption, current);
        // The explicit role replaces Qt's guess from the caption, so "E&xit" and "Quit Device
        // Editor" are treated alike. On macOS, Qt moves an action with this role to the
        // application menu.
        action->setMenuRole(QAction::QuitRole);
        break;
      case MenuItemKind::Item:
      // Menu records have already left through the `continue` above. Listing the kind here keeps
      // the switch complete over the enumeration, and `action` is set for each of its values.
      case MenuItemKind::Menu:
        action = new QAction(caption, current);
        break;
    }
    action->setObjectName(name);
    // The null test has to come before the first character is read. Both a null pointer and ""
    // leave the action without a shortcut. PortableText makes "Ctrl+Shift+S" parse the same way in
    // every user language.
    if (item.kind != MenuItemKind::Separator && item.shortcut != nullptr && item.shortcut[0] != '\0')
      action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut), QKeySequence::PortableText));
    // addAction() does not take ownership: plain actions are deleted through their parent
    // `current`, and a submenu's action goes with the submenu.
    current->addAction(action);
  }
}

// Returns the first match in table order, testing each top menu before its entries. The comparison
// is exact and case-sensitive, and `bar` must not be null. For "EditClear" in the first bar, the
// whole File menu is searched, then "EditMenu" itself, then its entries up to the fourth.
QAction* FindMenuItem(const QMenuBar* bar, const QString& name) {
  for (QAction* top : bar->actions()) {
    if (top->objectName() == name) return top;
    if (QMenu* menu = top->menu()) {
      // The search stops one level down: actions placed inside a submenu such as "FileOpenRecent"
      // are not found.
      for (QAction* entry : menu->actions())
        if (entry->objectName() == name) return entry;
    }
  }
  return nullptr;
}

QMenu* FindMenu(const QMenuBar* bar, const QString& name) {
  // A plain command has no menu, so "FileQuit" gives nullptr here although its action exists,
  // while "FileOpenRecent" gives its submenu.
  QAction* action = FindMenuItem(bar, name);
  return action != nullptr ? action->menu() : nullptr;
}

namespace {

using K = MenuItemKind;

// Names must stay unique within one table, separators included, because a lookup stops at the
// first match. Shortcuts must be unique within it too: Qt reports a key shared by two enabled
// actions of a window as ambiguous and triggers neither.
constexpr MenuItemRecord kMenuBar1[] = {
    {"FileMenu", "&File", "", K::Menu},
    {"FileNewEventList", "New Event List", "Ctrl+N", K::Item},
    {"UntitledSeparator0", "-", "", K::Separator},
    {"FileOpenRecent", "Open Recent", "", K::Submenu},
    {"UntitledSeparator11", "-", "", K::Separator},
    {"menuFileLoad", "Open Event List", "Ctrl+O", K::Item},
    {"FileAppendEventList", "Append Event List", "", K::Item},
    {"UntitledSeparator5", "-", "", K::Separator},
    {"menuFileSave", "Save Event List", "Ctrl+S", K::Item},
    {"menuFileSaveAs", "Save As Event List", "Ctrl+Shift+S", K::Item},
    {"FileExportEventListasCSV", "Export Event List as CSV", "", K::Item},
    {"UntitledSeparator2", "-", "", K::Separator},
    {"FileOpenStreamLibrary", "Open Stream Library", "", K::Item},
    {"FileSaveStreamLibrary", "Save Stream Library", "", K::Item},
    {"FileSaveAsStreamLibrary", "Save As Stream Library", "", K::Item},
    {"UntitledSeparator1", "-", "", K::Separator},
    {"FileImportRegisterConfiguration", "Import Register Configuration", "Ctrl+R", K::Item},
    {"UntitledSeparator3", "-", "", K::Separator},
    {"FileSupportFiles", "Support Files", "", K::Item},
    {"UntitledSeparator4", "-", "", K::Separator},
    {"FileGenerateXMLScript", "Generate XML Script", "Ctrl+E", K::Item},
    {"FileSendScripttoTrafficGenerator", "Send Script to Traffic Generator", "Ctrl+T", K::Item},
    {"UntitledSeparator", "-", "", K::Separator},
    {"FileQuit", "E&xit", "", K::Quit},

    {"EditMenu", "&Edit", "", K::Menu},
    {"EditCutEvent", "Cut", "Ctrl+X", K::Item},
    {"EditCopyEvent", "&Copy", "Ctrl+C", K::Item},
    {"EditPasteEvent", "&Paste", "Ctrl+V", K::Item},
    {"EditClear", "&Delete", "", K::Item},
    {"UntitledSeparator9", "-", "", K::Separator},
    {"EditSelectAll", "Select &All", "Ctrl+A", K::Item},
    {"UntitledSeparator7", "-", "", K::Separator},
    {"EditColapseAll", "Collapse All Events", "Ctrl+D", K::Item},
    {"EditExpendAll", "Expand All Events", "Ctrl+F", K::Item},
    {"EditClearAllEvents", "Clear All Events", "", K::Item},
    {"UntitledSeparator12", "-", "", K::Separator},
    {"EditSearch", "Search", "Ctrl+L", K::Item},

    {"Tools", "Tools", "", K::Menu},
    {"ToolsStreamLibraryEditor", "Stream Library Editor", "", K::Item},
    {"ToolsDeviceLibraryEditor", "Device Library Editor", "", K::Item},
    {"UntitledSeparator6", "-", "", K::Separator},
    {"ToolsAutomator", "Script Automator", "", K::Item},
    {"UntitledSeparator8", "-", "", K::Separator},
    {"ToolsClearAllBRAFiles", "Reset All BRA Files", "", K::Item},
    {"ToolsDataFileGenerator", "Data File Generator", "", K::Item},
    {"UntitledSeparator10", "-", "", K::Separator},
    {"ToolsZELCaptureParsing", "ZEL Capture Parser", "", K::Item},

    {"menuHelp", "Help", "", K::Menu},
    {"menuHelpAbout", "About", "", K::Item},
    {"HelpCheckForUpdate", "Check For Update", "", K::Item},
};

// Finalize-script window.
constexpr MenuItemRecord kMenuBar2[] = {
    {"FileMenu", "&File", "", K::Menu},
    {"FileSaveXMLScript", "Save XML Script", "Ctrl+S", K::Item},
    {"FileSandXMLtoTrafficGenerator", "Send XML to Traffic Generator", "Ctrl+T", K::Item},
    {"UntitledSeparator0", "-", "", K::Separator},
    {"FileSaveAsScriptFile", "Save As Event List", "Ctrl+Shift+S", K::Item},
    {"UntitledSeparator", "-", "", K::Separator},
    {"FileQuitXml", "Quit", "Ctrl+Q", K::Quit},

    {"EditMenu", "&Edit", "", K::Menu},
    {"EditUndo", "&Undo", "Ctrl+Z", K::Item},
    {"UntitledMenu1", "-", "", K::Separator},
    {"EditCut", "Cu&t", "Ctrl+X", K::Item},
    {"EditCopy", "&Copy", "Ctrl+C", K::Item},
    {"EditPaste", "&Paste", "Ctrl+V", K::Item},
    {"EditClear", "&Delete", "", K::Item},
    {"UntitledMenu0", "-", "", K::Separator},
    {"EditSelectAll", "Select &All", "Ctrl+A", K::Item},
};

// Device library editor.
constexpr MenuItemRecord kMenuBar3[] = {
    {"FileMenu", "&File", "", K::Menu},
    {"FileNewDeviceLibrary", "New Device List", "Ctrl+N", K::Item},
    {"UntitledSeparator1", "-", "", K::Separator},
    {"FileImportDevice", "Import Device", "Ctrl+O", K::Item},
    {"FileExportDevice", "Export Devices", "Ctrl+S", K::Item},
    {"UntitledSeparator", "-", "", K::Separator},
    {"FileQuit", "Quit Device Editor", "", K::Quit},

    {"EditMenu", "&Edit", "", K::Menu},
    {"EditCut", "Cu&t", "Ctrl+X", K::Item},
    {"EditCopy", "&Copy", "Ctrl+C", K::Item},
    {"EditPaste", "&Paste", "Ctrl+V", K::Item},
    {"EditClear", "&Delete", "", K::Item},
    {"UntitledMenu0", "-", "", K::Separator},
    {"EditSelectAll", "Select &All", "Ctrl+A", K::Item},
};

// Capture parser window.
constexpr MenuItemRecord kMenuBar4[] = {
    {"FileMenu", "&File", "", K::Menu},
    {"FileOpenLastCapture", "Open Last Analyzer Capture", "Ctrl+L", K::Item},
    {"FileOpenZELCapture", "Open ZEL Capture File", "Ctrl+O", K::Item},
    {"UntitledSeparator1", "-", "", K::Separator},
    {"FileSaveFilteredListasCSV", "Save Filtered List as CSV", "", K::Item},
    {"FileSaveFullListasCSV", "Save Full List as CSV", "", K::Item},
    {"UntitledSeparator0", "-", "", K::Separator},
    {"FileExportCurrentRegisterList", "Export Current Register List", "Ctrl+R", K::Item},
    {"UntitledSeparator", "-", "", K::Separator},
    {"FileQuit", "E&xit", "", K::Quit},

    {"EditMenu", "Edit", "", K::Menu},
    {"EditOptions", "Analyzer Options", "", K::Item},

    {"ToolsMenu", "Tools", "", K::Menu},
    {"ToolsGPILogicAnalyzer", "GPI Logic Analyzer", "", K::Item},
    {"ToolsDataStreamViewer", "Data Stream Viewer", "", K::Item},
};

// Data stream viewer.
constexpr MenuItemRecord kMenuBar5[] = {
    {"FileMenu", "&File", "", K::Menu},
    {"FileExportDataBlocks", "Export Data Blocks in CSV", "", K::Item},
    {"FileExportDataBlocksinBinary", "ExportData Blocks in Binary", "", K::Item},
    {"FileExportSamples", "Export Samples in CSV", "", K::Item},
    {"FileExportSamplesinBinary", "Export Samples in Binary", "", K::Item},
    {"UntitledSeparator0", "-", "", K::Separator},
    {"FileExportTraces", "Export Time Data", "", K::Item},
    {"FileExportFFTdata", "Export Frequency Data", "", K::Item},
    {"UntitledSeparator", "-", "", K::Separator},
    {"FileQuit", "E&xit", "", K::Quit},
};

}  // namespace

// The arrays have static storage, so the returned span stays valid for the whole run, and its
// length follows the array when records are added.
std::span<const MenuItemRecord> MenuBar1Table() {
  return kMenuBar1;
}
// Names and keys such as "FileMenu" and Ctrl+S recur in other tables. That works because lookups
// take one bar, and an action's shortcut applies by default to its own window.
std::span<const MenuItemRecord> MenuBar2Table() {
  return kMenuBar2;
}
std::span<const MenuItemRecord> MenuBar3Table() {
  return kMenuBar3;
}
std::span<const MenuItemRecord> MenuBar4Table() {
  return kMenuBar4;
}
// This table holds a single Menu record, at its start, so every other record becomes an entry of
// File.
std::span<const MenuItemRecord> MenuBar5Table() {
  return kMenuBar5;
}

}  // namespace corvalis
