/*
 * Turns cursor pixels into the values drawn beside them. ComposeTraceCursors first clamps each
 * time cursor and reads its time and frame, then does the same for the level cursor, and last
 * derives the difference readout from the clamped positions. The clamped pixels go back into the
 * caller's TraceCursors, so the next drag starts from what was drawn.
 */
#include "core/streamview/waveform_cursors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/streamview/number_pattern.h"

namespace corvalis {

double CursorTimeMs(const WaveformGeometry& g, int64_t x, double fTstartTrace, double fTraceDuration) {
  // The plot lies between x = 40 and x = W - 25. With W = 665, a span of 0.008 s and a start of 0,
  // x = 340 is 300 / 600 of the span, or 4 ms.
  const int64_t width = g.W - 65;
  const double offset =
      width > 0 ? static_cast<double>(x - 40) * fTraceDuration / static_cast<double>(width) : 0.0;
  return (offset + fTstartTrace) * 1000;
}

std::optional<int64_t> CursorFrame(int64_t iStartFrame, double ms, double fFrameDuration) {
  if (!(fFrameDuration > 0) || !std::isfinite(fFrameDuration)) return std::nullopt;
  return TruncChecked(static_cast<double>(iStartFrame) + ms / (fFrameDuration * 1000));
}

std::string CursorLevelText(const WaveformGeometry& g, int64_t y, double fZoomY) {
  const int64_t half = g.Half();
  const int64_t distance = std::llabs(g.CentreY() - y);
  // Both cases would otherwise reach a division by zero or the logarithm of zero.
  if (half <= 0 || distance == 0) return "-inf dB";
  const double level = 20 * std::log10(static_cast<double>(distance) / static_cast<double>(half) * fZoomY);
  return ReadoutNumber(level, 3) + " dB";
}

namespace {

TimeCursorReadout TimeCursor(int64_t& x, const WaveformGeometry& g, const CursorReadoutInputs& in) {
  if (x < 40) x = 40;
  // The right limit is applied last, so it wins on a canvas too narrow for both.
  if (x > g.W - 25) x = g.W - 25;
  TimeCursorReadout r;
  r.X = x;
  r.Ms = CursorTimeMs(g, x, in.fTstartTrace, in.fTraceDuration);
  r.TimeText = ReadoutNumber(r.Ms, 4);
  r.Frame = CursorFrame(in.iStartFrame, r.Ms, in.fFrameDuration);
  if (r.Frame) r.FrameText = std::to_string(*r.Frame);
  return r;
}

}  // namespace

CursorOverlay ComposeTraceCursors(TraceCursors& c, const WaveformGeometry& g, const CursorReadoutInputs& in) {
  CursorOverlay o;
  o.X1 = TimeCursor(c.iTraceCursorX1, g, in);
  o.X2 = TimeCursor(c.iTraceCursorX2, g, in);
  if (c.iTraceCursorY1 > g.H - 30) c.iTraceCursorY1 = g.H - 30;
  if (c.iTraceCursorY1 < 30) c.iTraceCursorY1 = 30;
  o.Y1 = c.iTraceCursorY1;
  o.LevelText = CursorLevelText(g, o.Y1, in.fZoomY);
  const int64_t distance = std::llabs(o.X1.X - o.X2.X);
  o.ArrowLeft = std::min(o.X1.X, o.X2.X);
  o.ArrowRight = std::max(o.X1.X, o.X2.X);
  o.Arrow = distance > 50;
  o.DifferenceTexts = distance > 90;
  if (o.DifferenceTexts) {
    const double d = std::fabs(o.X1.Ms - o.X2.Ms);
    // Midway between the cursors, less 20 pixels: 140 and 340 give 220.
    o.DifferenceX = TruncClamped(
        static_cast<double>(o.ArrowLeft) + static_cast<double>(o.ArrowRight - o.ArrowLeft) * 0.5 - 20,
        int64_t{1} << 24);
    o.DurationText = ReadoutNumber(d, 3) + " ms";
    // The distance is in milliseconds, so its reciprocal is in kHz: 4 ms gives 0.25. It can be 0
    // with the cursors far apart when the trace duration is 0.
    if (d != 0) o.FrequencyText = ReadoutNumber(1 / d, 3) + " KHz";
  }
  return o;
}

}  // namespace corvalis
