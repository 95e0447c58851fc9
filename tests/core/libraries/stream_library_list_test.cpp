/*
 * Drives the stream list of the library editor through clicks, keys and cell edits, and checks the
 * effect on the rows, on set A and on the references to its streams. A reference such as "A2 - s2"
 * names a stream by its index in the set, so a deletion has to rewrite the references held by
 * events and message rows. Column 0 shows the colour, column 2 the enable mark and column 3 the
 * description. The callbacks all write to one log, which lets the tests compare their order as
 * well as their number.
 */
#include "core/libraries/stream_library_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/libraries/stream_library_bus.h"

namespace corvalis {
namespace {

const std::string kDelete(1, '\x7f');
const std::string kBackspace(1, '\x08');

// Set A with three streams, the second disabled, shown in the editor; the
// main window's calls recorded in order.
class StreamListTest : public test_support::SharedStateTest {
 protected:
  void SetUp() override {
    DefaultBusFrequencies(s);
    StreamCollection& set = SetA();
    for (int64_t k = 0; k < 3; ++k) {
      auto stream = std::make_shared<Stream>();
      stream->ID = static_cast<uint8_t>(k);
      stream->Name = "s" + std::to_string(k);
      stream->SlotColor = Module1.ColorSet[static_cast<size_t>(k)];
      stream->Enable = k == 1 ? 0 : 1;
      stream->iSampleInterval = 32 << k;  // spans 1, 2 and 4 frames
      set.DataStream.push_back(stream);
    }
    set.iNumberOfStream = 3;
    calls.UpdateEventList = [this] { log.push_back("UpdateEventList"); };
    calls.EventListRefresh = [this] { log.push_back("EventListRefresh"); };
    calls.StreamListRefresh = [this] { log.push_back("StreamListRefresh"); };
    // No test here expects this entry; as the logs are compared whole, a stray call would fail the
    // comparison.
    calls.SetMacroParameters = [this](int64_t i) {
      log.push_back("SetMacroParameters " + std::to_string(i));
    };
    RefreshStreamList(form, s, 0);
    // Both flags are cleared after the refresh, so that a 1 seen in a test comes from that test's
    // own action.
    Window1.flgScriptWasEdited = 0;
    Module1.flgLibraryWasEdited = 0;
  }
  StreamCollection& SetA() { return *Module1.Streams[0]; }
  // The entry is the parameter slot in which this kind of event keeps its reference, 0 for start
  // and stop but 4 for a data port. The returned pointer lets a test read the reference again
  // after the list has changed it.
  std::shared_ptr<MsgEvent> AddEvent(EventKind kind, size_t entry, const std::string& reference) {
    auto event = AddNewEvent(s, kind);
    event->ParameterValue[entry] = reference;
    return event;
  }

  StreamLibraryForm form;
  StreamLibraryCalls calls;
  std::vector<std::string> log;
};

TEST_F(StreamListTest, RowsAndColourCells) {
  const std::vector<StreamListRow> rows{{"0", true, "s0"}, {"1", false, "s1"}, {"2", true, "s2"}};
  EXPECT_EQ(form.ListRows, rows);
  for (int64_t r = 0; r < 3; ++r) {
    EXPECT_EQ(ListCellColour(form, Module1, r, 0), Module1.ColorSet[static_cast<size_t>(r)]);
    EXPECT_EQ(ListCellColour(form, Module1, r, 1), std::nullopt);
  }
  EXPECT_EQ(ListCellColour(form, Module1, 3, 0), std::nullopt);
  EXPECT_EQ(form.T_BusFrequency, "12.288");
  EXPECT_EQ(form.T_FrameRate, "256");
  EXPECT_EQ(form.DrawMode, 0);
  EXPECT_GT(form.StreamDraws, 0);
}

// Deleting entry 1 of three moves s2 from index 2 to 1, and its ID and slot colour follow the new
// position. References to the deleted stream become "None" and those above it drop by one. A
// reference below it, one into another set and the text of a Comment event stay as they are.
TEST_F(StreamListTest, DeleteRenumbersStreamsAndReferences) {
  auto startDeleted = AddEvent(EventKind::StartStream, 0, "A1 - s1");
  auto startThird = AddEvent(EventKind::StartStream, 0, "A2 - s2");
  auto stopFirst = AddEvent(EventKind::StopStream, 0, "A0 - s0");
  auto port = AddEvent(EventKind::ConfigureDataPort, 4, "A2 - s2");
  auto otherSet = AddEvent(EventKind::StopStream, 0, "B2 - elsewhere");
  auto comment = AddEvent(EventKind::Comment, 0, "A2 - s2");
  auto row = std::make_shared<Content>();
  row->Name = "Set TG Stream";
  row->ParameterName[0] = "Stream Definition (S)";
  row->ParameterValue[0] = "A2 - s2";
  Messages.AddContent(row);
  form.iFrameID = 3;
  form.iMaxNbFrames = 4;

  ListDataStream_CellClick(form, Module1, 1, 1);
  ASSERT_EQ(form.AddCaption, "Update");
  ASSERT_EQ(form.iSelectedStream, 1);
  // False is also the result when nothing is deleted, so the return value does not tell the two
  // outcomes apart.
  EXPECT_FALSE(ListDataStream_KeyDown(form, s, calls, kDelete));

  StreamCollection& set = SetA();
  ASSERT_EQ(set.iNumberOfStream, 2);
  ASSERT_EQ(set.DataStream.size(), 2u);
  EXPECT_EQ(set.DataStream[1]->Name, "s2");
  EXPECT_EQ(set.DataStream[1]->ID, 1);
  EXPECT_EQ(set.DataStream[1]->SlotColor, Module1.ColorSet[1]);
  const std::vector<StreamListRow> rows{{"0", true, "s0"}, {"1", true, "s2"}};
  EXPECT_EQ(form.ListRows, rows);
  EXPECT_EQ(form.AddCaption, "Add");
  EXPECT_EQ(form.iSelectedStream, -1);
  EXPECT_EQ(form.ListSelection, -1);
  // The period is now 4 frames (interval 128 over 96 slots), frame 3 stays.
  EXPECT_EQ(form.iMaxNbFrames, 4);
  EXPECT_TRUE(form.NavigationShown);
  EXPECT_EQ(form.L_FrameCounter, "Frame 4/4");

  EXPECT_EQ(startDeleted->ParameterValue[0], "None");
  EXPECT_EQ(startThird->ParameterValue[0], "A1 - s2");
  EXPECT_EQ(stopFirst->ParameterValue[0], "A0 - s0");
  EXPECT_EQ(port->ParameterValue[4], "A1 - s2");
  EXPECT_EQ(otherSet->ParameterValue[0], "B2 - elsewhere");
  EXPECT_EQ(comment->ParameterValue[0], "A2 - s2");
  EXPECT_EQ(row->ParameterValue[0], "A1 - s2");
  EXPECT_EQ(log, (std::vector<std::string>{"StreamListRefresh", "UpdateEventList", "EventListRefresh"}));
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  EXPECT_EQ(Module1.flgLibraryWasEdited, 1);
}

// Stream 0 already has interval 32, so all three streams span one frame (96 is a multiple of 32)
// and the recount after the deletion gives a period of 1. With a single frame there is nothing to
// navigate, and frame index 1 no longer exists, so the view returns to index 0.
TEST_F(StreamListTest, DeleteOfTheStreamThatSetsThePeriodHidesTheNavigation) {
  SetA().DataStream[2]->iSampleInterval = 32;
  SetA().DataStream[1]->iSampleInterval = 32;
  form.iFrameID = 1;
  ListDataStream_Change(form, 0);
  ListDataStream_KeyDown(form, s, calls, kBackspace);
  EXPECT_EQ(SetA().iNumberOfStream, 2);
  EXPECT_EQ(form.iMaxNbFrames, 1);
  EXPECT_FALSE(form.NavigationShown);
  EXPECT_EQ(form.iFrameID, 0);
}

// Reading just one digit would take "A12" and "A10" for stream 1. With index 10 deleted, 12 has to
// become 11, 10 has to become "None" and 1 has to stay.
TEST_F(StreamListTest, ReferencesReadEveryDigit) {
  StreamCollection& set = SetA();
  for (int64_t k = 3; k < 13; ++k) {
    auto stream = std::make_shared<Stream>();
    stream->Name = "s" + std::to_string(k);
    set.DataStream.push_back(stream);
  }
  set.iNumberOfStream = 13;
  RefreshStreamList(form, s, 0);
  auto twelve = AddEvent(EventKind::StartStream, 0, "A12 - s12");
  auto ten = AddEvent(EventKind::SetPcmoClock, 0, "A10 - s10");
  auto one = AddEvent(EventKind::StopStream, 0, "A1 - s1");
  ListDataStream_Change(form, 10);
  ListDataStream_KeyDown(form, s, calls, kDelete);
  EXPECT_EQ(twelve->ParameterValue[0], "A11 - s12");
  EXPECT_EQ(ten->ParameterValue[0], "None");
  EXPECT_EQ(one->ParameterValue[0], "A1 - s1");
}

TEST_F(StreamListTest, OtherKeysOrNoSelectionChangeNothing) {
  const std::vector<StreamListRow> before = form.ListRows;
  struct Case {
    int64_t selection;
    std::string key;
  };
  // The first two cases have a deleting key but no selection, the last two a selection but no
  // deleting key, so each condition is tested on its own.
  for (const Case& c : {Case{-1, kDelete}, Case{-1, kBackspace}, Case{1, "a"}, Case{1, ""}}) {
    ListDataStream_Change(form, c.selection);
    EXPECT_FALSE(ListDataStream_KeyDown(form, s, calls, c.key));
    EXPECT_EQ(SetA().iNumberOfStream, 3);
    EXPECT_EQ(form.ListRows, before);
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Module1.flgLibraryWasEdited, 0);
}

TEST_F(StreamListTest, EnableMarkRedrawsWithoutRecount) {
  form.iMaxNbFrames = 4;
  const int64_t draws = form.StreamDraws;
  ListDataStream_CellAction(form, s, calls, 0, 2, false);
  EXPECT_EQ(SetA().DataStream[0]->Enable, 0);
  EXPECT_FALSE(form.ListRows[0].enabled);
  EXPECT_EQ(form.StreamDraws, draws + 1);
  EXPECT_EQ(form.DrawMode, 0);
  EXPECT_EQ(form.iMaxNbFrames, 4);
  ListDataStream_CellAction(form, s, calls, 1, 2, true);
  EXPECT_EQ(SetA().DataStream[1]->Enable, 1);
  // The enable mark is not saved in the files.
  EXPECT_EQ(Module1.flgLibraryWasEdited, 0);
  EXPECT_TRUE(log.empty());
}

// Each text change writes the name and sets both edited flags at once, while the callbacks wait
// for the cell action on the same column. Typing a long name therefore does not refresh the other
// lists at every letter.
TEST_F(StreamListTest, DescriptionEdit) {
  EXPECT_FALSE(ListDataStream_CellClick(form, Module1, 0, 3));
  EXPECT_EQ(form.EditingDescription, 0);
  EXPECT_EQ(form.AddCaption, "Update");
  EXPECT_EQ(form.iSelectedStream, 0);
  EXPECT_EQ(form.DumStream.Name, "s0");
  ListDataStream_CellTextChange(form, s, 0, 3, "L");
  EXPECT_EQ(SetA().DataStream[0]->Name, "L");
  ListDataStream_CellTextChange(form, s, 0, 3, "Left");
  EXPECT_EQ(SetA().DataStream[0]->Name, "Left");
  EXPECT_EQ(form.ListRows[0].description, "Left");
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  EXPECT_EQ(Module1.flgLibraryWasEdited, 1);
  EXPECT_TRUE(log.empty());
  ListDataStream_CellAction(form, s, calls, 0, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"StreamListRefresh", "UpdateEventList", "EventListRefresh"}));
  // Other columns: nothing.
  ListDataStream_CellTextChange(form, s, 1, 1, "x");
  EXPECT_EQ(SetA().DataStream[1]->Name, "s1");
}

// iSelectedStream is the stream loaded for update and can differ from the highlighted row: after a
// click on 2 and a move to 1 it is still 2. Losing the highlight (-1) clears it and brings the
// caption back to "Add".
TEST_F(StreamListTest, SelectionChange) {
  ListDataStream_CellClick(form, Module1, 2, 0);
  EXPECT_EQ(form.iSelectedStream, 2);
  // Arrow keys move the highlight without a click: nothing is loaded.
  ListDataStream_Change(form, 1);
  EXPECT_EQ(form.iSelectedStream, 2);
  EXPECT_EQ(form.AddCaption, "Update");
  ListDataStream_Change(form, -1);
  EXPECT_EQ(form.iSelectedStream, -1);
  EXPECT_EQ(form.AddCaption, "Add");
}

TEST_F(StreamListTest, SetSwitchShowsTheOtherSet) {
  // The selected stream is an index within the shown set, so it has to be dropped when the set
  // changes; index 1 does not exist in the empty set B.
  ListDataStream_CellClick(form, Module1, 1, 0);
  // These are codes, and the frame rate follows from the counts behind them: 12288000 x 0.002 /
  // (64 x 4) = 96.
  Module1.Streams[1]->iFrameRows = 3;     // 64 rows
  Module1.Streams[1]->iFrameColumns = 1;  // 4 columns
  RefreshStreamList(form, s, 1);
  EXPECT_EQ(form.iSetIndex, 1);
  EXPECT_TRUE(form.ListRows.empty());
  EXPECT_EQ(form.iFrameRows, 64);
  EXPECT_EQ(form.iFrameCols, 4);
  EXPECT_EQ(form.T_FrameRate, "96");
  EXPECT_EQ(form.AddCaption, "Add");
  EXPECT_EQ(form.iSelectedStream, -1);
  EXPECT_EQ(Module1.flgLibraryWasEdited, 0);
}

}  // namespace
}  // namespace corvalis
