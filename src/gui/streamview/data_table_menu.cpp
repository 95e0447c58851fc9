/*
 * Turns a right-click in the data-block table into a jump within the capture parser. The click
 * handler of DataTableMenuPart works out the block and column, Open builds the menu and runs the
 * popup, and ShowFrameMenuChoice applies the chosen item. That last step writes the parser's state
 * fields first and calls its drawing hooks afterwards, so the order of its lines matters.
 */
#include "gui/streamview/data_table_menu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "gui/capture/parser_window.h"
#include "gui/layout/tab_panel.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/shared/open_questions.h"

namespace corvalis {

namespace {

constexpr int kPageFull = 1;          // "Full" of TabPanelCmd
constexpr int kPageFrameContent = 0;  // "Frame Content" of TabPanelAnalyzer

// Narrows a 64-bit position to the int a scroll bar takes: -5 gives 0 and 3000000000 gives
// 2147483647, where a plain cast would give an unrelated number.
int ScrollValue(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

FrameMenu BuildDataTableMenu(const Stream& s, std::optional<int64_t> block, int64_t column,
                             ZelParser* parser) {
  if (parser == nullptr) return {};
  const auto* scroll = parser->control<QScrollBar>(QStringLiteral("ScrollFrame"));
  // A parser without the scroll bar still gets a menu, built with a maximum of 0.
  const int64_t maximum = scroll != nullptr ? scroll->maximum() : 0;
  const auto frames = static_cast<int64_t>(parser->Capture()->Frames.Size());
  return BuildFrameMenu(s, block, column, maximum, frames);
}

bool ShowFrameMenuChoice(ZelParser& parser, const FrameMenu& menu, std::size_t index) {
  ZelParserState& state = parser.State();
  if (!ApplyFrameMenuItem(menu, index, state)) return false;
  // Read only now, because applying the item is what puts the chosen frame into the state.
  const uint32_t frame = state.iFrameID;
  if (auto* tabs = parser.control<TabPanel>(QStringLiteral("TabPanelCmd"))) tabs->SetCurrentPage(kPageFull);
  if (auto* bar = parser.control<QScrollBar>(QStringLiteral("ScrollBarFull"))) {
    // The list is redrawn once below, from the fields.
    const QSignalBlocker blocker(bar);
    // The range grows first, since setValue stops at the maximum: with a maximum of 100, frame 250
    // would end up at 100.
    if (ScrollValue(frame) > bar->maximum()) bar->setMaximum(ScrollValue(frame));
    bar->setValue(ScrollValue(frame));
  }
  // Set by hand because the blocked bar tells no slot of its new value, and set before ShowFull so
  // that the redraw finds them.
  state.iFullFrameIndex = frame;
  state.iFullSelected = frame;
  const ZelParserHooks& hooks = parser.Hooks();
  if (hooks.ShowFull) hooks.ShowFull();
  // Selected after the redraw, once the list has its rows; an empty list or one without a model is
  // left alone.
  if (auto* list = parser.control<QAbstractItemView>(QStringLiteral("ListboxFull"))) {
    if (list->model() != nullptr && list->model()->rowCount() > 0) {
      list->selectionModel()->select(list->model()->index(0, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
  }
  if (auto* tabs = parser.control<TabPanel>(QStringLiteral("TabPanelAnalyzer"))) {
    tabs->SetCurrentPage(kPageFrameContent);
  }
  if (hooks.ShowFrame) hooks.ShowFrame(frame);
  // Follows ShowFrame, so the position applies to the frame just drawn. This bar's signals are not
  // blocked, so its slots learn of a change.
  if (auto* scroll = parser.control<QScrollBar>(QStringLiteral("ScrollFrame"))) {
    scroll->setValue(ScrollValue(menu.iShowPos));
  }
  return true;
}

// The table is the QObject parent and deletes this menu with itself, so the reference table_ is
// not left dangling.
DataTableMenu::DataTableMenu(QWidget& table) : QObject(&table), table_(table) {
  PopupMenu = ExecPopupMenu;
}

FrameMenu DataTableMenu::Open(ZelParser* parser, const Stream& s, std::optional<int64_t> block,
                              int64_t column, const QPoint& global) {
  // The popup runs a nested event loop in which the parser can be destroyed; the QPointer then
  // turns null, where the raw pointer would dangle.
  const QPointer<ZelParser> target(parser);
  const FrameMenu built = BuildDataTableMenu(s, block, column, parser);
  if (built.Items.empty()) return built;
  QMenu menu(&table_);
  // Kept in the order of built.Items, so an action's position is also the item index.
  std::vector<QAction*> actions;
  for (const FrameMenuItem& item : built.Items)
    actions.push_back(menu.addAction(QString::fromStdString(item.Text)));
  QAction* chosen = PopupMenu ? PopupMenu(menu, global) : nullptr;
  const auto found = std::find(actions.begin(), actions.end(), chosen);
  // Covers a dismissed menu as well as a replaced PopupMenu that returns an action not in this
  // menu.
  if (chosen == nullptr || found == actions.end()) return built;
  // The parser may have closed while the menu was open.
  if (!target.isNull() && !target->IsClosed()) {
    ShowFrameMenuChoice(*target, built, static_cast<std::size_t>(found - actions.begin()));
  }
  return built;
}

namespace {

class DataTableMenuPart : public DataStreamViewController {
 public:
  explicit DataTableMenuPart(DataStreamView& view) : DataStreamViewController(view) {
    QTreeWidget* list = view.control<QTreeWidget>(QStringLiteral("ListboxData"));
    if (list == nullptr) return;
    auto* menu = new DataTableMenu(*list);
    menu->setObjectName(QStringLiteral("ListboxDataMenu"));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu object is the connection's context, so the slot is disconnected when the table
    // deletes the menu.
    QObject::connect(list, &QWidget::customContextMenuRequested, menu, [this, list, menu](const QPoint& at) {
      DataStreamViewState& state = view_.State();
      if (!state.s) return;
      // The pointer position is the viewport's.
      QTreeWidgetItem* item = list->itemAt(at);
      // A row with an empty first cell counts as blank. Otherwise the row is added to the page's
      // first block: with iSampleIndex 200, row 2 is block 202.
      std::optional<int64_t> block;
      if (item != nullptr && !item->text(0).isEmpty())
        block = state.iSampleIndex + list->indexOfTopLevelItem(item);
      // columnAt gives -1 right of the last column, which is passed on as kBeyondColumns.
      const int column = list->columnAt(at.x());
      const FrameMenu built =
          menu->Open(view_.Parser(), *state.s, block, column < 0 ? kBeyondColumns : column,
                     list->viewport()->mapToGlobal(at));
      // Kept even if the menu was dismissed; an empty menu leaves the earlier position.
      if (!built.Items.empty()) state.iShowPos = built.iShowPos;
    });
  }
};

}  // namespace

void InstallDataTableMenu(DataStreamView& view) {
  view.AddController(std::make_unique<DataTableMenuPart>(view));
}

}  // namespace corvalis
