// The pictures of the waveform plot and the overview strip, drawn off
// screen from the viewer state: the grid layer, the trace layer, the cursor
// composite, the strip's background and the strip with its brackets. Each
// call makes a new picture; the canvases only copy them.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>

#include "core/streamview/data_stream_view_state.h"
#include "core/streamview/waveform_navigation.h"

namespace corvalis {

// A 0xRRGGBB colour of the plots.
inline QColor PlotColour(uint32_t rgb) {
  return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFFu));
}

// Grid layer W x H: black, the plot outline, the centre line, the four
// level lines each side with their dB labels at the zoom factor.
QImage DrawTraceGrid(int W, int H, double fZoomY);

// Trace layer W x H over `grid`: the time grid, the "Frame" labels (while
// cursors are hidden) and one trace per shown channel, clipped to the plot
// area. Sets s.iShowBlockID.
QImage DrawTraces(const QImage& grid, int W, int H, DataStreamViewState& s);

// Cursor composite W x H over `trace`: clamps and stores the three cursor
// positions, then draws the cursors with their readouts.
QImage DrawTraceCursors(const QImage& trace, int W, int H, DataStreamViewState& s);

// Strip background W x H: the axis, the title "Time (ms)" and, for a
// positive signal length, the ticks with their labels.
QImage DrawZoomGrid(int W, int H, double fDuration);

// Strip W x H: `background` with the spectrum window's bracket in green and
// the waveform window's bracket in amber over it.
QImage DrawZoomCursor(const QImage& background, int W, int H, const TimeWindows& w);

}  // namespace corvalis
