// The register tab's choice of slave and end frame: the slave selector's
// entries, the selection change, and the end-frame field (typing stores at
// once, Return checks the range and clears the mismatch lists).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/zel_capture.h"
#include "core/model/device.h"

namespace corvalis {

// Twelve upper-case hex digits of the six device-ID bytes, most significant
// first ("001122334455").
std::string DeviceIdText(const Device& device);

// One entry of the slave selector: "Slave " n " : Ea=0x" and the device ID,
// with the bus address kept beside the text.
struct SlaveEntry {
  std::string Text;
  uint8_t Address = 0;
};

// The selector's entries: the captured slaves at bus addresses 1 to 11, in
// rising address order. Devices at 0 and 12 to 15 get none.
std::vector<SlaveEntry> RefreshSlaveList(const ZelCapture& capture);

// The bus address that a selector entry names: the number between "Slave"
// and the first ":" (low 8 bits; 0 when there is none).
uint8_t SlaveAddressOfEntry(const std::string& text);

// The capture's last frame number (frame count - 1; -1 without frames).
int64_t LastFrameNumber(const ZelCapture& capture);

// What the selection of a slave leaves: the end-frame field's text; nullopt
// when the address names no captured device (then nothing else changes).
struct SlaveSelection {
  std::string EndFrameText;
};

// The selection change: sets iRegSlaveID to the slave of `address` (-1 when
// there is none); a slave whose end frame is 0 gets the last frame. The
// caller then enables the mismatch popup and refreshes the list.
std::optional<SlaveSelection> PopDeviceAddress_Change(ZelCapture& capture, uint8_t address, int8_t& iRegSlaveID);

// The end-frame field's text change: stores the text's number (low 32 bits)
// as the selected slave's end frame; nothing without a selected slave.
void T_RegEnd_TextChange(ZelCapture& capture, int8_t iRegSlaveID, const std::string& text);

// The end-frame field's Return: an empty text becomes the last frame, a
// number past the last frame the last frame, a negative one 0; clears the
// slave's three mismatch done flags. Returns the field's text to show and
// refresh the list with; nullopt (nothing to do) without a selected slave.
std::optional<std::string> T_RegEnd_Return(ZelCapture& capture, int8_t iRegSlaveID, const std::string& text);

}  // namespace corvalis
