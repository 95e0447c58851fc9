/*
 * Computes the geometry of the waveform picture: level lines, time grid, axis labels and the trace
 * itself. Labels are made from the lines that TraceLevelLines and TraceTimeGrid return, so those
 * run first. For the trace, TraceSampleWindow turns the visible time span into a sample range with
 * scales, and BuildTracePath turns that into segments and marks. Grid and level positions include
 * the canvas margins, while path coordinates count from the plot's own left and top edges.
 */
#include "core/streamview/waveform_plot.h"

#include <algorithm>
#include <cmath>

#include "core/streamview/axis_labels.h"
#include "core/streamview/number_pattern.h"

namespace corvalis {

namespace {

// Far enough outside any picture that a line to it looks the same as a line to the true point.
constexpr int64_t kPixelLimit = int64_t{1} << 24;

int64_t Pixel(double v) {
  return TruncClamped(v, kPixelLimit);
}

}  // namespace

int64_t LevelDb(double level, double fZoomY) {
  // Dividing by log(10) makes this 20 log10. At fZoomY 1 the levels 1, 0.707106, 0.5 and 0.25 give
  // 0, -3, -6 and -12 after truncation. A result that TruncChecked cannot return becomes 0.
  return TruncChecked(20.0 * std::log(level * fZoomY) / std::log(10.0)).value_or(0);
}

std::vector<LevelLine> TraceLevelLines(const WaveformGeometry& g, double fZoomY) {
  const int64_t half = g.Half();
  std::vector<LevelLine> lines;
  for (double level : {1.0, 0.707106, 0.5, 0.25}) {
    LevelLine line;
    line.Level = level;
    line.Db = LevelDb(level, fZoomY);
    line.Label = std::to_string(line.Db) + "dB";
    // The centre line is at half + 30, below the top margin. With half = 200, level 0.5 gives 330
    // here and 130 for the upper line.
    line.LowerY = Pixel(level * static_cast<double>(half) + static_cast<double>(half + 30));
    line.UpperY = Pixel(static_cast<double>(half + 30) - level * static_cast<double>(half));
    lines.push_back(line);
  }
  return lines;
}

// The weights rely on exact comparison with 1.0 and 0.5, which binary floating point represents
// exactly; changing those entries in TraceLevelLines means changing them here too.
std::vector<PlacedText> TraceLevelLabels(const WaveformGeometry& g, std::span<const LevelLine> lines,
                                         const LabelMeasure& measure) {
  std::vector<AxisText> labels;
  for (const LevelLine& line : lines) {
    // Full scale, then half scale, outweigh the others.
    const int weight = line.Level == 1.0 ? 2 : (line.Level == 0.5 ? 1 : 0);
    for (const int64_t y : {line.LowerY, line.UpperY}) labels.push_back({line.Label, 5, y + 5, weight, y});
  }
  // The level lines start 5 pixels left of the plot as ticks; the labels stay left of them.
  return PlaceAxisColumn(labels, measure, 0, g.Left() - 5, 0, g.H);
}

TimeGridSteps TraceTimeGridSteps(double fTraceDuration) {
  struct Row {
    double span, minor, major;
  };
  static constexpr Row kRows[] = {
      {0.00025, 0.000025, 0.0001}, {0.0005, 0.000025, 0.0001}, {0.001, 0.00005, 0.0002},
      {0.002, 0.0001, 0.0005},     {0.004, 0.0002, 0.001},     {0.008, 0.0005, 0.002},
      {0.016, 0.001, 0.005},       {0.032, 0.002, 0.01},
  };
  // Exact comparison works for a span computed as milliseconds / 1000: 8 / 1000 rounds to the same
  // double as the literal 0.008. Any other span falls through to the default steps.
  for (const Row& row : kRows)
    if (fTraceDuration == row.span) return {row.minor, row.major};
  return {0.0002, 0.001};
}

bool IsMajorGridTime(double t, double major) {
  // For t = 0.0012 and a major step of 0.001, q is 1.2 and the remaining 0.2 makes the line a
  // minor one.
  const double q = t / major;
  return std::fabs(q - std::trunc(q)) < 0.001;
}

std::vector<TimeGridLine> TraceTimeGrid(const WaveformGeometry& g, double fTstartTrace,
                                        double fTraceDuration) {
  std::vector<TimeGridLine> lines;
  if (!(fTraceDuration > 0) || !std::isfinite(fTraceDuration) || !std::isfinite(fTstartTrace)) return lines;
  const TimeGridSteps steps = TraceTimeGridSteps(fTraceDuration);
  // The range is deliberately a little wide, and the pixel test in the loop drops what falls
  // outside. For a start of 0.0012 s and a span of 0.008 s, k runs from 2 to 19, but the lines at
  // 0.001 s and 0.0095 s are not kept.
  const auto from = TruncChecked(fTstartTrace / steps.Minor);
  const auto to = TruncChecked((fTstartTrace + fTraceDuration) / steps.Minor + 1);
  // The line count is checked before the loop, so a tiny step against a long range cannot build a
  // huge list.
  if (!from || !to || *to - *from > kMaxTimeGridLines) return lines;
  for (int64_t k = *from; k <= *to; ++k) {
    // Multiplying by k avoids the rounding error that repeated addition of the step would pile up.
    const double t = static_cast<double>(k) * steps.Minor;
    const int64_t x = Pixel((t - fTstartTrace) * static_cast<double>(g.W - 65) / fTraceDuration + 40);
    if (!(40 < x && x < g.W - 25)) continue;
    TimeGridLine line;
    line.X = x;
    line.T = t;
    line.Major = IsMajorGridTime(t, steps.Major);
    if (line.Major) {
      line.Label = LabelNumber(t * 1000);
      line.Weight = AxisStepWeight(std::llround(t / steps.Major));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<PlacedText> TraceTimeLabels(const WaveformGeometry& g, std::span<const TimeGridLine> lines,
                                        const LabelMeasure& measure) {
  std::vector<AxisText> labels;
  for (const TimeGridLine& line : lines)
    if (line.Major) labels.push_back({line.Label, line.X - 10, g.H - 10, line.Weight, line.X});
  return PlaceAxisRow(labels, measure, 0, g.W);
}

FrameNumbers TraceFrameNumbers(int64_t iStartFrame, double fTstartTrace, double fTraceDuration,
                               double fFrameDuration) {
  FrameNumbers n;
  if (!(fFrameDuration > 0) || !std::isfinite(fFrameDuration)) return n;
  const double start = static_cast<double>(iStartFrame);
  // The same conversion as CursorFrame, but in seconds: start frame 100, a window start of 0.001 s
  // and frames of 0.00025 s give 104. First and Last can be absent independently.
  n.First = TruncChecked(start + fTstartTrace / fFrameDuration);
  n.Last = TruncChecked(start + (fTstartTrace + fTraceDuration) / fFrameDuration);
  return n;
}

int64_t TraceShowBlockID(double fSampleRate, double fTstartTrace) {
  // The factor 1000 takes the rate as kHz: 48 at 0.25 s gives 12000. A pan can leave the start
  // below 0, which the maximum turns into 0.
  return std::max<int64_t>(0, TruncChecked(fSampleRate * fTstartTrace * 1000).value_or(0));
}

double TraceSampleSpacing(double fGraphFreq) {
  // A frequency below 1 would give a useless or infinite spacing, so it falls back to 48000
  // samples per second.
  if (!std::isfinite(fGraphFreq) || std::trunc(fGraphFreq) < 1) return 1.0 / 48000.0;
  return 1.0 / fGraphFreq;
}

std::vector<TraceChannel> ShownTraceChannels(uint8_t iPortEnable, std::span<const int64_t> iTraceEnable,
                                             int64_t channelCount) {
  std::vector<TraceChannel> shown;
  int64_t column = 0;
  for (int64_t c = 0; c < 8; ++c) {
    if (((iPortEnable >> c) & 1) == 0) continue;
    const bool enabled =
        static_cast<size_t>(c) < iTraceEnable.size() && iTraceEnable[static_cast<size_t>(c)] == 1;
    if (enabled && column < channelCount) shown.push_back({c, column});
    // The column advances for each channel enabled on the port, shown or not, so it counts port
    // channels rather than visible ones. With iPortEnable 0x0D and channel 2 hidden, the result is
    // channel 0 in column 0 and channel 3 in column 2.
    ++column;
  }
  return shown;
}

std::optional<TraceWindow> TraceSampleWindow(const WaveformGeometry& g, double fTstartTrace,
                                             double fTraceDuration, double fZoomY, double fGraphFreq,
                                             int64_t iNbrOfValidSamples) {
  if (!(fTraceDuration > 0) || !std::isfinite(fTraceDuration) || !std::isfinite(fTstartTrace))
    return std::nullopt;
  if (!(fZoomY > 0) || !std::isfinite(fZoomY)) return std::nullopt;
  TraceWindow w;
  w.Dt = TraceSampleSpacing(fGraphFreq);
  const auto first = TruncChecked(fTstartTrace / w.Dt);
  const auto last = TruncChecked((fTraceDuration + fTstartTrace) / w.Dt);
  if (!first || !last) return std::nullopt;
  w.First = std::max<int64_t>(*first, 0);
  // With no valid samples Last becomes -1, below First; the window is still returned, and
  // BuildTracePath answers it with an empty path.
  w.Last = std::min(*last, iNbrOfValidSamples - 1);
  // Time from sample First to the left edge. At 1000 samples per second and a start of 0.0025 s,
  // First is 2 and Off is 0.0005 s, so that sample lies left of the plot. A start before 0 makes
  // Off negative and shifts the trace right.
  w.Off = fTstartTrace - w.Dt * static_cast<double>(w.First);
  w.Xs = static_cast<double>(g.W - 65) / fTraceDuration;
  w.Half = g.Half();
  // At fZoomY 1 a sample of 0.5 reaches the edge of the plot, half pixels from the centre.
  w.Ys = 2.0 * static_cast<double>(w.Half) * (1.0 / fZoomY);
  return w;
}

namespace {

void SampleSegments(const TraceWindow& w, bool marks, const std::function<double(int64_t)>& sample,
                    TracePath& path) {
  const double half = static_cast<double>(w.Half);
  int64_t x0 = Pixel(-(w.Off * w.Xs));
  int64_t y0 = Pixel(half - sample(w.First) * w.Ys);
  // Needs Last >= First, which BuildTracePath checks; a negative difference would turn into an
  // enormous size.
  path.Segments.reserve(static_cast<size_t>(w.Last - w.First));
  for (int64_t k = w.First + 1; k <= w.Last; ++k) {
    const int64_t x = Pixel((static_cast<double>(k - w.First) * w.Dt - w.Off) * w.Xs);
    const int64_t y = Pixel(half - sample(k) * w.Ys);
    path.Segments.push_back({x0, y0, x, y});
    if (marks) path.Marks.push_back({x0 - 1, y0 - 1, 3, 3});
    x0 = x;
    y0 = y;
  }
}

void ColumnLines(const TraceWindow& w, int64_t traceWidth, bool marks, const MinMaxPyramid* pyramid,
                 const std::function<double(int64_t)>& sample, TracePath& path) {
  const double half = static_cast<double>(w.Half);
  // First sample at or right of column x: x(k) = ((k - First) dt - Off) xs >= x.
  auto columnStart = [&](int64_t x) {
    const double k = std::ceil((static_cast<double>(x) / w.Xs + w.Off) / w.Dt);
    // The bound of 2^62 leaves room to add First without overflow. The clamp that follows allows
    // Last + 1, because column ranges exclude their end.
    const int64_t offset = TruncClamped(k, int64_t{1} << 62);
    return std::clamp(w.First + std::max<int64_t>(offset, 0), w.First, w.Last + 1);
  };
  // The pyramid is used only if it already covers sample Last; otherwise the column's samples are
  // scanned one by one with the same result type.
  const bool usePyramid = pyramid != nullptr && pyramid->Count() > w.Last;
  auto range = [&](int64_t begin, int64_t end) {
    if (usePyramid) return pyramid->Range(begin, end, sample);
    SampleMinMax r;
    for (int64_t k = begin; k < end; ++k) r.Add(sample(k));
    return r;
  };
  const int64_t fromX = std::max<int64_t>(0, Pixel(-(w.Off * w.Xs)));
  const int64_t toX =
      std::min(traceWidth, Pixel((static_cast<double>(w.Last - w.First) * w.Dt - w.Off) * w.Xs));
  int64_t begin = w.First;  // sample First lies on the first column, also when it starts a little left of it
  for (int64_t x = fromX; x <= toX && begin <= w.Last; ++x) {
    // The last column takes all remaining samples, so rounding in columnStart cannot drop the end
    // of the signal.
    const int64_t end = x == toX ? w.Last + 1 : columnStart(x + 1);
    // A column without samples draws nothing and leaves begin alone, so the next column continues
    // from the same sample.
    if (end <= begin) continue;
    const SampleMinMax own = range(begin, end);
    SampleMinMax joined = own;
    // Adding the sample before the column joins neighbouring lines: if the previous column ended
    // at 0.1 and this one spans 0.3 to 0.4, the line runs from 0.1 to 0.4. The marks use the
    // unjoined range.
    if (begin > w.First) joined.Add(sample(begin - 1));
    const int64_t top = Pixel(half - joined.Max * w.Ys);
    const int64_t bottom = Pixel(half - joined.Min * w.Ys);
    path.Segments.push_back({x, top, x, bottom});
    if (marks) {
      const int64_t markTop = Pixel(half - own.Max * w.Ys);
      const int64_t markBottom = Pixel(half - own.Min * w.Ys);
      // One extra pixel on each side; a column with a single value gets the same 3 x 3 box as in
      // SampleSegments.
      path.Marks.push_back({x - 1, markTop - 1, 3, markBottom - markTop + 3});
    }
    begin = end;
  }
}

}  // namespace

TracePath BuildTracePath(const TraceWindow& w, int64_t traceWidth, bool marks, const MinMaxPyramid* pyramid,
                         const std::function<double(int64_t)>& sample) {
  TracePath path;
  if (w.Last < w.First) return path;
  if (w.Dense())
    ColumnLines(w, traceWidth, marks, pyramid, sample, path);
  else
    SampleSegments(w, marks, sample, path);
  return path;
}

}  // namespace corvalis
