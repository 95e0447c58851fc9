/*
 * Works out how many bytes per frame a stream's slots can carry and words the result for display.
 * ShowBRAInfo drives it: GetCapacity finds the repeat period, refuses patterns that are too long
 * and measures the rest, then BraInfoOf turns the counts into a rate and a block size. Empty
 * counts are the signal between the two that nothing was measured, with tooLong telling the
 * reason.
 */
#include "core/capture/stream_bra_info.h"

#include <algorithm>

#include "core/capture/capture_streams.h"
#include "core/capture/stream_capacity.h"
#include "core/model/module1.h"
#include "core/model/rate_text.h"
#include "core/model/text.h"

namespace corvalis {

int64_t PatternFrames(int64_t slotsPerFrame, int64_t interval) {
  if (slotsPerFrame < 1 || interval < 1) return 0;
  // With 96 slots per frame and an interval of 64 the divisor is 32, so the pattern repeats after
  // 64 / 32 = 2 frames.
  const int64_t g = Module1Module::PGCD(slotsPerFrame, interval);
  return g > 0 ? interval / g : 0;
}

bool PatternFits(int64_t frames, int64_t slotsPerFrame) {
  if (frames < 1 || slotsPerFrame < 1) return false;
  // Bounding the frames before multiplying keeps the product within 64 bits for slot counts of up
  // to 32 bits.
  if (frames > static_cast<int64_t>(CaptureStreamState::kMaxPatternFrames)) return false;
  return frames * slotsPerFrame <= static_cast<int64_t>(CaptureStreamState::kMaxPatternSlots);
}

CapturedCapacity GetCapacity(const Stream& stream) {
  CapturedCapacity capacity;
  const int64_t slots = int64_t{stream.iFrameRows} * int64_t{stream.iFrameCols};
  const int64_t frames = PatternFrames(slots, stream.iSampleInterval);
  if (frames == 0) return capacity;
  if (!PatternFits(frames, slots)) {
    capacity.tooLong = true;
    return capacity;
  }
  capacity.counts = CapturedStreamCapacity(stream);
  int64_t least = slots;
  int64_t most = 0;
  for (const uint16_t count : capacity.counts) {
    most = std::max<int64_t>(most, count);
    least = std::min<int64_t>(least, count);
  }
  // Counts of 80 and 64 pack to 80 * 65,536 + 64 = 5,242,944; BraInfoOf takes the two halves apart
  // again.
  capacity.value = static_cast<uint32_t>(static_cast<uint64_t>(most) * 65536u + static_cast<uint64_t>(least));
  return capacity;
}

CapturedBraInfo BraInfoOf(const CapturedCapacity& capacity, uint32_t busFrequency, uint16_t rows, uint8_t columns) {
  CapturedBraInfo info;
  if (capacity.counts.empty()) {
    info.SampleRate = kNotUsableForBra;
    info.Capacity = capacity.tooLong ? kBraPatternTooLongText : kBraNoPeriodText;
    return info;
  }
  int64_t sum = 0;
  for (const uint16_t count : capacity.counts) sum += count / 8;
  // Each count is cut to whole bytes before summing, and 10 bytes per frame are taken off the
  // average: counts of 160 and 176 give 20 and 22 bytes, an average of 21, so avg is 11.
  const double avg = static_cast<double>(sum) / static_cast<double>(capacity.counts.size()) - 10.0;
  const uint16_t minBytes = static_cast<uint16_t>((capacity.value & 0xFFFFu) / 8u);
  const uint16_t maxBytes = static_cast<uint16_t>(((capacity.value & 0xFFFF0000u) / 65536u) / 8u);
  if (avg < 1.0) {
    info.SampleRate = kNotUsableForBra;
  } else {
    // The frame's slots as a 16-bit product; a product that wraps to 0
    // counts in full rather than dividing by zero.
    const uint32_t full = uint32_t{rows} * uint32_t{columns};
    const uint32_t slots = static_cast<uint16_t>(full) != 0 ? static_cast<uint16_t>(full) : full;
    const int64_t twice = int64_t{2} * int64_t{busFrequency};
    const double rate = static_cast<double>(twice) / static_cast<double>(slots) * avg / 1000.0;
    info.SampleRate = RateText(rate) + " kBps";
  }
  if (minBytes != maxBytes) {
    info.Capacity = std::to_string(minBytes) + " to " + std::to_string(maxBytes) + " bytes";
  } else {
    info.Capacity = std::to_string(maxBytes) + " bytes (" + std::to_string(int64_t{maxBytes} - 10) + " Data bytes)";
  }
  return info;
}

std::optional<CapturedBraInfo> ShowBRAInfo(const Stream& stream, const FrameStore& frames) {
  // BusFrequency below is asked for this frame, so a start frame outside the store has to be
  // turned away first.
  if (stream.iStartFrame >= frames.CompleteCount()) return std::nullopt;
  return BraInfoOf(GetCapacity(stream), frames.BusFrequency(stream.iStartFrame), stream.iFrameRows,
                   stream.iFrameCols);
}

}  // namespace corvalis
