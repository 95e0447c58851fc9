// An allocator for large columns that are written once, front to back:
// blocks of 1 MB and more come straight from the system in huge pages where
// it offers them, so that filling them takes a page fault every 2 MB rather
// than every 4 KB. Smaller blocks, and every block where the system has no
// such mapping, come from operator new. Elements sized without a value are
// left unset: only for columns that are written whole right away.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "core/model/large_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corvalis {

template <typename T>
struct BulkAllocator {
  using value_type = T;

  BulkAllocator() = default;
  template <typename U>
  BulkAllocator(const BulkAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
#if defined(__linux__)
    if (n * sizeof(T) >= kBulkBytes) {
      void* p = mmap(nullptr, Rounded(n * sizeof(T)), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      AdviseHugePages(p, Rounded(n * sizeof(T)));
      return static_cast<T*>(p);
    }
#endif
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }

  void deallocate(T* p, std::size_t n) noexcept {
#if defined(__linux__)
    if (n * sizeof(T) >= kBulkBytes) {
      munmap(p, Rounded(n * sizeof(T)));
      return;
    }
#endif
    ::operator delete(p);
  }

  // Elements made without a value stay as the memory holds them (the
  // columns are written whole right after they are sized).
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const BulkAllocator<U>&) const noexcept {
    return true;
  }

 private:
  static constexpr std::size_t kBulkBytes = std::size_t{1} << 20;
  static std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes; }
};

}  // namespace corvalis
