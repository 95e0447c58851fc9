// What the device library editor, opened from the main window's Tools menu, writes with File >
// Export Devices, its File > Import Device takes back whole and alike: "+" stops at the limits of
// a device file, a device that a file cannot hold is left out with a word and its file kept, and a
// manufacturer's name that reads like a record stays a comment. Hand-written files are judged by
// their own ends: a complete comment closes nothing and opens nothing, and only the Device tag's
// own "/>" closes a device.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../app/window1_test_support.h"
#include "core/libraries/device_file.h"
#include "core/model/device.h"
#include "device_editor_test_support.h"
#include "gui/libraries/device_editor.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::ExpectSameDevice;
using test_support::MakeDevice;
using test_support::MakePort;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

class DeviceEditorFilesTest : public Window1Test {
 protected:
  void TearDown() override {
    if (DeviceEditor* editor = CurrentDeviceEditor()) editor->CloseWithoutQuestion();
    Window1Test::TearDown();
  }

  // Tools > "Device Library Editor" of the open window, its dialogs answered by deviceDialogs_.
  DeviceEditor& OpenEditor() {
    window_->SetDeviceEditorDialogs(&deviceDialogs_);
    EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("ToolsDeviceLibraryEditor")));
    editor_ = CurrentDeviceEditor();
    EXPECT_NE(editor_, nullptr);
    return *editor_;
  }

  void Menu(const char* item) {
    QAction* action = FindMenuItem(editor_->MenuBar3(), QString::fromUtf8(item));
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
  }
  void Click(const char* button) {
    auto* widget = editor_->findChild<QPushButton*>(QString::fromUtf8(button));
    ASSERT_NE(widget, nullptr) << button;
    widget->click();
  }
  void Import(const fs::path& file) {
    deviceDialogs_.deviceFile = QString::fromStdString(file.string());
    Menu("FileImportDevice");
  }
  int Rows(const char* list) {
    auto* widget = editor_->findChild<QTreeWidget*>(QString::fromUtf8(list));
    return widget == nullptr ? -1 : widget->topLevelItemCount();
  }
  // The folder that Export Devices writes to: the work folder's "libs".
  fs::path Libs() const { return fs::path(HomeFile(QStringLiteral("Qor/DododOzer/libs")).toStdString()); }
  std::vector<std::shared_ptr<Device>>& Library() { return WindowModule1().Devices; }

  test_support::FakeDeviceEditorDialogs deviceDialogs_;
  DeviceEditor* editor_ = nullptr;
};

TEST_F(DeviceEditorFilesTest, PlusStopsAtTheFileLimitsAndTheExportedDeviceIsImportedAlike) {
  Open();
  OpenEditor();
  Click("B_AddDevice");
  for (int i = 0; i < 257; ++i) Click("B_AddPort");
  EXPECT_EQ(deviceDialogs_.messages,
            std::vector<std::string>{"No data port added: a device file holds at most 256 data ports per device."});
  ASSERT_EQ(Library().size(), 1u);
  EXPECT_EQ(Library()[0]->Ports.size(), 256u);
  EXPECT_EQ(Rows("ListboxPort"), 256);

  deviceDialogs_.messages.clear();
  Click("B_AddRegister");
  for (int i = 0; i < 257; ++i) Click("B_AddBitField");
  EXPECT_EQ(deviceDialogs_.messages,
            std::vector<std::string>{"No bit field added: a device file holds at most 256 bit fields per register."});
  ASSERT_EQ(Library()[0]->Registers.size(), 1u);
  EXPECT_EQ(Library()[0]->Registers[0]->BitFieldName.size(), 256u);
  EXPECT_EQ(Rows("ListboxBitField"), 256);

  deviceDialogs_.messages.clear();
  Menu("FileExportDevice");
  EXPECT_TRUE(deviceDialogs_.messages.empty());
  Import(Libs() / "Dev_0000_0000.xml");
  EXPECT_TRUE(deviceDialogs_.messages.empty());
  ASSERT_EQ(Library().size(), 2u);
  ExpectSameDevice(*Library()[0], *Library()[1]);
  EXPECT_EQ(Rows("ListboxDevice"), 2);
}

// Devices that an event list brought in and one from a hand-written file: those whose file the
// reader would refuse are left out of the export with one message and their files kept; the one
// that just fits is exported and imported alike.
TEST_F(DeviceEditorFilesTest, ExportLeavesOutADeviceItsFileCannotHoldAndKeepsItsFile) {
  Window1& window = Open();
  auto fits = MakeDevice(std::string(174000, '"'), {0x10, 1, 1, 1, 1, 0});
  auto quotes = MakeDevice(std::string(200000, '"'), {0x10, 2, 2, 2, 2, 0});
  auto ports = MakeDevice("Ports", {0x10, 3, 3, 3, 3, 0});
  for (int i = 0; i < 257; ++i) ports->Ports.push_back(MakePort(i + 1, 0, "Port Function", ""));
  Library() = {fits, quotes, ports};
  const QString list = HomeFile(QStringLiteral("devices.lst"));
  dialogs_.saveFile = list;
  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("menuFileSaveAs")));
  dialogs_.openFile = list;
  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("menuFileLoad")));
  ASSERT_TRUE(dialogs_.messages.empty());
  ASSERT_EQ(Library().size(), 3u);
  ASSERT_EQ(Library()[1]->Name, quotes->Name);
  ASSERT_EQ(Library()[2]->Ports.size(), 257u);

  OpenEditor();
  // A hand-written file whose icon path holds raw "&" and ">": read as written, but 1.15 MB once escaped.
  const fs::path handWritten = fs::path(HomeFile(QStringLiteral("raw.xml")).toStdString());
  WriteFileBytes(handWritten, std::string(kDeviceDescriptionComment) +
                                  "\r\n<Device Name=\"Raw\" DeviceID=\"0x100404040400\" IconFile=\"" +
                                  std::string(150000, '&') + std::string(100000, '>') + "\">\r\n</Device>\r\n");
  Import(handWritten);
  ASSERT_TRUE(deviceDialogs_.messages.empty());
  ASSERT_EQ(Library().size(), 4u);

  for (const char* name : {"Dev_0202_0202.xml", "Dev_0303_0303.xml", "Dev_0404_0404.xml"})
    WriteFileBytes(Libs() / name, "old");
  Menu("FileExportDevice");
  EXPECT_EQ(deviceDialogs_.messages,
            std::vector<std::string>{
                std::string(kDevicesNotExportedText) + "\nDev_0202_0202.xml \"" + std::string(40, '"') +
                "...\": the device line (name and icon) would be a line of 1200054 characters, more than the "
                "1048576 a device file's line may hold" +
                "\nDev_0303_0303.xml \"Ports\": 257 data ports, more than the 256 a device file holds" +
                "\nDev_0404_0404.xml \"Raw\": the device line (name and icon) would be a line of 1150057 "
                "characters, more than the 1048576 a device file's line may hold"});
  for (const char* name : {"Dev_0202_0202.xml", "Dev_0303_0303.xml", "Dev_0404_0404.xml"})
    EXPECT_EQ(ReadFileBytes(Libs() / name), "old") << name;

  deviceDialogs_.messages.clear();
  Import(Libs() / "Dev_0101_0101.xml");
  EXPECT_TRUE(deviceDialogs_.messages.empty());
  ASSERT_EQ(Library().size(), 5u);
  ExpectSameDevice(*Library()[0], *Library()[4]);
}

// Manufacturers' names from the manufacturer table that read like records: the comment that
// carries them adds nothing, and each file reads back as its one device.
TEST_F(DeviceEditorFilesTest, ManufacturerNameThatReadsLikeARecordStaysAComment) {
  Open();
  WindowModule1().ManIDLoader = [] {
    return std::string("0102;<Device Name=\"x\" /> -- \"5\r0103;Q <Register Address=\"0x1\" > <BitField --> <Port \r");
  };
  Library() = {MakeDevice("First", {0x10, 1, 2, 0, 1, 0}), MakeDevice("Second", {0x10, 1, 3, 0, 2, 0})};
  OpenEditor();
  ASSERT_EQ(Library()[0]->Manufacturer, "<Device Name=\"x\" /> -- \"5");
  Menu("FileExportDevice");
  ASSERT_TRUE(deviceDialogs_.messages.empty());
  const std::string first = ReadFileBytes(Libs() / "Dev_0102_0001.xml");
  EXPECT_NE(first.find("\r\n<!-- Manufacturer : <Device Name=\"x\" /> - - \"5 -->\r\n"), std::string::npos);
  const std::string second = ReadFileBytes(Libs() / "Dev_0103_0002.xml");
  EXPECT_NE(second.find("\r\n<!-- Manufacturer : Q <Register Address=\"0x1\" > <BitField - -> <Port  -->\r\n"),
            std::string::npos);

  for (const char* file : {"Dev_0102_0001.xml", "Dev_0103_0002.xml"}) Import(Libs() / file);
  EXPECT_TRUE(deviceDialogs_.messages.empty());
  ASSERT_EQ(Library().size(), 4u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ExpectSameDevice(*Library()[i], *Library()[i + 2]);
    EXPECT_EQ(Library()[i + 2]->Manufacturer, Library()[i]->Manufacturer);
  }
  EXPECT_EQ(Rows("ListboxDevice"), 4);
}

TEST_F(DeviceEditorFilesTest, ImportJudgesAHandWrittenFileByItsOwnEnd) {
  Open();
  OpenEditor();
  // A device line that also holds a port's "/>": cut after that line, refused; whole, taken.
  const fs::path whole = test_support::TestData("devices/read/device_line_with_port.xml");
  const std::string text = ReadFileBytes(whole);
  const fs::path cut = fs::path(HomeFile(QStringLiteral("cut.xml")).toStdString());
  WriteFileBytes(cut, text.substr(0, text.find("</Device>")));
  Import(cut);
  EXPECT_EQ(deviceDialogs_.messages, std::vector<std::string>{"Invalid File Format"});
  EXPECT_TRUE(Library().empty());
  EXPECT_EQ(Rows("ListboxDevice"), 0);

  deviceDialogs_.messages.clear();
  Import(whole);
  EXPECT_TRUE(deviceDialogs_.messages.empty());
  ASSERT_EQ(Library().size(), 1u);
  EXPECT_EQ(Library()[0]->Name, "a");
  ASSERT_EQ(Library()[0]->Ports.size(), 1u);
  EXPECT_EQ(Library()[0]->Ports[0]->ID, 1);

  // A complete comment with a double quote after the closing line: the file is whole.
  Import(test_support::TestData("devices/read/comment_with_quote_last.xml"));
  EXPECT_TRUE(deviceDialogs_.messages.empty());
  ASSERT_EQ(Library().size(), 2u);
  EXPECT_EQ(Library()[1]->Name, "Panel");
  EXPECT_EQ(Library()[1]->Registers.size(), 1u);
  EXPECT_EQ(Rows("ListboxDevice"), 2);
}

}  // namespace
}  // namespace corvalis
