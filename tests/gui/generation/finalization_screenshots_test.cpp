// Draws the progress window and the finalize-script window for the documentation
// (docs/finalization-steps.png, docs/script-view.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*FinalizationScreenshots*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTreeWidget>

#include "../scriptview/script_view_test_support.h"
#include "gui/generation/finalize_controller.h"
#include "gui/generation/finalize_window.h"
#include "gui/scriptview/script_list_view.h"
#include "gui/scriptview/script_view.h"

namespace corvalis {
namespace {

using namespace gui_test;

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

class FinalizationScreenshotsTest : public HomeFolderTest {};

TEST_F(FinalizationScreenshotsTest, DISABLED_FinalizationScreenshots) {
  Session s = ShortListSession();
  QWidget owner;
  FinalizeController controller(s, home(), &dialogs_, &owner);
  controller.SetDecimalSeparator(".");
  controller.SetClosingPause(std::chrono::milliseconds(0));

  // The progress window as a run with one BRA transaction leaves it just before it closes.
  const std::string packets = "/home/lab/bra/packets.xml";
  for (const Dictionary& report : std::vector<Dictionary>{
           {{"EventListOK", int64_t{0}}, {"ScriptListCount", int64_t{24}}},
           {{"XMLScriptOK", int64_t{0}}},
           {{"BRA_NewTransaction", int64_t{1}}},
           {{"BRA_XMLParsing", packets}},
           {{"BRA_BlockGeneration", int64_t{0}}},
           {{"BRA_FileGeneration", std::string("/home/lab/bra/packets-A1.bra")}},
           {{"BRATransactionOK", int64_t{0}}},
           {{"TaskOver", int64_t{0}}}}) {
    controller.TaskFinalize_UpdateUI(report);
  }
  Finalize* progress = controller.ProgressWindow();
  ASSERT_NE(progress, nullptr);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(progress->grab().save(QDir(DocsFolder()).filePath("finalization-steps.png")));
  progress->close();
  FlushDeletes();

  // The finalize-script window after a FINALIZE run, one row opened.
  QSignalSpy ended(&controller, &FinalizeController::RunEnded);
  controller.B_Finalize_Action();
  ASSERT_TRUE(ended.wait(20000));
  FlushDeletes();
  ScriptView* view = controller.ScriptWindow();
  ASSERT_NE(view, nullptr);
  ScriptListModel& rows = *view->ScriptRows();
  for (int i = 0; i < rows.rowCount(); ++i) {
    if (rows.data(rows.index(i, 2)).toString() == "WRITE") {
      rows.SetOpen(rows.PlaceOf(i).entry, true);
      break;
    }
  }
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(view->grab().save(QDir(DocsFolder()).filePath("script-view.png")));
}

}  // namespace
}  // namespace corvalis
