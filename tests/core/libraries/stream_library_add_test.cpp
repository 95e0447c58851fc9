/*
 * Drives the add button of the stream editor and AddStreamToSet, and checks the library set, the
 * form and the calls made to the main window. With no row selected, B_Add_Action appends the
 * stream under definition; after ListDataStream_CellClick it updates the selected stream instead
 * and then refreshes the event list. The fixture replaces the main window by lambdas that write to
 * log, so the tests can compare both the calls and their order. Adds and updates also raise the
 * edited flags, which a complete save clears for the library.
 */
#include "core/libraries/stream_library_add.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/events/macro_expansion.h"
#include "core/libraries/stream_library_bus.h"
#include "core/libraries/stream_library_definition.h"
#include "core/libraries/stream_library_list.h"
#include "core/libraries/stream_library_save.h"

namespace corvalis {
namespace {

// The editor opened on an empty set A at 12,288,000 Hz; the main window's
// calls recorded in order.
class StreamAddTest : public test_support::SharedStateTest {
 protected:
  // Frequencies are filled in before the form is shown, because the form computes its rates from
  // them. The flags are cleared last, so a test sees just its own edits.
  void SetUp() override {
    DefaultBusFrequencies(s);
    RefreshStreamList(form, s, 0);
    Window1.flgScriptWasEdited = 0;
    Module1.flgLibraryWasEdited = 0;
    calls.UpdateEventList = [this] { log.push_back("UpdateEventList"); };
    calls.EventListRefresh = [this] { log.push_back("EventListRefresh"); };
    calls.StreamListRefresh = [this] { log.push_back("StreamListRefresh"); };
    calls.SetMacroParameters = [this](int64_t i) {
      log.push_back("SetMacroParameters " + std::to_string(i));
    };
    calls.ShowMessage = [this](const std::string& text) { log.push_back("message " + text); };
  }
  StreamCollection& SetA() { return *Module1.Streams[0]; }

  StreamLibraryForm form;
  StreamLibraryCalls calls;
  std::vector<std::string> log;
};

TEST_F(StreamAddTest, AddToAnEmptySetAndTheNext) {
  form.DumStream.Name = "typed";
  T_SampleInterval_TextChange(form, Module1, "64");
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  StreamCollection& set = SetA();
  ASSERT_EQ(set.iNumberOfStream, 1);
  const Stream& first = *set.DataStream[0];
  // The typed name is not used: the button names a new stream after its ID, and takes the colour
  // from the same position in ColorSet.
  EXPECT_EQ(first.Name, "Stream 0");
  EXPECT_EQ(first.ID, 0);
  EXPECT_EQ(first.SlotColor, Module1.ColorSet[0]);
  EXPECT_EQ(first.Enable, 1);
  EXPECT_EQ(first.iSampleInterval, 64);
  EXPECT_EQ(first.flgWasModified, 0);

  ASSERT_TRUE(B_Add_Action(form, s, calls));
  ASSERT_EQ(set.iNumberOfStream, 2);
  EXPECT_EQ(set.DataStream[1]->Name, "Stream 1");
  EXPECT_EQ(set.DataStream[1]->SlotColor, Module1.ColorSet[1]);
  const std::vector<StreamListRow> rows{{"0", true, "Stream 0"}, {"1", true, "Stream 1"}};
  EXPECT_EQ(form.ListRows, rows);
  // RefreshStreamInfo: span, period and navigation of the set.
  EXPECT_EQ(form.L_SampleWarning, "3 DataBlocks span over 2 frames");
  // A frame of 48 rows and 2 columns has 96 slots. Three blocks at interval 64 take 192 slots,
  // hence two frames.
  EXPECT_EQ(form.iMaxNbFrames, 2);
  EXPECT_TRUE(form.NavigationShown);
  EXPECT_EQ(form.L_FrameCounter, "Frame 1/2");
  EXPECT_EQ(form.DrawMode, 0);
  // An add leaves the main window alone.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  EXPECT_EQ(Module1.flgLibraryWasEdited, 1);
}

TEST_F(StreamAddTest, UpdateOfADisabledStream) {
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  // This refers to the Stream object in the set, so the checks below hold only if the update
  // writes into that object and does not put a new one in its place.
  Stream& second = *SetA().DataStream[1];
  second.Enable = 0;
  second.SlotColor = 0x010203;
  AddNewEvent(s, EventKind::Comment);
  AddNewEvent(s, EventKind::StartStream);
  RefreshStreamList(form, s, 0);
  // The two adds raised this flag; clearing it lets the last check prove that the update raises it
  // again.
  Window1.flgScriptWasEdited = 0;

  ListDataStream_CellClick(form, Module1, 1, 0);
  T_SampleSize_TextChange(form, Module1, "8");
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  EXPECT_EQ(second.Enable, 1);
  EXPECT_EQ(second.SlotColor, Module1.ColorSet[1]);
  EXPECT_EQ(second.ID, 1);
  EXPECT_EQ(second.flgWasModified, 1);
  EXPECT_EQ(second.iSampleLength, 8);
  EXPECT_EQ(second.Name, "Stream 1");
  EXPECT_EQ(SetA().iNumberOfStream, 2);
  // The macro parameters are set once per event, here for the comment and the stream start alike,
  // after the list update and before both refreshes.
  EXPECT_EQ(log, (std::vector<std::string>{"UpdateEventList", "SetMacroParameters 0", "SetMacroParameters 1",
                                           "EventListRefresh", "StreamListRefresh"}));
  // A finished update drops the selection, so the next press adds again instead of overwriting the
  // same stream.
  EXPECT_EQ(form.AddCaption, "Add");
  EXPECT_EQ(form.iSelectedStream, -1);
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
}

// The click copies the stream into DumStream, and the description edited afterwards goes straight
// to the library. DumStream still holds the old name "Stream 0", so an update that copied the name
// back would lose "Left mic".
TEST_F(StreamAddTest, UpdateKeepsADescriptionTypedAfterLoading) {
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  ListDataStream_CellClick(form, Module1, 0, 3);
  ListDataStream_CellTextChange(form, s, 0, 3, "Left mic");
  ListDataStream_CellAction(form, s, calls, 0, 3);
  ASSERT_EQ(form.DumStream.Name, "Stream 0");
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  EXPECT_EQ(SetA().DataStream[0]->Name, "Left mic");
  EXPECT_EQ(form.ListRows[0].description, "Left mic");
}

TEST_F(StreamAddTest, UpdateWithAnEmptyEventListStillRefreshes) {
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  ListDataStream_CellClick(form, Module1, 0, 0);
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  EXPECT_EQ(log, (std::vector<std::string>{"UpdateEventList", "EventListRefresh", "StreamListRefresh"}));
}

// The first pass appends an event, so the list grows from one to two while the loop runs. A count
// taken before the loop would miss pass 1. Adding only at index 0 lets the loop end.
TEST_F(StreamAddTest, UpdateReadsTheEventCountAtEachPass) {
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  AddNewEvent(s, EventKind::Comment);
  calls.SetMacroParameters = [this](int64_t i) {
    log.push_back("SetMacroParameters " + std::to_string(i));
    if (i == 0) AddNewEvent(s, EventKind::Comment);
  };
  ListDataStream_CellClick(form, Module1, 0, 0);
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  EXPECT_EQ(log, (std::vector<std::string>{"UpdateEventList", "SetMacroParameters 0", "SetMacroParameters 1",
                                           "EventListRefresh", "StreamListRefresh"}));
}

TEST_F(StreamAddTest, UpdateRunsTheMacroExpansionOfTheProgram) {
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  // The event names stream 0 of set A, the one updated below. With the real SetMacroParameters in
  // place of the log, its parameter count must follow the update.
  auto start = AddNewEvent(s, EventKind::StartStream);
  start->ParameterValue[0] = "A0 - Stream 0";
  calls.SetMacroParameters = [this](int64_t i) { SetMacroParameters(s, i); };
  ListDataStream_CellClick(form, Module1, 0, 0);
  PopActiveChannels_Change(form, Module1, 3);
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  EXPECT_EQ(start->ParameterCount, 5);
}

// IDs equal positions, so a full set ends at ID 126. The next add returns false, shows the message
// and leaves list and flag as they were.
TEST_F(StreamAddTest, SetHoldsAtMost127Streams) {
  for (int64_t k = 0; k < kMaxLibraryStreams; ++k) ASSERT_TRUE(B_Add_Action(form, s, calls));
  EXPECT_EQ(SetA().DataStream.back()->ID, 126);
  Module1.flgLibraryWasEdited = 0;
  EXPECT_FALSE(B_Add_Action(form, s, calls));
  EXPECT_EQ(SetA().iNumberOfStream, 127);
  EXPECT_EQ(form.ListRows.size(), 127u);
  EXPECT_EQ(log, std::vector<std::string>{std::string("message ") + kSetFullMessage});
  EXPECT_EQ(Module1.flgLibraryWasEdited, 0);
  // Update still works on a full set.
  ListDataStream_CellClick(form, Module1, 126, 0);
  EXPECT_TRUE(B_Add_Action(form, s, calls));
}

TEST_F(StreamAddTest, TestDisplayWhileHeld) {
  T_SampleSize_TextChange(form, Module1, "4");
  PopActiveChannels_Change(form, Module1, 1);
  // Cleared so that the 8 checked below must come from pressing the button: sample length 4 times
  // 2 channels.
  form.DumStream.iBitMapSize = 0;
  EXPECT_TRUE(B_Test_MouseDown(form));
  // No library stream can have this ID, since a full set ends at 126.
  EXPECT_EQ(form.DumStream.ID, 127);
  EXPECT_EQ(form.DumStream.SlotColor, 0xFFA0A0u);
  EXPECT_EQ(form.DumStream.iBitMapSize, 8);
  EXPECT_EQ(form.DrawMode, 1);
  const int64_t draws = form.StreamDraws;
  EXPECT_FALSE(B_Test_MouseUp(form));
  EXPECT_EQ(form.DrawMode, 0);
  EXPECT_EQ(form.StreamDraws, draws + 1);
  EXPECT_EQ(form.DumStream.ID, 127);
  EXPECT_TRUE(SetA().DataStream.empty());
}

// Negative numbers are kept as typed, but the frame builder must not use them as positions: the 48
// * 2 words of the single frame stay 0.
TEST_F(StreamAddTest, NegativeValuesAreStoredAndPlaceNothing) {
  T_SampleInterval_TextChange(form, Module1, "-3");
  T_SampleSize_TextChange(form, Module1, "-3");
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  EXPECT_EQ(SetA().DataStream[0]->iSampleInterval, -3);
  EXPECT_EQ(form.iMaxNbFrames, 1);
  EXPECT_EQ(form.L_SampleWarning, "");
  const auto words = BuildFrames(SetA(), 48, 2, 0, 1);
  EXPECT_EQ(words, std::vector<uint32_t>(96, 0));
}

// Unlike the button, this path keeps the name of the given stream. ID 9 and the given colour are
// still replaced by those of the new position, and the form switches to the set that received the
// stream.
TEST_F(StreamAddTest, AddStreamToSetFromOutside) {
  Stream captured;
  captured.Name = "captured";
  captured.iSampleInterval = 64;
  captured.ID = 9;
  captured.SlotColor = 0x111111;
  Module1.Streams[2]->iFrameColumns = 1;
  EXPECT_EQ(AddStreamToSet(s, 2, captured, &form), AddToSetResult::kAdded);
  const StreamCollection& set = *Module1.Streams[2];
  ASSERT_EQ(set.iNumberOfStream, 1);
  EXPECT_EQ(set.DataStream[0]->Name, "captured");
  EXPECT_EQ(set.DataStream[0]->ID, 0);
  EXPECT_EQ(set.DataStream[0]->SlotColor, Module1.ColorSet[0]);
  EXPECT_EQ(form.iSetIndex, 2);
  EXPECT_EQ(form.iFrameCols, 4);
  EXPECT_EQ(form.ListRows.size(), 1u);
  // Column code 1 means 4 columns, so a frame has 48 * 4 = 192 slots and the three blocks at
  // interval 64 fit in one.
  EXPECT_EQ(form.L_SampleWarning, "3 DataBlocks span over 1 frames");
  // The form is optional; without it the set still grows.
  EXPECT_EQ(AddStreamToSet(s, 2, captured, nullptr), AddToSetResult::kAdded);
  EXPECT_EQ(set.DataStream[1]->ID, 1);
  EXPECT_EQ(set.DataStream[1]->SlotColor, Module1.ColorSet[1]);
  EXPECT_EQ(Module1.flgLibraryWasEdited, 1);
  // Sets are numbered 0 to 3, so index 4 is refused.
  EXPECT_EQ(AddStreamToSet(s, 4, captured, nullptr), AddToSetResult::kNoSet);
}

TEST_F(StreamAddTest, AddStreamToAFullSet) {
  Stream stream;
  for (int64_t k = 0; k < kMaxLibraryStreams; ++k) {
    ASSERT_EQ(AddStreamToSet(s, 3, stream, nullptr), AddToSetResult::kAdded);
  }
  EXPECT_EQ(AddStreamToSet(s, 3, stream, &form), AddToSetResult::kSetFull);
  EXPECT_EQ(Module1.Streams[3]->iNumberOfStream, 127);
  // A refused add does not move the form from set A to the full set.
  EXPECT_EQ(form.iSetIndex, 0);
}

TEST_F(StreamAddTest, CompleteSaveClearsTheLibraryFlag) {
  ASSERT_TRUE(B_Add_Action(form, s, calls));
  ASSERT_EQ(Module1.flgLibraryWasEdited, 1);
  // An empty path writes no file, so the edits still count as unsaved.
  EXPECT_EQ(SaveStreamLibraryFile(s, {}), FileResult::kNoFileGiven);
  EXPECT_EQ(Module1.flgLibraryWasEdited, 1);
  test_support::ScratchFolder folder;
  EXPECT_EQ(SaveStreamLibraryFile(s, folder / "lib.ssl"), FileResult::kOk);
  EXPECT_EQ(Module1.flgLibraryWasEdited, 0);
}

}  // namespace
}  // namespace corvalis
