// Advice to the system that a large, freshly allocated block be backed with
// huge pages where it can: filling millions of entries otherwise takes a page
// fault every 4 KB, which can cost more than the work that fills them.
#pragma once

#include <cstddef>

namespace corvalis {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Advises the whole huge pages inside [bytes, bytes + size); nothing happens
// where there are none or the system has no such advice. Advice only: the
// memory behaves the same either way.
void AdviseHugePages(const void* bytes, std::size_t size);

// A block of `size` bytes aligned to a huge page, taken from the system and given back to it by
// FreeLargeBlock (with the same size); throws std::bad_alloc when there is no memory.
void* AllocateLargeBlock(std::size_t size);
void FreeLargeBlock(void* block, std::size_t size);

}  // namespace corvalis
