/*
 * Turns one frame of the bus into paint operations: a grid of cells, then the occupied slots that
 * lie over it. DrawStreams ties the steps together: it draws the grid, takes the scroll range from
 * the grid's height, has the slot map built and converts its descriptors into coloured cells with
 * marks. Both layers place their cells with SlotRect, while the outline, ticks and bracket marks
 * repeat its margins as literals that must stay in step with it. Nothing is kept between calls.
 */
#include "core/libraries/stream_frame_picture.h"

#include <string>

#include "core/libraries/stream_frame_occupancy.h"

namespace corvalis {

namespace {

namespace sd = slot_descriptor;

int64_t RowTop(int64_t row, const GridStyle& style) { return style.rowPitch * row + 10; }

}  // namespace

int64_t HSizeFor(int64_t canvasWidth) { return (canvasWidth - 76) / 16; }

int64_t PictureHeight(int64_t rows, const GridStyle& style) { return style.rowPitch * rows + 20; }

PixelRect SlotRect(int64_t row, int64_t column, int64_t hSize, const GridStyle& style) {
  return PixelRect{20 + hSize * column, RowTop(row, style), hSize - 2, style.cellHeight};
}

// The control word test comes first, so those slots keep their own colours in shaded mode too.
uint32_t GridSlotColour(int64_t row, int64_t column, bool shaded, int parity, bool inRange) {
  namespace fc = frame_colour;
  if (IsControlWordSlot(row, column)) {
    const bool sync = (row >= 24 && row <= 32) || (row >= 41 && row <= 44);
    return sync ? fc::kSyncControlWord : fc::kControlWord;
  }
  if (!shaded) return fc::kDataSlot;
  if (parity == 1) return inRange ? fc::kDarkInside : fc::kDarkOutside;
  return inRange ? fc::kLightInside : fc::kLightOutside;
}

// Each component is divided on its own. With the divisor 1.4, 0xC8 gives 200 / 1.4 = 142.86, kept
// as 142, so 0xC8C8C8 becomes 0x8E8E8E. A divisor of zero or less leaves the component as it is,
// and the cap at 255 keeps a divisor below 1 from spilling into the neighbouring component.
uint32_t MarkColour(uint32_t slotColour, const GridStyle& style) {
  uint32_t result = 0;
  for (int k = 0; k < 3; ++k) {
    const int shift = 16 - 8 * k;
    const auto component = static_cast<double>((slotColour >> shift) & 0xFFu);
    const double divisor = style.markDivisor[static_cast<std::size_t>(k)];
    const double shaded = divisor > 0 ? component / divisor : component;
    const auto value = shaded >= 255 ? 255u : static_cast<uint32_t>(shaded);
    result |= value << shift;
  }
  return result;
}

bool IntervalStartsAt(int64_t slot, int64_t frame, int64_t slotsPerFrame, int64_t interval) {
  if (interval == 0) return true;
  // The product is taken in 128 bits so that a large frame number cannot overflow it. With 96
  // slots per frame and an interval of 64, slot 32 of frame 1 is number 128 and starts an
  // interval.
  const __int128 number = static_cast<__int128>(frame) * slotsPerFrame + slot;
  return number % static_cast<__int128>(interval) == 0;
}

std::vector<int> IntervalParity(int64_t frame, int64_t rows, int64_t columns, int64_t interval) {
  std::vector<int> parity;
  if (rows <= 0 || columns <= 0) return parity;
  const int64_t slots = rows * columns;
  parity.reserve(static_cast<std::size_t>(slots));
  // Parity starts afresh in each frame. With 96 slots and an interval of 64, frame 0 reads 1 for
  // slots 0 to 63 and 0 after them; frame 1 reads 0 up to slot 31 and 1 from slot 32.
  int current = 0;
  for (int64_t k = 0; k < slots; ++k) {
    if (IntervalStartsAt(k, frame, slots, interval)) current = 1 - current;
    parity.push_back(current);
  }
  return parity;
}

FramePicture DrawFrame(int64_t frame, int64_t mode, int64_t canvasWidth, int64_t rows, int64_t columns,
                       const Stream& dum, const GridStyle& style) {
  FramePicture picture;
  picture.width = canvasWidth;
  picture.height = PictureHeight(rows, style);
  picture.hSize = HSizeFor(canvasWidth);
  const int64_t h = picture.hSize;
  const bool shaded = (mode == 1);
  const int64_t shownColumns = columns > 0 ? columns : 0;
  const int64_t shownRows = rows > 0 ? rows : 0;

  if (shaded) {
    PaintOp outline;
    outline.kind = PaintKind::kOutline;
    outline.colour = frame_colour::kColumnOutline;
    outline.penWidth = 2;
    outline.penHeight = 2;
    // The outline stands two pixels outside the cells: with h 20 and columns 2 to 3 it runs from x
    // 58 to 100, around cells that cover 60 to 98.
    outline.rect = PixelRect{h * dum.iHStart + 18, 8, (dum.iHStop - dum.iHStart + 1) * h + 2,
                             style.rowPitch * rows + 2};
    picture.ops.push_back(outline);
  }

  const std::vector<int> parity =
      shaded ? IntervalParity(frame, shownRows, shownColumns, dum.iSampleInterval) : std::vector<int>();
  std::size_t k = 0;
  for (int64_t y = 0; y < shownRows; ++y) {
    if (y % 5 == 0) {
      const int64_t tickY = RowTop(y, style) + style.cellHeight / 2;
      const int64_t right = h * columns + 22;
      picture.ops.push_back(LineOp(frame_colour::kInk, 5, tickY, 15, tickY));
      picture.ops.push_back(LineOp(frame_colour::kInk, right, tickY, right + 10, tickY));
      picture.ops.push_back(TextOp(frame_colour::kInk, h * columns + 39,
                                   style.rowPitch * y + style.numberBaseline, std::to_string(y)));
    }
    for (int64_t z = 0; z < shownColumns; ++z, ++k) {
      const bool inRange = z >= dum.iHStart && z <= dum.iHStop;
      // The parity list is empty in plain mode, so it is read only when shaded; k advances row by
      // row, the order in which IntervalParity filled it.
      const uint32_t colour = GridSlotColour(y, z, shaded, shaded ? parity[k] : 0, inRange);
      picture.ops.push_back(ShapeOp(PaintKind::kFill, colour, SlotRect(y, z, h, style)));
    }
  }
  return picture;
}

std::vector<PaintOp> DrawSlots(const std::vector<uint32_t>& frameWords, int64_t rows, int64_t columns,
                               int64_t hSize, const StreamCollection& set, std::optional<uint32_t> dumColour,
                               const GridStyle& style) {
  std::vector<PaintOp> ops;
  if (rows <= 0 || columns <= 0) return ops;
  std::size_t i = 0;
  for (int64_t y = 0; y < rows; ++y) {
    for (int64_t z = 0; z < columns; ++z, ++i) {
      if (i >= frameWords.size()) return ops;
      const uint32_t w = frameWords[i];
      if (w == 0) continue;
      const uint32_t owner = (w >> sd::kIdShift) & sd::kIdMask;
      std::optional<uint32_t> colour;
      // The identifier of the stream under definition is tested before the set is searched, so no
      // library entry can supply its colour.
      if (owner == kDumStreamID) {
        colour = dumColour;
      } else if (owner < set.DataStream.size() && set.DataStream[owner]) {
        colour = set.DataStream[owner]->SlotColor;
      }
      if (!colour) continue;

      const PixelRect rect = SlotRect(y, z, hSize, style);
      ops.push_back(ShapeOp(PaintKind::kFill, *colour, rect));
      const uint32_t mark = MarkColour(*colour, style);
      const int64_t top = rect.top;
      const int64_t bottom = top + style.cellHeight - 2;
      if ((w & sd::kFirst) != 0) {
        const int64_t x0 = hSize * z + 20;
        ops.push_back(LineOp(mark, x0, top, x0 + 3, top, 2));
        ops.push_back(LineOp(mark, x0, top, x0, bottom, 2));
        ops.push_back(LineOp(mark, x0, bottom, x0 + 3, bottom, 2));
      }
      if ((w & sd::kLast) != 0) {
        // The closing bracket stands two pixels inside the cell: with hSize 20, column 3 ends at x
        // 98 and xr is 96.
        const int64_t xr = hSize * (z + 1) + 16;
        ops.push_back(LineOp(mark, xr - 3, top, xr, top, 2));
        ops.push_back(LineOp(mark, xr, top, xr, bottom, 2));
        ops.push_back(LineOp(mark, xr - 3, bottom, xr, bottom, 2));
      }
      if ((w & sd::kCollision) != 0) {
        const int64_t left = hSize * z + 21;
        const int64_t right = hSize * (z + 1) + 16;
        ops.push_back(LineOp(frame_colour::kCollision, left, top + 1, right, bottom));
        ops.push_back(LineOp(frame_colour::kCollision, left, bottom, right, top + 1));
      }
    }
  }
  return ops;
}

ScrollSetup ScrollFrameSetup(int64_t rows, int64_t pictureHeight, int64_t canvasHeight) {
  ScrollSetup scroll;
  if (rows == 48) return scroll;
  scroll.visible = true;
  scroll.maximum = pictureHeight - canvasHeight;
  return scroll;
}

WheelScroll FrameWheel(int64_t yScroll, int64_t deltaY, int64_t pictureHeight, int64_t canvasHeight) {
  int64_t y = 0;
  // An overflowing sum is replaced by a value at the end it was heading for, which the limits
  // below then bring into range.
  if (__builtin_add_overflow(yScroll, deltaY, &y)) y = deltaY < 0 ? INT64_MIN : 0;
  if (y > 0) y = 0;
  // With a picture of 852 on a canvas of 644, a position of -200 moved by -40 stops at -208, and
  // the bar gets 208, the same maximum that ScrollFrameSetup computes.
  if (pictureHeight + y < canvasHeight) y = canvasHeight - pictureHeight;
  return WheelScroll{y, -y};
}

StreamsPicture DrawStreams(int64_t frame, int64_t mode, int64_t canvasWidth, int64_t canvasHeight,
                           int64_t rows, int64_t columns, int64_t frameID, int64_t period,
                           StreamCollection& set, Stream& dum) {
  StreamsPicture result;
  result.grid = DrawFrame(frame, mode, canvasWidth, rows, columns, dum);
  result.scroll = ScrollFrameSetup(rows, result.grid.height, canvasHeight);
  const bool test = (mode == 1);
  // Outside mode 1 a null pointer keeps the stream under definition out of the map. The map has to
  // be built before DrawSlots reads it.
  result.frameBits = BuildFrames(set, rows, columns, frameID, period, test ? &dum : nullptr);
  result.slotOps = DrawSlots(result.frameBits, rows, columns, HSizeFor(result.grid.width), set, dum.SlotColor);
  return result;
}

}  // namespace corvalis
