/*
 * Finds registers whose histories end in different values at the device's end frame.
 * CompareRegValues picks the list and its done flag by mode, then tests the registers with Listed,
 * which compares the last values of the needed histories in pairs. A set flag keeps the finished
 * list, so it has to be 0 again before a new end frame can take effect.
 */
#include "core/capture/register_compare.h"

#include <algorithm>
#include <vector>

#include "core/model/device.h"

namespace corvalis {

std::optional<uint8_t> LastValueUpTo(std::span<const uint8_t> values, std::span<const uint32_t> frames,
                                     uint32_t endFrame) {
  for (size_t k = std::min(values.size(), frames.size()); k > 0; --k) {
    // Frames 5, 9, 7 with an end frame of 8 give the third value: the walk starts at the back and
    // stops at the first entry that qualifies.
    if (frames[k - 1] <= endFrame) return values[k - 1];
  }
  return std::nullopt;
}

namespace {

// A missing value counts as agreement, so a write without a read is no mismatch by itself.
bool Differ(const std::optional<uint8_t>& a, const std::optional<uint8_t>& b) { return a && b && *a != *b; }

bool Listed(const ZELRegister& r, int64_t mode, uint32_t end) {
  const auto cwWrite = [&] { return LastValueUpTo(r.CWWriteValue(), r.CWWriteFrame(), end); };
  const auto cwRead = [&] { return LastValueUpTo(r.CWReadValue(), r.CWReadFrame(), end); };
  const auto braWrite = [&] { return LastValueUpTo(r.BRAWriteValue(), r.BRAWriteFrame(), end); };
  const auto braRead = [&] { return LastValueUpTo(r.BRAReadValue(), r.BRAReadFrame(), end); };
  if (mode == 1) return Differ(cwWrite(), cwRead());
  if (mode == 2) return Differ(braWrite(), braRead());
  const auto wb = braWrite(), rb = braRead(), wc = cwWrite(), rc = cwRead();
  // BRA values take precedence; the control-word value fills in where the BRA history has nothing
  // up to the end frame.
  const auto read = rb ? rb : rc;
  const auto write = wb ? wb : wc;
  return Differ(rb, rc) || Differ(wb, wc) || Differ(write, read);
}

}  // namespace

void CompareRegValues(Device& device, int64_t mode) {
  std::vector<uint32_t>* list = nullptr;
  int64_t* flag = nullptr;
  switch (mode) {
    case 1:
      list = &device.iRegCW;
      flag = &device.flgRegCWDone;
      break;
    case 2:
      list = &device.iRegBRA;
      flag = &device.flgRegBRADone;
      break;
    case 3:
      list = &device.iRegAll;
      flag = &device.flgRegAllDone;
      break;
    default:
      return;
  }
  if (*flag != 0) return;
  list->clear();
  const auto& registers = device.CapturedRegisters;
  for (size_t i = 0; i < registers.size(); ++i) {
    if (registers[i] && Listed(*registers[i], mode, device.iRegEndFrame)) list->push_back(static_cast<uint32_t>(i));
  }
  *flag = 1;
}

}  // namespace corvalis
