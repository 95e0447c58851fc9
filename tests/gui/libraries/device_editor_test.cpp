// The device library editor window, offscreen: controls by name, the device list, its icon, the
// File menu and the closing rules.
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QTest>
#include <QUrl>

#include "core/files/work_folder.h"
#include "device_editor_test_support.h"
#include "gui/shared/application_icon.h"
#include "gui/layout/image_well.h"
#include "gui/layout/tab_panel.h"
#include "gui/libraries/device_editor_controls.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Collects the header texts in column order, so a test can compare a list's whole heading row in
// one expectation.
QStringList Headings(QTreeWidget* list) {
  QStringList texts;
  for (int c = 0; c < list->columnCount(); ++c) texts << list->headerItem()->text(c);
  return texts;
}

// A picture file written into `folder`.
QString PictureFile(const fs::path& folder, const char* name) {
  const QString file = QString::fromStdString((folder / name).string());
  // QPixmap::save picks the format from the file name's extension. The expectation reports a
  // failed write here, before a later check fails for want of a picture.
  EXPECT_TRUE(ProgramIcon().pixmap(48, 48).save(file));
  return file;
}

// The session holds no devices here, so the checks describe the state with nothing current: which
// controls are locked, which stay usable, and what the lists show before data arrives.
TEST_F(DeviceEditorWindowTest, FreshWindowHasItsControlsInTheirStartStates) {
  Open();
  EXPECT_EQ(QStringLiteral("Device Library Editor"), editor->windowTitle());
  EXPECT_EQ(QSize(741, 645), editor->centralWidget()->size());
  // Equal minimum and maximum sizes are how a Qt window is kept from being resized.
  EXPECT_EQ(editor->minimumSize(), editor->maximumSize());
  EXPECT_FALSE(editor->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(editor->windowFlags() & Qt::WindowMaximizeButtonHint);

  // The count is pinned apart from the loop, because a record dropped from the table would just
  // make the loop shorter and go unnoticed.
  ASSERT_EQ(33u, DeviceEditorControls().size());
  for (const ControlRecord& record : DeviceEditorControls()) {
    QWidget* control = editor->Controls().Control(QString::fromUtf8(record.name));
    // A missing control ends the test here, with its name in the message, before its rectangle is
    // asked for.
    ASSERT_NE(nullptr, control) << record.name;
    EXPECT_EQ(QRect(record.left, record.top, record.width, record.height),
              editor->Controls().WindowRect(QString::fromUtf8(record.name)))
        << record.name;
  }
  EXPECT_EQ(0, Get<TabPanel>("TabPanel1")->CurrentPage());
  EXPECT_EQ(QStringLiteral("Full"), Get<QComboBox>("PopPortType")->currentText());
  EXPECT_EQ(3, Get<QComboBox>("PopPortType")->count());
  // These controls act on a device or something inside one, so they stay locked while no device is
  // current.
  for (const char* name :
       {"PopPortType", "B_Reset", "ListboxPortReg", "B_AddPort", "B_RemovePort", "B_AddRange",
        "B_RemoveRange", "B_AddRegister", "B_RemoveRegister", "B_AddBitField", "B_RemoveBitField"})
    EXPECT_FALSE(editor->Controls().Control(QString::fromUtf8(name))->isEnabled()) << name;
  // The lists stay enabled even when empty, and so do both device buttons and the image well.
  for (const char* name : {"B_AddDevice", "B_RemoveDevice", "ListboxDevice", "ListboxPort", "ListboxRange",
                           "ListboxRegister", "ListboxBitField", "ImageWellDevLogo"})
    EXPECT_TRUE(editor->Controls().Control(QString::fromUtf8(name))->isEnabled()) << name;
  // Open() has already shown the window, so an invisible label here means the label itself is
  // hidden, not that its parent has yet to appear.
  EXPECT_FALSE(Get<QLabel>("L_ManID")->isVisible());
  EXPECT_EQ(QStringLiteral("Port 1 type"), Get<QLabel>("L_PortType")->text());
  EXPECT_EQ(QStringLiteral("+"), Get<QPushButton>("B_AddDevice")->text());

  // The first heading is a single space, while the cells under it hold empty text, as the Cells
  // comparisons in the other tests show.
  EXPECT_EQ((QStringList{" ", "Device Name", "DevID0", "DevID1", "DevID2", "DevID3", "DevID4", "DevID5"}),
            Headings(List("ListboxDevice")));
  EXPECT_EQ((QStringList{"Register Name", "Parameters", "Impl", "Preset Value"}),
            Headings(List("ListboxPortReg")));
  EXPECT_EQ((QStringList{" ", "Start", "Stop", "Field Name"}), Headings(List("ListboxBitField")));
  EXPECT_EQ(20, List("ListboxDevice")->header()->sectionSize(0));
  EXPECT_EQ(150, List("ListboxDevice")->header()->sectionSize(1));
  EXPECT_EQ(36, List("ListboxRegister")->header()->sectionSize(2));
  EXPECT_FALSE(List("ListboxDevice")->header()->sectionsClickable());
  EXPECT_EQ(9, List("ListboxPortReg")->topLevelItemCount());
  EXPECT_EQ(QStringLiteral("0x0F"), List("ListboxPortReg")->topLevelItem(6)->text(3));
  EXPECT_EQ(0, List("ListboxDevice")->topLevelItemCount());
  // -1 means that no device is current. Otherwise the value is an index into Module1's Devices and
  // the row of the list.
  EXPECT_EQ(-1, editor->State().iCurrentDevice);

  ASSERT_NE(nullptr, MenuItem("FileNewDeviceLibrary"));
  EXPECT_EQ(QKeySequence(QStringLiteral("Ctrl+N")), MenuItem("FileNewDeviceLibrary")->shortcut());
  EXPECT_EQ(QStringLiteral("Quit Device Editor"), MenuItem("FileQuit")->text());
  EXPECT_NE(nullptr, MenuItem("EditSelectAll"));
}

// The devices are in the session before Open(), so the window has to fill its lists from existing
// data and choose the first device by itself.
TEST_F(DeviceEditorWindowTest, TwoDeviceLibraryShowsDevice0) {
  Module1Module& module1 = s.Module1;
  // ID bytes 1 and 2 select the manufacturer: here 1 and 2 make 0102, which the fixture's table
  // gives as Twelve Audio. Byte 0, 0x10, takes no part in the lookup.
  module1.Devices = {ReadFullDevice(), MakeDevice("Second", {0x10, 1, 2, 0, 0, 0})};
  Open();
  QTreeWidget* devices = List("ListboxDevice");
  ASSERT_EQ(2, devices->topLevelItemCount());
  EXPECT_EQ((QStringList{"", "Amp <L&R> \"main\"", "0x01", "0x23", "0x45", "0x67", "0x89", "0xAB"}),
            Cells(devices, 0));
  // Qt keeps the current item and the selection apart, so both are checked along with the editor's
  // own index; the three must agree.
  EXPECT_EQ(devices->topLevelItem(0), devices->currentItem());
  EXPECT_TRUE(devices->topLevelItem(0)->isSelected());
  EXPECT_EQ(0, editor->State().iCurrentDevice);
  EXPECT_TRUE(Get<QLabel>("L_ManID")->isVisible());
  // Device 0 has 0x23 in DevID1 and 0x45 in DevID2, which gives key 2345 and so Qor Audio.
  EXPECT_EQ(QStringLiteral("Manufacturer: Qor Audio"), Get<QLabel>("L_ManID")->text());
  EXPECT_EQ(2, List("ListboxPort")->topLevelItemCount());
  EXPECT_EQ((QStringList{"", "3", "Out"}), Cells(List("ListboxPort"), 0));
  // Cells returns an empty list for a row that does not exist, so this also fails cleanly if there
  // are fewer than four ranges.
  EXPECT_EQ((QStringList{"", "0x2000", "0x1000", "Back"}), Cells(List("ListboxRange"), 3));
  EXPECT_EQ((QStringList{"", "0x0000", "RW", "CTRL"}), Cells(List("ListboxRegister"), 0));
  EXPECT_EQ(3, List("ListboxBitField")->topLevelItemCount());
  EXPECT_EQ(QStringLiteral("Reduced"), Get<QComboBox>("PopPortType")->currentText());
  // Column 2 is Impl, which is read as a check box; the preset value beside it in column 3 is
  // text.
  EXPECT_EQ(Qt::Checked, List("ListboxPortReg")->topLevelItem(0)->checkState(2));
  EXPECT_EQ(QStringLiteral("0x0F"), List("ListboxPortReg")->topLevelItem(0)->text(3));

  // A click beside the rows keeps the current device highlighted.
  QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, QPoint(5, devices->viewport()->height() - 3));
  // The click lands 3 pixels above the viewport's bottom edge, below the two rows, so it hits no
  // item.
  EXPECT_EQ(0, editor->State().iCurrentDevice);
  EXPECT_EQ(devices->topLevelItem(0), devices->currentItem());
  EXPECT_TRUE(devices->topLevelItem(0)->isSelected());

  // A click on the second row makes it current.
  const QRect second = devices->visualItemRect(devices->topLevelItem(1));
  // x = 5 lies inside the first column, which is 20 pixels wide, so the click chooses the row
  // without opening a cell editor.
  QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, QPoint(5, second.center().y()));
  EXPECT_EQ(1, editor->State().iCurrentDevice);
  EXPECT_EQ(QStringLiteral("Manufacturer: Twelve Audio"), Get<QLabel>("L_ManID")->text());
  EXPECT_EQ(0, List("ListboxPort")->topLevelItemCount());
  // A current device is enough to allow adding a port, but the port type stays locked because this
  // device has no port to apply it to.
  EXPECT_TRUE(Get<QPushButton>("B_AddPort")->isEnabled());
  EXPECT_FALSE(Get<QComboBox>("PopPortType")->isEnabled());
}

// Edits two ID cells in different ways, first with a real click and typed text, then by setting
// the item's text, and follows both into the device and the manufacturer label.
TEST_F(DeviceEditorWindowTest, EditingTheIdBytesShowsTheManufacturer) {
  Module1Module& module1 = s.Module1;
  module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  Open();
  QTreeWidget* devices = List("ListboxDevice");
  // Bytes 1 and 2 are both 0, and 0000 has no entry in the fixture's table, so there is no name to
  // show.
  EXPECT_FALSE(Get<QLabel>("L_ManID")->isVisible());
  // A click in a column after the first opens the cell for editing.
  const QRect cell = devices->visualItemRect(devices->topLevelItem(0));
  // Column 3 is DevID1, after the blank column, the name and DevID0. The header position serves as
  // a viewport x because the list is not scrolled sideways.
  const int x = devices->header()->sectionPosition(3) + 5;
  QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
  // Qt creates the cell editor as a child of the viewport, so finding a line edit there shows that
  // the click opened the cell.
  auto* cellEditor = devices->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(nullptr, cellEditor);
  cellEditor->setText(QStringLiteral("0x01"));
  // Return commits the text through the item view's normal path, so the change handler runs as it
  // does for a user.
  QTest::keyClick(cellEditor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(QStringLiteral("0x01"), devices->topLevelItem(0)->text(3));
  // The next edit ends as the cell editor ends it.
  devices->topLevelItem(0)->setText(4, QStringLiteral("2"));
  EXPECT_EQ(0x01, module1.Devices[0]->SCP_DevID_1);
  // Text without the 0x prefix is accepted too: "2" is stored as 0x02, although the cell is not
  // rewritten in the two-digit form.
  EXPECT_EQ(0x02, module1.Devices[0]->SCP_DevID_2);
  // The name can appear only after the second edit: with byte 1 alone changed the key is 0100,
  // which the table lacks, and with byte 2 set it becomes 0102.
  EXPECT_EQ("Twelve Audio", module1.Devices[0]->Manufacturer);
  EXPECT_TRUE(Get<QLabel>("L_ManID")->isVisible());
  EXPECT_EQ(QStringLiteral("Manufacturer: Twelve Audio"), Get<QLabel>("L_ManID")->text());
  EXPECT_EQ(QStringLiteral("2"), devices->topLevelItem(0)->text(4));  // as typed
  devices->topLevelItem(0)->setText(1, QStringLiteral("Named"));
  EXPECT_EQ("Named", module1.Devices[0]->Name);
  // A cell edit raises two marks, one on Window1 and one for the device list. The second is the
  // one that export and the new-list command set back to 0.
  EXPECT_EQ(1, s.Window1.flgScriptWasEdited);
  EXPECT_EQ(1, module1.flgDevicesWereEdited);
}

TEST_F(DeviceEditorWindowTest, DeleteKeyRemovesTheHighlightedDevice) {
  Module1Module& module1 = s.Module1;
  module1.Devices = {MakeDevice("A", {}), MakeDevice("B", {})};
  Open();
  QTreeWidget* devices = List("ListboxDevice");
  devices->setFocus();
  // Backspace goes first to show that it leaves the device list alone, unlike in the stream
  // library editor, where it removes the selected row.
  QTest::keyClick(devices, Qt::Key_Backspace);
  EXPECT_EQ(2u, module1.Devices.size());
  QTest::keyClick(devices, Qt::Key_Delete);
  EXPECT_EQ((std::vector<std::string>{"B"}), Names());
  EXPECT_EQ(1, devices->topLevelItemCount());
  // Device B is still there, but no row takes over as current. The index returns to -1 and the
  // controls that need a device lock again.
  EXPECT_EQ(-1, editor->State().iCurrentDevice);
  EXPECT_FALSE(Get<QPushButton>("B_AddPort")->isEnabled());
  EXPECT_EQ(nullptr, devices->currentItem());
}

// New devices are named by number from Device_0, start with 0x10 in DevID0 and zeros in the other
// ID bytes, and become current as they are added.
TEST_F(DeviceEditorWindowTest, PlusAndMinusButtons) {
  Open();
  QTest::mouseClick(Get<QPushButton>("B_AddDevice"), Qt::LeftButton);
  QTest::mouseClick(Get<QPushButton>("B_AddDevice"), Qt::LeftButton);
  QTreeWidget* devices = List("ListboxDevice");
  ASSERT_EQ(2, devices->topLevelItemCount());
  EXPECT_EQ((QStringList{"", "Device_1", "0x10", "0x00", "0x00", "0x00", "0x00", "0x00"}), Cells(devices, 1));
  EXPECT_EQ(devices->topLevelItem(1), devices->currentItem());
  EXPECT_TRUE(Get<QPushButton>("B_RemoveRegister")->isEnabled());
  // The button removes the current device, which is the one added last, so Device_0 is what
  // remains.
  QTest::mouseClick(Get<QPushButton>("B_RemoveDevice"), Qt::LeftButton);
  EXPECT_EQ((std::vector<std::string>{"Device_0"}), Names());
  EXPECT_FALSE(Get<QPushButton>("B_RemoveRegister")->isEnabled());
}

// Runs one import path from two entrances, the menu's file dialog and files dropped on the list,
// with a cancelled dialog and an unreadable file in between.
TEST_F(DeviceEditorWindowTest, ImportByTheMenuAndByADrop) {
  Module1Module& module1 = s.Module1;
  Open();
  MenuItem("FileImportDevice")->trigger();  // cancelled
  // The fake counts each request whatever it answers, so this proves that the dialog was opened
  // and that its empty answer stopped the import.
  EXPECT_EQ(1, dialogs.deviceFileDialogs);
  EXPECT_TRUE(module1.Devices.empty());

  dialogs.deviceFile = QString::fromStdString(TestData("devices/Dev_2345_6789.xml").string());
  MenuItem("FileImportDevice")->trigger();
  ASSERT_EQ(1u, module1.Devices.size());
  EXPECT_EQ(1, List("ListboxDevice")->topLevelItemCount());
  EXPECT_EQ(QStringLiteral("Manufacturer: Qor Audio"), Get<QLabel>("L_ManID")->text());
  EXPECT_TRUE(Get<QPushButton>("B_AddRange")->isEnabled());
  EXPECT_TRUE(dialogs.messages.empty());

  const fs::path bad = home.path() / "bad.xml";
  WriteFileBytes(bad, "not a device\r\n");
  dialogs.deviceFile = QString::fromStdString(bad.string());
  MenuItem("FileImportDevice")->trigger();
  // The earlier check found no messages, so this single entry comes from the bad file.
  EXPECT_EQ((std::vector<std::string>{"Invalid File Format"}), dialogs.messages);

  QWidget* viewport = List("ListboxDevice")->viewport();
  DropFiles(viewport, {QString::fromStdString(TestData("devices/Dev_0000_0000.xml").string()),
                       QString::fromStdString(TestData("devices/Dev_2345_6789.xml").string())});
  // The second dropped file is the one imported above. Its device is not listed twice: the first
  // entry keeps its place and Bare follows it.
  EXPECT_EQ((std::vector<std::string>{"Amp <L&R> \"main\"", "Bare"}), Names());
  EXPECT_EQ(2, List("ListboxDevice")->topLevelItemCount());
  DropFiles(viewport, {QString::fromStdString((home.path() / "picture.png").string())});
  EXPECT_EQ(2u, module1.Devices.size());
}

TEST_F(DeviceEditorWindowTest, ExportIntoTheWorkFolderGivesTheGoldenFiles) {
  Module1Module& module1 = s.Module1;
  module1.Devices = {MakeDevice("Bare", {}), ReadFullDevice()};
  Open();
  // No edit has been made, so the mark is raised by hand; the 0 checked after the export is then
  // the export's own doing.
  module1.flgDevicesWereEdited = 1;
  const fs::path libs = WorkFolder(home.path()) / "libs";
  // With a libs folder present in the work folder, the export writes there without asking, which
  // the folder dialog count of 0 confirms.
  fs::create_directories(libs);
  EXPECT_TRUE(editor->_FileExportDevice_Action());
  EXPECT_EQ(0, dialogs.folderDialogs);
  // The file name comes from ID bytes 1 to 4: the device 01 23 45 67 89 AB goes to
  // Dev_2345_6789.xml, leaving out the first and last bytes.
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_2345_6789.xml")), ReadFileBytes(libs / "Dev_2345_6789.xml"));
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_0000_0000.xml")), ReadFileBytes(libs / "Dev_0000_0000.xml"));
  EXPECT_EQ(0, module1.flgDevicesWereEdited);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DeviceEditorWindowTest, ClosingWithUnexportedEditsAsks) {
  Open();
  Get<QPushButton>("B_AddDevice")->click();
  dialogs.choice = DeviceSaveChoice::Cancel;
  // QWidget::close returns false when the close event is refused, so the return value and the
  // visibility are two views of the same decision.
  EXPECT_FALSE(editor->close());
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ((std::vector<std::string>{kUnexportedDevicesQuestion}), dialogs.questions);

  dialogs.choice = DeviceSaveChoice::Save;  // the folder dialog is cancelled: the export is not complete
  // No libs folder is made in this test, so saving has to ask for a folder, and the fake's answer
  // is still empty.
  EXPECT_FALSE(editor->close());
  EXPECT_TRUE(editor->isVisible());

  dialogs.choice = DeviceSaveChoice::DontSave;
  EXPECT_TRUE(editor->close());
  EXPECT_FALSE(editor->isVisible());
  Module1Module& module1 = s.Module1;
  EXPECT_EQ(1u, module1.Devices.size());  // the edits stay in memory
}

// Goes through the new-list command three times: with nothing to lose, with an edit and Cancel,
// and with the same edit and DontSave.
TEST_F(DeviceEditorWindowTest, NewDeviceListAsksFirstAndItsCancelStopsIt) {
  Module1Module& module1 = s.Module1;
  module1.Devices = {MakeDevice("A", {})};
  Open();
  MenuItem("FileNewDeviceLibrary")->trigger();  // nothing unexported: no question
  EXPECT_TRUE(module1.Devices.empty());
  EXPECT_TRUE(dialogs.questions.empty());
  // Adding a device raises the edited mark, which makes the next menu command ask.
  Get<QPushButton>("B_AddDevice")->click();
  dialogs.choice = DeviceSaveChoice::Cancel;
  MenuItem("FileNewDeviceLibrary")->trigger();
  EXPECT_EQ(1u, module1.Devices.size());
  dialogs.choice = DeviceSaveChoice::DontSave;
  MenuItem("FileNewDeviceLibrary")->trigger();
  EXPECT_TRUE(module1.Devices.empty());
  EXPECT_EQ(0, List("ListboxDevice")->topLevelItemCount());
  // Discarding clears the mark as well, so the new empty list does not count as unexported work.
  EXPECT_EQ(0, module1.flgDevicesWereEdited);
}

// Follows a device's Logo path and the image well together through drops, a change of device, the
// context menu and finally no current device.
TEST_F(DeviceEditorWindowTest, DeviceIconByDropAndByTheContextMenu) {
  Module1Module& module1 = s.Module1;
  module1.Devices = {MakeDevice("A", {}), MakeDevice("B", {})};
  Open();
  auto* well = Get<ImageWell>("ImageWellDevLogo");
  const QString picture = PictureFile(home.path(), "icon.png");
  DropFiles(well, {picture});
  EXPECT_EQ(QFileInfo(picture).absoluteFilePath().toStdString(), module1.Devices[0]->Logo);
  EXPECT_TRUE(well->HasPicture());

  const fs::path text = home.path() / "notes.txt";
  WriteFileBytes(text, "text");
  QTreeWidget* devices = List("ListboxDevice");
  devices->setCurrentItem(devices->topLevelItem(1));  // moving the highlight changes the device
  EXPECT_EQ(1, editor->State().iCurrentDevice);
  // Device B has no icon yet, so the well must drop A's picture when the highlight moves.
  EXPECT_FALSE(well->HasPicture());
  DropFiles(well, {QString::fromStdString(text.string())});
  EXPECT_EQ(text.string(), module1.Devices[1]->Logo);  // any file: the path stays, no picture
  EXPECT_FALSE(well->HasPicture());

  QMenu menu;
  // The menu is filled directly and its actions triggered by hand, because a menu popped up on
  // screen would wait for a user.
  well->FillContextMenu(&menu);
  // Stops the test if the count is wrong, since the entries are reached by index below.
  ASSERT_EQ(2, menu.actions().size());
  EXPECT_EQ(QStringLiteral("Load Icon"), menu.actions()[0]->text());
  EXPECT_EQ(QStringLiteral("Delete Icon"), menu.actions()[1]->text());
  dialogs.iconFile = picture;
  menu.actions()[0]->trigger();
  EXPECT_EQ((QStringList{"Load Icon File", "Select an image file to be used as Icon", "image",
                         ".png;.gif;.jpg;.bmp", DocumentsFolder()}),
            dialogs.iconDialog);
  EXPECT_EQ(QFileInfo(picture).absoluteFilePath().toStdString(), module1.Devices[1]->Logo);
  EXPECT_TRUE(well->HasPicture());
  menu.actions()[1]->trigger();
  EXPECT_EQ("", module1.Devices[1]->Logo);
  EXPECT_FALSE(well->HasPicture());

  Get<QPushButton>("B_RemoveDevice")->click();  // no device current now
  QMenu empty;
  // A second, fresh menu is used so that the two entries from the first cannot be counted here.
  well->FillContextMenu(&empty);
  EXPECT_TRUE(empty.actions().isEmpty());
  DropFiles(well, {QString::fromStdString(text.string())});
  // Device A is now at index 0 but is not current. Had the drop fallen back on the first row, its
  // Logo would now be the path of notes.txt.
  EXPECT_EQ(QFileInfo(picture).absoluteFilePath().toStdString(), module1.Devices[0]->Logo);  // unchanged
}

TEST_F(DeviceEditorWindowTest, SharedInstanceAndQuitClosesOnlyTheEditor) {
  QMainWindow main;
  main.show();
  DeviceEditor* first = ShowDeviceEditor(s, home.path(), &main, &dialogs);
  // A second call returns the window that is already open instead of building another.
  EXPECT_EQ(first, ShowDeviceEditor(s, home.path(), &main, &dialogs));
  EXPECT_EQ(first, CurrentDeviceEditor());
  EXPECT_TRUE(first->isVisible());
  // A QPointer turns null when its object is destroyed, so the deletion can be checked without
  // touching the old pointer.
  QPointer<DeviceEditor> watch(first);
  EXPECT_TRUE(first->_FileQuit_Action());
  QTest::qWait(0);
  // The closed editor is deleted by a posted event. Qt holds such events back when no event loop
  // is running, as in a test body, so they are delivered explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(nullptr, CurrentDeviceEditor());
  EXPECT_TRUE(main.isVisible());

  // The program's closing asks once, then closes the editor without a second question.
  ShowDeviceEditor(s, home.path(), &main, &dialogs)
      ->findChild<QPushButton*>(QStringLiteral("B_AddDevice"))
      ->click();
  dialogs.choice = DeviceSaveChoice::DontSave;
  // True means the caller may go ahead. The added device is unexported, so the answer depends on
  // DontSave.
  EXPECT_TRUE(MayReplaceDeviceLibrary(s, home.path(), &main, &dialogs));
  // Emptied so that a question asked by the close itself would show up in the check below.
  dialogs.questions.clear();
  CloseDeviceEditorWithoutQuestion();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(nullptr, CurrentDeviceEditor());
  EXPECT_TRUE(dialogs.questions.empty());
  Module1Module& module1 = s.Module1;
  // Cleared by hand so that quitting the second window has nothing unexported to ask about.
  module1.flgDevicesWereEdited = 0;

  // A new window shows the devices that stayed in memory, the first one current.
  DeviceEditor* second = ShowDeviceEditor(s, home.path(), &main, &dialogs);
  EXPECT_EQ(0, second->State().iCurrentDevice);
  EXPECT_EQ(1, second->findChild<QTreeWidget*>(QStringLiteral("ListboxDevice"))->topLevelItemCount());
  // Quits through the menu item this time, where the first window was closed by calling the action
  // method.
  FindMenuItem(second->MenuBar3(), QStringLiteral("FileQuit"))->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(nullptr, CurrentDeviceEditor());
}

TEST_F(DeviceEditorWindowTest, EventListLoadRefreshesThenClosesTheEditor) {
  QMainWindow main;
  Module1Module& module1 = s.Module1;
  DeviceEditor* open = ShowDeviceEditor(s, home.path(), &main, &dialogs);
  open->findChild<QPushButton*>(QStringLiteral("B_AddDevice"))->click();
  // Without the mark there would be no question to cancel, and the refusal expected below would
  // prove nothing.
  ASSERT_EQ(1, module1.flgDevicesWereEdited);
  dialogs.choice = DeviceSaveChoice::Cancel;
  EXPECT_FALSE(MayReplaceDeviceLibrary(s, home.path(), &main, &dialogs));
  dialogs.choice = DeviceSaveChoice::DontSave;
  EXPECT_TRUE(MayReplaceDeviceLibrary(s, home.path(), &main, &dialogs));

  module1.Devices = {MakeDevice("Loaded", {0x10, 0x01, 0x02, 0, 0, 0})};  // what the load puts in place
  dialogs.questions.clear();
  // Looks up the manufacturer names for the new devices, closes the window and clears the mark,
  // all without asking, since the user was asked before the load.
  RefreshAndCloseDeviceEditor(s);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(nullptr, CurrentDeviceEditor());
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ("Twelve Audio", module1.Devices[0]->Manufacturer);
  EXPECT_EQ(0, module1.flgDevicesWereEdited);

  // With the editor closed it stays closed; the names are stored all the same.
  module1.Devices = {MakeDevice("Again", {0x10, 0x23, 0x45, 0, 0, 0})};
  RefreshAndCloseDeviceEditor(s);
  EXPECT_EQ(nullptr, CurrentDeviceEditor());
  // Bytes 0x23 and 0x45 give key 2345, so the lookup works from the session alone and needs no
  // open window.
  EXPECT_EQ("Qor Audio", module1.Devices[0]->Manufacturer);
}

}  // namespace
}  // namespace corvalis
