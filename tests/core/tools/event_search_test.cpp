/*
 * Checks the search over an event list: how a text is cut into words and matched, what the panel
 * and the main list show afterwards, how the hits are stepped through, and how they are saved. A
 * fixture pairs event records with the display rows that stand for them, expanded child rows
 * included. Tests fill a panel with SearchEvent, then hand that panel and the rows to the buttons,
 * list handlers, FollowEventRows or SaveSearchContent. The search must come first, since those
 * calls work on the hits it leaves. Selection, marks and scroll position live in the rows, while
 * hits, index and title live in the panel.
 */
#include "core/tools/event_search.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "../test_support.h"

namespace corvalis {
namespace {

using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

// Builds a record whose ParameterCount equals the number of pairs given, so a value stored past
// that count counts as not in use. Names go in through Set and values by index, both at the same
// position, which keeps each pair together.
std::shared_ptr<MsgEvent> Event(const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& parameters) {
  auto event = std::make_shared<MsgEvent>();
  event->Name = name;
  event->ParameterCount = static_cast<int64_t>(parameters.size());
  for (size_t p = 0; p < parameters.size(); ++p) {
    event->ParameterName.Set(p, parameters[p].first);
    event->ParameterValue[p] = parameters[p].second;
  }
  return event;
}

// Does for a frame what Event does for an event, but writes the names by index, as a frame's name
// array is assigned directly here. The caller hands the result to AddFrame to hang it under an
// event.
std::shared_ptr<Frame> MakeFrame(const std::string& name,
                                 const std::vector<std::pair<std::string, std::string>>& parameters) {
  auto frame = std::make_shared<Frame>();
  frame->Name = name;
  frame->ParameterCount = static_cast<int64_t>(parameters.size());
  for (size_t p = 0; p < parameters.size(); ++p) {
    frame->ParameterName[p] = parameters[p].first;
    frame->ParameterValue[p] = parameters[p].second;
  }
  return frame;
}

// Nine events; event 1 is expanded (three parameter rows), event 6 is expanded (two frame rows).
// Main-list rows: 0 ev0, 1 ev1, 2-4 its parameters, 5 ev2, 6 ev3, 7 ev4, 8 ev5, 9 ev6,
// 10-11 its frames, 12 ev7, 13 ev8.
class EventSearchTest : public ::testing::Test {
 protected:
  // Fills records and rows separately, so the two lists must be kept in step by hand: a change to
  // an event here needs the same change in its row below. HitsFollowTheRowsOfTheirEvents also
  // calls this directly to start again; it replaces the records and rows but leaves the panel as
  // it was.
  void SetUp() override {
    auto write0 = Event("WRITE", {{"Device", "1"}, {"Register", "0x05"}, {"Data", "0x10"}});
    write0->ParameterValue[5] = "HIDDEN";  // stored, not in use
    auto write1 = Event("WRITE", {{"Device", "2"}, {"Register", "0x07"}, {"Data", "0x05"}});
    auto read2 = Event("READ", {{"Device", "1"}, {"Register", "0x05"}});
    auto ping3 = Event("PING", {});
    auto reset4 = Event("BUS RESET", {});
    auto comment5 = Event("Comment", {{"Text", "Press ahead"}});
    auto bra6 = Event("BRA", {});
    bra6->AddFrame(MakeFrame("WRITE", {{"Address", "0x1234"}, {"Value", "0xCAFE"}}));
    bra6->AddFrame(MakeFrame("STALL", {}));
    auto comment7 = Event("Comment", {{"Text", "warning check clock"}});
    auto comment8 = Event("Comment", {{"Text", "ping error seen"}});
    messages.EventList = {write0, write1, read2, ping3, reset4, comment5, bra6, comment7, comment8};
    // The count is a field of its own beside the list, so it has to be set to match the nine
    // records.
    messages.EventItemCount = 9;
    // Cells are number, mark, name and summary. Child rows have an empty number, which is how they
    // differ from event rows. The summaries are worded differently from the parameters of the
    // records ("Dev 1" against "Device", "1"), so a test can tell which of the two a text came
    // from.
    rows.Rows = {
        {"0", "", "WRITE", "Dev 1, Reg 0x05, Data 0x10"},
        {"1", "E", "WRITE", "Dev 2, Reg 0x07, Data 0x05"},
        {"", "", "Device", "2"},
        {"", "", "Register", "0x07"},
        {"", "", "Data", "0x05"},
        {"2", "W", "READ", "Dev 1, Reg 0x05"},
        {"3", "", "PING", ""},
        {"4", "", "BUS RESET", ""},
        {"5", "", "Comment", "Press ahead"},
        {"6", "", "BRA", "2 frames"},
        {"", "", "WRITE", "0x1234 0xCAFE"},
        {"", "", "STALL", ""},
        {"7", "", "Comment", "warning check clock"},
        {"8", "", "Comment", "ping error seen"},
    };
  }

  // Gives the hits as event numbers in list order, so a test can check both the choice of events
  // and their order with one comparison.
  std::vector<std::string> HitNumbers() const {
    std::vector<std::string> numbers;
    for (const SearchHitRow& hit : panel.Hits) numbers.push_back(hit.Number);
    return numbers;
  }
  // Returns positions in the main list, not event numbers. Event 6 therefore appears as 9, because
  // the three parameter rows of event 1 push it down.
  std::vector<int64_t> SelectedRows() const {
    std::vector<int64_t> selected;
    for (size_t r = 0; r < rows.Rows.size(); ++r)
      if (rows.Rows[r].Selected) selected.push_back(static_cast<int64_t>(r));
    return selected;
  }

  // The panel after a search or a change that left no hit: empty list, no current hit, no steps.
  void ExpectNoHits() const {
    EXPECT_TRUE(panel.Hits.empty());
    EXPECT_EQ(panel.iNumberOfFoundItems, 0);
    // The index rests at 0 even with no hit, the same value as for a first hit; SelectedHit of -1
    // is what tells the two states apart.
    EXPECT_EQ(panel.iSearchIndex, 0);
    EXPECT_EQ(panel.SelectedHit, -1);
    EXPECT_EQ(panel.Title, "Search in Event list: 0 item found");
    EXPECT_FALSE(panel.PreviousEnabled);
    EXPECT_FALSE(panel.NextEnabled);
  }

  // Counts a row as marked when its tag is not empty, whatever the tag holds. Marks and selection
  // are read by separate helpers because some calls change one and leave the other.
  std::vector<int64_t> MarkedRows() const {
    std::vector<int64_t> marked;
    for (size_t r = 0; r < rows.Rows.size(); ++r)
      if (!rows.Rows[r].MarkTag.empty()) marked.push_back(static_cast<int64_t>(r));
    return marked;
  }

  MessagesModule messages;
  PlainEventRows rows;
  SearchPanelState panel;
};

// Trimming takes tabs, carriage returns and line feeds off the ends, but the cut inside the text
// is made at the blank character alone, so a tab or comma stays within a word. Two blanks in a row
// yield an empty word between them.
TEST(SearchWordsTest, TrimsAndCutsAtBlanksOnly) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(SearchWords("WRITE 0x05"), (Words{"WRITE", "0x05"}));
  EXPECT_EQ(SearchWords(" \tWRITE 0x05 \r\n"), (Words{"WRITE", "0x05"}));
  EXPECT_EQ(SearchWords("a\tb,c"), (Words{"a\tb,c"}));
  EXPECT_EQ(SearchWords("a  b"), (Words{"a", "", "b"}));
  // Blanks alone are trimmed away to no words, the same result as for an empty text. SearchEvent
  // still treats the two differently: blanks hit all nine events, an empty text hits none.
  EXPECT_EQ(SearchWords("   "), Words{});
  EXPECT_EQ(SearchWords(""), Words{});
}

// The test for these words ignores case and accepts the word inside a longer one, as in
// "NoWarnings". A shortened form such as "err" does not count and is searched for as plain text.
TEST(SearchWordsTest, ErrorAndWarningWords) {
  EXPECT_TRUE(IsErrorWord("errors"));
  EXPECT_TRUE(IsErrorWord("ERROR"));
  EXPECT_FALSE(IsErrorWord("err"));
  EXPECT_TRUE(IsWarningWord("NoWarnings"));
  EXPECT_FALSE(IsWarningWord("warn"));
}

// Runs the texts one after another on the same panel and rows, so it also shows that a search
// replaces the hits of the one before.
TEST_F(EventSearchTest, HitsByTable) {
  struct Case {
    const char* text;
    std::vector<std::string> hits;
  };
  // A text hits when all its words are found somewhere in the event, its parameters or its frames,
  // not necessarily in one field. "WRITE 0x05" takes event 1 through its name and its Data value,
  // but not event 6, whose frame is a WRITE without 0x05. An error or warning word also hits by
  // the mark alone: "ERROR PING" takes event 1 for its E although it holds no PING, and event 8
  // because its text holds both words.
  const std::vector<Case> cases = {
      {"WRITE 0x05", {"0", "1"}},
      {"write 0x05", {"0", "1"}},
      {"Write 0x05", {"0", "1"}},
      {" WRITE 0x05 ", {"0", "1"}},
      {"rite", {"0", "1", "6"}},
      {"RES", {"4", "5", "6"}},  // BUS RESET, "Press", the frame's "Address"
      {"CAFE", {"6"}},           // a frame's value only
      {"STALL", {"6"}},          // a frame's name only
      {"HIDDEN", {}},            // a parameter entry above the count
      {"ERROR PING", {"1", "8"}},
      {"errors", {"1"}},         // by the mark only: no text holds "ERRORS"
      {"warning", {"2", "7"}},
      {"NoWarnings", {"2"}},
      {"err", {"8"}},
      {"WRITE  0x05", {"0", "1"}},  // the empty word is found everywhere
      {"   ", {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {"nothing-like-this", {}},
  };
  for (const Case& c : cases) {
    SearchEvent(panel, messages, rows, c.text);
    EXPECT_EQ(HitNumbers(), c.hits) << "\"" << c.text << "\"";
    // The found count is a separate field from the hit list, so it is compared too; the title and
    // the step buttons depend on it.
    EXPECT_EQ(panel.iNumberOfFoundItems, static_cast<int64_t>(c.hits.size())) << c.text;
  }
}

// The hit's text is the name and summary of the main-list row, joined as "name (summary)". With an
// empty summary the brackets stay, giving "PING ()", and the same text later goes into the result
// file.
TEST_F(EventSearchTest, HitRowsHoldNumberMarkAndNameWithSummary) {
  SearchEvent(panel, messages, rows, "0x07");
  ASSERT_EQ(panel.Hits.size(), 1u);
  EXPECT_EQ(panel.Hits[0].Number, "1");
  EXPECT_EQ(panel.Hits[0].Mark, "E");
  EXPECT_EQ(panel.Hits[0].Text, "WRITE (Dev 2, Reg 0x07, Data 0x05)");
  SearchEvent(panel, messages, rows, "ping");
  ASSERT_EQ(panel.Hits.size(), 2u);
  EXPECT_EQ(panel.Hits[0].Text, "PING ()");
}

// A new search drops whatever was selected before, child rows included, then selects, marks and
// scrolls to the first hit. Index 0 is shown as 1 in the title, and Previous is off because there
// is nothing before it.
TEST_F(EventSearchTest, ThreeHitsShowTheFirst) {
  rows.Rows[6].Selected = true;
  rows.Rows[3].Selected = true;  // a parameter row
  SearchEvent(panel, messages, rows, "write");
  EXPECT_EQ(panel.Title, "Search in Event list: 3 items found (1/3)");
  EXPECT_EQ(panel.iSearchIndex, 0);
  EXPECT_EQ(panel.SelectedHit, 0);
  EXPECT_FALSE(panel.PreviousEnabled);
  EXPECT_TRUE(panel.NextEnabled);
  EXPECT_EQ(SelectedRows(), std::vector<int64_t>{0});
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{0});
  EXPECT_EQ(rows.Rows[0].MarkTag, "s");
  EXPECT_EQ(rows.ScrollPosition, 0);
}

// The title says "items" for one hit and "item" for none, so the wording does not follow English
// number. With a single hit the first is also the last, hence both buttons are off.
TEST_F(EventSearchTest, OneHitSaysItemsAndDisablesBoth) {
  SearchEvent(panel, messages, rows, "cafe");
  EXPECT_EQ(panel.Title, "Search in Event list: 1 items found (1/1)");
  EXPECT_FALSE(panel.PreviousEnabled);
  EXPECT_FALSE(panel.NextEnabled);
  EXPECT_EQ(SelectedRows(), std::vector<int64_t>{9});
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{9});
  EXPECT_EQ(rows.ScrollPosition, 9);
}

// A search with words but no hit still clears the main list: the mark left by the earlier search
// goes, and so does row 12, which was selected by hand.
TEST_F(EventSearchTest, NoHitAfterHitsClearsTheMainList) {
  SearchEvent(panel, messages, rows, "write");
  rows.Rows[12].Selected = true;
  SearchEvent(panel, messages, rows, "zzz");
  ExpectNoHits();
  EXPECT_TRUE(SelectedRows().empty());
  EXPECT_TRUE(MarkedRows().empty());
}

// An empty text empties the panel but leaves the main list alone, unlike a search that finds
// nothing. Row 1 keeps the selection and mark from the step to the second hit, and row 12 keeps
// its selection by hand.
TEST_F(EventSearchTest, EmptyTextKeepsSelectionAndMark) {
  SearchEvent(panel, messages, rows, "write");
  B_Next_Action(panel, rows);
  rows.Rows[12].Selected = true;
  SearchEvent(panel, messages, rows, "");
  EXPECT_TRUE(panel.Hits.empty());
  EXPECT_EQ(panel.Title, "Search in Event list: 0 item found");
  EXPECT_FALSE(panel.PreviousEnabled);
  EXPECT_FALSE(panel.NextEnabled);
  EXPECT_EQ(SelectedRows(), (std::vector<int64_t>{1, 12}));
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{1});
}

// The search walks the rows, not the records: all nine events are still stored here, yet nothing
// is found once the rows are gone.
TEST_F(EventSearchTest, EmptyMainListGivesNoHit) {
  rows.Rows.clear();
  SearchEvent(panel, messages, rows, "WRITE");
  EXPECT_EQ(panel.iNumberOfFoundItems, 0);
  EXPECT_EQ(panel.Title, "Search in Event list: 0 item found");
  CleanCellTag(rows);  // nothing to do
  EXPECT_TRUE(rows.Rows.empty());
}

// Each of these rows says WRITE in its own cell, so a match on the row text would show up as an
// extra hit. What counts is the record that the number leads to.
TEST_F(EventSearchTest, RowWithoutAnEventIsPassedOver) {
  rows.Rows.push_back({"42", "", "WRITE", "stale"});
  rows.Rows.push_back({"-1", "", "WRITE", "stale"});
  rows.Rows.push_back({"x", "", "WRITE", "stale"});  // reads as 0
  messages.EventList.push_back(nullptr);
  rows.Rows.push_back({"9", "", "WRITE", "no record"});
  SearchEvent(panel, messages, rows, "WRITE");
  // The last hit comes from the row numbered "x". It leads to event 0 and carries the number "0",
  // so the hit's number is the value read, not the cell's text.
  EXPECT_EQ(HitNumbers(), (std::vector<std::string>{"0", "1", "6", "0"}));
}

// Guards against a limit on the number of words. The first text has 51 x 2 = 102 words that all
// match; the second has 101 matching words and then one that does not, so dropping the last word
// would wrongly give hits.
TEST_F(EventSearchTest, LongTextsMatchEveryWord) {
  std::string same;
  for (int i = 0; i < 51; ++i) same += "WRITE 0x05 ";
  SearchEvent(panel, messages, rows, same);  // 102 words
  EXPECT_EQ(HitNumbers(), (std::vector<std::string>{"0", "1"}));
  std::string lastDiffers;
  for (int i = 0; i < 101; ++i) lastDiffers += "WRITE ";
  lastDiffers += "ZZZ";  // the 102nd word
  SearchEvent(panel, messages, rows, lastDiffers);
  EXPECT_TRUE(panel.Hits.empty());
}

// The mark is a tag apart from selection and scroll position. Clearing the tags must leave the
// user's selected row, the place scrolled to and the cell texts as they were.
TEST_F(EventSearchTest, CleanCellTagClearsOnlyMarks) {
  for (PlainEventRow& row : rows.Rows) row.MarkTag = "s";
  rows.Rows[2].Selected = true;
  rows.ScrollPosition = 5;
  CleanCellTag(rows);
  EXPECT_TRUE(MarkedRows().empty());
  EXPECT_EQ(SelectedRows(), std::vector<int64_t>{2});
  EXPECT_EQ(rows.ScrollPosition, 5);
  EXPECT_EQ(rows.Rows[3].Name, "Register");
}

// ---- FindRow ----

PlainEventRows NumberRows(const std::vector<std::string>& numbers) {
  PlainEventRows view;
  // FindRow is tested on the number cells alone, so the other cells get filler that has no bearing
  // on the result.
  for (const std::string& number : numbers) view.Rows.push_back({number, "", "X", ""});
  return view;
}

// An event's row can lie below its number when rows above it are expanded, so the scan starts at
// row n and goes forward past empty and smaller numbers. A larger number means the event may lie
// above, and turns the scan backward.
TEST(FindRowTest, ByTable) {
  struct Case {
    std::vector<std::string> numbers;
    int64_t n;
    int64_t row;
  };
  // In the first list, 3 starts at row 3, passes two empty cells and the 2, and is found at row 6.
  // In 0, 1, 3, 4 the search for 3 starts on the 4 and turns back to row 2. For 2 it starts on the
  // 3, turns back to the 1, which is smaller, and gives -1.
  const std::vector<Case> cases = {
      {{"0", "1", "", "", "", "2", "3", "4"}, 3, 6},
      {{"0", "1", "", "", "", "2", "3", "4"}, 0, 0},
      {{"0", "1", "", "", "", "2", "3", "4"}, 4, 7},
      {{"0", "1", "3", "4"}, 3, 2},
      {{"0", "1", "3", "4"}, 2, -1},
      {{"0", "1", "3", "4"}, 5, -1},   // at or above the row count
      {{"0", "1", "3", "4"}, 4, -1},   // row of 4 lies above row 4 (= the row count): nothing read
      {{"0", "2", "3"}, 2, 1},         // forward meets 3 at row 2, backward finds 2 at row 1
      {{"0", "1", "2", "5", ""}, 3, -1},
      {{"0", "3", "", ""}, 3, -1},     // above row 3 but no larger number met: no backward scan
      {{}, 0, -1},
      {{"7.9", "8"}, 7, -1},           // numbers are read cut toward zero; 7 lies above row 7
      {{"0", "1.9"}, 1, 1},
  };
  for (const Case& c : cases) {
    const PlainEventRows view = NumberRows(c.numbers);
    EXPECT_EQ(FindRow(view, c.n), c.row) << "n = " << c.n << ", rows " << c.numbers.size();
  }
}

// ---- Navigation ----

TEST_F(EventSearchTest, StepButtonsWalkThreeHits) {
  // Hit positions and row positions differ here: the third hit is index 2 in the panel but row 9
  // in the main list. Each step has to move the selection, mark and scroll position together with
  // the index.
  SearchEvent(panel, messages, rows, "WRITE");  // events 0, 1, 6 on rows 0, 1, 9
  B_Next_Action(panel, rows);
  EXPECT_EQ(panel.Title, "Search in Event list: 3 items found (2/3)");
  EXPECT_TRUE(panel.PreviousEnabled);
  EXPECT_TRUE(panel.NextEnabled);
  EXPECT_EQ(panel.SelectedHit, 1);
  B_Next_Action(panel, rows);
  EXPECT_EQ(panel.Title, "Search in Event list: 3 items found (3/3)");
  EXPECT_TRUE(panel.PreviousEnabled);
  EXPECT_FALSE(panel.NextEnabled);
  EXPECT_EQ(SelectedRows(), std::vector<int64_t>{9});
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{9});
  EXPECT_EQ(rows.ScrollPosition, 9);
  B_Next_Action(panel, rows);  // a disabled button does nothing
  EXPECT_EQ(panel.iSearchIndex, 2);
  B_Previous_Action(panel, rows);
  EXPECT_EQ(panel.Title, "Search in Event list: 3 items found (2/3)");
  EXPECT_TRUE(panel.NextEnabled);
  EXPECT_EQ(SelectedRows(), std::vector<int64_t>{1});
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{1});
  EXPECT_EQ(rows.ScrollPosition, 1);
  B_Previous_Action(panel, rows);
  EXPECT_FALSE(panel.PreviousEnabled);
  EXPECT_EQ(panel.Title, "Search in Event list: 3 items found (1/3)");
}

// With one hit both ends are the same, so an arrow has nowhere to go. The key handler returns
// false for all three keys, and the mark stays on the hit's row.
TEST_F(EventSearchTest, OneHitIgnoresArrows) {
  SearchEvent(panel, messages, rows, "CAFE");
  for (SearchKey key : {SearchKey::Up, SearchKey::Down, SearchKey::Other}) {
    EXPECT_FALSE(SearchListbox_KeyDown(panel, rows, key));
    EXPECT_EQ(panel.iSearchIndex, 0);
    EXPECT_EQ(panel.Title, "Search in Event list: 1 items found (1/1)");
    EXPECT_FALSE(panel.PreviousEnabled);
    EXPECT_FALSE(panel.NextEnabled);
    EXPECT_EQ(MarkedRows(), std::vector<int64_t>{9});
  }
}

// Stepping past either end keeps the place instead of wrapping round, and the title is left
// unchanged as well. A key that is not an arrow has no effect on the position.
TEST_F(EventSearchTest, ArrowsStopAtTheEnds) {
  SearchEvent(panel, messages, rows, "WRITE");
  SearchListbox_KeyDown(panel, rows, SearchKey::Up);
  EXPECT_EQ(panel.iSearchIndex, 0);
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{0});
  SearchListbox_KeyDown(panel, rows, SearchKey::Down);
  SearchListbox_KeyDown(panel, rows, SearchKey::Down);
  EXPECT_EQ(panel.iSearchIndex, 2);
  EXPECT_EQ(panel.SelectedHit, 2);
  const std::string title = panel.Title;
  SearchListbox_KeyDown(panel, rows, SearchKey::Down);
  EXPECT_EQ(panel.iSearchIndex, 2);
  EXPECT_EQ(panel.Title, title);
  EXPECT_FALSE(panel.NextEnabled);
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{9});
  SearchListbox_KeyDown(panel, rows, SearchKey::Other);
  EXPECT_EQ(panel.iSearchIndex, 2);
}

// A click takes the hit's position in the panel's list, here 2 for the third hit. Rows selected by
// hand are dropped, so the hit's row ends up as the sole selection.
TEST_F(EventSearchTest, ClickMovesAndSelectsTheHitAlone) {
  SearchEvent(panel, messages, rows, "WRITE");
  rows.Rows[12].Selected = true;  // by hand
  EXPECT_FALSE(SearchListbox_CellClick(panel, rows, 2));
  EXPECT_EQ(panel.iSearchIndex, 2);
  EXPECT_EQ(panel.SelectedHit, 2);
  EXPECT_EQ(SelectedRows(), std::vector<int64_t>{9});
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{9});
  EXPECT_FALSE(panel.NextEnabled);
  EXPECT_TRUE(panel.PreviousEnabled);
  rows.ScrollPosition = 0;
  // Clicking the current hit is not skipped as "no change", because the user may have scrolled
  // away from it in the meantime.
  SearchListbox_CellClick(panel, rows, 2);  // the current hit again: scrolled back to it
  EXPECT_EQ(rows.ScrollPosition, 9);
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{9});
  rows.Rows[3].Selected = true;  // by hand again
  SearchListbox_DoubleClick(panel, rows, 1);
  EXPECT_EQ(panel.Title, "Search in Event list: 3 items found (2/3)");
  EXPECT_EQ(SelectedRows(), std::vector<int64_t>{1});
}

// Valid positions for three hits are 0 to 2. Position -1, position 3 just past the end and 7 far
// beyond it all leave index, selected hit and mark untouched.
TEST_F(EventSearchTest, DoubleClickOnNoRowChangesNothing) {
  SearchEvent(panel, messages, rows, "WRITE");
  B_Next_Action(panel, rows);
  SearchListbox_DoubleClick(panel, rows, -1);
  SearchListbox_DoubleClick(panel, rows, 3);
  SearchListbox_CellClick(panel, rows, 7);
  EXPECT_EQ(panel.iSearchIndex, 1);
  EXPECT_EQ(panel.SelectedHit, 1);
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{1});
  // A panel that has not been searched yet has no hits, so even its index 0 does not name one.
  SearchPanelState empty;
  SearchListbox_DoubleClick(empty, rows, -1);
  EXPECT_EQ(empty.iSearchIndex, 0);
}

// The hits are kept while their rows vanish, so a step can land on an event without a row. Index
// and title still advance, and the old selection and mark are cleared, since leaving them would
// point at the wrong event. Stepping back to an event that has a row restores both.
TEST_F(EventSearchTest, HitWithoutMainRowStillMovesIndexAndTitle) {
  SearchEvent(panel, messages, rows, "WRITE");
  rows.Rows.resize(5);  // events from row 5 on were deleted: event 6 has no row
  B_Next_Action(panel, rows);
  B_Next_Action(panel, rows);
  EXPECT_EQ(panel.iSearchIndex, 2);
  EXPECT_EQ(panel.Title, "Search in Event list: 3 items found (3/3)");
  EXPECT_FALSE(panel.NextEnabled);
  EXPECT_TRUE(SelectedRows().empty());
  EXPECT_TRUE(MarkedRows().empty());
  B_Previous_Action(panel, rows);
  EXPECT_EQ(SelectedRows(), std::vector<int64_t>{1});
  EXPECT_EQ(MarkedRows(), std::vector<int64_t>{1});
}

// The rows of the fixture with identities (100 + the event's number) after an edit of the main
// list; the event rows are numbered again from 0, as the list numbers them.
TEST_F(EventSearchTest, HitsFollowTheRowsOfTheirEvents) {
  // Child rows keep identity 0, which is how renumber and the checks below tell them from event
  // rows. The offset of 100 keeps an identity from being mistaken for an event number.
  const auto identify = [](std::vector<PlainEventRow>& list) {
    for (PlainEventRow& row : list)
      if (!row.Number.empty()) row.Identity = 100 + static_cast<uint64_t>(std::stoi(row.Number));
  };
  // Goes by identity, not by the number cell, so the inserted row's "x" is replaced too and child
  // rows stay unnumbered.
  const auto renumber = [](std::vector<PlainEventRow>& list) {
    int n = 0;
    for (PlainEventRow& row : list)
      if (row.Identity != 0) row.Number = std::to_string(n++);
  };
  struct Case {
    const char* edit;
    std::function<void(std::vector<PlainEventRow>&)> change;
    std::vector<std::string> numbers;
    int64_t current;   // iSearchIndex afterwards (hit 1, event 1, was current)
    uint64_t clicked;  // identity of the event that a click on the last hit selects
  };
  // Hits start as events 0, 1 and 6. With the PING gone, event 6 becomes number 5. When event 1
  // itself is deleted, index 1 stays and now means event 6. Moving event 6 to the top reorders the
  // hits to follow the rows, so event 1, still current, goes from index 1 to 2.
  const std::vector<Case> cases{
      {"a PING deleted", [](auto& list) { list.erase(list.begin() + 6); }, {"0", "1", "5"}, 1, 106},
      {"the current hit's event deleted",
       [](auto& list) { list.erase(list.begin() + 1, list.begin() + 5); }, {"0", "5"}, 1, 106},
      {"an event inserted at the top",
       [](auto& list) {
         PlainEventRow added("x", "", "READ", "");
         added.Identity = 999;
         list.insert(list.begin(), added);
       },
       {"1", "2", "7"}, 1, 106},
      {"event 6 moved to the top",
       [](auto& list) {
         std::vector<PlainEventRow> moved(list.begin() + 9, list.begin() + 12);
         list.erase(list.begin() + 9, list.begin() + 12);
         list.insert(list.begin(), moved.begin(), moved.end());
       },
       {"0", "1", "2"}, 2, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    SetUp();
    // SetUp does not touch the panel, so the hits of the previous case are cleared here.
    panel = SearchPanelState();
    identify(rows.Rows);
    SearchEvent(panel, messages, rows, "WRITE");
    B_Next_Action(panel, rows);
    c.change(rows.Rows);
    renumber(rows.Rows);
    // Must come after the renumbering: the hits find their events by identity and then take over
    // the numbers the rows show at that moment.
    FollowEventRows(panel, rows);
    EXPECT_EQ(HitNumbers(), c.numbers);
    EXPECT_EQ(panel.iNumberOfFoundItems, static_cast<int64_t>(c.numbers.size()));
    EXPECT_EQ(panel.iSearchIndex, c.current);
    EXPECT_EQ(panel.SelectedHit, c.current);
    EXPECT_EQ(panel.Title, SearchTitle(panel.iNumberOfFoundItems, c.current));
    EXPECT_EQ(panel.PreviousEnabled, c.current > 0);
    EXPECT_EQ(panel.NextEnabled, c.current < panel.iNumberOfFoundItems - 1);
    // A click selects the event the hit names, whatever row it stands in now.
    for (PlainEventRow& row : rows.Rows) row.Selected = false;
    SearchListbox_CellClick(panel, rows, panel.iNumberOfFoundItems - 1);
    const std::vector<int64_t> selected = SelectedRows();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(rows.Rows[static_cast<size_t>(selected[0])].Identity, c.clicked);
    EXPECT_EQ(rows.Rows[static_cast<size_t>(selected[0])].Number, c.numbers.back());
  }

  // Every row made anew (a list loaded): no hit is left.
  SetUp();
  panel = SearchPanelState();
  identify(rows.Rows);
  SearchEvent(panel, messages, rows, "WRITE");
  // All identities change while numbers and texts stay the same. That no hit survives shows that
  // hits are tied to identity and not to the number.
  for (PlainEventRow& row : rows.Rows)
    if (row.Identity != 0) row.Identity += 1000;
  FollowEventRows(panel, rows);
  ExpectNoHits();
}

// ---- Result file ----

class SearchResultFileTest : public EventSearchTest {
 protected:
  // The hook stores messages in the fixture instead of showing a dialog. It holds a pointer to the
  // fixture, so it must not be used after the test object is gone.
  FileHooks Hooks() {
    FileHooks hooks;
    hooks.ShowMessage = [this](const std::string& text) { shown.push_back(text); };
    return hooks;
  }
  ScratchFolder folder;
  std::vector<std::string> shown;
};

// The file has a header line, then "number:text" for each hit, with a carriage return and line
// feed after each line, the last one included. Bytes are compared so that a change of line ending
// would be noticed.
TEST_F(SearchResultFileTest, OneHitGivesTwoLines) {
  SearchEvent(panel, messages, rows, "0x07");
  EXPECT_EQ(SaveSearchContent(panel, folder / "Search.txt", 0, Hooks()), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "Search.txt"),
            "[DododOzer][Corvalis][Rev 1.2.21] Search Result List\r\n"
            "1:WRITE (Dev 2, Reg 0x07, Data 0x05)\r\n");
  EXPECT_TRUE(shown.empty());
}

TEST_F(SearchResultFileTest, HitsInListOrderAndEmptySummary) {
  SearchEvent(panel, messages, rows, "ping");
  EXPECT_EQ(SaveSearchContent(panel, folder / "Search.txt", 0, Hooks()), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "Search.txt"),
            "[DododOzer][Corvalis][Rev 1.2.21] Search Result List\r\n"
            "3:PING ()\r\n"
            "8:Comment (ping error seen)\r\n");
}

// The old content is longer than some of what could replace it and must not show through behind
// the header: the file is replaced as a whole.
TEST_F(SearchResultFileTest, NoHitGivesTheHeaderAlone) {
  SearchEvent(panel, messages, rows, "zzz");
  WriteFileBytes(folder / "Search.txt", "old content, longer than the new\r\n");
  EXPECT_EQ(SaveSearchContent(panel, folder / "Search.txt", 0, Hooks()), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "Search.txt"), "[DododOzer][Corvalis][Rev 1.2.21] Search Result List\r\n");
}

// An empty path has a result code of its own and counts as a quiet outcome: no message appears and
// no file is made, even though there are hits to save.
TEST_F(SearchResultFileTest, NoFileGivenWritesAndShowsNothing) {
  SearchEvent(panel, messages, rows, "write");
  EXPECT_EQ(SaveSearchContent(panel, {}, 0, Hooks()), FileResult::kNoFileGiven);
  EXPECT_EQ(ResultCode(FileResult::kNoFileGiven), -3);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(SearchResultFileTest, ReadOnlyFolderKeepsTheOldFileAndReports) {
  SearchEvent(panel, messages, rows, "write");
  WriteFileBytes(folder / "Search.txt", "old");
  // The old file has to be written before the folder is locked. On systems where the lock cannot
  // be had, the test is skipped.
  test_support::UnwritableFolder locked(folder.path());
  if (!locked.Supported()) GTEST_SKIP() << "no read-only folders here";
  // The file cannot be created: the system's error number of the creation.
  const FileResult result = SaveSearchContent(panel, folder / "Search.txt", 0, Hooks());
  // EACCES for a folder without write permission, EPERM where it is locked otherwise.
  EXPECT_TRUE(result == SystemError(EACCES) || result == SystemError(EPERM)) << result;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "File Access Error : " + std::to_string(ResultCode(result)));
  EXPECT_EQ(ReadFileBytes(folder / "Search.txt"), "old");
  // One entry means that the failed save left no partial or temporary file beside the old one.
  EXPECT_EQ(folder.Entries().size(), 1u);

  shown.clear();
  // The third argument decides whether an error is shown: 0 shows it, 1 keeps silent. The result
  // is the same either way, so a remote caller still learns of the failure.
  EXPECT_EQ(SaveSearchContent(panel, folder / "Search.txt", 1, Hooks()), result);  // a remote command
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(ReadFileBytes(folder / "Search.txt"), "old");
}

// The save does not create a missing folder. The system's error number is both returned and put
// into the message.
TEST_F(SearchResultFileTest, MissingFolderReportsTheSystemError) {
  SearchEvent(panel, messages, rows, "write");
  const FileResult result = SaveSearchContent(panel, folder / "gone" / "Search.txt", 0, Hooks());
  EXPECT_EQ(result, SystemError(ENOENT));
  EXPECT_EQ(shown, std::vector<std::string>{"File Access Error : " + std::to_string(ENOENT)});
  EXPECT_TRUE(folder.Entries().empty());
}

// A folder standing under the target name must survive the attempt and is reported with its own
// error number.
TEST_F(SearchResultFileTest, TargetThatIsAFolderFails) {
  SearchEvent(panel, messages, rows, "write");
  std::filesystem::create_directory(folder / "Search.txt");
  const FileResult result = SaveSearchContent(panel, folder / "Search.txt", 0, Hooks());
  EXPECT_EQ(result, SystemError(EISDIR));
  EXPECT_EQ(shown, std::vector<std::string>{"File Access Error : " + std::to_string(EISDIR)});
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Search.txt"));
}

}  // namespace
}  // namespace corvalis
