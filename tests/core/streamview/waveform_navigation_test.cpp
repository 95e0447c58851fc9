/*
 * Checks mouse and zoom handling on the waveform view. WaveformPress decides from the pointer
 * position what to arm, WaveformDrag then moves the armed cursor or pans the time window, and
 * WaveformRelease disarms. The state lives in caller-owned structs for the mouse, the cursors and
 * the time windows, so a press and its drags have to be given the same ones. Panning and
 * ApplyTimeSpan also shift the spectrum window when it no longer covers the waveform window.
 */
#include "core/streamview/waveform_navigation.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

constexpr int64_t kW = 588;
constexpr int64_t kH = 226;

TEST(WaveformNavigation, SpanLongerThanTheCaptureStartsAtZeroAndAPanTakesItBeforeZero) {
  TimeWindows w;
  w.fDuration = 0.010;
  w.fTstartTrace = 0.005;
  w.fFFTDuration = 0.050;
  ApplyTimeSpan(w, TimeSpanSeconds("32"));
  EXPECT_EQ(w.fTraceDuration, 0.032);
  EXPECT_EQ(w.fTstartTrace, 0);

  WaveformMouse m;
  TraceCursors c;
  WaveformPress(m, c, kW, kH, 300, 100);
  EXPECT_EQ(m.flgTraceMove, 1);
  // The latest start is capture less span, 0.010 - 0.032 = -0.022, and in a pan this limit wins
  // over the limit of 0. ApplyTimeSpan settles the same conflict the other way, which is why the
  // start was 0 before.
  const auto r = WaveformDrag(m, c, w, kW, 301, 100);
  EXPECT_TRUE(r.Panned);
  EXPECT_NEAR(w.fTstartTrace, -0.022, 1e-15);
}

// The plot scale is 588 - 60 = 528 pixels for the whole span, so one pixel is 0.001 / 528 s.
TEST(WaveformNavigation, OnePixelMovesTheWindowBySpanOverWidthLessSixty) {
  TimeWindows w;
  w.fDuration = 1.0;
  w.fFFTDuration = 1.0;
  ApplyTimeSpan(w, 0.001);
  w.fTstartTrace = 0.5;
  WaveformMouse m;
  TraceCursors c;
  WaveformPress(m, c, kW, kH, 200, 100);
  WaveformDrag(m, c, w, kW, 201, 100);  // right: earlier
  EXPECT_DOUBLE_EQ(w.fTstartTrace, 0.5 - 0.001 / 528);
  // A drag is measured from the previous pointer position, 201, not from the press at 200. Two
  // pixels back therefore end one pixel later than the original start.
  WaveformDrag(m, c, w, kW, 199, 100);  // two pixels left: later
  EXPECT_DOUBLE_EQ(w.fTstartTrace, 0.5 + 0.001 / 528);
  // Bounded by 0 and by the end of the capture.
  WaveformDrag(m, c, w, kW, 1000000, 100);
  EXPECT_EQ(w.fTstartTrace, 0);
  WaveformDrag(m, c, w, kW, -2000000, 100);
  EXPECT_DOUBLE_EQ(w.fTstartTrace, 1.0 - 0.001);
}

TEST(WaveformNavigation, UnchangedXDuringAPanChangesNothing) {
  TimeWindows w;
  w.fDuration = 1.0;
  w.fTraceDuration = 0.001;
  w.fTstartTrace = 0.5;
  WaveformMouse m;
  TraceCursors c;
  WaveformPress(m, c, kW, kH, 200, 100);
  // Only y changes here, and a pan looks at x alone.
  const auto r = WaveformDrag(m, c, w, kW, 200, 150);
  EXPECT_FALSE(r.Panned);
  EXPECT_FALSE(r.SpectrumMoved);
  EXPECT_EQ(w.fTstartTrace, 0.5);
}

TEST(WaveformNavigation, PanKeepsTheSpectrumWindowAroundTheWaveformWindow) {
  TimeWindows w;
  w.fDuration = 1.0;
  w.fTraceDuration = 0.001;
  w.fTstartTrace = 0.1;
  w.fTstartFFT = 0.1;
  w.fFFTDuration = 0.01;
  WaveformMouse m;
  TraceCursors c;
  WaveformPress(m, c, kW, kH, 200, 100);
  auto r = WaveformDrag(m, c, w, kW, 100, 100);  // later by 100/528 ms: still inside
  EXPECT_TRUE(r.Panned);
  EXPECT_FALSE(r.SpectrumMoved);
  EXPECT_EQ(w.fTstartFFT, 0.1);
  // 200 pixels right of the last x is 200/528 ms earlier, which puts the waveform start before
  // 0.1, so the spectrum start follows it.
  r = WaveformDrag(m, c, w, kW, 300, 100);  // earlier than the spectrum window
  EXPECT_TRUE(r.SpectrumMoved);
  EXPECT_EQ(w.fTstartFFT, w.fTstartTrace);
  // Resetting the windows does not reset the mouse, which still holds x 300. The next 5280 pixels
  // are 10 ms, so the waveform lands on 0.110 to 0.111, past the spectrum end at 0.110.
  w.fTstartTrace = w.fTstartFFT = 0.1;
  r = WaveformDrag(m, c, w, kW, 300 - 5280, 100);  // 10 ms later: the ends meet
  EXPECT_TRUE(r.SpectrumMoved);
  EXPECT_DOUBLE_EQ(w.fTstartFFT + w.fFFTDuration, w.fTstartTrace + w.fTraceDuration);
}

TEST(WaveformNavigation, SpanChangeMovesTheSpectrumWindowOnlyWhenItDoesNotFit) {
  TimeWindows w;
  w.fDuration = 1.0;
  w.fTstartTrace = 0.2;
  w.fTstartFFT = 0.19;
  w.fFFTDuration = 0.02;
  // 0.2 to 0.204 lies inside the spectrum window of 0.19 to 0.21, so nothing moves.
  ApplyTimeSpan(w, 0.004);
  EXPECT_EQ(w.fTstartFFT, 0.19);
  // 0.2 to 0.232 is longer than the spectrum window and cannot be covered. The ends are aligned
  // instead, which starts the spectrum at 0.212, after the waveform start.
  ApplyTimeSpan(w, 0.032);
  EXPECT_DOUBLE_EQ(w.fTstartFFT, 0.2 + 0.032 - 0.02);
  w.fTstartFFT = 0.3;
  ApplyTimeSpan(w, 0.001);
  EXPECT_EQ(w.fTstartFFT, 0.2);
}

TEST(WaveformNavigation, ZoomStaysBetweenTwoToTheMinusTwentyAndTwo) {
  double z = 1.0;
  // Each step halves the value, so 20 steps from 1 reach the lower limit exactly and the
  // comparison needs no tolerance.
  for (int i = 0; i < 20; ++i) z = ZoomYIn(z);
  EXPECT_EQ(z, 9.5367431640625e-07);
  EXPECT_EQ(ZoomYIn(z), 9.5367431640625e-07);
  EXPECT_EQ(ZoomYOut(1.0), 2.0);
  EXPECT_EQ(ZoomYOut(2.0), 2.0);
  // Values between powers of two are halved as they are, not snapped.
  EXPECT_EQ(ZoomYIn(3e-6), 1.5e-6);
}

TEST(WaveformNavigation, PressZonesAreStrict) {
  TraceCursors c;
  c.flgShowTraceCursors = 1;
  c.iTraceCursorY1 = 100;
  struct Case {
    int64_t x, y;
    bool pan, y1;
  };
  // Panning needs 30 < y < 196 and x < 563, with no limit on the left, so x -10 still pans. The
  // level cursor needs x > 563 and a row less than 5 away from it: 96 grabs it, 95 and 105 do not.
  // Column 563 belongs to neither zone.
  const Case cases[] = {
      {300, 30, false, false},      {300, kH - 30, false, false}, {kW - 25, 100, false, false},
      {300, 31, true, false},       {-10, 100, true, false},      {kW - 24, 100, false, true},
      {kW - 24, 105, false, false}, {kW - 24, 96, false, true},   {kW - 24, 95, false, false},
  };
  for (const Case& k : cases) {
    WaveformMouse m;
    WaveformPress(m, c, kW, kH, k.x, k.y);
    EXPECT_EQ(m.flgTraceMove == 1, k.pan) << k.x << "," << k.y;
    EXPECT_EQ(m.flgY1CursorMove == 1, k.y1) << k.x << "," << k.y;
    EXPECT_EQ(m.flgX1CursorMove + m.flgX2CursorMove, 0);
  }
}

TEST(WaveformNavigation, TimeCursorsAreGrabbedWithinFourPixelsAndX2WinsATie) {
  TraceCursors c;
  c.flgShowTraceCursors = 1;
  c.iTraceCursorX1 = 100;
  c.iTraceCursorX2 = 300;
  struct Case {
    int64_t x;
    int64_t x1, x2;
  };
  const Case cases[] = {{104, 1, 0}, {96, 1, 0}, {105, 0, 0}, {95, 0, 0}, {296, 0, 1}, {305, 0, 0}};
  for (const Case& k : cases) {
    WaveformMouse m;
    WaveformPress(m, c, kW, kH, k.x, 10);
    EXPECT_EQ(m.flgX1CursorMove, k.x1) << k.x;
    EXPECT_EQ(m.flgX2CursorMove, k.x2) << k.x;
  }
  // Both time cursors sit on the left edge when first shown. Giving X2 the tie lets a drag pull
  // them apart while X1 stays put.
  c.iTraceCursorX1 = c.iTraceCursorX2 = 40;
  WaveformMouse m;
  WaveformPress(m, c, kW, kH, 40, 10);
  EXPECT_EQ(m.flgX1CursorMove, 0);
  EXPECT_EQ(m.flgX2CursorMove, 1);
}

// With the show flag at 0, even a press exactly on a cursor arms nothing, so the drag that follows
// has nothing to move.
TEST(WaveformNavigation, HiddenCursorsIgnoreMarginPresses) {
  TraceCursors c;
  c.iTraceCursorX1 = 100;
  c.iTraceCursorY1 = 100;
  WaveformMouse m;
  WaveformPress(m, c, kW, kH, 100, 10);
  WaveformPress(m, c, kW, kH, kW - 10, 100);
  EXPECT_EQ(m.flgX1CursorMove + m.flgX2CursorMove + m.flgY1CursorMove + m.flgTraceMove, 0);
  TimeWindows w;
  const auto r = WaveformDrag(m, c, w, kW, 150, 150);
  EXPECT_FALSE(r.Panned || r.CursorMoved);
}

TEST(WaveformNavigation, CursorDragsStoreThePointerAndReleaseDisarms) {
  TraceCursors c;
  c.flgShowTraceCursors = 1;
  c.iTraceCursorX1 = 100;
  c.iTraceCursorY1 = 100;
  WaveformMouse m;
  TimeWindows w;
  // Two pixels off still grabs the cursor. The drag then stores the pointer position itself and
  // does not keep that offset.
  WaveformPress(m, c, kW, kH, 102, 10);
  auto r = WaveformDrag(m, c, w, kW, 900, 10);
  EXPECT_TRUE(r.CursorMoved);
  EXPECT_FALSE(r.Panned);
  EXPECT_EQ(c.iTraceCursorX1, 900);  // the overlay clamps it
  WaveformRelease(m);
  r = WaveformDrag(m, c, w, kW, 200, 10);
  EXPECT_FALSE(r.CursorMoved);
  EXPECT_EQ(c.iTraceCursorX1, 900);

  // The level cursor away and back to the row where it was grabbed.
  WaveformPress(m, c, kW, kH, kW - 10, 102);
  WaveformDrag(m, c, w, kW, kW - 10, 150);
  EXPECT_EQ(c.iTraceCursorY1, 150);
  // Row 102 is where the press happened. If the drag skipped rows equal to the press row, the
  // cursor would be stuck at 150.
  WaveformDrag(m, c, w, kW, kW - 10, 102);
  EXPECT_EQ(c.iTraceCursorY1, 102);
}

TEST(WaveformNavigation, SpanItemsAreReadAsDecimalNumbers) {
  // Items are in milliseconds and results in seconds, so "0.25" becomes 0.00025.
  EXPECT_EQ(TimeSpanSeconds("0.25"), 0.00025);
  EXPECT_EQ(TimeSpanSeconds("32"), 0.032);
  EXPECT_EQ(TimeSpanSeconds("0.0625"), 0.0000625);
}

}  // namespace
}  // namespace corvalis
