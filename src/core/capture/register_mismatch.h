// The register tab's mismatch browser: the chosen comparison mode builds the
// slave's list of disagreeing registers once, and the scroll bar steps
// through it ("1/n" .. "n/n").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/zel_capture.h"
#include "core/model/device.h"

namespace corvalis {

// What the browser's scroll bar and label show.
struct MismatchBrowser {
  bool Enabled = false;
  int64_t Maximum = 100;
  int64_t Value = 0;
  std::string Label = "-";
};

// The slave's mismatch list of mode 1, 2 or 3; nullptr for any other mode.
const std::vector<uint32_t>* MismatchList(const Device& device, int64_t mode);

// The label for scroll value v over a list of n registers: "-" for none,
// else "v+1/n".
std::string MismatchLabel(int64_t v, size_t n);

// A mode chosen in the popup: stores it as the slave's iRegSearch, builds
// the list (once per end frame) and gives the scroll bar's new state, value
// set last. Mode 0 or an empty list: disabled at 0 with "-". Without a
// selected slave `current` comes back unchanged.
MismatchBrowser PopRegisterMismatch_Change(ZelCapture& capture, int8_t iRegSlaveID, int64_t mode,
                                           const MismatchBrowser& current);

// What a step of the scroll bar to v shows: the label and the index of the
// register whose row to select. Nothing (nullopt) for mode 0, no selected
// slave, or a value outside the slave's list.
struct MismatchStep {
  std::string Label;
  uint32_t Register = 0;
};
std::optional<MismatchStep> ScrollBarRegError_ValueChanged(const ZelCapture& capture, int8_t iRegSlaveID, int64_t v);

}  // namespace corvalis
