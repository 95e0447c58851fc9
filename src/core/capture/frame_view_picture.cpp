/*
 * Builds the three layers of the frame picture: the empty grid with its row marks, the coloured
 * slots of the streams, and the bit digits. RefreshFrameView runs them in that order and records
 * the shown frame in the state first, because the grid's colour depends on it. The digits read the
 * maps that DrawChannels fills, so they must come after it. ResizeFrameView repeats the refresh
 * for a new canvas size.
 */
#include "core/capture/frame_view_picture.h"

#include <string>

namespace corvalis {

using namespace frame_view;

namespace {

}  // namespace

FrameGridPicture DrawFrame(ZelParserState& state, CanvasSize canvas, int64_t rows, int64_t columns, int64_t ssp) {
  FrameGridPicture picture;
  picture.Width = canvas.Width > 0 ? canvas.Width : 0;
  picture.Height = PictureHeight(rows);
  const int64_t drawnRows = DrawnRows(rows);
  const int64_t drawnColumns = DrawnColumns(columns);
  state.HSize = SlotPitch(canvas.Width);
  state.flgFrameScrollable = IsScrollable(picture.Height, canvas.Height) ? 1 : 0;
  const int64_t hsize = state.HSize;
  const uint32_t plain = BlockHighlightActive(state, state.iFrameID) ? kPlainSlotHighlight : kPlainSlot;

  PaintList& steps = picture.Steps;
  // One extra step a row plus 40 leaves room for the background, three marks on every fifth row
  // and the two marker steps.
  steps.reserve(static_cast<size_t>(drawnRows * (drawnColumns + 1) + 40));
  steps.push_back(ShapeOp(PaintKind::kFill, kBackground, {0, 0, picture.Width, picture.Height}));
  for (int64_t r = 0; r < drawnRows; ++r) {
    if (r % 5 == 0) {
      const int64_t y = kRowPitch * r + 17;
      steps.push_back(LineOp(kMarkColor, 5, y, 15, y));
      const int64_t right = RightMarkX(hsize, drawnColumns);
      steps.push_back(LineOp(kMarkColor, right, y, right + 10, y));
      steps.push_back(
          TextOp(kMarkColor, RowNumberX(hsize, drawnColumns), kRowPitch * r + 21, std::to_string(r)));
    }
    // Row marks are already added at this point, so they appear even without slots. A canvas 123
    // pixels wide has a pitch of 2 and ends up here.
    if (hsize - 2 <= 0) continue;  // a canvas too narrow for any slot
    for (int64_t c = 0; c < drawnColumns; ++c) {
      const uint32_t color = IsControlWordSlot(r, c) ? ControlSlotColor(r) : plain;
      const Rect slot = SlotRect(hsize, r, c);
      steps.push_back(ShapeOp(PaintKind::kFill, color, {slot.X, slot.Y, slot.W, slot.H}));
    }
  }
  if (ssp > 0) {
    steps.push_back(TriangleOp(kSspMarker, 4, 10, 15, 17, 4, 24));
    steps.push_back(LineOp(kSspMarker, 15, 9, 15, 23, 3));
  }
  return picture;
}

PaintList DrawFrameBits(const ZelParserState& state, const FrameContent& content, int64_t frameIndex,
                        int64_t pictureWidth) {
  PaintList steps;
  const int64_t pitch = SlotPitch(pictureWidth);
  const bool highlight = BlockHighlightActive(state, frameIndex);
  const int64_t rows = DrawnRows(content.Rows);
  const int64_t columns = DrawnColumns(content.Columns);
  steps.reserve(static_cast<size_t>(rows * columns));
  for (int64_t r = 0; r < rows; ++r) {
    // Rows without a stored word read as all zeros.
    const uint16_t word = static_cast<size_t>(r) < content.Bits.size() ? content.Bits[static_cast<size_t>(r)] : 0;
    const auto ru = static_cast<size_t>(r);
    for (int64_t c = 0; c < columns; ++c) {
      const auto cu = static_cast<size_t>(c);
      // Column 0 shows the lowest bit. DrawnColumns keeps c at 15 or less, within the 16-bit word.
      const bool bit = ((word >> c) & 1) != 0;
      uint32_t color = kDataDigit;
      if (IsControlWordSlot(r, c)) {
        color = kControlDigit;
      } else {
        const bool inMaps = ru < state.iBitUsage.size() && cu < state.iBitUsage[ru].size();
        if (highlight) {
          const bool masked =
              ru < state.iShowMask.size() && cu < state.iShowMask[ru].size() && state.iShowMask[ru][cu] == 1;
          color = masked ? kDataDigit : kDimmedDigit;
        }
        // Comes after the highlight colour on purpose: a 1 in a data slot that no stream owns
        // turns red even where the digit would be dimmed. A slot outside the maps counts as
        // unowned.
        if (bit && (!inMaps || state.iBitUsage[ru][cu] == 0)) color = kUnownedOne;
      }
      steps.push_back(TextOp(color, 24 + c * pitch, 22 + kRowPitch * r, bit ? "1" : "0", true));
    }
  }
  return steps;
}

FrameViewPictures RefreshFrameView(ZelParserState& state, SspIndex& index, CanvasSize canvas, uint32_t frame) {
  FrameViewPictures pictures;
  const std::shared_ptr<const ZelCapture> capture = state.Capture;
  // Draws an empty grid and leaves iFrameID and the slot maps as they were.
  if (!capture || frame >= capture->Frames.Size()) {
    pictures.Slots = DrawFrame(state, canvas, kEmptyFrameRows, kEmptyFrameColumns, 0);
    return pictures;
  }
  state.iFrameID = frame;
  const std::optional<FrameContent> content = capture->Frames(frame);
  if (!content) {
    // The capture file has lost the frame's record since the load: no slot and no digit is made up.
    pictures.Slots = DrawFrame(state, canvas, kEmptyFrameRows, kEmptyFrameColumns, 0);
    // Called for its effect on the state: it empties the maps, so owners of the previous frame do
    // not linger. It yields no steps here.
    DrawChannels(state, index, pictures.Slots.Width, frame);
    pictures.FileShortened = true;
    return pictures;
  }
  pictures.Slots = DrawFrame(state, canvas, content->Rows, content->Columns, content->SSP);
  // Takes the width of the grid picture, so that slots, colours and digits share one pitch.
  pictures.Channels = DrawChannels(state, index, pictures.Slots.Width, frame);
  pictures.Bits = DrawFrameBits(state, *content, frame, pictures.Slots.Width);
  pictures.Shown = true;
  return pictures;
}

FrameViewPictures ResizeFrameView(ZelParserState& state, SspIndex& index, CanvasSize canvas) {
  FrameViewPictures pictures = RefreshFrameView(state, index, canvas, state.iFrameID);
  // An offset kept from the old canvas height could lie outside the range that WheelScroll allows
  // for the new one.
  state.YScroll = 0;
  return pictures;
}

}  // namespace corvalis
