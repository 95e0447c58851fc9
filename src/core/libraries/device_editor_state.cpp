#include "core/libraries/device_editor_state.h"

#include <algorithm>
#include <cstdlib>

#include "core/libraries/device_file.h"
#include "core/libraries/device_library_commands.h"
#include "core/model/device.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

// Implemented flag and preset value that each port type gives registers 0 to 8.
struct PortRegisterDefault {
  uint8_t impl;
  uint8_t preset;
};
constexpr PortRegisterDefault kReducedDefaults[9] = {{1, 0}, {1, 0},    {1, 0}, {0, 0}, {1, 0},
                                                     {1, 0}, {0, 0x0F}, {1, 0}, {0, 0}};
constexpr PortRegisterDefault kSimplifiedDefaults[9] = {{1, 0}, {1, 0},    {1, 0}, {0, 0}, {1, 0},
                                                        {0, 0}, {0, 0x0F}, {0, 0}, {0, 0}};

// Parameters column of the port-register list, by register.
constexpr const char* kPortRegisterParameters[9] = {
    "Enable Channel x", "BlockGroupControl", "SamplingIntervalLow", "SamplingIntervalHigh", "Offset1",
    "Offset2",          "HStart, HStop",     "BlockPackingMode",    "LaneControl"};

std::string Hex8(uint8_t value) {
  return "0x" + Module1Module::CHex(value);
}

template <class T>
bool ValidIndex(const std::vector<T>& items, int64_t index) {
  return index >= 0 && index < static_cast<int64_t>(items.size()) && items[static_cast<size_t>(index)];
}

void ShowManufacturer(DeviceEditorView& view, const std::string& name) {
  if (name.empty()) {
    view.L_ManID.clear();
    view.L_ManIDVisible = false;
  } else {
    view.L_ManID = kManufacturerPrefix + name;
    view.L_ManIDVisible = true;
  }
}

void ClearLowerIndices(DeviceEditorState& state) {
  state.iCurrentPort = -1;
  state.iCurrentRange = -1;
  state.iCurrentRegister = -1;
  state.iCurrentBitField = -1;
  state.ShownBitFields.reset();
  state.EditedPort.reset();
  state.EditedRange.reset();
  state.EditedRegister.reset();
  state.EditedBitField = -1;
}

void ClearDeviceLists(DeviceEditorView& view) {
  view.ListboxRegister = {};
  view.ListboxPort = {};
  view.ListboxRange = {};
  view.ListboxBitField = {};
}

// The state of the window with no current device: lists of a device and
// icons emptied, editing controls disabled, no manufacturer shown.
void LeaveNoDevice(DeviceEditorState& state) {
  DeviceEditorView& view = state.View;
  state.iCurrentDevice = -1;
  ClearLowerIndices(state);
  ClearDeviceLists(view);
  view.ListboxDevice.selected = -1;
  view.ImageWellDevLogo.clear();
  view.ImageWellPortLogo.clear();
  view.ImageWellRangeLogo.clear();
  ShowManufacturer(view, {});
  view.deviceEditingEnabled = false;
  view.portEditingEnabled = false;
  view.bitFieldEditingEnabled = false;
}

void FillDeviceLists(const Device& device, DeviceEditorView& view) {
  view.ListboxPort = {};
  for (const auto& port : device.Ports) {
    if (port) view.ListboxPort.rows.push_back(PortRow(*port));
  }
  view.ListboxRange = {};
  for (const auto& range : device.Ranges) {
    if (range) view.ListboxRange.rows.push_back(RangeRow(*range));
  }
  view.ListboxRegister = {};
  for (const auto& reg : device.Registers) {
    if (reg) view.ListboxRegister.rows.push_back(RegisterRow(*reg));
  }
  view.ListboxBitField = {};
}

}  // namespace

// ---- Rows --------------------------------------------------------------------------

std::vector<std::string> DeviceRow(const Device& device) {
  return {"",
          device.Name,
          Hex8(device.SCP_DevID_0),
          Hex8(device.SCP_DevID_1),
          Hex8(device.SCP_DevID_2),
          Hex8(device.SCP_DevID_3),
          Hex8(device.SCP_DevID_4),
          Hex8(device.SCP_DevID_5)};
}

std::vector<std::string> PortRow(const DataPort& port) {
  return {"", Fmt("%lld", static_cast<long long>(port.ID)), port.Name};
}

std::vector<std::string> RangeRow(const RegisterRange& range) {
  return {"", "0x" + Module1Module::CHex16(range.StartAddress),
          "0x" + Module1Module::CHex16(range.EndAddress), range.Name};
}

std::vector<std::string> RegisterRow(const Register& reg) {
  return {"", "0x" + Module1Module::CHex16(reg.Address), reg.RW, reg.Name};
}

std::vector<std::string> BitFieldRow(const Register& reg, size_t index) {
  const auto bit = [](const std::vector<uint8_t>& bits, size_t i) {
    return i < bits.size() ? Fmt("%u", static_cast<unsigned>(bits[i])) : std::string();
  };
  return {"", bit(reg.BitFieldStartBit, index), bit(reg.BitFieldStopBit, index),
          index < reg.BitFieldName.size() ? reg.BitFieldName[index] : std::string()};
}

Device* CurrentDevice(Module1Module& module1, const DeviceEditorState& state) {
  std::vector<std::shared_ptr<Device>>& devices = module1.Devices;
  return ValidIndex(devices, state.iCurrentDevice) ? devices[static_cast<size_t>(state.iCurrentDevice)].get()
                                                   : nullptr;
}

DataPort* CurrentPort(Module1Module& module1, const DeviceEditorState& state) {
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr || !ValidIndex(device->Ports, state.iCurrentPort)) return nullptr;
  return device->Ports[static_cast<size_t>(state.iCurrentPort)].get();
}

// ---- Opening and refilling -----------------------------------------------------------

void SetPortRegList(DeviceEditorState& state) {
  std::vector<PortRegisterRow>& rows = state.View.ListboxPortReg;
  for (size_t k = 0; k < 9; ++k) {
    rows.push_back({std::string(kPortRegisterNames[k]), kPortRegisterParameters[k], false,
                    k == DataPort::DPn_HCtrl ? "0x0F" : "0"});
  }
}

void ApplyPortType(Module1Module& module1, DeviceEditorState& state, int64_t index) {
  DeviceEditorView& view = state.View;
  std::vector<PortRegisterRow>& rows = view.ListboxPortReg;
  view.PopPortType = index;
  DataPort* port = CurrentPort(module1, state);
  if (port == nullptr) {
    for (PortRegisterRow& row : rows) {
      row.implemented = false;
      row.preset = "0x00";
    }
    return;
  }
  port->Type = index;
  view.L_PortType = Fmt("Port %lld type", static_cast<long long>(port->ID));
  if (index < 0 || index > 2) return;
  for (size_t k = 0; k < 9; ++k) {
    if (port->PortRegEdited[k] != 0) continue;
    if (index == 0) {
      port->PortRegImpl[k] = 1;
      port->PortRegPreset[k] = 0;
    } else {
      const PortRegisterDefault& d = (index == 1 ? kReducedDefaults : kSimplifiedDefaults)[k];
      port->PortRegImpl[k] = d.impl;
      port->PortRegPreset[k] = d.preset;
    }
  }
  for (size_t k = 0; k < 9 && k < rows.size(); ++k) {
    rows[k].implemented = port->PortRegImpl[k] == 1;
    rows[k].preset = Hex8(port->PortRegPreset[k]);
  }
}

void RefreshListBoxes(Module1Module& module1, DeviceEditorState& state) {
  DeviceEditorView& view = state.View;
  std::vector<std::shared_ptr<Device>>& devices = module1.Devices;
  view.ListboxDevice = {};
  ClearDeviceLists(view);
  view.ImageWellDevLogo.clear();
  view.ImageWellPortLogo.clear();
  view.ImageWellRangeLogo.clear();
  state.iCurrentDevice = -1;
  ClearLowerIndices(state);
  for (const auto& device : devices) {
    if (!device) continue;
    view.ListboxDevice.rows.push_back(DeviceRow(*device));
    device->Manufacturer =
        GetManufacturerName(state, ManufacturerCode(device->SCP_DevID_1, device->SCP_DevID_2));
  }
  if (!ValidIndex(devices, 0)) {
    // An empty library (or one whose first entry is no record) shows no device.
    view.ListboxDevice.selected = -1;
    return;
  }
  const Device& first = *devices[0];
  view.ListboxDevice.selected = 0;
  state.iCurrentDevice = 0;
  ShowManufacturer(view, first.Manufacturer);
  view.ImageWellDevLogo = first.Logo;
  FillDeviceLists(first, view);
  if (ValidIndex(first.Ports, 0)) {
    view.ListboxPort.selected = 0;
    state.iCurrentPort = 0;
    view.ImageWellPortLogo = first.Ports[0]->Logo;
    ApplyPortType(module1, state, first.Ports[0]->Type);
  }
  if (ValidIndex(first.Ranges, 0)) {
    view.ListboxRange.selected = 0;
    state.iCurrentRange = 0;
    view.ImageWellRangeLogo = first.Ranges[0]->Logo;
  }
  if (!ValidIndex(first.Registers, 0)) return;
  view.ListboxRegister.selected = 0;
  state.iCurrentRegister = 0;
  const Register& reg = *first.Registers[0];
  state.ShownBitFields = first.Registers[0];
  for (size_t i = 0; i < reg.BitFieldName.size(); ++i)
    view.ListboxBitField.rows.push_back(BitFieldRow(reg, i));
}

void OpenDeviceEditor(Module1Module& module1, DeviceEditorState& state) {
  LoadManID(state, module1.ManID());
  SetPortRegList(state);
  RefreshListBoxes(module1, state);
}

void StoreManufacturerNames(Module1Module& module1) {
  ManufacturerTable table;
  LoadManID(table, module1.ManID());
  for (const auto& device : module1.Devices) {
    if (device)
      device->Manufacturer =
          GetManufacturerName(table, ManufacturerCode(device->SCP_DevID_1, device->SCP_DevID_2));
  }
}

// ---- The device list -----------------------------------------------------------

bool SelectDevice(Module1Module& module1, DeviceEditorState& state, int64_t row) {
  std::vector<std::shared_ptr<Device>>& devices = module1.Devices;
  if (!ValidIndex(devices, row)) return false;
  DeviceEditorView& view = state.View;
  const Device& device = *devices[static_cast<size_t>(row)];
  state.iCurrentDevice = row;
  ClearLowerIndices(state);
  view.ListboxDevice.selected = row;
  view.deviceEditingEnabled = true;
  view.portEditingEnabled = false;
  view.bitFieldEditingEnabled = false;
  ShowManufacturer(view, device.Manufacturer);
  view.ImageWellDevLogo = device.Logo;
  view.ImageWellPortLogo.clear();
  view.ImageWellRangeLogo.clear();
  FillDeviceLists(device, view);
  return true;
}

void EditDeviceCell(Session& s, DeviceEditorState& state, int64_t row, int64_t column,
                    const std::string& text) {
  Module1Module& module1 = s.Module1;
  std::vector<std::shared_ptr<Device>>& devices = module1.Devices;
  if (!ValidIndex(devices, row) || column < 1 || column > 7) return;
  Device& device = *devices[static_cast<size_t>(row)];
  bool changed = false;
  if (column == 1) {
    changed = device.Name != text;
    device.Name = text;
  } else {
    uint8_t* const bytes[6] = {&device.SCP_DevID_0, &device.SCP_DevID_1, &device.SCP_DevID_2,
                               &device.SCP_DevID_3, &device.SCP_DevID_4, &device.SCP_DevID_5};
    uint8_t& field = *bytes[column - 2];
    const auto value = static_cast<uint8_t>(Module1Module::StringValue(text) & 0xFF);
    changed = field != value;
    field = value;
  }
  if (changed) MarkDeviceSectionEdited(s);

  EditorList& list = state.View.ListboxDevice;
  if (row < static_cast<int64_t>(list.rows.size())) {
    std::vector<std::string>& cells = list.rows[static_cast<size_t>(row)];
    if (static_cast<int64_t>(cells.size()) > column) cells[static_cast<size_t>(column)] = text;
  }
  device.Manufacturer = GetManufacturerName(state, ManufacturerCode(device.SCP_DevID_1, device.SCP_DevID_2));
  if (row == state.iCurrentDevice) ShowManufacturer(state.View, device.Manufacturer);
}

void AddDevice(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  std::vector<std::shared_ptr<Device>>& devices = module1.Devices;
  const auto n = static_cast<int64_t>(devices.size());
  auto device = std::make_shared<Device>(kNewDevicePrefix + Fmt("%lld", static_cast<long long>(n)));
  device->SCP_DevID_0 = kNewDeviceDevID0;
  devices.push_back(device);
  state.View.ListboxDevice.rows.push_back(DeviceRow(*device));
  device->Manufacturer =
      GetManufacturerName(state, ManufacturerCode(device->SCP_DevID_1, device->SCP_DevID_2));
  MarkDeviceSectionEdited(s);
  SelectDevice(module1, state, n);
}

void RemoveSelectedDevice(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  std::vector<std::shared_ptr<Device>>& devices = module1.Devices;
  EditorList& list = state.View.ListboxDevice;
  const int64_t row = list.selected;
  if (row >= 0 && row < static_cast<int64_t>(devices.size())) {
    devices.erase(devices.begin() + row);
    if (row < static_cast<int64_t>(list.rows.size())) list.rows.erase(list.rows.begin() + row);
    MarkDeviceSectionEdited(s);
  }
  LeaveNoDevice(state);
}

// ---- File menu and drops ------------------------------------------------------------

void NewDeviceList(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  const bool hadDevices = !module1.Devices.empty();
  state.View.ListboxDevice = {};
  LeaveNoDevice(state);
  NewLibrary(module1);
  if (hadDevices) s.Window1.flgScriptWasEdited = 1;
  // Nothing is left that an export would write.
  module1.flgDevicesWereEdited = 0;
  ApplyPortType(module1, state, 0);
}

FileResult ImportIntoEditor(Session& s, DeviceEditorState& state, const fs::path& file,
                            DeviceLibraryPrompts& prompts) {
  Module1Module& module1 = s.Module1;
  const size_t before = module1.Devices.size();
  const FileResult code = ImportDevice(s, file, prompts);
  if (code != FileResult::kOk) return code;
  if (module1.Devices.size() != before) s.Window1.flgScriptWasEdited = 1;
  RefreshListBoxes(module1, state);
  state.View.deviceEditingEnabled = state.iCurrentDevice >= 0;
  state.View.portEditingEnabled = false;
  state.View.bitFieldEditingEnabled = false;
  return code;
}

std::optional<FileResult> DropOnEditorDeviceList(Session& s, DeviceEditorState& state,
                                                 const std::vector<fs::path>& files,
                                                 DeviceLibraryPrompts& prompts) {
  if (files.empty() || !IsDeviceFileName(files.front())) return std::nullopt;
  return ImportIntoEditor(s, state, files.front(), prompts);
}

bool ExportFromEditor(Session& s, const fs::path& home, const DateTime& today, DeviceLibraryPrompts& prompts,
                      bool* complete) {
  Module1Module& module1 = s.Module1;
  const DeviceExportResult result = ExportDevices(s, home, today, prompts);
  const bool whole = result.handled && !result.folder.empty() && result.code == FileResult::kOk;
  if (whole) module1.flgDevicesWereEdited = 0;
  if (complete != nullptr) *complete = whole;
  return result.handled;
}

bool SettleUnexportedDevices(Session& s, const fs::path& home, const DateTime& today,
                             DeviceEditorPrompts& prompts) {
  const Module1Module& module1 = s.Module1;
  if (module1.flgDevicesWereEdited == 0 || s.Window1.flgRemoteCommandRunning != 0) return true;
  switch (prompts.AskSaveDevices(kUnexportedDevicesQuestion)) {
    case DeviceSaveChoice::Save: {
      bool complete = false;
      ExportFromEditor(s, home, today, prompts, &complete);
      return complete;
    }
    case DeviceSaveChoice::DontSave:
      return true;
    case DeviceSaveChoice::Cancel:
      break;
  }
  return false;
}

// ---- The device icon ------------------------------------------------------------------

bool DeviceIconMenuOffered(const DeviceEditorState& state) {
  return state.iCurrentDevice >= 0;
}

bool SetDeviceIcon(Session& s, DeviceEditorState& state, const std::string& path) {
  Module1Module& module1 = s.Module1;
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr) return false;
  if (device->Logo != path) MarkDeviceSectionEdited(s);
  device->Logo = path;
  state.View.ImageWellDevLogo = path;
  return true;
}

void DeleteDeviceIcon(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  state.View.ImageWellDevLogo.clear();
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr) return;
  if (!device->Logo.empty()) MarkDeviceSectionEdited(s);
  device->Logo.clear();
}

fs::path IconDialogFolder(const fs::path& home, const fs::path& documents) {
  const fs::path libs = DeviceLibsFolder(home);
  return libs.empty() ? documents : libs;
}

// ---- Column widths ---------------------------------------------------------------------

std::vector<int> ListColumnWidths(const std::string& spec, int columns, int total) {
  if (columns <= 0) return {};
  std::vector<int> widths(static_cast<size_t>(columns), -1);
  const int64_t items = CountFields(spec, ",");
  for (int64_t i = 1; i <= items && i <= columns; ++i) {
    const std::string item = Trim(NthField(spec, ",", i));
    if (!item.empty() && item != "*")
      widths[static_cast<size_t>(i - 1)] = std::max(0, static_cast<int>(LeadingInteger(item)));
  }
  int fixed = 0;
  int shared = 0;
  for (int w : widths) {
    if (w < 0)
      ++shared;
    else
      fixed += w;
  }
  if (shared == 0) return widths;
  const int left = std::max(0, total - fixed);
  int seen = 0;
  for (int& w : widths) {
    if (w >= 0) continue;
    w = left * (seen + 1) / shared - left * seen / shared;
    ++seen;
  }
  return widths;
}

void SetEditorCell(EditorList& list, int64_t row, int64_t column, const std::string& text) {
  if (row < 0 || row >= static_cast<int64_t>(list.rows.size()) || column < 0) return;
  std::vector<std::string>& cells = list.rows[static_cast<size_t>(row)];
  if (column < static_cast<int64_t>(cells.size())) cells[static_cast<size_t>(column)] = text;
}

void MarkDeviceLibraryEdited(Module1Module& module1) {
  module1.flgDevicesWereEdited = 1;
}

std::string AtFileLimitText(const std::string& record, const std::string& records, int64_t limit,
                            const std::string& holder) {
  return Fmt("No %s added: a device file holds at most %lld %s per %s.", record.c_str(),
             static_cast<long long>(limit), records.c_str(), holder.c_str());
}

void MarkDeviceSectionEdited(Session& s) {
  Module1Module& module1 = s.Module1;
  MarkDeviceLibraryEdited(module1);
  s.Window1.flgScriptWasEdited = 1;
}

}  // namespace corvalis
