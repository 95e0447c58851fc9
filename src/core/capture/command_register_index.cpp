/*
 * Maps register addresses to list indices in a hash table with linear probing. A search starts at
 * Home and steps on until it meets the address or an empty slot, so the table must keep empty
 * slots; Insert sees to that by calling Grow before more than half would be filled.
 */
#include "core/capture/command_register_index.h"

#include <stdexcept>

namespace corvalis {

size_t RegisterIndex::Home(uint32_t address) const {
  // Fibonacci hashing: the high bits of the product spread neighbouring
  // addresses over the table.
  const uint64_t mixed = uint64_t{address} * 0x9E3779B97F4A7C15ull;
  // The mask works as a modulo because the slot count is a power of two: 16, doubled by each later
  // Grow.
  return static_cast<size_t>(mixed >> 32) & (slots_.size() - 1);
}

int64_t RegisterIndex::Find(uint32_t address) const {
  if (slots_.empty()) return -1;
  const size_t mask = slots_.size() - 1;
  for (size_t k = Home(address);; k = (k + 1) & mask) {
    const Slot& slot = slots_[k];
    if (slot.indexPlusOne == 0) return -1;
    if (slot.address == address) return int64_t{slot.indexPlusOne} - 1;
  }
}

bool RegisterIndex::Insert(uint32_t address, int64_t index) {
  // The index is stored plus one in 32 bits, with 0 marking an empty slot, so 0xFFFFFFFE is the
  // largest that fits.
  if (index < 0 || index >= int64_t{0xFFFFFFFF}) throw std::length_error("register index out of range");
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t k = Home(address);; k = (k + 1) & mask) {
    Slot& slot = slots_[k];
    if (slot.indexPlusOne == 0) {
      slot = {address, static_cast<uint32_t>(index + 1)};
      ++size_;
      return true;
    }
    if (slot.address == address) return false;
  }
}

void RegisterIndex::Clear() {
  slots_.clear();
  size_ = 0;
}

void RegisterIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{0, 0});
  size_ = 0;
  for (const Slot& slot : old) {
    // Inserting here does not call Grow again, as the old entries fill at most a quarter of the
    // doubled table.
    if (slot.indexPlusOne != 0) Insert(slot.address, int64_t{slot.indexPlusOne} - 1);
  }
}

}  // namespace corvalis
