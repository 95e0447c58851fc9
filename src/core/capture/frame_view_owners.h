// Who owns the data slots of the frame shown: the captured streams laid over
// one frame, the slot-owner maps (iBitUsage, iBitOwner, iShowMask) and the
// paint steps that colour the owned slots, with the block highlight of the
// data stream viewer. Also the lookup of a device's last stream
// synchronisation point, through an index built once per capture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/capture/frame_view_geometry.h"
#include "core/capture/parser_state.h"

namespace corvalis {

// The SSP frames of a capture (ZelCapture::SSPFrames with their SSP words),
// arranged so that the last frame at or before a given one that carries a
// given device's bit is found without walking back frame by frame. Built
// once per capture; EnsureSspIndex rebuilds it when it was built for another
// capture or the capture's SSP list has changed since.
struct SspIndex {
  std::weak_ptr<const ZelCapture> Source;
  size_t SourceCount = 0;         // SSPFrames.size() when built
  uint64_t SourceFrames = 0;      // Frames.Size() when built
  std::vector<uint32_t> Frames;   // the SSP frames, increasing
  std::vector<uint16_t> Tree;     // OR of the SSP words over ranges of Frames
  size_t Leaves = 0;
};

SspIndex BuildSspIndex(const std::shared_ptr<const ZelCapture>& capture);
void EnsureSspIndex(SspIndex& index, const std::shared_ptr<const ZelCapture>& capture);

// The largest frame f with lower <= f <= start whose SSP word has bit `bit`
// set, or `lower` when there is none (also when start < lower, and for a bit
// above 15).
int32_t GetSSPFrame(const SspIndex& index, uint8_t bit, uint32_t lower, uint32_t start);

// The owner code of a slot: device address in bits 0 to 3, data-port number
// in bits 4 to 7, stream index in its port in bits 8 to 15.
uint16_t OwnerCode(uint8_t address, uint8_t port, int64_t streamIndex);

// The bracket colour of a slot colour: red / 1.2, green / 1.3, blue / 1.3,
// truncated.
uint32_t MarkColor(uint32_t slotColor);

// Whether the block highlight of the data stream viewer is active for
// `frame`: flgShowBlockInFrame is 1 and iShowFrameID <= frame <=
// iShowEndFrameID.
bool BlockHighlightActive(const ZelParserState& state, int64_t frame);

// Lays the enabled captured streams active in `frame` over it: sizes the maps
// iBitUsage, iBitOwner (eight entries a slot) and iShowMask of `state` to the
// frame's shape (at most frame_view::kMaxRows x kMaxColumns), clears them,
// records every owner in walk order (device, port, stream, each from index
// 0; at most seven a slot), sets HSize from `pictureWidth`, and returns the
// paint steps that colour the owned slots over the empty grid: fill (dimmed
// with transparency 196 outside the highlighted block while the highlight is
// active), left and right bracket, red frame of a shared slot.
// A slot outside the shown frame's shape or a descriptor index past the
// stream's iFrameBits is skipped and the walk goes on. A frame outside the
// capture gives no steps and leaves the maps as they were; a frame whose
// record the capture file no longer holds (shortened since the load) gives
// no steps and empty maps.
PaintList DrawChannels(ZelParserState& state, SspIndex& index, int64_t pictureWidth, uint32_t frame);

}  // namespace corvalis
