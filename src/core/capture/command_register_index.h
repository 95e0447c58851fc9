// The register lookup of a captured device: history index by register
// address, for the command analysis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvalis {

struct Device;

// Register address -> index of its history: open addressing with linear
// probing over a power-of-two table kept at most half full, so a lookup
// touches one or two cache lines.
class RegisterIndex {
 public:
  // The index stored for `address`, or -1.
  int64_t Find(uint32_t address) const;
  // Stores `index` (0 .. 2^32 - 2) for `address`; an address that holds an
  // index already keeps it (false). An index out of that range throws
  // std::length_error.
  bool Insert(uint32_t address, int64_t index);
  void Clear();
  size_t Size() const { return size_; }

 private:
  struct Slot {
    uint32_t address;
    uint32_t indexPlusOne;  // 0: empty
  };
  size_t Home(uint32_t address) const;
  void Grow();

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

// Where the register histories of one captured device stand, by address,
// so that the command analysis finds a history in constant time. It covers
// the first `Covered` histories of the device `Owner` (histories only grow
// by appending); histories appended past them by other code are found by a
// scan, and a lookup whose owner is not the device at its position is not
// used.
struct RegisterLookup {
  std::weak_ptr<const Device> Owner;
  size_t Covered = 0;
  RegisterIndex Index;
};

}  // namespace corvalis
