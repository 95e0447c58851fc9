// The data ports of the device library editor: the port list, the port type and the nine
// port registers of the current port, Reset, and the port icon. Every rule reaches the current
// device and port through CurrentDevice / CurrentPort, so an index that names no record does
// nothing; a removal that leaves other ports leaves no port current.
//
// Edited flags: every change sets module1.flgDevicesWereEdited; port numbers, names, icons and
// the port list itself also belong to the event list's device section and set
// Window1.flgScriptWasEdited. Port types and port registers do not.
#pragma once

#include <cstdint>
#include <string>

#include "core/libraries/device_editor_state.h"

namespace corvalis {

struct Module1Module;
struct Session;

inline constexpr const char* kNewPortName = "Port Function";

// The user's choice in PopPortType: the port-type step for the current port. A change of the
// port's type or registers marks the library edited.
void ChoosePortType(Session& s, DeviceEditorState& state, int64_t index);

// Whether a click on column `column` of ListboxPortReg opens the cell's editor ("Preset Value").
bool PortRegCellOpensEditor(int64_t column);

// The user ticked or cleared "Impl" of row `row`: stores 1 or 0 and sets the edited mark of the
// current port's register `row`. No current port, or a row outside 0 to 8, changes nothing.
void TickPortRegister(Session& s, DeviceEditorState& state, int64_t row, bool ticked);

// The user ended the edit of the "Preset Value" cell of row `row`: stores the low 8 bits of
// StringValue(text) and sets the edited mark. The cell keeps the text as typed.
void EditPortRegPreset(Session& s, DeviceEditorState& state, int64_t row, const std::string& text);

// "Reset": clears the nine edited marks of the current port and runs the port-type step with the
// type PopPortType shows, which gives all nine registers that type's defaults.
void ResetPortRegisters(Session& s, DeviceEditorState& state);

// "+": appends a port (ID = its index + 1, "Port Function") to the current device and makes it
// current, highlighting its row and showing its type, registers and (empty) icon; the port
// controls are enabled. Nothing without a current device. A device that holds kMaxPortsPerDevice
// ports gets none: the result is then the message to show (AtFileLimitText), otherwise empty.
std::string AddPort(Session& s, DeviceEditorState& state);

// "-" (`byButton`) and the Delete key: removes the port of the highlighted row. Afterwards no
// port is current: the port controls are disabled, the port-register rows read unticked and
// "0x00", and the port icon is emptied. Nothing without a current device.
void RemoveSelectedPort(Session& s, DeviceEditorState& state);

// A click on cell (row, column) of ListboxPort: makes the port current, highlights its row, runs
// the port-type step with its type, enables the port controls and shows its icon. A click on
// column 1 or 2 also holds the port as the target of the cell editor it opens. Returns whether
// that editor is to open; a row that names no port changes nothing (false).
bool ClickPort(Module1Module& module1, DeviceEditorState& state, int64_t row, int64_t column);

// The end of an in-place edit of ListboxPort: stores into the port the click held (when it is
// still a port of the current device): column 1 the leading integer of the text as ID (and
// L_PortType follows when it is the current port), column 2 the name as typed. The cell keeps
// the text. Returns whether anything was stored.
bool EditPortCell(Session& s, DeviceEditorState& state, int64_t column, const std::string& text);

// Whether the port well's menu offers "Load Icon" and "Delete Icon".
bool PortIconMenuOffered(const DeviceEditorState& state);

// A file dropped on the port well or chosen with "Load Icon" becomes the current port's icon
// (its path, whatever the file holds). Nothing without a current port (returns false).
bool SetPortIcon(Session& s, DeviceEditorState& state, const std::string& path);

// "Delete Icon": empties the port well and the current port's icon path.
void DeletePortIcon(Session& s, DeviceEditorState& state);

}  // namespace corvalis
