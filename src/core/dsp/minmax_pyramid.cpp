/*
 * Merges the blocks of each level into the next coarser one, so the finest level must be filled
 * first, and adds up the storage held.
 */
#include "core/dsp/minmax_pyramid.h"

namespace corvalis {

void MinMaxPyramid::FinishLevels() {
  for (size_t level = 1; level < kBlockSizes.size(); ++level) {
    const auto& below = mLevels[level - 1];
    const size_t per = static_cast<size_t>(kBlockSizes[level] / kBlockSizes[level - 1]);
    auto& blocks = mLevels[level];
    blocks.clear();
    blocks.reserve((below.size() + per - 1) / per);
    for (size_t start = 0; start < below.size(); start += per) {
      // The last group may be short: 17 blocks below give two here, the second from one block.
      const size_t end = std::min(below.size(), start + per);
      Block b = below[start];
      for (size_t k = start + 1; k < end; ++k) {
        b.Min = std::min(b.Min, below[k].Min);
        b.Max = std::max(b.Max, below[k].Max);
      }
      blocks.push_back(b);
    }
  }
}

int64_t MinMaxPyramid::MemoryBytes() const {
  int64_t bytes = 0;
  // Capacity, not size, since reserved storage counts too.
  for (const auto& level : mLevels) bytes += static_cast<int64_t>(level.capacity() * sizeof(Block));
  return bytes;
}

}  // namespace corvalis
