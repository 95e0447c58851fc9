#include "core/capture/zel_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <exception>
#include <vector>

#include "core/capture/zel_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvalis {

namespace {

// Records between two looks at the stop token and the file's length.
constexpr uint64_t kCheckEvery = 4096;

bool Accepted(double candidate, double measured) {
  return candidate > 0 && std::fabs(candidate - measured) / candidate < 0.02;
}

// Remembers the last measurement, since consecutive frames mostly have the
// same shape and spacing.
struct FrequencyCache {
  uint32_t product = 0;
  uint64_t difference = 0;
  uint32_t result = 0;
  bool valid = false;

  uint32_t Get(uint32_t slotProduct, uint64_t timeDifference) {
    if (valid && slotProduct == product && timeDifference == difference) return result;
    // Equal time stamps measure no time at all: no frequency.
    const double measured = timeDifference == 0 ? 0.0
                                                : static_cast<double>(slotProduct) * 500000000.0 /
                                                      static_cast<double>(timeDifference);
    product = slotProduct;
    difference = timeDifference;
    result = GetFrequency(measured);
    valid = true;
    return result;
  }
};

}  // namespace

uint32_t GetFrequency(double measured, const std::array<uint32_t, 11>& roots) {
  if (!(measured > 0) || !std::isfinite(measured)) return 0;
  for (uint32_t rootValue : roots) {
    const double root = rootValue;
    const double q = root / measured;
    double d = std::trunc(q);
    if (d > 0) {
      const double candidate = std::trunc(root / d);
      if (Accepted(candidate, measured)) return static_cast<uint32_t>(candidate);
    }
    d = std::trunc(q + 1);
    const double candidate = std::trunc(root / d);
    if (Accepted(candidate, measured)) return static_cast<uint32_t>(candidate);
  }
  const double whole = std::trunc(measured);
  return whole < 4294967296.0 ? static_cast<uint32_t>(whole) : 0;
}

namespace {

// The parities of the number of slots at level 1 (start level 0) in one
// frame's leading and trailing parts, with the slot counts of both parts.
struct PartParity {
  uint8_t leadHigh = 0;
  uint64_t leadSlots = 0;
  uint8_t trailHigh = 0;
  uint64_t trailSlots = 0;
};

// Bit j set for every non-zero byte p[j], j < 16.
inline uint32_t NonZero16(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()))) & 0xFFFFu;
#else
  uint32_t m = 0;
  for (uint32_t j = 0; j < 16; ++j) m |= static_cast<uint32_t>(p[j] != 0) << j;
  return m;
#endif
}

// Parity of the set bits (by folding: a population count may be a call).
inline uint8_t Parity(uint64_t v) {
  v ^= v >> 32;
  v ^= v >> 16;
  v ^= v >> 8;
  v ^= v >> 4;
  return static_cast<uint8_t>((0x6996u >> (v & 0xF)) & 1);
}

// Walks slots [from, to) of a frame of more than 16 columns: a slot of value
// 1 changes the line level, and the level after each slot is XORed into the
// result, so the result is the parity of the slots at level 1. Columns 16
// and up are slots of value 0. `level` carries on.
uint8_t WalkWideSlots(const uint8_t* slots, uint64_t from, uint64_t to, uint64_t columns, uint8_t& level) {
  uint8_t parity = 0;
  uint8_t l = level;
  uint64_t c = from % columns;
  for (uint64_t s = from; s < to; ++s) {
    l ^= static_cast<uint8_t>((slots[s] != 0) & (c < 16));
    parity ^= l;
    if (++c == columns) c = 0;
  }
  level = l;
  return parity;
}

// Bit j of words[j / 64] set for every non-zero slot j < n (n <= 4097,
// words holding (n + 63) / 64 entries). A run whose length is not a
// multiple of 16 ends with the 16 bytes before its end, so up to 15 bytes
// before `slots` are read (and dropped): the slots of a record always follow
// its 40-byte header.
inline void NonZeroWords(const uint8_t* slots, uint64_t n, uint64_t* words) {
  uint64_t j = 0;
  for (; j + 64 <= n; j += 64) {
    words[j / 64] = uint64_t{NonZero16(slots + j)} | uint64_t{NonZero16(slots + j + 16)} << 16 |
                    uint64_t{NonZero16(slots + j + 32)} << 32 | uint64_t{NonZero16(slots + j + 48)} << 48;
  }
  if (j == n) return;
  uint64_t last = 0;
  for (; j + 16 <= n; j += 16) last |= uint64_t{NonZero16(slots + j)} << (j % 64);
  if (j < n) last |= uint64_t{NonZero16(slots + n - 16) >> (16 - (n - j))} << (j % 64);
  words[n / 64] = last;
}

// The XOR of the words' bits over slots [a, b), folded into one word (bit
// positions keep their parity, word starts being even).
inline uint64_t FoldRange(const uint64_t* words, uint64_t a, uint64_t b) {
  uint64_t all = 0;
  for (uint64_t w = a / 64; w * 64 < b; ++w) {
    uint64_t m = words[w];
    const uint64_t low = w * 64;
    if (a > low) m &= ~uint64_t{0} << (a - low);
    if (b < low + 64) m &= (uint64_t{1} << (b - low)) - 1;
    all ^= m;
  }
  return all;
}

// The parity of the slots at level 1 among slots [a, b) of a frame of at
// most 16 columns, from the non-zero words; `level` carries on.
inline uint8_t RangeParity(const uint64_t* words, uint64_t a, uint64_t b, uint8_t& level) {
  if (a >= b) return 0;
  const uint64_t all = FoldRange(words, a, b);
  // Slot j's change reaches the b - j levels from it on: odd for j of the
  // parity of b - 1; the start level counts b - a times.
  const uint64_t odd = all & (((b - 1) & 1) != 0 ? 0xAAAAAAAAAAAAAAAAull : 0x5555555555555555ull);
  const uint8_t parity = static_cast<uint8_t>((level & ((b - a) & 1)) ^ Parity(odd));
  level ^= Parity(all);
  return parity;
}

PartParity FrameParity(uint16_t rows, uint8_t columns, const uint8_t* slots, uint64_t slotCount,
                       uint8_t& level) {
  PartParity out;
  const uint64_t total = uint64_t{rows} * columns;
  const uint64_t lead = std::min<uint64_t>(uint64_t{columns} * 44 + 1, total);
  const uint64_t available = std::min(slotCount, total);
  out.leadSlots = lead;
  out.trailSlots = total - lead;
  // Slots past the record's own read as 0: the level holds over them.
  const uint64_t leadData = std::min(lead, available);
  const uint64_t trailData = std::max(available, lead);
  if (columns <= 16) {
    // Every slot counts: the parities come from the slots' non-zero bits.
    uint64_t words[(zel::kMaxSlots + 63) / 64];
    NonZeroWords(slots, available, words);
    out.leadHigh = RangeParity(words, 0, leadData, level);
    out.leadHigh ^= level & ((lead - leadData) & 1);
    out.trailHigh = RangeParity(words, lead, trailData, level);
  } else {
    out.leadHigh = WalkWideSlots(slots, 0, leadData, columns, level);
    out.leadHigh ^= level & ((lead - leadData) & 1);
    out.trailHigh = WalkWideSlots(slots, lead, trailData, columns, level);
  }
  out.trailHigh ^= level & ((total - trailData) & 1);
  return out;
}

// The parity bits of the frames in capture order: the line level carries
// from frame to frame, and each frame's computed parity takes the trailing
// part of the frame before.
struct ParityChain {
  uint8_t level = 0;
  uint8_t previousHigh = 0;  // ParitySplitHigh of the frame before, bit k = entry k
  bool first = true;
  uint64_t mismatch[2] = {0, 0};
  uint8_t low = 0;
  uint8_t high = 0;
  uint8_t computed = 0;

  // Takes the next frame: sets low, high and computed (bit k = entry k).
  void Next(uint16_t rows, uint8_t columns, const uint8_t* slots, uint64_t slotCount, uint64_t iCmd) {
    const PartParity part = FrameParity(rows, columns, slots, slotCount, level);
    // Under start level 1 every level is inverted: its high slots are the
    // level-0 slots of start level 0.
    low = static_cast<uint8_t>(part.leadHigh | ((part.leadSlots & 1) ^ part.leadHigh) << 1);
    high = static_cast<uint8_t>(part.trailHigh | ((part.trailSlots & 1) ^ part.trailHigh) << 1);
    computed = first ? low : static_cast<uint8_t>(low ^ previousHigh);
    first = false;
    const uint8_t parity = static_cast<uint8_t>((iCmd >> 2) & 1);
    mismatch[0] += (computed & 1) != parity;
    mismatch[1] += ((computed >> 1) & 1) != parity;
    previousHigh = high;
  }
};

}  // namespace

FileResult FileLoadZelRev2(ZelCapture& capture, const std::filesystem::path& file, std::stop_token stop) {
  auto mapped = std::make_shared<MappedFile>();
  try {
    if (mapped->Open(file) != FileResult::kOk) return FileResult::kFileNotFound;
  } catch (const std::exception&) {
    return FileResult::kFileNotFound;
  }
  capture.SourceFile = file;
  return FileLoadZelRev2(capture, std::move(mapped), stop);
}

FileResult FileLoadZelRev2(ZelCapture& capture, std::shared_ptr<const MappedFile> file, std::stop_token stop) {
  if (!file) return FileResult::kFileNotFound;
  FrameStore& frames = capture.Frames;
  if (!frames.Empty()) return FileResult::kInternalError;  // a capture is loaded once
  frames.AttachFile(file);
  capture.flgFileLoaded.store(0);
  capture.iZELFileSize.store(static_cast<int64_t>(file->Size()));
  capture.iZELLoadPosition.store(0);

  const ParserOptions options = capture.Options;
  const bool extract = options.flgExtractCW != 0;
  const uint8_t* bytes = file->Bytes().data();
  uint64_t end = file->Size();
  uint64_t pos = 0;
  uint64_t records = 0;
  uint64_t previousTime = 0;
  FrequencyCache frequency;
  // The parity pass runs along, while each record is at hand; the parity
  // computation then only takes its result.
  ParityChain parity;
  uint64_t parityFrames = 0;
  uint64_t recordsEnd = 0;

  auto note = [&](const std::string& text, uint64_t offset) { capture.LoadNotes.push_back({text, offset}); };
  auto noteParity = [&]() {
    if (parityFrames == frames.Size()) {
      frames.NoteLoadParity(parityFrames, parity.mismatch[0], parity.mismatch[1], recordsEnd);
    }
  };
  auto finish = [&](bool loaded) {
    noteParity();
    frames.Publish(frames.Size());
    if (loaded) capture.flgFileLoaded.store(1);
    return FileResult::kOk;
  };

  try {
    while (pos < end) {
      if (records++ % kCheckEvery == 0) {
        if (stop.stop_requested()) {
          note("Loading stopped", pos);
          return finish(false);
        }
        // A file that another program shortens while it is read ends here.
        const uint64_t now = file->CurrentSize();
        if (now < end) {
          note("File shortened while it was read", now);
          end = now;
          if (pos >= end) break;
        }
      }
      capture.iZELLoadPosition.store(static_cast<int64_t>(pos), std::memory_order_relaxed);
      const uint8_t* header = bytes + pos;
      if (header[zel::kRecordType] != zel::kFrameRecord) {
        noteParity();
        frames.Publish(frames.Size());
        return FileResult::kInvalidFormat;
      }
      if (end - pos < zel::kHeaderSize) {
        note("Record cut short by the end of the file", pos);
        break;
      }
      const uint32_t slotCount = zel::U32(header + zel::kSlotCount);
      if (slotCount > zel::kMaxSlots) {
        note("Slot count above 4097", pos);
        break;
      }
      const uint64_t next = pos + zel::kHeaderSize + slotCount;
      if (next > end) {
        note("Record cut short by the end of the file", pos);
        break;
      }
      if (header[zel::kFrameKind] == zel::kFrameToKeep) {
        const uint8_t columns = header[zel::kColumns];
        const uint16_t rows = static_cast<uint16_t>(zel::U32(header + zel::kRows));
        // A frame holds at most as many slots as a record may carry: a larger
        // shape cannot be decoded, whatever the record's slot count says.
        const uint32_t shape = uint32_t{rows} * columns;
        if (shape > zel::kMaxSlots) {
          note("Rows x columns above 4097", pos);
          break;
        }
        const uint8_t flags = header[zel::kAnalyserFlags];
        FrameRecord record;
        record.Offset = pos;
        record.TimeStamp = uint64_t{zel::U32(header + zel::kMilliseconds)} * 1000000 +
                           zel::U32(header + zel::kNanoseconds);
        record.DSyncCheck = (flags >> 1) & 1;
        record.SSyncCheck = (flags >> 2) & 1;
        record.ShapeKnown = true;
        record.Rows = rows;
        record.Columns = columns;
        record.End = next;
        if (extract) {
          // Column 0 of rows 0..47, row 0 first; rows and slots the record
          // does not have read as 0.
          const uint8_t* slots = header + zel::kSlots;
          uint64_t word = 0;
          for (uint64_t r = 0; r < 48; ++r) {
            const uint64_t s = r * columns;
            const bool set = columns > 0 && r < rows && s < slotCount && slots[s] != 0;
            word = word << 1 | (set ? 1 : 0);
          }
          record.iCmd = word;
          record.GPICleared = true;
        } else {
          record.iCmd = zel::ControlWord(header);
          record.ParityCheck = flags & 1;
        }
        const uint64_t i = frames.Size();
        if (i >= options.iFrameLimit) {
          note("Frame limit reached", pos);
          break;
        }
        if (!frames.Append(record)) {
          note("File too large: reading stopped", pos);
          break;
        }
        if (parityFrames == i) {
          parity.Next(rows, columns, header + zel::kSlots, slotCount, record.iCmd);
          frames.SetLoadParity(i, parity.low, parity.high, parity.computed);
          parityFrames = i + 1;
          recordsEnd = next;
        }
        if (i > 0) {
          frames.SetBusFrequency(i - 1, frequency.Get(shape, record.TimeStamp - previousTime));
          frames.Publish(i);
        }
        previousTime = record.TimeStamp;
        if (frames.Size() >= options.iFrameLimit) {
          if (next < end) note("Frame limit reached", next);
          break;
        }
      }
      pos = next;
    }
  } catch (const std::exception&) {
    note("Reading failed", pos);
  }
  return finish(true);
}

std::string ComputeParity(ZelCapture& capture) {
  try {
    FrameStore& frames = capture.Frames;
    const uint64_t count = frames.Size();
    const std::shared_ptr<const MappedFile>& file = frames.File();
    if (count > 0 && !file) return "Error in ComputeParity";
    uint64_t limit = count > 0 ? file->CurrentSize() : 0;
    // The reader did the pass over records that are all still there: its
    // result stands.
    const FrameStore::LoadParity& done = frames.ReaderParity();
    if (done.Valid && done.Frames == count && done.FileEnd <= limit) {
      capture.iNRZIInit = done.Mismatch[0] < done.Mismatch[1] ? 0 : 1;
      return "";
    }
    ParityChain parity;
    std::vector<uint8_t> buffer(zel::kHeaderSize + zel::kMaxSlots);
    for (uint64_t i = 0; i < count; ++i) {
      if (i % kCheckEvery == 0 && i > 0) limit = file->CurrentSize();
      const uint64_t offset = frames.Offset(i);
      const uint8_t* record = nullptr;
      if (offset <= limit && limit - offset >= zel::kHeaderSize) {
        record = file->Bytes().data() + offset;
      }
      uint64_t slotCount = 0;
      if (record != nullptr) {
        slotCount = std::min(zel::U32(record + zel::kSlotCount), zel::kMaxSlots);
        if (limit - offset < zel::kHeaderSize + slotCount) record = nullptr;  // shortened meanwhile
      }
      if (record == nullptr) {
        file->ReadAt(offset, buffer, limit);
        record = buffer.data();
        slotCount = std::min(zel::U32(record + zel::kSlotCount), zel::kMaxSlots);
      }
      const uint16_t rows = static_cast<uint16_t>(zel::U32(record + zel::kRows));
      const uint8_t columns = record[zel::kColumns];
      parity.Next(rows, columns, record + zel::kSlots, slotCount, frames.iCmd(i));
      frames.SetParity(i, parity.low, parity.high, parity.computed);
    }
    capture.iNRZIInit = parity.mismatch[0] < parity.mismatch[1] ? 0 : 1;
    return "";
  } catch (const std::exception&) {
    return "Error in ComputeParity";
  }
}

}  // namespace corvalis
