/*
 * Edits the registers, bit fields and address ranges of the current device, updating the record,
 * the list row and the edited marks together. A click sets the current index and, on columns 1 to
 * 3, the target of the cell edit that follows: a weak reference for registers and ranges, an index
 * into the register in ShownBitFields for bit fields. Making a register current refills the
 * bit-field list, so that list and its indexes have meaning only together with ShownBitFields.
 * Register and bit-field changes mark the device section edited, range changes only the device
 * library.
 */
#include "core/libraries/device_editor_registers.h"

#include <memory>
#include <vector>

#include "core/libraries/device_file.h"
#include "core/model/device.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// Gives a non-owning pointer; null stands for an index outside the list as well as for an empty
// entry, so callers need one test for both.
template <class T>
T* Element(std::vector<std::shared_ptr<T>>& items, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(items.size())) return nullptr;
  return items[static_cast<size_t>(index)].get();
}

// Finds an item by address, not by content, since new registers and ranges start out with equal
// values. A removed item, or one of another device, gives -1.
template <class T>
int64_t RowOf(const std::vector<std::shared_ptr<T>>& items, const T* item) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() == item) return static_cast<int64_t>(i);
  }
  return -1;
}

// Ignores a row the view does not have, so a list shorter than the device's records does no harm
// to the removal.
void EraseRow(EditorList& list, int64_t row) {
  if (row >= 0 && row < static_cast<int64_t>(list.rows.size())) list.rows.erase(list.rows.begin() + row);
}

// Keeps the low 32 bits, the width of an address: a value of 0x100000001 becomes 1.
uint32_t Low32(const std::string& text) {
  return static_cast<uint32_t>(Module1Module::StringValue(text) & 0xFFFFFFFFu);
}

// The step through uint64_t makes negative numbers wrap in a defined way: -1 becomes 255, and 300
// becomes 44.
uint8_t Low8(const std::string& text) {
  return static_cast<uint8_t>(static_cast<uint64_t>(LeadingInteger(text)) & 0xFF);
}

// Stores `value` into `field`; whether that changed it.
template <class T>
bool Store(T& field, const T& value) {
  // Compared before the assignment overwrites the old value. Callers use the result to set edited
  // marks only for a real change, so confirming a cell unchanged marks nothing.
  const bool changed = !(field == value);
  field = value;
  return changed;
}

// Shows the bit fields of `reg` (of the current device) in the bit-field list; none current.
void ShowBitFields(DeviceEditorState& state, const std::shared_ptr<Register>& reg) {
  EditorList& list = state.View.ListboxBitField;
  // Starts from an empty list, and the two indexes below are reset with it because they counted
  // rows of the register shown before.
  list = {};
  state.iCurrentBitField = -1;
  state.EditedBitField = -1;
  // Set before the null test, so passing null also forgets the previous register.
  state.ShownBitFields = reg;
  if (!reg) return;
  // The number of names decides how many bit fields a register has; AddBitField and the bounds
  // checks count the same way.
  for (size_t i = 0; i < reg->BitFieldName.size(); ++i) list.rows.push_back(BitFieldRow(*reg, i));
}

// The register whose bit fields the list shows, when it is the current register.
std::shared_ptr<Register> ShownCurrentRegister(Module1Module& module1, const DeviceEditorState& state) {
  std::shared_ptr<Register> shown = state.ShownBitFields.lock();
  // The list can lag behind the current register; a null result tells callers that its rows must
  // not be used as indexes into that register.
  if (!shown || CurrentRegister(module1, state) != shown.get()) return nullptr;
  return shown;
}

// The editor's state with no current register: no bit fields shown, their buttons disabled.
void LeaveNoRegister(DeviceEditorState& state) {
  DeviceEditorView& view = state.View;
  // With -1, CurrentRegister returns null, so bit-field additions and removals do nothing until a
  // register is clicked or added.
  state.iCurrentRegister = -1;
  state.EditedRegister.reset();
  view.ListboxRegister.selected = -1;
  ShowBitFields(state, nullptr);
  view.bitFieldEditingEnabled = false;
}

}  // namespace

// Resolved on each call from device and index. The pointer is for immediate use, since removing
// the register may free it.
Register* CurrentRegister(Module1Module& module1, const DeviceEditorState& state) {
  Device* device = CurrentDevice(module1, state);
  return device != nullptr ? Element(device->Registers, state.iCurrentRegister) : nullptr;
}

// Same lookup as CurrentRegister, over the device's ranges and iCurrentRange.
RegisterRange* CurrentRange(Module1Module& module1, const DeviceEditorState& state) {
  Device* device = CurrentDevice(module1, state);
  return device != nullptr ? Element(device->Ranges, state.iCurrentRange) : nullptr;
}

// ---- Registers ----------------------------------------------------------------------

std::string AddRegister(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr) return {};
  // Tested before the register is created, so at the limit only the message results and nothing is
  // marked edited.
  if (static_cast<int64_t>(device->Registers.size()) >= kMaxRegistersPerDevice)
    return AtFileLimitText("register", "registers", kMaxRegistersPerDevice, "device");
  auto reg = std::make_shared<Register>();
  reg->Address = 0;
  reg->Name = kNewRegisterName;
  reg->RW = kNewRegisterRW;
  const auto row = static_cast<int64_t>(device->Registers.size());
  device->Registers.push_back(reg);
  state.View.ListboxRegister.rows.push_back(RegisterRow(*reg));
  MarkDeviceSectionEdited(s);
  // Comes after both the record and its row exist, because ClickRegister refuses an index the
  // device does not have. Column 0 selects the register without opening a cell editor; its empty
  // bit-field list is shown.
  ClickRegister(module1, state, row, 0);
  return {};
}

void RemoveSelectedRegister(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr) return;
  EditorList& list = state.View.ListboxRegister;
  // Removal follows the highlighted row, not iCurrentRegister.
  const int64_t row = list.selected;
  if (row >= 0 && row < static_cast<int64_t>(device->Registers.size())) {
    device->Registers.erase(device->Registers.begin() + row);
    EraseRow(list, row);
    MarkDeviceSectionEdited(s);
  }
  // Later registers have moved up by one, so the old index would name a different register; none
  // stays current. With three registers, removing row 1 puts the former row 2 there.
  LeaveNoRegister(state);
}

bool ClickRegister(Module1Module& module1, DeviceEditorState& state, int64_t row, int64_t column) {
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr || Element(device->Registers, row) == nullptr) return false;
  const std::shared_ptr<Register>& reg = device->Registers[static_cast<size_t>(row)];
  DeviceEditorView& view = state.View;
  state.iCurrentRegister = row;
  view.ListboxRegister.selected = row;
  // Refills the list on every click, even on the register already current, which also drops the
  // selected bit field.
  ShowBitFields(state, reg);
  view.bitFieldEditingEnabled = true;
  const bool opens = column >= 1 && column <= 3;
  if (opens)
    state.EditedRegister = reg;
  else
    state.EditedRegister.reset();
  return opens;
}

bool EditRegisterCell(Session& s, DeviceEditorState& state, int64_t column, const std::string& text) {
  Module1Module& module1 = s.Module1;
  // Locking keeps the register alive for this call and gives null if it was destroyed after the
  // click.
  const std::shared_ptr<Register> reg = state.EditedRegister.lock();
  Device* device = CurrentDevice(module1, state);
  if (!reg || device == nullptr || column < 1 || column > 3) return false;
  // The row may have moved since the click, so it is searched again; a register that no longer
  // belongs to the current device is refused.
  const int64_t row = RowOf(device->Registers, reg.get());
  if (row < 0) return false;
  bool changed = false;
  // Column 1 is the address, cut to 32 bits, column 2 the access text and column 3 the name; the
  // texts are stored as typed.
  if (column == 1)
    changed = Store(reg->Address, Low32(text));
  else if (column == 2)
    changed = Store(reg->RW, text);
  else
    changed = Store(reg->Name, text);
  if (changed) MarkDeviceSectionEdited(s);
  // Shows the typed text rather than the stored value, also when nothing changed.
  SetEditorCell(state.View.ListboxRegister, row, column, text);
  return true;
}

// ---- Bit fields -----------------------------------------------------------------------

std::string AddBitField(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  Register* current = CurrentRegister(module1, state);
  if (current == nullptr) return {};
  if (static_cast<int64_t>(current->BitFieldName.size()) >= kMaxBitFieldsPerRegister)
    return AtFileLimitText("bit field", "bit fields", kMaxBitFieldsPerRegister, "register");
  // The list shows the current register's bit fields, so the new row lies at the new entry's index.
  if (ShownCurrentRegister(module1, state).get() != current)
    ShowBitFields(state, CurrentDevice(module1, state)->Registers[static_cast<size_t>(state.iCurrentRegister)]);
  // The three arrays describe one bit field at the same index, so each gets an entry here; a
  // missing one would make EditBitFieldCell refuse the field.
  current->BitFieldName.push_back(kNewBitFieldName);
  current->BitFieldStartBit.push_back(0);
  current->BitFieldStopBit.push_back(0);
  const auto index = static_cast<int64_t>(current->BitFieldName.size()) - 1;
  EditorList& list = state.View.ListboxBitField;
  list.rows.push_back({"", "0", "0", kNewBitFieldRowName});
  list.selected = index;
  state.iCurrentBitField = index;
  // The new field is current but not yet open for editing; ClickBitField has to choose a cell
  // first.
  state.EditedBitField = -1;
  MarkDeviceSectionEdited(s);
  return {};
}

void RemoveSelectedBitField(Session& s, DeviceEditorState& state, bool byButton) {
  Module1Module& module1 = s.Module1;
  Register* current = CurrentRegister(module1, state);
  if (current == nullptr) return;
  EditorList& list = state.View.ListboxBitField;
  const int64_t row = list.selected;
  // The highlighted row counts fields of the register shown, so it may be used for erasing only
  // when that is the current register.
  const bool shown = ShownCurrentRegister(module1, state).get() == current;
  if (shown && row >= 0 && row < static_cast<int64_t>(current->BitFieldName.size())) {
    const auto at = static_cast<std::ptrdiff_t>(row);
    current->BitFieldName.erase(current->BitFieldName.begin() + at);
    // Start and stop arrays are checked by their own lengths, as either may be shorter than the
    // names; the erase would otherwise go past the end.
    if (row < static_cast<int64_t>(current->BitFieldStartBit.size()))
      current->BitFieldStartBit.erase(current->BitFieldStartBit.begin() + at);
    if (row < static_cast<int64_t>(current->BitFieldStopBit.size()))
      current->BitFieldStopBit.erase(current->BitFieldStopBit.begin() + at);
    EraseRow(list, row);
    MarkDeviceSectionEdited(s);
  }
  // Reset even when nothing was removed, since the indexes of later fields may have shifted.
  list.selected = -1;
  state.iCurrentBitField = -1;
  state.EditedBitField = -1;
  // Removing the last field with the button disables the bit-field controls; with the Delete key
  // they stay enabled.
  if (current->BitFieldName.empty() && byButton) state.View.bitFieldEditingEnabled = false;
}

bool ClickBitField(Module1Module& module1, DeviceEditorState& state, int64_t row, int64_t column) {
  const std::shared_ptr<Register> shown = ShownCurrentRegister(module1, state);
  if (!shown || row < 0 || row >= static_cast<int64_t>(shown->BitFieldName.size())) return false;
  state.iCurrentBitField = row;
  state.View.ListboxBitField.selected = row;
  const bool opens = column >= 1 && column <= 3;
  // Kept as an index, unlike the weak references for registers and ranges, because bit fields are
  // array entries without an object of their own.
  state.EditedBitField = opens ? row : -1;
  return opens;
}

bool EditBitFieldCell(Session& s, DeviceEditorState& state, int64_t column, const std::string& text) {
  // Takes the register from the list shown, not from the current index, so the edit lands in the
  // field whose cell was opened.
  const std::shared_ptr<Register> reg = state.ShownBitFields.lock();
  const int64_t index = state.EditedBitField;
  if (!reg || column < 1 || column > 3 || index < 0) return false;
  const auto k = static_cast<size_t>(index);
  // Checked against all three arrays whichever column is edited, as fields may have gone since the
  // click.
  if (k >= reg->BitFieldName.size() || k >= reg->BitFieldStartBit.size() || k >= reg->BitFieldStopBit.size())
    return false;
  bool changed = false;
  // Columns 1 and 2 are the start and stop bit, cut to 8 bits but not compared with each other;
  // column 3 is the name.
  if (column == 1)
    changed = Store(reg->BitFieldStartBit[k], Low8(text));
  else if (column == 2)
    changed = Store(reg->BitFieldStopBit[k], Low8(text));
  else
    changed = Store(reg->BitFieldName[k], text);
  if (changed) MarkDeviceSectionEdited(s);
  SetEditorCell(state.View.ListboxBitField, index, column, text);
  return true;
}

// ---- Ranges --------------------------------------------------------------------------

std::string AddRange(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr) return {};
  if (static_cast<int64_t>(device->Ranges.size()) >= kMaxRangesPerDevice)
    return AtFileLimitText("register range", "register ranges", kMaxRangesPerDevice, "device");
  auto range = std::make_shared<RegisterRange>();
  range->StartAddress = kNewRangeStart;
  range->EndAddress = kNewRangeEnd;
  range->Name = kNewRangeName;
  const auto row = static_cast<int64_t>(device->Ranges.size());
  device->Ranges.push_back(range);
  state.View.ListboxRange.rows.push_back(RangeRow(*range));
  // Ranges mark only the library edited, where AddRegister marks the device section.
  MarkDeviceLibraryEdited(module1);
  // The range has to be in the device by now, or ClickRange would refuse the row and the new range
  // would not become current.
  ClickRange(module1, state, row, 0);
  return {};
}

void RemoveSelectedRange(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr) return;
  DeviceEditorView& view = state.View;
  const int64_t row = view.ListboxRange.selected;
  if (row >= 0 && row < static_cast<int64_t>(device->Ranges.size())) {
    device->Ranges.erase(device->Ranges.begin() + row);
    EraseRow(view.ListboxRange, row);
    MarkDeviceLibraryEdited(module1);
  }
  // Clears index, edit target, highlight and icon together, even when no row was removed, so none
  // of them refers to a range that has gone or moved.
  state.iCurrentRange = -1;
  state.EditedRange.reset();
  view.ListboxRange.selected = -1;
  view.ImageWellRangeLogo.clear();
}

bool ClickRange(Module1Module& module1, DeviceEditorState& state, int64_t row, int64_t column) {
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr || Element(device->Ranges, row) == nullptr) return false;
  const std::shared_ptr<RegisterRange>& range = device->Ranges[static_cast<size_t>(row)];
  state.iCurrentRange = row;
  state.View.ListboxRange.selected = row;
  // Shows the icon path of this range; an empty path empties the well, so the previous range's
  // icon does not linger.
  state.View.ImageWellRangeLogo = range->Logo;
  const bool opens = column >= 1 && column <= 3;
  if (opens)
    state.EditedRange = range;
  else
    state.EditedRange.reset();
  return opens;
}

bool EditRangeCell(Session& s, DeviceEditorState& state, int64_t column, const std::string& text) {
  Module1Module& module1 = s.Module1;
  const std::shared_ptr<RegisterRange> range = state.EditedRange.lock();
  Device* device = CurrentDevice(module1, state);
  if (!range || device == nullptr || column < 1 || column > 3) return false;
  // Looks the range up by address again, which refuses one that was removed or belongs to a device
  // no longer current.
  const int64_t row = RowOf(device->Ranges, range.get());
  if (row < 0) return false;
  bool changed = false;
  // Start and end address are each cut to 32 bits and stored independently, with no check of their
  // order.
  if (column == 1)
    changed = Store(range->StartAddress, Low32(text));
  else if (column == 2)
    changed = Store(range->EndAddress, Low32(text));
  else
    changed = Store(range->Name, text);
  if (changed) MarkDeviceLibraryEdited(module1);
  SetEditorCell(state.View.ListboxRange, row, column, text);
  return true;
}

bool RangeIconMenuOffered(const DeviceEditorState& state) {
  // Looks at the index alone; SetRangeIcon and DeleteRangeIcon do the full lookup before they
  // touch a range.
  return state.iCurrentRange >= 0;
}

bool SetRangeIcon(Session& s, DeviceEditorState& state, const std::string& path) {
  Module1Module& module1 = s.Module1;
  RegisterRange* range = CurrentRange(module1, state);
  if (range == nullptr) return false;
  // Choosing the path already stored leaves the library unmarked; the comparison has to precede
  // the assignment.
  if (range->Logo != path) MarkDeviceLibraryEdited(module1);
  range->Logo = path;
  state.View.ImageWellRangeLogo = path;
  return true;
}

void DeleteRangeIcon(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  // Emptied before the lookup, so the well is cleared even when no range is current.
  state.View.ImageWellRangeLogo.clear();
  RegisterRange* range = CurrentRange(module1, state);
  if (range == nullptr) return;
  if (!range->Logo.empty()) MarkDeviceLibraryEdited(module1);
  range->Logo.clear();
}

}  // namespace corvalis
