/*
 * Checks how cursor pixels on the waveform plot become time, frame, level and difference readouts.
 * ComposeTraceCursors clamps the positions into the plot, writes them back to the caller's
 * TraceCursors and reports the clamped values. In a 588 x 226 window the plot runs from x 40 to
 * 563 and from y 30 to 196. The show flag does not gate this: tests that leave it at 0 still get a
 * full readout.
 */
#include "core/streamview/waveform_cursors.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

TEST(WaveformCursors, FirstShowPutsBothTimeCursorsOnTheLeftEdgeAndTheLevelCursorOnTop) {
  TraceCursors c;  // all 0, as when the window opens
  c.flgShowTraceCursors = 1;
  CursorReadoutInputs in;
  in.fTstartTrace = 0.0105;
  in.fTraceDuration = 0.001;
  in.iStartFrame = 1000;
  in.fFrameDuration = 1.0 / 48000;
  const auto o = ComposeTraceCursors(c, {588, 226}, in);
  EXPECT_EQ(c.iTraceCursorX1, 40);
  EXPECT_EQ(c.iTraceCursorX2, 40);
  EXPECT_EQ(c.iTraceCursorY1, 30);
  // The left edge is the start of the trace, 0.0105 s. The frame is 1000 + 0.0105 x 48000 = 1504.
  EXPECT_EQ(o.X1.TimeText, "10.5000");
  EXPECT_EQ(o.X1.FrameText, "1504");
  EXPECT_EQ(o.X2.TimeText, "10.5000");
  EXPECT_FALSE(o.Arrow);
  EXPECT_FALSE(o.DifferenceTexts);
  EXPECT_EQ(o.LevelText, ".000 dB");
}

// The level is 20 log10 of zoom x distance from the centre row / half the plot height, so an edge
// at zoom 0.5 reads -6.021 dB. Only the distance counts, which makes top and bottom equal.
TEST(WaveformCursors, LevelAtTheTopEdgeFollowsTheZoomAndTheCentreReadsMinusInfinity) {
  const WaveformGeometry g{588, 226};
  EXPECT_EQ(CursorLevelText(g, 30, 1.0), ".000 dB");
  EXPECT_EQ(CursorLevelText(g, 30, 0.5), "-6.021 dB");
  EXPECT_EQ(CursorLevelText(g, g.Bottom(), 2.0), "6.021 dB");
  EXPECT_EQ(CursorLevelText(g, g.CentreY(), 1.0), "-inf dB");
  EXPECT_EQ(CursorLevelText({588, 60}, 30, 1.0), "-inf dB");  // no plot height at all
}

// The arrow needs more than 50 pixels between the cursors and the texts more than 90, whichever
// cursor is on the left.
TEST(WaveformCursors, DifferenceReadoutByDistance) {
  struct Case {
    int64_t x1, x2;
    bool arrow, texts;
  };
  const Case cases[] = {{100, 150, false, false}, {100, 151, true, false}, {100, 190, true, false},
                        {100, 191, true, true},   {191, 100, true, true},  {40, 40, false, false}};
  for (const Case& k : cases) {
    TraceCursors c;
    c.iTraceCursorX1 = k.x1;
    c.iTraceCursorX2 = k.x2;
    CursorReadoutInputs in;
    in.fTraceDuration = 0.004;
    const auto o = ComposeTraceCursors(c, {588, 226}, in);
    EXPECT_EQ(o.Arrow, k.arrow) << k.x1 << " " << k.x2;
    EXPECT_EQ(o.DifferenceTexts, k.texts) << k.x1 << " " << k.x2;
    EXPECT_EQ(o.ArrowLeft, std::min(k.x1, k.x2));
    EXPECT_EQ(o.ArrowRight, std::max(k.x1, k.x2));
  }
}

// A width of 465 leaves 400 plot pixels, so 4 ms makes 0.01 ms per pixel: x 140 lies 100 pixels
// in, at 1 ms, and x 240 at 2 ms.
TEST(WaveformCursors, OneMillisecondApartReadsOneKilohertz) {
  TraceCursors c;
  c.iTraceCursorX1 = 140;
  c.iTraceCursorX2 = 240;
  CursorReadoutInputs in;
  in.fTraceDuration = 0.004;
  const auto o = ComposeTraceCursors(c, {465, 226}, in);
  EXPECT_EQ(o.X1.TimeText, "1.0000");
  EXPECT_EQ(o.X2.TimeText, "2.0000");
  EXPECT_EQ(o.DurationText, "1.000 ms");
  EXPECT_EQ(o.FrequencyText, "1.000 KHz");
  // DifferenceX lies 20 pixels left of the midpoint: (140 + 240) / 2 - 20 = 170.
  EXPECT_EQ(o.DifferenceX, 170);
  // Mirrored: the same readout.
  std::swap(c.iTraceCursorX1, c.iTraceCursorX2);
  const auto m = ComposeTraceCursors(c, {465, 226}, in);
  EXPECT_EQ(m.DurationText, "1.000 ms");
  EXPECT_EQ(m.DifferenceX, 170);
}

// 200 pixels are enough for the texts to show, but a span of 0 makes the time between the cursors
// 0, which has no reciprocal, so the frequency stays blank.
TEST(WaveformCursors, NoFrequencyForADistanceOfZeroMilliseconds) {
  TraceCursors c;
  c.iTraceCursorX1 = 100;
  c.iTraceCursorX2 = 300;
  CursorReadoutInputs in;  // no span chosen yet
  const auto o = ComposeTraceCursors(c, {588, 226}, in);
  EXPECT_TRUE(o.DifferenceTexts);
  EXPECT_EQ(o.DurationText, ".000 ms");
  EXPECT_EQ(o.FrequencyText, "");
}

// The time argument is in milliseconds: 0.1 ms holds 4.8 frames at 48000 per second, cut to 4.
TEST(WaveformCursors, FrameNumberTruncatesAndNeedsAFrameDuration) {
  EXPECT_EQ(CursorFrame(1000, 0.1, 1.0 / 48000), 1004);
  EXPECT_FALSE(CursorFrame(1000, 0.1, 0.0));
  EXPECT_FALSE(CursorFrame(1000, 0.1, -1.0));
  TraceCursors c;
  CursorReadoutInputs in;
  in.fTraceDuration = 0.001;
  in.fFrameDuration = 0;
  const auto o = ComposeTraceCursors(c, {588, 226}, in);
  EXPECT_FALSE(o.X1.Frame);
  EXPECT_EQ(o.X1.FrameText, "");
}

TEST(WaveformCursors, PositionsAreClampedIntoThePlotAndStored) {
  struct Case {
    int64_t x1, x2, y1;
    int64_t wx1, wx2, wy1;
  };
  const Case cases[] = {
      {900, 10, 5, 563, 40, 30}, {-5, 563, 500, 40, 563, 196}, {300, 200, 100, 300, 200, 100}};
  for (const Case& k : cases) {
    // Filled by position: show flag, X1, X2, Y1.
    TraceCursors c{1, k.x1, k.x2, k.y1};
    const auto o = ComposeTraceCursors(c, {588, 226}, CursorReadoutInputs{});
    EXPECT_EQ(c.iTraceCursorX1, k.wx1);
    EXPECT_EQ(c.iTraceCursorX2, k.wx2);
    EXPECT_EQ(c.iTraceCursorY1, k.wy1);
    EXPECT_EQ(o.X1.X, k.wx1);
    EXPECT_EQ(o.Y1, k.wy1);
  }
}

TEST(WaveformCursors, TimeBeforeZeroKeepsItsSign) {
  const WaveformGeometry g{588, 226};
  // The left edge reads the start time itself. The cursor composed below starts at 0 and is
  // clamped to that same edge, so both checks expect -22 ms.
  EXPECT_DOUBLE_EQ(CursorTimeMs(g, 40, -0.022, 0.032), -22);
  TraceCursors c;
  CursorReadoutInputs in;
  in.fTstartTrace = -0.022;
  in.fTraceDuration = 0.032;
  EXPECT_EQ(ComposeTraceCursors(c, g, in).X1.TimeText, "-22.0000");
}

}  // namespace
}  // namespace corvalis
