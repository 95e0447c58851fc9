/*
 * Checks how edits to registers, bit fields and ranges reach three places that must agree: the
 * library in Module1, the list rows of the view and the current indices in the state. A click
 * makes a row current and returns true when it opens a cell; the edit call that follows names only
 * a column and writes to the record that click chose. Add and remove calls then move or drop the
 * current index. The tests share one starting library with device 0 selected and both edited flags
 * at zero, so a flag found at 1 comes from the test's own steps.
 */
#include "core/libraries/device_editor_registers.h"

#include <gtest/gtest.h>

#include "../test_support.h"
#include "core/libraries/device_file.h"
#include "device_test_support.h"

namespace corvalis {
namespace {

using namespace test_support;
using Row = std::vector<std::string>;

class DeviceEditorRegistersTest : public SharedStateTest {
 protected:
  DeviceEditorRegistersTest() {
    // Set before OpenDeviceEditor, so the manufacturer text comes from the test when the editor
    // asks for it.
    Module1.ManIDLoader = [] { return std::string(); };
    auto device = MakeDevice("D", {0x10, 0, 0, 0, 0, 0});
    // Register 0 has two bit fields and register 1 has none. Tests use that difference to see
    // which register's fields the list is showing.
    device->Registers = {MakeRegister(0x10, "R", "Status", {{"Ready", 0, 0}, {"Level", 4, 7}}),
                         MakeRegister(0x20, "RW", "Control")};
    device->Ranges = {MakeRange(0, 0xFF, "Low", "/low.png"), MakeRange(0x100, 0x1FF, "Mid", "")};
    Module1.Devices = {device, MakeDevice("E", {0x10, 0, 0, 0, 0, 0})};
    OpenDeviceEditor(Module1, state);
    // Opening alone makes the first register and range current and leaves the device's editing
    // off. Selecting the device resets those indices to -1 and turns editing on, so the tests
    // begin with no current entry.
    SelectDevice(Module1, state, 0);
    ClearFlags();
  }

  // Needs a library that is not empty: after Devices.clear() this would index an empty vector.
  Device& D() { return *Module1.Devices[0]; }
  void ClearFlags() {
    Module1.flgDevicesWereEdited = 0;
    Window1.flgScriptWasEdited = 0;
  }

  DeviceEditorState state;
  DeviceEditorView& view = state.View;
};

// ---- Registers --------------------------------------------------------------------------------

TEST_F(DeviceEditorRegistersTest, AddRegisterAppendsACurrentRegisterWithItsDefaults) {
  // Fills the bit field list with the two fields of register 0, so the empty list checked below
  // can only come from the add.
  ClickRegister(Module1, state, 0, 0);
  AddRegister(s, state);
  ASSERT_EQ(3u, D().Registers.size());
  const Register& reg = *D().Registers[2];
  EXPECT_EQ(0u, reg.Address);
  EXPECT_EQ("RW", reg.RW);
  EXPECT_EQ("Register", reg.Name);
  // Cell 0 of a row has no text. Click and edit calls count columns from it, so 1 is the address,
  // 2 the access text and 3 the name.
  EXPECT_EQ((Row{"", "0x0000", "RW", "Register"}), view.ListboxRegister.rows[2]);
  EXPECT_EQ(2, state.iCurrentRegister);
  EXPECT_EQ(2, view.ListboxRegister.selected);
  EXPECT_TRUE(view.ListboxBitField.rows.empty());  // no longer the fields of register 0
  EXPECT_EQ(-1, state.iCurrentBitField);
  EXPECT_TRUE(view.bitFieldEditingEnabled);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
}

// At the device file's limits "+" adds nothing and says so; the library stays unedited.
TEST_F(DeviceEditorRegistersTest, PlusAddsNothingAtTheDeviceFileLimits) {
  // The slots all point at the one range made here. That is enough, since the limit depends on the
  // number of entries.
  D().Ranges.assign(kMaxRangesPerDevice, MakeRange(0, 0xFF, "r", ""));
  EXPECT_EQ("No register range added: a device file holds at most 65536 register ranges per device.",
            AddRange(s, state));
  EXPECT_EQ(static_cast<size_t>(kMaxRangesPerDevice), D().Ranges.size());
  ClickRegister(Module1, state, 0, 0);
  // An empty result means the field was added. The ASSERT leaves the test on the first refusal, so
  // the loop cannot run on without the size growing.
  while (D().Registers[0]->BitFieldName.size() < static_cast<size_t>(kMaxBitFieldsPerRegister))
    ASSERT_EQ("", AddBitField(s, state));
  // The adds in the loop succeed and mark the library as edited. Clearing here lets the zero
  // checks at the end speak for the refused adds that follow.
  ClearFlags();
  EXPECT_EQ("No bit field added: a device file holds at most 256 bit fields per register.", AddBitField(s, state));
  EXPECT_EQ(static_cast<size_t>(kMaxBitFieldsPerRegister), D().Registers[0]->BitFieldStopBit.size());
  EXPECT_EQ(static_cast<size_t>(kMaxBitFieldsPerRegister), view.ListboxBitField.rows.size());
  // Keeps the two existing registers and pads the vector up to the limit, which is far quicker
  // than adding them one by one.
  D().Registers.resize(kMaxRegistersPerDevice, MakeRegister(0x30, "RW", "r"));
  EXPECT_EQ("No register added: a device file holds at most 1048576 registers per device.", AddRegister(s, state));
  EXPECT_EQ(static_cast<size_t>(kMaxRegistersPerDevice), D().Registers.size());
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);
  EXPECT_EQ(0, Window1.flgScriptWasEdited);
}

TEST_F(DeviceEditorRegistersTest, AClickFillsTheBitFieldsAndEnablesTheirButtons) {
  EXPECT_FALSE(view.bitFieldEditingEnabled);
  EXPECT_FALSE(ClickRegister(Module1, state, 0, 0));
  EXPECT_EQ(0, state.iCurrentRegister);
  EXPECT_EQ((std::vector<Row>{{"", "0", "0", "Ready"}, {"", "4", "7", "Level"}}), view.ListboxBitField.rows);
  EXPECT_TRUE(view.bitFieldEditingEnabled);
  // Column 3 opens an editor, hence true, where column 0 above only made the register current.
  // Register 1 has no fields, so the list empties.
  EXPECT_TRUE(ClickRegister(Module1, state, 1, 3));
  EXPECT_TRUE(view.ListboxBitField.rows.empty());
  EXPECT_FALSE(ClickRegister(Module1, state, 2, 1));  // no such row
  // The refused click leaves the index on the register of the last good click.
  EXPECT_EQ(1, state.iCurrentRegister);
}

TEST_F(DeviceEditorRegistersTest, AddressEditsStoreTheLow32BitsOfTheValue) {
  // Text may be hexadecimal with 0x or plain decimal, and higher bits are dropped: 0x123456789
  // needs 33 bits and keeps 0x23456789. An empty text stores 0.
  const std::pair<const char*, uint32_t> cases[] = {{"0x1F", 31},
                                                    {"4096", 4096},
                                                    {"0x123456789", 0x23456789},
                                                    {"0x1ABCDEF0123", 0xCDEF0123},
                                                    {"", 0}};
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ClickRegister(Module1, state, 1, 1));
    EXPECT_TRUE(EditRegisterCell(s, state, 1, text));
    EXPECT_EQ(value, D().Registers[1]->Address);
    EXPECT_EQ(text, view.ListboxRegister.rows[1][1]);  // the cell keeps the text
  }
  ASSERT_TRUE(ClickRegister(Module1, state, 1, 2));
  EditRegisterCell(s, state, 2, "WO");
  ASSERT_TRUE(ClickRegister(Module1, state, 1, 3));
  EditRegisterCell(s, state, 3, "");
  EXPECT_EQ("WO", D().Registers[1]->RW);
  EXPECT_EQ("", D().Registers[1]->Name);
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  SelectDevice(Module1, state, 0);  // the next fill shows the stored form
  // The last address case typed an empty text and stored 0, so the refilled row shows 0x0000 where
  // the cell had been empty.
  EXPECT_EQ((Row{"", "0x0000", "WO", ""}), view.ListboxRegister.rows[1]);
}

TEST_F(DeviceEditorRegistersTest, RemovingARegisterLeavesNoRegisterCurrent) {
  ClickRegister(Module1, state, 0, 0);
  view.ListboxRegister.selected = 0;
  RemoveSelectedRegister(s, state);
  ASSERT_EQ(1u, D().Registers.size());
  EXPECT_EQ("Control", D().Registers[0]->Name);
  EXPECT_EQ(-1, state.iCurrentRegister);
  EXPECT_TRUE(view.ListboxBitField.rows.empty());  // the removed register's fields go
  EXPECT_FALSE(view.bitFieldEditingEnabled);
  // "Control" has moved up to index 0. With no current register the add must do nothing, or the
  // new field would land in a register the user never chose.
  AddBitField(s, state);
  EXPECT_TRUE(D().Registers[0]->BitFieldName.empty());
  EXPECT_EQ(1, Window1.flgScriptWasEdited);

  // The last register, by the button or the key, alike.
  ClickRegister(Module1, state, 0, 0);
  RemoveSelectedRegister(s, state);
  EXPECT_TRUE(D().Registers.empty());
  EXPECT_EQ(-1, state.iCurrentRegister);
  EXPECT_FALSE(view.bitFieldEditingEnabled);
  // Losing the last register closes only the bit field controls; the device is still current, so
  // registers can be added again.
  EXPECT_TRUE(view.deviceEditingEnabled);
  RemoveSelectedRegister(s, state);  // nothing highlighted, nothing left
  EXPECT_TRUE(view.ListboxRegister.rows.empty());
}

// ---- Bit fields -----------------------------------------------------------------------------

TEST_F(DeviceEditorRegistersTest, AddBitFieldStoresBitFieldAndShowsBitField) {
  ClickRegister(Module1, state, 1, 0);
  ClearFlags();
  AddBitField(s, state);
  AddBitField(s, state);
  const Register& reg = *D().Registers[1];
  // A bit field is spread over three parallel vectors joined by index. An add or a removal has to
  // change all three together, or names and bits would drift apart.
  EXPECT_EQ((std::vector<std::string>{"BitField", "BitField"}), reg.BitFieldName);
  EXPECT_EQ((std::vector<uint8_t>{0, 0}), reg.BitFieldStartBit);
  EXPECT_EQ((std::vector<uint8_t>{0, 0}), reg.BitFieldStopBit);
  EXPECT_EQ((std::vector<Row>{{"", "0", "0", "Bit Field"}, {"", "0", "0", "Bit Field"}}),
            view.ListboxBitField.rows);
  EXPECT_EQ(1, state.iCurrentBitField);
  EXPECT_EQ(1, Window1.flgScriptWasEdited);
  // The click refills the list from the register, so the row now shows the stored name, without
  // the space that the freshly added row had.
  ClickRegister(Module1, state, 1, 0);
  EXPECT_EQ((Row{"", "0", "0", "BitField"}), view.ListboxBitField.rows[0]);
}

TEST_F(DeviceEditorRegistersTest, BitEditsStoreTheLowEightBits) {
  // Values wrap to one byte: 300 is 256 + 44 and stores 44, and -1 stores 255. Text without a
  // number stores 0.
  const std::pair<const char*, uint8_t> cases[] = {{"300", 44}, {"-1", 255}, {"7", 7}, {"", 0}, {"x", 0}};
  ClickRegister(Module1, state, 0, 0);
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ClickBitField(Module1, state, 1, 1));
    EXPECT_TRUE(EditBitFieldCell(s, state, 1, text));
    EXPECT_EQ(value, D().Registers[0]->BitFieldStartBit[1]);
    EXPECT_EQ(text, view.ListboxBitField.rows[1][1]);
    ASSERT_TRUE(ClickBitField(Module1, state, 1, 2));
    EXPECT_TRUE(EditBitFieldCell(s, state, 2, text));
    EXPECT_EQ(value, D().Registers[0]->BitFieldStopBit[1]);
  }
  ASSERT_TRUE(ClickBitField(Module1, state, 0, 3));
  EditBitFieldCell(s, state, 3, "Busy");
  EXPECT_EQ("Busy", D().Registers[0]->BitFieldName[0]);
  // Column 0 makes field 0 current but opens no cell, so the edit after it must be refused even
  // though a current field exists.
  EXPECT_FALSE(ClickBitField(Module1, state, 0, 0));
  EXPECT_EQ(0, state.iCurrentBitField);
  EXPECT_FALSE(EditBitFieldCell(s, state, 3, "no editor was opened"));
  EXPECT_EQ("Busy", D().Registers[0]->BitFieldName[0]);
}

TEST_F(DeviceEditorRegistersTest, AnEditNeverReachesAnotherRegistersFields) {
  ClickRegister(Module1, state, 0, 0);
  // Opens the name cell of "Level" in register 0. If the click on register 1 did not drop that
  // cell, the text typed next would overwrite a field no longer on screen.
  ASSERT_TRUE(ClickBitField(Module1, state, 1, 3));
  ClickRegister(Module1, state, 1, 0);  // the list now shows register 1 (no fields)
  EXPECT_FALSE(EditBitFieldCell(s, state, 3, "Stray"));
  EXPECT_EQ("Level", D().Registers[0]->BitFieldName[1]);
}

TEST_F(DeviceEditorRegistersTest, RemovingTheLastBitFieldByButtonOrKey) {
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton);
    ClickRegister(Module1, state, 0, 0);
    view.ListboxBitField.selected = 0;
    RemoveSelectedBitField(s, state, byButton);
    EXPECT_EQ((std::vector<std::string>{"Level"}), D().Registers[0]->BitFieldName);
    EXPECT_EQ((std::vector<uint8_t>{4}), D().Registers[0]->BitFieldStartBit);
    EXPECT_EQ(-1, state.iCurrentBitField);
    EXPECT_TRUE(view.bitFieldEditingEnabled);
    ClickBitField(Module1, state, 0, 0);
    RemoveSelectedBitField(s, state, byButton);
    EXPECT_TRUE(D().Registers[0]->BitFieldName.empty());
    EXPECT_TRUE(D().Registers[0]->BitFieldStopBit.empty());
    EXPECT_EQ(-1, state.iCurrentBitField);
    // The two ways of removing differ only here: after the last field goes, the button turns bit
    // field editing off and the key leaves it on.
    EXPECT_EQ(!byButton, view.bitFieldEditingEnabled);
    // Puts both fields back for the second round; the click at the top of the loop then shows them
    // again.
    D().Registers[0] = MakeRegister(0x10, "R", "Status", {{"Ready", 0, 0}, {"Level", 4, 7}});
  }
  EXPECT_EQ("Control", D().Registers[1]->Name);
}

// ---- Ranges ------------------------------------------------------------------------------------

TEST_F(DeviceEditorRegistersTest, AddRangeAppendsACurrentRange) {
  // Puts "/low.png" in the icon well, so the empty well checked below shows that the add switched
  // to the new range.
  ClickRange(Module1, state, 0, 0);
  AddRange(s, state);
  ASSERT_EQ(3u, D().Ranges.size());
  EXPECT_EQ(0x2000u, D().Ranges[2]->StartAddress);
  EXPECT_EQ(0xFFFFu, D().Ranges[2]->EndAddress);
  EXPECT_EQ("Range Name", D().Ranges[2]->Name);
  EXPECT_EQ((Row{"", "0x2000", "0xFFFF", "Range Name"}), view.ListboxRange.rows[2]);
  EXPECT_EQ(2, state.iCurrentRange);
  EXPECT_EQ(2, view.ListboxRange.selected);
  EXPECT_EQ("", view.ImageWellRangeLogo);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);
  EXPECT_EQ(0, Window1.flgScriptWasEdited);  // ranges are not in the event list
}

TEST_F(DeviceEditorRegistersTest, RangeEditsStoreTheLow32BitsOfTheValue) {
  struct Case {
    int64_t column;
    const char* text;
    uint32_t value;
  };
  // Column 1 is the start and column 2 the end. The order matters: the last case of each column,
  // decimal 2000 (0x7D0) and the empty text, is what the refilled row shows at the end of the
  // test.
  const Case cases[] = {{1, "0x3a00", 14848}, {1, "3000", 3000},    {2, "65535", 0xFFFF},
                        {1, "2000", 0x7D0},   {2, "0x123456789", 0x23456789}, {2, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(ClickRange(Module1, state, 1, c.column));
    EXPECT_TRUE(EditRangeCell(s, state, c.column, c.text));
    const RegisterRange& range = *D().Ranges[1];
    EXPECT_EQ(c.value, c.column == 1 ? range.StartAddress : range.EndAddress);
    EXPECT_EQ(c.text, view.ListboxRange.rows[1][static_cast<size_t>(c.column)]);
  }
  ASSERT_TRUE(ClickRange(Module1, state, 1, 3));
  EditRangeCell(s, state, 3, "");
  EXPECT_EQ("", D().Ranges[1]->Name);
  SelectDevice(Module1, state, 0);
  EXPECT_EQ((Row{"", "0x07D0", "0x0000", ""}), view.ListboxRange.rows[1]);
}

TEST_F(DeviceEditorRegistersTest, AClickShowsTheRangeIcon) {
  EXPECT_FALSE(ClickRange(Module1, state, 0, 0));
  EXPECT_EQ(0, state.iCurrentRange);
  EXPECT_EQ("/low.png", view.ImageWellRangeLogo);
  EXPECT_TRUE(ClickRange(Module1, state, 1, 2));
  EXPECT_EQ("", view.ImageWellRangeLogo);
}

TEST_F(DeviceEditorRegistersTest, RemovingRangesLeavesNoRangeCurrent) {
  ClickRange(Module1, state, 1, 0);
  // Highlight and current index now differ. Removal goes by the highlight, so "Low" goes and "Mid"
  // stays although range 1 was current.
  view.ListboxRange.selected = 0;
  RemoveSelectedRange(s, state);
  ASSERT_EQ(1u, D().Ranges.size());
  EXPECT_EQ("Mid", D().Ranges[0]->Name);
  EXPECT_EQ(-1, state.iCurrentRange);
  EXPECT_EQ("", view.ImageWellRangeLogo);
  EXPECT_FALSE(RangeIconMenuOffered(state));
  // Without a current range the icon has nowhere to go, and the call reports that by returning
  // false.
  EXPECT_FALSE(SetRangeIcon(s, state, "/x.png"));
  RemoveSelectedRange(s, state);  // nothing highlighted
  EXPECT_EQ(1u, D().Ranges.size());
  // The click also highlights the row, which is why the removal after it works where the one
  // before did nothing.
  ClickRange(Module1, state, 0, 0);
  RemoveSelectedRange(s, state);
  EXPECT_TRUE(D().Ranges.empty());
  EXPECT_EQ(-1, state.iCurrentRange);
  EXPECT_TRUE(view.deviceEditingEnabled);  // "+" and "-" stay
}

TEST_F(DeviceEditorRegistersTest, RangeIconsGoToTheCurrentRange) {
  ClickRange(Module1, state, 1, 0);
  ASSERT_TRUE(RangeIconMenuOffered(state));
  EXPECT_TRUE(SetRangeIcon(s, state, "/mid.png"));
  EXPECT_EQ("/mid.png", D().Ranges[1]->Logo);
  EXPECT_EQ("/low.png", D().Ranges[0]->Logo);
  EXPECT_EQ("/mid.png", view.ImageWellRangeLogo);
  EXPECT_EQ(1, Module1.flgDevicesWereEdited);
  EXPECT_EQ(0, Window1.flgScriptWasEdited);
  DeleteRangeIcon(s, state);
  EXPECT_EQ("", D().Ranges[1]->Logo);
  EXPECT_EQ("", view.ImageWellRangeLogo);
}

TEST_F(DeviceEditorRegistersTest, NothingActsWithoutACurrentDevice) {
  SelectDevice(Module1, state, 1);
  ClickRange(Module1, state, 0, 1);  // device E has no range
  EXPECT_EQ(-1, state.iCurrentRange);
  // The state still holds index 1 from the selection above. Each call below has to notice that it
  // names no device before touching the vector.
  Module1.Devices.clear();
  AddRegister(s, state);
  AddRange(s, state);
  AddBitField(s, state);
  RemoveSelectedRegister(s, state);
  RemoveSelectedRange(s, state);
  EXPECT_EQ(0, Module1.flgDevicesWereEdited);
}

TEST_F(DeviceEditorRegistersTest, ChoosingAnotherDeviceDropsTheHeldRecords) {
  // Both clicks open a name cell on device 0. Selecting device 1 must drop them, or the edits
  // below would change a device that is no longer shown.
  ASSERT_TRUE(ClickRegister(Module1, state, 0, 3));
  ASSERT_TRUE(ClickRange(Module1, state, 0, 3));
  SelectDevice(Module1, state, 1);
  EXPECT_FALSE(EditRegisterCell(s, state, 3, "x"));
  EXPECT_FALSE(EditRangeCell(s, state, 3, "x"));
  EXPECT_EQ("Status", D().Registers[0]->Name);
  EXPECT_EQ("Low", D().Ranges[0]->Name);
}

}  // namespace
}  // namespace corvalis
