/*
 * Checks the complete frame picture, which is made of three layers: the slot grid with its row
 * numbers and SSP marker, the stream colours, and the bit digits. DrawFrame is tested alone for
 * the grid. RefreshFrameView builds all layers for one frame and stores its number in the state;
 * ResizeFrameView repeats that for the stored frame and resets the scroll. Digit colours depend on
 * the ownership maps that drawing the streams fills, so changing a stream's Enable shows up at the
 * next refresh.
 */
#include "core/capture/frame_view_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "frame_view_support.h"

namespace corvalis {
namespace {

using namespace test_frame_view;
using namespace frame_view;

// Keeps the paint order, so the tests can find a step by its index among those of its kind.
std::vector<PaintOp> OfKind(const PaintList& steps, PaintKind kind) {
  std::vector<PaintOp> out;
  for (const PaintOp& s : steps) {
    if (s.kind == kind) out.push_back(s);
  }
  return out;
}

TEST(FrameViewPictureTest, EmptyGridOfA48By2Frame) {
  // The state has no capture; DrawFrame takes the shape from its arguments alone.
  ZelParserState state;
  const FrameGridPicture picture = DrawFrame(state, CanvasSize{}, 48, 2, 0);
  EXPECT_EQ(picture.Width, 350);
  EXPECT_EQ(picture.Height, 836);
  EXPECT_EQ(state.HSize, 17);
  EXPECT_EQ(state.flgFrameScrollable, 1);
  ASSERT_FALSE(picture.Steps.empty());
  EXPECT_EQ(picture.Steps.front().kind, PaintKind::kFill);
  EXPECT_EQ(picture.Steps.front().colour, kBackground);
  EXPECT_EQ(picture.Steps.front().rect.width, 350);
  EXPECT_EQ(picture.Steps.front().rect.height, 836);

  std::vector<std::string> numbers;
  for (const PaintOp& s : OfKind(picture.Steps, PaintKind::kText)) {
    numbers.push_back(s.text);
    EXPECT_EQ(s.x1, 2 * 17 + 39);
    // The text is parsed back into its row, so a number drawn beside the wrong row fails: row 5
    // must be at 17 * 5 + 21 = 106.
    EXPECT_EQ(s.y1, 17 * std::stoi(s.text) + 21);
    EXPECT_FALSE(s.bold);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"0", "5", "10", "15", "20", "25", "30", "35", "40", "45"}));
  const auto lines = OfKind(picture.Steps, PaintKind::kLine);
  // Each of the ten numbered rows has a mark on either side of the grid, left then right. The
  // right one starts at 2 * 17 + 22 = 56.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(std::make_pair(lines[0].x1, lines[0].x2), std::make_pair(int64_t{5}, int64_t{15}));
  EXPECT_EQ(std::make_pair(lines[1].x1, lines[1].x2), std::make_pair(int64_t{56}, int64_t{66}));
  EXPECT_EQ(lines[1].y1, 17);
  EXPECT_TRUE(OfKind(picture.Steps, PaintKind::kTriangle).empty());

  const auto fills = OfKind(picture.Steps, PaintKind::kFill);
  // One background fill and 48 * 2 slots.
  ASSERT_EQ(fills.size(), 1u + 96u);
  std::map<std::pair<int64_t, int64_t>, uint32_t> colour;
  // Skips the background at index 0 and turns each fill's corner back into its row and column, so
  // the colour checks do not rely on the order of the slots.
  for (size_t k = 1; k < fills.size(); ++k) colour[{(fills[k].rect.top - 10) / 17, (fills[k].rect.left - 20) / 17}] = fills[k].colour;
  EXPECT_EQ((colour[{0, 0}]), kControlSlot);
  EXPECT_EQ((colour[{24, 0}]), kSyncControlSlot);
  EXPECT_EQ((colour[{44, 0}]), kSyncControlSlot);
  EXPECT_EQ((colour[{47, 0}]), kControlSlot);
  EXPECT_EQ((colour[{47, 1}]), kPlainSlot);
}

TEST(FrameViewPictureTest, SspMarkerShapesAndHighlightColour) {
  ZelParserState state;
  // The mask 3 has two bits set and still gives a single triangle. The 35 rows need 615 pixels, so
  // the picture does not scroll.
  const FrameGridPicture marked = DrawFrame(state, CanvasSize{}, 35, 2, 3);
  EXPECT_EQ(state.flgFrameScrollable, 0);
  const auto triangles = OfKind(marked.Steps, PaintKind::kTriangle);
  ASSERT_EQ(triangles.size(), 1u);
  EXPECT_EQ(triangles[0].colour, kSspMarker);
  // The corners (4, 10), (15, 17) and (4, 24) make a triangle that points right, toward the grid.
  EXPECT_EQ((std::vector<int64_t>{triangles[0].x1, triangles[0].y1, triangles[0].x2, triangles[0].y2, triangles[0].x3,
                                  triangles[0].y3}),
            (std::vector<int64_t>{4, 10, 15, 17, 4, 24}));
  EXPECT_EQ(marked.Steps.back().kind, PaintKind::kLine);
  EXPECT_EQ(marked.Steps.back().penWidth, 3);
  EXPECT_EQ(marked.Steps.back().penHeight, 3);
  EXPECT_EQ(marked.Steps.back().colour, kSspMarker);

  // Rows 48 and 49 of a 50-row frame are data slots; under the highlight
  // data slots turn lighter, control slots stay green.
  state.iFrameID = 7;
  state.flgShowBlockInFrame = 1;
  state.iShowFrameID = 7;
  state.iShowEndFrameID = 7;
  const FrameGridPicture fifty = DrawFrame(state, CanvasSize{}, 50, 2, 0);
  const auto fills = OfKind(fifty.Steps, PaintKind::kFill);
  EXPECT_EQ(fills.size(), 1u + 100u);
  EXPECT_EQ(fills[1].colour, kControlSlot);
  EXPECT_EQ(fills[2].colour, kPlainSlotHighlight);
  // Fills run row by row after the background, so row 48, column 0 is 1 + 48 * 2.
  EXPECT_EQ(fills[1 + 96].colour, kPlainSlotHighlight);  // row 48, column 0
  // A garbage shape draws at most 256 x 16.
  const FrameGridPicture huge = DrawFrame(state, CanvasSize{}, 65535, 255, 0);
  EXPECT_EQ(huge.Height, 17 * 256 + 20);
  EXPECT_EQ(OfKind(huge.Steps, PaintKind::kFill).size(), 1u + 256u * 16u);
}

// Frame 50 x 2 with slot bits set by hand: control bit in row 1, data ones
// at (3,1), (4,1) and (48,0).
std::shared_ptr<ZelCapture> DigitCapture() {
  ZelFrame frame;
  frame.Rows = 50;
  frame.Columns = 2;
  std::vector<uint8_t> slots(100, 0);
  // Raw slots are stored row by row, at row * columns + column.
  slots[1 * 2 + 0] = 1;
  slots[3 * 2 + 1] = 1;
  slots[4 * 2 + 1] = 1;
  slots[48 * 2 + 0] = 1;
  frame.RawSlots = slots;
  auto capture = CaptureOf({frame, frame});
  SetWord(AddStream(*capture, 1, 1, 0, 2, 1, 50, 2), 0, 4, 1, 0x01);
  SetWord(AddStream(*capture, 1, 1, 0, 2, 1, 50, 2), 0, 5, 1, 0x01);
  return capture;
}

// Maps each slot to its digit and colour by undoing the text offset of (24, 22). The layer may
// hold nothing but bold text. A slot drawn twice would collapse into one entry.
std::map<std::pair<int64_t, int64_t>, std::pair<std::string, uint32_t>> Digits(const PaintList& steps) {
  std::map<std::pair<int64_t, int64_t>, std::pair<std::string, uint32_t>> digits;
  for (const PaintOp& s : steps) {
    EXPECT_EQ(s.kind, PaintKind::kText);
    EXPECT_TRUE(s.bold);
    digits[{(s.y1 - 22) / 17, (s.x1 - 24) / 17}] = {s.text, s.colour};
  }
  return digits;
}

TEST(FrameViewPictureTest, DigitsAndRedOnesOfUnownedSlots) {
  ZelParserState state = StateOf(DigitCapture());
  SspIndex index;
  const FrameViewPictures pictures = RefreshFrameView(state, index, CanvasSize{}, 1);
  EXPECT_TRUE(pictures.Shown);
  EXPECT_EQ(state.iFrameID, 1u);
  EXPECT_EQ(pictures.Slots.Height, 17 * 50 + 20);
  auto digits = Digits(pictures.Bits);
  // One digit for each of the 50 * 2 slots, owned or not.
  ASSERT_EQ(digits.size(), 100u);
  using D = std::pair<std::string, uint32_t>;
  EXPECT_EQ((digits[{1, 0}]), D("1", kControlDigit));
  EXPECT_EQ((digits[{2, 0}]), D("0", kControlDigit));
  // Red needs a data slot that holds a one and has no owner. The control slot (1,0) also has no
  // owner but keeps its colour, the owned one at (4,1) does too, and the zero at (6,1) is plain
  // although nobody owns it.
  EXPECT_EQ((digits[{3, 1}]), D("1", kUnownedOne));
  EXPECT_EQ((digits[{4, 1}]), D("1", kDataDigit));
  EXPECT_EQ((digits[{5, 1}]), D("0", kDataDigit));
  EXPECT_EQ((digits[{6, 1}]), D("0", kDataDigit));
  EXPECT_EQ((digits[{48, 0}]), D("1", kUnownedOne));
  EXPECT_EQ((digits[{49, 0}]), D("0", kDataDigit));

  // Under the highlight: grey outside the block, red stays red, control white.
  state.flgShowBlockInFrame = 1;
  state.iShowFrameID = 0;
  state.iShowEndFrameID = 1;
  state.iShowChannelID = -1;
  state.iAxSlaveID = 0;
  state.iAxPortID = 0;
  state.iAxStreamID = 1;  // the stream of (5,1)
  digits = Digits(RefreshFrameView(state, index, CanvasSize{}, 1).Bits);
  EXPECT_EQ((digits[{1, 0}]), D("1", kControlDigit));
  EXPECT_EQ((digits[{3, 1}]), D("1", kUnownedOne));
  // This one has an owner, but its stream is not the chosen one, so it turns grey rather than red.
  EXPECT_EQ((digits[{4, 1}]), D("1", kDimmedDigit));
  EXPECT_EQ((digits[{5, 1}]), D("0", kDataDigit));
  EXPECT_EQ((digits[{6, 1}]), D("0", kDimmedDigit));
  // Unchecking a stream removes its colour: its one turns red.
  state.flgShowBlockInFrame = 0;
  state.Capture->CapturedDevices[0]->Ports[0]->Streams[0]->Enable = 0;
  const FrameViewPictures after = RefreshFrameView(state, index, CanvasSize{}, 1);
  EXPECT_EQ((Digits(after.Bits)[{4, 1}]), D("1", kUnownedOne));
  // Only the fill of the slot at (5,1) is left; its word 0x01 asks for no brackets.
  EXPECT_EQ(after.Channels.size(), 1u);
}

TEST(FrameViewPictureTest, NoFramesGiveTheEmpty48By2Grid) {
  ZelParserState state;
  state.iFrameID = 9;
  SspIndex index;
  const FrameViewPictures pictures = RefreshFrameView(state, index, CanvasSize{}, 0);
  EXPECT_FALSE(pictures.Shown);
  EXPECT_EQ(pictures.Slots.Height, 836);
  EXPECT_EQ(OfKind(pictures.Slots.Steps, PaintKind::kFill).size(), 1u + 96u);
  EXPECT_TRUE(pictures.Channels.empty());
  EXPECT_TRUE(pictures.Bits.empty());
  // A refresh that shows nothing must leave the stored frame number alone.
  EXPECT_EQ(state.iFrameID, 9u);
  state.YScroll = -30;
  // At 900 pixels the canvas is taller than the 836-pixel picture, so scrolling is switched off.
  EXPECT_FALSE(ResizeFrameView(state, index, CanvasSize{350, 900}).Shown);
  EXPECT_EQ(state.YScroll, 0);
  EXPECT_EQ(state.flgFrameScrollable, 0);
  // A frame past the end of a capture: the same.
  ZelParserState shown = StateOf(DigitCapture());
  EXPECT_FALSE(RefreshFrameView(shown, index, CanvasSize{}, 2).Shown);
  // A resize redraws the frame shown.
  shown.iFrameID = 1;
  shown.YScroll = -30;
  const FrameViewPictures resized = ResizeFrameView(shown, index, CanvasSize{350, 700});
  EXPECT_TRUE(resized.Shown);
  EXPECT_EQ(resized.Bits.size(), 100u);
  // The 870-pixel picture is still taller than the 700-pixel canvas, yet the scroll goes back to
  // 0: a resize resets it either way.
  EXPECT_EQ(shown.YScroll, 0);
}

}  // namespace
}  // namespace corvalis
