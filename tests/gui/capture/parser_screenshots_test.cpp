// Draws the pictures of the capture parser window and of its "Analyzer Options" window for the
// documentation (docs/capture-parser.png, docs/analyzer-options.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*ParserScreenshots*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <QCheckBox>
#include <QDir>
#include <QPixmap>

#include "parser_test_support.h"

namespace corvalis {
namespace {

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

TEST_F(ParserWindowTest, DISABLED_ParserScreenshots) {
  ZelParser& window = Open();
  SetContentSize(1034, 803);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // no text cursor in the picture
  ASSERT_TRUE(window.grab().save(QDir(DocsFolder()).filePath("capture-parser.png")));

  window.RunMenuCommand("EditOptions");
  ParserOptionsWindow* options = window.OptionsWindow();
  ASSERT_NE(options, nullptr);
  options->findChild<QCheckBox*>("CB_DynSyncCheck")->setChecked(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(options->grab().save(QDir(DocsFolder()).filePath("analyzer-options.png")));
}

}  // namespace
}  // namespace corvalis
