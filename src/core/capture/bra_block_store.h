// The BRA blocks cut from one captured stream: a fixed record per block and
// a pool of data bytes, so a stream of millions of blocks holds no heap
// object per block. A BRABlock value is made from a record only when asked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "core/model/capture_records.h"

namespace corvalis {

struct Stream;

// One block as stored: 24 bytes whatever its size.
struct BraBlockRecord {
  uint64_t DataOffset = 0;  // first data byte in the pool: its chunk (bits 32 and up) and place in it
  uint32_t Frame = 0;       // frame that carried the block
  uint16_t DataCount = 0;   // data bytes, 0..511
  std::array<uint8_t, 6> Header{};
  uint8_t HeaderCRC = 0xFF;
  uint8_t HeaderResponse = 0;
  uint8_t DataCRC = 0xFF;
  uint8_t FooterResponse = 0;
};
static_assert(sizeof(BraBlockRecord) == 24, "a block record takes 24 bytes");

// A block of a store as it stands there: its record and its data bytes.
// Valid while the store lives.
struct BraBlockView {
  const BraBlockRecord* Record = nullptr;
  std::span<const uint8_t> DataBytes;

  const std::array<uint8_t, 6>& Header() const { return Record->Header; }
  uint8_t HeaderCRC() const { return Record->HeaderCRC; }
  uint8_t HeaderResponse() const { return Record->HeaderResponse; }
  uint8_t DataCRC() const { return Record->DataCRC; }
  uint8_t FooterResponse() const { return Record->FooterResponse; }
  uint32_t Frame() const { return Record->Frame; }
  // The block as a BRABlock value.
  BRABlock ToBlock() const;
};

class BraBlockStore {
 public:
  // Appends a block; data bytes past 511 are not kept (a header counts at
  // most 511).
  void Append(const BRABlock& block);
  // Appends a block whose data bytes are `data` (at most 511 are kept).
  void Append(const BraBlockRecord& record, std::span<const uint8_t> data);
  // Room for this many block records, taken at once.
  void Reserve(size_t blocks);

  size_t Size() const { return records_.size(); }
  bool Empty() const { return records_.empty(); }
  // Block k; k past the end throws std::out_of_range.
  BraBlockView At(size_t k) const;
  BRABlock Block(size_t k) const { return At(k).ToBlock(); }
  uint64_t DataByteCount() const { return dataBytes_; }
  // Bytes the store holds (records and pool, by capacity).
  uint64_t ResidentBytes() const;

 private:
  // The pool's chunks never move: each holds whole blocks' bytes. They grow
  // from 4 KB to 2 MB, so a store of a few blocks stays small and a large
  // one is never copied as it grows.
  struct ChunkRelease {
    ChunkRelease() noexcept : Alignment(alignof(std::max_align_t)) {}
    explicit ChunkRelease(size_t alignment) noexcept : Alignment(alignment) {}
    void operator()(uint8_t* bytes) const;
    size_t Alignment;
  };
  struct DataChunk {
    std::unique_ptr<uint8_t[], ChunkRelease> Bytes;
    size_t Size = 0;
    size_t Used = 0;
  };

  std::vector<BraBlockRecord> records_;
  std::vector<DataChunk> chunks_;
  uint64_t dataBytes_ = 0;
};

// THE accessor of a captured stream's blocks: their count, and block k as a
// view (k past the end throws std::out_of_range). A stream without a store
// has no blocks.
size_t BraBlockCount(const Stream& stream);
BraBlockView BraBlockAt(const Stream& stream, size_t k);

}  // namespace corvalis

namespace corvalis {

// The five block lists of a stream, block indices in increasing order.
struct BraCategories {
  std::vector<uint32_t> BRAIdle;
  std::vector<uint32_t> BRARead;
  std::vector<uint32_t> BRAWrite;
  std::vector<uint32_t> BRAReadBad;
  std::vector<uint32_t> BRAWriteBad;
};

// A response byte is good when its acknowledge (0x08) is set and none of
// 0x37; bits 6 and 7 do not count.
bool BraResponseGood(uint8_t response);

// Sorts the blocks of a store: marker 0 (bits 7..6 of header byte 0) is
// idle; any other marker is a read or a write by bit 1, and also bad when a
// CRC differs or a response is not good.
BraCategories ClassifyBRABlocks(const BraBlockStore& store);

// Rebuilds the stream's five lists from its blocks.
void AnalyzeBRA(Stream& stream);
// Puts lists made by ClassifyBRABlocks into the stream.
void SetBRACategories(Stream& stream, BraCategories categories);

}  // namespace corvalis
