// Registers of a captured device whose last written and last read values
// disagree, up to the device's end frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace corvalis {

struct Device;

// The last value of a history (values with their frames, same length) whose
// frame is not above `endFrame`: last by position in the history, not by
// frame. Absent when no entry qualifies.
std::optional<uint8_t> LastValueUpTo(std::span<const uint8_t> values, std::span<const uint32_t> frames,
                                     uint32_t endFrame);

// Rebuilds the mismatch list of `mode` (1 control word: iRegCW, 2 BRA:
// iRegBRA, 3 all: iRegAll) when its flag is 0, then sets the flag; any other
// mode changes nothing. Register indices ascending.
void CompareRegValues(Device& device, int64_t mode);

}  // namespace corvalis
