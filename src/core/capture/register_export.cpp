/*
 * Builds the register list of one slave as text and hands it to the replacing writer.
 * FileSaveRegisters checks the file name and the slave, lets RegisterListText build the complete
 * text in memory, and calls ReplaceFile last, so a list that cannot be built leaves the file
 * untouched.
 */
#include "core/capture/register_export.h"

#include <stdexcept>

#include "core/capture/register_rows.h"
#include "core/capture/register_selection.h"
#include "core/fileio/file_replace.h"

namespace corvalis {

std::string RegisterListText(const Device& device) {
  std::string text = "// Register content of slave " + std::to_string(device.Address) + " (EA=0x" +
                     DeviceIdText(device) + ")\r\n";
  text += "// Address, CW Write, CW Read, BRA Write, BRA Read\r\n";
  text.reserve(text.size() + device.CapturedRegisters.size() * 30);
  for (const std::shared_ptr<ZELRegister>& reg : device.CapturedRegisters) {
    if (!reg) throw std::out_of_range("missing register");
    text += RegisterAddressText(reg->Address);
    for (int h = 0; h < 4; ++h) {
      text += ',';
      // An absent value adds nothing after its comma, so a line keeps its four commas and the
      // later columns stay in place.
      text += RegisterValueText(EndFrameValue(*reg, static_cast<RegisterHistory>(h), device.iRegEndFrame));
    }
    text += "\r\n";
  }
  return text;
}

FileResult FileSaveRegisters(const std::filesystem::path& file, const ZelCapture& capture, int64_t slave) {
  if (file.empty()) return FileResult::kNoFileGiven;
  const Device* device = CapturedDeviceAt(capture, slave);
  if (device == nullptr) return FileResult::kNotCreated;
  std::string text;
  try {
    text = RegisterListText(*device);
  } catch (const std::exception&) {
    return FileResult::kNotCreated;
  }
  return ReplaceFile(file, text);
}

}  // namespace corvalis
