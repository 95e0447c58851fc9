// The bits a captured stream occupies in one frame, read straight from the
// frame's record in the capture file (through a RecordWindow: the file is
// read in blocks, never through its mapping, so that a file that another
// program shortens meanwhile cannot fault). For each frame shape and pattern
// frame the slots the stream uses are worked out once (a plan); a frame then costs
// the three shape fields of its record header and the slot bytes around the
// stream's slots, turned into bits sixteen at a time.
//
// Both walks over a stream's frames use it: the sample extraction and the
// BRA block cut. They read a frame's bits alike (bit j = the j-th used slot
// of the pattern frame in slot order; a slot outside the frame, in a column
// from 16 on or past the slots the record holds reads 0) and differ only in
// what they make of a stream map that does not fit the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/capture/captured_stream_definition.h"
#include "core/capture/mapped_file.h"

namespace corvalis {

class FrameStore;

class StreamSlotGather {
 public:
  enum class Mode {
    // Sample extraction: a frame with fewer rows than the stream (its
    // row words run one past its rows), a pattern frame past the stream's
    // map or more than 4,097 stream bits in a frame end the walk.
    kSamples,
    // Block cut: descriptors past the map are unused, bits past the 4,096th
    // of a frame are dropped; only a shortened file ends the walk.
    kBlocks,
  };
  // kFileShortened: the file no longer holds the frame's record whole (it
  // lies past the length last taken, or came short when read): the file has
  // been shortened since the capture was loaded. Both walks end there.
  enum class Status { kOk, kFewerRows, kPastMap, kTooManyBits, kFileShortened };

  // The most bits a frame gives (kSamples: 4,097; kBlocks: 4,096), and the
  // bits readable in Bits(): every bit past Count() reads 0 up to here.
  static constexpr size_t kMaxBits = 4097;
  static constexpr size_t kReadableBits = 64 * 80;

  // How the bits of a slot word are compressed: with the processor's one
  // instruction where it has it, or always the portable way.
  enum class BitCompress { kBest, kPortable };

  StreamSlotGather(const FrameStore& frames, const CapturedStreamDefinition& def, Mode mode,
                   BitCompress compress = BitCompress::kBest);
  ~StreamSlotGather();
  StreamSlotGather(const StreamSlotGather&) = delete;
  StreamSlotGather& operator=(const StreamSlotGather&) = delete;

  // Takes the capture file's length again (a system call: the walks do it
  // every 512 frames); a record reaching past it gives kFileShortened.
  void TakeFileLength();

  // Gathers the bits of frame f (below the store's size) as pattern frame
  // k. Anything but kOk leaves Bits() and Count() undefined.
  Status Gather(uint64_t f, uint64_t k);

  // Bit j of the frame's stream bits is bit j % 64 of word j / 64.
  const uint64_t* Bits() const { return bits_.data(); }
  size_t Count() const { return count_; }
  // kBlocks: the bits up to and including the last one whose slot the
  // record holds (a slot in a column from 16 on counts, though it reads 0).
  size_t Carried() const { return carried_; }

  // Bits [p, p + t) as a number, bit p lowest; 0 < t <= 64.
  uint64_t Take(size_t p, unsigned t) const {
    const size_t w = p >> 6;
    const unsigned o = static_cast<unsigned>(p & 63);
    uint64_t v = bits_[w] >> o;
    if (o != 0 && o + t > 64) v |= bits_[w + 1] << (64 - o);
    return t == 64 ? v : v & ((uint64_t{1} << t) - 1);
  }

 private:
  struct Plan;
  struct ShapePlans;
  const Plan& PlanFor(uint64_t k, uint16_t rows, uint8_t columns);
  std::unique_ptr<Plan> MakePlan(uint64_t k, uint16_t rows, uint8_t columns) const;
  // The chunk masks of a record whose slots end before the plan's last
  // chunk or lie near the end of what may be read.
  void ChunkMasksNearTheEnd(const Plan& plan, const uint8_t* slots, const uint8_t* end, size_t wanted);

  const FrameStore& frames_;
  const CapturedStreamDefinition& def_;
  Mode mode_;
  bool pext_ = false;  // the processor compresses bits in one instruction
  const MappedFile* file_ = nullptr;
  std::optional<RecordWindow> window_;  // over file_, when the store has a file
  uint64_t limit_ = 0;
  std::vector<std::unique_ptr<ShapePlans>> shapes_;
  ShapePlans* current_ = nullptr;
  size_t cachedEntries_ = 0;
  std::vector<uint64_t> bits_;
  std::vector<uint16_t> chunkMasks_;  // bit s % 16 of entry s / 16: slot s holds a non-zero byte
  size_t count_ = 0;
  size_t carried_ = 0;
  size_t dirtyWords_ = 0;
};

}  // namespace corvalis
