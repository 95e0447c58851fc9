/*
 * Turns a bus address into the selected slave and keeps that slave's end frame in step with the
 * text field. Lookups go from address to slave ID to captured device, and the end frame lives in
 * the device's iRegEndFrame, so each slave keeps its own. Typing stores the number unchecked;
 * Return brings it into range.
 */
#include "core/capture/register_selection.h"

#include "core/capture/command_lookup.h"
#include "core/capture/register_rows.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

std::string DeviceIdText(const Device& device) {
  return Module1Module::CHex(device.SCP_DevID_0) + Module1Module::CHex(device.SCP_DevID_1) +
         Module1Module::CHex(device.SCP_DevID_2) + Module1Module::CHex(device.SCP_DevID_3) +
         Module1Module::CHex(device.SCP_DevID_4) + Module1Module::CHex(device.SCP_DevID_5);
}

std::vector<SlaveEntry> RefreshSlaveList(const ZelCapture& capture) {
  std::vector<SlaveEntry> entries;
  for (uint8_t n = 1; n <= 11; ++n) {
    const Device* device = CapturedDeviceAt(capture, GetSlaveID(capture, n));
    // Skipped addresses leave gaps, so an entry's position in the list is not its bus address.
    if (device == nullptr) continue;
    entries.push_back({"Slave " + std::to_string(n) + " : Ea=0x" + DeviceIdText(*device), n});
  }
  return entries;
}

// "Slave 11 : Ea=0x..." gives "11" once trimmed, hence 11.
uint8_t SlaveAddressOfEntry(const std::string& text) {
  const int64_t p = InStr(text, ":");
  return static_cast<uint8_t>(LeadingInteger(Trim(Mid(text, 6, p - 6))) & 0xFF);
}

int64_t LastFrameNumber(const ZelCapture& capture) {
  // The cast comes before the subtraction, so an empty capture gives -1 and not a huge unsigned
  // number.
  return static_cast<int64_t>(capture.Frames.Size()) - 1;
}

std::optional<SlaveSelection> PopDeviceAddress_Change(ZelCapture& capture, uint8_t address, int8_t& iRegSlaveID) {
  iRegSlaveID = GetSlaveID(capture, address);
  Device* device = CapturedDeviceAt(capture, iRegSlaveID);
  if (device == nullptr) return std::nullopt;
  // Zero counts as not yet chosen: a stored end frame of 0 also becomes the last frame when its
  // slave is selected again.
  if (device->iRegEndFrame == 0) device->iRegEndFrame = static_cast<uint32_t>(LastFrameNumber(capture));
  return SlaveSelection{std::to_string(device->iRegEndFrame)};
}

namespace {

int64_t FieldNumber(const std::string& text) {
  return LeadingInteger(Trim(text));
}

}  // namespace

void T_RegEnd_TextChange(ZelCapture& capture, int8_t iRegSlaveID, const std::string& text) {
  Device* device = CapturedDeviceAt(capture, iRegSlaveID);
  if (device == nullptr) return;
  device->iRegEndFrame = static_cast<uint32_t>(FieldNumber(text));
}

std::optional<std::string> T_RegEnd_Return(ZelCapture& capture, int8_t iRegSlaveID, const std::string& text) {
  Device* device = CapturedDeviceAt(capture, iRegSlaveID);
  if (device == nullptr) return std::nullopt;
  const int64_t last = LastFrameNumber(capture);
  std::string field = text;
  if (field.empty()) {
    field = std::to_string(last);
    device->iRegEndFrame = static_cast<uint32_t>(last);
  }
  int64_t v = FieldNumber(field);
  if (v > last) {
    v = last;
    field = std::to_string(v);
    device->iRegEndFrame = static_cast<uint32_t>(v);
  }
  // Checked after the upper limit, because without frames that limit is itself -1 and the result
  // must still end at 0.
  if (v < 0) {
    v = 0;
    field = "0";
  }
  // In range the text change has stored the same value already.
  device->iRegEndFrame = static_cast<uint32_t>(v);
  // Cleared even when the end frame stays the same; typing alone leaves these flags as they are.
  device->flgRegCWDone = 0;
  device->flgRegBRADone = 0;
  device->flgRegAllDone = 0;
  return field;
}

}  // namespace corvalis
