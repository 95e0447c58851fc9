// Draws the "BRA Blocks" page for the documentation (docs/bra-blocks.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*BraBlocksScreenshot*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QScrollBar>

#include "bra_test_support.h"
#include "gui/layout/tab_panel.h"

namespace corvalis {
namespace {

using namespace gui_test;

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

TEST_F(BraPageTest, DISABLED_BraBlocksScreenshot) {
  StreamRow("A0 - Mic", "BRA: File=" + PacketFile("twelve_blocks.xml").string());
  Open();
  Find<TabPanel>("TabPanel1")->SetCurrentPage(2);
  Find<QComboBox>("PopBRATransaction")->setCurrentIndex(-1);
  Choose(0);
  Find<QScrollBar>("ScrollOverFrame")->setValue(2);
  for (const char* box : {"CB_HeaderType", "CB_NbrOfByte", "CB_StartAddress", "CB_HeaderCRC", "CB_DataCRC"})
    Find<QCheckBox>(box)->setChecked(true);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // no focus frame in the picture
  QCoreApplication::processEvents();
  ASSERT_EQ(view->BraShown().BRABlocks.size(), 12u);
  ASSERT_TRUE(view->grab().save(QDir(DocsFolder()).filePath("bra-blocks.png")));
}

}  // namespace
}  // namespace corvalis
