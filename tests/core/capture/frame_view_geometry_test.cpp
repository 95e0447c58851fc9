/*
 * Checks the pixel arithmetic that places the slot grid, maps pointer positions back to slots,
 * limits scrolling and outlines the hovered slot. On the 350-pixel canvas, slots are 15 pixels
 * square on a pitch of 17, the first one at (20, 10). Scroll offsets run from 0 down to minus the
 * hidden height, so a scrolled picture has a negative offset.
 */
#include "core/capture/frame_view_geometry.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

using namespace frame_view;

TEST(FrameViewGeometryTest, LayoutCanvasGivesPitch17AndTheScrollRange) {
  EXPECT_EQ(SlotPitch(350), 17);
  EXPECT_EQ(SlotPitch(76), 0);
  EXPECT_EQ(SlotPitch(60), -1);  // truncated toward zero
  // 48 rows take 17 * 48 + 20 = 836 pixels, so a 627-pixel canvas hides 209 of them; 35 rows take
  // 615 and fit.
  EXPECT_EQ(PictureHeight(48), 836);
  EXPECT_EQ(ScrollMaximum(PictureHeight(48), 627), 209);
  EXPECT_TRUE(IsScrollable(PictureHeight(48), 627));
  EXPECT_EQ(PictureHeight(35), 615);
  EXPECT_FALSE(IsScrollable(PictureHeight(35), 627));
}

TEST(FrameViewGeometryTest, PicturesStopAt256By16) {
  EXPECT_EQ(DrawnRows(65535), 256);
  EXPECT_EQ(DrawnColumns(255), 16);
  EXPECT_EQ(DrawnRows(-3), 0);
  EXPECT_EQ(PictureHeight(65535), 17 * 256 + 20);
}

TEST(FrameViewGeometryTest, SlotRectanglesMarksAndControlColumn) {
  EXPECT_EQ(SlotRect(17, 0, 0), (Rect{20, 10, 15, 15}));
  // Column 2 gives X = 20 + 34 and row 3 gives Y = 10 + 51.
  EXPECT_EQ(SlotRect(17, 3, 2), (Rect{54, 61, 15, 15}));
  EXPECT_EQ(RightMarkX(17, 2), 2 * 17 + 22);
  EXPECT_EQ(RowNumberX(17, 2), 2 * 17 + 39);
  EXPECT_TRUE(IsControlWordSlot(0, 0));
  EXPECT_TRUE(IsControlWordSlot(47, 0));
  EXPECT_FALSE(IsControlWordSlot(48, 0));
  EXPECT_FALSE(IsControlWordSlot(49, 0));
  EXPECT_FALSE(IsControlWordSlot(5, 1));
  const struct {
    int64_t row;
    uint32_t color;
  } cases[] = {{0, kControlSlot},      {23, kControlSlot},     {24, kSyncControlSlot}, {32, kSyncControlSlot},
               {33, kControlSlot},     {40, kControlSlot},     {41, kSyncControlSlot}, {44, kSyncControlSlot},
               {45, kControlSlot},     {47, kControlSlot}};
  for (const auto& c : cases) EXPECT_EQ(ControlSlotColor(c.row), c.color) << c.row;
}

TEST(FrameViewGeometryTest, PointerMapsOntoSlots) {
  const struct {
    int64_t x, y, yScroll;
    bool valid;
    int64_t row, column;
  } cases[] = {
      {2, 0, 0, true, 0, 0},     {34, 24, 0, true, 0, 0},   {1, 10, 0, true, 0, -1},  {0, 10, 0, true, 0, -1},
      {35, 25, 0, true, 1, 1},   {18 + 17 * 5, 8 + 17 * 3, 0, true, 3, 5}, {34 + 17 * 5, 24 + 17 * 3, 0, true, 3, 5},
      {20, 8, -17, true, 1, 0},  {20, 0, -200, true, 11, 0},
  };
  // The expected slots fit (x - 18) / 17 and (y - yScroll - 8) / 17, truncated toward zero: x = 2
  // still gives column 0, x = 1 gives -1, and y = 0 scrolled by -200 gives 192 / 17 = 11.
  for (const auto& c : cases) {
    const SlotHit hit = HitSlot(17, c.yScroll, c.x, c.y);
    EXPECT_EQ(hit.Valid, c.valid);
    EXPECT_EQ(hit.Row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(hit.Column, c.column) << c.x << "," << c.y;
  }
  // OnSlot also checks the hit against the frame's shape: column -1 fails, and so does column 2 of
  // a two-column frame.
  EXPECT_FALSE(OnSlot(HitSlot(17, 0, 1, 10), 48, 2));
  EXPECT_TRUE(OnSlot(HitSlot(17, 0, 2, 10), 48, 2));
  EXPECT_FALSE(OnSlot(HitSlot(17, 0, 18 + 34, 10), 48, 2));
  // A pitch of 0 names no slot.
  EXPECT_FALSE(HitSlot(0, 0, 20, 20).Valid);
  EXPECT_FALSE(OnSlot(HitSlot(0, 0, 20, 20), 48, 2));
}

TEST(FrameViewGeometryTest, WheelStaysWithinThePicture) {
  EXPECT_EQ(WheelScroll(0, 30, 836, 627), 0);
  EXPECT_EQ(WheelScroll(0, -30, 836, 627), -30);
  // -230 is stopped at 627 - 836 = -209.
  EXPECT_EQ(WheelScroll(-200, -30, 836, 627), -209);
  EXPECT_EQ(WheelScroll(-209, 5, 836, 627), -204);
}

TEST(FrameViewGeometryTest, HoverOutlineLiesOnePixelOutsideTheSlot) {
  const PaintOp step = HoverOutline(17, -17, 2, 1);
  EXPECT_EQ(step.kind, PaintKind::kOutline);
  EXPECT_EQ(step.colour, 0x9090FFu);
  EXPECT_EQ(step.penWidth, 3);
  EXPECT_EQ(step.penHeight, 3);
  const Rect slot = SlotRect(17, 2, 1);
  EXPECT_EQ(step.rect.left, slot.X - 1);
  // The outline moves with the scroll: 44 - 1 - 17 = 26.
  EXPECT_EQ(step.rect.top, slot.Y - 1 - 17);
  EXPECT_EQ(step.rect.width, 17);
  EXPECT_EQ(step.rect.height, 17);
}

}  // namespace
}  // namespace corvalis
