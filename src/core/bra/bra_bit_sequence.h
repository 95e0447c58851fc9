// The bit sequence of one BRA block as it goes out on the bus: the six header
// bytes, the header CRC, eight zero bits in the place of the header response,
// the data bytes, the data CRC and the footer response, every byte most
// significant bit first. The bit image writer lays it into the stream's
// slots and the block page writes it over its frame picture, so both read
// the same sequence.
#pragma once

#include <cstdint>
#include <vector>

namespace corvalis {

struct BRABlock;

class BRABitSequence {
 public:
  explicit BRABitSequence(const BRABlock& block);

  // 8 x N + 80 positions, N being the byte count of the header (0 to 511).
  int64_t Length() const { return length_; }
  // The byte count N that the header gives.
  int64_t ByteCount() const { return count_; }
  // Bits 7 and 6 of header byte 0: 3 for an active block, 0 for an idle one.
  uint8_t HeaderType() const { return type_; }
  // Whether position k carries a bit of the block: the two header-type bits
  // always, every other position of the length only for a header type of 3.
  bool Carries(int64_t k) const { return k >= 0 && k < length_ && (k < 2 || type_ == 3); }
  // The bit at position k; 0 where the block carries none. Data bytes that
  // the block lacks (fewer than its header counts) read as 0.
  unsigned Bit(int64_t k) const;

 private:
  int64_t length_ = 80;
  int64_t count_ = 0;
  uint8_t type_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace corvalis
