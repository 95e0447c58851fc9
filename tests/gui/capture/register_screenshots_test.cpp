// Draws the "Registers", "Slaves" and "Statistics" pages of the capture parser window for the
// documentation (docs/capture-registers.png, docs/capture-slaves.png, docs/capture-statistics.png).
// Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*RegisterPageScreenshots*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <memory>

#include "../../core/capture/register_tab_support.h"
#include "gui/capture/parser_layout.h"
#include "gui/layout/tab_panel.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using test_regtab::AddDevice;
using test_regtab::AddFrames;
using test_regtab::AddRegister;

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

TEST_F(ParserWindowTest, DISABLED_RegisterPageScreenshots) {
  session_.Module1.ManIDLoader = [] { return std::string("01FA;Example Audio Parts\n"); };
  ZelParser& window = Open();
  auto capture = std::make_shared<ZelCapture>();
  AddFrames(*capture, 1500);
  Device& amp = AddDevice(*capture, 2, {0x21, 0x01, 0xFA, 0x30, 0x12, 0x01}, 1);
  for (uint32_t i = 0; i < 24; ++i) {
    ZELRegister& reg = AddRegister(amp, i < 20 ? 0x40 + i : 0x18000 + i);
    reg.AddCWWrite(static_cast<uint8_t>(0x10 + i), 100 + 10 * i);
    if (i % 3 != 0) reg.AddCWRead(static_cast<uint8_t>(0x10 + i + (i == 7 ? 1 : 0)), 120 + 10 * i);
    if (i % 4 == 1) reg.AddBRARead(static_cast<uint8_t>(0x10 + i), 900 + i, 0x0100 * (i / 4) + 1);
  }
  AddDevice(*capture, 5, {0x30, 0x01, 0xFA, 0x44, 0x00, 0x02}, 1);
  window.Capture() = capture;
  window.RefreshAfterLoad();
  SetContentSize(1034, 803);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();  // no text cursor in the picture

  auto* panel = Find<TabPanel>("TabPanelAnalyzer");
  auto* mode = Find<QComboBox>("PopRegisterMismatch");
  panel->SetCurrentPage(kPageRegisters);
  mode->setCurrentIndex(1);
  emit mode->activated(1);
  QApplication::processEvents();
  ASSERT_TRUE(window.grab().save(QDir(DocsFolder()).filePath("capture-registers.png")));
  panel->SetCurrentPage(kPageSlaves);
  QApplication::processEvents();
  ASSERT_TRUE(window.grab().save(QDir(DocsFolder()).filePath("capture-slaves.png")));
  panel->SetCurrentPage(kPageStatistics);
  QApplication::processEvents();
  ASSERT_TRUE(window.grab().save(QDir(DocsFolder()).filePath("capture-statistics.png")));
}

}  // namespace
}  // namespace corvalis
