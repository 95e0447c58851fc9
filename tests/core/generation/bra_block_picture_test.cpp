/*
 * Checks the painting of a block's frame as lists of paint steps, so no window is needed.
 * DrawBRAFrame lays out the grid and sets the cell size and scroll state on the page;
 * BlockFrameSlots picks the pattern frame for a block, and DrawBRAChannel turns those slots into
 * fills and brackets. The expected pixels are written out, so a change to the grid's margins or
 * cell size shows up here.
 */
#include "core/generation/bra_block_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "bra_block_test_support.h"
#include "core/generation/bra_block_rows.h"

namespace corvalis {
namespace {

using bra_block_test::BraPageTest;
using bra_block_test::MakeStream;

using BraPictureTest = BraPageTest;

// The fill of slot (row, column) in a list of paint steps, or null.
const PaintOp* FillAt(const std::vector<PaintOp>& ops, int64_t row, int64_t column, int64_t hSize) {
  // Finds a fill by its exact rectangle, so a fill shifted by one pixel counts as absent.
  const PixelRect rect = SlotRect(row, column, hSize, kBraPageGrid);
  for (const PaintOp& op : ops) {
    if (op.kind == PaintKind::kFill && op.rect == rect) return &op;
  }
  return nullptr;
}

TEST_F(BraPictureTest, GridGeometryOfA48By2Frame) {
  Module1.iFrameRows = 48;
  Module1.iFrameCols = 2;
  // The grid is 48 * 17 + 20 = 836 high, more than the 707 visible, so it scrolls by up to 836 -
  // 707 = 129, a page step being one row.
  const BraFramePicture picture = DrawBRAFrame(page, Module1, 350, 707);
  EXPECT_EQ(page.HSize, 17);
  EXPECT_EQ(picture.grid.width, 350);
  EXPECT_EQ(picture.grid.height, 836);
  EXPECT_EQ(page.flgFrameScrollable, 1);
  EXPECT_EQ(picture.scrollMaximum, 129);
  EXPECT_EQ(picture.scrollPageStep, 17);
  // A cell starts at x = 17 * 1 + 20 = 37 and y = 17 * 3 + 10 = 61, and is 2 pixels smaller than
  // the 17-pixel pitch, which leaves a gap between cells.
  EXPECT_EQ(SlotRect(3, 1, 17, kBraPageGrid), (PixelRect{37, 61, 15, 15}));

  std::vector<std::string> numbers;
  for (const PaintOp& op : picture.grid.ops) {
    if (op.kind == PaintKind::kText) {
      EXPECT_EQ(op.x1, 73);
      EXPECT_EQ(op.y1, 17 * std::stoll(op.text) + 21);
      numbers.push_back(op.text);
    }
    if (op.kind == PaintKind::kLine) {
      EXPECT_EQ(op.y1 % 17, 0);  // ticks at 17 r + 17
    }
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"0", "5", "10", "15", "20", "25", "30", "35", "40", "45"}));
}

TEST_F(BraPictureTest, ControlWordColours) {
  Module1.iFrameRows = 64;
  Module1.iFrameCols = 4;
  const BraFramePicture picture = DrawBRAFrame(page, Module1, 350, 707);
  struct Case {
    int64_t row, column;
    uint32_t colour;
  };
  // The green shades mark rows of column 0; row 48 of that column and row 0 of column 1 are plain
  // grey. A frame of 64 rows and 4 columns is used so that both of these grey slots exist.
  for (const Case& c : {Case{32, 0, 0x00BF00}, Case{33, 0, 0x00DF00}, Case{48, 0, 0xC8C8C8},
                        Case{24, 0, 0x00BF00}, Case{44, 0, 0x00BF00}, Case{0, 1, 0xC8C8C8}}) {
    const PaintOp* fill = FillAt(picture.grid.ops, c.row, c.column, 17);
    ASSERT_NE(fill, nullptr) << c.row;
    EXPECT_EQ(fill->colour, c.colour) << c.row;
  }
  EXPECT_EQ(MarkColour(0xFFFFFF, kBraPageGrid), (231u << 16) | (212u << 8) | 196u);
}

TEST_F(BraPictureTest, FrameThatFitsDoesNotScroll) {
  Module1.iFrameRows = 48;
  Module1.iFrameCols = 2;
  DrawBRAFrame(page, Module1, 350, 900);
  EXPECT_EQ(page.flgFrameScrollable, 0);
  page.YScroll = 0;
  // The return value tells whether the wheel was used. At 836 in a height of 900 nothing is
  // hidden, so it is false and the offset stays.
  EXPECT_FALSE(WheelOverFrame(page, -50, 836, 900));
  EXPECT_EQ(page.YScroll, 0);
}

// YScroll is zero or negative, the distance the frame has moved up. It is held between 0 and 707 -
// 836 = -129: from -100, a step of -500 stops at -129.
TEST_F(BraPictureTest, WheelClamps) {
  page.flgFrameScrollable = 1;
  struct Case {
    int64_t from, delta, to;
  };
  for (const Case& c : {Case{0, 40, 0}, Case{-20, -50, -70}, Case{-100, -500, -129}, Case{-100, 30, -70}}) {
    page.YScroll = c.from;
    EXPECT_TRUE(WheelOverFrame(page, c.delta, 836, 707));
    EXPECT_EQ(page.YScroll, c.to) << c.from << " " << c.delta;
  }
  // The scroll position is positive and is stored with its sign reversed.
  ScrollFrameTo(page, 40);
  EXPECT_EQ(page.YScroll, -40);
}

TEST_F(BraPictureTest, FrameOfABlock) {
  struct Case {
    int64_t block, frames, frame;
  };
  // The frame is the remainder of block by frame count, 5 of 4 giving 1. A count of 0 gives frame
  // 0 instead of a division by zero.
  for (const Case& c : {Case{5, 4, 1}, Case{8, 4, 0}, Case{3, 0, 0}, Case{3, 1, 0}, Case{0, 4, 0}}) {
    EXPECT_EQ(BlockFrame(c.block, c.frames), c.frame) << c.block << " of " << c.frames;
  }
}

TEST_F(BraPictureTest, FrameSlotsEqualThePatternOfThePeriod) {
  // 48 x 2, interval 64: two pattern frames.
  Library(0, 0, 0, {MakeStream(64, 20)});
  ASSERT_EQ(SelectStream(page, Module1, "A0 - Mic").selection, StreamSelection::kSelected);
  std::vector<uint32_t> period(192, 0);
  Module1.Streams[0]->DataStream[0]->BuildChannel(period, 2, 96);
  for (int64_t block : {0, 1, 2, 3}) {
    const std::vector<uint32_t> slots = BlockFrameSlots(page, Module1, block);
    // The pattern repeats after two frames, so blocks 2 and 3 must get the same 96 slots as blocks
    // 0 and 1.
    const auto begin = period.begin() + 96 * (block % 2);
    EXPECT_EQ(slots, std::vector<uint32_t>(begin, begin + 96)) << block;
  }
  page.iSet = -1;
  EXPECT_TRUE(BlockFrameSlots(page, Module1, 0).empty());
}

TEST_F(BraPictureTest, ChannelSlotsAndBrackets) {
  Library(0, 0, 0, {MakeStream(64, 20, 0xFFFFFF)});
  SelectStream(page, Module1, "A0 - Mic");
  const std::vector<uint32_t> slots = BlockFrameSlots(page, Module1, 0);
  const std::vector<PaintOp> ops = DrawBRAChannel(page, Module1, slots, 17);

  int64_t filled = 0;
  for (const PaintOp& op : ops) {
    if (op.kind == PaintKind::kFill) {
      ++filled;
      EXPECT_EQ(op.colour, 0xFFFFFFu);
    } else {
      EXPECT_EQ(op.kind, PaintKind::kLine);
      // This is the mark colour for a white fill, the same as 231, 212 and 196 packed into one
      // number in the colour test.
      EXPECT_EQ(op.colour, 0xE7D4C4u);
      EXPECT_EQ(op.penWidth, 2);
    }
  }
  EXPECT_EQ(filled, 40);  // 20 slots of each of the two blocks in frame 0
  // The first slot opens a run: its bracket at the cell's left edge.
  ASSERT_NE(slots[0] & slot_descriptor::kFirst, 0u);
  const std::vector<PaintOp> expected{
      PaintOp{PaintKind::kLine, 0xE7D4C4, 2, 2, {}, 20, 10, 23, 10, ""},
      PaintOp{PaintKind::kLine, 0xE7D4C4, 2, 2, {}, 20, 10, 20, 23, ""},
      PaintOp{PaintKind::kLine, 0xE7D4C4, 2, 2, {}, 20, 23, 23, 23, ""},
  };
  ASSERT_GE(ops.size(), 4u);
  // Step 0 is the fill of slot 0, so its bracket is steps 1 to 3: top, side and bottom. The fill
  // must come first, or it would paint over the bracket.
  EXPECT_EQ(std::vector<PaintOp>(ops.begin() + 1, ops.begin() + 4), expected);

  // A slot with both marks gets both brackets; one with neither only its colour.
  const std::vector<uint32_t> both{slot_descriptor::kFirst | slot_descriptor::kLast | 1, 0, 1, 0};
  Module1.iFrameRows = 2;
  const std::vector<PaintOp> two = DrawBRAChannel(page, Module1, both, 17);
  // One fill, three lines for the first mark, three for the last, then the fill of slot 2; the two
  // zero slots add nothing. Steps 4 to 6 are the right-hand bracket, with its side at x = 33.
  ASSERT_EQ(two.size(), 8u);
  EXPECT_EQ(two[4].x1, 17 + 13);
  EXPECT_EQ(two[5].x1, 17 + 16);
  EXPECT_EQ(two[7].kind, PaintKind::kFill);

  page.iStream = -1;
  EXPECT_TRUE(DrawBRAChannel(page, Module1, slots, 17).empty());
}

}  // namespace
}  // namespace corvalis
