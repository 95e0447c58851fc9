/*
 * Turns the accesses of one pass, kept as parallel unsorted columns, into a segment grouped by
 * history list. Each access carries a key made of history id and kind; Finish counts the keys,
 * places the entries by running sums and gives each history a run that shares the segment's
 * columns. Histories are added first, since their ids form the keys.
 */
#include "core/capture/access_log.h"

#include <utility>

namespace corvalis {

size_t AccessLog::Size() const {
  size_t n = 0;
  for (const AccessSegment& segment : Segments) n += segment.Columns ? segment.Columns->Size() : 0;
  return n;
}

size_t AccessLog::Bytes() const {
  // Capacity is used instead of size, because reserved room takes memory too.
  size_t n = Segments.capacity() * sizeof(AccessSegment);
  for (const AccessSegment& segment : Segments) {
    if (segment.Columns) n += sizeof(AccessColumns) + segment.Columns->Bytes();
    n += segment.Runs.capacity() * sizeof(AccessRun);
  }
  return n;
}

uint32_t AccessLogBuilder::AddHistory(int8_t slave, ZELRegister* history) {
  // The pointer is only borrowed: the history has to stay alive and in place until Finish.
  targets_.push_back(Target{slave, history});
  return static_cast<uint32_t>(targets_.size() - 1);
}

void AccessLogBuilder::Reserve(size_t accesses, bool bra) {
  keys_.reserve(accesses);
  frames_.reserve(accesses);
  values_.reserve(accesses);
  if (bra) {
    blocks_.reserve(accesses);
    blockIndexes_.reserve(accesses);
  }
}

void AccessLogBuilder::Finish(AccessLog& log) {
  const size_t n = keys_.size();
  const bool bra = !blocks_.empty();
  if (n != 0) {
    // Where each list starts: counts, then their running sums.
    const size_t lists = targets_.size() * kAccessKinds;
    // Counts sit one place higher, so the sums become starts. With 4 kinds, keys 5, 1, 5 give
    // start 0 for list 1 and start 1 for list 5.
    std::vector<size_t> next(lists + 1, 0);
    for (const uint32_t key : keys_) next[key + 1] += 1;
    for (size_t k = 1; k <= lists; ++k) next[k] += next[k - 1];
    // Copied before placing begins, since next moves on to the end of each list.
    const std::vector<size_t> start(next.begin(), next.end() - 1);

    auto columns = std::make_shared<AccessColumns>();
    AccessColumns& out = *columns;
    out.Frame.resize(n);
    out.Value.resize(n);
    if (bra) {
      out.Block.resize(n);
      out.BlockIndex.resize(n);
    }
    for (size_t i = 0; i < n; ++i) {
      const size_t at = next[keys_[i]]++;
      out.Frame[at] = frames_[i];
      out.Value[at] = values_[i];
    }
    if (bra) {
      // Positions again from the starts, for the block columns.
      std::vector<size_t> again(start);
      for (size_t i = 0; i < n; ++i) {
        const size_t at = again[keys_[i]]++;
        out.Block[at] = blocks_[i];
        out.BlockIndex[at] = blockIndexes_[i];
      }
    }
    // The unsorted entries go before the histories take their runs.
    AccessColumn<uint32_t>().swap(keys_);
    AccessColumn<uint32_t>().swap(frames_);
    AccessColumn<uint8_t>().swap(values_);
    AccessColumn<uint32_t>().swap(blocks_);
    AccessColumn<uint64_t>().swap(blockIndexes_);

    AccessSegment segment;
    segment.Columns = std::move(columns);
    for (size_t key = 0; key < lists; ++key) {
      // next now holds the end of each list, so the difference is its length. Key 5 splits into
      // history 1 and kind 1.
      const size_t count = next[key] - start[key];
      if (count == 0) continue;
      const Target& target = targets_[key / kAccessKinds];
      const auto kind = static_cast<AccessKind>(key % kAccessKinds);
      target.history->AddRun(kind, segment.Columns, start[key], count);
      segment.Runs.push_back(AccessRun{target.slave, target.history->Address, kind, start[key], count});
    }
    log.Segments.push_back(std::move(segment));
  }
  // Also runs when nothing was recorded, so ids handed out earlier are void after each Finish.
  targets_.clear();
  keys_.clear();
  frames_.clear();
  values_.clear();
  blocks_.clear();
  blockIndexes_.clear();
}

}  // namespace corvalis
