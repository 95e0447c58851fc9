// The register map of the current device in the device library editor: the register list, the
// bit-field list of the current register, the register ranges and the range icon. Every rule
// reaches its records through checked indices, so an index that names no record does nothing;
// a removal that leaves other records leaves none of them current.
//
// Edited flags: every change sets module1.flgDevicesWereEdited; registers and bit fields also
// belong to the event list's device section and set Window1.flgScriptWasEdited. Ranges do not.
#pragma once

#include <cstdint>
#include <string>

#include "core/libraries/device_editor_state.h"

namespace corvalis {

struct Module1Module;
struct Session;

inline constexpr const char* kNewRegisterName = "Register";
inline constexpr const char* kNewRegisterRW = "RW";
// A new bit field is stored as "BitField" and its row reads "Bit Field" until the list is filled
// again from the register.
inline constexpr const char* kNewBitFieldName = "BitField";
inline constexpr const char* kNewBitFieldRowName = "Bit Field";
inline constexpr const char* kNewRangeName = "Range Name";
inline constexpr uint32_t kNewRangeStart = 0x2000;
inline constexpr uint32_t kNewRangeEnd = 0xFFFF;

// The register at iCurrentRegister of the current device, or nullptr.
Register* CurrentRegister(Module1Module& module1, const DeviceEditorState& state);
// The range at iCurrentRange of the current device, or nullptr.
RegisterRange* CurrentRange(Module1Module& module1, const DeviceEditorState& state);

// ---- Registers ----------------------------------------------------------------------

// "+": appends register (0, "RW", "Register") to the current device, makes it current and
// highlights its row, shows its (empty) bit-field list and enables the bit-field buttons. At
// the device file's limit (kMaxRegistersPerDevice) nothing is added and the result is the
// message to show (AtFileLimitText); otherwise it is empty.
std::string AddRegister(Session& s, DeviceEditorState& state);

// "-" and the Delete key: removes the register of the highlighted row with its bit fields.
// Afterwards no register and no bit field is current, the bit-field list is empty and the
// bit-field buttons are disabled. Nothing without a current device.
void RemoveSelectedRegister(Session& s, DeviceEditorState& state);

// A click on cell (row, column) of ListboxRegister: makes the register current, highlights it,
// fills the bit-field list from it and enables the bit-field buttons; no bit field is current.
// Columns 1 to 3 hold the register as the target of the cell editor; returns whether it opens.
bool ClickRegister(Module1Module& module1, DeviceEditorState& state, int64_t row, int64_t column);

// The end of an in-place edit of ListboxRegister: stores into the register the click held
// (column 1: low 32 bits of StringValue as Address, 2: RW, 3: Name, as typed).
bool EditRegisterCell(Session& s, DeviceEditorState& state, int64_t column, const std::string& text);

// ---- Bit fields -----------------------------------------------------------------------

// "+": appends ("BitField", 0, 0) to the current register and makes it current; its row reads
// "0", "0", "Bit Field". Nothing without a current register. At the device file's limit
// (kMaxBitFieldsPerRegister) nothing is added and the result is the message to show
// (AtFileLimitText); otherwise it is empty.
std::string AddBitField(Session& s, DeviceEditorState& state);

// "-" (`byButton`) and the Delete key: removes the bit field of the highlighted row from the
// current register; no bit field is current afterwards. When the register has no bit field
// left, the button also disables both bit-field buttons; the key leaves them.
void RemoveSelectedBitField(Session& s, DeviceEditorState& state, bool byButton);

// A click on cell (row, column) of ListboxBitField: makes the bit field current and highlights
// it; columns 1 to 3 hold it as the target of the cell editor. Returns whether that opens.
bool ClickBitField(Module1Module& module1, DeviceEditorState& state, int64_t row, int64_t column);

// The end of an in-place edit of ListboxBitField: stores into the bit field the click held, of
// the register the list shows (column 1: start bit, 2: stop bit, each the low 8 bits of the
// leading integer of the text; 3: the name as typed).
bool EditBitFieldCell(Session& s, DeviceEditorState& state, int64_t column, const std::string& text);

// ---- Ranges --------------------------------------------------------------------------

// "+": appends (0x2000, 0xFFFF, "Range Name") to the current device, makes it current,
// highlights it and shows its (empty) icon. At the device file's limit (kMaxRangesPerDevice)
// nothing is added and the result is the message to show (AtFileLimitText); otherwise it is
// empty.
std::string AddRange(Session& s, DeviceEditorState& state);

// "-" and the Delete key: removes the range of the highlighted row. Afterwards no range is
// current and the range well is empty. Nothing without a current device.
void RemoveSelectedRange(Session& s, DeviceEditorState& state);

// A click on cell (row, column) of ListboxRange: makes the range current, highlights it and
// shows its icon; columns 1 to 3 hold it as the target of the cell editor. Returns whether that
// opens.
bool ClickRange(Module1Module& module1, DeviceEditorState& state, int64_t row, int64_t column);

// The end of an in-place edit of ListboxRange: stores into the range the click held (columns 1
// and 2: low 32 bits of StringValue as start and end address, 3: the name as typed).
bool EditRangeCell(Session& s, DeviceEditorState& state, int64_t column, const std::string& text);

// Whether the range well's menu offers "Load Icon" and "Delete Icon".
bool RangeIconMenuOffered(const DeviceEditorState& state);

// A file dropped on the range well or chosen with "Load Icon" becomes the current range's icon.
// Nothing without a current range (returns false).
bool SetRangeIcon(Session& s, DeviceEditorState& state, const std::string& path);

// "Delete Icon": empties the range well and the current range's icon path.
void DeleteRangeIcon(Session& s, DeviceEditorState& state);

}  // namespace corvalis
