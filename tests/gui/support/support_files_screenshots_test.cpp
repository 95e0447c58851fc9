// Draws the support-files window for the documentation (docs/support-files.png). Not part of the
// normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*SupportFilesScreenshot*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <filesystem>
#include <fstream>

#include "core/model/window1_state.h"
#include "gui/shared/user_dialogs.h"
#include "gui/support/support_files.h"

namespace corvalis {
namespace {

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

class NoDialogs : public UserDialogs {
 public:
  void ShowMessage(QWidget*, const QString&) override {}
  SaveChoice AskSaveChanges(QWidget*, const QString&) override { return SaveChoice::Cancel; }
  QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

TEST(SupportFilesScreenshot, DISABLED_DocsScreenshot) {
  // A folder of a fixed name, so that the picture shows the same paths on every run; an existing
  // user message file and I2C script (black) and a register file that is missing (red).
  const std::filesystem::path root = std::filesystem::path(QDir::tempPath().toStdString()) / "corvalis-docs";
  const std::filesystem::path project = root / "Qor" / "DododOzer" / "project";
  std::filesystem::create_directories(project);
  std::ofstream(project / "user_messages.txt") << "Device: 1\r\nRegister Address: 0x10\r\n1,\"Ready\"\r\n";
  MessageTables tables;
  tables.fileUserMsg = project / "user_messages.txt";
  tables.fileI2CScript = project / "board_setup.csv";
  std::ofstream(tables.fileI2CScript) << "\r\n";
  tables.fileUserRegister = project / "registers_rev_b.csv";
  tables.flgFileReload = 1;
  NoDialogs dialogs;
  SupportFiles* window = ShowSupportFiles(tables, &dialogs);
  QCoreApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // no text cursor in the picture
  ASSERT_TRUE(window->grab().save(QDir(DocsFolder()).filePath("support-files.png")));
  CloseSupportFiles();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace corvalis
