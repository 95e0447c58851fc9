#include "core/capture/gpi_navigation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gpi_support.h"

namespace corvalis {
namespace {

constexpr int64_t kWidth = 668;
constexpr int64_t kHeight = 250;

// A view from `start` at `zoom` over a capture long enough to fill it.
GpiViewState View(int64_t start, double zoom, int64_t maximum = 100000) {
  GpiViewState state;
  state.iStartFrame = start;
  state.fZoom = zoom;
  state.iEndFrame = start + static_cast<int64_t>((kWidth - 100) * zoom);
  state.ScrollMaximum = maximum;
  return state;
}

TEST(GpiNavigationTest, ShiftAndControlPlaceTheCursorsOnTheNearestFrame) {
  struct Case {
    double zoom;
    int64_t x;
    int64_t frame;
  };
  for (const Case& c : {Case{1, 80, 100}, Case{1, 90, 110}, Case{1, 20, 100}, Case{0.25, 81, 100},
                        Case{0.25, 82, 101}, Case{1, 2000, 668}}) {
    GpiViewState state = View(100, c.zoom);
    EXPECT_TRUE(C_LogicAnalyzer_MouseDown(state, c.x, 100, true, false, kWidth, kHeight)) << c.x;
    EXPECT_EQ(state.iCursor1Pos, c.frame) << "zoom " << c.zoom << " x " << c.x;
    EXPECT_EQ(state.iCursor2Pos, -1);
  }
  GpiViewState state = View(100, 1);
  EXPECT_TRUE(C_LogicAnalyzer_MouseDown(state, 130, 5, true, true, kWidth, kHeight));
  EXPECT_EQ(state.iCursor1Pos, 150);
  EXPECT_EQ(state.iCursor2Pos, 150);
  // Again on the same frame: nothing moved, nothing to redraw.
  EXPECT_FALSE(C_LogicAnalyzer_MouseDown(state, 130, 5, true, true, kWidth, kHeight));
  EXPECT_FALSE(C_LogicAnalyzer_MouseDown(state, 200, 100, false, false, kWidth, kHeight));
  EXPECT_EQ(state.iCursor1Pos, 150);
  // No frame in view (a capture without frames): no cursor.
  GpiViewState empty;
  empty.iEndFrame = -1;
  EXPECT_FALSE(C_LogicAnalyzer_MouseDown(empty, 100, 100, true, true, kWidth, kHeight));
  EXPECT_EQ(empty.iCursor1Pos, -1);
}

TEST(GpiNavigationTest, APressArmsTheDragOnlyInsideTheTraceZone) {
  struct Case {
    int64_t x, y;
    bool armed;
  };
  for (const Case& c : {Case{100, 31, true}, Case{100, 30, false}, Case{100, kHeight - 30, false},
                        Case{100, kHeight - 31, true}, Case{kWidth - 25, 100, false}, Case{kWidth - 26, 100, true}}) {
    GpiViewState state = View(100, 1);
    C_LogicAnalyzer_MouseDown(state, c.x, c.y, true, false, kWidth, kHeight);
    EXPECT_EQ(state.flgTraceMove, c.armed ? 1 : 0) << c.x << "," << c.y;
    EXPECT_NE(state.iCursor1Pos, -1);  // cursors go anywhere
    EXPECT_EQ(C_LogicAnalyzer_MouseDrag(state, c.x - 50).has_value(), c.armed);
    C_LogicAnalyzer_MouseUp(state);
    EXPECT_EQ(state.flgTraceMove, 0);
    EXPECT_FALSE(C_LogicAnalyzer_MouseDrag(state, c.x - 100).has_value());
  }
}

TEST(GpiNavigationTest, ADragMovesWholeFramesAgainstThePointer) {
  GpiViewState state = View(100, 0.25);
  C_LogicAnalyzer_MouseDown(state, 200, 100, false, false, kWidth, kHeight);
  EXPECT_EQ(C_LogicAnalyzer_MouseDrag(state, 203), std::nullopt);  // 3 pixels: less than a frame
  EXPECT_EQ(state.iXinit, 200);
  EXPECT_EQ(C_LogicAnalyzer_MouseDrag(state, 204), std::optional<int64_t>(99));
  EXPECT_EQ(state.iXinit, 204);
  EXPECT_EQ(C_LogicAnalyzer_MouseDrag(state, 211), std::optional<int64_t>(98));  // a 7-pixel jump: one frame
  EXPECT_EQ(state.iXinit, 211);
  EXPECT_EQ(C_LogicAnalyzer_MouseDrag(state, 214), std::nullopt);  // from the new position

  GpiViewState twice = View(100, 2);
  C_LogicAnalyzer_MouseDown(twice, 300, 100, false, false, kWidth, kHeight);
  EXPECT_EQ(C_LogicAnalyzer_MouseDrag(twice, 290), std::optional<int64_t>(120));

  // Kept within 0 and the scroll bar's maximum.
  GpiViewState first = View(0, 1, 500);
  C_LogicAnalyzer_MouseDown(first, 300, 100, false, false, kWidth, kHeight);
  EXPECT_EQ(C_LogicAnalyzer_MouseDrag(first, 350), std::optional<int64_t>(0));
  GpiViewState last = View(500, 1, 500);
  C_LogicAnalyzer_MouseDown(last, 300, 100, false, false, kWidth, kHeight);
  EXPECT_EQ(C_LogicAnalyzer_MouseDrag(last, 250), std::optional<int64_t>(500));
}

TEST(GpiNavigationTest, ZoomHalvesAndDoublesWithinItsBounds) {
  GpiViewState state = View(100, 1);
  for (int press = 0; press < 3; ++press) EXPECT_TRUE(B_ZoomIn_Action(state, kWidth));
  EXPECT_EQ(state.fZoom, 0.125);
  EXPECT_EQ(state.iStartFrame, 100);
  // In until a whole frame just fits in the 568 pixels of the trace area: 512 pixels a frame.
  for (int press = 0; press < 6; ++press) EXPECT_TRUE(B_ZoomIn_Action(state, kWidth));
  EXPECT_EQ(state.fZoom, 1.0 / 512);
  EXPECT_FALSE(B_ZoomIn_Action(state, kWidth));
  EXPECT_EQ(state.fZoom, 1.0 / 512);
  EXPECT_FALSE(FitZoomToWidth(state, kWidth));
  // A wider canvas takes frames of 1024 pixels, the widest there are.
  EXPECT_TRUE(B_ZoomIn_Action(state, 1124));
  EXPECT_EQ(state.fZoom, 1.0 / 1024);
  EXPECT_FALSE(B_ZoomIn_Action(state, 32000));
  // Narrowed again, the zoom goes out until a frame fits.
  EXPECT_TRUE(FitZoomToWidth(state, 1123));
  EXPECT_EQ(state.fZoom, 1.0 / 512);
  EXPECT_TRUE(FitZoomToWidth(state, 300));
  EXPECT_EQ(state.fZoom, 1.0 / 128);
  // Out until the whole capture of 10,000 frames fits in 568 pixels: 32 frames a pixel.
  GpiViewState out = View(0, 1);
  int presses = 0;
  while (B_ZoomOut_Action(out, kWidth, 9999)) ++presses;
  EXPECT_EQ(presses, 5);
  EXPECT_EQ(out.fZoom, 32);
  // A capture that fits already, and one without frames.
  GpiViewState shortCapture = View(0, 1);
  EXPECT_FALSE(B_ZoomOut_Action(shortCapture, kWidth, 568));
  EXPECT_TRUE(B_ZoomOut_Action(shortCapture, kWidth, 569));
  EXPECT_FALSE(B_ZoomOut_Action(shortCapture, kWidth, -1));
  // Zoomed in on a capture that fits, "-" goes back out to a frame a pixel.
  GpiViewState oneFrame = View(0, 0.25);
  EXPECT_TRUE(B_ZoomOut_Action(oneFrame, kWidth, 0));
  EXPECT_TRUE(B_ZoomOut_Action(oneFrame, kWidth, 0));
  EXPECT_EQ(oneFrame.fZoom, 1.0);
  EXPECT_FALSE(B_ZoomOut_Action(oneFrame, kWidth, 0));
}

TEST(GpiNavigationTest, TheScrollBarSetsTheStartWithinTheCapture) {
  GpiViewState state;
  ScrollBarGPI_ValueChanged(state, 40, 1000);
  EXPECT_EQ(state.iStartFrame, 40);
  ScrollBarGPI_ValueChanged(state, 2000, 1000);
  EXPECT_EQ(state.iStartFrame, 1000);
  ScrollBarGPI_ValueChanged(state, -3, 1000);
  EXPECT_EQ(state.iStartFrame, 0);
  ScrollBarGPI_ValueChanged(state, 5, -1);
  EXPECT_EQ(state.iStartFrame, 0);
}

TEST(GpiNavigationTest, TheLegendCentresTheCursorOfTheHalfClicked) {
  GpiViewState state = View(100, 1, 500);  // 568 frames shown
  state.iCursor1Pos = 400;
  state.iCursor2Pos = 700;
  EXPECT_EQ(CanvasCursor_MouseDown(state, 28, 58), std::optional<int64_t>(116));
  EXPECT_EQ(CanvasCursor_MouseDown(state, 29, 58), std::optional<int64_t>(416));
  // Near the start and near the end of the capture.
  state.iCursor1Pos = 10;
  state.iCursor2Pos = 1000;
  EXPECT_EQ(CanvasCursor_MouseDown(state, 0, 58), std::optional<int64_t>(0));
  EXPECT_EQ(CanvasCursor_MouseDown(state, 57, 58), std::optional<int64_t>(500));
  // No cursor: no move.
  state.iCursor1Pos = -1;
  EXPECT_EQ(CanvasCursor_MouseDown(state, 0, 58), std::nullopt);
}

TEST(GpiReadoutTest, TimesInThreeDigitGroups) {
  struct Case {
    uint64_t t;
    const char* text;
  };
  for (const Case& c : {Case{0, "T=0.000.000.000 ns"}, Case{5000123, "T=0.005.000.123 ns"},
                        Case{1234567890, "T=1.234.567.890 ns"}, Case{12000000000, "T=12.000.000.000 ns"},
                        Case{5000000000, "T=5.000.000.000 ns"}, Case{9010099, "T=0.009.010.099 ns"},
                        Case{100, "T=0.000.000.100 ns"}, Case{18446744073709551615ull, "T=18446744073.709.551.615 ns"},
                        Case{kLatestTimeStamp, "T=4294971.589.967.295 ns"}})
    EXPECT_EQ(GpiTimeText("T=", c.t), c.text);
}

TEST(GpiReadoutTest, TheReadoutsGiveFramesTimesAndDistances) {
  std::vector<test_zel::ZelFrame> frames(4, test_walk::Frame(test_walk::Ping()));
  frames[0].TimeStamp = 1000;
  frames[1].TimeStamp = 5001123;
  frames[2].TimeStamp = 1234567890;
  frames[3].TimeStamp = 12000000000;
  const auto capture = test_walk::Loaded(frames);
  GpiViewState state;
  state.iCursor1Pos = 1;
  state.iCursor2Pos = 3;
  const GpiReadouts texts = RefreshCursorInfo(state, capture->Frames);
  EXPECT_EQ(texts.Cursor1, "Frame 1\nT=0.005.001.123 ns");
  EXPECT_EQ(texts.Cursor2, "Frame 3\nT=12.000.000.000 ns");
  EXPECT_EQ(texts.FrameDistance, "\xE2\x96\xB2" "Frame: 2");
  EXPECT_EQ(texts.TimeDistance, "\xE2\x96\xB2T=11.994.998.877 ns");
  // The other way round: the same distances.
  std::swap(state.iCursor1Pos, state.iCursor2Pos);
  const GpiReadouts swapped = RefreshCursorInfo(state, capture->Frames);
  EXPECT_EQ(swapped.FrameDistance, texts.FrameDistance);
  EXPECT_EQ(swapped.TimeDistance, texts.TimeDistance);
  // Both on one frame.
  state.iCursor1Pos = state.iCursor2Pos = 0;
  const GpiReadouts same = RefreshCursorInfo(state, capture->Frames);
  EXPECT_EQ(same.Cursor1, same.Cursor2);
  EXPECT_EQ(same.FrameDistance, "\xE2\x96\xB2" "Frame: 0");
  EXPECT_EQ(same.TimeDistance, "\xE2\x96\xB2T=0.000.000.000 ns");
  // Without a frame (a capture without frames): nothing is read, nothing shown.
  state.iCursor1Pos = state.iCursor2Pos = -1;
  EXPECT_EQ(RefreshCursorInfo(state, capture->Frames), GpiReadouts{});
}

}  // namespace
}  // namespace corvalis
