/*
 * Copies one BRA block into a byte array in bus order once, at construction, and afterwards
 * answers for single bit positions from it.
 */
#include "core/bra/bra_bit_sequence.h"

#include <algorithm>

#include "core/model/bra_records.h"

namespace corvalis {

BRABitSequence::BRABitSequence(const BRABlock& block) {
  const uint8_t b0 = block.Header[0];
  count_ = static_cast<int64_t>(((b0 & 1u) << 8) | block.Header[1]);
  length_ = 8 * count_ + 80;
  type_ = static_cast<uint8_t>(b0 >> 6);
  // Without type 3 no bytes are stored, so Bit must answer from the type alone.
  if (type_ != 3) return;
  const auto count = static_cast<size_t>(count_);
  bytes_.reserve(count + 10);
  bytes_.insert(bytes_.end(), block.Header.begin(), block.Header.end());
  bytes_.push_back(block.HeaderCRC);
  bytes_.push_back(0);  // the place of the header response
  const size_t present = std::min(count, block.DataBytes.size());
  bytes_.insert(bytes_.end(), block.DataBytes.begin(),
                block.DataBytes.begin() + static_cast<std::ptrdiff_t>(present));
  // Zeros fill up short data, so that the array ends with N + 10 bytes, exactly the length in
  // bits.
  bytes_.resize(8 + count, 0);
  bytes_.push_back(block.DataCRC);
  bytes_.push_back(block.FooterResponse);
}

unsigned BRABitSequence::Bit(int64_t k) const {
  if (!Carries(k)) return 0;
  if (type_ != 3) return (type_ >> (1 - k)) & 1u;
  return (bytes_[static_cast<size_t>(k / 8)] >> (7 - k % 8)) & 1u;
}

}  // namespace corvalis
