// The frames of a loaded capture: a compact append-only store with a small
// fixed record per frame, and FrameContent, the whole frame as a value built
// on request.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/capture/cmd_event.h"
#include "core/capture/mapped_file.h"

namespace corvalis {

// One captured frame as a value. A new one is a 48 x 2 frame of zeros.
struct FrameContent {
  // One word per row (bit c = the slot in column c) and a last word that is
  // always 0: Rows + 1 words. Columns 16 and above have no bit.
  std::vector<uint16_t> Bits = std::vector<uint16_t>(49, 0);
  uint16_t Rows = 48;
  uint8_t Columns = 2;
  uint8_t GPI = 0;
  uint64_t TimeStamp = 0;  // ns since the start of the capture
  CmdEvent Command;
  uint64_t iCmd = 0;  // the 48-bit control word
  uint16_t CommentCode = 0;
  uint32_t BusFrequency = 0;  // Hz, measured to the next frame; 0 for the last
  uint8_t ParityCheck = 0;
  uint8_t DSyncCheck = 0;
  uint8_t SSyncCheck = 0;
  uint16_t SSP = 0;
  uint8_t Error = 0;
  std::array<uint8_t, 3> ParitySplitHigh{};
  std::array<uint8_t, 3> ParitySplitLow{};
  std::array<uint8_t, 3> ComputedParity{};
};

// What the capture reader keeps of one frame record.
struct FrameRecord {
  uint64_t Offset = 0;     // file offset of the record
  uint64_t TimeStamp = 0;  // ns
  uint64_t iCmd = 0;       // 48 bits
  uint8_t ParityCheck = 0;
  uint8_t DSyncCheck = 0;
  uint8_t SSyncCheck = 0;
  bool GPICleared = false;  // the control word came from the slots: GPI reads 0
  // The record's shape and the file offset just past it, when the reader
  // gives them (ShapeKnown): the store keeps the shapes as runs of frames of
  // one shape, so that a pass over every frame need not read them from the
  // file.
  bool ShapeKnown = false;
  uint16_t Rows = 0;
  uint8_t Columns = 0;
  uint64_t End = 0;
};

// Shape and GPI of a frame as its record in the file gives them.
struct FrameShape {
  uint16_t Rows = 0;
  uint8_t Columns = 0;
  uint8_t GPI = 0;
  uint32_t SlotCount = 0;  // N, at most zel::kMaxSlots
};

// The frames of one capture, in capture order.
//
// Per frame the store keeps 17 bytes in columns (control word, time stamp as
// a 32-bit step from its chunk's first one, analyser flags; and the analysis
// results: error bits, SSP, command type, parity bits). The file offsets and
// the bus frequencies cost nothing per frame while they follow their usual
// pattern: the offsets as runs of records of one size (a new run wherever a
// record is not where the last one ended), the frequencies as runs of one
// value. A chunk whose offsets or frequencies change too often, or whose time
// stamps jump past what 32 bits hold, keeps that field frame by frame
// instead, so every value comes back exactly as it was given. Rows, columns,
// GPI and the bit slots are read from the capture file on request (the load
// also keeps the shapes as runs of frames of one shape, a few bytes per
// change of shape, for the passes over every frame). Storage grows in chunks
// of kChunkFrames frames that never move, carved from larger blocks of
// zeroed memory and found through a two-level directory that never moves
// either.
//
// Threads: one writer (the load) appends frames and sets their fields, then
// calls Publish(n) to declare frames 0..n-1 complete. Any other thread may
// read, without a lock, the reader-set fields (Offset, iCmd, TimeStamp,
// BusFrequency, the analyser flags, and Rows, Columns, GPI and Bits from the
// file) of every frame below CompleteCount(). The analysis fields
// (CommentCode, Error, SSP, Type, parity bits), the shape runs, the
// reader's parity result and the chunk views are the load's own: they are
// written by the load and its later passes and may be read by another
// thread only after the whole capture has been handed over to it; a view
// built before then may show them half-done.
class FrameStore {
 public:
  static constexpr size_t kChunkFrames = 4096;
  static constexpr size_t kChunksPerBlock = 1024;
  static constexpr size_t kBlocks = 1024;
  // kChunkFrames * kChunksPerBlock * kBlocks = 2^32 frames.
  static constexpr uint64_t kMaxFrames = uint64_t{kChunkFrames} * kChunksPerBlock * kBlocks;
  static constexpr uint64_t kMaxOffset = (uint64_t{1} << 48) - 1;
  // The columns every frame has; each chunk adds a header of a few hundred
  // bytes, and the fallbacks above add up to 12 bytes a frame in the chunks
  // that need them.
  static constexpr size_t kBytesPerFrame = 17;

  FrameStore() : FrameStore(kMaxFrames) {}
  // A store that takes at most `maxFrames` frames (at most kMaxFrames).
  explicit FrameStore(uint64_t maxFrames);
  ~FrameStore();
  FrameStore(const FrameStore&) = delete;
  FrameStore& operator=(const FrameStore&) = delete;

  // The file the records lie in; set before the first frame is appended.
  void AttachFile(std::shared_ptr<const MappedFile> file) { file_ = std::move(file); }
  const std::shared_ptr<const MappedFile>& File() const { return file_; }

  // --- writer ---
  // Appends a frame (not yet complete) and gives its index. Offsets above
  // kMaxOffset are not kept; a full store takes no more (both give false).
  bool Append(const FrameRecord& record) {
    const uint64_t i = Size();
    const uint64_t step = record.TimeStamp - tailTimeBase_;
    // The common case: inside the last chunk, the record where the run of
    // offsets expects it, the time stamp within 32 bits of the chunk's first.
    if (i >= tailEnd_ || record.Offset != nextOffset_ || record.Offset > kMaxOffset || step >= tailTimeSpan_) {
      return AppendSlow(record);
    }
    Chunk& c = *tail_;
    const size_t s = Slot(i);
    c.cmdLow[s] = static_cast<uint32_t>(record.iCmd);
    c.cmdHigh[s] = static_cast<uint16_t>(record.iCmd >> 32);
    c.timeStep[s] = static_cast<uint32_t>(step);
    c.readerFlags[s] = ReaderFlagsOf(record);
    nextOffset_ += offsetStride_;
    lastOffset_ = record.Offset;
    AddShape(i, record);
    size_.store(i + 1, std::memory_order_relaxed);
    return true;
  }
  void SetBusFrequency(size_t i, uint32_t hz);
  // Frames 0..count-1 are complete (release).
  void Publish(uint64_t count) { complete_.store(count, std::memory_order_release); }
  // Frames appended so far: the writer's count, and everyone's once the
  // capture has been handed over.
  uint64_t Size() const { return size_.load(std::memory_order_relaxed); }
  bool Empty() const { return Size() == 0; }
  // Frames declared complete (acquire): safe to read from any thread.
  uint64_t CompleteCount() const { return complete_.load(std::memory_order_acquire); }

  // --- reader-set fields ---
  uint64_t Offset(size_t i) const;
  uint64_t iCmd(size_t i) const;
  uint64_t TimeStamp(size_t i) const {
    const Chunk& c = At(i);
    const uint64_t* wide = c.timeWide.load(std::memory_order_acquire);
    return wide != nullptr ? wide[Slot(i)] : c.timeBase + c.timeStep[Slot(i)];
  }
  uint32_t BusFrequency(size_t i) const;
  uint8_t ParityCheck(size_t i) const { return At(i).readerFlags[Slot(i)] & 1; }
  uint8_t DSyncCheck(size_t i) const { return (At(i).readerFlags[Slot(i)] >> 1) & 1; }
  uint8_t SSyncCheck(size_t i) const { return (At(i).readerFlags[Slot(i)] >> 2) & 1; }
  // From the file, read when asked for. None when the file no longer holds
  // the frame's record whole (its bytes lie past the file's current end, or
  // came short when read): the file has been shortened since the load, and
  // nothing is made up for what it lost. A store without a file gives frames
  // without rows (a FrameShape of zeros).
  std::optional<FrameShape> Shape(size_t i) const;
  std::optional<uint8_t> GPI(size_t i) const;
  // The same for a walk over frames in increasing order, the records read
  // through `window`, `limit` as for RowWords below.
  std::optional<uint8_t> GPI(size_t i, RecordWindow* window, uint64_t limit) const;
  // The frame's Rows + 1 row words, as FrameContent::Bits, for a walk over
  // frames in increasing order: the records are read through `window`, a
  // RecordWindow over File() (null when the store has no file: frames
  // without rows), a block at a time rather than one read a frame. `limit` is a FileLength() the walk took a moment ago (each
  // look at the length costs a system call). `shape`, when given, gets the
  // frame's shape from the same record. False when the file no longer holds
  // the frame's record whole (it lies past `limit`, or its bytes came short
  // when read): the file has been shortened since the load; `bits` and
  // `shape` are then left as they were.
  bool RowWords(size_t i, std::vector<uint16_t>& bits, RecordWindow* window, uint64_t limit,
                FrameShape* shape = nullptr) const;
  // The capture file's current length: nothing at or past it is read.
  uint64_t FileLength() const;

  // --- analysis fields ---
  uint16_t CommentCode(size_t i) const { return At(i).comment[Slot(i)]; }
  void SetCommentCode(size_t i, uint16_t code) { At(i).comment[Slot(i)] = code; }
  uint16_t SSP(size_t i) const { return At(i).ssp[Slot(i)]; }
  void SetSSP(size_t i, uint16_t mask) { At(i).ssp[Slot(i)] = mask; }
  uint8_t Type(size_t i) const { return At(i).type[Slot(i)]; }
  void SetType(size_t i, uint8_t type) { At(i).type[Slot(i)] = type; }
  uint8_t Error(size_t i) const { return AnalysisBit(i, kErrorBit); }
  void SetError(size_t i, uint8_t error) { SetAnalysisBit(i, kErrorBit, error); }
  // Entries 0 and 1 (start levels); entry 2 is not kept and reads 0.
  uint8_t ParitySplitLow(size_t i, size_t k) const { return k < 2 ? AnalysisBit(i, kSplitLowBit + k) : 0; }
  uint8_t ParitySplitHigh(size_t i, size_t k) const { return k < 2 ? AnalysisBit(i, kSplitHighBit + k) : 0; }
  uint8_t ComputedParity(size_t i, size_t k) const { return k < 2 ? AnalysisBit(i, kComputedBit + k) : 0; }
  void SetParitySplitLow(size_t i, size_t k, uint8_t v) { SetParityBit(i, kSplitLowBit, k, v); }
  void SetParitySplitHigh(size_t i, size_t k, uint8_t v) { SetParityBit(i, kSplitHighBit, k, v); }
  void SetComputedParity(size_t i, size_t k, uint8_t v) { SetParityBit(i, kComputedBit, k, v); }
  // The six parity bits of a frame at once (the parity pass): bit k of
  // each argument is entry k.
  void SetParity(size_t i, uint8_t splitLow, uint8_t splitHigh, uint8_t computed);

  // --- whole frames ---
  // The frame as a value: the stored fields, the row words and shape from
  // the file, and the command decoded from iCmd with the stored Type. None
  // when the file no longer holds the frame's record whole (as for Shape).
  std::optional<FrameContent> operator()(size_t i) const;
  // The command of a frame alone.
  CmdEvent Command(size_t i) const;

  // Bytes the store holds: the chunks in use with their frame-by-frame
  // fallbacks, the directory and the shape runs.
  uint64_t ResidentBytes() const;

  // --- passes over every frame (the load's thread, or after the hand-over) ---
  // The fields of the frames of one chunk as flat arrays, entry s = frame
  // First + s, for the passes that visit every frame in order.
  struct ChunkView {
    uint64_t First = 0;
    size_t Count = 0;
    const uint32_t* CmdLow = nullptr;
    const uint16_t* CmdHigh = nullptr;
    const uint8_t* ReaderFlags = nullptr;  // ParityCheck bit 0, DSyncCheck bit 1, SSyncCheck bit 2
    const uint32_t* BusFrequency = nullptr;
    uint16_t* CommentCode = nullptr;
    uint16_t* SSP = nullptr;
    uint8_t* Type = nullptr;
    uint8_t* Analysis = nullptr;  // Error bit 0, ComputedParity entry k bit kComputedParityBit + k
    // The frequencies written out for this view when the chunk keeps them
    // as runs: BusFrequency points into it, and stays valid with the view.
    std::shared_ptr<const uint32_t[]> BusFrequencyCopy;
  };
  static constexpr uint8_t kErrorMask = 1;
  static constexpr unsigned kComputedParityBit = 5;
  size_t ChunkCount() const { return static_cast<size_t>((Size() + kChunkFrames - 1) / kChunkFrames); }
  ChunkView View(size_t chunk);

  // The shapes of the frames as the reader gave them, in runs: run k holds
  // frames ShapeRuns()[k].First .. up to the next run's First, all of the
  // same Rows and Columns. Valid only when every frame was appended with
  // ShapeKnown and the runs stayed few (at most 4,096 + one per 64 frames;
  // past that they are dropped); `ShapeEnd()` is the file length they need
  // (the end of the last record).
  struct ShapeRun {
    uint32_t First = 0;
    uint16_t Rows = 0;
    uint8_t Columns = 0;
  };
  bool ShapeRunsValid() const { return shapeRunsValid_; }
  const std::vector<ShapeRun>& ShapeRuns() const { return shapeRuns_; }
  uint64_t ShapeEnd() const { return shapeEnd_; }

  // The parity pass done by the reader as it read the records: the six
  // parity bits of frame i set with SetLoadParity, then NoteLoadParity with
  // the number of frames done, the frames whose control-word parity bit
  // differs from the computed one for each start level, and the file length
  // the records lie in. Any other parity setter makes it void.
  struct LoadParity {
    bool Valid = false;
    uint64_t Frames = 0;
    uint64_t Mismatch[2] = {0, 0};
    uint64_t FileEnd = 0;
  };
  void SetLoadParity(size_t i, uint8_t splitLow, uint8_t splitHigh, uint8_t computed) {
    WriteParity(At(i).analysis[Slot(i)], splitLow, splitHigh, computed);
  }
  void NoteLoadParity(uint64_t frames, uint64_t mismatch0, uint64_t mismatch1, uint64_t fileEnd) {
    loadParity_ = LoadParity{true, frames, {mismatch0, mismatch1}, fileEnd};
  }
  const LoadParity& ReaderParity() const { return loadParity_; }

 private:
  // Reads the header of frame i's record into `header`, nothing at or past
  // `limit`: false when the file no longer holds the record whole.
  bool ReadHeader(size_t i, uint8_t* header, uint64_t limit) const;
  // The shape of frame i from the header of its record.
  FrameShape ShapeOf(size_t i, const uint8_t* header) const;
  enum : uint8_t {
    kErrorBit = 0,
    kSplitLowBit = 1,     // 1, 2
    kSplitHighBit = 3,    // 3, 4
    kComputedBit = 5,     // 5, 6
  };
  // Runs per chunk before a field goes frame by frame.
  static constexpr uint32_t kOffsetRuns = 16;
  static constexpr uint32_t kFrequencyRuns = 16;
  static constexpr uint64_t kNarrowSpan = uint64_t{1} << 32;

  // Frames First.. of the chunk lie at Base + (s - First) * Stride (mod 2^64).
  struct OffsetRun {
    uint64_t Base = 0;
    uint64_t Stride = 0;
    uint32_t First = 0;
  };
  // Frames First.. of the chunk have the frequency Hz.
  struct FrequencyRun {
    uint32_t First = 0;
    uint32_t Hz = 0;
  };
  // The columns come first and are not initialised: a chunk is made in
  // memory that is zero already (the analysis fields start at 0), and the
  // reader's fields are written as frames are appended. Of the header, only
  // what the writer has released is read by other threads: the runs below
  // their atomic counts, and the fallback arrays once their pointer is set.
  struct Chunk {
    uint32_t cmdLow[kChunkFrames];
    uint16_t cmdHigh[kChunkFrames];
    uint32_t timeStep[kChunkFrames];     // time stamp - timeBase
    uint8_t readerFlags[kChunkFrames];  // bit 0..2 analyser flags, bit 3 GPI cleared
    // Analysis fields, kept apart from the reader's.
    uint16_t comment[kChunkFrames];
    uint16_t ssp[kChunkFrames];
    uint8_t type[kChunkFrames];
    uint8_t analysis[kChunkFrames];  // Error and the parity bits

    uint64_t timeBase = 0;  // the first frame's time stamp
    std::atomic<uint64_t*> timeWide{nullptr};  // every time stamp, once one did not fit timeStep
    OffsetRun offsetRuns[kOffsetRuns];
    std::atomic<uint32_t> offsetRunCount{0};
    std::atomic<uint32_t*> offsetNarrow{nullptr};  // offset - the first frame's, frame by frame
    std::atomic<uint64_t*> offsetWide{nullptr};    // every offset, once one did not fit offsetNarrow
    FrequencyRun frequencyRuns[kFrequencyRuns];
    std::atomic<uint32_t> frequencyRunCount{0};
    std::atomic<uint32_t> frequencySet{0};            // frames 0.. of the runs; the others read 0
    std::atomic<uint32_t*> frequencyEach{nullptr};  // every frequency, once the runs did not do

    Chunk() {}  // leaves the columns as the memory holds them
    ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
  };
  static constexpr size_t kColumnBytes = offsetof(Chunk, timeBase);
  static_assert(kColumnBytes == kBytesPerFrame * kChunkFrames, "a frame takes 17 bytes of columns");
  struct Block {
    Chunk* chunks[kChunksPerBlock] = {};
  };
  // Zeroed memory that chunks are carved from.
  struct Slab {
    void* memory = nullptr;
    size_t bytes = 0;
    bool mapped = false;
  };

  static size_t Slot(size_t i) { return i % kChunkFrames; }
  Chunk& At(size_t i) const {
    const size_t chunk = i / kChunkFrames;
    return *blocks_[chunk / kChunksPerBlock]->chunks[chunk % kChunksPerBlock];
  }
  static uint8_t ReaderFlagsOf(const FrameRecord& record) {
    return static_cast<uint8_t>((record.ParityCheck & 1) | (record.DSyncCheck & 1) << 1 |
                                (record.SSyncCheck & 1) << 2 | (record.GPICleared ? 8 : 0));
  }
  uint8_t AnalysisBit(size_t i, size_t bit) const { return (At(i).analysis[Slot(i)] >> bit) & 1; }
  void SetAnalysisBit(size_t i, size_t bit, uint8_t value);
  void SetParityBit(size_t i, size_t base, size_t k, uint8_t value) {
    loadParity_.Valid = false;
    if (k < 2) SetAnalysisBit(i, base + k, value);
  }
  static void WriteParity(uint8_t& bits, uint8_t splitLow, uint8_t splitHigh, uint8_t computed) {
    bits = static_cast<uint8_t>((bits & (1u << kErrorBit)) | (splitLow & 3) << kSplitLowBit |
                                (splitHigh & 3) << kSplitHighBit | (computed & 3) << kComputedBit);
  }
  bool AppendSlow(const FrameRecord& record);
  Chunk* NewChunk();
  void WriteTime(Chunk& c, size_t s, uint64_t time);
  void WriteOffset(Chunk& c, size_t s, const FrameRecord& record);
  void WriteOffsetEach(Chunk& c, size_t s, uint64_t offset);
  static uint64_t RunOffset(const Chunk& c, size_t s, uint32_t runs);
  static uint32_t RunFrequency(const Chunk& c, size_t s, uint32_t runs);
  void AddShape(uint64_t i, const FrameRecord& record) {
    if (shapeRunsValid_ && record.ShapeKnown && !shapeRuns_.empty() && shapeRuns_.back().Rows == record.Rows &&
        shapeRuns_.back().Columns == record.Columns) {
      if (record.End > shapeEnd_) shapeEnd_ = record.End;
      return;
    }
    AddShapeRun(i, record);
  }
  void AddShapeRun(uint64_t i, const FrameRecord& record);

  std::shared_ptr<const MappedFile> file_;
  std::unique_ptr<std::unique_ptr<Block>[]> blocks_;
  uint64_t maxFrames_;
  std::atomic<uint64_t> size_{0};
  std::atomic<uint64_t> complete_{0};
  // The writer's view of the last chunk: frames below tailEnd_ go into
  // tail_; a record at nextOffset_ continues the chunk's last run of
  // offsets; a time stamp less than tailTimeSpan_ past tailTimeBase_ fits
  // the 32-bit column (the span is 0 once the chunk keeps them whole).
  Chunk* tail_ = nullptr;
  uint64_t tailEnd_ = 0;
  uint64_t tailTimeBase_ = 0;
  uint64_t tailTimeSpan_ = 0;
  uint64_t nextOffset_ = 0;
  uint64_t offsetStride_ = 0;
  uint64_t lastOffset_ = 0;
  // Chunks not yet used in the last slab, and the slabs.
  Chunk* freeChunk_ = nullptr;
  size_t freeChunks_ = 0;
  std::vector<Slab> slabs_;
  uint64_t chunksInUse_ = 0;
  std::atomic<uint64_t> fallbackBytes_{0};  // the frame-by-frame arrays
  std::vector<ShapeRun> shapeRuns_;
  bool shapeRunsValid_ = true;
  uint64_t shapeEnd_ = 0;
  LoadParity loadParity_;
};

// The row words of a frame record from its bytes: `rows` + 1 words, word r
// bit c set when slot r * columns + c (c < 16) holds a non-zero byte; slots
// past `slots.size()` read as 0.
void BuildRowWords(uint16_t rows, uint8_t columns, const uint8_t* slots, size_t slotCount,
                   std::vector<uint16_t>& bits);

}  // namespace corvalis
