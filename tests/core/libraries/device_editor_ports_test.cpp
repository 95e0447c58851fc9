/*
 * Checks the port half of the device editor: port types with their register defaults, the
 * port-register list, the data-port list and the port icon. The tests call the editor functions as
 * the window would and then compare the model (Module1.Devices) with what the view shows. Most of
 * these functions act on the current port, state.iCurrentPort, where -1 means none. Opening the
 * editor makes the first port current, selecting a device clears that, and clicking or adding a
 * port sets it again. The edit flags in Module1 and Window1 record what was changed.
 */
#include "core/libraries/device_editor_ports.h"

#include <gtest/gtest.h>

#include "../test_support.h"
#include "device_test_support.h"

namespace corvalis {
namespace {

using namespace test_support;
using Row = std::vector<std::string>;
using Bytes = std::array<uint8_t, 10>;

class DeviceEditorPortsTest : public SharedStateTest {
 protected:
  // Manufacturer names come from this fixed text, so the tests need no file for them.
  DeviceEditorPortsTest() {
    Module1.ManIDLoader = [] { return std::string("0102;Twelve Audio\r"); };
  }

  // An opened editor on one device "D" without ports, made current by a click.
  DataPort& OpenWithOnePort() {
    // The device list is replaced on each call, so a reference returned by an earlier call must
    // not be used afterwards. A device has to be selected before AddPort, which does nothing
    // without one.
    Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
    OpenDeviceEditor(Module1, state);
    SelectDevice(Module1, state, 0);
    AddPort(s, state);
    return *Module1.Devices[0]->Ports[0];
  }

  // Reads the tick column as the view shows it, one value per row. The list has nine rows although
  // the port's register arrays have ten elements.
  std::vector<bool> Ticks() const {
    std::vector<bool> ticks;
    for (const PortRegisterRow& row : view.ListboxPortReg) ticks.push_back(row.implemented);
    return ticks;
  }
  std::vector<std::string> Presets() const {
    std::vector<std::string> presets;
    for (const PortRegisterRow& row : view.ListboxPortReg) presets.push_back(row.preset);
    return presets;
  }
  // Setup steps such as AddPort set these flags, so a test clears them right before the action it
  // wants to observe.
  void ClearFlags() {
    Module1.flgDevicesWereEdited = 0;
    Window1.flgScriptWasEdited = 0;
  }

  DeviceEditorState state;
  // The view is a reference into state, so state must be declared, and thereby constructed, first.
  DeviceEditorView& view = state.View;
};

const std::vector<std::string> kZeroPresets(9, "0x00");
// The Reduced type differs from all zeros in row 6 alone, DPn_HCtrl, whose default is 0x0F.
const std::vector<std::string> kReducedPresets = {"0x00", "0x00", "0x00", "0x00", "0x00",
                                                  "0x00", "0x0F", "0x00", "0x00"};

// ---- Port types -----------------------------------------------------------------------------

TEST_F(DeviceEditorPortsTest, EachTypeGivesItsDefaultsToRegistersWithoutMarks) {
  struct Case {
    int64_t type;
    Bytes impl;
    Bytes preset;
  };
  // Each case gives the type, then the implemented values and presets of all ten elements. The
  // last element has no row in the list and is 0 throughout.
  const Case cases[] = {
      {0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1, {1, 1, 1, 0, 1, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0}},
      {2, {1, 1, 1, 0, 1, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DataPort& port = OpenWithOnePort();
    // 7 and 9 are no type's default, so a register that ChoosePortType failed to write would show
    // up in the comparison.
    port.PortRegImpl.fill(7);
    port.PortRegPreset.fill(9);
    // Element 9 goes back to 0, the value the expected arrays hold there.
    port.PortRegImpl[9] = 0;
    port.PortRegPreset[9] = 0;
    ChoosePortType(s, state, c.type);
    EXPECT_EQ(c.type, port.Type);
    EXPECT_EQ(c.impl, port.PortRegImpl);
    EXPECT_EQ(c.preset, port.PortRegPreset);
    // Defaults that come with a type are not user edits, so they must leave no marks. A mark would
    // shield the register from the next type change.
    EXPECT_EQ(Bytes{}, port.PortRegEdited);
    for (size_t k = 0; k < 9; ++k) {
      EXPECT_EQ(c.impl[k] == 1, view.ListboxPortReg[k].implemented) << k;
      // The cell shows two hex digits: preset 15 reads "0x0F".
      EXPECT_EQ("0x" + Module1Module::CHex(c.preset[k]), view.ListboxPortReg[k].preset) << k;
    }
    EXPECT_EQ(c.type, view.PopPortType);
    EXPECT_EQ(1, Module1.flgDevicesWereEdited);
  }
}

// Each type must fully replace the one before. Going from Reduced (1) to Simplified (2) clears the
// ticks of rows 5 and 7, and Full (0) ticks every row and takes the 0x0F preset back to 0.
TEST_F(DeviceEditorPortsTest, ReducedSimplifiedFullInARow) {
  DataPort& port = OpenWithOnePort();
  ChoosePortType(s, state, 1);
  EXPECT_EQ((std::vector<bool>{true, true, true, false, true, true, false, true, false}), Ticks());
  EXPECT_EQ(kReducedPresets, Presets());
  ChoosePortType(s, state, 2);
  EXPECT_EQ((std::vector<bool>{true, true, true, false, true, false, false, false, false}), Ticks());
  EXPECT_EQ(0x0F, port.PortRegPreset[DataPort::DPn_HCtrl]);
  ChoosePortType(s, state, 0);
  EXPECT_EQ(std::vector<bool>(9, true), Ticks());
  EXPECT_EQ(kZeroPresets, Presets());
  EXPECT_EQ(0, port.PortRegPreset[DataPort::DPn_HCtrl]);
}

// A register with an edit mark is left out when a type's defaults are applied. Without the mark
// DPn_HCtrl would fall back to 0x0F under types 1 and 2, and to 0 under type 0.
TEST_F(DeviceEditorPortsTest, AnEditedRegisterKeepsItsValuesUnderEveryType) {
  DataPort& port = OpenWithOnePort();
  TickPortRegister(s, state, DataPort::DPn_HCtrl, true);
  EditPortRegPreset(s, state, DataPort::DPn_HCtrl, "0x3C");
  port.PortRegImpl[DataPort::DPn_SampleCtrl2] = 2;  // a stored value that is no tick
  port.PortRegEdited[DataPort::DPn_SampleCtrl2] = 1;
  for (int64_t type : {1, 2, 0, 2}) {
    SCOPED_TRACE(type);
    ChoosePortType(s, state, type);
    EXPECT_EQ(1, port.PortRegImpl[DataPort::DPn_HCtrl]);
    EXPECT_EQ(0x3C, port.PortRegPreset[DataPort::DPn_HCtrl]);
    EXPECT_TRUE(view.ListboxPortReg[DataPort::DPn_HCtrl].implemented);
    EXPECT_EQ("0x3C", view.ListboxPortReg[DataPort::DPn_HCtrl].preset);
    // The stored 2 survives unchanged, while its row reads unticked because a tick stands for the
    // value 1 alone.
    EXPECT_EQ(2, port.PortRegImpl[DataPort::DPn_SampleCtrl2]);
    EXPECT_FALSE(view.ListboxPortReg[DataPort::DPn_SampleCtrl2].implemented);
  }
}

// Index 3 lies past the last type, so it has no defaults to apply: Type takes the number, and
// registers and rows stay as type 1 left them.
TEST_F(DeviceEditorPortsTest, AnIndexOutsideTheTypesIsStoredAlone) {
  DataPort& port = OpenWithOnePort();
  ChoosePortType(s, state, 1);
  const Bytes impl = port.PortRegImpl;
  const auto rows = view.ListboxPortReg;
  ChoosePortType(s, state, 3);
  EXPECT_EQ(3, port.Type);
  EXPECT_EQ(impl, port.PortRegImpl);
  // These two rows tell the types apart: row 6 would lose its 0x0F under type 0, and row 5 its
  // tick under type 2.
  EXPECT_EQ(rows[6].preset, view.ListboxPortReg[6].preset);
  EXPECT_EQ(rows[5].implemented, view.ListboxPortReg[5].implemented);
}

// The port has ID 12 but stands in row 0, so a caption built from the row number would read
// differently.
TEST_F(DeviceEditorPortsTest, TheCaptionFollowsThePortIdNotItsRow) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  Module1.Devices[0]->Ports = {MakePort(12, 0, "Twelve", "")};
  OpenDeviceEditor(Module1, state);
  SelectDevice(Module1, state, 0);
  ClickPort(Module1, state, 0, 0);
  EXPECT_EQ("Port 12 type", view.L_PortType);
}

TEST_F(DeviceEditorPortsTest, WithoutACurrentPortTheRowsReadEmptyAndNothingChanges) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  Module1.Devices[0]->Ports = {MakePort(5, 1, "P", "")};
  OpenDeviceEditor(Module1, state);  // port 0 current, Reduced shown
  SelectDevice(Module1, state, 0);   // no port current
  // This is a copy of the port, not a reference, so a change made by ChoosePortType would be seen.
  const DataPort before = *Module1.Devices[0]->Ports[0];
  ClearFlags();
  ChoosePortType(s, state, 2);
  // The nine rows stay in the list but show no ticks and zero presets, although the device still
  // has a port.
  EXPECT_EQ(std::vector<bool>(9, false), Ticks());
  EXPECT_EQ(kZeroPresets, Presets());
  EXPECT_EQ(before.Type, Module1.Devices[0]->Ports[0]->Type);
  EXPECT_EQ(before.PortRegImpl, Module1.Devices[0]->Ports[0]->PortRegImpl);
  EXPECT_EQ("Port 5 type", view.L_PortType);  // kept from the refresh
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);
}

// ---- Port-register list -------------------------------------------------------------------

TEST_F(DeviceEditorPortsTest, TickingStoresTheValueAndTheMark) {
  DataPort& port = OpenWithOnePort();
  ClearFlags();
  TickPortRegister(s, state, 3, true);
  EXPECT_EQ(1, port.PortRegImpl[3]);
  EXPECT_EQ(1, port.PortRegEdited[3]);
  // Unticking sets the value back to 0 but keeps the mark: the mark says the user touched the
  // register, not that it differs from the default.
  TickPortRegister(s, state, 3, false);
  EXPECT_EQ(0, port.PortRegImpl[3]);
  EXPECT_EQ(1, port.PortRegEdited[3]);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);
  EXPECT_EQ(0, Window1.flgScriptWasEdited);  // port registers are not in the event list
  TickPortRegister(s, state, 9, true);         // no such row
  EXPECT_EQ(0, port.PortRegEdited[9]);
}

// A preset is stored modulo 256. "300" is 0x12C, of which 0x2C = 44 remains, and "256" leaves 0.
// Text without a prefix is read as decimal, and empty text gives 0.
TEST_F(DeviceEditorPortsTest, PresetsKeepTheLowEightBitsAndTheCellItsText) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"0x1F", 31}, {"31", 31}, {"300", 44}, {"0x1FF", 255}, {"256", 0}, {"", 0}};
  DataPort& port = OpenWithOnePort();
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    // Restoring a different value and clearing the mark makes every case prove its own write,
    // including those that store 0.
    port.PortRegPreset[6] = 0x77;
    port.PortRegEdited[6] = 0;
    EditPortRegPreset(s, state, 6, text);
    EXPECT_EQ(value, port.PortRegPreset[6]);
    EXPECT_EQ(1, port.PortRegEdited[6]);
    EXPECT_EQ(text, view.ListboxPortReg[6].preset);
  }
  // The last case left the cell empty with 0 stored and marked as edited, so the refresh turns the
  // empty text into "0x00".
  ChoosePortType(s, state, 0);  // the next refresh shows the stored form
  EXPECT_EQ("0x00", view.ListboxPortReg[6].preset);
  // Column 3 holds the preset text and is the one that opens for typing; columns 0 and 2 don't.
  EXPECT_TRUE(PortRegCellOpensEditor(3));
  EXPECT_FALSE(PortRegCellOpensEditor(2));
  EXPECT_FALSE(PortRegCellOpensEditor(0));
}

TEST_F(DeviceEditorPortsTest, ResetGivesTheTypeDefaultsBackAndKeepsElementNine) {
  DataPort& port = OpenWithOnePort();
  ChoosePortType(s, state, 1);
  TickPortRegister(s, state, DataPort::DPn_SampleCtrl2, true);
  EditPortRegPreset(s, state, DataPort::DPn_SampleCtrl2, "0x21");
  // The odd value 5 shows that a reset clears the marks of the nine listed registers and doesn't
  // reach element 9.
  port.PortRegEdited[9] = 5;
  ResetPortRegisters(s, state);
  // Type 1 gives this register 0 for both values, so the reset undoes the tick and the 0x21. The
  // type itself stays.
  EXPECT_EQ(0, port.PortRegImpl[DataPort::DPn_SampleCtrl2]);
  EXPECT_EQ(0, port.PortRegPreset[DataPort::DPn_SampleCtrl2]);
  EXPECT_FALSE(view.ListboxPortReg[DataPort::DPn_SampleCtrl2].implemented);
  EXPECT_EQ("0x00", view.ListboxPortReg[DataPort::DPn_SampleCtrl2].preset);
  EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 5}), port.PortRegEdited);
  EXPECT_EQ(1, port.Type);
}

TEST_F(DeviceEditorPortsTest, EditsGoToThePortCurrentAtThatMoment) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  OpenDeviceEditor(Module1, state);
  SelectDevice(Module1, state, 0);
  AddPort(s, state);
  AddPort(s, state);
  DataPort& first = *Module1.Devices[0]->Ports[0];
  DataPort& second = *Module1.Devices[0]->Ports[1];
  TickPortRegister(s, state, 0, false);  // the second port is current after "+"
  EXPECT_EQ(1, second.PortRegEdited[0]);
  EXPECT_EQ(0, first.PortRegEdited[0]);
  ClickPort(Module1, state, 0, 0);
  // After the click the reset works on the first port, so the second port's mark must survive.
  ResetPortRegisters(s, state);
  EXPECT_EQ(1, second.PortRegEdited[0]);
}

// ---- Data-port list --------------------------------------------------------------------------

TEST_F(DeviceEditorPortsTest, AddedPortsAreNumberedByTheirIndexAndBecomeCurrent) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  OpenDeviceEditor(Module1, state);
  SelectDevice(Module1, state, 0);
  ClearFlags();
  AddPort(s, state);
  AddPort(s, state);
  AddPort(s, state);
  // A new port's ID is its index plus one: the ports at index 0, 1 and 2 get 1, 2 and 3.
  EXPECT_EQ((std::vector<Row>{{"", "1", "Port Function"}, {"", "2", "Port Function"}, {"", "3", "Port Function"}}),
            view.ListboxPort.rows);
  EXPECT_EQ(2, state.iCurrentPort);
  EXPECT_EQ(2, view.ListboxPort.selected);  // the new row is highlighted
  EXPECT_TRUE(view.portEditingEnabled);
  EXPECT_EQ("Port 3 type", view.L_PortType);
  EXPECT_EQ(std::vector<bool>(9, true), Ticks());  // "Full" applied to the new port
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);
  // Adding a port marks the script as edited too, unlike ticking a port register.
  EXPECT_EQ(1, Window1.flgScriptWasEdited);

  // "-" right after "+" removes the new port; numbers are not kept unique.
  view.ListboxPort.selected = 0;
  RemoveSelectedPort(s, state);
  AddPort(s, state);
  const auto& ports = Module1.Devices[0]->Ports;
  ASSERT_EQ(3u, ports.size());
  // Removing the first port leaves IDs 2 and 3. The next port lands at index 2 and gets ID 3
  // again, so an ID can't be used to identify a port.
  EXPECT_EQ(2, ports[0]->ID);
  EXPECT_EQ(3, ports[1]->ID);
  EXPECT_EQ(3, ports[2]->ID);
  EXPECT_EQ((Row{"", "3", "Port Function"}), view.ListboxPort.rows[2]);
}

// With no device both buttons must return without touching the rows, the current port or the edit
// flag.
TEST_F(DeviceEditorPortsTest, AddingWithoutADeviceDoesNothing) {
  OpenDeviceEditor(Module1, state);
  AddPort(s, state);
  RemoveSelectedPort(s, state);
  EXPECT_TRUE(view.ListboxPort.rows.empty());
  EXPECT_EQ(-1, state.iCurrentPort);
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);
}

// Removal takes the highlighted row, which need not be the current port: here row 0 goes while
// port 2 is current. Afterwards neither a current port nor a highlight remains, so later edits
// can't hit a port that moved to another index.
TEST_F(DeviceEditorPortsTest, ARemovalLeavesNoPortCurrent) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  Module1.Devices[0]->Ports = {MakePort(1, 0, "A", "/a.png"), MakePort(2, 1, "B", ""),
                               MakePort(3, 2, "C", "")};
  OpenDeviceEditor(Module1, state);
  SelectDevice(Module1, state, 0);
  ClickPort(Module1, state, 2, 0);
  view.ListboxPort.selected = 0;  // the user moved the highlight
  RemoveSelectedPort(s, state);
  EXPECT_EQ(2u, Module1.Devices[0]->Ports.size());
  EXPECT_EQ(-1, state.iCurrentPort);  // index 2 would now name no port
  EXPECT_EQ(-1, view.ListboxPort.selected);
  EXPECT_FALSE(view.portEditingEnabled);
  EXPECT_EQ(std::vector<bool>(9, false), Ticks());
  EXPECT_EQ("", view.ImageWellPortLogo);
  // Nothing acts on a port until one is clicked.
  const DataPort before = *Module1.Devices[0]->Ports[1];
  // None of these calls may fall back to some port when the index is -1. The functions that report
  // a result answer false.
  ChoosePortType(s, state, 0);
  ResetPortRegisters(s, state);
  TickPortRegister(s, state, 0, true);
  EXPECT_FALSE(SetPortIcon(s, state, "/x.png"));
  EXPECT_FALSE(PortIconMenuOffered(state));
  EXPECT_EQ(before.PortRegImpl, Module1.Devices[0]->Ports[1]->PortRegImpl);
  EXPECT_EQ(before.Type, Module1.Devices[0]->Ports[1]->Type);
  EXPECT_EQ("", Module1.Devices[0]->Ports[1]->Logo);

  // Without a highlighted row nothing is removed.
  RemoveSelectedPort(s, state);
  EXPECT_EQ(2u, Module1.Devices[0]->Ports.size());
}

// AddPort highlighted the new row, so the removal needs no click first. Only the port controls go
// dead, because the device is still selected.
TEST_F(DeviceEditorPortsTest, RemovingTheLastPortDisablesThePortControls) {
  OpenWithOnePort();
  RemoveSelectedPort(s, state);
  EXPECT_TRUE(Module1.Devices[0]->Ports.empty());
  EXPECT_EQ(-1, state.iCurrentPort);
  EXPECT_FALSE(view.portEditingEnabled);
  EXPECT_TRUE(view.deviceEditingEnabled);
}

// A click does two things: it makes the port current, and on an editable column it also holds that
// port for EditPortCell. Column 1 edits the ID and column 2 the name.
TEST_F(DeviceEditorPortsTest, AClickShowsThePortAndHoldsItForTheCellEditor) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  Module1.Devices[0]->Ports = {MakePort(1, 0, "A", "/a.png"), MakePort(2, 1, "B", "/b.png")};
  OpenDeviceEditor(Module1, state);
  SelectDevice(Module1, state, 0);
  EXPECT_FALSE(ClickPort(Module1, state, 1, 0));  // column 0 opens no editor
  EXPECT_EQ(1, state.iCurrentPort);
  EXPECT_EQ(1, view.PopPortType);
  EXPECT_EQ("/b.png", view.ImageWellPortLogo);
  // The click on column 0 held no port, so there is nothing to write to.
  EXPECT_FALSE(EditPortCell(s, state, 2, "nothing held"));
  // A click outside the rows returns false and leaves the earlier port current.
  EXPECT_FALSE(ClickPort(Module1, state, 5, 1));  // no such row
  EXPECT_EQ(1, state.iCurrentPort);

  ClearFlags();
  ASSERT_TRUE(ClickPort(Module1, state, 1, 1));
  EXPECT_TRUE(EditPortCell(s, state, 1, "7"));
  EXPECT_EQ(7, Module1.Devices[0]->Ports[1]->ID);
  // Editing the ID must also refresh the caption, since it is built from the ID.
  EXPECT_EQ("Port 7 type", view.L_PortType);
  EXPECT_EQ((Row{"", "7", "B"}), view.ListboxPort.rows[1]);
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  ASSERT_TRUE(ClickPort(Module1, state, 1, 2));
  // An empty name is accepted and stored as it is.
  EXPECT_TRUE(EditPortCell(s, state, 2, ""));
  EXPECT_EQ("", Module1.Devices[0]->Ports[1]->Name);
}

// The held port is remembered as an object and not as a row number. Once the first row is gone, B
// stands in row 0, and the edit must still reach B and its new row.
TEST_F(DeviceEditorPortsTest, AnEditReachesTheClickedPortAfterAnEarlierRowWentAway) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  Module1.Devices[0]->Ports = {MakePort(1, 0, "A", ""), MakePort(2, 0, "B", "")};
  OpenDeviceEditor(Module1, state);
  SelectDevice(Module1, state, 0);
  ASSERT_TRUE(ClickPort(Module1, state, 1, 2));
  // This shared pointer keeps B alive after Ports.clear(), so its name can still be read at the
  // end.
  const std::shared_ptr<DataPort> b = Module1.Devices[0]->Ports[1];
  Module1.Devices[0]->Ports.erase(Module1.Devices[0]->Ports.begin());
  // The view's row goes together with the model's port, because rows and ports are matched by
  // index.
  view.ListboxPort.rows.erase(view.ListboxPort.rows.begin());
  EXPECT_TRUE(EditPortCell(s, state, 2, "Bee"));
  EXPECT_EQ("Bee", b->Name);
  EXPECT_EQ((Row{"", "2", "Bee"}), view.ListboxPort.rows[0]);
  // A port that left the device takes no edit.
  Module1.Devices[0]->Ports.clear();
  EXPECT_FALSE(EditPortCell(s, state, 2, "Gone"));
  EXPECT_EQ("Bee", b->Name);
}

TEST_F(DeviceEditorPortsTest, ChoosingAnotherDeviceLeavesNoPortCurrent) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0}), MakeDevice("E", {0x10, 0, 0, 0, 0, 0})};
  Module1.Devices[0]->Ports = {MakePort(1, 0, "A", ""), MakePort(2, 0, "B", "")};
  OpenDeviceEditor(Module1, state);
  // The click on column 2 holds port B of device D for an edit. Selecting device E must drop both
  // that hold and the current port, or the text would land on the wrong device.
  ClickPort(Module1, state, 1, 2);
  SelectDevice(Module1, state, 1);
  EXPECT_EQ(-1, state.iCurrentPort);
  EXPECT_FALSE(EditPortCell(s, state, 2, "x"));
  // The new port goes to the selected device E, and the two ports of D stay.
  AddPort(s, state);
  EXPECT_EQ(1u, Module1.Devices[1]->Ports.size());
  EXPECT_EQ(2u, Module1.Devices[0]->Ports.size());
}

// ---- Port icon --------------------------------------------------------------------------------

TEST_F(DeviceEditorPortsTest, TheIconGoesToTheCurrentPort) {
  Module1.Devices = {MakeDevice("D", {0x10, 0, 0, 0, 0, 0})};
  Module1.Devices[0]->Ports = {MakePort(1, 0, "A", ""), MakePort(2, 0, "B", "")};
  // Opening the editor already makes the first port current. SelectDevice is not called here
  // because it would clear that, and the icon would have no port to go to.
  OpenDeviceEditor(Module1, state);
  ClearFlags();
  ASSERT_TRUE(PortIconMenuOffered(state));
  EXPECT_TRUE(SetPortIcon(s, state, "/icons/port.png"));
  EXPECT_EQ("/icons/port.png", Module1.Devices[0]->Ports[0]->Logo);
  EXPECT_EQ("/icons/port.png", view.ImageWellPortLogo);
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);
  AddPort(s, state);  // a drop now goes to the new, highlighted port
  EXPECT_EQ("", view.ImageWellPortLogo);
  SetPortIcon(s, state, "/icons/new.png");
  // The port added last has index 2 and takes the icon, while the first port keeps its own.
  EXPECT_EQ("/icons/new.png", Module1.Devices[0]->Ports[2]->Logo);
  EXPECT_EQ("/icons/port.png", Module1.Devices[0]->Ports[0]->Logo);
  DeletePortIcon(s, state);
  EXPECT_EQ("", Module1.Devices[0]->Ports[2]->Logo);
  EXPECT_EQ("", view.ImageWellPortLogo);
  // The picture follows the current port, so clicking the first one brings back its icon after the
  // other was deleted.
  ClickPort(Module1, state, 0, 0);
  EXPECT_EQ("/icons/port.png", view.ImageWellPortLogo);
}

}  // namespace
}  // namespace corvalis
