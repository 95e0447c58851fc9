// Draws the pictures of the stream library editor for the documentation (docs/stream-editor.png,
// docs/stream-editor-test.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*StreamEditorDocs*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <QDir>
#include <QPushButton>
#include <QTest>

#include "gui/libraries/stream_editor_segments.h"
#include "stream_editor_test_support.h"

namespace corvalis {
namespace {

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

class StreamEditorDocsTest : public StreamEditorTest {
 protected:
  void Define(int hStart, int hStop, const char* length, const char* interval, int channels) {
    Popup("PopHStart")->setCurrentIndex(hStart);
    Popup("PopHStop")->setCurrentIndex(hStop);
    Type("T_SampleSize", QString::fromUtf8(length));
    Type("T_SampleInterval", QString::fromUtf8(interval));
    Popup("PopActiveChannels")->setCurrentIndex(channels - 1);
    QTest::mouseClick(Find<QPushButton>("B_Add"), Qt::LeftButton);
  }
};

TEST_F(StreamEditorDocsTest, DISABLED_StreamEditorDocsScreenshots) {
  Open();
  QTest::mouseClick(Find<QPushButton>("B_SetDefine"), Qt::LeftButton);
  Popup("PopColumns")->setCurrentIndex(3);  // 8 columns
  QTest::mouseClick(Find<QPushButton>("B_SetDefine"), Qt::LeftButton);
  Define(1, 2, "16", "32", 2);
  Define(3, 5, "24", "64", 2);
  Define(6, 7, "8", "16", 1);
  s.Module1.Streams[0]->DataStream[0]->Name = "Microphone pair";
  s.Module1.Streams[0]->DataStream[1]->Name = "Speaker, 3 channels";
  s.Module1.Streams[0]->DataStream[2]->Name = "Haptics";
  QTest::mouseClick(Find<SegmentedControl>("SegCtrlLibrarySet")->Segment(0), Qt::LeftButton);
  ASSERT_EQ(List()->topLevelItemCount(), 3);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // no text cursor in the picture
  QCoreApplication::processEvents();
  ASSERT_TRUE(editor->grab().save(QDir(DocsFolder()).filePath("stream-editor.png")));

  // A fourth definition over the second stream's columns, not added, with Test held.
  Popup("PopHStart")->setCurrentIndex(4);
  Popup("PopHStop")->setCurrentIndex(6);
  Type("T_SampleSize", QStringLiteral("12"));
  Type("T_SampleInterval", QStringLiteral("48"));
  QTest::mousePress(Find<QPushButton>("B_Test"), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_TRUE(editor->grab().save(QDir(DocsFolder()).filePath("stream-editor-test.png")));
  QTest::mouseRelease(Find<QPushButton>("B_Test"), Qt::LeftButton);
}

}  // namespace
}  // namespace corvalis
