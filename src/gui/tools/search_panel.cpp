/*
 * Connects the search state kept in state_ with three views of it: the hit list, the title and
 * step buttons, and the marked rows of the event list. A search or a move of the current hit
 * builds a fresh EventListboxRows, lets the core function of the same name change state_ through
 * it, and then calls ShowHitState. Where the hits themselves may have changed, FillHitList must
 * run in between, because ShowHitState finds the current hit by its row in the hit list. The free
 * functions at the end find, open and close the panel of a main window.
 */
#include "gui/tools/search_panel.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <array>

#include "core/model/session.h"
#include "gui/shared/pictures.h"
#include "gui/shared/user_dialogs.h"
#include "gui/eventlist/event_list_rows.h"
#include "gui/layout/control_table.h"
#include "gui/layout/disclosure_triangle.h"
#include "gui/shared/open_questions.h"

namespace corvalis {

namespace {

constexpr unsigned kTopLeft = lock::kLeft | lock::kTop;

// In window coordinates of the content drawn at 740 x 498.
const std::array<ControlRecord, 6> kSearchPanelControls = {{
    {"DisclosureTriangle1", ControlKind::DisclosureTriangle, "", -1, 20, 14, 26, 24, kTopLeft, "", {}},
    {"T_Search", ControlKind::TextField, "", -1, 51, 14, 595, 24, kTopLeft, "", {}},
    {"B_Search", ControlKind::BevelButton, "", -1, 648, 14, 24, 24, kTopLeft, "", {}, true, &Pictures::Magnifier1},
    {"B_Previous", ControlKind::BevelButton, "", -1, 672, 14, 24, 24, kTopLeft, "", {}, false,
     &Pictures::SearchPrevious},
    {"B_Next", ControlKind::BevelButton, "", -1, 696, 14, 24, 24, kTopLeft, "", {}, false, &Pictures::SearchNext},
    {"SearchListbox", ControlKind::ListBox, "", -1, 20, 60, 700, 418, kTopLeft, "", {}},
}};

// Grid lines between the rows and between the columns of the hit list.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The lines run along the bottom and right edges inside the cell's own rectangle, drawn after
  // the normal cell so that its background does not cover them. save and restore keep the grey pen
  // from reaching the cells painted next with the same painter.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(QColor(0xD0, 0xD0, 0xD0));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
  }
};

// Walks depth first, parent before children, so the index in rows equals the row's position on
// screen. A hidden item drops its whole subtree, and a collapsed one counts alone: a collapsed row
// with three children gives one entry, an expanded one gives four.
void CollectShownRows(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& rows) {
  if (item->isHidden()) return;
  rows.push_back(item);
  if (!item->isExpanded()) return;
  for (int c = 0; c < item->childCount(); ++c) CollectShownRows(item->child(c), rows);
}

}  // namespace

// ---- EventListboxRows -----------------------------------------------------------------------

EventListboxRows::EventListboxRows(QTreeWidget* list) : list_(list) {
  // A null list gives a view with no rows. The panel passes a QPointer, which turns null when the
  // event list is destroyed first, so its calls then work on zero rows.
  if (list_ == nullptr) return;
  for (int r = 0; r < list_->topLevelItemCount(); ++r) CollectShownRows(list_->topLevelItem(r), rows_);
}

QTreeWidgetItem* EventListboxRows::Item(int64_t row) const {
  // The single range check of this class: the other methods go through Item and treat nullptr as
  // "no such row", so a row of -1 needs no test of its own there.
  if (row < 0 || row >= RowCount()) return nullptr;
  return rows_[static_cast<size_t>(row)];
}

std::string EventListboxRows::CellText(int64_t row, int column) const {
  const QTreeWidgetItem* item = Item(row);
  return item == nullptr ? std::string() : item->text(column).toStdString();
}

void EventListboxRows::SetSelected(int64_t row, bool selected) {
  if (QTreeWidgetItem* item = Item(row)) {
    if (item->isSelected() != selected) item->setSelected(selected);
  }
}

void EventListboxRows::SelectAlone(int64_t row) {
  // One change of the selection: the row replaces whatever was selected and becomes the current
  // row, from which the list's own keys and shift-clicks go on.
  if (QTreeWidgetItem* item = Item(row))
    list_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void EventListboxRows::SetMarkTag(int64_t row, const std::string& tag) {
  QTreeWidgetItem* item = Item(row);
  if (item == nullptr) return;
  const QString text = QString::fromStdString(tag);
  // A role that was not set reads back as an empty string, so clearing an unmarked row stops here
  // and causes no data change or repaint.
  if (item->data(kSearchMarkColumn, kCellTagRole).toString() == text) return;
  // An empty tag is stored as an invalid QVariant, so the cell reads as having no tag instead of
  // an empty one.
  item->setData(kSearchMarkColumn, kCellTagRole, text.isEmpty() ? QVariant() : QVariant(text));
}

void EventListboxRows::ScrollTo(int64_t row) {
  if (QTreeWidgetItem* item = Item(row)) list_->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

uint64_t EventListboxRows::EventIdentity(int64_t row) const {
  return EventIdentityOfRow(Item(row));
}

void CleanCellTag(QTreeWidget* EventListbox) {
  EventListboxRows rows(EventListbox);
  // Overload resolution picks the CleanCellTag that takes a row view, so this is no recursion.
  CleanCellTag(rows);
}

// ---- SearchPanel ----------------------------------------------------------------------------

SearchPanel::SearchPanel(Session& session, QTreeWidget* EventListbox, UserDialogs* dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      session_(session),
      eventListbox_(EventListbox),
      dialogs_(dialogs) {
  // Without dialogs from the caller the panel makes and owns its own. Dialogs that are passed in
  // stay the caller's and must outlive the panel, which keeps only the bare pointer.
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtUserDialogs>();
    dialogs_ = ownDialogs_.get();
  }
  setObjectName(QStringLiteral("SearchPanel"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(state_.Title));
  setFixedSize(kWidth, kOpenHeight);

  controls_ = new ControlTable(this, QSize(kWidth, kOpenHeight));
  controls_->CreateAll(kSearchPanelControls);

  auto* triangle = controls_->Get<DisclosureTriangle>(QStringLiteral("DisclosureTriangle1"));
  connect(triangle, &DisclosureTriangle::Action, this, &SearchPanel::DisclosureTriangle1_Action);

  auto* field = controls_->Get<QLineEdit>(QStringLiteral("T_Search"));
  field->installEventFilter(this);

  connect(controls_->Get<QPushButton>(QStringLiteral("B_Search")), &QPushButton::clicked, this,
          &SearchPanel::B_Search_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Next")), &QPushButton::clicked, this,
          &SearchPanel::B_Next_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Previous")), &QPushButton::clicked, this,
          &SearchPanel::B_Previous_Action);

  hitList_ = controls_->Get<QTreeWidget>(QStringLiteral("SearchListbox"));
  hitList_->setColumnCount(3);
  hitList_->setHeaderHidden(true);
  hitList_->setRootIsDecorated(false);
  hitList_->setItemsExpandable(false);
  hitList_->setUniformRowHeights(true);
  hitList_->setSelectionMode(QAbstractItemView::SingleSelection);
  hitList_->setDragEnabled(false);
  hitList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  hitList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A view does not take ownership of its delegate; the parent given here is what deletes it along
  // with the list.
  hitList_->setItemDelegate(new GridDelegate(hitList_));
  QHeaderView* header = hitList_->header();
  // Columns 0 and 1 take 60 and 20 pixels and the last one stretches over the rest, about 620 of
  // the list's 700 less frame and scroll bar.
  header->setStretchLastSection(true);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->resizeSection(0, 60);
  header->resizeSection(1, 20);
  hitList_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(hitList_, &QWidget::customContextMenuRequested, this, &SearchPanel::ShowContextMenu);
  connect(hitList_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    SearchListbox_CellClick(hitList_->indexOfTopLevelItem(item), column);
  });
  // Two filters are needed because key presses arrive at the list itself, while mouse events
  // arrive at its viewport.
  hitList_->installEventFilter(this);
  hitList_->viewport()->installEventFilter(this);

  setTabOrder(field, hitList_);
  field->setFocus();

  PopupMenu = ExecPopupMenu;
}

// Defined here and not in the header because ownDialogs_ is a unique_ptr to a type the header only
// declares; deleting it needs the complete type.
SearchPanel::~SearchPanel() = default;

// ---- Searching ----

void SearchPanel::SearchEvent(const QString& text) {
  EventListboxRows rows(eventListbox_);
  const MessagesModule& messages = session_.Messages;
  // The qualified name is required: a plain SearchEvent would find this member function and not
  // the core one.
  corvalis::SearchEvent(state_, messages, rows, text.toStdString());
  FillHitList();
  ShowHitState(true);
}

bool SearchPanel::T_Search_KeyDown(int key) {
  // Key_Enter is the key on the numeric keypad, Key_Return the one on the main keyboard.
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    SearchEvent(controls_->Get<QLineEdit>(QStringLiteral("T_Search"))->text());
  return false;
}

void SearchPanel::B_Search_Action() {
  auto* button = controls_->Get<QPushButton>(QStringLiteral("B_Search"));
  button->setEnabled(false);
  SearchEvent(controls_->Get<QLineEdit>(QStringLiteral("T_Search"))->text());
  button->setEnabled(true);
}

// ---- Moving the current hit ----

void SearchPanel::B_Next_Action() {
  // The rows are collected again for each move because the view holds bare item pointers, which
  // would dangle if the event list had removed items since the last action.
  EventListboxRows rows(eventListbox_);
  corvalis::B_Next_Action(state_, rows);
  ShowHitState(true);
}

void SearchPanel::B_Previous_Action() {
  EventListboxRows rows(eventListbox_);
  corvalis::B_Previous_Action(state_, rows);
  ShowHitState(true);
}

bool SearchPanel::SearchListbox_CellClick(int row, int /*column*/) {
  EventListboxRows rows(eventListbox_);
  corvalis::SearchListbox_CellClick(state_, rows, row);
  ShowHitState(true);
  return false;
}

void SearchPanel::SearchListbox_DoubleClick(const QPoint& pos) {
  const QModelIndex index = hitList_->indexAt(pos);
  // A double click below the last hit has no valid index and is passed on as row -1.
  const int row = index.isValid() ? index.row() : -1;
  EventListboxRows rows(eventListbox_);
  corvalis::SearchListbox_DoubleClick(state_, rows, row);
  ShowHitState(true);
}

// Runs before the list handles the key itself. The current hit moves in state_, but the hit row is
// not selected here: the list still moves its own selection by one, and from an already moved row
// it would end up one too far. Returning false lets the key go on to the list.
bool SearchPanel::SearchListbox_KeyDown(int key) {
  const SearchKey which = key == Qt::Key_Up ? SearchKey::Up : key == Qt::Key_Down ? SearchKey::Down : SearchKey::Other;
  if (which == SearchKey::Other) return false;
  EventListboxRows rows(eventListbox_);
  corvalis::SearchListbox_KeyDown(state_, rows, which);
  // The list's own key handling moves its selected row after this.
  ShowHitState(false);
  return false;
}

// ---- Folding ----

void SearchPanel::DisclosureTriangle1_Action() {
  // Only reads the triangle's state, so it gives the same result however often it runs. The hit
  // list starts at y 60, below the folded height of 58; hiding it as well keeps the keyboard focus
  // from reaching a list nobody can see.
  const bool open = controls_->Get<DisclosureTriangle>(QStringLiteral("DisclosureTriangle1"))->IsOpen();
  setFixedSize(kWidth, open ? kOpenHeight : kFoldedHeight);
  hitList_->setVisible(open);
}

void SearchPanel::SetTriangleOpen(bool open) {
  controls_->Get<DisclosureTriangle>(QStringLiteral("DisclosureTriangle1"))->SetOpen(open);
  // Called directly so that the window matches the triangle whether or not SetOpen emits Action; a
  // second run changes nothing.
  DisclosureTriangle1_Action();
}

// ---- Context menu and result file ----

bool SearchPanel::SearchListbox_ConstructContextualMenu(QMenu& menuBase) {
  // With no hits the menu stays empty, and ShowContextMenu then shows none.
  if (state_.iNumberOfFoundItems >= 1) menuBase.addAction(QString::fromUtf8(kSaveItem));
  return true;
}

bool SearchPanel::SearchListbox_ContextualMenuAction(QAction* chosenItem) {
  // The item is recognised by its text, so the test must use the same constant that built the
  // menu.
  if (chosenItem != nullptr &&
      chosenItem->text().compare(QString::fromUtf8(kSaveItem), Qt::CaseInsensitive) == 0)
    SaveCommand();
  return true;
}

void SearchPanel::ShowContextMenu(const QPoint& pos) {
  QMenu menu(this);
  SearchListbox_ConstructContextualMenu(menu);
  if (menu.actions().isEmpty()) return;
  // The position arrives in viewport coordinates, as is usual for scroll areas, so the viewport
  // does the mapping. The chosen action belongs to the local menu and has to be handled before
  // this function returns.
  QAction* chosen = PopupMenu(menu, hitList_->viewport()->mapToGlobal(pos));
  if (chosen != nullptr) SearchListbox_ContextualMenuAction(chosen);
}

void SearchPanel::SaveCommand() {
  const QString file = dialogs_->GetSaveFileName(this, QStringLiteral("Search Result List"), QStringLiteral("txt"),
                                                 QStringLiteral("Search.txt"));
  // A cancelled dialog does not stop here: it reaches SaveSearchContent as an empty path.
  SaveSearchContent(file.isEmpty() ? std::filesystem::path() : std::filesystem::path(file.toStdString()));
}

FileResult SearchPanel::SaveSearchContent(const std::filesystem::path& fileTarget) {
  FileHooks hooks;
  // Messages from the core reach the user through this hook, with the panel as parent, so the core
  // needs no widget.
  hooks.ShowMessage = [this](const std::string& text) { dialogs_->ShowMessage(this, QString::fromStdString(text)); };
  return corvalis::SaveSearchContent(state_, fileTarget, session_.Window1.flgRemoteCommandRunning, hooks);
}

// ---- Following the event list ----

void SearchPanel::FollowReplaced(ReplacedParts parts) {
  // parts is a set of bits. When the event list's bit is not among them, hits and marks stay as
  // they are.
  if ((parts & kReplacedEventList) == 0) return;
  EventListboxRows rows(eventListbox_);
  CleanCellTag(rows);
  const MessagesModule& messages = session_.Messages;
  corvalis::SearchEvent(state_, messages, rows, std::string_view());
  FillHitList();
  ShowHitState(true);
}

void SearchPanel::FollowEventRows() {
  EventListboxRows rows(eventListbox_);
  corvalis::FollowEventRows(state_, rows);
  FillHitList();
  ShowHitState(true);
}

// ---- Window ----

void SearchPanel::closeEvent(QCloseEvent* event) {
  // Set before anything else because deletion on close is deferred: until the event loop runs it,
  // the closed panel is still a child of its owner, and SearchPanelOf must pass over it.
  closed_ = true;
  CleanCellTag(eventListbox_);
  event->accept();
}

// Watches the search field, the hit list and its viewport. The key handlers return false and the
// double click falls through to the base class, so the watched widgets still receive their events.
bool SearchPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == controls_->Control(QStringLiteral("T_Search"))) return T_Search_KeyDown(key);
    if (watched == hitList_) return SearchListbox_KeyDown(key);
  }
  if (event->type() == QEvent::MouseButtonDblClick && watched == hitList_->viewport()) {
    SearchListbox_DoubleClick(static_cast<QMouseEvent*>(event)->position().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

// Rebuilds the list so that row i shows state_.Hits[i], the match ShowHitState relies on. clear
// deletes the old items, so no pointer to one may be kept across this call; the list takes
// ownership of the new ones, which are added in one step.
void SearchPanel::FillHitList() {
  hitList_->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(state_.Hits.size()));
  for (const SearchHitRow& hit : state_.Hits) {
    items.push_back(new QTreeWidgetItem(QStringList{QString::fromStdString(hit.Number),
                                                    QString::fromStdString(hit.Mark),
                                                    QString::fromStdString(hit.Text)}));
  }
  hitList_->addTopLevelItems(items);
}

void SearchPanel::ShowHitState(bool selectHitRow) {
  setWindowTitle(QString::fromStdString(state_.Title));
  controls_->Control(QStringLiteral("B_Previous"))->setEnabled(state_.PreviousEnabled);
  controls_->Control(QStringLiteral("B_Next"))->setEnabled(state_.NextEnabled);
  if (!selectHitRow) return;
  // A negative SelectedHit, or one past the last row, gives a null item, and the selection is then
  // cleared.
  QTreeWidgetItem* item = state_.SelectedHit >= 0 ? hitList_->topLevelItem(static_cast<int>(state_.SelectedHit))
                                                   : nullptr;
  if (item == nullptr) {
    hitList_->clearSelection();
    return;
  }
  // Selecting from code does not emit itemClicked, so this does not lead back into
  // SearchListbox_CellClick.
  hitList_->setCurrentItem(item);
  item->setSelected(true);
  hitList_->scrollToItem(item);
}

// ---- Shared instance ----

SearchPanel* SearchPanelOf(QWidget* owner) {
  if (owner == nullptr) return nullptr;
  for (SearchPanel* panel : owner->findChildren<SearchPanel*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Skips a panel that has closed but is not deleted yet, so a new one can be opened at once.
    if (!panel->IsClosed()) return panel;
  }
  return nullptr;
}

SearchPanel* ShowSearchPanel(Session& session, QTreeWidget* EventListbox, UserDialogs* dialogs, QWidget* owner) {
  SearchPanel* panel = SearchPanelOf(owner);
  // The session, list and dialogs given here matter only for a new panel; one that is already open
  // keeps those it was made with.
  if (panel == nullptr) panel = new SearchPanel(session, EventListbox, dialogs, owner);
  panel->SetTriangleOpen(true);
  panel->show();
  panel->raise();
  panel->activateWindow();
  return panel;
}

void CloseSearchPanel(QWidget* owner, QTreeWidget* EventListbox) {
  if (SearchPanel* panel = SearchPanelOf(owner)) {
    // closeEvent removes the marks during this call, which is why the function can return without
    // clearing them itself.
    panel->close();
    return;
  }
  CleanCellTag(EventListbox);
}

}  // namespace corvalis
