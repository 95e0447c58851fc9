/*
 * Collects, for one captured frame at a time, the slots that belong to a stream and packs them as
 * consecutive bits into bits_. Gather reads the frame's header, takes a plan from PlanFor, turns
 * the needed slot bytes into 16-bit "not zero" masks and moves the masked bits into place. A plan
 * depends on the definition, the mode, the frame's rows and columns and the position k, not on
 * slot values, so frames of the same shape and k share it. The masks and output words are reused
 * between frames, so stale contents have to be overwritten, cleared or masked off. Records are
 * checked against the length last stored by TakeFileLength.
 */
#include "core/capture/stream_slot_gather.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "core/capture/frame_store.h"
#include "core/capture/mapped_file.h"
#include "core/capture/zel_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVALIS_GATHER_PEXT 1
#endif

namespace corvalis {

namespace {

// Plans kept at most, counted in their entries; past it they are all made
// again as frames ask for them.
constexpr size_t kMaxCachedEntries = size_t{1} << 22;
constexpr size_t kMaxCachedShapes = 64;
// In kBlocks mode a frame gives at most this many bits; later ones are ignored rather than
// reported.
constexpr size_t kBlockBits = 4096;
// One mask per 16 slots, rounded up, plus spare entries because SlotWord reads four masks at once
// even when the last word is only partly filled.
constexpr size_t kChunkEntries = (zel::kMaxSlots + 15) / 16 + 4;

#if !defined(__SSE2__)
// Bit k set when byte k of the eight at `p` is not 0.
inline uint32_t NonZeroBytes8(const uint8_t* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  // Adding 0x7F to the low seven bits carries into a byte's top bit unless they are all 0, and
  // cannot spill into the next byte; OR with x covers bytes such as 0x80.
  const uint64_t high = (((x & kLow7) + kLow7) | x) & ~kLow7;
  // The multiplication moves the flag at bit 8k to bit 56 + k, so the top byte holds all eight
  // flags in order.
  return static_cast<uint32_t>(((high >> 7) * 0x0102040810204080ull) >> 56);
}
#endif

// Bit k set when byte k of the sixteen at `p` is not 0.
inline uint32_t NonZeroBytes16(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // The compare marks the bytes that are 0, hence the inversion; the AND drops the ones it makes
  // above bit 15.
  return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xFFFF;
#else
  return NonZeroBytes8(p) | NonZeroBytes8(p + 8) << 8;
#endif
}

// ORs n bits in at bit position pos, so the target must have been cleared and value must have
// nothing above bit n. With pos 60 and n 10, four bits go into word 0 and the other six into word
// 1.
inline void Put(uint64_t* out, size_t pos, uint64_t value, unsigned n) {
  const size_t w = pos >> 6;
  const unsigned b = static_cast<unsigned>(pos & 63);
  out[w] |= value << b;
  if (b != 0 && b + n > 64) out[w + 1] |= value >> (64 - b);
}

}  // namespace

// When status is not kOk the other members are incomplete and must not be used.
struct StreamSlotGather::Plan {
  Status status = Status::kOk;
  uint32_t count = 0;  // bits of the frame
  // The 16-slot chunks holding slots the stream reads, in order.
  std::vector<uint16_t> chunks;
  // Runs of stream bits whose slots lie in one 64-slot word of the frame and
  // whose bits follow each other: the word's bits under `mask`, in slot
  // order, are bits out.. of the frame.
  struct Group {
    uint64_t mask = 0;
    uint16_t word = 0;
    uint16_t out = 0;
    uint8_t count = 0;
    uint8_t shift = 0;
    bool contiguous = false;
  };
  std::vector<Group> groups;
  size_t chunkEnd = 0;  // one past the last slot of the last chunk
  // kBlocks: the slots of the stored bits that the record may hold
  // (increasing) and, for each, the bits up to and including its own.
  std::vector<uint32_t> carrySlots;
  std::vector<uint32_t> carryBits;

  // The leading 1 makes even an empty plan count towards the cache limit.
  size_t Entries() const { return 1 + chunks.size() + groups.size() + carrySlots.size(); }
};

// The plans for one frame shape, indexed by k; an entry stays null until a frame asks for it.
struct StreamSlotGather::ShapePlans {
  uint32_t key = 0;  // rows << 8 | columns
  std::vector<std::unique_ptr<Plan>> byK;
};

StreamSlotGather::StreamSlotGather(const FrameStore& frames, const CapturedStreamDefinition& def, Mode mode,
                                   BitCompress compress)
    : frames_(frames), def_(def), mode_(mode), bits_(kReadableBits / 64, 0), chunkMasks_(kChunkEntries, 0) {
  (void)compress;
#if defined(CORVALIS_GATHER_PEXT)
  // Being compiled in does not mean the processor has BMI2, so it is asked at run time. Both ways
  // of placing bits give the same result.
  pext_ = compress == BitCompress::kBest && __builtin_cpu_supports("bmi2");
#endif
  file_ = frames.File().get();
  if (file_ != nullptr) window_.emplace(*file_);
  TakeFileLength();
}

StreamSlotGather::~StreamSlotGather() = default;

void StreamSlotGather::TakeFileLength() {
  // The lower of the two lengths keeps reads within both the store's frames and the mapping.
  limit_ = file_ != nullptr ? std::min<uint64_t>(frames_.FileLength(), file_->Size()) : 0;
}

std::unique_ptr<StreamSlotGather::Plan> StreamSlotGather::MakePlan(uint64_t k, uint16_t rows,
                                                                   uint8_t columns) const {
  auto plan = std::make_unique<Plan>();
  const bool samples = mode_ == Mode::kSamples;
  const uint64_t defRows = def_.iFrameRows;
  const uint64_t defColumns = def_.iFrameCols;
  const uint64_t first = k * defRows * defColumns;
  const uint64_t mapSize = def_.iFrameBits.size();
  // One missing row is accepted: a 50-row definition fits a frame of 49 rows but not one of 48.
  // The bits of the missing row still count and stay 0.
  if (samples && defRows > uint64_t{rows} + 1) {
    plan->status = Status::kFewerRows;
    return plan;
  }
  // Samples need the whole k-th part of the map; kBlocks instead stops where the map ends.
  if (samples && first + defRows * defColumns > mapSize) {
    plan->status = Status::kPastMap;
    return plan;
  }
  const size_t most = samples ? kMaxBits : kBlockBits;
  uint32_t count = 0;
  std::vector<std::pair<uint32_t, uint32_t>> real;  // slot, bit
  bool full = false;  // kBlocks: the frame's bits are all taken
  for (uint64_t r = 0; r < defRows && !full; ++r) {
    const uint64_t rowFirst = first + r * defColumns;
    if (rowFirst >= mapSize) break;
    for (uint64_t c = 0; c < defColumns; ++c) {
      const uint64_t s = rowFirst + c;
      if (s >= mapSize) break;
      if ((def_.iFrameBits[s] & 0xFFFF) == 0) continue;
      if (count >= most) {
        if (samples) {
          plan->status = Status::kTooManyBits;
          return plan;
        }
        full = true;
        break;
      }
      // The bit number is taken before checking that the frame has such a slot, so a bit without
      // one keeps its place as 0 and later bits do not shift.
      const uint32_t j = count++;
      if (c >= columns || r >= rows) continue;
      // The map is laid out by the definition's columns, the record by the frame's own: row 2,
      // column 3 of an 8-column frame is slot 19.
      const uint64_t slot = r * columns + c;
      if (slot >= zel::kMaxSlots) continue;  // no record holds it
      // Bits in columns from 16 on are counted, and carried in kBlocks mode, but their slots are
      // not read, so they stay 0.
      if (c < 16) real.emplace_back(static_cast<uint32_t>(slot), j);
      if (!samples) {
        plan->carrySlots.push_back(static_cast<uint32_t>(slot));
        plan->carryBits.push_back(j + 1);
      }
    }
  }
  plan->count = count;
  uint32_t lastBit = 0;
  for (const auto& [slot, bit] : real) {
    const auto chunk = static_cast<uint16_t>(slot / 16);
    if (plan->chunks.empty() || plan->chunks.back() != chunk) plan->chunks.push_back(chunk);
    const auto word = static_cast<uint16_t>(slot / 64);
    // A new group starts at a new 64-slot word or after a skipped bit number. Slots 3, 4 and 7
    // giving bits 0, 1 and 2 form one group with mask 0x98, count 3 and shift 3, not contiguous.
    if (plan->groups.empty() || plan->groups.back().word != word || bit != lastBit + 1) {
      Plan::Group group;
      group.word = word;
      group.out = static_cast<uint16_t>(bit);
      plan->groups.push_back(group);
    }
    plan->groups.back().mask |= uint64_t{1} << (slot % 64);
    lastBit = bit;
  }
  if (!plan->chunks.empty()) plan->chunkEnd = (size_t{plan->chunks.back()} + 1) * 16;
  for (Plan::Group& group : plan->groups) {
    group.count = static_cast<uint8_t>(std::popcount(group.mask));
    group.shift = static_cast<uint8_t>(std::countr_zero(group.mask));
    // Shifting a 64-bit value by 64 is undefined, so a full word is handled apart.
    const uint64_t low = group.count == 64 ? ~uint64_t{0} : (uint64_t{1} << group.count) - 1;
    group.contiguous = (group.mask >> group.shift) == low;
  }
  return plan;
}

// The returned plan is valid only until the next call, which may empty the cache. k must be below
// the definition's iNbrOfFrames, or 0 when that is 0.
const StreamSlotGather::Plan& StreamSlotGather::PlanFor(uint64_t k, uint16_t rows, uint8_t columns) {
  const uint32_t key = uint32_t{rows} << 8 | columns;
  if (current_ == nullptr || current_->key != key) {
    current_ = nullptr;
    for (const auto& shape : shapes_) {
      if (shape->key == key) current_ = shape.get();
    }
    if (current_ == nullptr) {
      if (shapes_.size() >= kMaxCachedShapes) {
        shapes_.clear();
        cachedEntries_ = 0;
      }
      auto shape = std::make_unique<ShapePlans>();
      shape->key = key;
      shape->byK.resize(def_.iNbrOfFrames == 0 ? 1 : def_.iNbrOfFrames);
      current_ = shape.get();
      // current_ stays valid here and when shapes_ grows, because only the owning pointer moves,
      // not the object.
      shapes_.push_back(std::move(shape));
    }
  }
  std::unique_ptr<Plan>& plan = current_->byK[k];
  if (!plan) {
    if (cachedEntries_ > kMaxCachedEntries) {
      // Drops every plan but the current shape's table, which is emptied.
      for (auto& shape : shapes_) {
        // Entries are reset but the tables keep their size, so the reference `plan` taken above
        // still points at its slot.
        for (auto& p : shape->byK) p.reset();
      }
      cachedEntries_ = 0;
    }
    plan = MakePlan(k, rows, columns);
    cachedEntries_ += plan->Entries();
  }
  return *plan;
}

namespace {

// The 64 slot bits of word w.
inline uint64_t SlotWord(const uint16_t* masks, size_t w) {
  // Masks of chunks outside the plan may be left over from earlier frames, so callers may use only
  // the bits under their group's mask.
  const uint16_t* m = masks + w * 4;
  return uint64_t{m[0]} | uint64_t{m[1]} << 16 | uint64_t{m[2]} << 32 | uint64_t{m[3]} << 48;
}

// Works only for a contiguous group, whose bits need just a shift and a cut.
template <typename Group>
inline uint64_t LowBits(uint64_t x, const Group& g) {
  x >>= g.shift;
  return g.count < 64 ? x & ((uint64_t{1} << g.count) - 1) : x;
}

template <typename Group>
void PlaceGroups(const std::vector<Group>& groups, const uint16_t* masks, uint64_t* out) {
  for (const Group& g : groups) {
    const uint64_t x = SlotWord(masks, g.word);
    uint64_t value = 0;
    if (g.contiguous) {
      value = LowBits(x, g);
    } else {
      uint64_t mask = g.mask;
      for (unsigned b = 0; mask != 0; ++b) {
        value |= ((x >> std::countr_zero(mask)) & 1) << b;
        // Clears the lowest set bit, so the slots are visited in increasing order. With mask 0x98
        // and slots 3 and 7 set, value becomes binary 101.
        mask &= mask - 1;
      }
    }
    Put(out, g.out, value, g.count);
  }
}

#if defined(CORVALIS_GATHER_PEXT)
// Only this function is built with BMI2 instructions; call it only when pext_ is set.
template <typename Group>
__attribute__((target("bmi2"))) void PlaceGroupsPext(const std::vector<Group>& groups, const uint16_t* masks,
                                                     uint64_t* out) {
  for (const Group& g : groups) {
    const uint64_t x = SlotWord(masks, g.word);
    Put(out, g.out, g.contiguous ? LowBits(x, g) : _pext_u64(x, g.mask), g.count);
  }
}
#endif

}  // namespace

// The careful variant for plans reaching past the record's slots or the readable bytes. With
// wanted 20, chunk 1 keeps its first 4 bits, and chunks from 2 on are written as 0 to replace old
// masks.
void StreamSlotGather::ChunkMasksNearTheEnd(const Plan& plan, const uint8_t* slots, const uint8_t* end,
                                            size_t wanted) {
  uint16_t* masks = chunkMasks_.data();
  for (const uint16_t q : plan.chunks) {
    const size_t base = size_t{q} * 16;
    uint32_t m = 0;
    if (base < wanted) {
      const size_t valid = std::min<size_t>(16, wanted - base);
      // Sixteen bytes may be loaded past the record's own slots as long as they end by `end`; the
      // surplus bits are cut off below.
      if (slots + base + 16 <= end) {
        m = NonZeroBytes16(slots + base);
      } else {
        for (size_t b = 0; b < valid; ++b) m |= (slots[base + b] != 0 ? 1u : 0u) << b;
      }
      if (valid < 16) m &= (1u << valid) - 1;
    }
    masks[q] = static_cast<uint16_t>(m);
  }
}

// On any status but kOk the bits and counts of the previous successful call stay as they were.
StreamSlotGather::Status StreamSlotGather::Gather(uint64_t f, uint64_t k) {
  static constexpr uint8_t kNoRecord[zel::kHeaderSize] = {};
  const uint8_t* h = kNoRecord;  // a store without a file: frames without rows
  const uint8_t* end = h + sizeof kNoRecord;
  if (window_) {
    const uint64_t offset = frames_.Offset(static_cast<size_t>(f));
    h = window_->Record(offset, limit_);
    if (h == nullptr) return Status::kFileShortened;
    end = h + window_->Ahead(offset);
  }
  const auto rows = static_cast<uint16_t>(zel::U32(h + zel::kRows));
  const uint8_t columns = h[zel::kColumns];
  const uint32_t slotCount = std::min(zel::U32(h + zel::kSlotCount), zel::kMaxSlots);
  // A record may state more slots than its shape has, or fewer: 100 stated slots with 48 rows of 2
  // columns give 96.
  const auto wanted = static_cast<size_t>(std::min<uint64_t>(slotCount, uint64_t{rows} * columns));

  const Plan& plan = PlanFor(k, rows, columns);
  if (plan.status != Status::kOk) return plan.status;

  // The record is whole: its `wanted` slots are at hand, and the bytes up to `end` may be read.
  const uint8_t* slots = h + zel::kSlots;
  uint16_t* masks = chunkMasks_.data();
  if (plan.chunkEnd <= wanted && plan.chunkEnd <= static_cast<size_t>(end - slots)) {
    // Every chunk lies whole in the record and in the file.
    for (const uint16_t q : plan.chunks) masks[q] = static_cast<uint16_t>(NonZeroBytes16(slots + size_t{q} * 16));
  } else {
    ChunkMasksNearTheEnd(plan, slots, end, wanted);
  }

  uint64_t* out = bits_.data();
  const size_t words = (size_t{plan.count} + 63) / 64;
  // Also clears what a longer frame before left: after 130 bits, a frame of 60 bits clears three
  // words, not one.
  std::fill(out, out + std::max(words, dirtyWords_), uint64_t{0});
  dirtyWords_ = words;
#if defined(CORVALIS_GATHER_PEXT)
  if (pext_) {
    PlaceGroupsPext(plan.groups, masks, out);
  } else {
    PlaceGroups(plan.groups, masks, out);
  }
#else
  PlaceGroups(plan.groups, masks, out);
#endif
  count_ = plan.count;

  if (mode_ == Mode::kBlocks) {
    if (plan.carrySlots.empty()) {
      carried_ = 0;
    } else if (plan.carrySlots.back() < wanted) {
      carried_ = plan.carryBits.back();
    } else {
      // Finds the first stored bit whose slot the record does not hold. With carrySlots 2, 5, 9,
      // carryBits 1, 2, 4 and wanted 6, two slots are held and carried_ becomes 2.
      const auto held = std::lower_bound(plan.carrySlots.begin(), plan.carrySlots.end(), wanted);
      const auto n = static_cast<size_t>(held - plan.carrySlots.begin());
      carried_ = n == 0 ? 0 : plan.carryBits[n - 1];
    }
  }
  return Status::kOk;
}

}  // namespace corvalis
