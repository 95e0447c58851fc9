// Draws the pictures of the "Sequence of Events" tab for the documentation
// (docs/event-list-macro.png, docs/event-list-checker.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*EventListScreenshots*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <QDir>
#include <QPixmap>
#include <QTest>

#include "event_list_test_support.h"

namespace corvalis {
namespace {

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

TEST_F(EventListTest, DISABLED_EventListScreenshots) {
  Window1& window = OpenShown();
  Press(EventKind::FrameStart);
  Press(EventKind::SetFrameShape);
  Press(EventKind::Write);
  Press(EventKind::Ping);
  Row(1)->setExpanded(true);
  List()->clearSelection();
  Row(1)->child(1)->setSelected(true);
  QApplication::processEvents();
  ASSERT_TRUE(window.grab().save(QDir(DocsFolder()).filePath("event-list-macro.png")));

  window.RunMenuCommand("EditColapseAll");
  Press(EventKind::LoopBegin);
  for (int i = 0; i < 3; ++i) Press(EventKind::Write);
  Press(EventKind::LoopEnd);
  List()->clearSelection();
  const int loop = 4;
  // The click shows the loop's messages below the list; the row is shown unselected.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(loop), 2));
  List()->clearSelection();
  QApplication::processEvents();
  ASSERT_TRUE(window.grab().save(QDir(DocsFolder()).filePath("event-list-checker.png")));
}

}  // namespace
}  // namespace corvalis
