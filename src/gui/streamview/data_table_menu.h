// The context menu of the viewer's data-block table: from the row of a data block (or one channel
// of it) to the capture frames that carried it, in the capture parser's full command list and frame
// view, with its bit slots marked for a "Show" item. The menu is built from the row's block and
// column; the parser learns of the request only when an item is chosen, so a dismissed menu changes
// nothing there.
#pragma once

#include <QObject>
#include <QPoint>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/streamview/frame_navigation.h"

class QAction;
class QMenu;
class QWidget;

namespace corvalis {

class DataStreamView;
class ZelParser;

// The menu for a right-click on the row of block `block` (nothing: a blank row) in table column
// `column` of the viewer of stream `s`, as the parser `parser` (null: none open) stands now: its
// capture's frames and the maximum of its frame-view scroll bar.
FrameMenu BuildDataTableMenu(const Stream& s, std::optional<int64_t> block, int64_t column,
                             ZelParser* parser);

// Carries out item `index` of `menu` in `parser`: the highlight request and the mark flag, the
// "Full" list tab on the span's first frame (in its first row, selected), the "Frame Content" page
// redrawn on that frame and scrolled to the menu's position. False for an index outside the items.
bool ShowFrameMenuChoice(ZelParser& parser, const FrameMenu& menu, std::size_t index);

// The table's context menu, owned by the viewer.
class DataTableMenu : public QObject {
  Q_OBJECT

 public:
  explicit DataTableMenu(QWidget& table);

  // Shows a menu at a screen point and returns the chosen action (nullptr when dismissed).
  // Modal QMenu::exec unless replaced (tests choose without a popup).
  std::function<QAction*(QMenu& menu, const QPoint& global)> PopupMenu;

  // A right-click at screen point `global` on the row of block `block` (nothing: a blank row) in
  // column `column` of the viewer of `s` on the parser `parser` (null: none): builds the menu,
  // shows it and carries out the chosen item in the parser, if it is still open then. Returns the
  // menu built (its iShowPos is the viewer's).
  FrameMenu Open(ZelParser* parser, const Stream& s, std::optional<int64_t> block, int64_t column,
                 const QPoint& global);

 private:
  QWidget& table_;
};

// The viewer's table part: a right-click on the data-block table ListboxData opens the menu for the
// row's block (the page's first block plus the row; a blank row has none) and the column under the
// pointer, and keeps the menu's scroll position in the viewer's iShowPos. The menu is the child
// DataTableMenu of the table, "ListboxDataMenu".
void InstallDataTableMenu(DataStreamView& view);

}  // namespace corvalis
