#include "core/capture/stream_capacity.h"

#include "core/libraries/stream_frame_occupancy.h"

namespace corvalis {

std::vector<uint16_t> CapturedStreamCapacity(const Stream& stream) {
  // Measured on a copy of the definition: the measurement rebuilds the
  // payload map, and the captured stream keeps its own.
  Stream work;
  work.CopyFrom(stream);
  return GetDumCapacity(work, stream.iFrameRows, stream.iFrameCols).counts;
}

}  // namespace corvalis
