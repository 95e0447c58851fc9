// The capacity of a captured stream: how many bit slots it occupies in each
// frame of its repeat period.
#pragma once

#include <cstdint>
#include <vector>

#include "core/model/stream.h"

namespace corvalis {

// One count per frame of the stream's repeat period over its own frame shape
// (iFrameRows x iFrameCols; iSampleInterval / gcd(rows x columns, interval)
// frames), each the number of slots the stream's descriptors occupy in that
// frame as Stream::BuildChannel lays them out. Empty when the stream has no
// repeat period (no shape, or an interval of 0 or less). The stream itself is
// not changed.
std::vector<uint16_t> CapturedStreamCapacity(const Stream& stream);

}  // namespace corvalis
