// Draws the picture of the device library editor for the documentation (docs/device-editor.png).
// Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*DeviceEditorDocs*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
#include <QDir>
#include <QPixmap>
#include <QTest>

#include "device_editor_test_support.h"
#include "gui/shared/application_icon.h"

namespace corvalis {
namespace {

using namespace test_support;

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

TEST_F(DeviceEditorWindowTest, DISABLED_DeviceEditorDocsScreenshot) {
  const QString icon = QString::fromStdString((home.path() / "amp.png").string());
  ASSERT_TRUE(ProgramIcon().pixmap(96, 96).save(icon));
  auto amp = ReadFullDevice();
  amp->Name = "Stereo Amplifier";
  amp->Logo = icon.toStdString();
  Module1Module& module1 = s.Module1;
  module1.Devices = {amp, MakeDevice("Microphone L", {0x10, 0x01, 0x02, 0x00, 0x31, 0x00}),
                     MakeDevice("Microphone R", {0x11, 0x01, 0x02, 0x00, 0x31, 0x00})};
  Open();
  // The first row clicked, as a user would, enables the editing buttons of the device.
  QTreeWidget* devices = editor->findChild<QTreeWidget*>(QStringLiteral("ListboxDevice"));
  const QRect first = devices->visualItemRect(devices->topLevelItem(0));
  QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, QPoint(5, first.center().y()));
  QCoreApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_TRUE(editor->grab().save(QDir(DocsFolder()).filePath(QStringLiteral("device-editor.png"))));
}

}  // namespace
}  // namespace corvalis
