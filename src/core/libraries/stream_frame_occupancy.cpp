/*
 * Works out which bit slots of a frame each stream occupies, and derives from the same arithmetic
 * the repeat period, the capacity counts and the editor's frame navigation. Slots are numbered
 * continuously over all frames, and a sample interval starts at each multiple of its length.
 * SubFrame counts a stream's usable slots in any slot range by formula, which lets
 * PlaceStreamInFrame enter a frame directly and GetDumCapacity count without walking slots. Both
 * rebuild the stream's payload map before they read it.
 */
#include "core/libraries/stream_frame_occupancy.h"

#include <algorithm>
#include <limits>

#include "core/model/module1.h"

namespace corvalis {

namespace {

namespace sd = slot_descriptor;

constexpr int64_t kLastMapIndex = static_cast<int64_t>(Stream::kBitMapEntries) - 1;

// Slots per frame; 0 when the shape has no slot or the product would not fit.
int64_t SlotsPerFrame(int64_t rows, int64_t columns) {
  if (rows <= 0 || columns <= 0) return 0;
  int64_t slots = 0;
  // The builtin returns true when the product overflows, and such a shape is then treated like one
  // without slots.
  if (__builtin_mul_overflow(rows, columns, &slots)) return 0;
  return slots;
}

// The sub-frame columns of a stream within a frame of `columns` columns:
// the slots n with first <= n mod columns <= last.
struct SubFrame {
  int64_t columns = 0;
  int64_t first = 0;
  int64_t last = -1;

  // The stream's bounds are cut to the frame: a negative start becomes 0 and a stop beyond the
  // last column becomes that column. A start after the stop leaves the sub-frame empty.
  SubFrame(const Stream& stream, int64_t frameColumns)
      : columns(frameColumns),
        first(std::max<int64_t>(stream.iHStart, 0)),
        last(std::min<int64_t>(stream.iHStop, frameColumns - 1)) {}

  bool Empty() const { return first > last; }
  int64_t Width() const { return Empty() ? 0 : last - first + 1; }

  // Sub-frame slots among slots 0 to x - 1 (x >= 0).
  int64_t Before(int64_t x) const {
    const int64_t w = Width();
    // Whole rows times the width, plus the part of the last row. With 10 columns and a sub-frame
    // of columns 2 to 5, Before(13) is 1 * 4 + 1 = 5: slots 2 to 5 and slot 12. `columns` must not
    // be 0; callers make sure of it by their slot or span check.
    return (x / columns) * w + std::clamp<int64_t>(x % columns - first, 0, w);
  }
  // Sub-frame slots among slots a to b - 1 (0 <= a <= b).
  int64_t Between(int64_t a, int64_t b) const { return Before(b) - Before(a); }
};

// Magnitude of a sample interval: a slot starts an interval when its number is
// a multiple of the interval, whatever its sign; 0 makes every slot one.
uint64_t IntervalMagnitude(int64_t interval) {
  // Negated as unsigned, because the lowest int64_t has no positive counterpart and a signed
  // negation of it would overflow.
  return interval < 0 ? ~static_cast<uint64_t>(interval) + 1 : static_cast<uint64_t>(interval);
}

uint32_t Descriptor(const Stream& stream, int64_t index, uint8_t code, uint32_t previous, uint64_t interval) {
  // Neighbouring payload entries with the same code form one run. For codes A, A, B the first
  // entry gets the first bit, the second the last bit and the third the first bit again. Entry 0
  // has no predecessor and so starts a run.
  const bool first = (index == 0) || stream.MapAt(index - 1) != code;
  const bool last = (index < kLastMapIndex) && stream.MapAt(index + 1) != code;
  // A word already in the slot sets the collision bit, and the rest of the new descriptor replaces
  // it. The interval number keeps its low 16 bits, so interval 65536 is stored as 0.
  return (static_cast<uint32_t>(code) & sd::kCodeMask) | (first ? sd::kFirst : 0u) | (last ? sd::kLast : 0u) |
         ((static_cast<uint32_t>(stream.ID) & sd::kIdMask) << sd::kIdShift) |
         (previous != 0 ? sd::kCollision : 0u) | (static_cast<uint32_t>(interval & 0xFFFFu) << sd::kWindowShift);
}

}  // namespace

std::optional<StreamSpan> SpanOf(int64_t slotsPerFrame, int64_t interval) {
  if (slotsPerFrame <= 0 || interval <= 0) return std::nullopt;
  const int64_t g = Module1Module::PGCD(slotsPerFrame, interval);
  if (g <= 0) return std::nullopt;
  // Both numbers divided by their common divisor: 96 slots and an interval of 64 share 32, which
  // gives 3 blocks in 2 frames, as 3 * 64 = 2 * 96.
  return StreamSpan{slotsPerFrame / g, interval / g};
}

int64_t FindMaxNbrFrames(const StreamCollection& set, int64_t rows, int64_t columns) {
  const int64_t slots = SlotsPerFrame(rows, columns);
  int64_t period = 1;
  // iNumberOfStream may differ from the vector's length; the smaller one keeps the index within
  // the vector.
  const auto count = std::min<int64_t>(set.iNumberOfStream, static_cast<int64_t>(set.DataStream.size()));
  for (int64_t k = 0; k < count; ++k) {
    const auto& stream = set.DataStream[static_cast<std::size_t>(k)];
    if (!stream) continue;
    const auto span = SpanOf(slots, stream->iSampleInterval);
    if (span && span->frames > period) period = span->frames;
  }
  return std::min(period, kMaxFramePeriod);
}

void PlaceStreamInFrame(Stream& stream, std::vector<uint32_t>& frameWords, int64_t rows, int64_t columns,
                        int64_t frame) {
  stream.BuildPayloadDataBlock();
  const int64_t slots = SlotsPerFrame(rows, columns);
  // The last test makes sure that frame * slots below cannot overflow.
  if (slots == 0 || frame < 0 || frame > std::numeric_limits<int64_t>::max() / slots) return;
  if (static_cast<int64_t>(frameWords.size()) < slots) return;
  const SubFrame sub(stream, columns);
  if (sub.Empty()) return;

  const int64_t start = frame * slots;  // number of the frame's first slot
  const uint64_t magnitude = IntervalMagnitude(stream.iSampleInterval);
  const int64_t skip = std::max<int64_t>(stream.iBlockOffset, 0);

  // State of the placement as it enters the frame: the interval the first
  // slot lies in, the offset slots still to skip, the payload index reached,
  // and the slots left before the next interval starts (0: this slot).
  uint64_t interval = 0;
  int64_t offset = 0;
  int64_t index = 0;
  uint64_t untilNext = 0;
  if (magnitude != 0) {
    interval = static_cast<uint64_t>(start) / magnitude;
    const auto intervalStart = static_cast<int64_t>(interval * magnitude);
    // Sub-frame slots that this interval has used up in earlier frames. They are charged to the
    // offset first and then to the payload: with an offset of 3, done = 2 leaves 1 slot to skip at
    // index 0, and done = 5 leaves none and index 2.
    const int64_t done = sub.Between(intervalStart, start);
    offset = std::max<int64_t>(skip - done, 0);
    index = std::max<int64_t>(done - skip, 0);
    const auto into = static_cast<uint64_t>(start - intervalStart);
    // With 96 slots, an interval of 64 and frame 1, start is 96: interval 1 began at slot 64, so
    // 32 slots remain until the next.
    untilNext = (into == 0) ? 0 : magnitude - into;
  }

  std::size_t at = 0;
  for (int64_t row = 0; row < rows; ++row) {
    for (int64_t column = 0; column < columns; ++column, ++at) {
      // A new interval starts at this slot, so offset and payload begin anew. With a magnitude of
      // 0 the countdown stays 0 and this happens at every slot.
      if (untilNext == 0) {
        offset = skip;
        index = 0;
        interval = (magnitude == 0) ? static_cast<uint64_t>(start) + at
                                    : (static_cast<uint64_t>(start) + at) / magnitude;
        untilNext = magnitude;
      }
      // Counted before the sub-frame test, because an interval's length covers all slots while
      // offset and payload use sub-frame slots alone.
      if (untilNext > 0) --untilNext;
      if (column < sub.first || column > sub.last) continue;
      if (offset > 0) {
        --offset;
        continue;
      }
      const uint8_t code = stream.MapAt(index);
      // An empty entry leaves the slot to other streams but still uses up its payload position,
      // hence the increment outside this branch.
      if (code != kPayloadEmpty) {
        uint32_t& word = frameWords[at];
        word = Descriptor(stream, index, code, word, interval);
      }
      ++index;
    }
  }
}

std::vector<uint32_t> BuildFrames(StreamCollection& set, int64_t rows, int64_t columns, int64_t frame,
                                  int64_t period, Stream* dum) {
  const int64_t slots = SlotsPerFrame(rows, columns);
  std::vector<uint32_t> words(static_cast<std::size_t>(slots), 0);
  if (frame < 0 || frame >= period) return words;
  for (const auto& stream : set.DataStream) {
    if (stream && stream->Enable == 1) PlaceStreamInFrame(*stream, words, rows, columns, frame);
  }
  // Placed without a look at Enable, unlike the streams of the set.
  if (dum != nullptr) PlaceStreamInFrame(*dum, words, rows, columns, frame);
  return words;
}

DumCapacity GetDumCapacity(Stream& dum, int64_t rows, int64_t columns) {
  DumCapacity capacity;
  dum.BuildPayloadDataBlock();
  const int64_t slots = SlotsPerFrame(rows, columns);
  const auto span = SpanOf(slots, dum.iSampleInterval);
  if (!span) return capacity;
  const int64_t frames = std::min(span->frames, kMaxFramePeriod);
  capacity.counts.assign(static_cast<std::size_t>(frames), 0);

  const SubFrame sub(dum, columns);
  const int64_t interval = dum.iSampleInterval;
  const int64_t skip = std::max<int64_t>(dum.iBlockOffset, 0);
  // occupied[x]: occupied payload entries among entries 0 to x - 1.
  const auto mapSize = static_cast<int64_t>(dum.iBitMap.size());
  // One element more than the map, so that the total up to its end can be read as well. The
  // difference of two elements then gives the occupied entries of a range without a loop.
  std::vector<uint32_t> occupied(static_cast<std::size_t>(mapSize) + 1, 0);
  for (int64_t x = 0; x < mapSize; ++x) {
    occupied[static_cast<std::size_t>(x) + 1] = occupied[static_cast<std::size_t>(x)] + (dum.MapAt(x) != 0 ? 1 : 0);
  }
  auto occupiedBefore = [&](int64_t x) -> int64_t {
    // The clamp covers slots still inside the offset, where x is negative, and slots beyond the
    // end of the map; neither adds an entry.
    return occupied[static_cast<std::size_t>(std::clamp<int64_t>(x, 0, mapSize))];
  };

  // Starts at the highest count a frame can reach. A valid span has at least one frame, so the
  // loop replaces it.
  int64_t least = slots;
  int64_t most = 0;
  for (int64_t k = 0; k < frames; ++k) {
    int64_t count = 0;
    if (!sub.Empty()) {
      // Each interval that meets the frame fills its sub-frame slots, after
      // the offset, with payload entries from 0 on.
      const int64_t begin = k * slots;
      const int64_t end = begin + slots;
      // Starts with the interval that contains the frame's first slot, which may have begun in an
      // earlier frame. For 96 slots, an interval of 64 and k = 1, b runs over 1 and 2.
      for (int64_t b = begin / interval; b * interval < end; ++b) {
        const int64_t intervalStart = b * interval;
        const int64_t from = sub.Between(intervalStart, std::max(begin, intervalStart));
        const int64_t to = sub.Between(intervalStart, std::min(end, intervalStart + interval));
        // With an offset of 2, from = 0 and to = 6, this counts the occupied ones among entries 0
        // to 3.
        count += occupiedBefore(to - skip) - occupiedBefore(from - skip);
      }
    }
    capacity.counts[static_cast<std::size_t>(k)] = static_cast<uint16_t>(count);
    least = std::min(least, count);
    most = std::max(most, count);
  }
  // Smallest count in the low half, largest in the high half: 10 and 12 give 10 + 786432 = 786442.
  capacity.value = static_cast<uint32_t>(static_cast<uint64_t>(least) + 65536u * static_cast<uint64_t>(most));
  return capacity;
}

std::string FrameCounterText(int64_t frameID, int64_t period) {
  return "Frame " + std::to_string(frameID + 1) + "/" + std::to_string(period);
}

FrameNavigation NavigationRefresh(int64_t period, int64_t frameID) {
  FrameNavigation navigation;
  if (period > 1) {
    navigation.shown = true;
    navigation.frameID = frameID;
    // Frame numbers start at 0: with a period of 4, frame 3 stays and reads "Frame 4/4", while
    // frame 5 becomes 0 and reads "Frame 1/4". Scroll value and counter are set after this so that
    // they follow the correction.
    if (frameID > period - 1) {
      navigation.frameID = 0;
      navigation.frameReset = true;
    }
    navigation.scrollValue = navigation.frameID;
    navigation.scrollMaximum = period - 1;
    navigation.counterText = FrameCounterText(navigation.frameID, period);
  } else {
    navigation.frameID = 0;
    // Reported as a reset only when the frame shown really changes.
    navigation.frameReset = frameID != 0;
  }
  return navigation;
}

}  // namespace corvalis
