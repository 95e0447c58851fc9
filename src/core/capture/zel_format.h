// The record layout of a ZEL capture file. The file has no header: it is a
// run of records, each 40 bytes of header and N slot bytes. Integers are
// little-endian except the control word, stored most significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvalis::zel {

constexpr size_t kHeaderSize = 40;
constexpr size_t kRecordType = 0;   // 2 = frame record; anything else ends the file
constexpr size_t kFrameKind = 1;    // 2 = a frame to keep; anything else is skipped
constexpr size_t kColumns = 2;      // UInt8
constexpr size_t kRows = 4;         // UInt32; the frame keeps the low 16 bits
constexpr size_t kSlotCount = 8;    // UInt32 N: slot bytes after the header
constexpr size_t kMilliseconds = 12;
constexpr size_t kNanoseconds = 16;
constexpr size_t kControlWord = 32;  // 6 bytes, bits 47..40 first
constexpr size_t kGPI = 38;
constexpr size_t kAnalyserFlags = 39;  // bit 0 parity, bit 1 dynamic sync, bit 2 static sync
constexpr size_t kSlots = 40;

constexpr uint8_t kFrameRecord = 2;
constexpr uint8_t kFrameToKeep = 2;
// The most slot bytes a record may carry, and the most slots (rows x
// columns) of a frame that can be decoded.
constexpr uint32_t kMaxSlots = 4097;

inline uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline uint64_t ControlWord(const uint8_t* header) {
  uint64_t word = 0;
  for (size_t k = 0; k < 6; ++k) word = word << 8 | header[kControlWord + k];
  return word;
}

}  // namespace corvalis::zel
