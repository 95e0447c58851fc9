// Arithmetic of the waveform plot: the plot area of the canvas, the level
// lines with their dB labels, the time grid, the frame numbers of the
// window's ends, the channels drawn and the path of each trace. The window
// paints what these return; nothing here draws.
//
// Canvas coordinates are pixels from the canvas's top-left corner; trace
// paths are relative to the plot area's top-left corner (40, 30). Every
// conversion to an integer truncates toward zero.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/dsp/minmax_pyramid.h"
#include "core/streamview/axis_labels.h"

namespace corvalis {

// The plot area of a waveform canvas W x H: x from 40 to W - 25, y from 30
// to H - 30, the centre line at 30 + half.
struct WaveformGeometry {
  int64_t W = 0;
  int64_t H = 0;

  int64_t Left() const { return 40; }
  int64_t Right() const { return W - 25; }
  int64_t Top() const { return 30; }
  int64_t Bottom() const { return H - 30; }
  int64_t Half() const { return (H - 60) / 2; }
  int64_t CentreY() const { return 30 + Half(); }
  // Size of the view the traces are clipped to, whose origin is (40, 30).
  int64_t TraceWidth() const { return W - 65; }
  int64_t TraceHeight() const { return H - 60; }
};

// One level of the grid, drawn as a line below and one above the centre line.
struct LevelLine {
  double Level = 0;
  int64_t Db = 0;
  std::string Label;  // "0dB", "-3dB", "6dB"
  int64_t LowerY = 0;
  int64_t UpperY = 0;
};

// dB of a level at the zoom factor: trunc(20 log10(level x fZoomY)).
int64_t LevelDb(double level, double fZoomY);
// The four levels 1.0, 0.707106, 0.5, 0.25 in this order.
std::vector<LevelLine> TraceLevelLines(const WaveformGeometry& g, double fZoomY);

// The level labels as drawn: each line's label at x 5 on baseline y + 5,
// lower then upper, line by line (Index 2i and 2i + 1 for line i). A label is
// kept where it fits the margin left of the level lines' ticks (x 0 to 35,
// moved in as far as x 0; a wider one is left out, never run into the plot)
// and keeps clear of the others; where they crowd, those of the full-scale
// lines stay longest, then those of half scale.
std::vector<PlacedText> TraceLevelLabels(const WaveformGeometry& g, std::span<const LevelLine> lines,
                                         const LabelMeasure& measure);

// Minor and major time step (seconds) for a window span, by exact comparison
// with the spans of the time-span list; any other span takes 0.2 and 1 ms.
struct TimeGridSteps {
  double Minor = 0;
  double Major = 0;
};
TimeGridSteps TraceTimeGridSteps(double fTraceDuration);

// Whether grid time t is a major line: the fraction of t / major, truncated,
// below 0.001. A quotient just below a whole number counts as minor.
bool IsMajorGridTime(double t, double major);

struct TimeGridLine {
  int64_t X = 0;
  bool Major = false;
  double T = 0;       // seconds
  std::string Label;  // milliseconds, major lines only
  int Weight = 0;     // of the label where labels crowd: AxisStepWeight of t / major
};
// The most time-grid lines a window draws. The span lists stay far below it
// (a 1024 ms span has about 5,000 lines); a window over seconds of samples
// would need millions of lines, all crowded into the same few hundred
// columns, and is drawn without a time grid.
inline constexpr int64_t kMaxTimeGridLines = 20000;

// The lines strictly inside the plot area, left to right. None while the
// span is not positive, nor when it would take more than kMaxTimeGridLines.
std::vector<TimeGridLine> TraceTimeGrid(const WaveformGeometry& g, double fTstartTrace,
                                        double fTraceDuration);

// The labels of the major lines as drawn: each at x - 10 on baseline H - 10,
// those that keep clear of each other within the canvas (Index counts the
// major lines from the left).
std::vector<PlacedText> TraceTimeLabels(const WaveformGeometry& g, std::span<const TimeGridLine> lines,
                                        const LabelMeasure& measure);

// Capture frames at the window's two ends; each absent when the frame
// duration is not positive or the number would not be finite.
struct FrameNumbers {
  std::optional<int64_t> First;
  std::optional<int64_t> Last;
};
FrameNumbers TraceFrameNumbers(int64_t iStartFrame, double fTstartTrace, double fTraceDuration,
                               double fFrameDuration);

// First sample index of the window: trunc(fSampleRate x fTstartTrace x 1000)
// (fSampleRate in kHz), at least 0 for a window that begins before time 0.
int64_t TraceShowBlockID(double fSampleRate, double fTstartTrace);

// Seconds between two samples: 1 / fGraphFreq, or 1/48000 s when fGraphFreq
// truncated is below 1 (or not finite).
double TraceSampleSpacing(double fGraphFreq);

// A channel that the traces draw, with the data column it reads.
struct TraceChannel {
  int64_t Channel = 0;
  int64_t Column = 0;
};
// Channels 0 to 7 carried by iPortEnable and shown by iTraceEnable (entry c
// 1), each with its column: the number of carried channels below it. A
// channel whose column would reach channelCount is left out.
std::vector<TraceChannel> ShownTraceChannels(uint8_t iPortEnable, std::span<const int64_t> iTraceEnable,
                                             int64_t channelCount);

// The sample range of the window and its scale.
struct TraceWindow {
  int64_t First = 0;  // first sample drawn
  int64_t Last = -1;  // last sample drawn; below First: nothing to draw
  double Dt = 0;      // seconds per sample
  double Off = 0;     // seconds from sample First to the left edge
  double Xs = 0;      // pixels per second
  double Ys = 0;      // pixels per unit of sample value
  int64_t Half = 0;

  // True when a pixel column holds more than one sample.
  bool Dense() const { return Dt * Xs < 1.0; }
};
// Nothing while the span is not positive or the zoom factor not positive.
std::optional<TraceWindow> TraceSampleWindow(const WaveformGeometry& g, double fTstartTrace,
                                             double fTraceDuration, double fZoomY, double fGraphFreq,
                                             int64_t iNbrOfValidSamples);

struct PlotSegment {
  int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool operator==(const PlotSegment&) const = default;
};
struct PlotMark {  // a filled rectangle
  int64_t X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const PlotMark&) const = default;
};
struct TracePath {
  std::vector<PlotSegment> Segments;
  std::vector<PlotMark> Marks;
};

// The path of one trace in plot-area coordinates, visiting only the
// window's samples. Where a pixel holds one sample or fewer: a segment from
// each sample to the next and, with marks, a 3 x 3 mark at each segment's
// start. Where a column holds several: one vertical line per column over
// the min..max of its samples and of the sample before them (joining it to
// its left neighbour), read from the pyramid, and with marks a band 3
// pixels wide over the column's own samples. `sample` reads one value of
// the trace; `pyramid` may be null or summarise fewer samples, and is then
// not used.
TracePath BuildTracePath(const TraceWindow& w, int64_t traceWidth, bool marks, const MinMaxPyramid* pyramid,
                         const std::function<double(int64_t)>& sample);

}  // namespace corvalis
