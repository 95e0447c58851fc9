// Which bit slots the streams of a stream-library set occupy, frame by frame,
// how many frames the stream library editor offers, the capacity of the
// stream under definition, and the frame navigation of the editor.
//
// The slot map is built for one frame at a time: the frame shown. A frame of
// the map equals that frame of the map that placing every stream from slot 0
// over all frames of the repeat period would give (interval numbers
// included), but nothing is allocated or walked by the period, so a long
// period never costs more than the frame itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/stream.h"

namespace corvalis {

// Most frames the editor offers, and most frames of a capacity count.
inline constexpr int64_t kMaxFramePeriod = 65536;

// Identifier that the stream under definition carries in its descriptors.
inline constexpr uint8_t kDumStreamID = 127;

// Span of a stream: after `frames` frames its sample intervals start again on
// the same slot numbers, and `blocks` intervals (data blocks) fit in them.
struct StreamSpan {
  int64_t blocks = 0;
  int64_t frames = 0;
};

// Span of an interval in a frame of `slotsPerFrame` bit slots. None when the
// frame has no slot or the interval is 0 or negative.
std::optional<StreamSpan> SpanOf(int64_t slotsPerFrame, int64_t interval);

// Repeat period of a set: the largest span in frames among its first
// iNumberOfStream streams, enabled or not; 1 without such a stream, never more
// than kMaxFramePeriod. Streams whose span cannot be formed add nothing.
int64_t FindMaxNbrFrames(const StreamCollection& set, int64_t rows, int64_t columns);

// Places `stream` into `frameWords`, the rows x columns slot descriptors of
// frame `frame` (0-based) of a slot map whose slot 0 is slot 0 of frame 0:
// rebuilds the stream's payload map first, then writes exactly the
// descriptors that Stream::BuildChannel over frames 0 to `frame` writes into
// that frame. `frameWords` must hold rows x columns words; nothing else is
// written. A negative frame, or rows or columns below 1, places nothing.
void PlaceStreamInFrame(Stream& stream, std::vector<uint32_t>& frameWords, int64_t rows, int64_t columns,
                        int64_t frame);

// The slot map of frame `frame` of the set: rows x columns descriptors, the
// enabled streams (Enable = 1) placed in ascending position, so that a later
// stream keeps a shared slot with the collision bit, then `dum` (the stream
// under definition, when given) last with the same rule. The payload maps of
// the placed streams are rebuilt. A frame outside 0 to period - 1 gives a
// map of free slots.
std::vector<uint32_t> BuildFrames(StreamCollection& set, int64_t rows, int64_t columns, int64_t frame,
                                  int64_t period, Stream* dum = nullptr);

// Capacity of the stream under definition alone (other streams never reduce
// it): `counts` holds, for each frame of its span (at most kMaxFramePeriod),
// the number of slots it occupies in that frame, flow-control slots included;
// `value` is min + 65,536 x max of the counts, kept to 32 bits. A stream
// without a span (no slot per frame, interval 0 or negative) gives no count
// and value 0. The payload map of `dum` is rebuilt.
struct DumCapacity {
  std::vector<uint16_t> counts;
  uint32_t value = 0;
};
DumCapacity GetDumCapacity(Stream& dum, int64_t rows, int64_t columns);

// ---- Frame navigation ----

// "Frame " frame + 1 "/" period.
std::string FrameCounterText(int64_t frameID, int64_t period);

// What the frame scroll bar and its counter show after the repeat period was
// found. With a period above 1 both are shown: the frame shown stays unless it
// lies beyond the period, when it becomes the first (`frameReset`); the scroll
// bar's value is the frame shown and its maximum period - 1, and the counter
// names the frame shown. With a period of 1 both are hidden, the frame shown
// becomes the first and the counter keeps its old text (`counterText` empty).
struct FrameNavigation {
  bool shown = false;
  int64_t frameID = 0;
  bool frameReset = false;
  int64_t scrollValue = 0;
  int64_t scrollMaximum = 0;
  std::string counterText;
};
FrameNavigation NavigationRefresh(int64_t period, int64_t frameID);

// Vertical offset of the frame picture for a value of its scroll bar.
inline int64_t YScrollFor(int64_t scrollValue) { return -scrollValue; }

}  // namespace corvalis
