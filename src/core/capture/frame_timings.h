// How often each interval between consecutive captured frames occurs.
#pragma once

#include <cstdint>
#include <vector>

namespace corvalis {

class FrameStore;

// The intervals in order of first appearance, each with its count.
struct FrameTimings {
  std::vector<uint64_t> iTimingVal;  // ns
  std::vector<uint64_t> iTimingNbr;
};

// Rebuilds `timings` from the frames firstFrame .. the last: each interval
// is the difference of two consecutive time stamps (ns, as the reader
// stores them), taken modulo 2^64.
void AnalyzeTimings(const FrameStore& frames, uint32_t firstFrame, FrameTimings& timings);

}  // namespace corvalis
