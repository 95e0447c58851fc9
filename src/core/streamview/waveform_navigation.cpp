/*
 * Applies zoom, span and mouse input to plain structures that the caller owns. A mouse gesture
 * runs through WaveformPress, which sets flags, then any number of WaveformDrag calls, which act
 * on those flags, and then WaveformRelease, which clears them. WaveformMouse carries the flags and
 * the last pointer position between the calls.
 */
#include "core/streamview/waveform_navigation.h"

#include "core/model/text.h"

namespace corvalis {

double TimeSpanSeconds(const std::string& item) {
  return Val(item) / 1000;
}

void ApplyTimeSpan(TimeWindows& w, double spanSeconds) {
  w.fTraceDuration = spanSeconds;
  if (w.fTstartTrace > w.fDuration - w.fTraceDuration) w.fTstartTrace = w.fDuration - w.fTraceDuration;
  if (w.fTstartTrace < 0) w.fTstartTrace = 0;
  // The spectrum window is pulled left if it starts too late, then right if it ends too early.
  // With the waveform at 0.02 to 0.052 s and a spectrum window of 0 to 0.04 s, the spectrum start
  // becomes 0.012 s.
  if (w.fTstartFFT > w.fTstartTrace) w.fTstartFFT = w.fTstartTrace;
  if (w.fTstartTrace + w.fTraceDuration > w.fTstartFFT + w.fFFTDuration)
    w.fTstartFFT = w.fTstartTrace + w.fTraceDuration - w.fFFTDuration;
}

double ZoomYIn(double fZoomY) {
  // A smaller fZoomY draws a taller trace, because TraceSampleWindow divides by it.
  const double z = fZoomY * 0.5;
  return z < kMinZoomY ? kMinZoomY : z;
}

double ZoomYOut(double fZoomY) {
  const double z = fZoomY * 2;
  return z > kMaxZoomY ? kMaxZoomY : z;
}

void WaveformPress(WaveformMouse& m, const TraceCursors& c, int64_t W, int64_t H, int64_t x, int64_t y) {
  if (30 < y && y < H - 30 && x < W - 25) {
    m.flgTraceMove = 1;
    m.iXinit = x;
  }
  if (y < 30 && c.flgShowTraceCursors == 1) {
    m.iXinit = x;
    if (c.iTraceCursorX1 - 5 < x && x < c.iTraceCursorX1 + 5) {
      m.flgX1CursorMove = 1;
      m.flgX2CursorMove = 0;
    }
    if (c.iTraceCursorX2 - 5 < x && x < c.iTraceCursorX2 + 5) {
      m.flgX1CursorMove = 0;
      m.flgX2CursorMove = 1;
    }
  }
  // This test is independent of the top-margin one, so a press in the top right corner can grab a
  // time cursor and the level cursor together.
  if (x > W - 25 && c.flgShowTraceCursors == 1) {
    m.iYinit = y;
    if (c.iTraceCursorY1 - 5 < y && y < c.iTraceCursorY1 + 5) m.flgY1CursorMove = 1;
  }
}

WaveformDragResult WaveformDrag(WaveformMouse& m, TraceCursors& c, TimeWindows& w, int64_t W, int64_t x,
                                int64_t y) {
  WaveformDragResult r;
  if (m.flgTraceMove == 1) {
    if (x != m.iXinit && W - 60 != 0) {
      // With W = 660 and a span of 0.006 s, dragging 100 pixels right moves the start 0.001 s
      // earlier.
      w.fTstartTrace =
          w.fTstartTrace - static_cast<double>(x - m.iXinit) * w.fTraceDuration / static_cast<double>(W - 60);
      if (w.fTstartTrace < 0) w.fTstartTrace = 0;
      if (w.fTstartTrace > w.fDuration - w.fTraceDuration) w.fTstartTrace = w.fDuration - w.fTraceDuration;
      if (w.fTstartFFT > w.fTstartTrace) {
        w.fTstartFFT = w.fTstartTrace;
        r.SpectrumMoved = true;
      } else if (w.fTstartTrace + w.fTraceDuration > w.fTstartFFT + w.fFFTDuration) {
        w.fTstartFFT = w.fTstartTrace + w.fTraceDuration - w.fFFTDuration;
        r.SpectrumMoved = true;
      }
      r.Panned = true;
    }
    // Storing the pointer on each call makes every pan step relative to the previous one;
    // otherwise the whole distance would be added again each time.
    m.iXinit = x;
  }
  if (m.flgX1CursorMove == 1) {
    if (x != m.iXinit) {
      c.iTraceCursorX1 = x;
      r.CursorMoved = true;
    }
    m.iXinit = x;
  }
  if (m.flgX2CursorMove == 1) {
    if (x != m.iXinit) {
      c.iTraceCursorX2 = x;
      r.CursorMoved = true;
    }
    m.iXinit = x;
  }
  if (m.flgY1CursorMove == 1) {
    if (y != m.iYinit) {
      c.iTraceCursorY1 = y;
      r.CursorMoved = true;
    }
    m.iYinit = y;
  }
  return r;
}

// The stored pointer position may stay, since a press that arms anything writes the coordinate its
// drag compares with.
void WaveformRelease(WaveformMouse& m) {
  m.flgTraceMove = 0;
  m.flgY1CursorMove = 0;
  m.flgX1CursorMove = 0;
  m.flgX2CursorMove = 0;
}

}  // namespace corvalis
