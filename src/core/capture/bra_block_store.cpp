/*
 * Keeps a captured stream's blocks as fixed records beside a shared pool of data bytes, and sorts
 * them into idle, read, write and bad lists. Append copies a block's bytes into the last chunk and
 * notes their place in the record; At turns that place back into a view. ClassifyBRABlocks walks a
 * store through At and SetBRACategories moves its lists into the stream, so the indices in those
 * lists fit only the store they were made from.
 */
#include "core/capture/bra_block_store.h"

#include <algorithm>
#include <stdexcept>

#include "core/model/large_pages.h"
#include "core/model/stream.h"

namespace corvalis {

namespace {
constexpr size_t kMaxDataBytes = 511;
constexpr size_t kFirstChunk = 4096;
constexpr size_t kHugeChunk = kHugePageBytes;

}  // namespace

// Aligned delete must get the same alignment the chunk was allocated with, so each chunk carries
// its own.
void BraBlockStore::ChunkRelease::operator()(uint8_t* bytes) const {
  ::operator delete[](bytes, std::align_val_t{Alignment});
}

void BraBlockStore::Reserve(size_t blocks) {
  records_.reserve(blocks);
  AdviseHugePages(records_.data(), records_.capacity() * sizeof(BraBlockRecord));
}

BRABlock BraBlockView::ToBlock() const {
  BRABlock block;
  block.Header = Record->Header;
  block.HeaderCRC = Record->HeaderCRC;
  block.HeaderResponse = Record->HeaderResponse;
  block.DataBytes.assign(DataBytes.begin(), DataBytes.end());
  block.DataCRC = Record->DataCRC;
  block.FooterResponse = Record->FooterResponse;
  block.Frame = Record->Frame;
  return block;
}

void BraBlockStore::Append(const BRABlock& block) {
  BraBlockRecord record;
  record.Header = block.Header;
  record.HeaderCRC = block.HeaderCRC;
  record.HeaderResponse = block.HeaderResponse;
  record.DataCRC = block.DataCRC;
  record.FooterResponse = block.FooterResponse;
  record.Frame = static_cast<uint32_t>(block.Frame);
  Append(record, block.DataBytes);
}

void BraBlockStore::Append(const BraBlockRecord& record, std::span<const uint8_t> data) {
  const size_t count = std::min(data.size(), kMaxDataBytes);
  // The caller's DataOffset and DataCount are ignored: both are set here from the bytes really
  // kept.
  BraBlockRecord stored = record;
  stored.DataCount = static_cast<uint16_t>(count);
  if (count > 0) {
    // A block's bytes are never split over two chunks. With 4,000 of 4,096 bytes used, a block of
    // 200 leaves the last 96 unused and opens a chunk of 8,192.
    if (chunks_.empty() || chunks_.back().Size - chunks_.back().Used < count) {
      const size_t size = chunks_.empty() ? kFirstChunk : std::min(chunks_.back().Size * 2, kHugeChunk);
      const size_t alignment = size == kHugeChunk ? kHugeChunk : alignof(std::max_align_t);
      DataChunk chunk;
      chunk.Bytes = std::unique_ptr<uint8_t[], ChunkRelease>(
          static_cast<uint8_t*>(::operator new[](size, std::align_val_t{alignment})), ChunkRelease{alignment});
      chunk.Size = size;
      if (size == kHugeChunk) AdviseHugePages(chunk.Bytes.get(), size);
      chunks_.push_back(std::move(chunk));
    }
    DataChunk& chunk = chunks_.back();
    // Byte 16 of the second chunk becomes 1 << 32 | 16; At takes the two halves apart again.
    stored.DataOffset = uint64_t{chunks_.size() - 1} << 32 | chunk.Used;
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count), chunk.Bytes.get() + chunk.Used);
    chunk.Used += count;
    dataBytes_ += count;
  } else {
    stored.DataOffset = 0;
  }
  // The record goes in last, so a failed chunk allocation leaves no record without its bytes.
  records_.push_back(stored);
}

// The view's Record points into records_, which an Append beyond the reserved capacity moves; the
// data bytes stay where they are.
BraBlockView BraBlockStore::At(size_t k) const {
  if (k >= records_.size()) throw std::out_of_range("no BRA block at this index");
  const BraBlockRecord& record = records_[k];
  // Must come before the chunk lookup: a store holding only empty blocks has no chunk, and their
  // offset 0 means nothing.
  if (record.DataCount == 0) return BraBlockView{&record, {}};
  const uint8_t* bytes = chunks_[record.DataOffset >> 32].Bytes.get() + (record.DataOffset & 0xFFFFFFFFu);
  return BraBlockView{&record, std::span<const uint8_t>(bytes, record.DataCount)};
}

uint64_t BraBlockStore::ResidentBytes() const {
  uint64_t bytes = records_.capacity() * sizeof(BraBlockRecord);
  for (const DataChunk& chunk : chunks_) bytes += chunk.Size;
  return bytes;
}

size_t BraBlockCount(const Stream& stream) {
  return stream.CapturedBRABlocks ? stream.CapturedBRABlocks->Size() : 0;
}

BraBlockView BraBlockAt(const Stream& stream, size_t k) {
  if (!stream.CapturedBRABlocks) throw std::out_of_range("the stream has no BRA blocks");
  return stream.CapturedBRABlocks->At(k);
}

}  // namespace corvalis

#include "core/bra/bra_blocks.h"

namespace corvalis {

// For example 0x48 is good, while 0x00 lacks the acknowledge and 0x18 fails on bit 4.
bool BraResponseGood(uint8_t response) { return (response & 0x08) != 0 && (response & 0x37) == 0; }

BraCategories ClassifyBRABlocks(const BraBlockStore& store) {
  BraCategories lists;
  const size_t count = store.Size();
  for (size_t k = 0; k < count; ++k) {
    const BraBlockView block = store.At(k);
    const auto index = static_cast<uint32_t>(k);
    const uint8_t byte0 = block.Header()[0];
    if ((byte0 & 0xC0) == 0) {
      lists.BRAIdle.push_back(index);
      continue;
    }
    // The data CRC is taken over the bytes kept, which can be fewer than the header counts.
    const bool bad = GetCRC(block.Header()) != block.HeaderCRC() || !BraResponseGood(block.HeaderResponse()) ||
                     GetCRC(block.DataBytes) != block.DataCRC() || !BraResponseGood(block.FooterResponse());
    if ((byte0 & 0x02) == 0) {
      lists.BRARead.push_back(index);
      // A bad block stands in both lists, so the bad list is a subset of the read list; writes
      // work the same way.
      if (bad) lists.BRAReadBad.push_back(index);
    } else {
      lists.BRAWrite.push_back(index);
      if (bad) lists.BRAWriteBad.push_back(index);
    }
  }
  return lists;
}

void SetBRACategories(Stream& stream, BraCategories categories) {
  stream.BRAIdle = std::move(categories.BRAIdle);
  stream.BRARead = std::move(categories.BRARead);
  stream.BRAWrite = std::move(categories.BRAWrite);
  stream.BRAReadBad = std::move(categories.BRAReadBad);
  stream.BRAWriteBad = std::move(categories.BRAWriteBad);
}

void AnalyzeBRA(Stream& stream) {
  // Without a store the empty lists still replace the old ones, so no stale index remains.
  SetBRACategories(stream, stream.CapturedBRABlocks ? ClassifyBRABlocks(*stream.CapturedBRABlocks) : BraCategories{});
}

}  // namespace corvalis
