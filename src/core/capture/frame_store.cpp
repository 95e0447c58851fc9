#include "core/capture/frame_store.h"

#include <algorithm>
#include <cstring>

#include "core/capture/zel_format.h"

namespace corvalis {

FrameStore::FrameStore() : blocks_(std::make_unique<std::unique_ptr<Block>[]>(kBlocks)) {}

FrameStore::~FrameStore() = default;

bool FrameStore::AppendToNewChunk(const FrameRecord& record) {
  const uint64_t i = Size();
  if (i >= kMaxFrames || record.Offset > kMaxOffset) return false;
  const size_t chunk = static_cast<size_t>(i / kChunkFrames);
  if (i % kChunkFrames == 0) {
    // A new chunk, and a new directory block every kChunksPerBlock chunks;
    // both are in place before any frame in them is published.
    std::unique_ptr<Block>& block = blocks_[chunk / kChunksPerBlock];
    if (!block) block = std::make_unique<Block>();
    // The reader's fields are written as frames are appended; the analysis
    // fields start at 0.
    auto fresh = std::unique_ptr<Chunk>(new Chunk);
    std::fill(std::begin(fresh->comment), std::end(fresh->comment), uint16_t{0});
    std::fill(std::begin(fresh->ssp), std::end(fresh->ssp), uint16_t{0});
    std::fill(std::begin(fresh->type), std::end(fresh->type), uint8_t{0});
    std::fill(std::begin(fresh->analysis), std::end(fresh->analysis), uint8_t{0});
    block->chunks[chunk % kChunksPerBlock] = std::move(fresh);
  }
  tail_ = blocks_[chunk / kChunksPerBlock]->chunks[chunk % kChunksPerBlock].get();
  Fill(*tail_, Slot(i), record);
  AddShape(i, record);
  size_.store(i + 1, std::memory_order_relaxed);
  return true;
}

void FrameStore::Fill(Chunk& c, size_t s, const FrameRecord& record) {
  c.offsetLow[s] = static_cast<uint32_t>(record.Offset);
  c.offsetHigh[s] = static_cast<uint16_t>(record.Offset >> 32);
  c.cmdLow[s] = static_cast<uint32_t>(record.iCmd);
  c.cmdHigh[s] = static_cast<uint16_t>(record.iCmd >> 32);
  c.ts[s] = record.TimeStamp;
  c.freq[s] = 0;
  c.readerFlags[s] = static_cast<uint8_t>((record.ParityCheck & 1) | (record.DSyncCheck & 1) << 1 |
                                          (record.SSyncCheck & 1) << 2 | (record.GPICleared ? 8 : 0));
}

void FrameStore::AddShapeRun(uint64_t i, const FrameRecord& record) {
  if (!shapeRunsValid_) return;
  if (!record.ShapeKnown) {
    shapeRunsValid_ = false;
    std::vector<ShapeRun>().swap(shapeRuns_);
    return;
  }
  shapeEnd_ = std::max(shapeEnd_, record.End);
  if (!shapeRuns_.empty() && shapeRuns_.back().Rows == record.Rows && shapeRuns_.back().Columns == record.Columns) {
    return;
  }
  if (shapeRuns_.size() >= 4096 + i / 64) {
    // Shapes that change this often are read from the file instead.
    shapeRunsValid_ = false;
    std::vector<ShapeRun>().swap(shapeRuns_);
    return;
  }
  shapeRuns_.push_back(ShapeRun{static_cast<uint32_t>(i), record.Rows, record.Columns});
}

FrameStore::ChunkView FrameStore::View(size_t chunk) {
  Chunk& c = *blocks_[chunk / kChunksPerBlock]->chunks[chunk % kChunksPerBlock];
  ChunkView view;
  view.First = uint64_t{chunk} * kChunkFrames;
  view.Count = static_cast<size_t>(std::min<uint64_t>(kChunkFrames, Size() - view.First));
  view.CmdLow = c.cmdLow;
  view.CmdHigh = c.cmdHigh;
  view.ReaderFlags = c.readerFlags;
  view.BusFrequency = c.freq;
  view.CommentCode = c.comment;
  view.SSP = c.ssp;
  view.Type = c.type;
  view.Analysis = c.analysis;
  return view;
}

uint64_t FrameStore::Offset(size_t i) const {
  const Chunk& c = At(i);
  return uint64_t{c.offsetHigh[Slot(i)]} << 32 | c.offsetLow[Slot(i)];
}

uint64_t FrameStore::iCmd(size_t i) const {
  const Chunk& c = At(i);
  return uint64_t{c.cmdHigh[Slot(i)]} << 32 | c.cmdLow[Slot(i)];
}

FrameShape FrameStore::Shape(size_t i) const { return file_ ? ShapeWithin(i, file_->CurrentSize()) : FrameShape{}; }

// The shape from the record's header, reading nothing at or past `limit`.
FrameShape FrameStore::ShapeWithin(size_t i, uint64_t limit) const {
  FrameShape shape;
  if (!file_) return shape;
  uint8_t header[zel::kHeaderSize];
  file_->ReadAt(Offset(i), header, limit);
  shape.Rows = static_cast<uint16_t>(zel::U32(header + zel::kRows));
  shape.Columns = header[zel::kColumns];
  shape.GPI = (At(i).readerFlags[Slot(i)] & 8) != 0 ? 0 : header[zel::kGPI];
  shape.SlotCount = std::min(zel::U32(header + zel::kSlotCount), zel::kMaxSlots);
  return shape;
}

namespace {

// Bit k set when byte k of the eight at `p` is not 0.
inline uint32_t NonZeroBytes8(const uint8_t* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t high = (((x & kLow7) + kLow7) | x) & ~kLow7;  // bit 7 of each non-zero byte
  // Gathers the eight bit-7 flags into one byte, byte 0's flag lowest.
  return static_cast<uint32_t>(((high >> 7) * 0x0102040810204080ull) >> 56);
}

}  // namespace

void BuildRowWords(uint16_t rows, uint8_t columns, const uint8_t* slots, size_t slotCount,
                   std::vector<uint16_t>& bits) {
  bits.assign(size_t{rows} + 1, 0);
  if (columns == 0 || slotCount == 0) return;
  const size_t width = std::min<size_t>(columns, 16);
  const size_t usedRows = std::min<size_t>(rows, (slotCount + columns - 1) / columns);
  for (size_t r = 0; r < usedRows; ++r) {
    const size_t first = r * columns;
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

void FrameStore::RowWords(size_t i, std::vector<uint16_t>& bits) const { RowWords(i, bits, FileLength()); }

void FrameStore::RowWords(size_t i, std::vector<uint16_t>& bits, uint64_t limit) const {
  const FrameShape shape = ShapeWithin(i, limit);
  uint8_t slots[zel::kMaxSlots];
  const size_t wanted = std::min<size_t>(shape.SlotCount, size_t{shape.Rows} * shape.Columns);
  if (wanted > 0) file_->ReadAt(Offset(i) + zel::kSlots, std::span<uint8_t>(slots, wanted), limit);
  BuildRowWords(shape.Rows, shape.Columns, slots, wanted, bits);
}

uint64_t FrameStore::FileLength() const { return file_ ? file_->CurrentSize() : 0; }

void FrameStore::SetAnalysisBit(size_t i, size_t bit, uint8_t value) {
  uint8_t& bits = At(i).analysis[Slot(i)];
  bits = static_cast<uint8_t>((bits & ~(1u << bit)) | (value != 0 ? 1u << bit : 0u));
}

void FrameStore::SetParity(size_t i, uint8_t splitLow, uint8_t splitHigh, uint8_t computed) {
  loadParity_.Valid = false;
  WriteParity(At(i).analysis[Slot(i)], splitLow, splitHigh, computed);
}

CmdEvent FrameStore::Command(size_t i) const {
  CmdEvent command;
  command.Decode(iCmd(i));
  command.Type = Type(i);
  return command;
}

FrameContent FrameStore::operator()(size_t i) const {
  FrameContent frame;
  const FrameShape shape = Shape(i);
  frame.Rows = shape.Rows;
  frame.Columns = shape.Columns;
  frame.GPI = shape.GPI;
  RowWords(i, frame.Bits);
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
  for (size_t k = 0; k < 2; ++k) {
    frame.ParitySplitHigh[k] = ParitySplitHigh(i, k);
    frame.ParitySplitLow[k] = ParitySplitLow(i, k);
    frame.ComputedParity[k] = ComputedParity(i, k);
  }
  return frame;
}

uint64_t FrameStore::ResidentBytes() const {
  const uint64_t chunks = (Size() + kChunkFrames - 1) / kChunkFrames;
  const uint64_t blocks = (chunks + kChunksPerBlock - 1) / kChunksPerBlock;
  return chunks * sizeof(Chunk) + blocks * sizeof(Block) + kBlocks * sizeof(std::unique_ptr<Block>) +
         shapeRuns_.capacity() * sizeof(ShapeRun);
}

}  // namespace corvalis
