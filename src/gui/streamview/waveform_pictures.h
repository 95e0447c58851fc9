// The pictures of the waveform plot and the overview strip, drawn off
// screen from the viewer state: the grid layer, the trace layer, the cursor
// composite, the strip's background and the strip with its brackets. Each
// call makes a new picture; the canvases only copy them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/streamview/axis_labels.h"
#include "core/streamview/data_stream_view_state.h"
#include "core/streamview/waveform_navigation.h"

namespace corvalis {

// A 0xRRGGBB colour of the plots.
inline QColor PlotColour(uint32_t rgb) {
  return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFFu));
}

// An axis label as drawn: its text and the box it takes in the font it was
// drawn in (picture pixels): from Left, its advance wide, and from Top, the
// rows of its ink.
struct DrawnLabel {
  QString Text;
  int Left = 0;
  int Width = 0;
  int Top = 0;
  int Height = 0;
};

// The font of the plots' level and frequency labels: "Arial" bold 10 (pixels, the size their
// margins are laid out for), or the nearest the system has.
QFont PlotGridFont();

// The sizes of label texts drawn in `font`, for the label placement.
LabelMeasure MeasureIn(const QFont& font);
// The box of a placed label of that measure.
DrawnLabel DrawnBox(const PlacedText& label, const LabelMeasure& measure);

// Grid layer W x H: black, the plot outline, the centre line, the four
// level lines each side with those of their dB labels at the zoom factor
// that fit the margin left of the plot (TraceLevelLabels), which go to
// `levelLabels` when given.
QImage DrawTraceGrid(int W, int H, double fZoomY, std::vector<DrawnLabel>* levelLabels = nullptr);

// Trace layer W x H over `grid`: the time grid, the "Frame" labels (while
// cursors are hidden) and one trace per shown channel, clipped to the plot
// area. Sets s.iShowBlockID. Of the time labels, those that keep clear of
// each other and inside the picture are drawn (PlaceAxisLabels), and go to
// `timeLabels` when given.
QImage DrawTraces(const QImage& grid, int W, int H, DataStreamViewState& s,
                  std::vector<DrawnLabel>* timeLabels = nullptr);

// Cursor composite W x H over `trace`: clamps and stores the three cursor
// positions, then draws the cursors with their readouts.
QImage DrawTraceCursors(const QImage& trace, int W, int H, DataStreamViewState& s);

// Strip background W x H: the axis, the title "Time (ms)" and, for a
// positive signal length, the ticks.
QImage DrawZoomGrid(int W, int H, double fDuration);

// Strip W x H: `background` with the tick labels and the spectrum window's
// bracket in green and the waveform window's bracket in amber. Of the labels,
// those that keep clear of each other, inside the picture and off the
// brackets are drawn (StripTickLabels), the end's first; they go to
// `tickLabels` when given.
QImage DrawZoomCursor(const QImage& background, int W, int H, const TimeWindows& w,
                      std::vector<DrawnLabel>* tickLabels = nullptr);

}  // namespace corvalis
