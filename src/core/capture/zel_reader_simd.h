// The fields the capture reader takes from one frame record (control word,
// GPI, time stamp, analyser flags) and the record's share of the parity
// pass, by three routes with equal results: byte by byte and slot by slot
// (the reference), with SSE2, and with AVX2 where the processor has it.
//
// The reader runs its whole loop over one route: the routes are inline here
// so that a loop instantiated for a route keeps the record's work inline.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/capture/zel_format.h"

#if defined(__x86_64__) && defined(__SSE2__)
#define CORVALIS_ZEL_X86 1
#include <immintrin.h>
#endif

namespace corvalis::zel {

struct RecordFields {
  uint64_t iCmd = 0;       // the header's control word, or column 0 of the slots when extracted
  uint64_t TimeStamp = 0;  // ns
  uint8_t GPI = 0;
  uint8_t Flags = 0;  // analyser flags as the header gives them
  // The parities of the slots at line level 1 in the frame's leading part
  // (its first columns * 44 + 1 slots, at most all of them) and in the rest,
  // the line starting at the level given, and the line level after the
  // frame's last slot. A slot of value 1 changes the level; slots past the
  // record's slot count and columns 16 and up are slots of value 0.
  uint8_t LeadHigh = 0;
  uint8_t TrailHigh = 0;
  uint8_t Level = 0;

  friend bool operator==(const RecordFields&, const RecordFields&) = default;
};

enum class RecordRoute : uint8_t { kScalar, kSse2, kAvx2 };

// Whether this build on this processor can take the route.
bool RouteAvailable(RecordRoute route);
// The fastest route available.
RecordRoute BestRoute();

// The fields of the frame record at `header`, whose slot count bytes (at
// most kMaxSlots of them are read) follow its 40 header bytes. `extract`
// takes the control word from column 0 of rows 0..47 of the slots; `level`
// is the line level before the frame's first slot.
RecordFields ReadRecordFields(RecordRoute route, const uint8_t* header, bool extract, uint8_t level);

// The reference route.
RecordFields ReadRecordFieldsScalar(const uint8_t* header, bool extract, uint8_t level);

namespace detail {

// The frame's slot counts: all of them (rows x columns), the leading part,
// and those the record carries.
struct SlotCounts {
  uint64_t total = 0;
  uint64_t lead = 0;
  uint64_t available = 0;
};

inline SlotCounts CountsOf(uint16_t rows, uint8_t columns, uint32_t slotCount) {
  SlotCounts counts;
  counts.total = uint64_t{rows} * columns;
  counts.lead = std::min<uint64_t>(uint64_t{columns} * 44 + 1, counts.total);
  counts.available = std::min<uint64_t>(std::min(slotCount, kMaxSlots), counts.total);
  return counts;
}

inline uint8_t Parity(uint64_t v) { return static_cast<uint8_t>(__builtin_parityll(v)); }

// The XOR of the bits of `words` over slots [a, b), folded into one word
// (bit positions keep their parity, word starts being even).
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

// The parity of the slots at level 1 among slots [a, b), from the bits of
// the slots of value 1; `level` carries on.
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

// Clears the bits of columns 16 and up in every row of a frame of more
// than 16 columns: those slots count as 0.
inline void ClearWideColumns(uint64_t* words, uint64_t columns, uint64_t available) {
  uint64_t keep[(kMaxSlots + 63) / 64 + 1] = {};
  for (uint64_t s = 0; s < available; s += columns) {
    const uint64_t w = s / 64;
    const uint64_t shift = s % 64;
    keep[w] |= uint64_t{0xFFFF} << shift;
    if (shift > 48) keep[w + 1] |= uint64_t{0xFFFF} >> (64 - shift);
  }
  for (uint64_t w = 0; w * 64 < available; ++w) words[w] &= keep[w];
}

// Reverses the order of the 64 bits.
inline uint64_t ReverseBits(uint64_t v) {
  v = __builtin_bswap64(v);
  v = (v >> 4 & 0x0F0F0F0F0F0F0F0Full) | (v & 0x0F0F0F0F0F0F0F0Full) << 4;
  v = (v >> 2 & 0x3333333333333333ull) | (v & 0x3333333333333333ull) << 2;
  v = (v >> 1 & 0x5555555555555555ull) | (v & 0x5555555555555555ull) << 1;
  return v;
}

// The bits at even positions, packed: bit 2k goes to bit k.
inline uint64_t EvenBits(uint64_t v) {
  v &= 0x5555555555555555ull;
  v = (v | v >> 1) & 0x3333333333333333ull;
  v = (v | v >> 2) & 0x0F0F0F0F0F0F0F0Full;
  v = (v | v >> 4) & 0x00FF00FF00FF00FFull;
  v = (v | v >> 8) & 0x0000FFFF0000FFFFull;
  v = (v | v >> 16) & 0x00000000FFFFFFFFull;
  return v;
}

#if defined(CORVALIS_ZEL_X86)

// Bit j set for every non-zero byte p[j], 16 bytes at a time.
struct Sse2Slots {
  static uint32_t NonZero16(const uint8_t* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()))) & 0xFFFFu;
  }
  static uint32_t NonZero32(const uint8_t* p) { return NonZero16(p) | NonZero16(p + 16) << 16; }
  static uint64_t NonZero64(const uint8_t* p) { return uint64_t{NonZero32(p)} | uint64_t{NonZero32(p + 32)} << 32; }
};

// The same, 32 bytes at a time.
struct Avx2Slots {
  static uint32_t NonZero16(const uint8_t* p) { return Sse2Slots::NonZero16(p); }
  [[gnu::target("avx2")]] static uint32_t NonZero32(const uint8_t* p) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_setzero_si256())));
  }
  [[gnu::target("avx2")]] static uint64_t NonZero64(const uint8_t* p) {
    return uint64_t{NonZero32(p)} | uint64_t{NonZero32(p + 32)} << 32;
  }
};

// Bit j of words[j / 64] set for every non-zero slot j < n (n <= kMaxSlots,
// words holding (n + 63) / 64 entries). A run whose length is not a
// multiple of 16 ends with the 16 bytes before its end, so up to 15 bytes
// before `slots` are read (and dropped): the slots of a record always follow
// its 40-byte header.
template <class Slots>
[[gnu::always_inline]] inline void NonZeroWords(const uint8_t* slots, uint64_t n, uint64_t* words) {
  uint64_t j = 0;
  for (; j + 64 <= n; j += 64) words[j / 64] = Slots::NonZero64(slots + j);
  if (j == n) return;
  uint64_t last = 0;
  if (j + 32 <= n) {
    last = Slots::NonZero32(slots + j);
    j += 32;
  }
  if (j + 16 <= n) {
    last |= uint64_t{Slots::NonZero16(slots + j)} << (j % 64);
    j += 16;
  }
  if (j < n) last |= uint64_t{Slots::NonZero16(slots + n - 16) >> (16 - (n - j))} << (j % 64);
  words[n / 64] = last;
}

// The vector routes: `Slots` tells the bytes' non-zero bits.
template <class Slots>
[[gnu::always_inline]] inline RecordFields ReadFast(const uint8_t* header, bool extract, uint8_t level) {
  RecordFields f;
  uint64_t tail;  // bytes 32..39: control word (most significant byte first), GPI, flags
  std::memcpy(&tail, header + kControlWord, 8);
  f.iCmd = __builtin_bswap64(tail) >> 16;
  f.GPI = static_cast<uint8_t>(tail >> 48);
  f.Flags = static_cast<uint8_t>(tail >> 56);
  uint32_t time[2];
  std::memcpy(time, header + kMilliseconds, 8);
  f.TimeStamp = uint64_t{time[0]} * 1000000 + time[1];
  uint32_t rows32, slotCount;
  std::memcpy(&rows32, header + kRows, 4);
  std::memcpy(&slotCount, header + kSlotCount, 4);
  const uint16_t rows = static_cast<uint16_t>(rows32);
  const uint8_t columns = header[kColumns];
  const uint8_t* slots = header + kSlots;

  if (rows == 48 && columns == 2 && slotCount >= 96) {
    // The common shape: 96 slots in two words, 89 leading and 7 trailing.
    const uint64_t m0 = Slots::NonZero64(slots);
    const uint64_t m1 = Slots::NonZero32(slots + 64);
    constexpr uint64_t kLead1 = 0x01FFFFFF;  // slots 64..88
    // Slot j's change reaches the 89 - j leading levels from it on: odd for
    // even j; the start level counts 89 times.
    f.LeadHigh = static_cast<uint8_t>((level & 1) ^ Parity((m0 & 0x5555555555555555ull) ^ (m1 & kLead1 & 0x55555555)));
    const uint8_t middle = static_cast<uint8_t>(level ^ Parity(m0 ^ (m1 & kLead1)));
    // 7 trailing levels: odd ones for odd j.
    f.TrailHigh = static_cast<uint8_t>(middle ^ Parity(m1 & ~kLead1 & 0xAAAAAAAA));
    f.Level = static_cast<uint8_t>(middle ^ Parity(m1 & ~kLead1));
    if (extract) {
      // Column 0 = even slots; row 0 is the control word's bit 47.
      f.iCmd = ReverseBits(EvenBits(m0) | EvenBits(m1) << 32) >> 16;
    }
    return f;
  }

  const SlotCounts counts = CountsOf(rows, columns, slotCount);
  uint64_t words[(kMaxSlots + 63) / 64];
  NonZeroWords<Slots>(slots, counts.available, words);
  if (columns > 16) ClearWideColumns(words, columns, counts.available);
  const uint64_t leadData = std::min(counts.lead, counts.available);
  const uint64_t trailData = std::max(counts.available, counts.lead);
  uint8_t l = level;
  f.LeadHigh = RangeParity(words, 0, leadData, l);
  f.LeadHigh ^= l & ((counts.lead - leadData) & 1);  // the level holds over slots the record lacks
  f.TrailHigh = RangeParity(words, counts.lead, trailData, l);
  f.TrailHigh ^= l & ((counts.total - trailData) & 1);
  f.Level = l;
  if (extract) {
    uint64_t word = 0;
    for (uint64_t r = 0; r < 48; ++r) {
      const uint64_t s = r * columns;
      const uint64_t set = r < rows && s < counts.available ? (words[s / 64] >> (s % 64)) & 1 : 0;
      word = word << 1 | set;
    }
    f.iCmd = word;
  }
  return f;
}

struct Sse2Route {
  [[gnu::always_inline]] static RecordFields Read(const uint8_t* header, bool extract, uint8_t level) {
    return ReadFast<Sse2Slots>(header, extract, level);
  }
};

struct Avx2Route {
  // Called only where the processor has AVX2 (RouteAvailable). A loop for
  // AVX2 that runs it is made flat, so that it is inlined there too.
  [[gnu::target("avx2")]] static RecordFields Read(const uint8_t* header, bool extract, uint8_t level) {
    return ReadFast<Avx2Slots>(header, extract, level);
  }
};

#endif  // CORVALIS_ZEL_X86

struct ScalarRoute {
  static RecordFields Read(const uint8_t* header, bool extract, uint8_t level) {
    return ReadRecordFieldsScalar(header, extract, level);
  }
};

}  // namespace detail
}  // namespace corvalis::zel
