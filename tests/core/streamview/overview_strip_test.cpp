/*
 * Checks the strip that shows the whole signal on a time axis, with brackets around the spectrum
 * window and the waveform window. StripTicks and StripBracketPositions turn times into pixels, and
 * StripTickLabels then places the tick labels around the brackets. In the other direction,
 * StripPress and StripDrag turn a pointer x into new window starts in TimeWindows, with StripMouse
 * remembering the press between calls.
 */
#include "core/streamview/overview_strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/streamview/axis_labels.h"

namespace corvalis {
namespace {

// The axis runs from x 40 to x 568, so the whole signal spans 528 pixels, and the positions
// expected below follow from that.
const StripGeometry kStrip{588, 64};

TEST(OverviewStrip, DefaultCanvasGeometry) {
  EXPECT_EQ(kStrip.AxisLeft(), 40);
  EXPECT_EQ(kStrip.AxisRight(), 568);
  EXPECT_EQ(kStrip.AxisY(), 32);
  EXPECT_EQ(kStrip.TitleX(), 249);
  EXPECT_EQ(kStrip.TitleY(), 12);
}

struct TickCase {
  double duration;
  std::vector<int64_t> x;
  std::vector<std::string> labels;
};

TEST(OverviewStrip, TicksAndLabelsFromTheStepTable) {
  // Each x is 40 + 528 * time / duration, cut to a whole pixel: for 0.1 s the 0.01 s step is 52.8
  // pixels, so the second tick stands at 92. The end is an entry of its own, which is why 568
  // appears twice when the length is a whole number of steps.
  const TickCase cases[] = {
      {0.1,
       {40, 92, 145, 198, 251, 304, 356, 409, 462, 515, 568, 568},
       {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "100"}},
      {0.0123, {40, 254, 469, 568}, {"0", "5", "10", "12.3"}},
      {8.0,
       {40, 106, 172, 238, 304, 370, 436, 502, 568, 568},
       {"0", "1000", "2000", "3000", "4000", "5000", "6000", "7000", "8000", "8000"}},
      {0.003, {40, 128, 216, 304, 392, 480, 568, 568}, {"0", "0.5", "1", "1.5", "2", "2.5", "3", "3"}},
      // One block at 48 kHz: the axis reads its length, not 0.
      {1.0 / 48000, {40, 568}, {"0", "0.0208"}},
  };
  for (const auto& c : cases) {
    std::vector<int64_t> x;
    std::vector<std::string> labels;
    for (const auto& t : StripTicks(kStrip, c.duration)) {
      x.push_back(t.X);
      labels.push_back(t.Label);
    }
    EXPECT_EQ(x, c.x) << c.duration;
    EXPECT_EQ(labels, c.labels) << c.duration;
  }
  // Where labels crowd, the end (the length) outweighs every tick, the origin every other.
  const auto ticks = StripTicks(kStrip, 0.1);
  EXPECT_EQ(ticks.back().Weight, kAxisEndWeight);
  EXPECT_EQ(ticks.front().Weight, kAxisOriginWeight);
  EXPECT_EQ(ticks[5].Weight, AxisStepWeight(5));
  EXPECT_TRUE(StripTicks(kStrip, 0).empty());
  EXPECT_TRUE(StripTicks(kStrip, -1).empty());
}

// Seven pixels a character.
LabelSize SevenPerCharacter(const std::string& text) {
  return {7 * static_cast<int64_t>(text.size()), 9, 0};
}

// The labels keep off the brackets' lines and serifs: the 0 under the two opening brackets moves
// left of them, the length under the spectrum window's closing bracket moves left of it and takes
// the place of the 130 and 140 of the ticks; without brackets they stand where the ticks have them.
TEST(OverviewStrip, TickLabelsKeepOffTheBrackets) {
  TimeWindows w;
  w.fDuration = 0.14;
  w.fTstartFFT = 0;
  w.fFFTDuration = 0.14;
  w.fTstartTrace = 0;
  w.fTraceDuration = 0.004;
  const auto ticks = StripTicks(kStrip, w.fDuration);
  ASSERT_EQ(ticks.size(), 16u);  // 0 to 140, then the end
  const StripBrackets b = StripBracketPositions(kStrip, w);
  ASSERT_EQ(b.SpectrumStart, 39);
  ASSERT_EQ(b.WaveformEnd, 54);
  ASSERT_EQ(b.SpectrumEnd, 567);

  const auto placed = StripTickLabels(kStrip, ticks, b, SevenPerCharacter);
  // Ticks 0 to 120 give 13 labels and the end gives the fourteenth.
  ASSERT_EQ(placed.size(), 14u);
  EXPECT_EQ(placed.front(), (PlacedText{0, "0", 26, 50}));
  EXPECT_EQ(placed[1], (PlacedText{1, "10", 72, 50}));  // clear of the amber closing bracket at 54
  EXPECT_EQ(placed[12].Text, "120");
  // From 537 the three characters reach 558, clear of the closing bracket, whose serif begins at
  // 562. The 130 would run from 525 to 546 and overlap, so it gives way.
  EXPECT_EQ(placed.back(), (PlacedText{15, "140", 537, 50}));
  for (const PlacedText& label : placed) {
    // A bracket needs more room on the side its serif points to: 5 pixels to the right of an
    // opening one, 5 to the left of a closing one, and 2 on the other side.
    for (const int64_t open : {b.SpectrumStart, b.WaveformStart})
      EXPECT_TRUE(label.X >= open + 5 + kAxisLabelGap ||
                  label.X + 7 * static_cast<int64_t>(label.Text.size()) + kAxisLabelGap <= open - 2)
          << label.Text;
    for (const int64_t close : {b.SpectrumEnd, b.WaveformEnd})
      EXPECT_TRUE(label.X >= close + 2 + kAxisLabelGap ||
                  label.X + 7 * static_cast<int64_t>(label.Text.size()) + kAxisLabelGap <= close - 5)
          << label.Text;
  }

  const auto bare = StripTickLabels(kStrip, ticks, StripBrackets{}, SevenPerCharacter);
  EXPECT_EQ(bare.front(), (PlacedText{0, "0", 35, 50}));
  EXPECT_EQ(bare.back(), (PlacedText{15, "140", 563, 50}));
}

// The length in milliseconds is cut to three significant digits, not rounded: 0.1239 s is 123.9 ms
// and reads 123. Longer whole numbers keep their digits, so 8 s reads 8000.
TEST(OverviewStrip, EndLabelReadsTheLengthToThreeDigitsTruncated) {
  const std::pair<double, const char*> cases[] = {
      {0.1, "100"},
      {8.0, "8000"},
      {0.1239, "123"},
      {0.0123, "12.3"},
      {0.0015, "1.5"},
      {0.001, "1"},
      {0.00099, "0.99"},
      {1.0 / 48000, "0.0208"},
      {1.0 / 3072000, "0.000325"},
      {0, "0"},
      {-1, "0"},
  };
  for (const auto& [duration, label] : cases) EXPECT_EQ(StripLengthLabel(duration), label) << duration;
}

TEST(OverviewStrip, StepRowsHoldFromTheirLowerBound) {
  const std::pair<double, double> cases[] = {{0.0049, 0.0005}, {0.005, 0.001}, {0.01, 0.005}, {0.05, 0.01},
                                             {0.15, 0.02},     {0.5, 0.05},    {1, 0.1},      {2, 0.2},
                                             {4, 0.5},         {8, 1},         {1000, 1}};
  for (const auto& [duration, step] : cases) EXPECT_EQ(StripTickStep(duration), step) << duration;
}

// Pixel 304 is the middle of the axis, 0.5 s, so the 0.1 s window starts at 0.45. That is a move
// of 0.25, and the waveform window moves as far, from 0.22 to 0.47.
TEST(OverviewStrip, PressCentresTheSpectrumWindowAndCarriesTheWaveformWindow) {
  TimeWindows w;
  w.fDuration = 1.0;
  w.fFFTDuration = 0.1;
  w.fTstartFFT = 0.2;
  w.fTstartTrace = 0.22;
  w.fTraceDuration = 0.001;
  StripMouse m;
  EXPECT_TRUE(StripPress(m, w, kStrip, 304));
  EXPECT_EQ(m.flgZoomMove, 1);
  EXPECT_DOUBLE_EQ(w.fTstartFFT, 0.45);
  EXPECT_DOUBLE_EQ(w.fTstartTrace, 0.47);
  const auto b = StripBracketPositions(kStrip, w);
  EXPECT_EQ(b.SpectrumStart, 276);
  EXPECT_EQ(b.SpectrumEnd, 329);
}

TEST(OverviewStrip, SpectrumWindowStaysInsideTheSignal) {
  TimeWindows w;
  w.fDuration = 1.0;
  w.fFFTDuration = 0.1;
  StripMouse m;
  StripPress(m, w, kStrip, 0);
  EXPECT_EQ(w.fTstartFFT, 0);
  StripDrag(m, w, kStrip, 568);
  // Centring on the end would ask for 0.95, but a window of 0.1 s has to start at 0.9 to end with
  // the signal.
  EXPECT_DOUBLE_EQ(w.fTstartFFT, 0.9);
  // Longer than the signal: the (negative) upper bound wins.
  w.fFFTDuration = 2.0;
  StripDrag(m, w, kStrip, 300);
  EXPECT_DOUBLE_EQ(w.fTstartFFT, -1.0);
}

TEST(OverviewStrip, WaveformWindowNeverStartsBeforeTheSpectrumWindow) {
  TimeWindows w;
  w.fDuration = 1.0;
  w.fFFTDuration = 0.1;
  w.fTstartFFT = 0.5;
  w.fTstartTrace = 0.3;  // left of it, as after a span change
  MoveSpectrumWindowTo(w, kStrip, 304);
  // Moving along by -0.05 would put the waveform window at 0.25, so it is raised to the spectrum
  // window's new start.
  EXPECT_DOUBLE_EQ(w.fTstartTrace, 0.45);
}

TEST(OverviewStrip, DragNeedsAPressAndANewX) {
  TimeWindows w;
  w.fDuration = 1.0;
  w.fFFTDuration = 0.1;
  w.fTstartFFT = 0.3;
  StripMouse m;
  EXPECT_FALSE(StripDrag(m, w, kStrip, 304));
  EXPECT_EQ(w.fTstartFFT, 0.3);
  StripPress(m, w, kStrip, 304);
  // The press has already centred the window on 304, so a drag at the same x has nothing to change
  // and returns false.
  EXPECT_FALSE(StripDrag(m, w, kStrip, 304));
  EXPECT_TRUE(StripDrag(m, w, kStrip, 310));
  StripRelease(m);
  const double after = w.fTstartFFT;
  EXPECT_FALSE(StripDrag(m, w, kStrip, 400));
  EXPECT_EQ(w.fTstartFFT, after);
}

TEST(OverviewStrip, NoBracketsWithoutASignal) {
  TimeWindows w;
  w.fDuration = 0;
  // A position is a time divided by the duration, so a length of 0 has no place on the axis.
  EXPECT_FALSE(StripBracketPositions(kStrip, w).Shown);
  w.fDuration = 0.1;
  w.fTstartTrace = 0.01;
  w.fTraceDuration = 0.001;
  const auto b = StripBracketPositions(kStrip, w);
  EXPECT_TRUE(b.Shown);
  EXPECT_EQ(b.WaveformStart, 91);  // trunc(40 + 52.8 - 1)
  EXPECT_EQ(b.WaveformEnd, 97);    // trunc(40 + 58.08 - 1)
}

}  // namespace
}  // namespace corvalis
