#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

// BRA and BRABlock: the packets of a BRA packet file and the blocks built
// from them or found in a capture.
#include "core/model/bra_records.h"
#include "core/model/bulk_allocator.h"

namespace corvalis {

// The four kinds of register access a history keeps apart.
enum class AccessKind : uint8_t { kCWRead = 0, kCWWrite = 1, kBRARead = 2, kBRAWrite = 3 };
inline constexpr size_t kAccessKinds = 4;

// Register accesses kept column by column: entry k of every column describes
// the same access. A capture's access log keeps its accesses in such columns,
// grouped history by history, and each history names its run of entries.
// Block and BlockIndex are filled for BRA accesses only.
template <typename T>
using AccessColumn = std::vector<T, BulkAllocator<T>>;
struct AccessColumns {
  AccessColumn<uint32_t> Frame;
  AccessColumn<uint8_t> Value;
  AccessColumn<uint32_t> Block;
  AccessColumn<uint64_t> BlockIndex;

  size_t Size() const { return Frame.size(); }
  // Bytes the columns hold (their capacity).
  size_t Bytes() const {
    return Frame.capacity() * sizeof(uint32_t) + Value.capacity() + Block.capacity() * sizeof(uint32_t) +
           BlockIndex.capacity() * sizeof(uint64_t);
  }
};

// A read-only view of one column of a history, valid until that history is
// next appended to. Compares equal to a vector holding the same entries.
template <typename T>
class HistoryColumn : public std::span<const T> {
 public:
  using const_iterator = typename std::span<const T>::iterator;
  using std::span<const T>::span;
  HistoryColumn() = default;
  HistoryColumn(std::span<const T> entries) : std::span<const T>(entries) {}

  // Entry k; k past the end throws std::out_of_range.
  T at(size_t k) const {
    if (k >= this->size()) throw std::out_of_range("no such history entry");
    return (*this)[k];
  }
  std::vector<T> ToVector() const { return std::vector<T>(this->begin(), this->end()); }

  friend bool operator==(const HistoryColumn& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const HistoryColumn& a, const HistoryColumn& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};

// The access history of one register of one captured device: four lists
// (CW reads, CW writes, BRA reads, BRA writes), each in recording order.
// Entry k of CWReadValue() and CWReadFrame() describe the same access; the
// same pairing holds for the writes and for the BRA lists with their block
// words and block indexes.
//
// A list is a run of entries in shared columns (the capture's access log,
// which never changes what it holds) or columns of its own. Appending
// through the Add... helpers copies a shared run into columns of its own
// first, so copies of a history never see each other's appends.
struct ZELRegister {
  // The register address; for an access made while the device's page is
  // above 1 to an address with bit 15 set, the paged address. For BRA
  // accesses the 32-bit address of the byte.
  uint32_t Address = 0;

  HistoryColumn<uint8_t> CWReadValue() const { return Values(AccessKind::kCWRead); }
  HistoryColumn<uint32_t> CWReadFrame() const { return Frames(AccessKind::kCWRead); }
  HistoryColumn<uint8_t> CWWriteValue() const { return Values(AccessKind::kCWWrite); }
  HistoryColumn<uint32_t> CWWriteFrame() const { return Frames(AccessKind::kCWWrite); }
  HistoryColumn<uint8_t> BRAReadValue() const { return Values(AccessKind::kBRARead); }
  HistoryColumn<uint32_t> BRAReadFrame() const { return Frames(AccessKind::kBRARead); }
  HistoryColumn<uint8_t> BRAWriteValue() const { return Values(AccessKind::kBRAWrite); }
  HistoryColumn<uint32_t> BRAWriteFrame() const { return Frames(AccessKind::kBRAWrite); }
  // Block word of each BRA access: block index * 256, + 128 for a
  // suspicious block, + the stream's index within data port 0 (low 7 bits).
  HistoryColumn<uint32_t> BRAReadBlock() const { return Blocks(AccessKind::kBRARead); }
  HistoryColumn<uint32_t> BRAWriteBlock() const { return Blocks(AccessKind::kBRAWrite); }
  // The full index of the block of each BRA access, beside its block word:
  // the word keeps only the low 24 bits of the index.
  HistoryColumn<uint64_t> BRAReadBlockIndex() const { return BlockIndexes(AccessKind::kBRARead); }
  HistoryColumn<uint64_t> BRAWriteBlockIndex() const { return BlockIndexes(AccessKind::kBRAWrite); }

  // The lists by kind. Blocks and BlockIndexes are empty for the CW kinds.
  size_t Count(AccessKind kind) const { return lists_[Slot(kind)].count; }
  HistoryColumn<uint8_t> Values(AccessKind kind) const {
    const List& l = lists_[Slot(kind)];
    return l.count == 0 ? HistoryColumn<uint8_t>() : HistoryColumn<uint8_t>(l.columns->Value.data() + l.first, l.count);
  }
  HistoryColumn<uint32_t> Frames(AccessKind kind) const {
    const List& l = lists_[Slot(kind)];
    return l.count == 0 ? HistoryColumn<uint32_t>() : HistoryColumn<uint32_t>(l.columns->Frame.data() + l.first, l.count);
  }
  HistoryColumn<uint32_t> Blocks(AccessKind kind) const {
    const List& l = lists_[Slot(kind)];
    if (l.count == 0 || l.columns->Block.size() < l.first + l.count) return {};
    return HistoryColumn<uint32_t>(l.columns->Block.data() + l.first, l.count);
  }
  HistoryColumn<uint64_t> BlockIndexes(AccessKind kind) const {
    const List& l = lists_[Slot(kind)];
    if (l.count == 0 || l.columns->BlockIndex.size() < l.first + l.count) return {};
    return HistoryColumn<uint64_t>(l.columns->BlockIndex.data() + l.first, l.count);
  }

  void AddCWRead(uint8_t value, uint32_t frame) { Append(AccessKind::kCWRead, value, frame, 0, 0); }
  void AddCWWrite(uint8_t value, uint32_t frame) { Append(AccessKind::kCWWrite, value, frame, 0, 0); }
  // Without a full block index the word's bits 8..31 stand for it.
  void AddBRARead(uint8_t value, uint32_t frame, uint32_t block) { AddBRARead(value, frame, block, block >> 8); }
  void AddBRAWrite(uint8_t value, uint32_t frame, uint32_t block) { AddBRAWrite(value, frame, block, block >> 8); }
  void AddBRARead(uint8_t value, uint32_t frame, uint32_t block, uint64_t blockIndex) {
    Append(AccessKind::kBRARead, value, frame, block, blockIndex);
  }
  void AddBRAWrite(uint8_t value, uint32_t frame, uint32_t block, uint64_t blockIndex) {
    Append(AccessKind::kBRAWrite, value, frame, block, blockIndex);
  }

  // Appends entries [first, first + count) of `columns` to list `kind`. An
  // empty list becomes that run of the shared columns, which nobody may
  // change afterwards; a list that holds entries already gets copies. The
  // columns of a BRA run must hold Block and BlockIndex entries.
  void AddRun(AccessKind kind, const std::shared_ptr<AccessColumns>& columns, size_t first, size_t count) {
    if (count == 0) return;
    List& l = lists_[Slot(kind)];
    if (l.count == 0) {
      l = List{columns, first, count};
      return;
    }
    AccessColumns& own = Own(kind, count);
    const bool bra = IsBRA(kind);
    own.Frame.insert(own.Frame.end(), columns->Frame.begin() + first, columns->Frame.begin() + first + count);
    own.Value.insert(own.Value.end(), columns->Value.begin() + first, columns->Value.begin() + first + count);
    if (bra) {
      own.Block.insert(own.Block.end(), columns->Block.begin() + first, columns->Block.begin() + first + count);
      own.BlockIndex.insert(own.BlockIndex.end(), columns->BlockIndex.begin() + first,
                            columns->BlockIndex.begin() + first + count);
    }
    l.count += count;
  }

 private:
  struct List {
    std::shared_ptr<AccessColumns> columns;
    size_t first = 0;
    size_t count = 0;
  };

  static size_t Slot(AccessKind kind) { return static_cast<size_t>(kind); }
  static bool IsBRA(AccessKind kind) { return kind == AccessKind::kBRARead || kind == AccessKind::kBRAWrite; }

  // Columns that list `kind` alone holds and that end with its entries, with
  // room for `more` entries after them.
  AccessColumns& Own(AccessKind kind, size_t more) {
    List& l = lists_[Slot(kind)];
    if (l.columns && l.columns.use_count() == 1 && l.first + l.count == l.columns->Size()) return *l.columns;
    auto own = std::make_shared<AccessColumns>();
    const bool bra = IsBRA(kind);
    own->Frame.reserve(l.count + more);
    own->Value.reserve(l.count + more);
    if (bra) {
      own->Block.reserve(l.count + more);
      own->BlockIndex.reserve(l.count + more);
    }
    if (l.count != 0) {
      const HistoryColumn<uint32_t> frames = Frames(kind);
      const HistoryColumn<uint8_t> values = Values(kind);
      own->Frame.assign(frames.begin(), frames.end());
      own->Value.assign(values.begin(), values.end());
      if (bra) {
        const HistoryColumn<uint32_t> blocks = Blocks(kind);
        const HistoryColumn<uint64_t> indexes = BlockIndexes(kind);
        own->Block.assign(blocks.begin(), blocks.end());
        own->BlockIndex.assign(indexes.begin(), indexes.end());
        // A run without block entries gets words of 0 (it cannot come from
        // a BRA list, but its entries stay paired).
        own->Block.resize(l.count, 0);
        own->BlockIndex.resize(l.count, 0);
      }
    }
    l = List{std::move(own), 0, l.count};
    return *l.columns;
  }

  void Append(AccessKind kind, uint8_t value, uint32_t frame, uint32_t block, uint64_t blockIndex) {
    AccessColumns& own = Own(kind, 1);
    own.Frame.push_back(frame);
    own.Value.push_back(value);
    if (IsBRA(kind)) {
      own.Block.push_back(block);
      own.BlockIndex.push_back(blockIndex);
    }
    lists_[Slot(kind)].count += 1;
  }

  std::array<List, kAccessKinds> lists_{};
};

}  // namespace corvalis
