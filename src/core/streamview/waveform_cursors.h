// The cursor overlay of the waveform: two time cursors with their time and
// capture frame, a level cursor with its level in dB, and the difference
// readout between the time cursors. Positions are canvas pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/streamview/waveform_navigation.h"
#include "core/streamview/waveform_plot.h"

namespace corvalis {

// Colours of the overlay (0xRRGGBB).
inline constexpr uint32_t kCursorX1Colour = 0xFFA080;
inline constexpr uint32_t kCursorX2Colour = 0x80A0FF;
inline constexpr uint32_t kCursorY1Colour = 0x80FFA0;
inline constexpr uint32_t kCursorDifferenceColour = 0xD0D0D0;

// What the overlay reads from the window besides the cursors.
struct CursorReadoutInputs {
  double fTstartTrace = 0;
  double fTraceDuration = 0;
  double fZoomY = 1;
  int64_t iStartFrame = 0;
  double fFrameDuration = 1;
};

struct TimeCursorReadout {
  int64_t X = 0;
  double Ms = 0;                 // time under the cursor, milliseconds
  std::string TimeText;          // "#.0000"
  std::optional<int64_t> Frame;  // absent when the frame duration is not positive
  std::string FrameText;         // "" without a frame
};

struct CursorOverlay {
  TimeCursorReadout X1;
  TimeCursorReadout X2;
  int64_t Y1 = 0;
  std::string LevelText;  // "-#.000" and " dB"; "-inf dB" on the centre line
  bool Arrow = false;     // |X1 - X2| > 50
  int64_t ArrowLeft = 0;  // the smaller and the larger of X1 and X2
  int64_t ArrowRight = 0;
  bool DifferenceTexts = false;  // |X1 - X2| > 90
  int64_t DifferenceX = 0;
  std::string DurationText;   // "#.000 ms"
  std::string FrequencyText;  // "#.000 KHz"; "" when the distance is 0 ms
};

// Time in milliseconds under canvas x: ((x - 40) span / (W - 65) + start) x 1000.
double CursorTimeMs(const WaveformGeometry& g, int64_t x, double fTstartTrace, double fTraceDuration);
// Capture frame at a time in milliseconds: trunc(iStartFrame + ms / (fFrameDuration x 1000)).
std::optional<int64_t> CursorFrame(int64_t iStartFrame, double ms, double fFrameDuration);
// Level text of a level cursor at canvas y: 20 log10(|centre - y| / half x fZoomY).
std::string CursorLevelText(const WaveformGeometry& g, int64_t y, double fZoomY);

// Clamps the three positions into the plot area (X1 and X2 to 40 .. W - 25,
// Y1 to 30 .. H - 30), stores them back and returns the readouts.
CursorOverlay ComposeTraceCursors(TraceCursors& c, const WaveformGeometry& g, const CursorReadoutInputs& in);

}  // namespace corvalis
