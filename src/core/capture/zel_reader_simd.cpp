/*
 * Turns one capture record into its fields, by a plain slot walk or a vector route that
 * ReadRecordFields picks per call. No state is kept between calls: the line level comes in as an
 * argument and goes out in the result. Parity is therefore right only if records are read in
 * capture order, each at the level the last one left.
 */
#include "core/capture/zel_reader_simd.h"

namespace corvalis::zel {

RecordFields ReadRecordFieldsScalar(const uint8_t* header, bool extract, uint8_t level) {
  RecordFields f;
  f.GPI = header[kGPI];
  f.Flags = header[kAnalyserFlags];
  // Widened first, since from 4,295 ms on the product overflows 32 bits.
  f.TimeStamp = uint64_t{U32(header + kMilliseconds)} * 1000000 + U32(header + kNanoseconds);
  const uint16_t rows = static_cast<uint16_t>(U32(header + kRows));
  const uint8_t columns = header[kColumns];
  const detail::SlotCounts counts = detail::CountsOf(rows, columns, U32(header + kSlotCount));
  const uint8_t* slots = header + kSlots;
  if (extract) {
    for (uint64_t r = 0; r < 48; ++r) {
      const uint64_t s = r * columns;
      const bool set = r < rows && s < counts.available && slots[s] != 0;
      // Shifts for an absent row too, keeping row 0 in bit 47: 40 rows leave bits 7..0 at 0.
      f.iCmd = f.iCmd << 1 | (set ? 1 : 0);
    }
  } else {
    f.iCmd = ControlWord(header);
  }
  // The line slot by slot.
  uint8_t l = level;
  // Each part keeps only whether its number of high slots is odd: from level 0, lead slots 1, 0, 1
  // give levels 1, 1, 0, so LeadHigh is 0.
  for (uint64_t s = 0; s < counts.total; ++s) {
    const bool change = s < counts.available && s % columns < 16 && slots[s] != 0;
    l ^= change ? 1 : 0;
    (s < counts.lead ? f.LeadHigh : f.TrailHigh) ^= l;
  }
  f.Level = l;
  return f;
}

namespace {

// The processor's features, as the run-time library found them at start-up.
RecordRoute ChooseRoute() {
#if defined(CORVALIS_ZEL_X86)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? RecordRoute::kAvx2 : RecordRoute::kSse2;
#else
  return RecordRoute::kScalar;
#endif
}

#if defined(CORVALIS_ZEL_X86)
[[gnu::target("avx2")]] RecordFields ReadAvx2(const uint8_t* header, bool extract, uint8_t level) {
  return detail::Avx2Route::Read(header, extract, level);
}
#endif

}  // namespace

bool RouteAvailable(RecordRoute route) {
  switch (route) {
    case RecordRoute::kScalar:
      return true;
    case RecordRoute::kSse2:
#if defined(CORVALIS_ZEL_X86)
      return true;
#else
      return false;
#endif
    case RecordRoute::kAvx2:
      return BestRoute() == RecordRoute::kAvx2;
  }
  return false;
}

RecordRoute BestRoute() { return ChooseRoute(); }

RecordFields ReadRecordFields(RecordRoute route, const uint8_t* header, bool extract, uint8_t level) {
#if defined(CORVALIS_ZEL_X86)
  if (route == RecordRoute::kAvx2 && RouteAvailable(route)) return ReadAvx2(header, extract, level);
  // Also takes an AVX2 request that the processor cannot serve.
  if (route != RecordRoute::kScalar) return detail::Sse2Route::Read(header, extract, level);
#endif
  return ReadRecordFieldsScalar(header, extract, level);
}

}  // namespace corvalis::zel
