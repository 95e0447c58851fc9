// The event search: the search rule that finds events of the event list by words and checker
// marks, the row lookup of an event in the main event list, the current hit and its moves, and the
// search result file. The main event list (Window1.EventListbox) is reached through EventRowView,
// a plain view of its shown rows, so all of it runs without a window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/files/stream_set_block.h"

namespace corvalis {

struct MessagesModule;
struct MsgEvent;

// The rows that the main event list shows, in display order: the top-level row of every event and
// the rows under expanded events. Columns: 0 the event's number (empty under an expanded event),
// 1 the checker's mark, 2 the event's name, 3 its summary.
class EventRowView {
 public:
  virtual ~EventRowView() = default;
  virtual int64_t RowCount() const = 0;
  // Text of a cell (column 0 to 3); empty for a row out of range.
  virtual std::string CellText(int64_t row, int column) const = 0;
  // Selects or deselects one row; the other rows keep their state.
  virtual void SetSelected(int64_t row, bool selected) = 0;
  // Makes `row` the list's one selected row, and its current row where the list keeps one: every
  // other row is deselected.
  virtual void SelectAlone(int64_t row) = 0;
  // Sets the cell tag of the search-hit mark cell (column 2, the one the list's painter reads):
  // kSearchHitTag marks the row, the empty text removes the mark.
  virtual void SetMarkTag(int64_t row, const std::string& tag) = 0;
  // Makes `row` the first visible row, as far as the list can scroll.
  virtual void ScrollTo(int64_t row) = 0;
  // The identity of the event that `row` shows: a number that stays with the event while rows are
  // added, removed and moved, and that no other row of the list carries; 0 for a row that shows
  // no event, and for every row of a view that keeps no identities.
  virtual uint64_t EventIdentity(int64_t row) const = 0;
};

// The cell tag of the current hit's event row.
inline constexpr char kSearchHitTag[] = "s";
// The column of the event rows whose cell tag carries the search-hit mark.
inline constexpr int kSearchMarkColumn = 2;

// A plain list of rows with their selection, mark tag and scroll position (tests, benchmarks).
struct PlainEventRow {
  PlainEventRow() = default;
  PlainEventRow(std::string number, std::string mark, std::string name, std::string summary)
      : Number(std::move(number)), Mark(std::move(mark)), Name(std::move(name)), Summary(std::move(summary)) {}

  std::string Number;
  std::string Mark;
  std::string Name;
  std::string Summary;
  bool Selected = false;
  std::string MarkTag;
  uint64_t Identity = 0;  // EventIdentity; 0: none
};

class PlainEventRows : public EventRowView {
 public:
  std::vector<PlainEventRow> Rows;
  int64_t ScrollPosition = 0;

  int64_t RowCount() const override { return static_cast<int64_t>(Rows.size()); }
  std::string CellText(int64_t row, int column) const override;
  void SetSelected(int64_t row, bool selected) override;
  void SelectAlone(int64_t row) override;
  void SetMarkTag(int64_t row, const std::string& tag) override;
  void ScrollTo(int64_t row) override;
  uint64_t EventIdentity(int64_t row) const override;
};

// One row of the hit list (SearchListbox).
struct SearchHitRow {
  std::string Number;  // column 0: the event's number in decimal
  std::string Mark;    // column 1: the event's checker mark
  std::string Text;    // column 2: name, " (", summary, ")"
  // The identity of the event (EventRowView::EventIdentity) by which the hit finds its row in the
  // main list; 0 when the list keeps none, and the hit then goes by its number.
  uint64_t Event = 0;
};

// What the search panel shows besides its text field: the hit list with its selected row, the two
// counters, the title and the enabled state of the step buttons.
struct SearchPanelState {
  std::vector<SearchHitRow> Hits;
  // The selected row of the hit list, -1 for none.
  int64_t SelectedHit = -1;
  int64_t iNumberOfFoundItems = 0;
  int64_t iSearchIndex = 0;
  std::string Title = "Search in Event list";
  bool PreviousEnabled = false;
  bool NextEnabled = false;
};

// ---- Search rule ----------------------------------------------------------------------------

// The words of a search text: the text without the whitespace at its ends, cut at every blank
// (code 32) only. Two blanks side by side give an empty word; a text of whitespace only gives none.
std::vector<std::string> SearchWords(std::string_view text);

// True when `word` makes the checker's error mark ("E") count: it holds "ERROR", letter case
// ignored. IsWarningWord likewise for "WARNING" and the warning mark ("W").
bool IsErrorWord(std::string_view word);
bool IsWarningWord(std::string_view word);

// True when every word (already in upper case) is found in one of the texts of `event`: its name,
// its parameter names and values in use, the names and parameters of its frames in use, the
// summary `summary` of its row, and, for the error word (warning word), its row's mark `mark`
// when that is "E" ("W"). An empty word is found in every event; no words at all find every event.
bool EventHasWords(const MsgEvent& event, const std::string& mark, const std::string& summary,
                   const std::vector<std::string>& upperWords, bool errorWord, bool warningWord);

// The panel's title for `hits` hits with the row `index` current: "Search in Event list: 0 item
// found" without hits, else "Search in Event list: N items found (i+1/N)".
std::string SearchTitle(int64_t hits, int64_t index);

// Window1.CleanCellTag: removes the search-hit mark from every row of the main list; nothing else
// changes.
void CleanCellTag(EventRowView& EventListbox);

// Module1.FindRow: the row of the main list whose column 0 holds event number n (the number its
// text begins with), or -1. Scans down from row n until the number or a larger one; only after a
// larger one, scans up from row n. Reads nothing when n is at or above the row count.
int64_t FindRow(const EventRowView& EventListbox, int64_t n);

// SearchPanel.SearchEvent: fills the hit list with every event whose row holds all the words of
// `text`, in list order, and makes the first hit current (selected alone, marked and scrolled to in
// the main list). The empty text empties the hit list and leaves the main list as it is; any other
// text first removes every mark and deselects every row of the main list. A row whose number is
// no index of messages.EventList is passed over.
void SearchEvent(SearchPanelState& panel, const MessagesModule& messages, EventRowView& EventListbox,
                 std::string_view text);

// The hit list after rows of the main list were added, removed or moved, or rebuilt: the hit of an
// event whose row is gone leaves the list, and every other hit takes the number that its event's row
// shows now, the hits in the order of their rows. The current hit stays current; when it left, the
// hit that followed it (the last one when none did) becomes current. Title, counters and step
// buttons follow; the main list is left as it is. Hits without an identity stay as they are, and
// the hits keep their order then.
void FollowEventRows(SearchPanelState& panel, const EventRowView& EventListbox);

// ---- Hit navigation -------------------------------------------------------------------------

// Keys of the hit list that move the current hit.
enum class SearchKey { Up, Down, Other };

// Every move below makes a hit current: the old hit's row loses its selection and mark, and the
// new hit's event row becomes the main list's one selected row (what the user selected there
// before is deselected, so that a later delete takes the hit's event only), marked and scrolled to.
//
// The step buttons: the next (previous) hit becomes current; nothing happens at the last (first).
void B_Next_Action(SearchPanelState& panel, EventRowView& EventListbox);
void B_Previous_Action(SearchPanelState& panel, EventRowView& EventListbox);
// A click on hit row `row`, or a double click with `row` the row under the pointer (-1 for none:
// nothing happens): that hit becomes current. Returns false (the list's own handling goes on).
bool SearchListbox_CellClick(SearchPanelState& panel, EventRowView& EventListbox, int64_t row);
void SearchListbox_DoubleClick(SearchPanelState& panel, EventRowView& EventListbox, int64_t row);
// An arrow key in the hit list: moves the current hit one row up or down when there is one. The
// hit list's own key handling moves its selected row afterwards; SelectedHit already tells where it
// goes. Returns false.
bool SearchListbox_KeyDown(SearchPanelState& panel, EventRowView& EventListbox, SearchKey key);

// ---- Result file ----------------------------------------------------------------------------

// SearchPanel.SaveSearchContent: writes the header "[DododOzer][Corvalis][Rev <version>] Search
// Result List" and one line "number:text" per hit (UTF-8, CR LF) through the temporary-file
// writer. kNoFileGiven (-3) for an empty `fileTarget`, with nothing shown. A failure returns its
// code (for a file that cannot be created, the system's error number of the creation) and,
// unless flgRemoteCommandRunning is not 0, shows "File Access Error : " and the code through
// hooks.ShowMessage; the old file stays whole.
FileResult SaveSearchContent(const SearchPanelState& panel, const std::filesystem::path& fileTarget,
                             int64_t flgRemoteCommandRunning, const FileHooks& hooks);

}  // namespace corvalis
