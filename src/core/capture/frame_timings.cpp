#include "core/capture/frame_timings.h"

#include <unordered_map>

#include "core/capture/frame_store.h"

namespace corvalis {

void AnalyzeTimings(const FrameStore& frames, uint32_t firstFrame, FrameTimings& timings) {
  timings.iTimingVal.clear();
  timings.iTimingNbr.clear();
  const uint64_t count = frames.Size();
  if (uint64_t{firstFrame} + 1 >= count) return;
  // Interval -> its entry: a capture has few distinct intervals, so each
  // frame costs one lookup instead of a scan of the list.
  std::unordered_map<uint64_t, size_t> entryOf;
  uint64_t previous = frames.TimeStamp(firstFrame);
  for (uint64_t g = uint64_t{firstFrame} + 1; g < count; ++g) {
    const uint64_t now = frames.TimeStamp(static_cast<size_t>(g));
    const uint64_t interval = now - previous;
    previous = now;
    const auto [it, added] = entryOf.try_emplace(interval, timings.iTimingVal.size());
    if (added) {
      timings.iTimingVal.push_back(interval);
      timings.iTimingNbr.push_back(1);
    } else {
      ++timings.iTimingNbr[it->second];
    }
  }
}

}  // namespace corvalis
