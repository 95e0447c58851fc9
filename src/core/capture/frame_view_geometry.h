// Geometry, colours and paint lists of the frame picture on the "Frame
// Content" page: where each bit slot of a frame lies in the picture, which
// colour it takes, and how the pointer maps back onto a slot.
//
// The pictures themselves are painted by the window. The core describes each
// picture as an ordered list of paint steps (core/libraries/paint_op.h); the
// window replays the steps in order into a 32-bit picture. So everything the
// picture shows can be tested here, without a graphics library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/libraries/paint_op.h"

namespace corvalis {

// A picture as the window makes it: Width x Height, 32 bits per pixel, the
// steps replayed in order.
struct FrameGridPicture {
  int64_t Width = 0;
  int64_t Height = 0;
  PaintList Steps;
};

// The canvas C_FramePicture: the layout's 350 x 627 pixels, its height
// following the window.
struct CanvasSize {
  int64_t Width = 350;
  int64_t Height = 627;
};

// ---- Geometry ----
namespace frame_view {

inline constexpr int64_t kRowPitch = 17;
inline constexpr int64_t kSlotHeight = 15;
inline constexpr int64_t kPageStep = 17;
// Pictures and slot maps cover at most this shape; a frame record may claim
// more (rows up to 65,535, columns up to 255), the picture stops there.
inline constexpr int64_t kMaxRows = 256;
inline constexpr int64_t kMaxColumns = 16;

// Colours.
inline constexpr uint32_t kBackground = 0xEFEFEF;
inline constexpr uint32_t kPlainSlot = 0xD8D8D8;
inline constexpr uint32_t kPlainSlotHighlight = 0xF0F0F0;
inline constexpr uint32_t kSyncControlSlot = 0x00BF00;
inline constexpr uint32_t kControlSlot = 0x00DF00;
inline constexpr uint32_t kMarkColor = 0x000000;
inline constexpr uint32_t kSspMarker = 0xCF00CF;
inline constexpr uint32_t kControlDigit = 0xFFFFFF;
inline constexpr uint32_t kDataDigit = 0x000000;
inline constexpr uint32_t kDimmedDigit = 0xB0B0B0;
inline constexpr uint32_t kUnownedOne = 0xFF0000;
inline constexpr uint32_t kSharedSlotFrame = 0xFF0000;
inline constexpr uint32_t kHoverFrame = 0x9090FF;
inline constexpr uint8_t kDimmed = 196;  // transparency of a dimmed slot

struct Rect {
  int64_t X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const Rect&) const = default;
};

// The horizontal slot pitch HSize of a canvas: (width - 76) / 16, truncated
// toward zero.
int64_t SlotPitch(int64_t canvasWidth);

// The rows and columns a picture or a slot map covers for a frame shape:
// the shape kept within 0..kMaxRows and 0..kMaxColumns.
int64_t DrawnRows(int64_t rows);
int64_t DrawnColumns(int64_t columns);

// Height of the picture of a frame of `rows` rows: 17 x rows + 20 (rows as
// drawn).
int64_t PictureHeight(int64_t rows);

// Scroll bar maximum of ScrollFrame for a picture: picture height - canvas
// height (zero or negative when it fits), and whether it is taller than the
// canvas (flgFrameScrollable).
int64_t ScrollMaximum(int64_t pictureHeight, int64_t canvasHeight);
bool IsScrollable(int64_t pictureHeight, int64_t canvasHeight);

// The slot rectangle of (row, column): left 20 + column x HSize, top
// 10 + 17 x row, HSize - 2 wide, 15 high.
Rect SlotRect(int64_t hsize, int64_t row, int64_t column);

// The control word travels in column 0 of rows 0 to 47; every other slot is
// a data slot.
bool IsControlWordSlot(int64_t row, int64_t column);

// Colour of a control-word slot of `row`: the sync fields (rows 24 to 32 and
// 41 to 44) darker than the rest.
uint32_t ControlSlotColor(int64_t row);

// Positions of the row marks of a multiple-of-5 row: the left line from
// x 5 to 15 and the right one from columns x HSize + 22 to + 32, both at
// y = 17 x row + 17; the row number at (columns x HSize + 39, 17 x row + 21).
int64_t RightMarkX(int64_t hsize, int64_t columns);
int64_t RowNumberX(int64_t hsize, int64_t columns);

// The vertical offset after a wheel movement: YScroll + delta, never above 0
// and never so low that the picture's bottom edge rises above the canvas's.
int64_t WheelScroll(int64_t yScroll, int64_t delta, int64_t pictureHeight, int64_t canvasHeight);

// The slot under the pointer (x, y) of the canvas: column (x - 18) / HSize
// and row (y - YScroll - 8) / 17, each divided in floating point and
// truncated toward zero (so -16/17 .. -1/17 fold into 0). Valid is false
// when HSize is 0 or less (no slot can be named).
struct SlotHit {
  bool Valid = false;
  int64_t Row = 0;
  int64_t Column = 0;
};
SlotHit HitSlot(int64_t hsize, int64_t yScroll, int64_t x, int64_t y);

// Whether a hit lies on a slot of a rows x columns frame.
bool OnSlot(const SlotHit& hit, int64_t rows, int64_t columns);

// The hover frame around slot (row, column): left HSize x column + 19, top
// YScroll + 9 + 17 x row, HSize wide, 17 high, pen 3, colour 0x9090FF.
PaintOp HoverOutline(int64_t hsize, int64_t yScroll, int64_t row, int64_t column);

}  // namespace frame_view
}  // namespace corvalis
