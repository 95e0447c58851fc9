/*
 * Appends captured frames to fixed chunks of columns and reads them back by index. Append hands
 * over to AppendSlow at a new chunk, a break in the offsets or a time stamp that needs more than
 * 32 bits; AppendSlow takes memory from NewChunk and lets WriteTime and WriteOffset choose the
 * form each value is kept in. A chunk starts with compact steps and runs, and a field that
 * outgrows them moves to an array that is filled first and then released through an atomic
 * pointer, so a reader without a lock sees either the old form or the whole new one. Shapes, GPI
 * and slots are read from the attached file, where a shortened record gives no value instead of a
 * partial one.
 */
#include "core/capture/frame_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#define CORVALIS_STORE_MMAP 1
#include <sys/mman.h>
#endif

#include "core/capture/zel_format.h"
#include "core/model/large_pages.h"

namespace corvalis {

namespace {

// Slabs of this size and more are aligned to it and asked for as huge pages,
// so that filling them takes one page fault per 2 MB.
constexpr size_t kHugePage = kHugePageBytes;

}  // namespace

// The limit is cut to kMaxFrames, so a chunk number stays inside the directory. The array of block
// pointers is made once at full size, which lets readers index it while the writer adds blocks.
FrameStore::FrameStore(uint64_t maxFrames)
    : blocks_(std::make_unique<std::unique_ptr<Block>[]>(kBlocks)), maxFrames_(std::min(maxFrames, kMaxFrames)) {}

// Chunks are built in place inside slabs, so their destructors are run by hand, and before the
// slabs that hold them are given back.
FrameStore::~FrameStore() {
  const uint64_t chunks = chunksInUse_;
  for (uint64_t chunk = 0; chunk < chunks; ++chunk) At(static_cast<size_t>(chunk * kChunkFrames)).~Chunk();
  for (const Slab& slab : slabs_) {
#ifdef CORVALIS_STORE_MMAP
    // A slab goes back the way it came: munmap for mapped memory, free for calloc memory.
    if (slab.mapped) {
      munmap(slab.memory, slab.bytes);
      continue;
    }
#endif
    std::free(slab.memory);
  }
}

// Narrow and wide offsets can both be set, so both are deleted; delete[] does nothing on a null
// pointer.
FrameStore::Chunk::~Chunk() {
  delete[] timeWide.load(std::memory_order_relaxed);
  delete[] offsetNarrow.load(std::memory_order_relaxed);
  delete[] offsetWide.load(std::memory_order_relaxed);
  delete[] frequencyEach.load(std::memory_order_relaxed);
}

// Takes the next chunk of the current slab, and gets a new slab when none is left. A failed
// allocation throws std::bad_alloc before any chunk is counted.
FrameStore::Chunk* FrameStore::NewChunk() {
  if (freeChunks_ == 0) {
    // Slabs of 1, 2, 4 .. 64 chunks: a small capture takes little, a large
    // one few slabs. Memory fresh from the system is zero and is touched
    // only as frames are written.
    const size_t chunks = size_t{1} << std::min<size_t>(slabs_.size(), 6);
    // Room for the entry is made first, so that push_back cannot throw once the slab's memory is
    // held and leak it.
    slabs_.reserve(slabs_.size() + 1);
    Slab slab;
    slab.bytes = chunks * sizeof(Chunk);
#ifdef CORVALIS_STORE_MMAP
    if (slab.bytes >= kHugePage) {
      slab.bytes = (slab.bytes + kHugePage - 1) / kHugePage * kHugePage;
      // One huge page more than needed is mapped, so that an aligned stretch of slab.bytes lies
      // somewhere inside it.
      const size_t mapped = slab.bytes + kHugePage;
      void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (region != MAP_FAILED) {
        // Keep the aligned part only.
        auto* start = static_cast<uint8_t*>(region);
        // With 2 MB pages, a region starting 1 MB past a boundary has a lead of 1 MB; one already
        // on a boundary gives 2 MB, which the outer remainder turns into 0.
        const size_t lead = (kHugePage - reinterpret_cast<uintptr_t>(start) % kHugePage) % kHugePage;
        if (lead > 0) munmap(start, lead);
        if (mapped - lead > slab.bytes) munmap(start + lead + slab.bytes, mapped - lead - slab.bytes);
        slab.memory = start + lead;
        slab.mapped = true;
        AdviseHugePages(slab.memory, slab.bytes);
      }
    }
#endif
    // Reached for slabs below one huge page and when mmap failed. calloc keeps the promise of
    // zeroed memory, on which the analysis fields rely for their start value.
    if (slab.memory == nullptr) slab.memory = std::calloc(1, slab.bytes);
    if (slab.memory == nullptr) throw std::bad_alloc();
    slabs_.push_back(slab);
    freeChunk_ = static_cast<Chunk*>(slab.memory);
    // Counted from the bytes, not from `chunks`, because rounding up can make room for more. With
    // chunks of 70,200 bytes, 32 of them pass 2 MB, the slab becomes 4 MB and holds 59.
    freeChunks_ = slab.bytes / sizeof(Chunk);
  }
  Chunk* chunk = new (freeChunk_) Chunk;
  ++freeChunk_;
  --freeChunks_;
  ++chunksInUse_;
  return chunk;
}

// Handles what the inline Append does not. A refused record leaves the store unchanged, as the
// check comes before any write.
bool FrameStore::AppendSlow(const FrameRecord& record) {
  const uint64_t i = Size();
  if (i >= maxFrames_ || record.Offset > kMaxOffset) return false;
  const size_t s = Slot(i);
  if (s == 0) {
    // A new chunk, and a new directory block every kChunksPerBlock chunks;
    // both are in place before any frame in them is published.
    const size_t chunk = static_cast<size_t>(i / kChunkFrames);
    std::unique_ptr<Block>& block = blocks_[chunk / kChunksPerBlock];
    // The block is made before the chunk: if this throws, no chunk has been counted that the
    // destructor would then look for in the directory.
    if (!block) block = std::make_unique<Block>();
    Chunk* fresh = NewChunk();
    fresh->timeBase = record.TimeStamp;
    block->chunks[chunk % kChunksPerBlock] = fresh;
    tail_ = fresh;
    // The limit also ends the tail, so the inline path needs no test of its own. With maxFrames
    // 5000 the second chunk ends at 5000, and frame 5000 comes here and is refused.
    tailEnd_ = std::min<uint64_t>(i + kChunkFrames, maxFrames_);
    tailTimeBase_ = record.TimeStamp;
    tailTimeSpan_ = kNarrowSpan;
  }
  Chunk& c = *tail_;
  c.cmdLow[s] = static_cast<uint32_t>(record.iCmd);
  c.cmdHigh[s] = static_cast<uint16_t>(record.iCmd >> 32);
  c.readerFlags[s] = ReaderFlagsOf(record);
  WriteTime(c, s, record.TimeStamp);
  WriteOffset(c, s, record);
  AddShape(i, record);
  // Relaxed is enough here, because other threads go by CompleteCount(), whose release in Publish
  // covers the writes above.
  size_.store(i + 1, std::memory_order_relaxed);
  return true;
}

void FrameStore::WriteTime(Chunk& c, size_t s, uint64_t time) {
  uint64_t* wide = c.timeWide.load(std::memory_order_relaxed);
  if (wide == nullptr) {
    // Unsigned on purpose: a time before the chunk's base wraps to a huge step and fails the test
    // below. Base 1000 and time 900 give 2^64 - 100.
    const uint64_t step = time - c.timeBase;
    if (step < kNarrowSpan) {
      c.timeStep[s] = static_cast<uint32_t>(step);
      return;
    }
    // A gap or a step back that 32 bits do not hold: the chunk keeps its
    // time stamps whole from now on.
    wide = new uint64_t[kChunkFrames];
    for (size_t k = 0; k < s; ++k) wide[k] = c.timeBase + c.timeStep[k];
    wide[s] = time;
    fallbackBytes_.fetch_add(sizeof(uint64_t) * kChunkFrames, std::memory_order_relaxed);
    // Pairs with the acquire in TimeStamp(), so whoever sees the pointer sees the copied stamps
    // too. The old steps stay in place for a reader that found it null.
    c.timeWide.store(wide, std::memory_order_release);
    // A span of 0 fails the step test in Append for the rest of this chunk. Otherwise the quick
    // path would write timeStep while readers look in the wide array.
    tailTimeSpan_ = 0;
    return;
  }
  wide[s] = time;
}

// Records one offset as part of the current run, as a new run, or in a frame-by-frame array, in
// that order of preference. Once a chunk has such an array it does not return to runs.
void FrameStore::WriteOffset(Chunk& c, size_t s, const FrameRecord& record) {
  const uint64_t offset = record.Offset;
  const uint32_t runs = c.offsetRunCount.load(std::memory_order_relaxed);
  const bool each = c.offsetNarrow.load(std::memory_order_relaxed) != nullptr ||
                    c.offsetWide.load(std::memory_order_relaxed) != nullptr;
  if (!each && runs > 0 && offset == nextOffset_) {
    nextOffset_ += offsetStride_;
    lastOffset_ = offset;
    return;
  }
  if (!each && runs < kOffsetRuns) {
    // A new run. Its step: the record's own size where the reader gives it;
    // else, at the start of a chunk that goes on where the last run
    // expected, that run's step; else the step just taken.
    uint64_t stride = 0;
    if (record.ShapeKnown && record.End > offset) {
      stride = record.End - offset;
    } else if (runs == 0 && Size() > 0 && offset == nextOffset_) {
      stride = offsetStride_;
    } else if (Size() > 0) {
      // A step backwards wraps and still works: from 900 to 500 the stride is 2^64 - 400, and the
      // next record is expected at 100.
      stride = offset - lastOffset_;
    }
    c.offsetRuns[runs] = OffsetRun{offset, stride, static_cast<uint32_t>(s)};
    // The run is written before the count that covers it. Offset() loads the count with acquire
    // and so does not meet a half-written run.
    c.offsetRunCount.store(runs + 1, std::memory_order_release);
    offsetStride_ = stride;
    nextOffset_ = offset + stride;
    lastOffset_ = offset;
    return;
  }
  // Too many runs in this chunk: frame by frame. No record reaches this
  // nextOffset_ through the quick path, as no offset above kMaxOffset is
  // taken.
  WriteOffsetEach(c, s, offset);
  // The next chunk starts with runs again, but finds no expected offset to continue from; it takes
  // its stride from the record's size or from lastOffset_, which is therefore kept up to date.
  nextOffset_ = UINT64_MAX;
  lastOffset_ = offset;
}

// Stores an offset in the wide array if there is one, else in the narrow one if it fits. Otherwise
// it builds the smallest array that holds all offsets of the chunk so far and releases it when
// filled.
void FrameStore::WriteOffsetEach(Chunk& c, size_t s, uint64_t offset) {
  if (uint64_t* wide = c.offsetWide.load(std::memory_order_relaxed)) {
    wide[s] = offset;
    return;
  }
  // Run 0 starts at the chunk's first frame.
  const uint64_t base = c.offsetRuns[0].Base;
  uint32_t* narrow = c.offsetNarrow.load(std::memory_order_relaxed);
  // An offset below the base wraps to a large difference, so it counts as not fitting.
  const bool fits = offset - base < kNarrowSpan;
  if (narrow != nullptr && fits) {
    narrow[s] = static_cast<uint32_t>(offset - base);
    return;
  }
  const uint32_t runs = c.offsetRunCount.load(std::memory_order_relaxed);
  // Gives the offset of an earlier frame from the form that holds it now, the narrow array or the
  // runs.
  auto before = [&](size_t k) { return narrow != nullptr ? base + narrow[k] : RunOffset(c, k, runs); };
  if (narrow == nullptr) {
    // Offsets within 4 GB after the chunk's first, as 32-bit steps from it.
    bool allFit = fits;
    // Earlier frames need the test as well: a run may have gone below the base or more than 4 GB
    // past it while the new offset fits.
    for (size_t k = 0; k < s && allFit; ++k) allFit = before(k) - base < kNarrowSpan;
    if (allFit) {
      auto* fresh = new uint32_t[kChunkFrames];
      for (size_t k = 0; k < s; ++k) fresh[k] = static_cast<uint32_t>(before(k) - base);
      fresh[s] = static_cast<uint32_t>(offset - base);
      fallbackBytes_.fetch_add(sizeof(uint32_t) * kChunkFrames, std::memory_order_relaxed);
      c.offsetNarrow.store(fresh, std::memory_order_release);
      return;
    }
  }
  auto* wide = new uint64_t[kChunkFrames];
  for (size_t k = 0; k < s; ++k) wide[k] = before(k);
  wide[s] = offset;
  fallbackBytes_.fetch_add(sizeof(uint64_t) * kChunkFrames, std::memory_order_relaxed);
  // The narrow array is kept, as a reader may already hold its pointer; its entries for earlier
  // frames remain right.
  c.offsetWide.store(wide, std::memory_order_release);
}

// Searches from the newest run back and stops at run 0, which starts at slot 0; `runs` must be at
// least 1. With runs {Base 1000, Stride 100, First 0} and {2500, 100, 10}, slot 4 gives 1400 and
// slot 12 gives 2700. Runs added after the frame start past `s` and are skipped.
uint64_t FrameStore::RunOffset(const Chunk& c, size_t s, uint32_t runs) {
  uint32_t k = runs;
  while (k > 1 && c.offsetRuns[k - 1].First > s) --k;
  const OffsetRun& run = c.offsetRuns[k - 1];
  return run.Base + (s - run.First) * run.Stride;
}

// Needs `runs` of at least 1, which holds for a slot below frequencySet, since that count leaves 0
// only after a run is stored.
uint32_t FrameStore::RunFrequency(const Chunk& c, size_t s, uint32_t runs) {
  uint32_t k = runs;
  while (k > 1 && c.frequencyRuns[k - 1].First > s) --k;
  return c.frequencyRuns[k - 1].Hz;
}

// Grows the runs while frames are set in order. Values 800, 800, 933 give runs starting at slots 0
// and 2, with frequencySet at 3. A value out of order that changes what the frame reads, or one
// run too many, moves the chunk to an array.
void FrameStore::SetBusFrequency(size_t i, uint32_t hz) {
  Chunk& c = At(i);
  const auto s = static_cast<uint32_t>(Slot(i));
  if (uint32_t* each = c.frequencyEach.load(std::memory_order_relaxed)) {
    // Other threads may load this entry meanwhile, so both sides go through atomic_ref.
    std::atomic_ref<uint32_t>(each[s]).store(hz, std::memory_order_relaxed);
    return;
  }
  const uint32_t set = c.frequencySet.load(std::memory_order_relaxed);
  const uint32_t runs = c.frequencyRunCount.load(std::memory_order_relaxed);
  if (s == set) {
    // The next frame in order, as the load sets them.
    if (runs > 0 && c.frequencyRuns[runs - 1].Hz == hz) {
      c.frequencySet.store(set + 1, std::memory_order_release);
      return;
    }
    if (runs < kFrequencyRuns) {
      c.frequencyRuns[runs] = FrequencyRun{s, hz};
      c.frequencyRunCount.store(runs + 1, std::memory_order_release);
      // Stored after the run and its count: a reader that sees this slot as set must also find its
      // run.
      c.frequencySet.store(set + 1, std::memory_order_release);
      return;
    }
  } else if (s > set ? hz == 0 : RunFrequency(c, s, runs) == hz) {
    return;  // the frame has that value already
  }
  // Frame by frame from now on.
  auto* each = new uint32_t[kChunkFrames];
  // Slots not yet set are written as 0, the value they read as before.
  for (uint32_t k = 0; k < kChunkFrames; ++k) each[k] = k < set ? RunFrequency(c, k, runs) : 0;
  each[s] = hz;
  fallbackBytes_.fetch_add(sizeof(uint32_t) * kChunkFrames, std::memory_order_relaxed);
  c.frequencyEach.store(each, std::memory_order_release);
}

uint32_t FrameStore::BusFrequency(size_t i) const {
  const Chunk& c = At(i);
  const auto s = static_cast<uint32_t>(Slot(i));
  if (uint32_t* each = c.frequencyEach.load(std::memory_order_acquire)) {
    return std::atomic_ref<uint32_t>(each[s]).load(std::memory_order_relaxed);
  }
  // frequencySet is loaded before the run count, the reverse of the writer's order, so the count
  // covers this slot.
  if (s >= c.frequencySet.load(std::memory_order_acquire)) return 0;
  return RunFrequency(c, s, c.frequencyRunCount.load(std::memory_order_acquire));
}

// Takes the frames that do not simply continue the last shape run. A frame without a known shape
// ends the runs for good, because a list with a gap would give that frame its neighbour's shape.
void FrameStore::AddShapeRun(uint64_t i, const FrameRecord& record) {
  if (!shapeRunsValid_) return;
  if (!record.ShapeKnown) {
    shapeRunsValid_ = false;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<ShapeRun>().swap(shapeRuns_);
    return;
  }
  shapeEnd_ = std::max(shapeEnd_, record.End);
  if (!shapeRuns_.empty() && shapeRuns_.back().Rows == record.Rows && shapeRuns_.back().Columns == record.Columns) {
    return;
  }
  // The limit grows with the capture: at frame 6400 it is 4096 + 100 = 4196 runs.
  if (shapeRuns_.size() >= 4096 + i / 64) {
    // Shapes that change this often are read from the file instead.
    shapeRunsValid_ = false;
    std::vector<ShapeRun>().swap(shapeRuns_);
    return;
  }
  shapeRuns_.push_back(ShapeRun{static_cast<uint32_t>(i), record.Rows, record.Columns});
}

// `chunk` must be below ChunkCount(): past it the directory entry is null and the count would
// wrap. With 5000 frames, view 1 has First 4096 and Count 904.
FrameStore::ChunkView FrameStore::View(size_t chunk) {
  Chunk& c = *blocks_[chunk / kChunksPerBlock]->chunks[chunk % kChunksPerBlock];
  ChunkView view;
  view.First = uint64_t{chunk} * kChunkFrames;
  view.Count = static_cast<size_t>(std::min<uint64_t>(kChunkFrames, Size() - view.First));
  view.CmdLow = c.cmdLow;
  view.CmdHigh = c.cmdHigh;
  view.ReaderFlags = c.readerFlags;
  if (const uint32_t* each = c.frequencyEach.load(std::memory_order_relaxed)) {
    view.BusFrequency = each;
  } else {
    // Left uninitialised because the fills below cover it whole: the runs lie end to end from slot
    // 0 to `set`, and the rest becomes 0. The copy does not follow later SetBusFrequency calls.
    std::shared_ptr<uint32_t[]> copy = std::make_shared_for_overwrite<uint32_t[]>(kChunkFrames);
    const uint32_t set = c.frequencySet.load(std::memory_order_relaxed);
    const uint32_t runs = c.frequencyRunCount.load(std::memory_order_relaxed);
    for (uint32_t k = 0; k < runs; ++k) {
      const uint32_t first = c.frequencyRuns[k].First;
      const uint32_t last = k + 1 < runs ? c.frequencyRuns[k + 1].First : set;
      std::fill(copy.get() + first, copy.get() + last, c.frequencyRuns[k].Hz);
    }
    std::fill(copy.get() + set, copy.get() + kChunkFrames, uint32_t{0});
    view.BusFrequency = copy.get();
    view.BusFrequencyCopy = std::move(copy);
  }
  view.CommentCode = c.comment;
  view.SSP = c.ssp;
  view.Type = c.type;
  view.Analysis = c.analysis;
  return view;
}

uint64_t FrameStore::Offset(size_t i) const {
  const Chunk& c = At(i);
  const size_t s = Slot(i);
  // The wide array is asked first: once it exists, new offsets no longer go into the narrow one.
  if (const uint64_t* wide = c.offsetWide.load(std::memory_order_acquire)) return wide[s];
  if (const uint32_t* narrow = c.offsetNarrow.load(std::memory_order_acquire)) return c.offsetRuns[0].Base + narrow[s];
  return RunOffset(c, s, c.offsetRunCount.load(std::memory_order_acquire));
}

uint64_t FrameStore::iCmd(size_t i) const {
  const Chunk& c = At(i);
  return uint64_t{c.cmdHigh[Slot(i)]} << 32 | c.cmdLow[Slot(i)];
}

std::optional<FrameShape> FrameStore::Shape(size_t i) const {
  if (!file_) return FrameShape{};
  uint8_t header[zel::kHeaderSize];
  if (!ReadHeader(i, header, file_->CurrentSize())) return std::nullopt;
  return ShapeOf(i, header);
}

std::optional<uint8_t> FrameStore::GPI(size_t i) const {
  const std::optional<FrameShape> shape = Shape(i);
  if (!shape) return std::nullopt;
  return shape->GPI;
}

// Reads the header, then checks that the slot bytes it counts also lie within the file. A false
// result may leave `header` partly or wholly filled.
bool FrameStore::ReadHeader(size_t i, uint8_t* header, uint64_t limit) const {
  const uint64_t offset = Offset(i);
  if (file_->ReadAt(offset, std::span<uint8_t>(header, zel::kHeaderSize), limit) < zel::kHeaderSize) return false;
  // Every record was whole when loaded: one that now ends past the file's end has lost its last bytes.
  const uint64_t slots = std::min(zel::U32(header + zel::kSlotCount), zel::kMaxSlots);
  return offset + zel::kHeaderSize + slots <= std::min(limit, file_->Size());
}

FrameShape FrameStore::ShapeOf(size_t i, const uint8_t* header) const {
  FrameShape shape;
  shape.Rows = static_cast<uint16_t>(zel::U32(header + zel::kRows));
  shape.Columns = header[zel::kColumns];
  // Bit 3 is GPICleared from the load; it overrides the GPI byte in the record.
  shape.GPI = (At(i).readerFlags[Slot(i)] & 8) != 0 ? 0 : header[zel::kGPI];
  shape.SlotCount = std::min(zel::U32(header + zel::kSlotCount), zel::kMaxSlots);
  return shape;
}

std::optional<uint8_t> FrameStore::GPI(size_t i, RecordWindow* window, uint64_t limit) const {
  if (window == nullptr) return uint8_t{0};
  const uint8_t* record = window->Record(Offset(i), limit);
  if (record == nullptr) return std::nullopt;
  return (At(i).readerFlags[Slot(i)] & 8) != 0 ? uint8_t{0} : record[zel::kGPI];
}

namespace {

// Bit k set when byte k of the eight at `p` is not 0.
inline uint32_t NonZeroBytes8(const uint8_t* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  // Adding 0x7F carries into bit 7 for low bits of 1 to 0x7F, and the OR catches 0x80 itself. A
  // byte's sum is at most 0xFE, so nothing spills into its neighbour.
  const uint64_t high = (((x & kLow7) + kLow7) | x) & ~kLow7;  // bit 7 of each non-zero byte
  // Gathers the eight bit-7 flags into one byte, byte 0's flag lowest.
  return static_cast<uint32_t>(((high >> 7) * 0x0102040810204080ull) >> 56);
}

}  // namespace

// Rows 3, columns 2 and slots {1, 0, 0, 5} give the words 1, 2, 0, 0: slot 0 is bit 0 of row 0,
// slot 3 is bit 1 of row 1, and the rest stays 0.
void BuildRowWords(uint16_t rows, uint8_t columns, const uint8_t* slots, size_t slotCount,
                   std::vector<uint16_t>& bits) {
  // Clears what a reused vector held, so the early return and the rows without slots leave zeros.
  bits.assign(size_t{rows} + 1, 0);
  if (columns == 0 || slotCount == 0) return;
  const size_t width = std::min<size_t>(columns, 16);
  const size_t usedRows = std::min<size_t>(rows, (slotCount + columns - 1) / columns);
  for (size_t r = 0; r < usedRows; ++r) {
    const size_t first = r * columns;
    // Rows start a full `columns` apart even when only 16 are looked at. The end is cut to
    // slotCount, so a short last row reads nothing past the slots.
    const size_t last = std::min(first + width, slotCount);
    uint16_t word = 0;
    size_t s = first;
    for (; s + 8 <= last; s += 8) word = static_cast<uint16_t>(word | NonZeroBytes8(slots + s) << (s - first));
    for (; s < last; ++s) {
      if (slots[s] != 0) word = static_cast<uint16_t>(word | 1u << (s - first));
    }
    bits[r] = word;
  }
}

bool FrameStore::RowWords(size_t i, std::vector<uint16_t>& bits, RecordWindow* window, uint64_t limit,
                          FrameShape* shape) const {
  FrameShape read;
  const uint8_t* record = nullptr;
  if (window != nullptr) {
    // Whole when given: its header and every slot byte it counts are at hand.
    record = window->Record(Offset(i), limit);
    // Returns before `bits` and `shape` are touched, which keeps the caller's last values.
    if (record == nullptr) return false;
    read = ShapeOf(i, record);
  }
  const size_t wanted = std::min<size_t>(read.SlotCount, size_t{read.Rows} * read.Columns);
  BuildRowWords(read.Rows, read.Columns, record != nullptr ? record + zel::kSlots : nullptr, wanted, bits);
  if (shape != nullptr) *shape = read;
  return true;
}

uint64_t FrameStore::FileLength() const { return file_ ? file_->CurrentSize() : 0; }

void FrameStore::SetAnalysisBit(size_t i, size_t bit, uint8_t value) {
  uint8_t& bits = At(i).analysis[Slot(i)];
  // Any value other than 0 sets the bit; the other bits of the byte stay.
  bits = static_cast<uint8_t>((bits & ~(1u << bit)) | (value != 0 ? 1u << bit : 0u));
}

// Voids the reader's parity result, whose mismatch counts belong to the bits replaced here. The
// error bit is kept: splitLow 1, splitHigh 2 and computed 3 add 2 + 16 + 96 = 114 to it.
void FrameStore::SetParity(size_t i, uint8_t splitLow, uint8_t splitHigh, uint8_t computed) {
  loadParity_.Valid = false;
  WriteParity(At(i).analysis[Slot(i)], splitLow, splitHigh, computed);
}

CmdEvent FrameStore::Command(size_t i) const {
  CmdEvent command;
  command.Decode(iCmd(i));
  // Set after Decode, so the stored type stands whatever Decode leaves there.
  command.Type = Type(i);
  return command;
}

std::optional<FrameContent> FrameStore::operator()(size_t i) const {
  FrameContent frame;
  if (file_) {
    // The header and the slot bytes, both read below one length of the file.
    const uint64_t limit = file_->CurrentSize();
    uint8_t header[zel::kHeaderSize];
    if (!ReadHeader(i, header, limit)) return std::nullopt;
    const FrameShape shape = ShapeOf(i, header);
    uint8_t slots[zel::kMaxSlots];
    // At most kMaxSlots, as ShapeOf caps SlotCount, so the read fits the buffer on the stack.
    const size_t wanted = std::min<size_t>(shape.SlotCount, size_t{shape.Rows} * shape.Columns);
    if (file_->ReadAt(Offset(i) + zel::kSlots, std::span<uint8_t>(slots, wanted), limit) < wanted) return std::nullopt;
    frame.Rows = shape.Rows;
    frame.Columns = shape.Columns;
    frame.GPI = shape.GPI;
    BuildRowWords(shape.Rows, shape.Columns, slots, wanted, frame.Bits);
  } else {
    // A new FrameContent has 48 rows and 2 columns, so a frame without a file must be set to none;
    // Bits becomes a single 0.
    frame.Rows = 0;
    frame.Columns = 0;
    BuildRowWords(0, 0, nullptr, 0, frame.Bits);
  }
  frame.TimeStamp = TimeStamp(i);
  frame.iCmd = iCmd(i);
  frame.Command = Command(i);
  frame.CommentCode = CommentCode(i);
  frame.BusFrequency = BusFrequency(i);
  frame.ParityCheck = ParityCheck(i);
  frame.DSyncCheck = DSyncCheck(i);
  frame.SSyncCheck = SSyncCheck(i);
  frame.SSP = SSP(i);
  frame.Error = Error(i);
  // Two entries are stored; the third keeps the 0 it was created with.
  for (size_t k = 0; k < 2; ++k) {
    frame.ParitySplitHigh[k] = ParitySplitHigh(i, k);
    frame.ParitySplitLow[k] = ParitySplitLow(i, k);
    frame.ComputedParity[k] = ComputedParity(i, k);
  }
  return frame;
}

// Counts chunks from the frames, so the unused rest of a slab is left out. 5000 frames round up to
// 2 chunks and 1 block.
uint64_t FrameStore::ResidentBytes() const {
  const uint64_t chunks = (Size() + kChunkFrames - 1) / kChunkFrames;
  const uint64_t blocks = (chunks + kChunksPerBlock - 1) / kChunksPerBlock;
  return chunks * sizeof(Chunk) + fallbackBytes_.load(std::memory_order_relaxed) + blocks * sizeof(Block) +
         kBlocks * sizeof(std::unique_ptr<Block>) + shapeRuns_.capacity() * sizeof(ShapeRun);
}

}  // namespace corvalis
