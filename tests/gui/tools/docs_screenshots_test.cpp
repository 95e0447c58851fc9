// Draws the pictures of the update and About windows for the documentation (docs/check-update.png,
// docs/about.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*DocsScreenshots*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "update_test_support.h"

namespace corvalis {
namespace {

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

TEST_F(UpdateToolsTest, DISABLED_DocsScreenshots) {
  const QByteArray body =
      "[Path]\nhttps://downloads.dododozer.example/corvalis/"
      "\n[Name]\nCorvalis_1_2_22.zip\n[Version]\n1.2.22\n"
      "[Feature]\nScript automator: index file of the generated scripts\nGPI analyser: pattern search over "
      "register signals\n[BugFixs]\nThe ping frame setting is kept when an event list is reloaded\n"
      "Stream references with long names are read whole\n";
  server_.Set(kInfoPath, {200, body});
  CheckUpdate* check = OpenAnswered();
  ASSERT_TRUE(dialogs_.messages.empty());
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // no text cursor in the picture
  ASSERT_TRUE(check->grab().save(QDir(DocsFolder()).filePath("check-update.png")));

  About* about = Tools().ShowAbout();
  QCoreApplication::processEvents();
  ASSERT_TRUE(about->grab().save(QDir(DocsFolder()).filePath("about.png")));
}

}  // namespace
}  // namespace corvalis
