/*
 * Edits the data ports of the current device and keeps the port record, the editor's view and the
 * edited marks in step. The state holds an index and a weak reference rather than the port itself,
 * so each change looks its port up again. A click makes a port current and, on an editable column,
 * keeps it in EditedPort; the later cell edit locks that reference and searches for the row anew.
 * Type choice, Reset, clicks and removal end in ApplyPortType, which takes its port from the
 * state, so iCurrentPort has to be set before that call.
 */
#include "core/libraries/device_editor_ports.h"

#include <memory>
#include <vector>

#include "core/libraries/device_file.h"
#include "core/model/device.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// Bounds a row before it indexes the register arrays of a port: 0 to 8 pass, 9 is refused.
constexpr int64_t kShownPortRegisters = 9;

// Leaves out ID, Name and Logo, so a caller learns only whether type or registers changed.
bool SamePortValues(const DataPort& a, const DataPort& b) {
  return a.Type == b.Type && a.PortRegImpl == b.PortRegImpl && a.PortRegPreset == b.PortRegPreset &&
         a.PortRegEdited == b.PortRegEdited;
}

// Row of the current device's port list that shows `port`; -1 when none.
int64_t RowOfPort(const Device& device, const DataPort* port) {
  // Matches by address, because two ports may carry equal numbers and names.
  for (size_t i = 0; i < device.Ports.size(); ++i) {
    if (device.Ports[i].get() == port) return static_cast<int64_t>(i);
  }
  return -1;
}

// The port-register rows and controls of a window with no current port.
void LeaveNoPort(Module1Module& module1, DeviceEditorState& state) {
  DeviceEditorView& view = state.View;
  // Cleared before ApplyPortType below, so that step finds no port to write to.
  state.iCurrentPort = -1;
  state.EditedPort.reset();
  view.ListboxPort.selected = -1;
  view.ImageWellPortLogo.clear();
  view.portEditingEnabled = false;
  ApplyPortType(module1, state, view.PopPortType);
}

}  // namespace

void ChoosePortType(Session& s, DeviceEditorState& state, int64_t index) {
  Module1Module& module1 = s.Module1;
  const DataPort* port = CurrentPort(module1, state);
  // A copy, since ApplyPortType changes the port in place and the pointer would compare the port
  // with itself.
  const DataPort before = port != nullptr ? *port : DataPort();
  ApplyPortType(module1, state, index);
  if (port != nullptr && !SamePortValues(before, *port)) MarkDeviceLibraryEdited(module1);
}

bool PortRegCellOpensEditor(int64_t column) {
  return column > 2;
}

void TickPortRegister(Session& s, DeviceEditorState& state, int64_t row, bool ticked) {
  Module1Module& module1 = s.Module1;
  DataPort* port = CurrentPort(module1, state);
  if (port == nullptr || row < 0 || row >= kShownPortRegisters) return;
  const auto k = static_cast<size_t>(row);
  port->PortRegImpl[k] = ticked ? 1 : 0;
  // Set even when the tick repeats the stored value; Reset clears it to let the type's default
  // back in.
  port->PortRegEdited[k] = 1;
  MarkDeviceLibraryEdited(module1);
  std::vector<PortRegisterRow>& rows = state.View.ListboxPortReg;
  if (k < rows.size()) rows[k].implemented = ticked;
}

void EditPortRegPreset(Session& s, DeviceEditorState& state, int64_t row, const std::string& text) {
  Module1Module& module1 = s.Module1;
  DataPort* port = CurrentPort(module1, state);
  if (port == nullptr || row < 0 || row >= kShownPortRegisters) return;
  const auto k = static_cast<size_t>(row);
  // A text read as 300 is stored as 44 (300 - 256), while the cell still shows what was typed.
  port->PortRegPreset[k] = static_cast<uint8_t>(Module1Module::StringValue(text) & 0xFF);
  port->PortRegEdited[k] = 1;
  MarkDeviceLibraryEdited(module1);
  std::vector<PortRegisterRow>& rows = state.View.ListboxPortReg;
  if (k < rows.size()) rows[k].preset = text;
}

void ResetPortRegisters(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  DataPort* port = CurrentPort(module1, state);
  if (port == nullptr) return;
  // Copied before the marks are cleared: they take part in the comparison, so clearing one counts
  // as a change even if the values stay.
  const DataPort before = *port;
  for (int64_t k = 0; k < kShownPortRegisters; ++k) port->PortRegEdited[static_cast<size_t>(k)] = 0;
  ApplyPortType(module1, state, state.View.PopPortType);
  if (!SamePortValues(before, *port)) MarkDeviceLibraryEdited(module1);
}

std::string AddPort(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr) return {};
  // Checked before anything is created, so a refusal leaves device and view untouched.
  if (static_cast<int64_t>(device->Ports.size()) >= kMaxPortsPerDevice)
    return AtFileLimitText("data port", "data ports", kMaxPortsPerDevice, "device");
  auto port = std::make_shared<DataPort>();
  const auto row = static_cast<int64_t>(device->Ports.size());
  // Derived from the number of ports, not the highest ID: with two ports present, row is 2 and the
  // ID 3.
  port->ID = row + 1;
  port->Name = kNewPortName;
  device->Ports.push_back(port);
  state.View.ListboxPort.rows.push_back(PortRow(*port));
  MarkDeviceSectionEdited(s);
  // Needs the port already in the device, as ClickPort refuses a row beyond the list; column 0
  // opens no cell editor.
  ClickPort(module1, state, row, 0);
  return {};
}

void RemoveSelectedPort(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr) return;
  EditorList& list = state.View.ListboxPort;
  const int64_t row = list.selected;
  if (row >= 0 && row < static_cast<int64_t>(device->Ports.size())) {
    device->Ports.erase(device->Ports.begin() + row);
    // The view list is checked by its own length, which may differ from the device's.
    if (row < static_cast<int64_t>(list.rows.size())) list.rows.erase(list.rows.begin() + row);
    MarkDeviceSectionEdited(s);
  }
  // Runs even when no row was highlighted, so the controls are disabled then too.
  LeaveNoPort(module1, state);
}

bool ClickPort(Module1Module& module1, DeviceEditorState& state, int64_t row, int64_t column) {
  Device* device = CurrentDevice(module1, state);
  if (device == nullptr || row < 0 || row >= static_cast<int64_t>(device->Ports.size())) return false;
  const std::shared_ptr<DataPort>& port = device->Ports[static_cast<size_t>(row)];
  if (!port) return false;
  DeviceEditorView& view = state.View;
  state.iCurrentPort = row;
  view.ListboxPort.selected = row;
  ApplyPortType(module1, state, port->Type);
  view.portEditingEnabled = true;
  view.ImageWellPortLogo = port->Logo;
  const bool opens = column == 1 || column == 2;
  if (opens)
    state.EditedPort = port;
  else
    state.EditedPort.reset();
  return opens;
}

bool EditPortCell(Session& s, DeviceEditorState& state, int64_t column, const std::string& text) {
  Module1Module& module1 = s.Module1;
  const std::shared_ptr<DataPort> port = state.EditedPort.lock();
  Device* device = CurrentDevice(module1, state);
  if (!port || device == nullptr || (column != 1 && column != 2)) return false;
  // Searched again because removals shift rows; a port of another device gives -1 and is refused.
  const int64_t row = RowOfPort(*device, port.get());
  if (row < 0) return false;
  if (column == 1) {
    const int64_t id = LeadingInteger(text);
    // Compared before storing, while the old ID is still there.
    if (port->ID != id) MarkDeviceSectionEdited(s);
    port->ID = id;
    if (row == state.iCurrentPort) state.View.L_PortType = Fmt("Port %lld type", static_cast<long long>(id));
  } else {
    if (port->Name != text) MarkDeviceSectionEdited(s);
    port->Name = text;
  }
  SetEditorCell(state.View.ListboxPort, row, column, text);
  return true;
}

bool PortIconMenuOffered(const DeviceEditorState& state) {
  return state.iCurrentPort >= 0;
}

bool SetPortIcon(Session& s, DeviceEditorState& state, const std::string& path) {
  Module1Module& module1 = s.Module1;
  DataPort* port = CurrentPort(module1, state);
  if (port == nullptr) return false;
  if (port->Logo != path) MarkDeviceSectionEdited(s);
  port->Logo = path;
  state.View.ImageWellPortLogo = path;
  return true;
}

void DeletePortIcon(Session& s, DeviceEditorState& state) {
  Module1Module& module1 = s.Module1;
  // Done before the port check, so the well empties even with no current port.
  state.View.ImageWellPortLogo.clear();
  DataPort* port = CurrentPort(module1, state);
  if (port == nullptr) return;
  if (!port->Logo.empty()) MarkDeviceSectionEdited(s);
  port->Logo.clear();
}

}  // namespace corvalis
