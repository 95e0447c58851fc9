// Opening the device library editor from the main window's Tools menu and closing it again leaves
// the device library as it was: the port registers of a loaded event list keep their values, in
// the editor, in the XML script and in the saved file. A device file cut short and imported there
// is refused with "Invalid File Format" and leaves the library as it was.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../app/window1_test_support.h"
#include "core/model/device.h"
#include "device_editor_test_support.h"
#include "gui/generation/finalize_controller.h"
#include "gui/libraries/device_editor.h"

namespace corvalis {
namespace {

std::string Bytes(const QString& file) {
  std::ifstream in(file.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DeviceEditorOpeningTest : public Window1Test {
 protected:
  void TearDown() override {
    if (DeviceEditor* editor = CurrentDeviceEditor()) editor->CloseWithoutQuestion();
    Window1Test::TearDown();
  }

  // Answers the dialogs of the editor that the window's Tools menu opens.
  test_support::FakeDeviceEditorDialogs deviceDialogs_;

  // FINALIZE on the window's list; the lines of the XML script it made.
  std::vector<std::string> Finalize() {
    auto* finalize = window_->findChild<FinalizeController*>();
    EXPECT_NE(finalize, nullptr);
    if (finalize == nullptr) return {};
    Find<QPushButton>("B_Finalize")->click();
    EXPECT_TRUE(QTest::qWaitFor([finalize] { return !finalize->IsRunning(); }, 20000));
    EXPECT_TRUE(finalize->LastOutcome().succeeded) << finalize->LastOutcome().failure;
    return window_->GetSession().Window1.strXML.Lines();
  }
};

TEST_F(DeviceEditorOpeningTest, OpeningAndClosingTheEditorChangesNeitherTheScriptNorTheSavedList) {
  // An event list with one write and a device with one port, saved and opened again: the file
  // carries no port-register values, so the nine registers are read as not implemented.
  Window1& window = Open();
  Find<QPushButton>("B_WriteFrame")->click();
  auto device = std::make_shared<Device>("Amp");
  device->SCP_DevID_1 = 0x02;
  auto port = std::make_shared<DataPort>();
  port->ID = 1;
  port->Name = "Port Function";
  device->Ports.push_back(port);
  WindowModule1().Devices = {device};
  const QString file = HomeFile(QStringLiteral("project.lst"));
  dialogs_.saveFile = file;
  ASSERT_TRUE(window.RunMenuCommand("menuFileSaveAs"));
  dialogs_.openFile = file;
  ASSERT_TRUE(window.RunMenuCommand("menuFileLoad"));
  ASSERT_TRUE(dialogs_.messages.empty());
  ASSERT_EQ(WindowModule1().Devices.size(), 1u);

  const std::vector<std::string> xmlBefore = Finalize();
  const auto notImplemented = std::count_if(xmlBefore.begin(), xmlBefore.end(), [](const std::string& line) {
    return line.find("<PortReg Name=\"DPn_") != std::string::npos && line.find("Implemented=\"0\"") != std::string::npos;
  });
  EXPECT_EQ(notImplemented, 9);
  ASSERT_TRUE(window.RunMenuCommand("menuFileSave"));
  const std::string savedBefore = Bytes(file);
  ASSERT_FALSE(savedBefore.empty());

  // Open the editor and close it without touching anything: the port is shown as it is.
  ASSERT_TRUE(window.RunMenuCommand("ToolsDeviceLibraryEditor"));
  DeviceEditor* editor = CurrentDeviceEditor();
  ASSERT_NE(editor, nullptr);
  auto* registers = editor->findChild<QTreeWidget*>(QStringLiteral("ListboxPortReg"));
  ASSERT_NE(registers, nullptr);
  ASSERT_EQ(registers->topLevelItemCount(), 9);
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(registers->topLevelItem(r)->checkState(2), Qt::Unchecked) << r;
    EXPECT_EQ(registers->topLevelItem(r)->text(3), QStringLiteral("0x00")) << r;
  }
  EXPECT_TRUE(editor->close());
  QTest::qWait(0);
  EXPECT_EQ(CurrentDeviceEditor(), nullptr);
  const DataPort& kept = *WindowModule1().Devices[0]->Ports[0];
  EXPECT_EQ(kept.PortRegImpl, (std::array<uint8_t, 10>{}));
  EXPECT_EQ(kept.PortRegPreset, (std::array<uint8_t, 10>{}));

  // The script and the saved list are byte for byte those of before.
  EXPECT_EQ(Finalize(), xmlBefore);
  ASSERT_TRUE(window.RunMenuCommand("menuFileSave"));
  EXPECT_EQ(Bytes(file), savedBefore);
}

TEST_F(DeviceEditorOpeningTest, ImportOfADeviceFileCutShortShowsInvalidFileFormatAndKeepsTheLibrary) {
  Window1& window = Open();
  window.SetDeviceEditorDialogs(&deviceDialogs_);
  ASSERT_TRUE(window.RunMenuCommand("ToolsDeviceLibraryEditor"));
  DeviceEditor* editor = CurrentDeviceEditor();
  ASSERT_NE(editor, nullptr);
  QAction* import = FindMenuItem(editor->MenuBar3(), QStringLiteral("FileImportDevice"));
  ASSERT_NE(import, nullptr);
  auto* list = editor->findChild<QTreeWidget*>(QStringLiteral("ListboxDevice"));
  ASSERT_NE(list, nullptr);

  // The whole file first: its device is listed.
  const std::filesystem::path golden = test_support::TestData("devices/Dev_2345_6789.xml");
  const std::string whole = test_support::ReadFileBytes(golden);
  deviceDialogs_.deviceFile = QString::fromStdString(golden.string());
  import->trigger();
  ASSERT_TRUE(deviceDialogs_.messages.empty());
  ASSERT_EQ(list->topLevelItemCount(), 1);
  const QStringList row = test_support::Cells(list, 0);
  ASSERT_EQ(row.value(1), QStringLiteral("Amp <L&R> \"main\""));

  // The same file broken off inside the device's quoted name, then just before its closing line.
  for (const size_t at : {whole.find("&quot;main") + 6, whole.find("</Device>")}) {
    SCOPED_TRACE(at);
    deviceDialogs_.messages.clear();
    deviceDialogs_.deviceFile = HomeFile(QStringLiteral("cut.xml"));
    test_support::WriteFileBytes(deviceDialogs_.deviceFile.toStdString(), whole.substr(0, at));
    import->trigger();
    EXPECT_EQ(deviceDialogs_.messages, std::vector<std::string>{"Invalid File Format"});
    ASSERT_EQ(WindowModule1().Devices.size(), 1u);
    EXPECT_EQ(WindowModule1().Devices[0]->Name, "Amp <L&R> \"main\"");
    EXPECT_EQ(WindowModule1().Devices[0]->Registers.size(), 4u);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(test_support::Cells(list, 0), row);
  }

  // A drop of the cut file on the device list is refused alike.
  deviceDialogs_.messages.clear();
  test_support::DropFiles(list->viewport(), {deviceDialogs_.deviceFile});
  EXPECT_EQ(deviceDialogs_.messages, std::vector<std::string>{"Invalid File Format"});
  EXPECT_EQ(WindowModule1().Devices.size(), 1u);
  EXPECT_EQ(list->topLevelItemCount(), 1);
}

}  // namespace
}  // namespace corvalis
