// What the waveform's controls and the mouse on its canvas do to the time
// windows, the vertical zoom and the cursor positions. Each function changes
// the values it is given and says which redraws follow; the window runs them.
#pragma once

#include <cstdint>
#include <string>

namespace corvalis {

// The time windows, in seconds from the first plotted sample: the whole
// signal, the waveform window and the spectrum window.
struct TimeWindows {
  double fDuration = 0.1;
  double fTstartTrace = 0;
  double fTraceDuration = 0;
  double fTstartFFT = 0;
  double fFFTDuration = 0;
};

// A time-span item ("0.25", "1", "32": milliseconds) in seconds.
double TimeSpanSeconds(const std::string& item);

// A new span: sets fTraceDuration, bounds the start (upper bound first, then
// 0, so that a signal shorter than the span starts at 0) and moves the
// spectrum window so that it holds the waveform window. The spectra are not
// recomputed for that move.
void ApplyTimeSpan(TimeWindows& w, double spanSeconds);

// Vertical zoom: "+" halves fZoomY, not below 2^-20; "-" doubles it, not above 2.
inline constexpr double kMinZoomY = 9.5367431640625e-07;  // 2^-20
inline constexpr double kMaxZoomY = 2.0;
double ZoomYIn(double fZoomY);
double ZoomYOut(double fZoomY);

// The cursor positions (canvas pixels) and whether they are shown.
struct TraceCursors {
  int64_t flgShowTraceCursors = 0;
  int64_t iTraceCursorX1 = 0;
  int64_t iTraceCursorX2 = 0;
  int64_t iTraceCursorY1 = 0;
};

// What a press armed, and the pointer the drags compare with.
struct WaveformMouse {
  int64_t flgTraceMove = 0;
  int64_t flgX1CursorMove = 0;
  int64_t flgX2CursorMove = 0;
  int64_t flgY1CursorMove = 0;
  int64_t iXinit = 0;
  int64_t iYinit = 0;
};

// A press at (x, y) on a canvas W x H: in the plot rows (30 < y < H - 30,
// x < W - 25) it arms the pan; with cursors shown, in the top margin it
// grabs a time cursor within 4 pixels (X2 when both are in reach), in the
// right margin the level cursor within 4 pixels.
void WaveformPress(WaveformMouse& m, const TraceCursors& c, int64_t W, int64_t H, int64_t x, int64_t y);

// What a drag changed, for the redraws: a pan moves the waveform window
// (overview brackets and waveform refresh) and may move the spectrum window
// (new spectra); a cursor move needs only the cursor overlay.
struct WaveformDragResult {
  bool Panned = false;
  bool SpectrumMoved = false;
  bool CursorMoved = false;
};

// A drag to (x, y) on a canvas W wide. The pan moves the window by
// (x - iXinit) x span / (W - 60), to earlier times when dragging right,
// bounded below by 0 and then above by fDuration - span (so a signal shorter
// than the span starts before 0), and keeps the spectrum window around it.
// A grabbed cursor takes the pointer coordinate as it is; the overlay
// clamps it.
WaveformDragResult WaveformDrag(WaveformMouse& m, TraceCursors& c, TimeWindows& w, int64_t W, int64_t x,
                                int64_t y);

// A release disarms the pan and every cursor.
void WaveformRelease(WaveformMouse& m);

}  // namespace corvalis
