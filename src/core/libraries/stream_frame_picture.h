// The frame picture of the stream library editor as plain values: the grid of
// bit slots of one frame, the occupied slots over it, their colours and
// coordinates, the vertical scroll bar and the mouse wheel. The window only
// paints the operations returned here, in their order. The grid and slot
// layers take their pitch, cell height and mark shade as a style, so the BRA
// Blocks page draws its frame with the same functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/libraries/paint_op.h"
#include "core/model/stream.h"

namespace corvalis {

// Row pitch, cell height, baseline of the row numbers below a row's top
// pitch line, and the divisors of red, green and blue that shade the bracket
// marks of a slot's colour.
struct GridStyle {
  int64_t rowPitch = 13;
  int64_t cellHeight = 11;
  int64_t numberBaseline = 20;
  std::array<double, 3> markDivisor{1.4, 1.4, 1.4};
};
// The stream library editor's frame.
inline constexpr GridStyle kStreamEditorGrid{13, 11, 20, {1.4, 1.4, 1.4}};
// The frame of the BRA Blocks page.
inline constexpr GridStyle kBraPageGrid{17, 15, 21, {1.1, 1.2, 1.3}};

// Colours as 0xRRGGBB.
namespace frame_colour {
inline constexpr uint32_t kBackground = 0xEFEFEF;
inline constexpr uint32_t kSyncControlWord = 0x00BF00;  // column 0 of rows 24-32 and 41-44
inline constexpr uint32_t kControlWord = 0x00DF00;      // column 0 of the other rows below 48
inline constexpr uint32_t kDataSlot = 0xC8C8C8;
inline constexpr uint32_t kDarkOutside = 0xB8B8B8;   // interval parity 1, outside the columns
inline constexpr uint32_t kDarkInside = 0xB8B8D8;    // interval parity 1, inside the columns
inline constexpr uint32_t kLightOutside = 0xD8D8D8;  // interval parity 0, outside
inline constexpr uint32_t kLightInside = 0xD8D8F8;   // interval parity 0, inside
inline constexpr uint32_t kColumnOutline = 0x1010FF;
inline constexpr uint32_t kInk = 0x000000;  // row ticks and row numbers
inline constexpr uint32_t kCollision = 0xFF0000;
}  // namespace frame_colour

// Slot pitch: (canvas width - 76) / 16, truncated toward zero; room for 16
// columns whatever the frame's column count.
int64_t HSizeFor(int64_t canvasWidth);
// Picture height: pitch x rows + 20.
int64_t PictureHeight(int64_t rows, const GridStyle& style = kStreamEditorGrid);
// Rectangle of the slot in row `row`, column `column` (both 0-based).
PixelRect SlotRect(int64_t row, int64_t column, int64_t hSize, const GridStyle& style = kStreamEditorGrid);

// Whether the slot is control word on the bus: column 0 of rows 0 to 47.
inline bool IsControlWordSlot(int64_t row, int64_t column) { return column == 0 && row >= 0 && row < 48; }
// Grid colour of a slot. `shaded`: draw mode 1 with interval parity `parity`
// and `inRange` telling whether the column lies within the stream's columns.
uint32_t GridSlotColour(int64_t row, int64_t column, bool shaded, int parity, bool inRange);
// The slot colour with each component divided by the style's divisor and
// truncated toward zero.
uint32_t MarkColour(uint32_t slotColour, const GridStyle& style = kStreamEditorGrid);

// Whether slot `slot` (0-based, row-major, control word included) of frame
// `frame` starts a sample interval of `interval` slots in a frame of
// `slotsPerFrame` slots: its number counted from slot 0 of frame 0 is a
// multiple of the interval; every slot for an interval of 0.
bool IntervalStartsAt(int64_t slot, int64_t frame, int64_t slotsPerFrame, int64_t interval);
// Interval parity of each slot of a frame: 0 before the first interval start
// of the picture, flipped at each start.
std::vector<int> IntervalParity(int64_t frame, int64_t rows, int64_t columns, int64_t interval);

// The grid of one frame: `mode` 1 shades the intervals of `dum` and outlines
// its columns iHStart..iHStop; any other mode draws the plain grid.
struct FramePicture {
  int64_t width = 0;
  int64_t height = 0;
  uint32_t background = frame_colour::kBackground;
  int64_t hSize = 0;
  std::vector<PaintOp> ops;
};
FramePicture DrawFrame(int64_t frame, int64_t mode, int64_t canvasWidth, int64_t rows, int64_t columns,
                       const Stream& dum, const GridStyle& style = kStreamEditorGrid);

// The occupied slots of one frame's slot map (rows x columns descriptors),
// drawn over the grid: the owner's colour, bracket marks at run starts and
// ends, a red cross on a collision. The owner is the stream at the
// descriptor's identifier in `set`; identifier 127 is the stream under
// definition, coloured `dumColour` (none: such slots are not drawn). A
// descriptor naming no stream of the set draws nothing.
std::vector<PaintOp> DrawSlots(const std::vector<uint32_t>& frameWords, int64_t rows, int64_t columns,
                               int64_t hSize, const StreamCollection& set, std::optional<uint32_t> dumColour,
                               const GridStyle& style = kStreamEditorGrid);

// The picture scroll bar of the stream library editor: hidden for 48 rows;
// otherwise shown with maximum picture height - canvas height and page step
// 13.
struct ScrollSetup {
  bool visible = false;
  int64_t maximum = 0;
  int64_t pageStep = 13;
};
ScrollSetup ScrollFrameSetup(int64_t rows, int64_t pictureHeight, int64_t canvasHeight);

// The mouse wheel over the frame: YScroll + deltaY, at most 0, and at least
// canvas height - picture height (which wins when the picture is shorter than
// the canvas); the scroll bar shows minus the result.
struct WheelScroll {
  int64_t yScroll = 0;
  int64_t scrollValue = 0;
};
WheelScroll FrameWheel(int64_t yScroll, int64_t deltaY, int64_t pictureHeight, int64_t canvasHeight);

// Everything one drawing of the stream library editor produces for frame
// `frameID` (`iFrameID`): the grid (`frame` only sets its interval phase),
// the slot map of that frame (with the stream under definition placed last
// in mode 1; the window gives it identifier 127), the slots over the grid and
// the scroll bar.
struct StreamsPicture {
  FramePicture grid;
  std::vector<uint32_t> frameBits;
  std::vector<PaintOp> slotOps;
  ScrollSetup scroll;
};
StreamsPicture DrawStreams(int64_t frame, int64_t mode, int64_t canvasWidth, int64_t canvasHeight,
                           int64_t rows, int64_t columns, int64_t frameID, int64_t period,
                           StreamCollection& set, Stream& dum);

}  // namespace corvalis
