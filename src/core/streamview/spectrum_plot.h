// The arithmetic of the stream viewer's spectrum plot: the level and frequency
// axes, the grid with its label strips, the channel curves as line segments,
// the zoom and pan of the plot, the readouts under the mouse, and the FFT-size
// and time-span choices. The window paints what these functions return.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/dsp/spectrum.h"
#include "core/libraries/paint_op.h"
#include "core/streamview/axis_labels.h"

namespace corvalis {

// Plot geometry on the spectrum canvas: the plot area starts at (30, 15) and is the canvas
// less 45 pixels each way; the frequency strip lies below it, the level strip left of it.
inline constexpr int64_t kSpectrumPlotLeft = 30;
inline constexpr int64_t kSpectrumPlotTop = 15;
inline constexpr int64_t kSpectrumPlotMargin = 45;
inline constexpr int64_t kSpectrumStripSize = 29;
// The readouts, the wheel anchor and the rectangle zoom measure from this canvas point.
inline constexpr int64_t kSpectrumAnchorX = 31;
inline constexpr int64_t kSpectrumAnchorY = 17;
// The grid and traces layers stay below this many pixels.
inline constexpr double kSpectrumMaxLayerPixels = 16000000.0;

// Colours of the plot (0xRRGGBB).
inline constexpr uint32_t kSpectrumBackground = 0x000000;
inline constexpr uint32_t kSpectrumFrame = 0xA0A0A0;
inline constexpr uint32_t kSpectrumMajorLine = 0x808080;
inline constexpr uint32_t kSpectrumMinorLine = 0x606060;
inline constexpr uint32_t kSpectrumLabel = 0xFFFFFF;
inline constexpr uint32_t kSpectrumMinorLabel = 0x808080;

struct PlotRect {
  int64_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const PlotRect&) const = default;
};

// ---- Axes ----------------------------------------------------------------------------------

// Row of a level in dB on a layer `height` high: 0 dB on row 0, -200 dB on row `height`, plus
// `shift`. Truncated toward zero. A level with no finite row (minus infinity, NaN) lands just
// below the layer, plus infinity just above it; finite rows far off the layer are held within
// a range that keeps every integer conversion defined.
int64_t SpectrumLevelRow(double level, int64_t height, int64_t shift = 0);

// Column of a frequency in Hz on a layer `width` wide whose axis ends at `axisEnd` Hz (half the
// sample rate), plus `shift`. Linear: 0 Hz at column 0. Logarithmic: 10 Hz at column 0 (log10
// computed as ln / ln 10); 0 Hz and below land just left of the layer. Truncated toward zero.
// Only for an axis that SpectrumAxisUsable accepts.
int64_t SpectrumFrequencyColumn(bool logarithmic, double frequency, double axisEnd, int64_t width,
                                int64_t shift = 0);

// Whether the frequency axis has a span: the axis end above 0 Hz (linear) or above 10 Hz
// (logarithmic), and a layer at least a pixel wide and high. Nothing is drawn on any other.
bool SpectrumAxisUsable(bool logarithmic, double axisEnd, int64_t width, int64_t height);

// The size of the spectrum layers and where their top-left corner lies relative to the plot
// area (0 or negative).
struct SpectrumView {
  int64_t Width = 1;    // iFFTGridWidth
  int64_t Height = 1;   // iFFTGridHeight
  int64_t XOffset = 0;  // iFFTXoffset
  int64_t YOffset = 0;  // iFFTYoffset
  bool operator==(const SpectrumView&) const = default;
};

// ---- Grid --------------------------------------------------------------------------------

// Level line step in dB by the layer height: 10 up to 570 pixels, 5 up to 1000, 2 up to
// 1800, 1 above.
double SpectrumLevelStep(int64_t height);

// Frequency line step in Hz of the linear axis by the sample rate in Hz (1 kHz below 64 kHz
// up to 500 kHz from 16.384 MHz), halved on a layer wider than 1600 pixels.
double SpectrumFrequencyStep(double graphFreq, int64_t width);

// The grid layer as a paint list, and the labels of its two axes where the layer wants them. Layer
// (width x height): its frame in kSpectrumFrame, the level lines, then the frequency lines. The
// frequency labels stand at x - 6 on baseline 15 of the strip below the plot, the level labels at x
// 5 on baseline y + 5 of the strip left of it, each a bold text (the window's grid font is "Arial"
// 10) at its line's place on the layer. Every list is drawn on black. `logarithmic` chooses the
// frequency scale; `rate` is the sample rate in Hz. Where they crowd, the linear axis keeps every
// fifth or tenth frequency label, the logarithmic one the decades and then 2 and 5 before 3 and 7,
// and the level axis every 50 dB, then every 100.
struct SpectrumLabel {
  PaintOp Text;  // a bold text op
  int Weight = 0;
  int64_t Line = 0;  // column (frequency) or row (level) of the line it names
};
struct SpectrumGrid {
  PaintList Layer;
  std::vector<SpectrumLabel> FrequencyLabels;
  std::vector<SpectrumLabel> LevelLabels;
};
SpectrumGrid BuildSpectrumGrid(bool logarithmic, double rate, int64_t width, int64_t height);

// The two label strips as the canvas shows them over the plot area of plotWidth x plotHeight, the
// layer drawn at the view's offsets: Frequency (plotWidth x 29) and Level (29 x plotHeight), in the
// strips' own pixels. Of the grid's labels, measured by `measure`, those of the lines in sight that
// keep clear of each other and inside the part of the strip in sight are drawn (PlaceAxisRow,
// PlaceAxisColumn): a label sticking out of it is moved in, none is cut at its edge.
struct SpectrumStrips {
  PaintList Frequency;
  PaintList Level;
};
SpectrumStrips PlaceSpectrumLabels(const SpectrumGrid& grid, const SpectrumView& view, int64_t plotWidth,
                                   int64_t plotHeight, const LabelMeasure& measure);

// ---- Curves ------------------------------------------------------------------------------

struct PlotSegment {
  int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool operator==(const PlotSegment&) const = default;
};

// The lines of a curve through points (xs[k], ys[k]), k = 0 to count - 2 (point 0 starts the
// curve; point count - 1 is not drawn). Points that share the column of the previous drawn point are merged:
// the next point in another column is then reached by four lines that show the merged points' lowest and
// highest rows (largest and smallest y) as a bar in that column, so a curve draws at most four lines per
// column whatever its number of points. `height` is the layer height.
void MergeSpectrumColumns(std::span<const int64_t> xs, std::span<const int64_t> ys, int64_t count,
                          int64_t height, std::vector<PlotSegment>& out);

// One channel's curve on a layer of `width` x `height`: bin k at frequency freq[k] x rate Hz
// and level[k] dB, bins 0 to count - 2. `bold` curves are drawn with a 3-pixel pen, which on
// the logarithmic scale moves every point one pixel left and up. Empty when the axis has no
// span (SpectrumAxisUsable) or count < 3.
std::vector<PlotSegment> SpectrumCurve(bool logarithmic, bool bold, int64_t width, int64_t height,
                                       std::span<const double> freq, std::span<const double> level,
                                       double rate, int64_t count);

// A carried and shown channel and its trace: channel c (0 to 7) is carried when bit c of
// portEnable is set, and shown when bit c of shownChannels is; trace t of a carried channel is
// the number of carried channels below it.
struct ShownTrace {
  int Channel = 0;
  int64_t Trace = 0;
  bool operator==(const ShownTrace&) const = default;
};
std::vector<ShownTrace> ShownTraces(int64_t portEnable, int64_t shownChannels);

// Levels in dB and bin frequencies (fractions of the sample rate) of the spectrum stored in
// column `trace` of `table` for N points: power re^2 + im^2 of rows 2l, 2l + 1, or the
// averaged power of row 2l with `averaged`, less SpectrumLevelOffset(N). Fills bins 0 to
// N/2 - 1 of both vectors (resized) and returns N/2; 0, filling nothing, when N or the trace
// does not fit the table.
int64_t StoredSpectrumLevels(const SpectrumTable& table, int64_t trace, int64_t n, bool averaged,
                             std::vector<double>& freq, std::vector<double>& level);

// ---- Zoom, pan, readouts -----------------------------------------------------------------

// The view that fits the plot area of a canvas: canvas less 45 each way, offsets 0.
SpectrumView FitSpectrumView(int64_t canvasWidth, int64_t canvasHeight);

// Keeps an offset between (plot area - layer) and 0: a layer larger than the plot area leaves
// no empty margin, a smaller one sits at 0.
int64_t ClampSpectrumOffset(int64_t offset, int64_t canvasSize, int64_t layerSize);
// Both offsets of `view`, its layers `view.Width` x `view.Height`.
void ClampSpectrumView(SpectrumView& view, int64_t canvasWidth, int64_t canvasHeight);

// One wheel step at canvas point (x, y): delta < 0 zooms in by 1.05 about the point unless the
// layer would reach 16,000,000 pixels; delta > 0 zooms out by 1.05, snapping each side that
// falls below the plot area back to it with offset 0. Offsets clamped. Nothing (nullopt) for
// delta 0 or at the limit.
std::optional<SpectrumView> WheelZoomSpectrum(const SpectrumView& view, int64_t x, int64_t y, int64_t delta,
                                              int64_t canvasWidth, int64_t canvasHeight);

// The rectangle zoom from the press point (xInit, yInit) to the far corner (xFar, yFar): the
// rectangle's extents become the plot area (both factors reduced by the same ratio when the layer
// would exceed 16,000,000 pixels, so that it comes out just below that) and the press point the view's
// top-left corner. `layerWidth`, `layerHeight` are the traces layer's size before the zoom. Offsets clamped.
// Nothing for a rectangle with no width or no height.
std::optional<SpectrumView> RectangleZoomSpectrum(const SpectrumView& view, int64_t layerWidth,
                                                  int64_t layerHeight, int64_t xInit, int64_t yInit,
                                                  int64_t xFar, int64_t yFar, int64_t canvasWidth,
                                                  int64_t canvasHeight);

// The outline of the zoom rectangle while it is dragged: from the press point, right and down
// by the drag's absolute extents.
PlotRect ZoomRectangleOutline(int64_t xInit, int64_t yInit, int64_t xFar, int64_t yFar);

// The texts of L_Freq and L_Amplitude for the mouse at canvas point (x, y), over a traces layer
// of layerWidth x layerHeight drawn at the view's offsets; both empty outside the plot area.
// "Freq :  " + kHz with three decimals + " kHz" (below 1 kHz on the logarithmic axis: Hz +
// " Hz"); "Level : " + dB with two decimals + " dB". The frequency text stays empty on a
// logarithmic axis with no span.
struct SpectrumReadout {
  std::string Freq;
  std::string Level;
  bool operator==(const SpectrumReadout&) const = default;
};
SpectrumReadout SpectrumReadoutAt(int64_t x, int64_t y, int64_t canvasWidth, int64_t canvasHeight,
                                  int64_t layerWidth, int64_t layerHeight, int64_t xOffset, int64_t yOffset,
                                  bool logarithmic, double graphFreq);

// ---- FFT size and time span --------------------------------------------------------------

// The caption of the averaging box: "Average" while off, "Average n" with the weight n of the
// last spectrum while on.
std::string AverageCaption(bool averaging, int64_t weight);

// Largest transform of the automatic size: 262144 points for PDM bits shown raw, 16384 for PCM
// and decimated PDM samples.
int64_t AutoFFTCap(bool pcm, int64_t pdmMode);

// The transform size chosen by an FFT-size entry: any text holding "AUTO" in any letter case
// gives the largest power of two not above the sample count, capped by AutoFFTCap; another
// text gives its number. Nothing when no spectrum can be taken: fewer than 2 samples for
// "Auto", or an entry that is not a power of two from 2 to kMaxFFTPoints.
std::optional<int64_t> ChosenFFTSize(const std::string& entry, int64_t samples, bool pcm, int64_t pdmMode);

// Length in seconds of a spectrum of N points at the sample rate (48000 Hz when not positive).
double FFTDurationOf(int64_t n, double graphFreq);

// The waveform time spans in milliseconds shorter than the spectrum window: base x 2^i for i
// = 0, 1, ... while below 1000 x fftDuration (at most 101 spans), base 0.25 ms for PCM and
// 0.0625 ms for PDM; the base span alone when not even it is shorter. As entry texts ("0.25",
// "0.5", "1", ...).
std::vector<std::string> TimeSpanEntries(double fftDuration, bool pcm);

// The span selected in a list of `count` entries: for PCM and decimated PDM the fifth (index 4)
// or the last of a shorter list, for raw PDM bits the first. -1 for an empty list.
int64_t TimeSpanSelection(int64_t count, bool pcm, int64_t pdmMode);

}  // namespace corvalis
