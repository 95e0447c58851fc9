// Draws the pictures of the capture parser window and of its "Analyzer Options" window for the
// documentation (docs/capture-parser.png, docs/analyzer-options.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*ParserScreenshots*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
// The writer names a variable "slots": it comes before any Qt header.
#include "../../core/capture/command_walk_support.h"

#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gui/task_pump.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

// A small capture as the analyser's last one: pings, the set-up of two data ports, reads and an
// unanswered write.
void WriteLastCapture(const std::filesystem::path& file) {
  using namespace test_walk;
  std::vector<uint64_t> commands;
  for (int k = 0; k < 6; ++k) commands.push_back(Ping(0x5));
  for (const auto& [address, reg, data] : std::vector<std::array<uint64_t, 3>>{
           {1, 0x0122, 63}, {1, 0x0126, 0x11}, {1, 0x0132, 31}, {1, 0x0120, 1}, {2, 0x0222, 95}, {2, 0x0220, 3}}) {
    commands.push_back(Write(address, reg, data));
    commands.push_back(Ping(0x5));
  }
  for (int k = 0; k < 40; ++k) commands.push_back(k % 10 == 9 ? Read(2, 0x40 + k, 0x12) : Ping(0x5, k % 4 == 0));
  commands.push_back(Write(3, 0x60, 0x80, kNak));
  for (int k = 0; k < 30; ++k) commands.push_back(Ping(0x15));
  std::filesystem::create_directories(file.parent_path());
  const std::vector<uint8_t> bytes = test_zel::WriteZel(Frames(commands));
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

TEST_F(ParserWindowTest, DISABLED_ParserScreenshots) {
  ZelParser& window = Open();
  SetContentSize(1034, 803);
  WriteLastCapture(window.LastCaptureFile());
  window.RunMenuCommand("FileOpenLastCapture");
  while (window.TaskLoadZel().GetTask().IsRunning() || window.TaskLoadZel().IsArmed())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();  // the last steps ("Hide")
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
