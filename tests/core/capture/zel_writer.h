// A test-only writer of ZEL capture files: frames from control words and
// slot bits, with a correct static sync (0xB1), the dynamic-sync cycle and
// the parity bit of start level 0 unless a frame or the options say
// otherwise. Header-only, shared by the tests, the benchmarks and the fuzz
// target; it names nothing "slots", which Qt keeps as a macro.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace corvalis::test_zel {

// One record of the file.
struct ZelFrame {
  uint64_t Cmd = 0;  // 48-bit control word; sync and parity fields are filled in
  // Row words of the data columns: bit c of word r = slot (r, c), c >= 1.
  // Column 0 always carries the control word in rows 0..47.
  std::vector<uint16_t> Data;
  uint16_t Rows = 48;
  uint8_t Columns = 2;
  uint8_t Kind = 2;        // frame kind: 2 = keep
  uint8_t RecordType = 2;  // record type: 2 = frame record
  uint8_t GPI = 0;
  uint8_t Flags = 0;  // analyser flags: bit 0 parity, bit 1 dynamic sync, bit 2 static sync
  std::optional<uint64_t> TimeStamp;  // ns; default: the previous frame's + the period
  std::optional<uint32_t> RowField;   // the raw 32-bit row count (default Rows)
  std::optional<uint32_t> SlotCount;  // N (default Rows * Columns); slots past it are left out
  std::optional<std::vector<uint8_t>> RawSlots;  // the slot bytes as they stand (N = their count)
  bool KeepCmd = false;  // write Cmd as given: no sync, no parity
  // A frame played broken: its own dynamic-sync value instead of the cycle's,
  // bits flipped in the dynamic-sync field, a wrong parity bit. The cycle
  // goes on as if the frame were good.
  std::optional<uint8_t> DynamicSyncValue;
  uint8_t DynamicSyncFlip = 0;
  bool FlipParity = false;
};

struct ZelWriterOptions {
  uint64_t Period = 3906;  // ns between frames
  uint64_t FirstTimeStamp = 0;
  bool StaticSync = true;
  bool DynamicSync = true;
  bool Parity = true;
  uint8_t FirstDynamicSync = 15;
  // Cut the last record to this many bytes (the file then ends inside it).
  std::optional<size_t> CutLastRecord;
};

// The dynamic-sync value after `value` in the 15-value cycle.
inline uint8_t NextDynamicSync(uint8_t value) {
  return static_cast<uint8_t>(((value << 1) & 0xF) | (((value >> 3) ^ (value >> 2)) & 1));
}

inline void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (size_t k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// The slot bytes (one per slot, row-major) of a frame: column 0 from the
// control word, the other columns from Data.
inline std::vector<uint8_t> SlotBytes(const ZelFrame& f, uint64_t cmd) {
  std::vector<uint8_t> slotBytes(size_t{f.Rows} * f.Columns, 0);
  for (size_t r = 0; r < f.Rows; ++r) {
    for (size_t c = 0; c < f.Columns; ++c) {
      uint8_t bit = 0;
      if (c == 0) {
        bit = r < 48 ? static_cast<uint8_t>((cmd >> (47 - r)) & 1) : 0;
      } else if (c < 16 && r < f.Data.size()) {
        bit = static_cast<uint8_t>((f.Data[r] >> c) & 1);
      }
      slotBytes[r * f.Columns + c] = bit;
    }
  }
  return slotBytes;
}

// Line level walk of start level 0 over the slots of one frame: the number
// of slots at level 1 before `split` and from `split` on; `level` carries.
inline void CountHigh(const std::vector<uint8_t>& slotBytes, size_t split, uint8_t& level, uint64_t& lead,
                      uint64_t& trail) {
  lead = trail = 0;
  for (size_t s = 0; s < slotBytes.size(); ++s) {
    if (slotBytes[s] != 0) level ^= 1;
    (s < split ? lead : trail) += level;
  }
}

// The file's bytes.
inline std::vector<uint8_t> WriteZel(const std::vector<ZelFrame>& frames, const ZelWriterOptions& o = {}) {
  std::vector<uint8_t> out;
  uint64_t time = o.FirstTimeStamp;
  uint8_t dsync = o.FirstDynamicSync;
  uint8_t level = 0;
  uint64_t previousTrail = 0;
  bool first = true;
  for (size_t n = 0; n < frames.size(); ++n) {
    const ZelFrame& f = frames[n];
    if (f.TimeStamp) {
      time = *f.TimeStamp;
    } else if (!first) {
      time += o.Period;
    }
    first = false;
    uint64_t cmd = f.Cmd & 0xFFFFFFFFFFFFull;
    if (!f.KeepCmd) {
      if (o.StaticSync) cmd = (cmd & ~(uint64_t{0xFF} << 16)) | uint64_t{0xB1} << 16;
      if (o.DynamicSync) {
        const uint64_t value = (f.DynamicSyncValue.value_or(dsync) ^ f.DynamicSyncFlip) & 0xF;
        cmd = (cmd & ~(uint64_t{0xF} << 3)) | value << 3;
      }
    }
    if (f.Kind == 2) dsync = NextDynamicSync(dsync);
    std::vector<uint8_t> slotBytes;
    if (f.RawSlots) {
      slotBytes = *f.RawSlots;
    } else {
      slotBytes = SlotBytes(f, cmd);
      if (!f.KeepCmd && o.Parity && f.Kind == 2) {
        // The parity covers the trailing part of the frame before and the
        // leading part of this one; the parity slot lies in the trailing part.
        const size_t split = size_t{f.Columns} * 44 + 1;
        uint8_t probe = level;
        uint64_t lead = 0, trail = 0;
        CountHigh(slotBytes, split, probe, lead, trail);
        const uint64_t parity = ((lead + previousTrail) & 1) ^ (f.FlipParity ? 1 : 0);
        cmd = (cmd & ~uint64_t{4}) | parity << 2;
        slotBytes = SlotBytes(f, cmd);
      }
      if (f.SlotCount) slotBytes.resize(std::min<size_t>(slotBytes.size(), *f.SlotCount), 0);
    }
    if (f.Kind == 2) {
      // The line level runs over the slots of kept frames as the reader sees
      // them: missing slots and columns 16 and up are 0.
      std::vector<uint8_t> seen(size_t{f.Rows} * f.Columns, 0);
      for (size_t s = 0; s < seen.size() && s < slotBytes.size(); ++s) {
        seen[s] = s % f.Columns < 16 && slotBytes[s] != 0 ? 1 : 0;
      }
      uint64_t lead = 0;
      CountHigh(seen, size_t{f.Columns} * 44 + 1, level, lead, previousTrail);
    }
    const uint32_t slotCount = f.SlotCount && f.RawSlots ? *f.SlotCount : static_cast<uint32_t>(slotBytes.size());
    const size_t start = out.size();
    out.resize(start + 40 + slotBytes.size(), 0);
    out[start + 0] = f.RecordType;
    out[start + 1] = f.Kind;
    out[start + 2] = f.Columns;
    PutU32(out, start + 4, f.RowField.value_or(f.Rows));
    PutU32(out, start + 8, slotCount);
    PutU32(out, start + 12, static_cast<uint32_t>(time / 1000000));
    PutU32(out, start + 16, static_cast<uint32_t>(time % 1000000));
    for (size_t k = 0; k < 6; ++k) out[start + 32 + k] = static_cast<uint8_t>(cmd >> (8 * (5 - k)));
    out[start + 38] = f.GPI;
    out[start + 39] = f.Flags;
    std::copy(slotBytes.begin(), slotBytes.end(), out.begin() + static_cast<std::ptrdiff_t>(start + 40));
    if (n + 1 == frames.size() && o.CutLastRecord) out.resize(start + std::min(*o.CutLastRecord, out.size() - start));
  }
  return out;
}

// The control word of a WRITE or READ (code 3 or 2) of `address`/`reg`/`data`.
inline uint64_t Access(uint64_t code, uint64_t address, uint64_t reg, uint64_t data) {
  return code << 44 | (address & 0xF) << 40 | (reg & 0xFFFF) << 24 | (data & 0xFF) << 7;
}

}  // namespace corvalis::test_zel
