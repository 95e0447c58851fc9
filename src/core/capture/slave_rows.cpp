/*
 * Turns captured device records into the text rows of a list. RefreshSlaveListBox makes two
 * passes: the first goes through the bus addresses and appends a header, the rows of
 * SlaveFieldRows and a blank row for each slave found; the second goes through the device records
 * and gathers slaves by group. The passes treat gaps differently: an address with a negative slave
 * index is skipped, while a null record ends the run with false.
 */
#include "core/capture/slave_rows.h"

#include "core/capture/command_lookup.h"
#include "core/capture/register_rows.h"
#include "core/capture/register_selection.h"
#include "core/model/module1.h"

namespace corvalis {

namespace {

ListRow Header(const std::string& label, const std::string& value) {
  ListRow row;
  row.Cells[0] = {label, true, CellAlign::kLeft, true};
  row.Cells[1] = {value, !value.empty(), CellAlign::kDefault, true};
  return row;
}

ListRow Item(const std::string& label, const std::string& value) {
  ListRow row;
  row.Cells[0] = {label, false, CellAlign::kRight, false};
  row.Cells[1].Text = value;
  return row;
}

std::string VersionText(int version) {
  std::string text = std::to_string(version);
  if (version == 1) text += " (DododOzer v1.0)";
  if (version == 2) text += " (DododOzer v1.1)";
  return text;
}

// Zero is tested first, so the Reserved text covers 0x01 to 0x7F, and values from 0x80 up count as
// extended.
std::string ClassText(uint8_t cls) {
  std::string text = "0x" + Module1Module::CHex(cls);
  if (cls == 0) return text + " (no device class defined)";
  if (cls < 0x80) return text + " (Reserved)";
  return text + " (Extended device class)";
}

std::string GroupText(uint8_t group) {
  return group == 0 ? "None" : std::to_string(group);
}

}  // namespace

std::vector<ListRow> SlaveFieldRows(const Device& device, const ManufacturerTable& table) {
  // The high byte comes first: 0x02 and 0x17 give 2 * 256 + 23 = 535, the key for the name lookup.
  const auto manufacturer = static_cast<uint16_t>(device.SCP_DevID_1 * 256 + device.SCP_DevID_2);
  const std::string name = GetManufacturerName(table, manufacturer);
  return {
      Item("Manufacturer ID", "0x" + Module1Module::CHex(device.SCP_DevID_1) + Module1Module::CHex(device.SCP_DevID_2) +
                                  (name.empty() ? " (\?\?\?)" : " (" + name + ")")),
      Item("Part ID", "0x" + Module1Module::CHex(device.SCP_DevID_3) + Module1Module::CHex(device.SCP_DevID_4)),
      Item("Unique ID", "0x" + Module1Module::CHex(device.SCP_DevID_0 & 0x0F)),
      Item("Version", VersionText(device.SCP_DevID_0 >> 4)),
      Item("Class", ClassText(device.SCP_DevID_5)),
      Item("Group", GroupText(device.Group)),
  };
}

bool RefreshSlaveListBox(const ZelCapture& capture, const ManufacturerTable& table, std::vector<ListRow>& rows) {
  rows.clear();
  for (uint8_t a = 1; a <= 11; ++a) {
    const int8_t id = GetSlaveID(capture, a);
    if (id < 0) continue;
    const Device* device = CapturedDeviceAt(capture, id);
    if (device == nullptr) return false;
    rows.push_back(Header("Slave " + std::to_string(a), "Ea=0x" + DeviceIdText(*device)));
    for (ListRow& row : SlaveFieldRows(*device, table)) rows.push_back(std::move(row));
    rows.emplace_back();
  }
  for (uint8_t g = 1; g <= 2; ++g) {
    std::vector<const Device*> members;
    for (const std::shared_ptr<Device>& device : capture.CapturedDevices) {
      if (!device) return false;
      if (device->Group == g) members.push_back(device.get());
    }
    if (!members.empty()) {
      rows.push_back(Header("Group " + std::to_string(g) + " Slaves", ""));
      for (const Device* device : members) {
        rows.push_back(Item("Slave " + std::to_string(device->Address), "(Ea=0x" + DeviceIdText(*device) + ")"));
      }
    }
    // Appended for a group without members as well, so both groups contribute a blank row.
    rows.emplace_back();
  }
  return true;
}

}  // namespace corvalis
