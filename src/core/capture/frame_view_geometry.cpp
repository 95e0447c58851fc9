/*
 * Maps frame rows and columns to picture pixels and pointer positions back to slots. The functions
 * keep no state: the pitch from SlotPitch is passed in to the rest. Slot rectangles are relative
 * to the picture's own top, while HitSlot and HoverOutline work on the canvas and so take the
 * scroll offset. A HitSlot result is not bounded by the frame, so it needs OnSlot before it can
 * index a slot map.
 */
#include "core/capture/frame_view_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/libraries/stream_frame_picture.h"

namespace corvalis::frame_view {

// The frame grid is the one the stream library editor and the BRA Blocks
// page draw, at the BRA page's pitch: their geometry serves here too.
static_assert(kBraPageGrid.rowPitch == kRowPitch && kBraPageGrid.cellHeight == kSlotHeight);

int64_t SlotPitch(int64_t canvasWidth) { return HSizeFor(canvasWidth); }

int64_t DrawnRows(int64_t rows) { return std::clamp<int64_t>(rows, 0, kMaxRows); }

int64_t DrawnColumns(int64_t columns) { return std::clamp<int64_t>(columns, 0, kMaxColumns); }

// Rows are clamped first so that the height matches what is drawn: 300 rows count as 256 and give
// 4372.
int64_t PictureHeight(int64_t rows) { return corvalis::PictureHeight(DrawnRows(rows), kBraPageGrid); }

int64_t ScrollMaximum(int64_t pictureHeight, int64_t canvasHeight) { return pictureHeight - canvasHeight; }

bool IsScrollable(int64_t pictureHeight, int64_t canvasHeight) { return canvasHeight < pictureHeight; }

Rect SlotRect(int64_t hsize, int64_t row, int64_t column) {
  const PixelRect r = corvalis::SlotRect(row, column, hsize, kBraPageGrid);
  return Rect{r.left, r.top, r.width, r.height};
}

bool IsControlWordSlot(int64_t row, int64_t column) { return corvalis::IsControlWordSlot(row, column); }

uint32_t ControlSlotColor(int64_t row) {
  const bool sync = (row >= 24 && row <= 32) || (row >= 41 && row <= 44);
  return sync ? kSyncControlSlot : kControlSlot;
}

int64_t RightMarkX(int64_t hsize, int64_t columns) { return columns * hsize + 22; }

int64_t RowNumberX(int64_t hsize, int64_t columns) { return columns * hsize + 39; }

int64_t WheelScroll(int64_t yScroll, int64_t delta, int64_t pictureHeight, int64_t canvasHeight) {
  int64_t y = yScroll + delta;
  if (y > 0) y = 0;
  // An 836-pixel picture on a 627-pixel canvas scrolls no further than -209.
  if (pictureHeight + y < canvasHeight) y = canvasHeight - pictureHeight;
  return y;
}

SlotHit HitSlot(int64_t hsize, int64_t yScroll, int64_t x, int64_t y) {
  SlotHit hit;
  // A canvas under 92 pixels wide has no positive pitch, and dividing by zero would give a value
  // that cannot be cast to an integer.
  if (hsize <= 0) return hit;
  const double column = std::trunc(static_cast<double>(x - 18) / static_cast<double>(hsize));
  const double row = std::trunc(static_cast<double>(y - yScroll - 8) / static_cast<double>(kRowPitch));
  hit.Valid = true;
  hit.Column = static_cast<int64_t>(column);
  hit.Row = static_cast<int64_t>(row);
  return hit;
}

bool OnSlot(const SlotHit& hit, int64_t rows, int64_t columns) {
  return hit.Valid && hit.Column >= 0 && hit.Column < columns && hit.Row >= 0 && hit.Row < rows;
}

// Starts one pixel left of and above SlotRect and spans the full pitch, so the outline surrounds
// the fill.
PaintOp HoverOutline(int64_t hsize, int64_t yScroll, int64_t row, int64_t column) {
  PaintOp step;
  step.kind = PaintKind::kOutline;
  step.colour = kHoverFrame;
  step.penWidth = 3;
  step.penHeight = 3;
  step.rect = PixelRect{hsize * column + 19, yScroll + 9 + kRowPitch * row, hsize, kRowPitch};
  return step;
}

}  // namespace corvalis::frame_view
