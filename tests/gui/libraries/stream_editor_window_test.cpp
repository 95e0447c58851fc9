// The stream library editor window: its opening, layout, set switch, the bus configuration, the
// stream-library file hooks, the closing question and the callers from outside.
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "core/files/stream_library_file.h"
#include "core/libraries/stream_library_add.h"
#include "gui/libraries/stream_editor_segments.h"
#include "stream_editor_test_support.h"

namespace corvalis {
namespace {

// Checks the editor window as a whole: what it shows on opening, how its controls move on a
// resize, how set, frame and scroll position stay in step, and when closing asks about unsaved
// edits. The streams live in the session and outlast the window, so tests can close the editor,
// open it again and still find them. A closed window is destroyed only through a deferred delete,
// which the tests deliver by hand before they expect StreamEditor() to be null. Stream intervals
// are chosen against the 96-slot frame to give known frame counts.
constexpr const char* kBaseTitle = "DododOzer Data Stream Library Editor";

// A stream of `interval` slots in the 48 x 2 frame.
Stream StreamOf(int64_t interval, const std::string& name = "s") {
  // HStart and HStop of 1 place the stream in column 1 alone. The interval then sets how many
  // frames pass before the pattern repeats: 96 gives 1, 192 gives 2 and 384 gives 4.
  Stream stream;
  stream.Name = name;
  stream.Enable = 1;
  stream.iSampleInterval = interval;
  stream.iBlockGroupCount = 1;
  stream.iHStart = 1;
  stream.iHStop = 1;
  stream.iSampleLength = 1;
  return stream;
}

TEST_F(StreamEditorTest, OpeningAfterStartUp) {
  // Precondition for the checks below: start-up leaves the bus frequency at 0, so the 12.288 shown
  // later is the editor's own default and not a stored value.
  for (int j = 0; j < 4; ++j) ASSERT_EQ(s.Module1.Streams[j]->iBusFrequency, 0);
  Open();
  // The sets keep what they hold; the editor shows and works with 12.288 MHz for a set without one.
  for (int j = 0; j < 4; ++j) EXPECT_EQ(s.Module1.Streams[j]->iBusFrequency, 0) << j;
  // Opening must not count as an edit, or closing an untouched editor would ask about saving.
  EXPECT_EQ(s.Module1.flgLibraryWasEdited, 0);
  EXPECT_EQ(editor->windowTitle(), kBaseTitle);
  EXPECT_EQ(editor->Form().iSetIndex, 0);
  EXPECT_EQ(Find<SegmentedControl>("SegCtrlLibrarySet")->Selected(), 0);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_TRUE(Find<QScrollBar>("ScrollOverFrames")->isHidden());
  EXPECT_TRUE(Find<QLabel>("L_FrameCounter")->isHidden());
  // The rate in kHz is twice the bus clock divided by the slots of a frame: 2 x 12288 / (48 x 2) =
  // 256.
  EXPECT_EQ(Field("T_FrameRate")->text(), "256");
  EXPECT_EQ(Field("T_BusFrequency")->text(), "12.288");
  // 255 is the number of the definition at rest; it becomes 127 while Test is held.
  EXPECT_EQ(editor->Form().DumStream.ID, 255);
  EXPECT_EQ(editor->Form().DumStream.SlotColor, 0xFF0000u);
  QTreeWidgetItem* header = List()->headerItem();
  EXPECT_EQ(header->text(0), " ");
  EXPECT_EQ(header->text(1), "ID");
  EXPECT_EQ(header->text(2), "Ena");
  EXPECT_EQ(header->text(3), "Description");
  EXPECT_FALSE(editor->FramePicture().isNull());
  // The shared instance: a second access shows the same window.
  EXPECT_EQ(ShowStreamEditor(s, links), editor);
}

TEST_F(StreamEditorTest, ControlsAtCreation) {
  Open();
  // The opening size is also the minimum, so the layout only ever has to grow from here.
  EXPECT_EQ(editor->size(), QSize(780, 711));
  EXPECT_EQ(editor->minimumSize(), QSize(780, 711));
  EXPECT_EQ(Popup("PopRows")->count(), 24);
  // The reserved entry keeps its place in the popup, so that an item's index stays equal to the
  // number in front of its text.
  EXPECT_EQ(Popup("PopRows")->itemText(15), "15 - Reserved");
  EXPECT_EQ(Popup("PopColumns")->count(), 8);
  EXPECT_EQ(Popup("PopHStart")->currentText(), "1");
  EXPECT_EQ(Popup("PopHStop")->currentText(), "1");
  // At opening the popup offers 16 columns although the frame has 2; choosing another column count
  // refills it.
  EXPECT_EQ(Popup("PopHStart")->count(), 16);
  for (const char* name : {"PopRows", "PopColumns", "T_BusFrequency", "T_FrameRate"})
    EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
  // These controls exist and can be found by name, but are explicitly hidden, which is what
  // isHidden() reports.
  for (const char* name : {"Label12", "T_SubBlockOffset", "Label26", "T_Dum", "L_SR2", "L_BRACapacity"})
    EXPECT_TRUE(Find<QWidget>(name)->isHidden()) << name;
  EXPECT_TRUE(Field("T_FrameRate")->isReadOnly());
  EXPECT_TRUE(Find<QPushButton>("B_SetDefine")->isCheckable());
  EXPECT_FALSE(Find<QPushButton>("B_SetDefine")->isChecked());
  EXPECT_EQ(Find<QPushButton>("B_Add")->text(), "Add");
  auto* segments = Find<SegmentedControl>("SegCtrlLibrarySet");
  ASSERT_EQ(segments->SegmentCount(), 4);
  EXPECT_EQ(segments->Segment(3)->text(), "Set D");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(segments->Segment(i)->width(), 77);
  // The four segments adjoin without gaps: 4 x 77 = 308.
  EXPECT_EQ(segments->width(), 4 * 77);
  auto* rate = Find<QLabel>("L_SampleRate");
  EXPECT_TRUE(rate->font().bold());
  EXPECT_TRUE(rate->styleSheet().contains("#eb0b16"));
  EXPECT_TRUE(Find<QLabel>("L_SampleWarning")->styleSheet().contains("#0000ff"));
  // The canvas must stay out of the Tab order; focus by click would still pass this check.
  EXPECT_FALSE(Find<QWidget>("C_FramePicture")->focusPolicy() & Qt::TabFocus);
}

TEST_F(StreamEditorTest, LayoutAndTheTwoResizes) {
  Open();
  // The canvas height of 644 is exactly 13 x 48 + 20, the height of a 48-row picture, so the
  // default frame fits without scrolling.
  EXPECT_EQ(InWindow(Find<QWidget>("C_FramePicture")), QRect(20, 15, 300, 644));
  EXPECT_EQ(InWindow(Find<QWidget>("ListDataStream")), QRect(352, 514, 408, 177));
  EXPECT_EQ(InWindow(Find<QWidget>("ScrollFrame")), QRect(323, 15, 16, 644));
  EXPECT_EQ(InWindow(Find<QWidget>("GroupDefinition")), QRect(352, 143, 408, 359));
  EXPECT_EQ(InWindow(Find<QWidget>("GroupBus")), QRect(352, 15, 408, 122));
  EXPECT_EQ(InWindow(Find<QWidget>("PopRows")), QRect(401, 74, 152, 24));
  EXPECT_EQ(InWindow(Find<QWidget>("B_Add")), QRect(678, 467, 70, 24));
  EXPECT_EQ(InWindow(Find<QWidget>("ScrollOverFrames")), QRect(20, 671, 200, 17));
  EXPECT_EQ(InWindow(Find<QWidget>("L_FrameCounter")), QRect(232, 671, 88, 20));
  // HSize is the slot pitch and uses integer division: (300 - 76) / 16 = 14 here, and 324 / 16 =
  // 20 after the window is widened.
  EXPECT_EQ(editor->View().HSize, (300 - 76) / 16);

  // The extra 100 px of width all go to the canvas and the scroll bar below it; what lies to the
  // right moves by 100 and keeps its size.
  editor->resize(880, 711);
  QCoreApplication::processEvents();
  EXPECT_EQ(InWindow(Find<QWidget>("C_FramePicture")), QRect(20, 15, 400, 644));
  EXPECT_EQ(InWindow(Find<QWidget>("ScrollOverFrames")), QRect(20, 671, 300, 17));
  EXPECT_EQ(InWindow(Find<QWidget>("ScrollFrame")).left(), 423);
  EXPECT_EQ(InWindow(Find<QWidget>("GroupDefinition")).left(), 452);
  EXPECT_EQ(InWindow(Find<QWidget>("GroupBus")).left(), 452);
  EXPECT_EQ(InWindow(Find<QWidget>("ListDataStream")).left(), 452);
  EXPECT_EQ(InWindow(Find<QWidget>("L_FrameCounter")).left(), 332);
  EXPECT_EQ(InWindow(Find<QWidget>("B_Add")), QRect(778, 467, 70, 24));
  // The picture is drawn again at the new width.
  EXPECT_EQ(editor->View().HSize, (400 - 76) / 16);
  EXPECT_EQ(editor->FramePicture().width(), 400);

  // The extra 50 px of height go to the canvas, its scroll bar and the stream list. The row below
  // the canvas moves down, while the two groups stay where they are.
  editor->resize(880, 761);
  QCoreApplication::processEvents();
  EXPECT_EQ(InWindow(Find<QWidget>("C_FramePicture")).height(), 694);
  EXPECT_EQ(InWindow(Find<QWidget>("ScrollFrame")).height(), 694);
  EXPECT_EQ(InWindow(Find<QWidget>("ListDataStream")).height(), 227);
  EXPECT_EQ(InWindow(Find<QWidget>("ScrollOverFrames")).top(), 721);
  EXPECT_EQ(InWindow(Find<QWidget>("L_FrameCounter")).top(), 721);
  EXPECT_EQ(InWindow(Find<QWidget>("GroupDefinition")).top(), 143);
  EXPECT_EQ(InWindow(Find<QWidget>("GroupBus")).top(), 15);
}

TEST_F(StreamEditorTest, DefineUnlocksTheBusControlsAndTheRowsGiveTheFrameRate) {
  Open();
  QTest::mouseClick(Find<QPushButton>("B_SetDefine"), Qt::LeftButton);
  EXPECT_TRUE(Find<QPushButton>("B_SetDefine")->isChecked());
  for (const char* name : {"PopRows", "PopColumns", "T_BusFrequency", "T_FrameRate"})
    EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
  Popup("PopRows")->setCurrentIndex(1);  // "1 - 50 rows"
  // Two more rows lower the rate: 2 x 12288 / (50 x 2) = 245.76.
  EXPECT_EQ(Field("T_FrameRate")->text(), "245.76");
  // The form holds the real number of rows, while the set stores the popup index, so 50 and 1
  // describe the same choice.
  EXPECT_EQ(editor->Form().iFrameRows, 50);
  EXPECT_EQ(s.Module1.Streams[0]->iFrameRows, 1);
  // The bare grid of 50 rows.
  EXPECT_EQ(editor->FramePicture().height(), 13 * 50 + 20);
  // The picture is now 670 px high on a 644-px canvas, so the scroll bar has to appear.
  EXPECT_FALSE(Find<QScrollBar>("ScrollFrame")->isHidden());

  Popup("PopColumns")->setCurrentIndex(1);  // 4 columns: HStart and HStop refilled
  EXPECT_EQ(Popup("PopHStart")->count(), 4);
  // Column 1 still exists among the 4 columns, so the refill keeps it selected.
  EXPECT_EQ(Popup("PopHStop")->currentText(), "1");

  QTest::mouseClick(Find<QPushButton>("B_SetDefine"), Qt::LeftButton);
  EXPECT_FALSE(Popup("PopRows")->isEnabled());
}

TEST_F(StreamEditorTest, TheWheelAndTheScrollBarMoveThePicture) {
  Open();
  QTest::mouseClick(Find<QPushButton>("B_SetDefine"), Qt::LeftButton);
  Popup("PopRows")->setCurrentIndex(1);  // 50 rows: 670 px on a 644-px canvas
  auto* bar = Find<QScrollBar>("ScrollFrame");
  ASSERT_FALSE(bar->isHidden());
  // The range is the part that does not fit, 670 - 644 = 26, and a page step of 13 is one row.
  EXPECT_EQ(bar->maximum(), 26);
  EXPECT_EQ(bar->pageStep(), 13);
  QWidget* canvas = Find<QWidget>("C_FramePicture");
  const auto wheel = [canvas](int notches) {
    // One wheel notch is an angle delta of 120. sendEvent delivers the event before it returns, so
    // the results can be checked straight away.
    QWheelEvent event(QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &event);
  };
  wheel(-1);  // 30 px up, stopped at the picture's end
  // YScroll is the negated value of the scroll bar. The two must follow each other in both
  // directions: the wheel moves the bar, and setting the bar moves the picture.
  EXPECT_EQ(editor->View().YScroll, -26);
  EXPECT_EQ(bar->value(), 26);
  // Two notches back would be 60 px, but the movement stops at the top of the picture.
  wheel(2);
  EXPECT_EQ(editor->View().YScroll, 0);
  EXPECT_EQ(bar->value(), 0);
  bar->setValue(13);
  EXPECT_EQ(editor->View().YScroll, -13);
}

TEST_F(StreamEditorTest, SwitchingFromPeriodFourOnFrameFourToPeriodTwo) {
  Module1Module& module1 = s.Module1;
  Open();
  ASSERT_EQ(AddStreamToSet(s, 0, StreamOf(384), nullptr), AddToSetResult::kAdded);  // 4 frames
  ASSERT_EQ(AddStreamToSet(s, 1, StreamOf(192), nullptr), AddToSetResult::kAdded);  // 2 frames
  auto* segments = Find<SegmentedControl>("SegCtrlLibrarySet");
  // Set A is already the selected set; its segment is clicked again now that the streams are in
  // place.
  QTest::mouseClick(segments->Segment(0), Qt::LeftButton);
  auto* frames = Find<QScrollBar>("ScrollOverFrames");
  auto* counter = Find<QLabel>("L_FrameCounter");
  ASSERT_FALSE(frames->isHidden());
  // The scroll bar counts frames from 0 and the label from 1, so the last of 4 frames is value 3
  // and reads "Frame 4/4".
  EXPECT_EQ(frames->maximum(), 3);
  EXPECT_EQ(counter->text(), "Frame 1/4");
  frames->setValue(3);
  EXPECT_EQ(counter->text(), "Frame 4/4");
  EXPECT_EQ(editor->Form().iFrameID, 3);

  QTest::mouseClick(segments->Segment(1), Qt::LeftButton);
  EXPECT_EQ(editor->Form().iSetIndex, 1);
  // Frame 3 does not exist in a set of period 2, whose frames are 0 and 1. The switch therefore
  // has to go back to the first frame as well as shrink the range.
  EXPECT_EQ(counter->text(), "Frame 1/2");
  EXPECT_EQ(frames->value(), 0);
  EXPECT_EQ(frames->maximum(), 1);
  EXPECT_EQ(editor->Form().iFrameID, 0);
  EXPECT_EQ(List()->topLevelItemCount(), 1);

  QTest::mouseClick(segments->Segment(2), Qt::LeftButton);
  // An empty set has no period to step through, so both frame controls disappear.
  EXPECT_TRUE(frames->isHidden());
  EXPECT_TRUE(counter->isHidden());
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_EQ(module1.Streams[0]->iNumberOfStream, 1);
}

TEST_F(StreamEditorTest, LoadingALibraryWhileSetBIsShown) {
  Open();
  QTest::mouseClick(Find<SegmentedControl>("SegCtrlLibrarySet")->Segment(1), Qt::LeftButton);
  FileHooks hooks;
  // The hooks connect the library loader with the editor and must be filled in before the load,
  // which calls them.
  SetStreamEditorHooks(hooks, s, links);
  Module1Module& module1 = s.Module1;
  ASSERT_EQ(LoadStreamLibrary(module1, std::filesystem::path(CORVALIS_TEST_DATA "/ssl/stream_editor/lib.ssl"),
                              hooks),
            FileResult::kOk);
  EXPECT_EQ(StreamEditor(), editor);
  EXPECT_EQ(editor->windowTitle(), QString(kBaseTitle) + " - lib.ssl");
  // Loading replaces the streams but keeps the set on display, so the rows below are those of set
  // B.
  EXPECT_EQ(editor->Form().iSetIndex, 1);
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(List()->topLevelItem(0)->text(3), "Quad in");
  EXPECT_EQ(List()->topLevelItem(1)->text(3), "Quad out");
  EXPECT_EQ(Find<QLabel>("L_FrameCounter")->text(), "Frame 1/4");
  EXPECT_FALSE(Find<QLabel>("L_FrameCounter")->isHidden());
  EXPECT_EQ(Find<QScrollBar>("ScrollOverFrames")->value(), 0);
}

TEST_F(StreamEditorTest, TheFileHooksOpenAClosedEditor) {
  FileHooks hooks;
  SetStreamEditorHooks(hooks, s, links);
  ASSERT_EQ(StreamEditor(), nullptr);
  hooks.SetStreamEditorTitle("saved.ssl");
  // The hook created the window without Open(), so the fixture's pointer is set here for the
  // checks that follow.
  editor = StreamEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), QString(kBaseTitle) + " - saved.ssl");
}

TEST_F(StreamEditorTest, ClosingWithUnsavedLibraryEditsAsks) {
  Module1Module& module1 = s.Module1;
  Open();
  editor->close();  // nothing edited: no question
  // No event loop runs between these steps, so the deferred delete of the closed window has to be
  // sent explicitly before StreamEditor() can be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(StreamEditor(), nullptr);

  Open();
  Type("T_SampleInterval", "64");
  QTest::mouseClick(Find<QPushButton>("B_Add"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>("B_Add"), Qt::LeftButton);
  ASSERT_EQ(module1.flgLibraryWasEdited, 1);

  dialogs.answer = UserDialogs::SaveChoice::Cancel;
  // close() returns false when the window refuses to close; Cancel must leave it open and visible.
  EXPECT_FALSE(editor->close());
  EXPECT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(StreamEditor(), editor);
  EXPECT_TRUE(editor->isVisible());

  // Save with the dialog cancelled: nothing written, the window stays.
  dialogs.answer = UserDialogs::SaveChoice::Save;
  // The empty saveFile stands for a cancelled file dialog. A save that did not happen counts as a
  // refusal to close, so the edits are not lost.
  EXPECT_FALSE(editor->close());
  EXPECT_EQ(dialogs.saveDialogs, 1);
  EXPECT_EQ(StreamEditor(), editor);

  dialogs.answer = UserDialogs::SaveChoice::DontSave;
  EXPECT_TRUE(editor->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(StreamEditor(), nullptr);
  // DontSave only skips the file: both streams remain in the session, and the count still agrees
  // with the vector's size.
  EXPECT_EQ(module1.Streams[0]->iNumberOfStream, 2);
  EXPECT_EQ(module1.Streams[0]->DataStream.size(), 2u);

  // Reopening starts again from set A and the initial values, with the streams kept.
  Open();
  EXPECT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(editor->Form().DumStream.ID, 255);
}

TEST_F(StreamEditorTest, SaveAtClosingWritesTheLibraryAndCloses) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Module1Module& module1 = s.Module1;
  Open();
  Type("T_SampleInterval", "64");
  QTest::mouseClick(Find<QPushButton>("B_Add"), Qt::LeftButton);
  dialogs.answer = UserDialogs::SaveChoice::Save;
  dialogs.saveFile = folder.filePath("StreamLib.ssl");
  EXPECT_TRUE(editor->close());
  EXPECT_TRUE(QFile::exists(dialogs.saveFile));
  // A successful save clears the edited flag.
  EXPECT_EQ(module1.flgLibraryWasEdited, 0);

  // The main window's own save command when it is given.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  int saves = 0;
  // This callback takes the place of the editor's own file dialog, so saveDialogs stays at 1 from
  // the first half. It is set before Open(), which passes the links to the editor.
  links.saveLibrary = [&saves] {
    ++saves;
    return false;  // failed: the editor stays
  };
  Open();
  // The definition's initial values are enough to add a stream and so mark the library as edited
  // again.
  QTest::mouseClick(Find<QPushButton>("B_Add"), Qt::LeftButton);
  EXPECT_FALSE(editor->close());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(dialogs.saveDialogs, 1);
}

TEST_F(StreamEditorTest, TheMainWindowClosesWithoutASecondQuestion) {
  Open();
  Type("T_SampleInterval", "64");
  QTest::mouseClick(Find<QPushButton>("B_Add"), Qt::LeftButton);
  // CloseStreamEditor skips the question that close() would ask after this edit, and the added
  // stream stays in the session.
  CloseStreamEditor();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(StreamEditor(), nullptr);
  // A closed editor is not made for it.
  CloseStreamEditor();
  EXPECT_EQ(StreamEditor(), nullptr);
  EXPECT_EQ(s.Module1.Streams[0]->iNumberOfStream, 1);
}

TEST_F(StreamEditorTest, AStreamAddedFromOutside) {
  // A closed editor stays closed.
  ASSERT_EQ(AddStreamToLibrarySet(s, 2, StreamOf(96, "captured")), AddToSetResult::kAdded);
  EXPECT_EQ(StreamEditor(), nullptr);
  EXPECT_EQ(s.Module1.Streams[2]->iNumberOfStream, 1);

  // An open editor switches to the set, lists it and stays open.
  Open();
  // The set now holds intervals of 96 and 384 slots. They repeat together after 384 slots, which
  // gives the 4 frames in the counter.
  ASSERT_EQ(AddStreamToLibrarySet(s, 2, StreamOf(384, "second")), AddToSetResult::kAdded);
  EXPECT_EQ(StreamEditor(), editor);
  EXPECT_EQ(editor->Form().iSetIndex, 2);
  EXPECT_EQ(Find<SegmentedControl>("SegCtrlLibrarySet")->Selected(), 2);
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(List()->topLevelItem(1)->text(3), "second");
  EXPECT_EQ(Find<QLabel>("L_FrameCounter")->text(), "Frame 1/4");
  // Valid set indices are 0 to 3; any other index is reported through the result.
  EXPECT_EQ(AddStreamToLibrarySet(s, 5, StreamOf(96)), AddToSetResult::kNoSet);
}

}  // namespace
}  // namespace corvalis
