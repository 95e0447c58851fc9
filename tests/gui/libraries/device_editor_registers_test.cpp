// The register map of the device library editor, offscreen: registers, bit fields, ranges and the
// range icon, and a device edited here that goes through a device file unchanged.
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "core/files/work_folder.h"
#include "core/libraries/device_file.h"
#include "device_editor_test_support.h"
#include "gui/shared/application_icon.h"
#include "gui/layout/image_well.h"
#include "gui/layout/tab_panel.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A click on cell (row, column) and `text` typed into the editor it opens.
void EditCell(QTreeWidget* list, int row, int column, const QString& text) {
  // The click makes the row current as well as opening the cell editor, and later steps rely on
  // that.
  ClickCell(list, row, column);
  TypeIntoCellEditor(list, text);
}

class DeviceEditorRegistersWindowTest : public DeviceEditorWindowTest {
 protected:
  void OpenOnRegistersPage() {
    Module1Module& module1 = s.Module1;
    module1.Devices = {MakeDevice("Amp", {0x10, 0x23, 0x45, 0, 0x67, 0})};
    Open();
    ClickCell(List("ListboxDevice"), 0, 0);
    Get<TabPanel>("TabPanel1")->SetCurrentPage(1);
    QApplication::processEvents();
  }
  Device& D() {
    Module1Module& module1 = s.Module1;
    return *module1.Devices[0];
  }
  // True only when both buttons are enabled, so a false result does not tell which one is off; the
  // test asks each button itself where that matters.
  bool BitFieldButtons() {
    return Get<QPushButton>("B_AddBitField")->isEnabled() && Get<QPushButton>("B_RemoveBitField")->isEnabled();
  }
};

TEST_F(DeviceEditorRegistersWindowTest, RegistersAndBitFieldsAreAddedEditedAndRemoved) {
  OpenOnRegistersPage();
  QTreeWidget* regs = List("ListboxRegister");
  QTreeWidget* fields = List("ListboxBitField");
  EXPECT_FALSE(BitFieldButtons());
  Get<QPushButton>("B_AddRegister")->click();
  ASSERT_EQ(1, regs->topLevelItemCount());
  EXPECT_EQ((QStringList{"", "0x0000", "RW", "Register"}), Cells(regs, 0));
  EXPECT_TRUE(BitFieldButtons());
  // The address is stored as a number, 0x1F = 31, but the cell keeps the text as typed instead of
  // padding it to four digits like the new row's 0x0000.
  EditCell(regs, 0, 1, QStringLiteral("0x1F"));
  EXPECT_EQ(31u, D().Registers[0]->Address);
  EXPECT_EQ(QStringLiteral("0x1F"), regs->topLevelItem(0)->text(1));
  EditCell(regs, 0, 3, QStringLiteral("Gain"));
  EXPECT_EQ("Gain", D().Registers[0]->Name);

  Get<QPushButton>("B_AddBitField")->click();
  Get<QPushButton>("B_AddBitField")->click();
  ASSERT_EQ(2, fields->topLevelItemCount());
  // A new row shows "Bit Field" while the register stores "BitField"; the stored spelling appears
  // once the list is refilled, which the later click on the register brings about.
  EXPECT_EQ((QStringList{"", "0", "0", "Bit Field"}), Cells(fields, 1));
  // Start and stop bits are bytes, so typed numbers wrap modulo 256: 300 becomes 300 - 256 = 44
  // and -1 becomes 255. The parts of a bit field sit in parallel vectors, so entry 1 of each
  // vector belongs to the same field.
  EditCell(fields, 1, 1, QStringLiteral("300"));
  EditCell(fields, 1, 2, QStringLiteral("-1"));
  EditCell(fields, 1, 3, QStringLiteral("Mute"));
  EXPECT_EQ((std::vector<uint8_t>{0, 44}), D().Registers[0]->BitFieldStartBit);
  EXPECT_EQ((std::vector<uint8_t>{0, 255}), D().Registers[0]->BitFieldStopBit);
  EXPECT_EQ((std::vector<std::string>{"BitField", "Mute"}), D().Registers[0]->BitFieldName);
  Window1State& w = s.Window1;
  EXPECT_EQ(1, w.flgScriptWasEdited);

  ClickCell(regs, 0, 0);  // refilled from the register
  EXPECT_EQ((QStringList{"", "0", "0", "BitField"}), Cells(fields, 0));
  EXPECT_EQ((QStringList{"", "44", "255", "Mute"}), Cells(fields, 1));

  ClickCell(fields, 0, 0);
  // Key and button are both tried, and each acts on the current row; after the first removal
  // "Mute" has moved up to row 0 and is clicked there.
  QTest::keyClick(fields, Qt::Key_Delete);
  EXPECT_EQ((std::vector<std::string>{"Mute"}), D().Registers[0]->BitFieldName);
  ClickCell(fields, 0, 0);
  Get<QPushButton>("B_RemoveBitField")->click();
  EXPECT_TRUE(D().Registers[0]->BitFieldName.empty());
  EXPECT_EQ(0, fields->topLevelItemCount());
  // Removing the bit field switches both buttons off although the register is still there;
  // clicking the register again enables them.
  EXPECT_FALSE(Get<QPushButton>("B_AddBitField")->isEnabled());
  EXPECT_FALSE(Get<QPushButton>("B_RemoveBitField")->isEnabled());

  ClickCell(regs, 0, 0);
  EXPECT_TRUE(BitFieldButtons());
  Get<QPushButton>("B_RemoveRegister")->click();
  EXPECT_TRUE(D().Registers.empty());
  EXPECT_EQ(-1, editor->State().iCurrentRegister);
  EXPECT_FALSE(BitFieldButtons());
}

TEST_F(DeviceEditorRegistersWindowTest, RangesAndTheRangeIcon) {
  OpenOnRegistersPage();
  QTreeWidget* ranges = List("ListboxRange");
  auto* well = Get<ImageWell>("ImageWellRangeLogo");
  Get<QPushButton>("B_AddRange")->click();
  Get<QPushButton>("B_AddRange")->click();
  ASSERT_EQ(2, ranges->topLevelItemCount());
  EXPECT_EQ((QStringList{"", "0x2000", "0xFFFF", "Range Name"}), Cells(ranges, 1));
  EXPECT_EQ(1, ranges->currentIndex().row());
  // A hex address carries the 0x prefix: 0x3a00 is 3 * 4096 + 10 * 256 = 14848, while plain 2000
  // is read as decimal, which is 0x7D0.
  EditCell(ranges, 0, 1, QStringLiteral("0x3a00"));
  EditCell(ranges, 0, 2, QStringLiteral("2000"));
  EXPECT_EQ(14848u, D().Ranges[0]->StartAddress);
  EXPECT_EQ(0x7D0u, D().Ranges[0]->EndAddress);
  EXPECT_EQ(QStringLiteral("0x3a00"), ranges->topLevelItem(0)->text(1));

  const QString picture = QString::fromStdString((home.path() / "range.png").string());
  ASSERT_TRUE(ProgramIcon().pixmap(48, 48).save(picture));
  DropFiles(well, {picture});  // range 0 is current after the edit's click
  EXPECT_EQ(QFileInfo(picture).absoluteFilePath().toStdString(), D().Ranges[0]->Logo);
  EXPECT_EQ("", D().Ranges[1]->Logo);
  EXPECT_TRUE(well->HasPicture());

  // The well shows the current range's logo: range 1 has none yet, so it empties although range 0
  // keeps its picture, as the click back on it shows further down.
  ClickCell(ranges, 1, 0);
  EXPECT_FALSE(well->HasPicture());
  QMenu menu;
  well->FillContextMenu(&menu);
  ASSERT_EQ(2, menu.actions().size());
  EXPECT_EQ(QStringLiteral("Load Icon"), menu.actions()[0]->text());
  dialogs.iconFile = picture;
  menu.actions()[0]->trigger();
  EXPECT_EQ((QStringList{"Load Icon File", "Select an image file to be used as Icon", "image",
                         ".png;.gif;.jpg;.bmp", DocumentsFolder()}),
            dialogs.iconDialog);
  EXPECT_EQ(QFileInfo(picture).absoluteFilePath().toStdString(), D().Ranges[1]->Logo);
  EXPECT_TRUE(well->HasPicture());
  menu.actions()[1]->trigger();
  EXPECT_EQ("", D().Ranges[1]->Logo);
  EXPECT_FALSE(well->HasPicture());

  ClickCell(ranges, 0, 0);
  EXPECT_TRUE(well->HasPicture());
  // Removal leaves no current range, so the well is empty and offers no menu entries; the
  // remaining range is clicked before Delete is to act on it.
  Get<QPushButton>("B_RemoveRange")->click();
  ASSERT_EQ(1u, D().Ranges.size());
  EXPECT_EQ(-1, editor->State().iCurrentRange);
  EXPECT_FALSE(well->HasPicture());
  QMenu none;
  well->FillContextMenu(&none);
  EXPECT_TRUE(none.actions().isEmpty());
  ClickCell(ranges, 0, 0);
  QTest::keyClick(ranges, Qt::Key_Delete);
  EXPECT_TRUE(D().Ranges.empty());
  Window1State& w = s.Window1;
  Module1Module& module1 = s.Module1;
  EXPECT_EQ(1, module1.flgDevicesWereEdited);
  EXPECT_EQ(0, w.flgScriptWasEdited);  // ranges are not in the event list
}

TEST_F(DeviceEditorRegistersWindowTest, AnEditedDeviceGoesThroughItsFileUnchanged) {
  OpenOnRegistersPage();
  QTreeWidget* regs = List("ListboxRegister");
  Get<QPushButton>("B_AddRange")->click();
  EditCell(List("ListboxRange"), 0, 3, QStringLiteral("Coefficients"));
  Get<QPushButton>("B_AddRegister")->click();
  EditCell(regs, 0, 1, QStringLiteral("0x2000"));
  Get<QPushButton>("B_AddBitField")->click();
  EditCell(List("ListboxBitField"), 0, 2, QStringLiteral("3"));
  Get<TabPanel>("TabPanel1")->SetCurrentPage(0);
  QApplication::processEvents();
  Get<QPushButton>("B_AddPort")->click();
  Get<QPushButton>("B_AddPort")->click();
  // The second port was just added and is current, so type 2 goes to it; the rename that follows
  // clicks row 0 and makes the first port current, so the order matters. The two ports end up
  // different, which lets the comparison notice if they were swapped.
  auto* popup = Get<QComboBox>("PopPortType");
  popup->setCurrentIndex(2);
  emit popup->activated(2);
  EditCell(List("ListboxPort"), 0, 2, QStringLiteral("In"));

  const fs::path libs = WorkFolder(home.path()) / "libs";
  fs::create_directories(libs);
  ASSERT_TRUE(editor->_FileExportDevice_Action());
  Module1Module& module1 = s.Module1;
  // A successful export also clears the mark of edited devices.
  EXPECT_EQ(0, module1.flgDevicesWereEdited);
  // Opened in binary so that the line endings reach the reader as they stand in the file.
  std::ifstream in(libs / DeviceFileName(D()), std::ios::binary);
  std::vector<std::shared_ptr<Device>> read;
  ASSERT_EQ(FileResult::kOk, ReadDeviceXML(in, read));
  ASSERT_EQ(1u, read.size());
  ExpectSameDevice(D(), *read[0]);
}

// The DISABLED_ prefix keeps GoogleTest from running this unless disabled tests are asked for; it
// makes a picture for the docs and checks nothing of how the editor behaves.
TEST_F(DeviceEditorRegistersWindowTest, DISABLED_DeviceEditorRegistersDocsScreenshot) {
  const QString icon = QString::fromStdString((home.path() / "range.png").string());
  ASSERT_TRUE(ProgramIcon().pixmap(96, 96).save(icon));
  auto amp = ReadFullDevice();
  amp->Name = "Stereo Amplifier";
  amp->Ranges[0]->Logo = icon.toStdString();
  amp->Registers.push_back(MakeRegister(0x0040, "RW", "Volume", {{"Left", 0, 7}, {"Right", 8, 15}}));
  amp->Registers.push_back(MakeRegister(0x0044, "R", "Status", {{"Clip", 0, 0}, {"Ready", 7, 7}}));
  Module1Module& module1 = s.Module1;
  module1.Devices = {amp, MakeDevice("Microphone L", {0x10, 0x01, 0x02, 0x00, 0x31, 0x00})};
  Open();
  ClickCell(List("ListboxDevice"), 0, 0);
  Get<TabPanel>("TabPanel1")->SetCurrentPage(1);
  QApplication::processEvents();
  ClickCell(List("ListboxRange"), 0, 0);
  // Two registers were appended last, so count - 2 is the row of "Volume": with 5 rows in all it
  // would be row 3. Row 1 of its bit fields is then "Right".
  const int last = List("ListboxRegister")->topLevelItemCount() - 2;
  ClickCell(List("ListboxRegister"), last, 0);
  ClickCell(List("ListboxBitField"), 1, 0);
  QApplication::processEvents();
  // Keeps a focus frame or text cursor out of the picture.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  // CORVALIS_DOCS_DIR chooses the folder; when it is unset or empty, the path is derived from the
  // compiled-in test data folder.
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  const QString folder =
      named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
  ASSERT_TRUE(editor->grab().save(QDir(folder).filePath(QStringLiteral("device-editor-registers.png"))));
}

}  // namespace
}  // namespace corvalis
