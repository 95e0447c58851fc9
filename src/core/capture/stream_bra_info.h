// What a captured or hand-made stream offers as a BRA stream: its slot
// counts per frame of the repeat period, its net BRA bandwidth and the size
// of the block one frame carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/frame_store.h"
#include "core/model/stream.h"

namespace corvalis {

inline constexpr const char* kNotUsableForBra = "Not usable for BRA !!!";
// L_BRACapacity when the stream has no repeat period (no frame shape, or an
// interval below 1), and when its pattern is longer than the bound below.
inline constexpr const char* kBraNoPeriodText = "no repeat period";
inline constexpr const char* kBraPatternTooLongText = "pattern too long";

// The repeat period of a stream's slot pattern in frames: interval /
// gcd(slots per frame, interval). 0 when there is none (a frame of no slot,
// or an interval below 1).
int64_t PatternFrames(int64_t slotsPerFrame, int64_t interval);

// Whether a pattern of that many frames of `slotsPerFrame` slots stays within
// the bound the captured streams keep (65,535 frames, 4,194,304 slots).
bool PatternFits(int64_t frames, int64_t slotsPerFrame);

// The slot counts of a stream over its repeat period, measured on its own
// frame shape (iFrameRows x iFrameCols) and interval. `counts` holds one entry
// per frame of the period (the slots the stream occupies there, as
// Stream::BuildChannel lays it out); `value` is max x 65,536 + min, kept to
// 32 bits, where min starts from the slots of one frame. No counts and value
// 0 when the stream has no repeat period or its pattern passes the bound
// (`tooLong`): nothing the size of the pattern is allocated then. The
// stream is not changed. The counts go back to the caller: nothing shared
// is written.
struct CapturedCapacity {
  std::vector<uint16_t> counts;
  uint32_t value = 0;
  bool tooLong = false;
};
CapturedCapacity GetCapacity(const Stream& stream);

// The two read-outs of the BRA display.
struct CapturedBraInfo {
  std::string SampleRate;  // L_SampleRate: "<rate> kBps" or kNotUsableForBra
  std::string Capacity;    // L_BRACapacity: "a to b bytes" or "n bytes (m Data bytes)"
  bool operator==(const CapturedBraInfo&) const = default;
};

// The read-outs for measured counts: avg = sum of whole bytes per frame /
// frames - 10; below 1 "Not usable for BRA !!!", else (2 x frequency) /
// (rows x columns) x avg / 1000 " kBps". Without counts: "Not usable for
// BRA !!!" beside kBraNoPeriodText or kBraPatternTooLongText.
CapturedBraInfo BraInfoOf(const CapturedCapacity& capacity, uint32_t busFrequency, uint16_t rows, uint8_t columns);

// ShowBRAInfo: the read-outs of a stream, its rate from the bus frequency of
// its start frame. None when the start frame is not a frame of `frames`.
std::optional<CapturedBraInfo> ShowBRAInfo(const Stream& stream, const FrameStore& frames);

}  // namespace corvalis
