// The "Sequence of Events" tab at work: the rows of the event list and what the user does with
// them (expanding, inserting, reordering by drag, editing values in place or from value menus,
// the contextual menu, copy, cut, paste, delete, the drop of captured commands) and the checker's
// marks and messages. Every rule that changes the model is a core function; this class keeps the
// rows in step with the model and runs the checker where the rules say.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/checker/captured_commands.h"
#include "core/events/event_editing.h"

class QAction;
class QMenu;
class QPoint;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QMimeData;

namespace corvalis {

class EventListDelegate;
struct Session;

// Where the drop of captured commands finds the commands of a capture: its number of frames and
// the command of a frame (0 to frameCount - 1). Set by the capture window that lends its frames.
struct CapturedCommandSource {
  std::function<int64_t()> frameCount;
  std::function<CapturedCommand(int64_t frame)> command;
};

class EventListEditor : public QObject {
  Q_OBJECT

 public:
  // The private clipboard type whose presence tells that the event clipboard is current.
  static constexpr char kRowsMimeType[] = "application/x-corvalis-event-rows";

  EventListEditor(Session& session, QTreeWidget* list, QTextEdit* comment, QWidget* window);

  // Shows a menu at a screen point and returns the chosen action (nullptr when dismissed).
  // Modal QMenu::exec unless replaced (tests choose without a popup).
  std::function<QAction*(QMenu& menu, const QPoint& global)> PopupMenu;
  // Asks a yes/no question (stop icon, no title); true for Yes.
  std::function<bool(const QString& question)> AskYesNo;

  QTreeWidget* List() const { return list_; }

  // ---- Rows ----
  // Number of expanded event rows.
  int CollapseCheck() const;
  bool _EditColapseAll_Action();
  bool _EditExpendAll_Action();
  bool _EditClearAllEvents_Action();
  // Rewrites the summary of every event row and rebuilds the child rows of expanded ones.
  void EventListRefresh();
  // Rebuilds every row from the event list (after a load or a new list).
  void ShowAllEvents();
  // The refresh of stream references (the model alone; callers refresh the rows).
  void UpdateEventList();
  // Runs the protocol checker and shows its marks.
  void SpotErrors();
  // Writes the checker's marks of the last run into column 1 of the event rows.
  void ShowCheckerMarks();

  // ---- Inserting ----
  // Shows the row of the event just appended at `index` (the last) and places it. Returns the
  // index that holds the event afterwards.
  int64_t OnEventAdded(int64_t index, bool folder);
  // The insertion rule: places the last event behind the selected event row, marks the list as
  // edited, scrolls, and runs the checker while flgSpotError is 1. Returns the new event's index.
  int64_t InsertIfSelected();

  // ---- Reordering ----
  // A row dragged to `newPosition`: moves the first selected event there, makes its row the only
  // selected and the current row, then runs the checker.
  bool EventListbox_DragReorderRows(int newPosition);

  // ---- Editing ----
  void EventListbox_CellClick(QTreeWidgetItem* row, int column);
  bool EventListbox_KeyDown(int key);
  // A press at `pos` (viewport coordinates): the list icon of a list value pops its value menu up.
  bool EventListbox_MouseDown(const QPoint& pos);
  // A right click at `pos` (viewport coordinates): the checker's messages or the value menu.
  void EventListbox_ContextMenu(const QPoint& pos);

  // ---- Copy, cut, paste, delete ----
  bool EditCopy();
  bool EditCut();
  bool EditPaste();
  bool EditDelete();
  void DeleteSelectedRows();

  // ---- Captured commands ----
  void SetCapturedCommandSource(CapturedCommandSource source) { capture_ = std::move(source); }
  // Takes dropped data; returns whether it was captured commands of this program.
  bool EventListbox_DropObject(const QMimeData* data);

 signals:
  // The event rows changed: events were added, removed or moved, or every row was made anew. Sent
  // once per operation, after its rows are numbered again (a paste or drop of many events sends
  // it once at its end).
  void RowsChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ExpandRow(QTreeWidgetItem* row);
  void CollapseRow(QTreeWidgetItem* row);
  void UpdateDragSwitch();
  void Renumber(int fromTopLevel);
  void ShowCommentOf(int64_t event);
  bool HasListFocus() const;
  std::vector<int64_t> SelectedEventIndices() const;
  void EditEnded();
  void CheckStateChanged(QTreeWidgetItem* row, int column);
  // Brings the rows of the event of `eventRow` in step after a value was applied.
  void ShowAppliedValue(QTreeWidgetItem* eventRow, const AppliedValue& applied);
  // The contextual menu's choice `text` applied to parameter row `row`.
  void ApplyContextValue(QTreeWidgetItem* row, const QString& text);
  bool Drop(QEvent* event);
  // Sends RowsChanged now, or at the end of the operation that holds a RowChanges.
  void NoteRowsChanged();
  // Held by an operation that adds many events: RowsChanged waits until the last holder ends.
  class RowChanges;

  Session& s_;
  QTreeWidget* list_;
  // The list's viewport, kept so that events reaching the filter while the list is being
  // destroyed are told apart without calling into the half-destroyed list.
  QWidget* viewport_ = nullptr;
  QTextEdit* comment_;
  QWidget* window_;
  EventListDelegate* delegate_;
  QPointer<QWidget> editor_;            // the open in-place editor
  QPersistentModelIndex editingIndex_;   // its cell
  CapturedCommandSource capture_;
  int rowChangeHolders_ = 0;
  bool rowsChanged_ = false;
};

}  // namespace corvalis
