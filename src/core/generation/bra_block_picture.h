// The pictures of the BRA Blocks page as plain values: the frame grid of the
// BRA stream's frame shape, the stream's slots in the frame that a block
// travels in, and the block's bits written into those slots, with the
// scrolling of the picture. Geometry: row pitch 17, cells 15 high, slot
// pitch H = (canvas width - 76) / 16; the bit of row r, column c is written
// at (H x c + 23, 17 x r + 22).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/generation/bra_block_page.h"
#include "core/libraries/stream_frame_picture.h"

namespace corvalis {

struct BRABlock;
struct Module1Module;

// Frame of the repeating slot pattern that block `block` travels in:
// block mod maxNbFrames; 0 when maxNbFrames is 0 or below.
int64_t BlockFrame(int64_t block, int64_t maxNbFrames);

// The page's stream placed in the frame of block `block`: iFrameRows x
// iFrameCols slot descriptors, equal to that frame of the stream's pattern
// over its repeat period, built for this frame alone. Empty when the page has
// no stream (iSet or iStream negative, or the stream is gone) or the frame
// shape has no slot. The stream's payload map is rebuilt.
std::vector<uint32_t> BlockFrameSlots(const BraBlockPage& page, Module1Module& module1, int64_t block);

// The frame grid picture of the current frame shape for a canvas of that
// size, and the picture scroll bar: always shown, maximum picture height -
// canvas height, page step 17.
struct BraFramePicture {
  FramePicture grid;
  int64_t scrollMaximum = 0;
  int64_t scrollPageStep = 17;
};
// Sets the page's HSize and flgFrameScrollable (1 when the picture is taller
// than the canvas).
BraFramePicture DrawBRAFrame(BraBlockPage& page, const Module1Module& module1, int64_t canvasWidth,
                             int64_t canvasHeight);

// The stream's slots of one frame (`frameSlots` from BlockFrameSlots) over
// the grid: each filled in the stream's colour, an opening bracket on a slot
// that starts a channel's run and a closing one on a slot that ends it, in
// the colour darkened by 1.1, 1.2 and 1.3. Nothing without a stream.
std::vector<PaintOp> DrawBRAChannel(const BraBlockPage& page, const Module1Module& module1,
                                    const std::vector<uint32_t>& frameSlots, int64_t hSize);

// Field of bit position p of a block of n = 8 x N data bits.
BraField FieldAt(int64_t p, int64_t n);

// One bit written into a slot.
struct BraBitText {
  int64_t row = 0;
  int64_t column = 0;
  int64_t position = 0;  // in the block's bit sequence
  BraField field = BraField::kHeaderType;
  unsigned value = 0;
  bool bold = false;
  uint32_t colour = kBraGrey;
  int64_t x = 0;  // left end of the text
  int64_t y = 0;  // baseline
  std::string Text() const { return value != 0 ? "1" : "0"; }
};

// The bits of block `block` of module1.BRABlocks written into the stream's
// slots of its frame (`frameSlots`), in the order they travel: bold in the
// field's colour when the field's flag is on, else regular grey. A block
// whose header type is not 3 writes only its two type bits; bits past the
// frame's last slot of the stream are not written. Nothing without a stream
// or for an index outside the blocks.
std::vector<BraBitText> DrawBRAValue(const BraBlockPage& page, const Module1Module& module1,
                                     const std::vector<uint32_t>& frameSlots, int64_t block, int64_t hSize);

// The picture scroll bar moved: YScroll := - value.
void ScrollFrameTo(BraBlockPage& page, int64_t value);

// The mouse wheel over the canvas, only when the picture scrolls: YScroll +
// deltaY, at most 0 and at least canvas height - picture height. Returns
// whether it scrolled (then the scroll bar's value is - YScroll).
bool WheelOverFrame(BraBlockPage& page, int64_t deltaY, int64_t pictureHeight, int64_t canvasHeight);

}  // namespace corvalis
