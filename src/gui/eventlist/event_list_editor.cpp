
/*
 * Keeps the event tree and the session's event list in step while the user edits, inserts, drags,
 * pastes or deletes. A top-level row stores the index of its event, and its child rows, first the
 * parameters and then the frames, exist only while it is expanded. Operations change the model
 * first, then patch the affected rows, renumber them if positions moved, and refresh the checker
 * marks. Mouse, key and drag events arrive through eventFilter(), typed values through the
 * delegate's editor and EditEnded(). Edits and menus hold persistent indexes, because rows can be
 * rebuilt before they finish.
 */
#include "gui/eventlist/event_list_editor.h"

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/checker/protocol_checker.h"
#include "core/events/event_insertion.h"
#include "core/events/event_types.h"
#include "core/events/stream_reference_refresh.h"
#include "core/events/value_menus.h"
#include "core/model/session.h"
#include "core/model/text.h"
#include "gui/eventlist/captured_drag.h"
#include "gui/eventlist/event_list_delegate.h"
#include "gui/eventlist/event_list_rows.h"
#include "gui/shared/open_questions.h"

namespace corvalis {

namespace {

// The icon of a list value covers the pixels 1 to 21 of the value column.
constexpr int kIconFirstPixel = 1;
// Stays below the delegate's text indent of 22, so a click on the value text does not open the
// menu.
constexpr int kIconLastPixel = 21;

// Accepts -1 and indices past the end and gives null for them; callers test the result instead of
// the range.
MsgEvent* EventAt(MessagesModule& messages, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(messages.EventList.size())) return nullptr;
  return messages.EventList[static_cast<size_t>(index)].get();
}

// Climbs from a child row to its event row; a top-level row is returned as it is.
QTreeWidgetItem* EventRowOf(QTreeWidgetItem* row) {
  if (row == nullptr) return nullptr;
  while (row->parent() != nullptr) row = row->parent();
  return row;
}

// A parameter row: a child row without a frame index.
bool IsParameterRow(const QTreeWidgetItem* row) {
  return row != nullptr && row->parent() != nullptr && !row->data(0, kCellTagRole).isValid();
}

// The checker's messages of one event, each without its line end, in the order found.
QStringList MessagesOf(const CheckerOutput& checker, int64_t event) {
  // The two lists run in parallel, so the loop ends with the shorter one. The first entry of the
  // event holds all its messages: "A\r\nB\r\n" splits into "A", "B" and an empty piece, which is
  // dropped.
  for (size_t k = 0; k < checker.iEventErrorID.size() && k < checker.strEventError.size(); ++k) {
    if (checker.iEventErrorID[k] != event) continue;
    QString text = QString::fromStdString(checker.strEventError[k]);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList pieces = text.split(QLatin1Char('\n'));
    if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
    return pieces;
  }
  return {};
}

// Position of a row among all shown rows, counted from the top; -1 when not in the list.
int FlatIndexOf(QTreeWidget* list, const QTreeWidgetItem* row) {
  int index = 0;
  // The iterator visits children of collapsed rows as well, but CollapseRow() has removed those,
  // so the count matches what is shown.
  for (QTreeWidgetItemIterator it(list); *it; ++it, ++index)
    if (*it == row) return index;
  return -1;
}

// The inverse of FlatIndexOf(); null when the position lies past the last row.
QTreeWidgetItem* FlatItemAt(QTreeWidget* list, int position) {
  int index = 0;
  for (QTreeWidgetItemIterator it(list); *it; ++it, ++index)
    if (index == position) return *it;
  return nullptr;
}

void AddEntries(QMenu& menu, const std::vector<ValueMenuEntry>& entries) {
  for (const ValueMenuEntry& entry : entries) {
    const QString text = QString::fromStdString(entry.text);
    // The value travels as data: a "&" in a message text is no mnemonic.
    QAction* action = menu.addAction(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    action->setData(text);
    action->setEnabled(entry.enabled);
  }
}

}  // namespace

// Holds back RowsChanged during a batch. Holders may nest: only the last one to go emits the
// signal, and only if some change was noted. Pasting five events thus gives one signal instead of
// five.
class EventListEditor::RowChanges {
 public:
  explicit RowChanges(EventListEditor& editor) : editor_(editor) { ++editor_.rowChangeHolders_; }
  ~RowChanges() {
    if (--editor_.rowChangeHolders_ > 0 || !editor_.rowsChanged_) return;
    editor_.rowsChanged_ = false;
    emit editor_.RowsChanged();
  }
  RowChanges(const RowChanges&) = delete;
  RowChanges& operator=(const RowChanges&) = delete;

 private:
  EventListEditor& editor_;
};

// Emits at once, or leaves the signal to the RowChanges holder that is alive.
void EventListEditor::NoteRowsChanged() {
  if (rowChangeHolders_ > 0) {
    rowsChanged_ = true;
    return;
  }
  emit RowsChanged();
}

// The list is the parent of this object, so the editor goes when the list is destroyed.
EventListEditor::EventListEditor(Session& session, QTreeWidget* list, QTextEdit* comment, QWidget* window)
    : QObject(list), s_(session), list_(list), comment_(comment), window_(window) {
  PopupMenu = ExecPopupMenu;
  AskYesNo = [this](const QString& question) {
    const OpenQuestion open;
    QMessageBox box(QMessageBox::Critical, QString(), question, QMessageBox::Yes | QMessageBox::No, window_);
    return box.exec() == QMessageBox::Yes;
  };

  delegate_ = new EventListDelegate(list_);
  list_->setItemDelegate(delegate_);
  // Both callbacks set the same flag, since text pasted with the mouse changes the value without a
  // key press. EditEnded() uses it to tell a real edit from an editor merely opened and closed.
  delegate_->OnEditorKey = [this] { s_.Window1.flgKeyDown = 1; };
  delegate_->OnEditorTextEdited = [this] { s_.Window1.flgKeyDown = 1; };
  delegate_->OnEditorCreated = [this](QWidget* editor, const QModelIndex&) { editor_ = editor; };
  connect(delegate_, &QAbstractItemDelegate::closeEditor, this, [this] { EditEnded(); });

  // No user action opens an editor by itself; only EventListbox_CellClick() does, after it has
  // prepared the flag and the index.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setDragDropMode(QAbstractItemView::DragDrop);
  list_->setDragEnabled(true);
  list_->setAcceptDrops(true);
  list_->viewport()->setAcceptDrops(true);
  list_->setDropIndicatorShown(true);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);

  connect(list_, &QTreeWidget::itemExpanded, this, &EventListEditor::ExpandRow);
  connect(list_, &QTreeWidget::itemCollapsed, this, &EventListEditor::CollapseRow);
  connect(list_, &QTreeWidget::itemClicked, this, &EventListEditor::EventListbox_CellClick);
  connect(list_, &QTreeWidget::itemChanged, this, &EventListEditor::CheckStateChanged);
  connect(list_, &QWidget::customContextMenuRequested, this, &EventListEditor::EventListbox_ContextMenu);
  list_->installEventFilter(this);
  // Mouse and drag events of a scroll area go to its viewport, keys to the list itself, so both
  // need the filter.
  viewport_ = list_->viewport();
  viewport_->installEventFilter(this);
}

// ---- Rows ----

void EventListEditor::ExpandRow(QTreeWidgetItem* row) {
  // Child rows are made at each expansion from the model as it is then, so a collapsed row never
  // needs updating.
  if (row->parent() == nullptr) BuildChildRows(row, s_.Messages);
  UpdateDragSwitch();
}

void EventListEditor::CollapseRow(QTreeWidgetItem* row) {
  if (row->parent() == nullptr) RemoveChildRows(row);
  UpdateDragSwitch();
}

int EventListEditor::CollapseCheck() const {
  int count = 0;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list_->topLevelItem(i);
    if (EventIndexOfRow(row) >= 0 && row->isExpanded()) ++count;
  }
  return count;
}

void EventListEditor::UpdateDragSwitch() {
  // Rows can be dragged only while no event row is expanded; each method that expands, collapses
  // or replaces rows has to bring this up to date.
  list_->setDragEnabled(CollapseCheck() == 0);
}

bool EventListEditor::_EditColapseAll_Action() {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list_->topLevelItem(i);
    // Emits itemCollapsed, so CollapseRow() removes the child rows of each one.
    if (row->isExpanded()) row->setExpanded(false);
  }
  list_->setDragEnabled(true);
  return true;
}

bool EventListEditor::_EditExpendAll_Action() {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list_->topLevelItem(i);
    // Rows that show no expansion mark have nothing to open and are passed over. Expanding runs
    // ExpandRow(), which builds the children and turns dragging off.
    if (!row->isExpanded() && row->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator)
      row->setExpanded(true);
  }
  return true;
}

bool EventListEditor::_EditClearAllEvents_Action() {
  // The return value is true for a refusal as well; it does not tell whether anything was cleared.
  if (!AskYesNo(QStringLiteral("Do you really want to clear the Event list?"))) return true;
  ClearAllEvents(s_);
  list_->clear();
  NoteRowsChanged();
  return true;
}

void EventListEditor::EventListRefresh() {
  MessagesModule& messages = s_.Messages;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list_->topLevelItem(i);
    const MsgEvent* event = EventAt(messages, EventIndexOfRow(row));
    if (event == nullptr) continue;
    row->setText(3, QString::fromStdString(event->Summary()));
    // Only expanded rows have children to refresh; the others get theirs when they are opened.
    if (row->isExpanded()) BuildChildRows(row, messages);
  }
}

void EventListEditor::ShowAllEvents() {
  corvalis::ShowAllEvents(list_, s_.Messages);
  UpdateDragSwitch();
  NoteRowsChanged();
}

void EventListEditor::UpdateEventList() {
  corvalis::UpdateEventList(s_);
}

void EventListEditor::SpotErrors() {
  corvalis::SpotErrors(s_);
  ShowCheckerMarks();
}

// Writes column 1 from the checker output as it stands, without running the checker. Marks are
// found by the index stored in each row, so rows must be renumbered first.
void EventListEditor::ShowCheckerMarks() {
  const CheckerOutput& checker = s_.Window1;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list_->topLevelItem(i);
    const int64_t index = EventIndexOfRow(row);
    if (index >= 0) row->setText(1, QString::fromStdString(EventMark(checker, index)));
  }
}

// Gives event rows from `fromTopLevel` on consecutive numbers, both as stored index and as text.
// Rows that are no events do not count: if row 1 of the first three is none, Renumber(3) starts
// with 2.
void EventListEditor::Renumber(int fromTopLevel) {
  int64_t number = 0;
  for (int i = 0; i < fromTopLevel && i < list_->topLevelItemCount(); ++i)
    if (EventIndexOfRow(list_->topLevelItem(i)) >= 0) ++number;
  for (int i = std::max(fromTopLevel, 0); i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list_->topLevelItem(i);
    if (EventIndexOfRow(row) < 0) continue;
    SetEventIndexOfRow(row, number);
    row->setText(0, QString::number(number++));
  }
}

// ---- Inserting ----

int64_t EventListEditor::OnEventAdded(int64_t index, bool folder) {
  const MsgEvent* event = EventAt(s_.Messages, index);
  if (event == nullptr) return -1;
  list_->addTopLevelItem(MakeEventRow(QString::number(index), index, *event, folder));
  return InsertIfSelected();
}

int64_t EventListEditor::InsertIfSelected() {
  QTreeWidgetItem* selected = FirstSelectedRow(list_);
  // A selected child row counts as no selection, and the new event then stays at the end.
  const int64_t selectedEvent =
      selected != nullptr && selected->parent() == nullptr ? EventIndexOfRow(selected) : int64_t{-1};
  if (selectedEvent >= 0 && selected->isExpanded()) selected->setExpanded(false);
  // The model moves first. With events 0 to 4, row 2 selected and the new event at 5, a move
  // behind the selection makes it event 3.
  const int64_t target = MoveNewEventBehind(s_, selectedEvent);
  const int64_t last = s_.Messages.EventItemCount - 1;
  if (selectedEvent >= 0 && target >= 0) {
    const MsgEvent* event = EventAt(s_.Messages, target);
    const int selectedIndex = list_->indexOfTopLevelItem(selected);
    // The "*" is a placeholder that Renumber() below replaces by the number.
    QTreeWidgetItem* inserted = MakeEventRow(QStringLiteral("*"), target, *event, true);
    list_->insertTopLevelItem(selectedIndex + 1, inserted);
    // The new event becomes the selection alone: another row selected beside the first would
    // otherwise go with it on the next delete.
    list_->setCurrentItem(inserted, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The last row showed the new event: its row is now the inserted one.
    QTreeWidgetItem* last = list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
    // Reads from the old row, so it must run before that row is deleted.
    CarryEventIdentity(last, inserted);
    delete last;
    Renumber(selectedIndex + 1);
  }
  NoteRowsChanged();
  // Comes after the renumbering, since the marks are looked up by each row's index.
  if (SpotErrorsAfterInsert(s_)) ShowCheckerMarks();
  // The selected row shows as the third visible row; without a selection the last row shows.
  QTreeWidgetItem* top = FirstSelectedRow(list_);
  if (top == nullptr) {
    list_->scrollToBottom();
  } else {
    for (int above = 0; above < 2; ++above) {
      QTreeWidgetItem* row = list_->itemAbove(top);
      if (row == nullptr) break;
      top = row;
    }
    list_->scrollToItem(top, QAbstractItemView::PositionAtTop);
  }
  return selectedEvent >= 0 ? target : last;
}

// ---- Reordering ----

bool EventListEditor::EventListbox_DragReorderRows(int newPosition) {
  QTreeWidgetItem* dragged = FirstSelectedRow(list_);
  QTreeWidgetItem* place = list_->topLevelItem(newPosition);
  const int s = dragged != nullptr && dragged->parent() == nullptr ? list_->indexOfTopLevelItem(dragged) : -1;
  const int64_t a = EventIndexOfRow(dragged);
  const int64_t u = EventIndexOfRow(place);
  // MoveEvent() stands last because it changes the model: it runs only when both rows are events
  // and the position differs.
  if (s >= 0 && a >= 0 && u >= 0 && s != newPosition && MoveEvent(s_, a, u)) {
    // The row is taken out before it is inserted, so it ends exactly at newPosition. Dragging B
    // onto D in A B C D E gives A C D B E, behind the target; dragging E onto B gives A E B C D,
    // in front of it.
    QTreeWidgetItem* old = list_->takeTopLevelItem(s);
    QTreeWidgetItem* moved = MakeEventRow(QStringLiteral("*"), u, *EventAt(s_.Messages, u), true);
    CarryEventIdentity(old, moved);
    delete old;
    list_->insertTopLevelItem(newPosition, moved);
    // Every row between the old and the new place has shifted, in either direction, so numbering
    // starts from the top.
    Renumber(0);
    UpdateDragSwitch();
    NoteRowsChanged();
    // The removed row took the selection with it and left the current row on a neighbour: the
    // moved event becomes the selection and the current row, so that no other row keeps the look
    // of a selected one.
    list_->setCurrentItem(moved, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->viewport()->update();
  }
  SpotErrors();
  return false;
}

// ---- Editing ----

void EventListEditor::ShowCommentOf(int64_t event) {
  // An event without messages empties the comment box, so the text of the row clicked before does
  // not stay.
  comment_->setPlainText(MessagesOf(s_.Window1, event).join(QLatin1Char('\n')));
}

void EventListEditor::EventListbox_CellClick(QTreeWidgetItem* row, int column) {
  if (row == nullptr) return;
  if (column == 3) {
    // Tag "1" marks a value to be typed; tag "0" values are handled by EventListbox_MouseDown()
    // through a menu.
    const bool typed = IsParameterRow(row) && row->data(3, kCellTagRole).toString() == QStringLiteral("1");
    const Qt::ItemFlags flags = row->flags();
    // Qt refuses to open an editor on an item that is not editable, so the flag is set before
    // editItem() and taken away from other cells.
    row->setFlags(typed ? flags | Qt::ItemIsEditable : flags & ~Qt::ItemIsEditable);
    if (typed) {
      s_.Window1.flgKeyDown = 0;
      // Recorded before the editor opens, so that EditEnded() and ApplyContextValue() know which
      // cell it belongs to.
      editingIndex_ = QPersistentModelIndex(list_->indexFromItem(row, 3));
      list_->editItem(row, 3);
    }
  }
  // A child row shows the messages of its event.
  ShowCommentOf(EventIndexOfRow(EventRowOf(row)));
}

// Runs when the delegate closes the editor. Accepted text has been committed to the row by then,
// so it is read from the row; after Escape nothing was committed and the row still has its old
// text.
void EventListEditor::EditEnded() {
  // The index turns invalid if the row was removed during the edit, and the edit then ends without
  // effect.
  QTreeWidgetItem* row = editingIndex_.isValid() ? list_->itemFromIndex(editingIndex_) : nullptr;
  editingIndex_ = QPersistentModelIndex();
  editor_ = nullptr;
  if (!IsParameterRow(row)) return;
  QTreeWidgetItem* eventRow = row->parent();
  const int64_t event = EventIndexOfRow(eventRow);
  // Parameter rows come before the frame rows, so the child position is the parameter number.
  const int64_t parameter = eventRow->indexOfChild(row);
  const AppliedValue applied =
      ApplyTypedValue(s_, event, parameter, row->text(3).toStdString(), s_.Window1.flgKeyDown == 1);
  s_.Window1.flgKeyDown = 0;
  ShowAppliedValue(eventRow, applied);
}

void EventListEditor::CheckStateChanged(QTreeWidgetItem* row, int column) {
  if (column != 0 || !IsParameterRow(row)) return;
  const QString name = row->text(2);
  int64_t parameter = 0;
  if (name == QStringLiteral("Row Control (ROW)")) {
    parameter = 1;
  } else if (name == QStringLiteral("Column Control (COL)")) {
    parameter = 2;
  } else {
    return;
  }
  const int64_t event = EventIndexOfRow(row->parent());
  const MsgEvent* target = EventAt(s_.Messages, event);
  if (target == nullptr || EventKindOf(target->Name) != EventKind::FrameStart) return;
  // ROW is kept in ParameterValue[10] and COL in ParameterValue[11], parameter + 9 in both cases.
  // Without this comparison, building the rows would call SetForcedFlag() and run the checker for
  // each box.
  const bool forced = row->checkState(0) == Qt::Checked;
  // Rows built from the model report their boxes too: only a change of the value counts.
  if ((target->ParameterValue[static_cast<size_t>(parameter + 9)] == "1") == forced) return;
  SetForcedFlag(s_, event, parameter, forced);
  s_.Window1.flgKeyDown = 0;
  SpotErrors();
}

// Brings an event row up to date after a value was applied, then reruns the checker. Children are
// touched only when the row is expanded.
void EventListEditor::ShowAppliedValue(QTreeWidgetItem* eventRow, const AppliedValue& applied) {
  MessagesModule& messages = s_.Messages;
  const MsgEvent* event = EventAt(messages, EventIndexOfRow(eventRow));
  if (event != nullptr) {
    eventRow->setText(3, QString::fromStdString(event->Summary()));
    if (eventRow->isExpanded()) {
      const auto parameters = static_cast<int>(std::min<int64_t>(event->ParameterCount, MsgEvent::kParameterEntries));
      const int frames = static_cast<int>(event->Frames.size());
      // A changed number of rows also forces a rebuild: with 12 parameters and 3 frames the row
      // needs 15 children, and any other count means they no longer match the event.
      if (applied.rebuildRows || eventRow->childCount() != parameters + frames) {
        BuildChildRows(eventRow, messages);
        list_->viewport()->update();
      } else {
        // Writing the texts in place keeps the row objects, so persistent indexes to them stay
        // valid. These changes are in column 3, which CheckStateChanged() ignores.
        for (int i = 0; i < parameters; ++i)
          eventRow->child(i)->setText(3, QString::fromStdString(event->ParameterValue[static_cast<size_t>(i)]));
        for (int k = 0; k < frames; ++k) {
          const auto& frame = event->Frames[static_cast<size_t>(k)];
          eventRow->child(parameters + k)->setText(3, frame ? QString::fromStdString(frame->Summary()) : QString());
        }
      }
    }
  }
  SpotErrors();
}

// Delete and Backspace remove the selected rows, Escape clears the selection. The event filter
// passes the key on to the list in each case.
bool EventListEditor::EventListbox_KeyDown(int key) {
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (!list_->selectedItems().isEmpty()) {
      s_.Window1.flgScriptWasEdited = 1;
      DeleteSelectedRows();
      SpotErrors();
    }
  } else if (key == Qt::Key_Escape) {
    list_->clearSelection();
  }
  return false;
}

bool EventListEditor::EventListbox_MouseDown(const QPoint& pos) {
  QTreeWidgetItem* row = list_->itemAt(pos);
  if (row == nullptr || list_->columnAt(pos.x()) != 3) return false;
  // Measured in viewport coordinates, so it follows horizontal scrolling. With the column at 240,
  // a click at 250 gives offset 10 and hits the icon; one at 262 gives 22 and misses.
  const int columnLeft = list_->header()->sectionViewportPosition(3);
  const int offset = pos.x() - columnLeft;
  if (offset < kIconFirstPixel || offset > kIconLastPixel) return false;
  if (!IsParameterRow(row) || row->data(3, kCellTagRole).toString() != QStringLiteral("0")) return false;

  QTreeWidgetItem* eventRow = row->parent();
  const int64_t event = EventIndexOfRow(eventRow);
  const int64_t parameter = eventRow->indexOfChild(row);
  const QPersistentModelIndex cell(list_->indexFromItem(row, 3));
  QMenu menu(list_);
  AddEntries(menu, BuildEventListMenu(s_.Module1, s_.Window1, LookupName(row->text(2).toStdString())));
  QAction* chosen = PopupMenu(menu, list_->viewport()->mapToGlobal(QPoint(columnLeft, pos.y() - 5)));
  // The rows may have changed while the menu was open.
  row = cell.isValid() ? list_->itemFromIndex(cell) : nullptr;
  if (row == nullptr || row->parent() != eventRow) return false;

  AppliedValue applied;
  // The chosen text is shown at once and then applied to the model. A dismissed menu applies no
  // value but still passes through ReexpandEvent() and the refresh below.
  if (chosen != nullptr) {
    const QString text = chosen->data().toString();
    row->setText(3, text);
    applied = ApplyChosenValue(s_, event, parameter, text.toStdString(), false);
  } else {
    ReexpandEvent(s_, event);
  }
  ShowAppliedValue(eventRow, applied);
  return false;
}

void EventListEditor::EventListbox_ContextMenu(const QPoint& pos) {
  QTreeWidgetItem* row = list_->itemAt(pos);
  if (row == nullptr) return;
  const int column = list_->columnAt(pos.x());
  Window1State& w = s_.Window1;
  QMenu menu(list_);
  if (column == 1) {
    // Type 1 marks a menu of checker messages. Its entries are only for reading: the test after
    // the popup drops a choice made in it.
    w.iMenuType = 1;
    if (!row->text(1).isEmpty()) {
      for (const QString& message : MessagesOf(w, EventIndexOfRow(row))) {
        QAction* action = menu.addAction(QString(message).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setData(message);
      }
    }
  } else if (column == 3) {
    w.iMenuType = 0;
    if (IsParameterRow(row)) {
      std::string name = LookupName(row->text(2).toStdString());
      const MsgEvent* event = EventAt(s_.Messages, EventIndexOfRow(row->parent()));
      // The repeat count of a "Frame Start" has no value menu ("Infinite" is a loop's count).
      if (event != nullptr && EventKindOf(event->Name) == EventKind::FrameStart && name == "Repeat") name = "xxx";
      AddEntries(menu, BuildEventListMenu(s_.Module1, w, name));
    }
  } else {
    return;
  }
  // Nothing is opened for an event without messages or a parameter without choices.
  if (menu.isEmpty()) return;
  const QPersistentModelIndex cell(list_->indexFromItem(row, 3));
  QAction* chosen = PopupMenu(menu, list_->viewport()->mapToGlobal(pos));
  if (chosen == nullptr || w.iMenuType != 0) return;
  // The choice goes to the row the menu was opened on, whatever is selected now.
  row = cell.isValid() ? list_->itemFromIndex(cell) : nullptr;
  if (IsParameterRow(row)) ApplyContextValue(row, chosen->data().toString());
}

void EventListEditor::ApplyContextValue(QTreeWidgetItem* row, const QString& text) {
  QTreeWidgetItem* eventRow = row->parent();
  const int64_t event = EventIndexOfRow(eventRow);
  const int64_t parameter = eventRow->indexOfChild(row);
  const MsgEvent* target = EventAt(s_.Messages, event);
  // The position is used as an index into ParameterEdit, so it is checked against the array's size
  // first.
  if (target == nullptr || parameter < 0 || parameter >= static_cast<int64_t>(MsgEvent::kParameterEntries)) return;
  auto* lineEdit = qobject_cast<QLineEdit*>(editor_.data());
  const bool editing = lineEdit != nullptr && editingIndex_ == QPersistentModelIndex(list_->indexFromItem(row, 3));
  // An editor open on this very cell gets the text itself; otherwise its old text would be
  // committed over the chosen value when it closes.
  if (target->ParameterEdit[static_cast<size_t>(parameter)] == 1 && editing) {
    lineEdit->setText(text);
  } else {
    row->setText(3, text);
  }
  ShowAppliedValue(eventRow, ApplyChosenValue(s_, event, parameter, text.toStdString(), true));
}

// ---- Copy, cut, paste, delete ----

bool EventListEditor::HasListFocus() const {
  const QWidget* focus = window_->focusWidget();
  return focus != nullptr && (focus == list_ || focus == list_->viewport());
}

// Walks the list from the top, so the indices ascend whatever order the rows were clicked in.
// Selected child rows are not included.
std::vector<int64_t> EventListEditor::SelectedEventIndices() const {
  std::vector<int64_t> indices;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list_->topLevelItem(i);
    const int64_t index = EventIndexOfRow(row);
    if (index >= 0 && row->isSelected()) indices.push_back(index);
  }
  return indices;
}

namespace {

// The system clipboard gets only a marker, and it takes ownership of the data; the events
// themselves are kept in the session's CopyList. EditPaste() looks for the format and does not
// read the word.
void PlaceRowsMarker(const char* content) {
  auto* data = new QMimeData();
  data->setData(QString::fromLatin1(EventListEditor::kRowsMimeType), QByteArray(content));
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

bool EventListEditor::EditCopy() {
  if (!HasListFocus()) return false;
  const std::vector<int64_t> indices = SelectedEventIndices();
  CopyEvents(s_.Messages, indices);
  PlaceRowsMarker("Copy");
  list_->clearSelection();
  return true;
}

bool EventListEditor::EditCut() {
  if (!HasListFocus()) return false;
  const std::vector<int64_t> indices = SelectedEventIndices();
  // Nothing selected: the event clipboard keeps what it holds.
  if (indices.empty()) return true;
  // The events are copied before the deletion removes them from the model.
  CopyEvents(s_.Messages, indices);
  PlaceRowsMarker("Cut");
  DeleteSelectedRows();
  SpotErrors();
  return true;
}

bool EventListEditor::EditPaste() {
  if (!HasListFocus()) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // The marker is gone once something else is put on the clipboard; CopyList is then ignored and
  // nothing is pasted.
  if (data == nullptr || !data->hasFormat(QString::fromLatin1(kRowsMimeType))) return true;
  MessagesModule& messages = s_.Messages;
  const std::vector<std::shared_ptr<MsgEvent>> clipboard = messages.CopyList;
  const RowChanges changes(*this);
  // Each pasted event becomes the selection, so the next one lands behind it and the order is
  // kept: A and B pasted with event 2 selected become 3 and 4.
  for (const auto& event : clipboard) {
    if (!event) continue;
    OnEventAdded(AppendEventCopy(messages, *event), true);
  }
  return true;
}

bool EventListEditor::EditDelete() {
  DeleteSelectedRows();
  SpotErrors();
  return true;
}

void EventListEditor::DeleteSelectedRows() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // Remembered only for a single selected row. Deleting the row at position 3 selects the one that
  // moves up to 3; after deleting the last row nothing is selected.
  const int position = selected.size() == 1 ? FlatIndexOf(list_, selected.front()) : -1;
  // Collected before any row goes, because the stored indices match the model only until
  // DeleteEvents() runs.
  const std::vector<int64_t> indices = SelectedEventIndices();
  DeleteEvents(s_, indices);
  // Goes backwards so that taking a row out does not shift those still to be visited.
  for (int i = list_->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* row = list_->topLevelItem(i);
    if (row->isSelected() && EventIndexOfRow(row) >= 0) delete list_->takeTopLevelItem(i);
  }
  Renumber(0);
  UpdateDragSwitch();
  if (position >= 0) {
    if (QTreeWidgetItem* next = FlatItemAt(list_, position)) next->setSelected(true);
  }
  NoteRowsChanged();
}

// ---- Captured commands ----

bool EventListEditor::EventListbox_DropObject(const QMimeData* data) {
  const std::optional<std::string> text = CapturedFramesTextOf(data);
  // InStr() gives 0 when the text is not found, so data without "FI" is refused.
  if (!text || InStr(*text, "FI") == 0) return false;
  // Both callbacks are needed to read the capture; if either is missing, the frame count passed on
  // is 0.
  const int64_t frameCount = capture_.frameCount && capture_.command ? capture_.frameCount() : 0;
  const std::vector<int64_t> frames = ParseCapturedFrames(*text, frameCount);
  const RowChanges changes(*this);
  SpotErrorBatch batch(s_);
  for (int64_t frame : frames) {
    const CapturedCommand command = capture_.command(frame);
    const std::optional<EventKind> kind = EventKindOfCapturedCommand(command);
    // A command that corresponds to no event kind is left out, and the following ones are still
    // inserted.
    if (!kind) continue;
    // The values go in before OnEventAdded(), because the row is built from the event.
    SetCapturedValues(*AddNewEvent(s_, *kind), command);
    OnEventAdded(s_.Messages.EventItemCount - 1, true);
  }
  batch.Finish();
  // The marks are written once for the whole drop, after the batch has finished.
  ShowCheckerMarks();
  return true;
}

// Handles enter, move and drop alike. It returns true in each case, which keeps the tree widget's
// own drop handling from running as well.
bool EventListEditor::Drop(QEvent* event) {
  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* data = drop->mimeData();
  const bool captured = CapturedFramesTextOf(data).has_value();
  // A drag counts as reordering only when it started in this list and no event row is expanded.
  const bool reorder = drop->source() == list_ && list_->dragEnabled();
  if (event->type() != QEvent::Drop) {
    if (captured || reorder) {
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
    } else {
      drop->ignore();
    }
    return true;
  }
  // The list moves its rows itself: the drag must not remove anything when it ends.
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (captured) {
    EventListbox_DropObject(data);
  } else if (reorder) {
    const QPoint pos = drop->position().toPoint();
    QTreeWidgetItem* target = EventRowOf(list_->itemAt(pos));
    // A drop on a child row counts for its event, and a drop below the rows means the last
    // position.
    const int position =
        target != nullptr ? list_->indexOfTopLevelItem(target) : list_->topLevelItemCount() - 1;
    EventListbox_DragReorderRows(position);
  } else {
    drop->ignore();
  }
  return true;
}

// Key and mouse presses are handled here first and then passed on, so the list still does its own
// selecting and scrolling; drag events end here.
bool EventListEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    EventListbox_KeyDown(static_cast<QKeyEvent*>(event)->key());
    return false;
  }
  if (watched == viewport_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        EventListbox_MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return Drop(event);
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace corvalis
