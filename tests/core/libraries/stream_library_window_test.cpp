/*
 * Checks what the library editor shows when it is opened, when another set is chosen and when a
 * library has been loaded. The tests store streams in the shared state first and then call the
 * editor, which derives the rows, the period and the frame navigation from the chosen set. The
 * period is the longest span among the set's streams, in frames. The frame index starts at 0 while
 * the counter text starts at 1.
 */
#include "core/libraries/stream_library_window.h"

#include <gtest/gtest.h>

#include <memory>

#include "../test_support.h"
#include "core/libraries/stream_library_add.h"
#include "core/libraries/stream_library_definition.h"

namespace corvalis {
namespace {

class StreamWindowTest : public test_support::SharedStateTest {
 protected:
  // Appends a stream of `interval` slots to set `set` (48 x 2 shape).
  void Append(int64_t set, int64_t interval) {
    Stream stream;
    stream.Name = "s";
    stream.Enable = 1;
    stream.iSampleInterval = interval;
    stream.iBlockGroupCount = 1;
    // A failed ASSERT leaves only this helper, not the test that called it. No form is passed, so
    // an editor that is already open has to be refreshed by a later call.
    ASSERT_EQ(AddStreamToSet(s, set, stream, nullptr), AddToSetResult::kAdded);
  }
  StreamLibraryForm form;
};

TEST_F(StreamWindowTest, OpeningShowsSetAAtTheDefaultFrequencyAndStoresNothing) {
  Module1.Streams[2]->iBusFrequency = 24576000;
  form.iSetIndex = 3;
  OpenStreamLibraryEditor(form, s);
  // A set without a bus frequency keeps 0; the editor works with the default for it.
  EXPECT_EQ(Module1.Streams[0]->iBusFrequency, 0);
  EXPECT_EQ(Module1.Streams[1]->iBusFrequency, 0);
  EXPECT_EQ(Module1.Streams[2]->iBusFrequency, 24576000);
  EXPECT_EQ(Module1.Streams[3]->iBusFrequency, 0);
  EXPECT_EQ(form.T_BusFrequency, "12.288");
  EXPECT_EQ(form.iSetIndex, 0);
  EXPECT_EQ(form.DumStream.ID, 255);
  EXPECT_EQ(form.DumStream.SlotColor, 0xFF0000u);
  EXPECT_TRUE(form.ListRows.empty());
  EXPECT_FALSE(form.NavigationShown);
  EXPECT_EQ(form.T_FrameRate, "256");
  EXPECT_GE(form.BareGridDraws, 1);
  EXPECT_GE(form.StreamDraws, 1);
  EXPECT_EQ(form.DrawMode, 0);
  EXPECT_EQ(Module1.flgLibraryWasEdited, 0);
}

// Frame index 3 lies outside set B's period of 2, so the switch falls back to 0. The scroll
// maximum is the last index, one less than the period. The empty set C hides the navigation, and
// index 7 leaves the shown set as it was.
TEST_F(StreamWindowTest, SwitchingToAShorterPeriodShowsTheFirstFrame) {
  Append(0, 384);  // 96 slots: span 4 frames
  Append(1, 192);  // span 2 frames
  OpenStreamLibraryEditor(form, s);
  ASSERT_EQ(form.iMaxNbFrames, 4);
  ASSERT_TRUE(form.NavigationShown);
  ScrollOverFrames_ValueChanged(form, 3);
  EXPECT_EQ(form.L_FrameCounter, "Frame 4/4");
  EXPECT_EQ(form.iFrameID, 3);

  SegCtrlLibrarySet_Action(form, s, 1);
  EXPECT_EQ(form.iSetIndex, 1);
  EXPECT_EQ(form.iMaxNbFrames, 2);
  EXPECT_EQ(form.iFrameID, 0);
  EXPECT_EQ(form.L_FrameCounter, "Frame 1/2");
  EXPECT_EQ(form.ScrollOverFramesValue, 0);
  EXPECT_EQ(form.ScrollOverFramesMaximum, 1);
  EXPECT_EQ(form.ListRows.size(), 1u);

  SegCtrlLibrarySet_Action(form, s, 2);
  EXPECT_FALSE(form.NavigationShown);
  EXPECT_TRUE(form.ListRows.empty());

  SegCtrlLibrarySet_Action(form, s, 7);  // no such set
  EXPECT_EQ(form.iSetIndex, 2);
}

TEST_F(StreamWindowTest, SwitchingKeepsAFrameWithinThePeriodAndTheStreamUnderDefinition) {
  Append(0, 384);
  Append(1, 384);
  OpenStreamLibraryEditor(form, s);
  ScrollOverFrames_ValueChanged(form, 2);
  // No stored stream has interval 77, so finding it after the switch shows that the values being
  // edited were not replaced.
  T_SampleInterval_TextChange(form, Module1, "77");
  SegCtrlLibrarySet_Action(form, s, 1);
  EXPECT_EQ(form.iFrameID, 2);
  EXPECT_EQ(form.L_FrameCounter, "Frame 3/4");
  EXPECT_EQ(form.DumStream.iSampleInterval, 77);
}

TEST_F(StreamWindowTest, ALoadedLibraryIsShownFromItsFirstFrame) {
  OpenStreamLibraryEditor(form, s);
  SegCtrlLibrarySet_Action(form, s, 1);
  Append(1, 384);
  Append(1, 288);  // span 3
  // Index 2 would fit the period of 4, the larger of the spans 4 and 3, yet showing a loaded
  // library starts over at 0, unlike a switch of sets.
  form.iFrameID = 2;
  ShowLoadedStreamLibrary(form, s);
  EXPECT_EQ(form.iSetIndex, 1);
  EXPECT_EQ(form.ListRows.size(), 2u);
  EXPECT_EQ(form.iMaxNbFrames, 4);
  EXPECT_EQ(form.iFrameID, 0);
  EXPECT_EQ(form.L_FrameCounter, "Frame 1/4");
  EXPECT_TRUE(form.NavigationShown);
}

TEST(StreamEditorTitleTest, FileNameFollowsTheBase) {
  StreamEditorView view;
  EXPECT_EQ(view.Title, "DododOzer Data Stream Library Editor");
  EXPECT_EQ(StreamEditorFileTitle(view, "lib.ssl"), "DododOzer Data Stream Library Editor - lib.ssl");
}

}  // namespace
}  // namespace corvalis

namespace corvalis {
namespace {

// The key selection loads the stream as a click does, but opens no description for editing. The
// fixture is in reach because the unnamed namespaces of one source file are the same namespace.
TEST_F(StreamWindowTest, ASelectionMovedByKeyLoadsTheStreamForUpdate) {
  Append(0, 64);
  Append(0, 32);
  OpenStreamLibraryEditor(form, s);
  ListDataStream_KeySelect(form, Module1, 1);
  EXPECT_EQ(form.iSelectedStream, 1);
  EXPECT_EQ(form.AddCaption, "Update");
  EXPECT_EQ(form.DumStream.iSampleInterval, 32);
  EXPECT_EQ(form.EditingDescription, -1);
  ListDataStream_KeySelect(form, Module1, -1);
  EXPECT_EQ(form.iSelectedStream, -1);
  EXPECT_EQ(form.AddCaption, "Add");
}

}  // namespace
}  // namespace corvalis
