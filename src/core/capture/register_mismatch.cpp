/*
 * Runs the mismatch browser over the lists that CompareRegValues builds. Choosing a mode stores it
 * in the device's iRegSearch; later scroll steps read it there to pick the same list, so a mode
 * has to be chosen before stepping. A step builds nothing itself.
 */
#include "core/capture/register_mismatch.h"

#include "core/capture/register_compare.h"
#include "core/capture/register_rows.h"

namespace corvalis {

const std::vector<uint32_t>* MismatchList(const Device& device, int64_t mode) {
  switch (mode) {
    case 1: return &device.iRegCW;
    case 2: return &device.iRegBRA;
    case 3: return &device.iRegAll;
    default: return nullptr;
  }
}

std::string MismatchLabel(int64_t v, size_t n) {
  if (n == 0) return "-";
  return std::to_string(v + 1) + "/" + std::to_string(n);
}

MismatchBrowser PopRegisterMismatch_Change(ZelCapture& capture, int8_t iRegSlaveID, int64_t mode,
                                           const MismatchBrowser& current) {
  Device* device = CapturedDeviceAt(capture, iRegSlaveID);
  if (device == nullptr) return current;
  device->iRegSearch = mode;
  // The copy keeps the current Maximum while the rest is switched off.
  MismatchBrowser off = current;
  off.Enabled = false;
  off.Value = 0;
  off.Label = "-";
  const std::vector<uint32_t>* list = MismatchList(*device, mode);
  if (list == nullptr) return off;
  // The list pointer refers to the device's own vector, so it shows the result of this call.
  CompareRegValues(*device, mode);
  if (list->empty()) return off;
  MismatchBrowser on;
  on.Enabled = true;
  // Three registers give a range of 0 to 2, labelled 1/3 to 3/3.
  on.Maximum = static_cast<int64_t>(list->size()) - 1;
  on.Label = MismatchLabel(0, list->size());
  on.Value = 0;
  return on;
}

std::optional<MismatchStep> ScrollBarRegError_ValueChanged(const ZelCapture& capture, int8_t iRegSlaveID, int64_t v) {
  const Device* device = CapturedDeviceAt(capture, iRegSlaveID);
  if (device == nullptr) return std::nullopt;
  const std::vector<uint32_t>* list = MismatchList(*device, device->iRegSearch);
  if (list == nullptr || v < 0 || static_cast<uint64_t>(v) >= list->size()) return std::nullopt;
  return MismatchStep{MismatchLabel(v, list->size()), (*list)[static_cast<size_t>(v)]};
}

}  // namespace corvalis
