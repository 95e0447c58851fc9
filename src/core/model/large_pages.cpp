/*
 * Obtains, advises on and releases large blocks whose alignment lets the system use huge pages.
 * AllocateLargeBlock only aligns the block; the advice is a separate call to AdviseHugePages.
 */
#include "core/model/large_pages.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corvalis {

void AdviseHugePages(const void* bytes, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto first = reinterpret_cast<std::uintptr_t>(bytes);
  // The start rounds up and the end down, so neighbouring memory gets no advice: 3 MB starting at
  // 1 MB advises only 2 MB to 4 MB.
  const std::uintptr_t from = (first + kHugePageBytes - 1) & ~(std::uintptr_t{kHugePageBytes} - 1);
  const std::uintptr_t to = (first + size) & ~(std::uintptr_t{kHugePageBytes} - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)bytes;
  (void)size;
#endif
}

void* AllocateLargeBlock(std::size_t size) {
#if defined(__linux__)
  // Mapped a huge page larger, then cut to the aligned part.
  const std::size_t mapped = size + kHugePageBytes;
  void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(region);
  // With a region at 5 MB and a size of 3 MB, 5 MB are mapped up to 10 MB; the block starts at 6
  // MB, and 1 MB is cut at each end.
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(std::uintptr_t{kHugePageBytes} - 1);
  if (aligned > start) munmap(region, aligned - start);
  const std::uintptr_t end = start + mapped;
  const std::uintptr_t used = aligned + size;
  // munmap needs a page-aligned address, so the cut starts after the block's last, perhaps
  // partial, page.
  const std::uintptr_t tail = (used + 4095) & ~std::uintptr_t{4095};
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  return reinterpret_cast<void*>(aligned);
#else
  return ::operator new(size, std::align_val_t{kHugePageBytes});
#endif
}

void FreeLargeBlock(void* block, std::size_t size) {
#if defined(__linux__)
  munmap(block, size);
#else
  (void)size;
  ::operator delete(block, std::align_val_t{kHugePageBytes});
#endif
}

}  // namespace corvalis
