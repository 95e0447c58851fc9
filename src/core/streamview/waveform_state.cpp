/*
 * Copies groups of fields out of the viewer state into small plain values and writes them back.
 * Each value is a snapshot: changes to it reach the state only through the matching Store, which
 * overwrites all the fields of its group. A value held across other edits of the state would
 * therefore undo them when stored.
 */
#include "core/streamview/waveform_state.h"

namespace corvalis {

TimeWindows WindowsOf(const DataStreamViewState& s) {
  TimeWindows w;
  w.fDuration = s.fDuration;
  w.fTstartTrace = s.fTstartTrace;
  w.fTraceDuration = s.fTraceDuration;
  // The spectrum's window lives in the nested Spectrum part, but travels with the trace window so
  // that both are read and stored together.
  w.fTstartFFT = s.Spectrum.fTstartFFT;
  w.fFFTDuration = s.Spectrum.fFFTDuration;
  return w;
}

void Store(DataStreamViewState& s, const TimeWindows& w) {
  s.fDuration = w.fDuration;
  s.fTstartTrace = w.fTstartTrace;
  s.fTraceDuration = w.fTraceDuration;
  s.Spectrum.fTstartFFT = w.fTstartFFT;
  s.Spectrum.fFFTDuration = w.fFFTDuration;
}

TraceCursors CursorsOf(const DataStreamViewState& s) {
  return TraceCursors{s.flgShowTraceCursors, s.iTraceCursorX1, s.iTraceCursorX2, s.iTraceCursorY1};
}

void Store(DataStreamViewState& s, const TraceCursors& c) {
  s.flgShowTraceCursors = c.flgShowTraceCursors;
  s.iTraceCursorX1 = c.iTraceCursorX1;
  s.iTraceCursorX2 = c.iTraceCursorX2;
  s.iTraceCursorY1 = c.iTraceCursorY1;
}

WaveformMouse WaveformMouseOf(const DataStreamViewState& s) {
  return WaveformMouse{s.flgTraceMove,    s.flgX1CursorMove, s.flgX2CursorMove,
                       s.flgY1CursorMove, s.iXinit,          s.iYinit};
}

void Store(DataStreamViewState& s, const WaveformMouse& m) {
  s.flgTraceMove = m.flgTraceMove;
  s.flgX1CursorMove = m.flgX1CursorMove;
  s.flgX2CursorMove = m.flgX2CursorMove;
  s.flgY1CursorMove = m.flgY1CursorMove;
  s.iXinit = m.iXinit;
  s.iYinit = m.iYinit;
}

StripMouse StripMouseOf(const DataStreamViewState& s) {
  return StripMouse{s.flgZoomMove, s.iXinit};
}

// Leaves iYinit and the canvas's move flags alone, but the iXinit written here is what
// WaveformMouseOf returns next.
void Store(DataStreamViewState& s, const StripMouse& m) {
  s.flgZoomMove = m.flgZoomMove;
  s.iXinit = m.iXinit;
}

// Read only: there is no Store for these inputs.
CursorReadoutInputs CursorReadoutsOf(const DataStreamViewState& s) {
  CursorReadoutInputs in;
  in.fTstartTrace = s.fTstartTrace;
  in.fTraceDuration = s.fTraceDuration;
  in.fZoomY = s.fZoomY;
  in.iStartFrame = s.iStartFrame;
  in.fFrameDuration = s.fFrameDuration;
  return in;
}

}  // namespace corvalis
