// The search panel "Search in Event list": a text field for the search words, the search and step
// buttons, a disclosure triangle that folds the window down to its top row, and the hit list with
// its context menu that saves the hits to a file. The rule, the moves of the current hit and the
// result file are core (core/tools/event_search.h); this window shows their state and reaches the
// main window's event list through EventListboxRows.
//
// One shared instance per main window: ShowSearchPanel creates it (as a tool window owned by the
// main window) when none is open; closing it ends that instance and clears the search-hit marks.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/tools/event_search.h"
#include "gui/shared/replaced_parts.h"

class QAction;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

class ControlTable;
class UserDialogs;
struct Session;

// The rows that a hierarchical list shows (top-level rows and the rows under expanded ones), as the
// event search reads and marks them: the search-hit mark is the column-2 cell tag (kCellTagRole)
// that the event list's painter reads. A picture of the rows taken when it is made.
class EventListboxRows : public EventRowView {
 public:
  explicit EventListboxRows(QTreeWidget* list);

  int64_t RowCount() const override { return static_cast<int64_t>(rows_.size()); }
  std::string CellText(int64_t row, int column) const override;
  void SetSelected(int64_t row, bool selected) override;
  void SelectAlone(int64_t row) override;
  void SetMarkTag(int64_t row, const std::string& tag) override;
  void ScrollTo(int64_t row) override;
  uint64_t EventIdentity(int64_t row) const override;
  QTreeWidgetItem* Item(int64_t row) const;

 private:
  QTreeWidget* list_;
  std::vector<QTreeWidgetItem*> rows_;
};

// Window1.CleanCellTag: removes the search-hit mark from every row of the event list.
void CleanCellTag(QTreeWidget* EventListbox);

class SearchPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 740;
  static constexpr int kOpenHeight = 498;
  static constexpr int kFoldedHeight = 58;
  // The one item of the hit list's context menu.
  static constexpr char kSaveItem[] = "Save content in text file";

  // A panel over the event list `EventListbox` of the main window `owner` (its state in `session`);
  // reports go through `dialogs` (nullptr: modal boxes). It deletes itself when closed.
  SearchPanel(Session& session, QTreeWidget* EventListbox, UserDialogs* dialogs, QWidget* owner);
  ~SearchPanel() override;

  ControlTable& Controls() { return *controls_; }
  const SearchPanelState& State() const { return state_; }
  int64_t iSearchIndex() const { return state_.iSearchIndex; }
  int64_t iNumberOfFoundItems() const { return state_.iNumberOfFoundItems; }
  // True once the window has closed (it is then being deleted).
  bool IsClosed() const { return closed_; }

  // Shows a menu at a screen point and returns the chosen action (nullptr when dismissed).
  // Modal QMenu::exec unless replaced (tests choose without a popup).
  std::function<QAction*(QMenu& menu, const QPoint& global)> PopupMenu;

  void SearchEvent(const QString& text);
  // Return in T_Search starts a search with the field's text; every key still reaches the field.
  bool T_Search_KeyDown(int key);
  void B_Search_Action();
  void B_Next_Action();
  void B_Previous_Action();
  bool SearchListbox_CellClick(int row, int column);
  // A double click at `pos` in the hit list's viewport.
  void SearchListbox_DoubleClick(const QPoint& pos);
  // Up and down arrows move the current hit; the list then moves its own selection.
  bool SearchListbox_KeyDown(int key);
  void DisclosureTriangle1_Action();
  // Opens or closes the triangle from code and folds or unfolds the window to match.
  void SetTriangleOpen(bool open);
  bool SearchListbox_ConstructContextualMenu(QMenu& menuBase);
  bool SearchListbox_ContextualMenuAction(QAction* chosenItem);
  FileResult SaveSearchContent(const std::filesystem::path& fileTarget);

  // The hits follow the event list. A replaced list (load, append, new list) empties the hit list,
  // as a search of the empty text does, and takes the search-hit marks away; the search text stays
  // for the next search.
  void FollowReplaced(ReplacedParts parts);
  // The event list editor added, removed or moved event rows: the hit of an event that is gone
  // leaves the hit list, the others show their event's number as the list shows it now.
  void FollowEventRows();

 protected:
  // Event_Close: the search-hit marks leave the event list.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillHitList();
  void ShowHitState(bool selectHitRow);
  void SaveCommand();
  void ShowContextMenu(const QPoint& pos);

  Session& session_;
  QPointer<QTreeWidget> eventListbox_;
  UserDialogs* dialogs_;
  std::unique_ptr<UserDialogs> ownDialogs_;
  ControlTable* controls_ = nullptr;
  QTreeWidget* hitList_ = nullptr;
  SearchPanelState state_;
  bool closed_ = false;
};

// The open search panel of `owner`, or nullptr.
SearchPanel* SearchPanelOf(QWidget* owner);
// Window1._EditSearch_Action: the shared panel of `owner` (created when none is open) with its
// triangle open, shown and brought to the front.
SearchPanel* ShowSearchPanel(Session& session, QTreeWidget* EventListbox, UserDialogs* dialogs, QWidget* owner);
// The main window's closing: closes the open panel (which clears the marks), or clears the marks
// when none is open.
void CloseSearchPanel(QWidget* owner, QTreeWidget* EventListbox);

}  // namespace corvalis
