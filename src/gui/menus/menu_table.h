// Menu bars as tables. A table lists the top menus, each followed by its entries, in order; one
// builder turns a table into a QMenuBar whose menus and actions carry the item names as objectName.
#pragma once

#include <QString>
#include <span>

class QAction;
class QMenu;
class QMenuBar;

namespace corvalis {

enum class MenuItemKind {
  Menu,       // a top menu; the entries after it belong to it
  Item,       // a plain command
  Submenu,    // an entry that opens a submenu filled at run time
  Separator,  // caption "-"
  Quit,       // the quit command: asks the application to quit unless the window handles it
};

struct MenuItemRecord {
  const char* name;
  const char* caption;   // an ampersand marks the access key
  const char* shortcut;  // "Ctrl+N", "Ctrl+Shift+S"; "" for none
  MenuItemKind kind;
};

// Appends the menus of `table` to `bar`: one QMenu per top menu (objectName = name, title =
// caption) and one QAction per entry (objectName = name, text = caption, shortcut). A Submenu entry
// gets an empty QMenu of its own (objectName = name) whose menuAction() carries the name too.
void BuildMenuBar(QMenuBar* bar, std::span<const MenuItemRecord> table);

// The action of the entry or top menu named `name` in `bar`, or nullptr.
QAction* FindMenuItem(const QMenuBar* bar, const QString& name);
// The submenu of a Submenu entry or a top menu named `name`, or nullptr.
QMenu* FindMenu(const QMenuBar* bar, const QString& name);

// The bars of the windows: the main window's, then those of the finalize-script window, the device
// library editor, the capture parser and the data stream viewer.
std::span<const MenuItemRecord> MenuBar1Table();
std::span<const MenuItemRecord> MenuBar2Table();
std::span<const MenuItemRecord> MenuBar3Table();
std::span<const MenuItemRecord> MenuBar4Table();
std::span<const MenuItemRecord> MenuBar5Table();

}  // namespace corvalis
