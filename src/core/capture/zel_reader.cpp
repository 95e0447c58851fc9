#include "core/capture/zel_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <exception>
#include <vector>

#include "core/capture/zel_format.h"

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
  uint16_t product = 0;
  uint64_t difference = 0;
  uint32_t result = 0;
  bool valid = false;

  uint32_t Get(uint16_t slotProduct, uint64_t timeDifference) {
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

  auto note = [&](const std::string& text, uint64_t offset) { capture.LoadNotes.push_back({text, offset}); };
  auto finish = [&](bool loaded) {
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
        const uint8_t flags = header[zel::kAnalyserFlags];
        FrameRecord record;
        record.Offset = pos;
        record.TimeStamp = uint64_t{zel::U32(header + zel::kMilliseconds)} * 1000000 +
                           zel::U32(header + zel::kNanoseconds);
        record.DSyncCheck = (flags >> 1) & 1;
        record.SSyncCheck = (flags >> 2) & 1;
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
        if (i > 0) {
          const auto product = static_cast<uint16_t>(uint32_t{columns} * rows);
          frames.SetBusFrequency(i - 1, frequency.Get(product, record.TimeStamp - previousTime));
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

namespace {

// The parities of the number of slots at level 1 (start level 0) in one
// frame's leading and trailing parts, with the slot counts of both parts.
struct PartParity {
  uint8_t leadHigh = 0;
  uint64_t leadSlots = 0;
  uint8_t trailHigh = 0;
  uint64_t trailSlots = 0;
};

// Walks slots [from, to) of a frame: a slot of value 1 changes the line
// level, and the level after each slot is XORed into the result, so the
// result is the parity of the slots at level 1. Columns 16 and up are slots
// of value 0. `level` carries on.
// Parity of the bits of `v` that stand at bit 7 of its bytes.
inline uint8_t FoldParity(uint64_t v) {
  v ^= v >> 32;
  v ^= v >> 16;
  v ^= v >> 8;
  return static_cast<uint8_t>((v >> 7) & 1);
}

uint8_t WalkSlots(const uint8_t* slots, uint64_t from, uint64_t to, uint64_t columns, uint8_t& level) {
  uint8_t parity = 0;
  uint8_t l = level;
  if (columns <= 16) {
    uint64_t s = from;
    if constexpr (std::endian::native == std::endian::little) {
      // Eight slots at a time. Over eight slots the start level counts an
      // even number of times, and slot j's change reaches the 8 - j levels
      // from it on: an odd number for j = 1, 3, 5, 7.
      constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
      constexpr uint64_t kHigh = 0x8080808080808080ull;
      constexpr uint64_t kOddBytes = 0x8000800080008000ull;
      for (; s + 8 <= to; s += 8) {
        uint64_t x;
        std::memcpy(&x, slots + s, 8);
        const uint64_t nonZero = (((x & kLow7) + kLow7) | x) & kHigh;  // bit 7 of each non-zero byte
        parity ^= FoldParity(nonZero & kOddBytes);
        l ^= FoldParity(nonZero);
      }
    }
    for (; s < to; ++s) {
      l ^= static_cast<uint8_t>(slots[s] != 0);
      parity ^= l;
    }
  } else {
    uint64_t c = from % columns;
    for (uint64_t s = from; s < to; ++s) {
      l ^= static_cast<uint8_t>((slots[s] != 0) & (c < 16));
      parity ^= l;
      if (++c == columns) c = 0;
    }
  }
  level = l;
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
  out.leadHigh = WalkSlots(slots, 0, leadData, columns, level);
  out.leadHigh ^= level & ((lead - leadData) & 1);
  const uint64_t trailData = std::max(available, lead);
  out.trailHigh = WalkSlots(slots, lead, trailData, columns, level);
  out.trailHigh ^= level & ((total - trailData) & 1);
  return out;
}

}  // namespace

std::string ComputeParity(ZelCapture& capture) {
  try {
    FrameStore& frames = capture.Frames;
    const uint64_t count = frames.Size();
    const std::shared_ptr<const MappedFile>& file = frames.File();
    if (count > 0 && !file) return "Error in ComputeParity";
    uint64_t limit = count > 0 ? file->CurrentSize() : 0;
    uint8_t level = 0;
    uint64_t mismatch[2] = {0, 0};
    uint8_t previousHigh = 0;  // ParitySplitHigh of the frame before, bit k = entry k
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
      const PartParity part = FrameParity(rows, columns, record + zel::kSlots, slotCount, level);
      // Under start level 1 every level is inverted: its high slots are the
      // level-0 slots of start level 0.
      const uint8_t low = static_cast<uint8_t>(part.leadHigh | ((part.leadSlots & 1) ^ part.leadHigh) << 1);
      const uint8_t high = static_cast<uint8_t>(part.trailHigh | ((part.trailSlots & 1) ^ part.trailHigh) << 1);
      const uint8_t computed = i == 0 ? low : static_cast<uint8_t>(low ^ previousHigh);
      frames.SetParity(i, low, high, computed);
      const uint8_t parity = static_cast<uint8_t>((frames.iCmd(i) >> 2) & 1);
      for (int k = 0; k < 2; ++k) {
        if (((computed >> k) & 1) != parity) ++mismatch[k];
      }
      previousHigh = high;
    }
    capture.iNRZIInit = mismatch[0] < mismatch[1] ? 0 : 1;
    return "";
  } catch (const std::exception&) {
    return "Error in ComputeParity";
  }
}

}  // namespace corvalis
