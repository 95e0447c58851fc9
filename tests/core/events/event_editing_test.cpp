/*
 * Checks the edits made to a session's event list: moving, copying, cutting, pasting, deleting,
 * clearing and changing parameter values. The tests fill the list through AddNewEvent, run edits
 * on the session held by the fixture, then compare the list, the clipboard and the edited flag
 * with what the edit should leave. Lists of one-letter comments turn an order into a short string,
 * while macro and stream events show when frames are expanded again or rows have to be rebuilt.
 */
#include "core/events/event_editing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_insertion.h"
#include "core/events/event_types.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

// A list of comments named by their text, so orders read as letters.
class EventEditingTest : public test_support::SharedStateTest {
 protected:
  // Adds one comment event per character, so "ABC" gives three events with the texts A, B and C at
  // indices 0 to 2.
  void Comments(const std::string& names) {
    for (char name : names) AddNewEvent(s, EventKind::Comment)->ParameterValue[0] = std::string(1, name);
    // Starts from a clear flag, so a 1 found later comes from the edit and not from filling the
    // list.
    Window1.flgScriptWasEdited = 0;
  }

  // Comments appear as their text and every other event as "*", so a macro can be followed among
  // the letters.
  std::string Order() const {
    std::string order;
    for (const auto& event : Messages.EventList)
      order += event->Name == "Comment" ? event->ParameterValue[0] : std::string("*");
    return order;
  }

  // Has no "*" for other types: it joins the first parameter values, which reads as an order only
  // while the clipboard holds comments.
  std::string ClipboardOrder() const {
    std::string order;
    for (const auto& event : Messages.CopyList) order += event->ParameterValue[0];
    return order;
  }

  // A negative index becomes a huge size_t, so at() throws for it just as for one past the end.
  MsgEvent& Event(int64_t index) { return *Messages.EventList.at(static_cast<size_t>(index)); }
};

// The target is the index the event has afterwards, not a gap in the old list: moving B from 1 to
// 3 in ABCDE gives ACDBE, with B at 3.
TEST_F(EventEditingTest, MoveEventShiftsTheEventsBetween) {
  struct Case {
    int64_t from, to;
    const char* order;
  };
  for (const Case c : {Case{3, 1, "ADBCE"}, Case{1, 3, "ACDBE"}, Case{0, 4, "BCDEA"}, Case{4, 0, "EABCD"}}) {
    s = test_support::OpenedSession();
    Comments("ABCDE");
    // Copies the pointers, not the events. Comparing them after the move shows that the contents
    // travel between the records, so a pointer kept from before may then show a different event.
    const auto objects = Messages.EventList;
    EXPECT_TRUE(MoveEvent(s, c.from, c.to));
    EXPECT_EQ(Order(), c.order) << c.from << " to " << c.to;
    EXPECT_EQ(Messages.EventList, objects);  // the records keep their slots
    EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  }
}

TEST_F(EventEditingTest, MoveEventRefusesItsOwnPlaceAndBadIndices) {
  Comments("ABC");
  EXPECT_FALSE(MoveEvent(s, 1, 1));
  EXPECT_FALSE(MoveEvent(s, -1, 1));
  // Index 3 is one past the last of three events; a move does not accept it as "to the end".
  EXPECT_FALSE(MoveEvent(s, 0, 3));
  EXPECT_EQ(Order(), "ABC");
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
}

// Since a move shifts contents between records, the frames must travel along with the name and the
// parameters.
TEST_F(EventEditingTest, MovedMacroKeepsItsFrames) {
  Comments("AB");
  AddNewEvent(s, EventKind::SetFrameShape);
  ASSERT_TRUE(MoveEvent(s, 2, 0));
  EXPECT_EQ(Order(), "*AB");
  ASSERT_EQ(Event(0).Frames.size(), 2u);
  EXPECT_EQ(Event(0).Frames[0]->Summary(), "DA=15, RA=0x0060, D=0x00");
}

TEST_F(EventEditingTest, CopyTakesListOrderOnceAndKeepsTheClipboardWithoutEvents) {
  Comments("ABCDEF");
  // Unsorted, with 5 twice and 99 out of range: what remains is 2 and 5, taken in list order as C
  // and F.
  const std::vector<int64_t> picked = {5, 2, 5, 99};
  ASSERT_TRUE(CopyEvents(Messages, picked));
  EXPECT_EQ(ClipboardOrder(), "CF");
  EXPECT_NE(Messages.CopyList[0], Messages.EventList[2]);  // a copy, not the record
  // Both indices lie outside 0 to 5, so nothing is left to copy and the earlier clipboard
  // survives.
  EXPECT_FALSE(CopyEvents(Messages, std::vector<int64_t>{-1, 6}));
  EXPECT_EQ(ClipboardOrder(), "CF");
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
}

TEST_F(EventEditingTest, DeleteSeveralEvents) {
  Comments("ABCDEF");
  // The indices all refer to the list before the deletion: 1, 3 and 4 are B, D and E, whatever
  // order they are given in.
  EXPECT_EQ(DeleteEvents(s, std::vector<int64_t>{4, 1, 3}), 3);
  EXPECT_EQ(Order(), "ACF");
  EXPECT_EQ(Messages.EventItemCount, 3);
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);

  Window1.flgScriptWasEdited = 0;
  EXPECT_EQ(DeleteEvents(s, std::vector<int64_t>{}), 0);
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);  // a deletion marks the list whatever it removed
  EXPECT_EQ(DeleteEvents(s, std::vector<int64_t>{0, 1, 2}), 3);
  EXPECT_EQ(Messages.EventItemCount, 0);
}

TEST_F(EventEditingTest, CutFillsTheClipboardAndRemoves) {
  Comments("ABCD");
  EXPECT_EQ(CutEvents(s, std::vector<int64_t>{3, 0}), 2);
  EXPECT_EQ(Order(), "BC");
  EXPECT_EQ(ClipboardOrder(), "AD");
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
}

// Unlike DeleteEvents, which sets the edited flag even for an empty selection, an empty cut leaves
// the flag alone too.
TEST_F(EventEditingTest, CutWithNothingLeavesTheClipboard) {
  Comments("ABCD");
  ASSERT_TRUE(CopyEvents(Messages, std::vector<int64_t>{1}));
  EXPECT_EQ(CutEvents(s, std::vector<int64_t>{}), 0);
  EXPECT_EQ(ClipboardOrder(), "B");
  EXPECT_EQ(Order(), "ABCD");
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
}

TEST_F(EventEditingTest, PasteBehindTheSelectedEventInClipboardOrder) {
  Comments("ABCDE");
  ASSERT_TRUE(CopyEvents(Messages, std::vector<int64_t>{0, 1}));
  // The result holds the indices of the new copies: behind C at 2 they land at 3 and 4.
  EXPECT_EQ(PasteEvents(s, 2), (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(Order(), "ABCABDE");
  EXPECT_EQ(Messages.EventItemCount, 7);
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  // Without a selection the copies go to the end; every paste makes new records.
  EXPECT_EQ(PasteEvents(s, -1), (std::vector<int64_t>{7, 8}));
  EXPECT_EQ(Order(), "ABCABDEAB");
  // Changing one pasted copy must reach neither the earlier paste nor the clipboard.
  Event(7).ParameterValue[0] = "X";
  EXPECT_EQ(Event(3).ParameterValue[0], "A");
  EXPECT_EQ(ClipboardOrder(), "AB");
}

TEST_F(EventEditingTest, ClearAllKeepsTheClipboard) {
  Comments("AB");
  ASSERT_TRUE(CopyEvents(Messages, std::vector<int64_t>{1}));
  ClearAllEvents(s);
  EXPECT_EQ(Messages.EventItemCount, 0);
  EXPECT_TRUE(Messages.EventList.empty());
  EXPECT_EQ(ClipboardOrder(), "B");
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
}

TEST_F(EventEditingTest, TypedValueIsStoredAsTyped) {
  AddNewEvent(s, EventKind::Write);
  // The lower-case digits show that the text is not reformatted, neither in the parameter nor in
  // the summary.
  const AppliedValue applied = ApplyTypedValue(s, 0, 2, "0x1a", true);
  EXPECT_TRUE(applied.applied);
  EXPECT_TRUE(applied.changed);
  EXPECT_FALSE(applied.rebuildRows);
  EXPECT_EQ(Event(0).ParameterValue[2], "0x1a");
  EXPECT_EQ(Event(0).Summary(), "DA=0, RA=0x0000, D=0x1a");
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
}

TEST_F(EventEditingTest, UnchangedValueWithoutAKeyIsMarkedButNotExpanded) {
  AddNewEvent(s, EventKind::SetFrameShape);
  Window1.flgScriptWasEdited = 0;
  // A new event of this type already holds this text in parameter 1, so only the summary is due,
  // yet the edited flag is still set.
  const AppliedValue applied = ApplyTypedValue(s, 0, 1, "0 - Bank 0", false);
  EXPECT_TRUE(applied.summaryOnly);
  EXPECT_FALSE(applied.expanded);
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
}

// A macro event is derived again whenever its text changed, with or without
// a key press (a paste or an input method enters text without one).
TEST_F(EventEditingTest, ChangedMacroValueIsExpandedHoweverEntered) {
  for (bool keyTyped : {true, false}) {
    s = test_support::OpenedSession();
    AddNewEvent(s, EventKind::SetFrameShape);
    const AppliedValue applied = ApplyTypedValue(s, 0, 1, "1 - Bank 1", keyTyped);
    EXPECT_TRUE(applied.expanded) << keyTyped;
    // Bank 1 turns the address 0x0060 of a new event into 0x0070, which proves that the frames
    // were really derived again.
    EXPECT_EQ(Event(0).Frames[0]->Summary(), "DA=15, RA=0x0070, D=0x00") << keyTyped;
  }
}

// Parameter 1 is the data port and parameter 2 the bank; when typed, only the first of these asks
// for new rows.
TEST_F(EventEditingTest, TypedDataPortRebuildsRowsOtherParametersDoNot) {
  AddNewEvent(s, EventKind::ConfigureDataPort);
  EXPECT_TRUE(ApplyTypedValue(s, 0, 1, "2 - Data Port 2", true).rebuildRows);
  EXPECT_FALSE(ApplyTypedValue(s, 0, 2, "1 - Bank 1", true).rebuildRows);
}

// Puts two streams, S2 and S3 with 2 and 3 channels, into the first set, and a Start Stream event
// that refers to S2.
class StartStreamEditingTest : public EventEditingTest {
 protected:
  void SetUp() override {
    for (int channels : {2, 3}) {
      auto stream = std::make_shared<Stream>();
      stream->Name = "S" + std::to_string(channels);
      stream->iNbrOfChannels = channels;
      Module1.Streams[0]->DataStream.push_back(stream);
    }
    // The count is a field of its own and does not follow the vector, so it has to be set after
    // the streams are added.
    Module1.Streams[0]->iNumberOfStream = 2;
    AddNewEvent(s, EventKind::StartStream);
    Event(0).ParameterValue[0] = "A0 - S2";
    // This value and the name below differ from the defaults, so a test can tell reset channels
    // from kept ones.
    Event(0).ParameterValue[2] = "0 - Deactivate";
    Event(0).ParameterName.Set(3, "Old");
  }

  // Parameter 0 is the stream reference, so channel n sits at parameter n. All eight are checked,
  // including those beyond the stream's own channel count.
  void ExpectChannelsReset() {
    for (size_t n = 1; n <= 8; ++n) {
      EXPECT_EQ(Event(0).ParameterName[n], "Channel " + std::to_string(n) + " (Ch" + std::to_string(n) + ")");
      EXPECT_EQ(Event(0).ParameterValue[n], "1 - Activate");
      EXPECT_EQ(Event(0).ParameterEdit[n], 1);
    }
  }
};

// References are compared ignoring case, so retyping the same one must not discard the channel
// settings.
TEST_F(StartStreamEditingTest, SameReferenceInOtherCaseKeepsChannels) {
  const AppliedValue applied = ApplyTypedValue(s, 0, 0, "a0 - s2", true);
  EXPECT_FALSE(applied.changed);
  EXPECT_FALSE(applied.rebuildRows);
  EXPECT_EQ(Event(0).ParameterValue[2], "0 - Deactivate");
  EXPECT_EQ(Event(0).ParameterName[3], "Old");
}

TEST_F(StartStreamEditingTest, NewReferenceResetsChannelsAndTakesTheStreamsCount) {
  const AppliedValue applied = ApplyTypedValue(s, 0, 0, "A1 - S3", true);
  EXPECT_TRUE(applied.rebuildRows);
  ExpectChannelsReset();
  // One reference plus the three channels of S3.
  EXPECT_EQ(Event(0).ParameterCount, 4);
}

// Choosing resets the channels even when the reference is the stored one, where typing it would
// keep them; the count is 1 + 2 = 3.
TEST_F(StartStreamEditingTest, ContextMenuChoiceResetsEvenTheSameStream) {
  const AppliedValue applied = ApplyChosenValue(s, 0, 0, "A0 - S2", true);
  EXPECT_TRUE(applied.rebuildRows);
  ExpectChannelsReset();
  EXPECT_EQ(Event(0).ParameterCount, 3);
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
}

TEST_F(EventEditingTest, ChosenValueIsExpandedAndMarked) {
  AddNewEvent(s, EventKind::SetFrameShape);
  Window1.flgScriptWasEdited = 0;
  const AppliedValue applied = ApplyChosenValue(s, 0, 1, "1 - Bank 1", false);
  EXPECT_TRUE(applied.expanded);
  EXPECT_FALSE(applied.rebuildRows);
  EXPECT_EQ(Event(0).Frames[0]->Summary(), "DA=15, RA=0x0070, D=0x00");
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  AddNewEvent(s, EventKind::ConfigureDataPort);
  // Choosing a bank with true as the last argument asks for new rows, although typing a bank does
  // not.
  EXPECT_TRUE(ApplyChosenValue(s, 1, 2, "1 - Bank 1", true).rebuildRows);
  EXPECT_FALSE(ApplyChosenValue(s, 1, 2, "1 - Bank 1", false).rebuildRows);
  EXPECT_FALSE(ApplyChosenValue(s, 5, 0, "x", true).applied);
}

TEST_F(EventEditingTest, ForcedFlagsOfFrameStartOnly) {
  AddNewEvent(s, EventKind::FrameStart);
  AddNewEvent(s, EventKind::Write);
  Window1.flgScriptWasEdited = 0;
  EXPECT_TRUE(SetForcedFlag(s, 0, 1, true));
  // Flags 1 and 2 are stored as "1" or "0" in parameters 10 and 11.
  EXPECT_EQ(Event(0).ParameterValue[10], "1");
  EXPECT_TRUE(SetForcedFlag(s, 0, 2, true));
  EXPECT_TRUE(SetForcedFlag(s, 0, 2, false));
  EXPECT_EQ(Event(0).ParameterValue[11], "0");
  // Taken after the accepted changes, to show that the refused calls below leave the frame start
  // as it was.
  const std::string summary = Event(0).Summary();
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  EXPECT_FALSE(SetForcedFlag(s, 0, 3, true));
  EXPECT_FALSE(SetForcedFlag(s, 1, 1, true));
  EXPECT_EQ(Event(0).Summary(), summary);
}

}  // namespace
}  // namespace corvalis
