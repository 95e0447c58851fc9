/*
 * Lays out a time axis over the whole signal and moves the two windows marked on it. Ticks,
 * brackets and pointer positions share one scale: time 0 at x = 40 and the signal's length at W -
 * 20, so W - 60 pixels span fDuration. StripTicks and StripBracketPositions feed StripTickLabels,
 * which keeps the labels off the brackets. Press and drag both move the windows through
 * MoveSpectrumWindowTo.
 */
#include "core/streamview/overview_strip.h"

#include <algorithm>
#include <cmath>

#include "core/streamview/axis_labels.h"
#include "core/streamview/number_pattern.h"

namespace corvalis {

namespace {

// Keeps far-off positions small enough that the pixel offsets added to them later cannot overflow.
constexpr int64_t kPixelLimit = int64_t{1} << 24;
// More ticks than pixels are never told apart; the count stops here.
constexpr int64_t kMaxTicks = 1000000;

}  // namespace

int64_t StripGeometry::TitleX() const {
  return TruncClamped(static_cast<double>(W - 60) * 0.5 - 15, kPixelLimit);
}

double StripTickStep(double fDuration) {
  if (fDuration < 0.005) return 0.0005;
  if (fDuration < 0.01) return 0.001;
  if (fDuration < 0.05) return 0.005;
  if (fDuration < 0.15) return 0.01;
  if (fDuration < 0.5) return 0.02;
  if (fDuration < 1) return 0.05;
  if (fDuration < 2) return 0.1;
  if (fDuration < 4) return 0.2;
  if (fDuration < 8) return 0.5;
  // From 8 s on the step no longer grows, so the tick count rises with the length until kMaxTicks
  // stops it.
  return 1;
}

std::string StripLengthLabel(double fDuration) {
  const double ms = fDuration * 1000;
  if (!(ms > 0) || !std::isfinite(ms)) return "0";
  if (ms >= 100) return std::to_string(TruncChecked(ms).value_or(0));
  // Decimals for three significant digits; the length is truncated, never shown longer than it is
  // (the tiny factor keeps a length such as 12.3 ms, 12.299999... in binary, at 12.3).
  const int decimals = std::min(2 - static_cast<int>(std::floor(std::log10(ms))), 6);
  // For 12.3 ms, log10 is about 1.09, so one decimal is kept and scale is 10; floor(123.0000001) /
  // 10 gives 12.3. For 0.5 ms the floor of log10 is -1, which keeps three decimals.
  const double scale = std::pow(10.0, decimals);
  return LabelNumber(std::floor(ms * scale * (1 + 1e-9)) / scale);
}

std::vector<StripTick> StripTicks(const StripGeometry& g, double fDuration) {
  std::vector<StripTick> ticks;
  // Written as a negated comparison so that NaN is turned away as well.
  if (!(fDuration > 0) || !std::isfinite(fDuration)) return ticks;
  const double step = StripTickStep(fDuration);
  const int64_t n = std::min(TruncChecked(fDuration / step).value_or(0), kMaxTicks);
  const double width = static_cast<double>(g.W - 60);
  for (int64_t i = 0; i <= n; ++i) {
    StripTick t;
    // With W = 660 and a 10 s signal the step is 1 s and width 600, so tick 3 lies at 40 + 3 * 600
    // / 10 = 220 and reads "3000".
    t.X = TruncClamped(40 + static_cast<double>(i) * step * width / fDuration, kPixelLimit);
    t.Label = LabelNumber(step * static_cast<double>(i * 1000));
    t.Weight = AxisStepWeight(i);
    ticks.push_back(std::move(t));
  }
  StripTick end;
  end.X = g.W - 20;
  end.Label = StripLengthLabel(fDuration);
  end.End = true;
  end.Weight = kAxisEndWeight;
  ticks.push_back(std::move(end));
  return ticks;
}

// Divides by fDuration, so the caller must have ruled out zero, as StripBracketPositions does.
int64_t StripBracketX(const StripGeometry& g, double t, double fDuration) {
  return TruncClamped(40 + t * static_cast<double>(g.W - 60) / fDuration - 1, kPixelLimit);
}

StripBrackets StripBracketPositions(const StripGeometry& g, const TimeWindows& w) {
  StripBrackets b;
  if (!(w.fDuration > 0) || !std::isfinite(w.fDuration)) return b;
  b.Shown = true;
  b.SpectrumStart = StripBracketX(g, w.fTstartFFT, w.fDuration);
  b.SpectrumEnd = StripBracketX(g, w.fTstartFFT + w.fFFTDuration, w.fDuration);
  b.WaveformStart = StripBracketX(g, w.fTstartTrace, w.fDuration);
  b.WaveformEnd = StripBracketX(g, w.fTstartTrace + w.fTraceDuration, w.fDuration);
  return b;
}

std::vector<PlacedText> StripTickLabels(const StripGeometry& g, std::span<const StripTick> ticks,
                                        const StripBrackets& b, const LabelMeasure& measure) {
  std::vector<AxisText> labels;
  for (const StripTick& tick : ticks)
    labels.push_back({tick.Label, tick.X - 5, g.AxisY() + 18, tick.Weight, tick.X});
  // The brackets' lines are 2 pixels wide with square ends, their serifs 3 pixels right of an
  // opening one and 4 left of a closing one.
  std::vector<AxisMark> marks;
  // Without this test, hidden brackets, whose positions are all 0, would keep labels away from the
  // left edge.
  if (b.Shown) {
    for (const int64_t open : {b.SpectrumStart, b.WaveformStart}) marks.push_back({open - 2, open + 5});
    for (const int64_t close : {b.SpectrumEnd, b.WaveformEnd}) marks.push_back({close - 5, close + 2});
  }
  return PlaceAxisRow(labels, measure, 0, g.W, marks);
}

void MoveSpectrumWindowTo(TimeWindows& w, const StripGeometry& g, int64_t x) {
  if (g.W - 60 <= 0) return;
  // The old start is kept because the waveform window must follow the distance really moved, after
  // the limits below, and not the distance the pointer asked for.
  const double s0 = w.fTstartFFT;
  // With W = 660, a 10 s signal and a 1 s spectrum window, x = 340 is time 5, so the window starts
  // at 4.5.
  double s = static_cast<double>(x - 40) * w.fDuration / static_cast<double>(g.W - 60) - w.fFFTDuration * 0.5;
  if (s < 0) s = 0;
  w.fTstartFFT = s;
  if (w.fTstartFFT > w.fDuration - w.fFFTDuration) w.fTstartFFT = w.fDuration - w.fFFTDuration;
  w.fTstartTrace = w.fTstartTrace - s0 + w.fTstartFFT;
  if (w.fTstartTrace < w.fTstartFFT) w.fTstartTrace = w.fTstartFFT;
}

bool StripPress(StripMouse& m, TimeWindows& w, const StripGeometry& g, int64_t x) {
  m.iXinit = x;
  m.flgZoomMove = 1;
  MoveSpectrumWindowTo(w, g, x);
  return true;
}

bool StripDrag(StripMouse& m, TimeWindows& w, const StripGeometry& g, int64_t x) {
  // Only an armed drag that reaches a new column moves anything; the press has already handled its
  // own column.
  if (m.flgZoomMove != 1 || x == m.iXinit) return false;
  m.iXinit = x;
  MoveSpectrumWindowTo(w, g, x);
  return true;
}

void StripRelease(StripMouse& m) {
  m.flgZoomMove = 0;
}

}  // namespace corvalis
