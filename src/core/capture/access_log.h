// The register accesses of a capture in one flat log. A pass over the
// capture (the command analysis, or the BRA register extraction of one
// device) appends its accesses in the order it meets them, without looking
// anything up beyond the id of the history they belong to; when it ends, one
// stable counting sort groups them history list by history list into a
// segment of the log, and every history gets its run of that segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/capture_records.h"

namespace corvalis {

// The entries of one history list within a segment.
struct AccessRun {
  int8_t Slave = -1;     // index of the device in CapturedDevices
  uint32_t Address = 0;  // the history's register address
  AccessKind Kind = AccessKind::kCWRead;
  size_t First = 0;
  size_t Count = 0;
};

// What one pass recorded: the accesses, grouped by history list (each list
// in recording order), and the runs that name the lists, in order of entries.
struct AccessSegment {
  std::shared_ptr<AccessColumns> Columns;
  std::vector<AccessRun> Runs;
};

// The capture's log: segments are only ever appended, and what a segment
// holds never changes (the histories read it in place).
struct AccessLog {
  std::vector<AccessSegment> Segments;

  // Accesses in every segment.
  size_t Size() const;
  // Bytes the segments' columns and runs hold.
  size_t Bytes() const;
};

// Collects the accesses of one pass and makes a segment of them.
class AccessLogBuilder {
 public:
  // A history the pass records in, by the id the accesses name it with;
  // ids count from 0 in order of adding.
  uint32_t AddHistory(int8_t slave, ZELRegister* history);
  size_t HistoryCount() const { return targets_.size(); }

  // Room for `accesses` entries (with block columns for BRA ones) without
  // growing; only what is written becomes resident.
  void Reserve(size_t accesses, bool bra = false);

  // A control-word access of history `id`.
  void AddCW(uint32_t id, bool write, uint8_t value, uint32_t frame) {
    keys_.push_back(id * kAccessKinds + (write ? 1u : 0u));
    frames_.push_back(frame);
    values_.push_back(value);
  }
  // A BRA access of history `id` with its block word and block index. A
  // builder holds either control-word or BRA accesses, not both.
  void AddBRA(uint32_t id, bool write, uint8_t value, uint32_t frame, uint32_t block, uint64_t blockIndex) {
    keys_.push_back(id * kAccessKinds + (write ? 3u : 2u));
    frames_.push_back(frame);
    values_.push_back(value);
    blocks_.push_back(block);
    blockIndexes_.push_back(blockIndex);
  }
  size_t Size() const { return keys_.size(); }

  // Groups the accesses by history list (a stable counting sort: each list
  // keeps recording order), appends every run to its history and the
  // segment to `log`. Adds no segment when nothing was recorded. Leaves the
  // builder empty, its histories forgotten.
  void Finish(AccessLog& log);

 private:
  struct Target {
    int8_t slave = -1;
    ZELRegister* history = nullptr;
  };
  std::vector<Target> targets_;
  AccessColumn<uint32_t> keys_;  // id * 4 + kind
  AccessColumn<uint32_t> frames_;
  AccessColumn<uint8_t> values_;
  AccessColumn<uint32_t> blocks_;
  AccessColumn<uint64_t> blockIndexes_;
};

}  // namespace corvalis
