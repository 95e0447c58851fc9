// The frame picture of the "Frame Content" page as paint lists: the empty
// grid of a frame shape (DrawFrame), the captured bit values written into it
// (DrawFrameBits), and the frame view refresh that composes the three
// pictures pFrameSlots, pFrameChannels and pFrame of one frame.
//
// The window keeps the pictures: pFrameSlots is Slots painted from scratch,
// pFrameChannels a copy of it with Channels painted over, pFrame a copy of
// that with Bits painted over; the canvas draws pFrame at (0, YScroll).
#pragma once

#include <cstdint>

#include "core/capture/frame_store.h"
#include "core/capture/frame_view_geometry.h"
#include "core/capture/frame_view_owners.h"
#include "core/capture/parser_state.h"

namespace corvalis {

// The empty grid of a rows x columns frame (at most frame_view::kMaxRows x
// kMaxColumns drawn), with row marks and numbers every five rows and, when
// ssp > 0, the SSP marker. Sets HSize and flgFrameScrollable of `state`;
// the scroll bar ScrollFrame takes frame_view::ScrollMaximum(Height, canvas
// height) and page step 17.
FrameGridPicture DrawFrame(ZelParserState& state, CanvasSize canvas, int64_t rows, int64_t columns, int64_t ssp);

// The shape of the empty grid shown when there is no frame to show, or when
// the capture file no longer holds the frame's record.
inline constexpr int64_t kEmptyFrameRows = 48;
inline constexpr int64_t kEmptyFrameColumns = 2;

// The digits of frame `content` (index `frameIndex`) over a picture
// `pictureWidth` wide: "0" or "1" in bold in every slot, white in the
// control-word column, black in a data slot (grey where iShowMask is 0
// while the block highlight is active), and red for a 1 in a data slot that
// no stream owns (iBitUsage 0, or outside the maps).
PaintList DrawFrameBits(const ZelParserState& state, const FrameContent& content, int64_t frameIndex,
                        int64_t pictureWidth);

// The three paint lists of one frame view refresh.
struct FrameViewPictures {
  FrameGridPicture Slots;   // pFrameSlots
  PaintList Channels;   // painted over a copy of Slots: pFrameChannels
  PaintList Bits;       // painted over a copy of that: pFrame
  bool Shown = false;   // false: the empty 48 x 2 grid (no frame to show)
  // The frame is iFrameID now, but the capture file no longer holds its
  // record (it has been shortened since the load): the empty grid, no digits.
  bool FileShortened = false;
};

// Steps 1 to 4 of the frame view refresh for `frame`: iFrameID := frame, then
// DrawFrame, DrawChannels and DrawFrameBits. The window then shows pFrame
// and, except on a resize, fills the information panel (FrameInfoFor). A
// capture without frames, or a frame outside it, gives the empty 48 x 2 grid
// without digits and leaves iFrameID and the maps as they are. A frame whose
// record the capture file no longer holds gives the same empty grid, with
// iFrameID := frame and empty maps (FileShortened).
FrameViewPictures RefreshFrameView(ZelParserState& state, SspIndex& index, CanvasSize canvas, uint32_t frame);

// The window was resized: the pictures of iFrameID drawn anew for the canvas
// (the empty 48 x 2 grid without frames) and YScroll := 0. The scroll bar
// takes frame_view::ScrollMaximum(Slots.Height, canvas height), page step 17;
// the information panel keeps its texts.
FrameViewPictures ResizeFrameView(ZelParserState& state, SspIndex& index, CanvasSize canvas);

}  // namespace corvalis
