// The opening size of a window on screens of different heights.
#include "gui/layout/screen_fit.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

TEST(ScreenFitTest, OpeningSizeFitsTheRoomAboveTheMinimum) {
  const QSize design(966, 785);
  const int minimum = 659;
  // 1366 x 768 with a 32-pixel panel, less the title bar.
  EXPECT_EQ(OpeningSize(design, minimum, QSize(1366, 768 - 32 - kTitleBarAllowance)), QSize(966, 704));
  EXPECT_EQ(OpeningSize(design, minimum, QSize(1600, 1000 - kTitleBarAllowance)), design);
  EXPECT_EQ(OpeningSize(design, minimum, QSize(800, 600)), QSize(966, minimum));
}

}  // namespace
}  // namespace corvalis
