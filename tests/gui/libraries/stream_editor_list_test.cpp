// The stream list, Add / Update and Test of the stream library editor, driven through its widgets.
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/libraries/stream_library_add.h"
#include "stream_editor_test_support.h"

namespace corvalis {
namespace {

// Drives the editor's stream list with simulated mouse and key events, then compares the list
// rows, the stored streams of set A and the painted pixels. The tests open the editor, add streams
// by typing an interval and pressing B_Add, and then click or key on a row. The row selection
// decides whether B_Add adds a stream or updates the selected one, so the order of clicks matters.
// Pixel comparisons drop the alpha byte, which lets plain RGB constants match grabbed images.
int CountPixels(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
  return n;
}

class StreamListTest : public StreamEditorTest {
 protected:
  QPushButton* Button(const char* name) { return Find<QPushButton>(name); }

  // Defines a stream with the interval typed and presses Add (or Update).
  void AddWithInterval(const char* interval) {
    Type("T_SampleInterval", QString::fromUtf8(interval));
    QTest::mouseClick(Button("B_Add"), Qt::LeftButton);
  }
  // visualRect answers in viewport coordinates, so clicks and grabs that use this point must go to
  // List()->viewport(); on the list itself the header would shift them.
  QPoint CellCentre(int row, int column) {
    return List()->visualRect(List()->model()->index(row, column)).center();
  }
  void ClickCell(int row, int column) {
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellCentre(row, column));
  }
  QRgb CellPixel(int row, int column) {
    const QImage image = List()->viewport()->grab().toImage();
    return image.pixel(CellCentre(row, column)) & 0xFFFFFF;
  }
  StreamCollection& SetA() { return *s.Module1.Streams[0]; }
};

TEST_F(StreamListTest, AddShowsTheRowAndItsSlots) {
  Open();
  AddWithInterval("512");
  ASSERT_EQ(SetA().iNumberOfStream, 1);
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  QTreeWidgetItem* row = List()->topLevelItem(0);
  EXPECT_EQ(row->text(1), "0");
  EXPECT_EQ(row->checkState(2), Qt::Checked);
  EXPECT_EQ(row->text(3), "Stream 0");
  EXPECT_EQ(SetA().DataStream[0]->iSampleInterval, 512);
  // A stream takes the ColorSet entry at its own position, so stream 0 must show entry 0 both in
  // its cell and in the frame picture.
  const QRgb colour = s.Module1.ColorSet[0] & 0xFFFFFF;
  EXPECT_EQ(CellPixel(0, 0), colour);
  EXPECT_GT(CountPixels(editor->FramePicture(), colour), 0);
  // A frame has 48 x 2 = 96 slots. Intervals of 512 slots line up with the frame start again after
  // 1536 slots, which is 3 blocks of 512 and 16 frames of 96.
  EXPECT_EQ(Find<QLabel>("L_SampleWarning")->text(), "3 DataBlocks span over 16 frames");
  EXPECT_EQ(Find<QLabel>("L_FrameCounter")->text(), "Frame 1/16");

  // Unchecking Ena takes the slots out of the picture; the counter stays.
  row->setCheckState(2, Qt::Unchecked);
  EXPECT_EQ(SetA().DataStream[0]->Enable, 0);
  EXPECT_EQ(CountPixels(editor->FramePicture(), colour), 0);
  EXPECT_EQ(Find<QLabel>("L_FrameCounter")->text(), "Frame 1/16");
}

TEST_F(StreamListTest, HoldingTestOverAnOverlappingDefinitionShowsCrosses) {
  Open();
  AddWithInterval("512");
  // No red before the press, so red counted while the button is held can only come from the
  // crosses.
  ASSERT_EQ(CountPixels(editor->FramePicture(), 0xFF0000), 0);
  QTest::mousePress(Button("B_Test"), Qt::LeftButton);
  // 127 marks the stream under definition while Test is held; it is the stream number that
  // DrawSlots paints in the definition's own colour.
  EXPECT_EQ(editor->Form().DumStream.ID, 127);
  EXPECT_GT(CountPixels(editor->FramePicture(), 0xFF0000), 0);
  EXPECT_GT(CountPixels(editor->FramePicture(), 0x1010FF), 0);  // the column outline
  QTest::mouseRelease(Button("B_Test"), Qt::LeftButton);
  EXPECT_EQ(CountPixels(editor->FramePicture(), 0xFF0000), 0);
  EXPECT_EQ(CountPixels(editor->FramePicture(), 0x1010FF), 0);
}

TEST_F(StreamListTest, ClickChangeAndUpdateRefreshTheMainWindow) {
  Open();
  AddWithInterval("512");
  AddWithInterval("64");
  // Drops what the two additions logged, so that front() and back() below belong to the click and
  // the update.
  log.clear();
  ClickCell(0, 1);
  EXPECT_EQ(Button("B_Add")->text(), "Update");
  EXPECT_EQ(editor->Form().iSelectedStream, 0);
  EXPECT_EQ(Field("T_SampleInterval")->text(), "512");
  Type("T_SampleInterval", "256");
  QTest::mouseClick(Button("B_Add"), Qt::LeftButton);
  EXPECT_EQ(SetA().DataStream[0]->iSampleInterval, 256);
  EXPECT_EQ(SetA().DataStream[1]->iSampleInterval, 64);
  // The size is asserted first because log.size() - 2 is unsigned and would wrap on a shorter log.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "UpdateEventList");
  EXPECT_EQ(log[log.size() - 2], "EventListRefresh");
  EXPECT_EQ(log.back(), "StreamListRefresh");
}

TEST_F(StreamListTest, ArrowKeysLoadTheStreamTheyMoveTo) {
  Open();
  AddWithInterval("512");
  AddWithInterval("64");
  ClickCell(0, 1);
  QTest::keyClick(List(), Qt::Key_Down);
  EXPECT_EQ(editor->Form().iSelectedStream, 1);
  EXPECT_EQ(Field("T_SampleInterval")->text(), "64");
  EXPECT_EQ(Button("B_Add")->text(), "Update");
  // The update must follow the key's selection: stream 1 goes from 64 to 32 while stream 0, the
  // row clicked earlier, keeps 512.
  Type("T_SampleInterval", "32");
  QTest::mouseClick(Button("B_Add"), Qt::LeftButton);
  EXPECT_EQ(SetA().DataStream[0]->iSampleInterval, 512);
  EXPECT_EQ(SetA().DataStream[1]->iSampleInterval, 32);
}

TEST_F(StreamListTest, DeleteRenumbersAndBackspaceToo) {
  Open();
  AddWithInterval("96");
  AddWithInterval("48");
  AddWithInterval("32");
  // The name identifies this stream after its number has changed from 2 to 1.
  SetA().DataStream[2]->Name = "third";
  ClickCell(1, 1);
  QTest::keyClick(List(), Qt::Key_A);  // other keys change nothing
  ASSERT_EQ(SetA().iNumberOfStream, 3);
  QTest::keyClick(List(), Qt::Key_Delete);
  ASSERT_EQ(SetA().iNumberOfStream, 2);
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(List()->topLevelItem(1)->text(1), "1");
  EXPECT_EQ(List()->topLevelItem(1)->text(3), "third");
  // Deleting row 1 moves the third stream down: its ID and its colour both follow the new
  // position, and the selection is dropped, which turns the button back to Add.
  EXPECT_EQ(SetA().DataStream[1]->ID, 1);
  EXPECT_EQ(SetA().DataStream[1]->SlotColor, s.Module1.ColorSet[1]);
  EXPECT_EQ(CellPixel(1, 0), s.Module1.ColorSet[1] & 0xFFFFFF);
  EXPECT_EQ(Button("B_Add")->text(), "Add");
  EXPECT_EQ(editor->Form().iSelectedStream, -1);

  QTest::keyClick(List(), Qt::Key_Delete);  // no selection: nothing
  EXPECT_EQ(SetA().iNumberOfStream, 2);
  ClickCell(0, 1);
  QTest::keyClick(List(), Qt::Key_Backspace);
  EXPECT_EQ(SetA().iNumberOfStream, 1);
  EXPECT_EQ(List()->topLevelItem(0)->text(3), "third");
}

TEST_F(StreamListTest, TheDescriptionIsStoredAtEveryKeystroke) {
  Open();
  AddWithInterval("96");
  log.clear();
  ClickCell(0, 3);
  EXPECT_EQ(Button("B_Add")->text(), "Update");
  auto* line = List()->findChild<QLineEdit*>("DescriptionEditor");
  ASSERT_NE(line, nullptr);
  // With the old text selected, the first key replaces it instead of adding to it.
  line->selectAll();
  QTest::keyClick(line, Qt::Key_M);
  EXPECT_EQ(SetA().DataStream[0]->Name, "m");
  QTest::keyClick(line, Qt::Key_I);
  EXPECT_EQ(SetA().DataStream[0]->Name, "mi");
  // Keystrokes reach the stored name at once, but the main window is told only when Return ends
  // the edit.
  EXPECT_TRUE(log.empty());
  QTest::keyClick(line, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(List()->topLevelItem(0)->text(3), "mi");
  ASSERT_EQ(log.size(), 3u);
  // The list refresh comes first here, whereas Update calls it last.
  EXPECT_EQ(log[0], "StreamListRefresh");
  EXPECT_EQ(log[1], "UpdateEventList");
  EXPECT_EQ(log[2], "EventListRefresh");
}

}  // namespace
}  // namespace corvalis
