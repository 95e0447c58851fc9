// The data ports of the device library editor, offscreen: the port list, the port type, the
// port-register list, Reset and the port icon.
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "device_editor_test_support.h"
#include "gui/shared/application_icon.h"
#include "gui/layout/image_well.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// A click on the check box of "Impl" in row `row` of the port-register list.
void ClickImpl(QTreeWidget* list, int row) {
  // The vertical place comes from the item and the horizontal one from the header, both in
  // viewport coordinates; the click goes to the viewport because that is the part of an item view
  // that receives the mouse.
  const QRect rect = list->visualItemRect(list->topLevelItem(row));
  const int x = list->header()->sectionViewportPosition(2) + 10;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
}

class DeviceEditorPortsWindowTest : public DeviceEditorWindowTest {
 protected:
  // The device goes into the library before Open, so the editor has it when it fills its list; the
  // click on row 0 then makes it the current device.
  void OpenOnOneDevice() {
    Module1Module& module1 = s.Module1;
    module1.Devices = {MakeDevice("Amp", {0x10, 0, 0, 0, 0, 0})};
    Open();
    ClickCell(List("ListboxDevice"), 0, 0);
  }
  // One entry per row of the port-register list, in row order, so entry 3 is the "Impl" box of row
  // 3.
  std::vector<bool> Ticks() {
    std::vector<bool> ticks;
    QTreeWidget* list = List("ListboxPortReg");
    for (int r = 0; r < list->topLevelItemCount(); ++r)
      ticks.push_back(list->topLevelItem(r)->checkState(2) == Qt::Checked);
    return ticks;
  }
  // Looks the port up afresh at each call, so it stays right after an add or a removal; `i` must
  // be below the number of ports, since nothing checks it.
  DataPort& Port(size_t i) {
    Module1Module& module1 = s.Module1;
    return *module1.Devices[0]->Ports[i];
  }
  // The user picks item `index` of the port-type popup.
  void PickType(int index) {
    auto* popup = Get<QComboBox>("PopPortType");
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user, so
    // the helper emits it by hand with the same index.
    popup->setCurrentIndex(index);
    emit popup->activated(index);
  }
};

TEST_F(DeviceEditorPortsWindowTest, AddAPortClickItAndChooseItsType) {
  OpenOnOneDevice();
  auto* portType = Get<QComboBox>("PopPortType");
  EXPECT_FALSE(portType->isEnabled());
  Get<QPushButton>("B_AddPort")->click();
  QTreeWidget* ports = List("ListboxPort");
  ASSERT_EQ(1, ports->topLevelItemCount());
  EXPECT_EQ((QStringList{"", "1", "Port Function"}), Cells(ports, 0));
  ClickCell(ports, 0, 0);
  EXPECT_EQ(0, editor->State().iCurrentPort);
  EXPECT_TRUE(portType->isEnabled());
  EXPECT_TRUE(Get<QPushButton>("B_Reset")->isEnabled());
  EXPECT_TRUE(List("ListboxPortReg")->isEnabled());
  EXPECT_EQ(QStringLiteral("Full"), portType->currentText());
  EXPECT_EQ(std::vector<bool>(9, true), Ticks());
  EXPECT_EQ(QStringLiteral("Port 1 type"), Get<QLabel>("L_PortType")->text());

  PickType(1);
  EXPECT_EQ(1, Port(0).Type);
  EXPECT_EQ(QStringLiteral("0x0F"), List("ListboxPortReg")->topLevelItem(6)->text(3));
  // Type 1 leaves rows 3, 6 and 8 unticked, although row 6 has the preset 0x0F; their ticks from
  // type 0 give way because none was edited by hand.
  EXPECT_EQ((std::vector<bool>{true, true, true, false, true, true, false, true, false}), Ticks());

  // "Impl" of row 3 ticked by the user stays under every type.
  ClickImpl(List("ListboxPortReg"), 3);
  EXPECT_EQ(1, Port(0).PortRegImpl[3]);
  EXPECT_EQ(1, Port(0).PortRegEdited[3]);
  // The round ends on type 1 because that type by itself clears row 3, as seen above: a tick still
  // there shows that the edited row is kept from the type's defaults.
  for (int type : {2, 0, 1}) {
    PickType(type);
    EXPECT_TRUE(Ticks()[3]) << type;
    EXPECT_EQ(1, Port(0).PortRegImpl[3]) << type;
  }
  Module1Module& module1 = s.Module1;
  EXPECT_EQ(1, module1.flgDevicesWereEdited);

  // Reset drops the edited mark and puts row 3 back to the default of the type in force; the type
  // itself stays, index 1 being "Reduced".
  Get<QPushButton>("B_Reset")->click();
  EXPECT_FALSE(Ticks()[3]);
  EXPECT_EQ(0, Port(0).PortRegEdited[3]);
  EXPECT_EQ(QStringLiteral("Reduced"), portType->currentText());
}

TEST_F(DeviceEditorPortsWindowTest, APresetTypedIntoItsCellIsStored) {
  OpenOnOneDevice();
  Get<QPushButton>("B_AddPort")->click();
  QTreeWidget* regs = List("ListboxPortReg");
  ClickCell(regs, 6, 0);  // a name cell opens no editor
  EXPECT_EQ(nullptr, regs->viewport()->findChild<QLineEdit*>());
  ClickCell(regs, 6, 3);
  // A preset is one byte: 300 - 256 = 44 is stored, while the cell goes on showing the typed text.
  // Choosing a type refills the list from the port, and then the cell reads 0x2C, which is 44; the
  // edited value is not replaced by the type's own preset.
  TypeIntoCellEditor(regs, QStringLiteral("300"));
  EXPECT_EQ(44, Port(0).PortRegPreset[6]);
  EXPECT_EQ(1, Port(0).PortRegEdited[6]);
  EXPECT_EQ(QStringLiteral("300"), regs->topLevelItem(6)->text(3));
  PickType(0);
  EXPECT_EQ(QStringLiteral("0x2C"), regs->topLevelItem(6)->text(3));
  // Delete removes no row here, unlike in the port list.
  QTest::keyClick(regs, Qt::Key_Delete);
  EXPECT_EQ(9, regs->topLevelItemCount());
}

TEST_F(DeviceEditorPortsWindowTest, NumbersAndNamesAreEditedInPlaceAndDeleteRemoves) {
  OpenOnOneDevice();
  Get<QPushButton>("B_AddPort")->click();
  Get<QPushButton>("B_AddPort")->click();
  QTreeWidget* ports = List("ListboxPort");
  EXPECT_EQ(1, ports->currentIndex().row());  // the new row is highlighted
  ClickCell(ports, 0, 1);
  TypeIntoCellEditor(ports, QStringLiteral("7"));
  EXPECT_EQ(7, Port(0).ID);
  EXPECT_EQ(QStringLiteral("Port 7 type"), Get<QLabel>("L_PortType")->text());
  ClickCell(ports, 1, 2);
  TypeIntoCellEditor(ports, QStringLiteral("Line Out"));
  EXPECT_EQ("Line Out", Port(1).Name);
  Window1State& w = s.Window1;
  EXPECT_EQ(1, w.flgScriptWasEdited);

  QTest::keyClick(ports, Qt::Key_Backspace);
  EXPECT_EQ(2, ports->topLevelItemCount());
  QTest::keyClick(ports, Qt::Key_Delete);  // row 1 was highlighted
  ASSERT_EQ(1, ports->topLevelItemCount());
  EXPECT_EQ(7, Port(0).ID);
  EXPECT_EQ(-1, editor->State().iCurrentPort);
  EXPECT_FALSE(Get<QComboBox>("PopPortType")->isEnabled());
  // The removal left no current port, so a row has to be clicked again before B_RemovePort has
  // something to remove.
  ClickCell(ports, 0, 0);
  Get<QPushButton>("B_RemovePort")->click();
  EXPECT_EQ(0, ports->topLevelItemCount());
  EXPECT_FALSE(List("ListboxPortReg")->isEnabled());
}

TEST_F(DeviceEditorPortsWindowTest, ThePortIconByDropAndByTheContextMenu) {
  OpenOnOneDevice();
  auto* well = Get<ImageWell>("ImageWellPortLogo");
  const QString picture = QString::fromStdString((home.path() / "port.png").string());
  ASSERT_TRUE(ProgramIcon().pixmap(48, 48).save(picture));
  QMenu none;
  well->FillContextMenu(&none);
  EXPECT_TRUE(none.actions().isEmpty());
  DropFiles(well, {picture});  // no port yet
  EXPECT_FALSE(well->HasPicture());

  Get<QPushButton>("B_AddPort")->click();
  Get<QPushButton>("B_AddPort")->click();
  // A new port becomes the current one, so the drop goes to the second port, index 1, and leaves
  // the first without a logo.
  DropFiles(well, {picture});
  EXPECT_EQ(QFileInfo(picture).absoluteFilePath().toStdString(), Port(1).Logo);
  EXPECT_EQ("", Port(0).Logo);
  EXPECT_TRUE(well->HasPicture());

  ClickCell(List("ListboxPort"), 0, 0);
  EXPECT_FALSE(well->HasPicture());
  QMenu menu;
  well->FillContextMenu(&menu);
  ASSERT_EQ(2, menu.actions().size());
  dialogs.iconFile = picture;
  menu.actions()[0]->trigger();
  EXPECT_EQ(QStringLiteral("Load Icon File"), dialogs.iconDialog.value(0));
  EXPECT_EQ(QFileInfo(picture).absoluteFilePath().toStdString(), Port(0).Logo);
  EXPECT_TRUE(well->HasPicture());
  menu.actions()[1]->trigger();
  EXPECT_EQ("", Port(0).Logo);
  EXPECT_FALSE(well->HasPicture());
}

TEST_F(DeviceEditorPortsWindowTest, ClickingHeadingsNeverSorts) {
  OpenOnOneDevice();
  for (int i = 0; i < 3; ++i) Get<QPushButton>("B_AddPort")->click();
  QTreeWidget* ports = List("ListboxPort");
  // The numbers now run 9, 2, 3: an ascending sort would put 2 first and a descending one 3
  // second, so the two rows checked at the end catch either.
  ClickCell(ports, 0, 1);
  TypeIntoCellEditor(ports, QStringLiteral("9"));
  for (const char* name : {"ListboxPort", "ListboxPortReg", "ListboxRange", "ListboxRegister", "ListboxBitField"}) {
    QTreeWidget* list = List(name);
    EXPECT_FALSE(list->isSortingEnabled()) << name;
    EXPECT_FALSE(list->header()->sectionsClickable()) << name;
  }
  QTest::mouseClick(ports->header()->viewport(), Qt::LeftButton, {},
                    QPoint(ports->header()->sectionViewportPosition(1) + 5, 5));
  EXPECT_EQ(QStringLiteral("9"), ports->topLevelItem(0)->text(1));
  EXPECT_EQ(QStringLiteral("2"), ports->topLevelItem(1)->text(1));
}

}  // namespace
}  // namespace corvalis
