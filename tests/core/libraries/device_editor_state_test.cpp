/*
 * Exercises the device editor as a whole: how the window is filled from the library in Module1,
 * and how device rows, port types, icons and the file menu change both. Opening or refreshing
 * shows the first device with its first entries but leaves editing off; selecting a device turns
 * editing on and sets the lower indices to -1. Two flags record changes: one for the script window
 * and one for devices not yet exported, and import, export and a new list treat them differently.
 * Questions and dialogs go through a recorder, so the tests choose the answers. The last test
 * covers the column width calculation, which needs no library.
 */
#include "core/libraries/device_editor_state.h"

#include <gtest/gtest.h>

#include "../test_support.h"
#include "core/files/work_folder.h"
#include "core/libraries/device_library_commands.h"
#include "device_test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using Row = std::vector<std::string>;

// The device of the golden file as its reader gives it: every port register
// of its ports carries the edited mark, so the port type keeps its values.
std::shared_ptr<Device> ReadFullDevice() {
  auto device = FullDevice();
  // Without the marks, opening the editor would replace the port registers with the defaults of
  // their type, and the export compared byte for byte below would no longer match.
  for (auto& port : device->Ports) port->PortRegEdited.fill(1);
  return device;
}

// Answers the save question with `choice` and records it.
class EditorPromptRecorder : public DeviceEditorPrompts {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  // Agrees to every such question, so a test that must stop the flow does it through `choice` or
  // `folder` instead.
  bool AskToGoOn(const std::string& question) override {
    questions.push_back(question);
    return true;
  }
  // Returns `folder` as it is; left empty, it stands for a cancelled dialog. The counter shows
  // whether the dialog was asked for at all.
  fs::path ChooseExportFolder() override {
    ++folderDialogs;
    return folder;
  }
  DeviceSaveChoice AskSaveDevices(const std::string& question) override {
    questions.push_back(question);
    return choice;
  }

  std::vector<std::string> messages;
  std::vector<std::string> questions;
  int folderDialogs = 0;
  fs::path folder;
  // Cancel unless a test says otherwise, so saving or discarding has to be chosen openly.
  DeviceSaveChoice choice = DeviceSaveChoice::Cancel;
};

// Starts with a small manufacturer table and an unopened editor. Tests fill Module1.Devices first
// and then call Open(), because opening is what builds the rows and looks up the names.
class DeviceEditorStateTest : public SharedStateTest {
 protected:
  DeviceEditorStateTest() {
    // Each entry is four hexadecimal digits, a semicolon and a name, ended by a carriage return.
    // The digits match ID bytes 1 and 2 of a device: 0x23 and 0x45 find "2345", Qor Audio.
    Module1.ManIDLoader = [] { return std::string("0102;Twelve Audio\r2345;Qor Audio\r0010;Sixteen\r"); };
  }

  // The editor as it opens on the library.
  void Open() { OpenDeviceEditor(Module1, state); }

  // The state with no device chosen: all indices at -1, lower lists empty, editing off. It leaves
  // the device rows unchecked, since other devices may remain in the list after a removal.
  void ExpectNoDevice() {
    EXPECT_EQ(-1, state.iCurrentDevice);
    EXPECT_EQ(-1, state.iCurrentPort);
    EXPECT_EQ(-1, state.iCurrentRange);
    EXPECT_EQ(-1, state.iCurrentRegister);
    EXPECT_EQ(-1, state.iCurrentBitField);
    EXPECT_EQ(-1, view.ListboxDevice.selected);
    EXPECT_FALSE(view.deviceEditingEnabled);
    EXPECT_FALSE(view.portEditingEnabled);
    EXPECT_TRUE(view.ListboxPort.rows.empty());
    EXPECT_TRUE(view.ListboxRange.rows.empty());
    EXPECT_TRUE(view.ListboxRegister.rows.empty());
    EXPECT_TRUE(view.ListboxBitField.rows.empty());
    EXPECT_EQ("", view.ImageWellDevLogo);
    EXPECT_FALSE(view.L_ManIDVisible);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& d : Module1.Devices) names.push_back(d->Name);
    return names;
  }

  DeviceEditorState state;
  DeviceEditorView& view = state.View;
  // Passed as the home folder by the export and icon tests, so their files stay inside it.
  ScratchFolder home;
};

// ---- Opening and refreshing ------------------------------------------------------------

TEST_F(DeviceEditorStateTest, OpeningOnAnEmptyLibraryLeavesNothingSelected) {
  Open();
  EXPECT_EQ(3u, state.ManufacturerID.size());
  // Nine rows, although the register arrays of a port have ten entries: index 9 has no row.
  ASSERT_EQ(9u, view.ListboxPortReg.size());
  EXPECT_EQ("DPn_ChannelEn", view.ListboxPortReg[0].name);
  EXPECT_EQ("Enable Channel x", view.ListboxPortReg[0].parameters);
  EXPECT_EQ("0", view.ListboxPortReg[0].preset);
  EXPECT_EQ("DPn_HCtrl", view.ListboxPortReg[6].name);
  EXPECT_EQ("HStart, HStop", view.ListboxPortReg[6].parameters);
  EXPECT_EQ("0x0F", view.ListboxPortReg[6].preset);
  EXPECT_EQ("DPn_LaneCtrl", view.ListboxPortReg[8].name);
  EXPECT_TRUE(view.ListboxDevice.rows.empty());
  ExpectNoDevice();
  EXPECT_EQ("Manufacturer:", view.L_ManID);  // the caption at creation stays
  EXPECT_EQ(0, Window1.flgScriptWasEdited);
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);
}

TEST_F(DeviceEditorStateTest, RefreshShowsTheFirstDeviceWithItsFirstEntries) {
  // ID bytes 0x99 0x99 are not in the table, so the stale name set next must be cleared by opening
  // the editor.
  auto plain = MakeDevice("Plain", {0x10, 0x99, 0x99, 0, 9, 255});
  plain->Manufacturer = "Stale";
  Module1.Devices = {FullDevice(), plain};
  // Emptied so that the name checked below has to come from the lookup by ID bytes 0x23 and 0x45.
  Module1.Devices[0]->Manufacturer.clear();
  Open();

  ASSERT_EQ(2u, view.ListboxDevice.rows.size());
  // Column 1 is the name and columns 2 to 7 are the six ID bytes, each with two hexadecimal
  // digits.
  EXPECT_EQ((Row{"", "Amp <L&R> \"main\"", "0x01", "0x23", "0x45", "0x67", "0x89", "0xAB"}),
            view.ListboxDevice.rows[0]);
  EXPECT_EQ((Row{"", "Plain", "0x10", "0x99", "0x99", "0x00", "0x09", "0xFF"}), view.ListboxDevice.rows[1]);
  EXPECT_EQ("Qor Audio", Module1.Devices[0]->Manufacturer);
  EXPECT_EQ("", Module1.Devices[1]->Manufacturer);  // not in the table: the old name goes
  EXPECT_EQ(0, view.ListboxDevice.selected);
  EXPECT_EQ(0, state.iCurrentDevice);
  EXPECT_EQ("Manufacturer: Qor Audio", view.L_ManID);
  EXPECT_TRUE(view.L_ManIDVisible);
  EXPECT_EQ("/icons/amp.png", view.ImageWellDevLogo);

  EXPECT_EQ((std::vector<Row>{{"", "3", "Out"}, {"", "0", "In"}}), view.ListboxPort.rows);
  EXPECT_EQ(0, state.iCurrentPort);
  EXPECT_EQ(0, view.ListboxPort.selected);
  EXPECT_EQ("", view.ImageWellPortLogo);
  EXPECT_EQ(1, view.PopPortType);  // port 0 is Reduced
  // The label uses the port's own number, 3, and not its index in the list, 0.
  EXPECT_EQ("Port 3 type", view.L_PortType);
  // Its registers carry no edited mark: they take the defaults of Reduced.
  EXPECT_EQ("0x00", view.ListboxPortReg[0].preset);
  EXPECT_TRUE(view.ListboxPortReg[0].implemented);
  EXPECT_FALSE(view.ListboxPortReg[3].implemented);
  // A register that is not implemented still shows its default preset; the two values are
  // separate.
  EXPECT_EQ("0x0F", view.ListboxPortReg[6].preset);
  // Entry 9 is 1 here, while the port type test below ends with 0 there for the same type. The
  // type does not decide it.
  EXPECT_EQ((std::array<uint8_t, 10>{1, 1, 1, 0, 1, 1, 0, 1, 0, 1}),
            Module1.Devices[0]->Ports[0]->PortRegImpl);

  // Addresses get as many digits as they need, but at least four: 0xFFFF has four, 0x010000 six
  // and 0xFFFFFFFF eight. The last range starts above its end and is still listed as stored.
  EXPECT_EQ((std::vector<Row>{{"", "0x0000", "0x00FF", "Low"},
                              {"", "0x0100", "0xFFFF", "Mid"},
                              {"", "0x010000", "0xFFFFFFFF", "High"},
                              {"", "0x2000", "0x1000", "Back"}}),
            view.ListboxRange.rows);
  EXPECT_EQ(0, state.iCurrentRange);
  EXPECT_EQ("", view.ImageWellRangeLogo);
  EXPECT_EQ((std::vector<Row>{{"", "0x0000", "RW", "CTRL"},
                              {"", "0xFFFF", "R", "STATUS"},
                              {"", "0x010000", "W", "EXT"},
                              {"", "0xFFFFFFFF", "", ""}}),
            view.ListboxRegister.rows);
  EXPECT_EQ(0, state.iCurrentRegister);
  EXPECT_EQ((std::vector<Row>{{"", "0", "0", "EN"}, {"", "0", "7", "GAIN"}, {"", "8", "15", "WIDE"}}),
            view.ListboxBitField.rows);
  // Register 0 is current and its fields are listed, but no field is chosen until the user clicks
  // one.
  EXPECT_EQ(-1, view.ListboxBitField.selected);
  EXPECT_EQ(-1, state.iCurrentBitField);
  // Enabled states are the selection's business, not the refresh's.
  EXPECT_FALSE(view.deviceEditingEnabled);
  EXPECT_FALSE(view.portEditingEnabled);
  EXPECT_EQ(0, Window1.flgScriptWasEdited);
}

TEST_F(DeviceEditorStateTest, RefreshOfAFirstDeviceWithoutEntriesLeavesTheirIndicesUnset) {
  auto second = FullDevice();
  Module1.Devices = {MakeDevice("Bare", {0x10, 0x01, 0x02, 0, 0, 0}), second};
  Open();
  // Leaves indices that are valid for the second device, which has two ports and four ranges. The
  // refresh goes back to device 0, which has neither, so keeping them would point past the end of
  // empty lists.
  SelectDevice(Module1, state, 1);
  state.iCurrentPort = 1;
  state.iCurrentRange = 3;
  view.PopPortType = 2;
  RefreshListBoxes(Module1, state);
  EXPECT_EQ(0, state.iCurrentDevice);
  EXPECT_EQ(-1, state.iCurrentPort);  // no index names an entry of another device
  EXPECT_EQ(-1, state.iCurrentRange);
  EXPECT_EQ(-1, state.iCurrentRegister);
  EXPECT_EQ(2, view.PopPortType);  // no port: the popup keeps its row
  EXPECT_TRUE(view.ListboxPort.rows.empty());
  EXPECT_TRUE(view.ListboxRange.rows.empty());
  EXPECT_TRUE(view.ListboxRegister.rows.empty());
  EXPECT_TRUE(view.ListboxBitField.rows.empty());
  EXPECT_EQ("Manufacturer: Twelve Audio", view.L_ManID);
}

TEST_F(DeviceEditorStateTest, RefreshingTwiceEqualsRefreshingOnce) {
  Module1.Devices = {FullDevice(), MakeDevice("Other", {})};
  Open();
  // A copy by value, because `view` is a reference and would change along with the refresh.
  const DeviceEditorView once = view;
  // Rows must be rebuilt and not appended, or the second refresh would double every list.
  RefreshListBoxes(Module1, state);
  EXPECT_EQ(once.ListboxDevice.rows, view.ListboxDevice.rows);
  EXPECT_EQ(once.ListboxPort.rows, view.ListboxPort.rows);
  EXPECT_EQ(once.ListboxRange.rows, view.ListboxRange.rows);
  EXPECT_EQ(once.ListboxRegister.rows, view.ListboxRegister.rows);
  EXPECT_EQ(once.ListboxBitField.rows, view.ListboxBitField.rows);
  EXPECT_EQ(9u, view.ListboxPortReg.size());
  EXPECT_EQ(once.L_ManID, view.L_ManID);
}

TEST_F(DeviceEditorStateTest, RefreshOfAnEmptyLibraryEmptiesTheWindow) {
  Module1.Devices = {FullDevice()};
  Open();
  // Empties the library behind the editor's back, so the state still names device 0 until the
  // refresh corrects it.
  Module1.Devices.clear();
  RefreshListBoxes(Module1, state);
  EXPECT_TRUE(view.ListboxDevice.rows.empty());
  EXPECT_EQ(-1, state.iCurrentDevice);
  EXPECT_EQ(-1, state.iCurrentPort);
  EXPECT_EQ("", view.ImageWellDevLogo);
}

TEST_F(DeviceEditorStateTest, StoreManufacturerNamesForAReplacedLibrary) {
  Module1.Devices = {MakeDevice("A", {0x10, 0x01, 0x02, 0, 0, 0}), MakeDevice("B", {})};
  Module1.Devices[1]->Manufacturer = "Gone";
  // The editor is not opened here, so the call has to get the table by itself. A device whose ID
  // is not in it loses its old name.
  StoreManufacturerNames(Module1);
  EXPECT_EQ("Twelve Audio", Module1.Devices[0]->Manufacturer);
  EXPECT_EQ("", Module1.Devices[1]->Manufacturer);
}

// ---- Selecting and editing ---------------------------------------------------------

TEST_F(DeviceEditorStateTest, SelectingADeviceShowsItsEntriesAndResetsTheLowerIndices) {
  auto second = FullDevice();
  Module1.Devices = {MakeDevice("First", {}), second};
  Open();
  // Set after Open(), because opening looks the name up again and would replace this text.
  second->Manufacturer = "Kept as stored";
  // Leftovers from an earlier selection. Choosing a device must clear them, as they would
  // otherwise apply to entries of the new one.
  state.iCurrentBitField = 2;
  view.portEditingEnabled = true;
  ASSERT_TRUE(SelectDevice(Module1, state, 1));
  EXPECT_EQ(1, state.iCurrentDevice);
  EXPECT_EQ(1, view.ListboxDevice.selected);
  EXPECT_EQ(-1, state.iCurrentPort);
  EXPECT_EQ(-1, state.iCurrentRange);
  EXPECT_EQ(-1, state.iCurrentRegister);
  EXPECT_EQ(-1, state.iCurrentBitField);
  EXPECT_TRUE(view.deviceEditingEnabled);
  EXPECT_FALSE(view.portEditingEnabled);
  EXPECT_EQ("Manufacturer: Kept as stored", view.L_ManID);  // shown as stored, not looked up
  EXPECT_EQ("/icons/amp.png", view.ImageWellDevLogo);
  EXPECT_EQ("", view.ImageWellPortLogo);
  EXPECT_EQ(2u, view.ListboxPort.rows.size());
  // The ports are listed but none is highlighted, unlike after a refresh, which makes the first
  // one current.
  EXPECT_EQ(-1, view.ListboxPort.selected);
  EXPECT_EQ(4u, view.ListboxRange.rows.size());
  EXPECT_EQ(4u, view.ListboxRegister.rows.size());
  EXPECT_TRUE(view.ListboxBitField.rows.empty());

  ASSERT_TRUE(SelectDevice(Module1, state, 0));
  EXPECT_FALSE(view.L_ManIDVisible);  // an empty stored name hides the label
  EXPECT_EQ("", view.L_ManID);
  EXPECT_TRUE(view.ListboxPort.rows.empty());

  // The refused calls below must leave index and highlight as they are here; 2 is one past the
  // last row.
  const DeviceEditorView before = view;
  EXPECT_FALSE(SelectDevice(Module1, state, 2));  // below the last row
  EXPECT_FALSE(SelectDevice(Module1, state, -1));
  EXPECT_EQ(0, state.iCurrentDevice);
  EXPECT_EQ(before.ListboxDevice.selected, view.ListboxDevice.selected);
}

TEST_F(DeviceEditorStateTest, DeviceIdCellsStoreTheLowByteOfTheTypedValue) {
  struct Case {
    const char* typed;
    uint8_t stored;
  };
  // Only the low byte is kept: 300 is 0x12C and stores 0x2C, 256 is 0x100 and stores 0. "&h" marks
  // hexadecimal just as "0x" does, and empty text gives 0.
  const Case cases[] = {{"0x1A", 0x1A}, {"26", 0x1A},   {"300", 0x2C}, {"256", 0},
                        {"", 0},        {"&h1F", 0x1F}, {"0xff", 0xFF}};
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 7, 0, 0})};
  Open();
  for (const Case& c : cases) {
    // Reset in each round so that the edit has to write the value itself. Otherwise "26" would
    // pass on the 0x1A left by the case before it.
    Module1.Devices[0]->SCP_DevID_3 = 7;
    // Column 5 is SCP_DevID_3, as column 2 holds SCP_DevID_0 and the rest follow in order.
    EditDeviceCell(s, state, 0, 5, c.typed);
    EXPECT_EQ(c.stored, Module1.Devices[0]->SCP_DevID_3) << c.typed;
    EXPECT_EQ(c.typed, view.ListboxDevice.rows[0][5]) << "the cell keeps the text as typed";
  }
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);
}

TEST_F(DeviceEditorStateTest, ManufacturerFollowsTheIdBytes) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  Open();
  EXPECT_FALSE(view.L_ManIDVisible);
  // Byte 1 is the high half of the lookup key and byte 2 the low half. After this edit the key is
  // 0x0100, and after the next one 0x0102, which is in the table.
  EditDeviceCell(s, state, 0, 3, "0x01");
  EXPECT_FALSE(view.L_ManIDVisible);  // 0x0100 is not in the table
  EditDeviceCell(s, state, 0, 4, "0x02");
  EXPECT_EQ("Twelve Audio", Module1.Devices[0]->Manufacturer);
  EXPECT_EQ("Manufacturer: Twelve Audio", view.L_ManID);
  EXPECT_TRUE(view.L_ManIDVisible);

  // Written straight into the device, so the label does not follow yet; it changes with the next
  // edit.
  Module1.Devices[0]->SCP_DevID_1 = 0x23;
  Module1.Devices[0]->SCP_DevID_2 = 0x45;
  EditDeviceCell(s, state, 0, 1, "Renamed");  // a name edit runs the same lookup
  EXPECT_EQ("Renamed", Module1.Devices[0]->Name);
  EXPECT_EQ("Manufacturer: Qor Audio", view.L_ManID);

  // The key becomes 0x0045, which the table lacks, so the stored name and the label are both
  // cleared.
  EditDeviceCell(s, state, 0, 3, "0");
  EXPECT_EQ("", Module1.Devices[0]->Manufacturer);
  EXPECT_EQ("", view.L_ManID);
  EXPECT_FALSE(view.L_ManIDVisible);
}

TEST_F(DeviceEditorStateTest, AnEditGoesToTheDeviceOfItsRow) {
  Module1.Devices = {MakeDevice("A", {}), MakeDevice("B", {})};
  Open();
  ASSERT_EQ(0, state.iCurrentDevice);
  // Device edits name their row, so they can reach a device that is not current, here "B" while
  // "A" is.
  EditDeviceCell(s, state, 1, 1, "B2");
  EXPECT_EQ((std::vector<std::string>{"A", "B2"}), Names());
  EditDeviceCell(s, state, 1, 3, "0x01");
  EditDeviceCell(s, state, 1, 4, "0x02");
  EXPECT_EQ("Twelve Audio", Module1.Devices[1]->Manufacturer);
  EXPECT_FALSE(view.L_ManIDVisible);  // the label belongs to the current device
  // Cells outside the list change nothing.
  EditDeviceCell(s, state, 2, 1, "X");
  // Columns 1 to 7 can be edited, so 0 and 8 lie just outside on either side.
  EditDeviceCell(s, state, 0, 0, "X");
  EditDeviceCell(s, state, 0, 8, "X");
  EXPECT_EQ((std::vector<std::string>{"A", "B2"}), Names());
}

TEST_F(DeviceEditorStateTest, AnEditThatChangesNothingLeavesTheFlags) {
  Module1.Devices = {MakeDevice("A", {0x10, 0, 0, 0, 0, 0})};
  Open();
  EditDeviceCell(s, state, 0, 1, "A");
  // Decimal 16 is the 0x10 already stored. The comparison is on the value and not on the text, so
  // nothing counts as edited.
  EditDeviceCell(s, state, 0, 2, "16");
  EXPECT_EQ(0, Window1.flgScriptWasEdited);
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);
}

// ---- Adding and removing --------------------------------------------------------------

TEST_F(DeviceEditorStateTest, AddingToAnEmptyLibraryMakesDevice0Current) {
  Open();
  // The new device becomes current at once, with editing on, although no row was clicked.
  AddDevice(s, state);
  ASSERT_EQ(1u, Module1.Devices.size());
  const Device& d = *Module1.Devices[0];
  EXPECT_EQ("Device_0", d.Name);
  EXPECT_EQ((std::array<int, 6>{0x10, 0, 0, 0, 0, 0}),
            (std::array<int, 6>{d.SCP_DevID_0, d.SCP_DevID_1, d.SCP_DevID_2, d.SCP_DevID_3, d.SCP_DevID_4,
                                d.SCP_DevID_5}));
  EXPECT_TRUE(d.Ports.empty() && d.Ranges.empty() && d.Registers.empty() && d.Logo.empty());
  EXPECT_EQ((std::vector<Row>{{"", "Device_0", "0x10", "0x00", "0x00", "0x00", "0x00", "0x00"}}),
            view.ListboxDevice.rows);
  EXPECT_EQ(0, state.iCurrentDevice);
  EXPECT_EQ(0, view.ListboxDevice.selected);  // the new row is highlighted
  EXPECT_TRUE(view.deviceEditingEnabled);
  EXPECT_FALSE(view.portEditingEnabled);
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);
}

TEST_F(DeviceEditorStateTest, AddingToThreeDevicesCreatesDevice3AndEmptiesTheLists) {
  Module1.Devices = {FullDevice(), MakeDevice("B", {}), MakeDevice("C", {})};
  Open();
  // Makes sure there is something to clear, as the first device's ports are still listed before
  // the add.
  ASSERT_FALSE(view.ListboxPort.rows.empty());
  AddDevice(s, state);
  // The number in the name is the count of devices before the add: three here, none in the test
  // above.
  EXPECT_EQ("Device_3", Module1.Devices[3]->Name);
  EXPECT_EQ(3, state.iCurrentDevice);
  EXPECT_EQ(3, view.ListboxDevice.selected);
  EXPECT_EQ(-1, state.iCurrentPort);
  EXPECT_EQ(-1, state.iCurrentRange);
  EXPECT_EQ(-1, state.iCurrentRegister);
  EXPECT_TRUE(view.ListboxPort.rows.empty());
  EXPECT_TRUE(view.ListboxRange.rows.empty());
  EXPECT_TRUE(view.ListboxRegister.rows.empty());
  EXPECT_TRUE(view.ListboxBitField.rows.empty());
  EXPECT_EQ("", view.ImageWellDevLogo);  // the well follows the new current device
  EXPECT_FALSE(view.L_ManIDVisible);
}

TEST_F(DeviceEditorStateTest, NamesCanRepeat) {
  // Since the name comes from the count, it can come up twice: after Device_0 and Device_1 are
  // added and the first is removed, one device is left and the next is Device_1 again.
  Open();
  AddDevice(s, state);
  AddDevice(s, state);
  SelectDevice(Module1, state, 0);
  RemoveSelectedDevice(s, state);
  AddDevice(s, state);
  EXPECT_EQ((std::vector<std::string>{"Device_1", "Device_1"}), Names());
}

TEST_F(DeviceEditorStateTest, MinusRightAfterPlusRemovesTheNewDevice) {
  Module1.Devices = {MakeDevice("A", {}), MakeDevice("B", {})};
  Open();
  // The add highlights its own row, and removal goes by the highlight, so "-" undoes "+" without a
  // click between them.
  AddDevice(s, state);
  RemoveSelectedDevice(s, state);
  EXPECT_EQ((std::vector<std::string>{"A", "B"}), Names());
}

TEST_F(DeviceEditorStateTest, RemovingTheSecondOfThreeKeepsRowsAlignedAndLeavesNoDevice) {
  Module1.Devices = {MakeDevice("A", {}), FullDevice(), MakeDevice("C", {0x10, 1, 2, 0, 0, 0})};
  Open();
  SelectDevice(Module1, state, 1);
  RemoveSelectedDevice(s, state);
  EXPECT_EQ((std::vector<std::string>{"A", "C"}), Names());
  // Row n must keep showing Devices[n] after a removal, because later clicks and edits use the row
  // as the library index.
  ASSERT_EQ(2u, view.ListboxDevice.rows.size());
  EXPECT_EQ("A", view.ListboxDevice.rows[0][1]);
  EXPECT_EQ("C", view.ListboxDevice.rows[1][1]);
  // "A" and "C" remain, but neither becomes current; the user has to choose again.
  ExpectNoDevice();
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);
}

TEST_F(DeviceEditorStateTest, RemovingTheOnlyDeviceEmptiesTheLibrary) {
  Module1.Devices = {FullDevice()};
  Open();
  // No selection is needed first, because opening already highlights row 0.
  RemoveSelectedDevice(s, state);
  EXPECT_TRUE(Module1.Devices.empty());
  EXPECT_TRUE(view.ListboxDevice.rows.empty());
  ExpectNoDevice();
}

TEST_F(DeviceEditorStateTest, RemovingWithoutAHighlightedRowRemovesNothing) {
  Module1.Devices = {MakeDevice("A", {}), MakeDevice("B", {})};
  Open();
  // Only the highlight is taken away; the current device is still 0. Removal follows the
  // highlight, so nothing is deleted, but the current device is dropped as well.
  view.ListboxDevice.selected = -1;
  RemoveSelectedDevice(s, state);
  EXPECT_EQ(2u, Module1.Devices.size());
  ExpectNoDevice();
  EXPECT_EQ(0, Window1.flgScriptWasEdited);
  Module1.Devices.clear();
  // Replaces the list together with the library, so that no row is left without a device behind
  // it.
  view.ListboxDevice = {};
  RemoveSelectedDevice(s, state);  // "-" on an empty library
  ExpectNoDevice();
}

// ---- Port type -----------------------------------------------------------------------

TEST_F(DeviceEditorStateTest, PortTypeStepAppliesDefaultsToRegistersWithoutAMark) {
  auto device = MakeDevice("D", {});
  auto port = MakePort(12, 0, "P", "");
  // Register 6 is marked as edited, so its two values below must survive each change of type. The
  // other registers have no mark and take the defaults.
  port->PortRegEdited[6] = 1;
  port->PortRegImpl[6] = 1;
  port->PortRegPreset[6] = 0x3C;
  device->Ports.push_back(port);
  Module1.Devices = {device};
  Open();  // runs the step for type Full
  EXPECT_EQ("Port 12 type", view.L_PortType);
  ApplyPortType(Module1, state, 1);
  EXPECT_EQ(1, port->Type);
  // Type 1 switches off registers 3 and 8. Register 6 is on only because of its mark: an unmarked
  // one gets 0 for this type, as the refresh test shows.
  EXPECT_EQ((std::array<uint8_t, 10>{1, 1, 1, 0, 1, 1, 1, 1, 0, 0}), port->PortRegImpl);
  EXPECT_EQ(0x3C, port->PortRegPreset[6]);
  EXPECT_EQ("0x3C", view.ListboxPortReg[6].preset);
  EXPECT_TRUE(view.ListboxPortReg[6].implemented);
  ApplyPortType(Module1, state, 2);
  // Type 2 also switches off registers 5 and 7, while the marked register 6 stays on.
  EXPECT_EQ((std::array<uint8_t, 10>{1, 1, 1, 0, 1, 0, 1, 0, 0, 0}), port->PortRegImpl);
  // Going back to type 0 turns on all nine registers that have a row, so nothing of the earlier
  // types remains.
  ApplyPortType(Module1, state, 0);
  EXPECT_EQ((std::array<uint8_t, 10>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0}), port->PortRegImpl);

  // Without a current port only the rows are reset.
  state.iCurrentPort = -1;
  ApplyPortType(Module1, state, 1);
  EXPECT_EQ(0, port->Type);
  for (const PortRegisterRow& row : view.ListboxPortReg) {
    EXPECT_FALSE(row.implemented);
    EXPECT_EQ("0x00", row.preset);
  }
  state.iCurrentPort = 5;  // names no port
  ApplyPortType(Module1, state, 2);
  EXPECT_EQ(0, port->Type);
}

// ---- File menu -------------------------------------------------------------------------

TEST_F(DeviceEditorStateTest, NewDeviceListEmptiesLibraryAndWindow) {
  Module1.Devices = {FullDevice(), MakeDevice("B", {})};
  Open();
  // Set by hand to show that a new list clears it: no device is left that could still be exported.
  Module1.flgDevicesWereEdited = 1;
  NewDeviceList(s, state);
  EXPECT_TRUE(Module1.Devices.empty());
  EXPECT_TRUE(view.ListboxDevice.rows.empty());
  ExpectNoDevice();
  EXPECT_EQ(0, view.PopPortType);
  EXPECT_EQ(9u, view.ListboxPortReg.size());
  for (const PortRegisterRow& row : view.ListboxPortReg) EXPECT_EQ("0x00", row.preset);
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);

  // With the library already empty nothing changes, so the script must not be marked as edited a
  // second time.
  Window1.flgScriptWasEdited = 0;
  NewDeviceList(s, state);  // on an empty library
  EXPECT_EQ(0, Window1.flgScriptWasEdited);
}

TEST_F(DeviceEditorStateTest, ImportRefillsTheListsAndShowsTheFirstDevice) {
  Module1.Devices = {MakeDevice("A", {}), MakeDevice("B", {}), MakeDevice("C", {})};
  Open();
  // Selects the last device, so the jump back to the first one after the import is visible.
  SelectDevice(Module1, state, 2);
  EditorPromptRecorder prompts;
  EXPECT_EQ(FileResult::kOk, ImportIntoEditor(s, state, TestData("devices/Dev_2345_6789.xml"), prompts));
  // An import adds to the library: the new device follows the three existing ones at index 3 and
  // gets its manufacturer name there.
  ASSERT_EQ(4u, Module1.Devices.size());
  EXPECT_EQ(4u, view.ListboxDevice.rows.size());
  EXPECT_EQ(0, state.iCurrentDevice);
  EXPECT_EQ(0, view.ListboxDevice.selected);
  EXPECT_TRUE(view.deviceEditingEnabled);
  EXPECT_EQ("Qor Audio", Module1.Devices[3]->Manufacturer);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);  // the imported devices are in their file

  const fs::path bad = home.path() / "bad.xml";
  // An opening tag without its end is enough to be refused. The user gets one message, and the
  // four devices stay as they were.
  WriteFileBytes(bad, "<device>\r\n");
  EXPECT_EQ(FileResult::kInvalidFormat, ImportIntoEditor(s, state, bad, prompts));
  EXPECT_EQ((std::vector<std::string>{"Invalid File Format"}), prompts.messages);
  EXPECT_EQ(4u, Module1.Devices.size());
}

TEST_F(DeviceEditorStateTest, DropImportsOnlyTheFirstFileWithXmlInItsName) {
  Open();
  EditorPromptRecorder prompts;
  // No value means that no import was attempted, which callers can tell apart from an import that
  // failed with a FileResult.
  EXPECT_FALSE(DropOnEditorDeviceList(s, state, {TestData("devices/read")}, prompts).has_value());
  EXPECT_FALSE(DropOnEditorDeviceList(s, state, {}, prompts).has_value());
  const auto result = DropOnEditorDeviceList(
      s, state, {TestData("devices/Dev_2345_6789.xml"), TestData("devices/Dev_0000_0000.xml")}, prompts);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(FileResult::kOk, *result);
  // Two files are dropped and one device arrives: the second file is ignored, not queued.
  EXPECT_EQ(1u, Module1.Devices.size());
  EXPECT_EQ(1u, view.ListboxDevice.rows.size());
}

TEST_F(DeviceEditorStateTest, ACompleteExportClearsTheLibraryFlag) {
  // The first device carries the edited marks, so opening the editor leaves its port registers as
  // they were read.
  Module1.Devices = {ReadFullDevice(), MakeDevice("", {})};
  Open();
  Module1.flgDevicesWereEdited = 1;
  EditorPromptRecorder prompts;
  // Starts as true, so the false checked after the cancelled dialog must have been written by the
  // call.
  bool complete = true;
  EXPECT_TRUE(ExportFromEditor(s, home.path(), GoldenDate(), prompts, &complete));  // dialog cancelled
  EXPECT_FALSE(complete);
  EXPECT_EQ(1, prompts.folderDialogs);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);

  // Once this folder exists the export writes into it. `prompts.folder` is still empty, so the
  // files cannot have come by way of the dialog.
  const fs::path libs = WorkFolder(home.path()) / "libs";
  fs::create_directories(libs);
  EXPECT_TRUE(ExportFromEditor(s, home.path(), GoldenDate(), prompts, &complete));
  EXPECT_TRUE(complete);
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);
  // The file name is built from ID bytes 1 to 4: 0x23, 0x45, 0x67 and 0x89 give Dev_2345_6789. The
  // date is passed in, so the bytes do not depend on the day of the run.
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_2345_6789.xml")), ReadFileBytes(libs / "Dev_2345_6789.xml"));
}

TEST_F(DeviceEditorStateTest, UnexportedChangesAskSaveDontSaveOrCancel) {
  Module1.Devices = {MakeDevice("", {})};
  EditorPromptRecorder prompts;
  // Nothing unexported: no question.
  EXPECT_TRUE(SettleUnexportedDevices(s, home.path(), GoldenDate(), prompts));
  EXPECT_TRUE(prompts.questions.empty());

  Module1.flgDevicesWereEdited = 1;
  prompts.choice = DeviceSaveChoice::Cancel;
  EXPECT_FALSE(SettleUnexportedDevices(s, home.path(), GoldenDate(), prompts));
  EXPECT_EQ((std::vector<std::string>{kUnexportedDevicesQuestion}), prompts.questions);
  prompts.choice = DeviceSaveChoice::DontSave;
  EXPECT_TRUE(SettleUnexportedDevices(s, home.path(), GoldenDate(), prompts));
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);  // the edits stay in memory

  prompts.choice = DeviceSaveChoice::Save;  // the folder dialog is cancelled: no complete export
  EXPECT_FALSE(SettleUnexportedDevices(s, home.path(), GoldenDate(), prompts));
  // No libs folder exists under this home, so the export asks for a folder and now gets one. Only
  // a complete export lets Save return true.
  prompts.folder = home.path();
  EXPECT_TRUE(SettleUnexportedDevices(s, home.path(), GoldenDate(), prompts));
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);
  EXPECT_TRUE(fs::exists(home.path() / "Dev_0000_0000.xml"));

  // Set again so that only the running remote command can be the reason for the missing question.
  Module1.flgDevicesWereEdited = 1;
  Window1.flgRemoteCommandRunning = 1;  // no question while a remote command runs
  prompts.questions.clear();
  EXPECT_TRUE(SettleUnexportedDevices(s, home.path(), GoldenDate(), prompts));
  EXPECT_TRUE(prompts.questions.empty());
}

// ---- Device icon ----------------------------------------------------------------------

TEST_F(DeviceEditorStateTest, IconsGoToTheCurrentDeviceOnly) {
  Module1.Devices = {MakeDevice("A", {}), MakeDevice("B", {})};
  Open();
  // A current device is all the menu needs; editing is still off right after opening.
  EXPECT_TRUE(DeviceIconMenuOffered(state));
  SelectDevice(Module1, state, 1);
  EXPECT_TRUE(SetDeviceIcon(s, state, "/pictures/b.txt"));  // any file type
  EXPECT_EQ("/pictures/b.txt", Module1.Devices[1]->Logo);
  EXPECT_EQ("", Module1.Devices[0]->Logo);
  EXPECT_EQ("/pictures/b.txt", view.ImageWellDevLogo);
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);

  DeleteDeviceIcon(s, state);
  EXPECT_EQ("", Module1.Devices[1]->Logo);
  EXPECT_EQ("", view.ImageWellDevLogo);

  // "A" is now the only device left but is not current, so the calls below must not reach it
  // through a stale index.
  RemoveSelectedDevice(s, state);
  EXPECT_FALSE(DeviceIconMenuOffered(state));
  EXPECT_FALSE(SetDeviceIcon(s, state, "/pictures/a.png"));
  EXPECT_EQ("", Module1.Devices[0]->Logo);
  EXPECT_EQ("", view.ImageWellDevLogo);
  DeleteDeviceIcon(s, state);  // no device: only the well
}

TEST_F(DeviceEditorStateTest, IconDialogStartsInLibsOrInTheDocuments) {
  const fs::path documents = home.path() / "Documents";
  EXPECT_EQ(documents, IconDialogFolder(home.path(), documents));
  // The work folder alone is not enough; the dialog starts in libs only once that folder itself
  // exists.
  fs::create_directories(WorkFolder(home.path()));
  EXPECT_EQ(documents, IconDialogFolder(home.path(), documents));
  fs::create_directories(WorkFolder(home.path()) / "libs");
  EXPECT_EQ(WorkFolder(home.path()) / "libs", IconDialogFolder(home.path(), documents));
}

// ---- Column widths ------------------------------------------------------------------------

TEST(ListColumnWidthsTest, FixedWidthsAndSharedRest) {
  struct Case {
    const char* spec;
    int columns;
    int total;
    std::vector<int> expected;
  };
  // Fixed widths apply from the left, and columns with an empty, "*" or absent entry share the
  // rest. In the first case 546 - 170 leaves 376 for six columns; the running totals 62, 125, 188,
  // 250, 313 and 376 are rounded down, so the widths add up exactly. A rest below zero counts as
  // 0, and entries beyond the column count are ignored.
  const Case cases[] = {
      {"20,150", 8, 546, {20, 150, 62, 63, 63, 62, 63, 63}},
      {"20,60", 3, 548, {20, 60, 468}},
      {"120,150,40,", 4, 548, {120, 150, 40, 238}},
      {"20,80,80,*", 4, 548, {20, 80, 80, 368}},
      {"20,80,36", 4, 337, {20, 80, 36, 201}},
      {"20,40,40,*", 4, 311, {20, 40, 40, 211}},
      {"", 2, 100, {50, 50}},
      {"200,200", 3, 300, {200, 200, 0}},
      {"10,20,30", 2, 100, {10, 20}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, ListColumnWidths(c.spec, c.columns, c.total)) << c.spec;
}

}  // namespace
}  // namespace corvalis
