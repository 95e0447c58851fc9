/*
 * Computes what the spectrum plot shows: grid, labels, curves, zoom and pointer readouts.
 * Everything is drawn on a layer that may be larger than the plot area and is moved by the offsets
 * of a SpectrumView, which are zero or negative. Grid and curves go through the same two mapping
 * functions, SpectrumFrequencyColumn and SpectrumLevelRow, so they line up; SpectrumReadoutAt
 * applies the inverse. Labels are kept apart from the grid's lines and placed for each view by
 * PlaceSpectrumLabels. No state is held between calls; the zoom functions return a new view.
 */
#include "core/streamview/spectrum_plot.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/model/text.h"
#include "core/streamview/axis_labels.h"
#include "core/streamview/number_pattern.h"

namespace corvalis {
namespace {

// log10 as the plot computes it everywhere: the natural logarithm divided by ln 10, so that the
// grid, the curves and the readouts agree to the last bit.
const double kLn10 = std::log(10.0);
double PlotLog10(double value) {
  return std::log(value) / kLn10;
}

// How far beyond a layer's edge a point with no finite position is put: clear of the layer even
// with the 3-pixel pen of a highlighted curve.
constexpr int64_t kBeyondEdge = 2;
// Finite positions are kept within this range of the layer, where every conversion to an
// integer and every line the painter is given stay defined.
constexpr double kFarOff = 1073741824.0;

// Clamps before the cast, which would be undefined for a value out of range. NaN passes through
// std::clamp unchanged, so the mapping functions sort it out beforehand.
int64_t Truncated(double value, int64_t size) {
  const double low = -kFarOff;
  const double high = static_cast<double>(size) + kFarOff;
  return static_cast<int64_t>(std::clamp(value, low, high));
}

// One curve's points, column by column: the four-line bar of merged points, or one line.
class ColumnMerger {
 public:
  // The extremes start reversed, yLow_ at the top row and yHigh_ at the bottom, so that the first
  // merged point inside the layer replaces both.
  ColumnMerger(int64_t x, int64_t y, int64_t height, std::vector<PlotSegment>& out)
      : px_(x), py_(y), height_(height), yLow_(0), yHigh_(height), out_(out) {}

  // Lines come out only when a point arrives in a new column; until then points of the same column
  // just widen the extremes. For (10,50), (10,80), (10,20), (11,40) the last point emits the
  // direct line (10,50)-(11,40), then (10,50)-(11,80), the bar (11,80)-(11,20) and
  // (11,20)-(11,40). The bar thus stands in the new column.
  void Add(int64_t x, int64_t y) {
    if (x == px_) {
      // The extremes are screen rows: yLow_ the lowest level (largest y), yHigh_ the highest.
      if (yLow_ < y) yLow_ = y;
      if (y < yHigh_) yHigh_ = y;
      ++merged_;
      return;
    }
    out_.push_back({px_, py_, x, y});
    if (merged_ > 0) {
      out_.push_back({px_, py_, x, yLow_});
      out_.push_back({x, yLow_, x, yHigh_});
      out_.push_back({x, yHigh_, x, y});
    }
    px_ = x;
    py_ = y;
    yLow_ = 0;
    yHigh_ = height_;
    merged_ = 0;
  }

 private:
  int64_t px_, py_, height_, yLow_, yHigh_;
  int64_t merged_ = 0;
  // Held by reference, so the caller's list must outlive the merger.
  std::vector<PlotSegment>& out_;
};

}  // namespace

// ---- Axes ----------------------------------------------------------------------------------

int64_t SpectrumLevelRow(double level, int64_t height, int64_t shift) {
  // A bin without power has a level of minus infinity; it goes below the layer, so the curve drops
  // out of sight there.
  if (std::isnan(level) || level == -INFINITY) return height + kBeyondEdge;
  if (level == INFINITY) return -kBeyondEdge;
  const double h = static_cast<double>(height);
  // 0 dB is row 0 and -200 dB is row height: at height 400, -50 dB gives 150 * -400 / 200 + 400 =
  // 100. Levels above 0 dB get negative rows.
  return Truncated((level + 200.0) * -h / 200.0 + h + static_cast<double>(shift), height);
}

// The axis must have passed SpectrumAxisUsable, since both scales divide by a term made from
// axisEnd. `shift` acts on the logarithmic scale only.
int64_t SpectrumFrequencyColumn(bool logarithmic, double frequency, double axisEnd, int64_t width,
                                int64_t shift) {
  const double w = static_cast<double>(width);
  if (std::isnan(frequency)) return -kBeyondEdge;
  if (frequency == INFINITY) return width + kBeyondEdge;
  if (!logarithmic) return Truncated(frequency * w / axisEnd, width);
  // 0 Hz (bin 0) lies at minus infinity on a logarithmic axis.
  if (!(frequency > 0.0)) return -kBeyondEdge;
  // Column 0 stands for 10 Hz, hence the 1.0 taken from both logarithms. With axisEnd 10000 and
  // width 500, 100 Hz lies at (2 - 1) * 500 / (4 - 1), truncated to 166. Frequencies below 10 Hz
  // fall left of the layer.
  return Truncated((PlotLog10(frequency) - 1.0) * w / (PlotLog10(axisEnd) - 1.0) + static_cast<double>(shift),
                   width);
}

bool SpectrumAxisUsable(bool logarithmic, double axisEnd, int64_t width, int64_t height) {
  if (width < 1 || height < 1 || !std::isfinite(axisEnd)) return false;
  if (!logarithmic) return axisEnd > 0.0;
  // The logarithmic axis begins at 10 Hz, so an end at or below that leaves it no length to divide
  // by.
  return axisEnd > 0.0 && PlotLog10(axisEnd) - 1.0 > 0.0;
}

// ---- Grid --------------------------------------------------------------------------------

double SpectrumLevelStep(int64_t height) {
  // At 570 rows, 10 dB takes 28.5 rows; the finer steps come in as a zoomed layer pulls the lines
  // apart.
  if (height <= 570) return 10.0;
  if (height <= 1000) return 5.0;
  if (height <= 1800) return 2.0;
  return 1.0;
}

// `graphFreq` is the full rate while the axis ends at half of it: 48000 gives a step of 1000 and
// lines up to 24 kHz.
double SpectrumFrequencyStep(double graphFreq, int64_t width) {
  double step = 500000.0;
  if (graphFreq < 64000.0)
    step = 1000.0;
  else if (graphFreq < 128000.0)
    step = 2000.0;
  else if (graphFreq < 256000.0)
    step = 5000.0;
  else if (graphFreq < 512000.0)
    step = 10000.0;
  else if (graphFreq < 1024000.0)
    step = 20000.0;
  else if (graphFreq < 2048000.0)
    step = 50000.0;
  else if (graphFreq < 4096000.0)
    step = 100000.0;
  else if (graphFreq < 16384000.0)
    step = 200000.0;
  if (width > 1600) step *= 0.5;  // a zoomed layer gets lines twice as dense
  return step;
}

SpectrumGrid BuildSpectrumGrid(bool logarithmic, double rate, int64_t width, int64_t height) {
  SpectrumGrid grid;
  if (width < 1 || height < 1) return grid;
  grid.Layer.push_back(ShapeOp(PaintKind::kOutline, kSpectrumFrame, {0, 0, width, height}));

  const double levelStep = SpectrumLevelStep(height);
  // The steps 10, 5, 2 and 1 add up exactly in a double, so the loop reaches 0.0 itself and the
  // casts to integer lose nothing.
  for (double level = -200.0; level <= 0.0; level += levelStep) {
    const bool major = static_cast<int64_t>(level) % 10 == 0;
    const int64_t y = SpectrumLevelRow(level, height);
    grid.Layer.push_back(LineOp(major ? kSpectrumMajorLine : kSpectrumMinorLine, 0, y, width, y));
    // The two end levels lie on the frame and get no label.
    if (major && level != -200.0 && level != 0.0) {
      grid.LevelLabels.push_back({TextOp(kSpectrumLabel, 5, y + 5, LabelNumber(level), true),
                                  AxisStepWeight(std::llround(level / 10.0)), y});
    }
  }

  const double axisEnd = rate * 0.5;
  // The level lines and their labels stay even when the rate gives no usable frequency axis.
  if (!SpectrumAxisUsable(logarithmic, axisEnd, width, height)) return grid;
  auto label = [&](uint32_t colour, int64_t x, std::string text, int weight) {
    // The line's own column is stored beside the text, which starts 6 pixels left of it, so that
    // placement knows which line the text belongs to.
    grid.FrequencyLabels.push_back({TextOp(colour, x - 6, 15, std::move(text), true), weight, x});
  };
  if (logarithmic) {
    const double hi = PlotLog10(axisEnd);
    const double lastDecade = std::floor(hi);
    for (int64_t e = 0; static_cast<double>(e) <= lastDecade; ++e) {
      const double decade = std::pow(10.0, static_cast<double>(e)) * 10.0;
      for (int k = 1; k <= 9; ++k) {
        const double f = k * decade;
        // Ends only the inner loop. For an axis end of 24000 Hz, e = 3 draws 10000 and 20000 and
        // stops at 30000; e = 4 then starts at 100000 and draws nothing.
        if (PlotLog10(f) > hi) break;  // the next decade is still tried
        const int64_t x = SpectrumFrequencyColumn(true, f, axisEnd, width);
        grid.Layer.push_back(LineOp(kSpectrumMajorLine, x, height, x, 0));
        if (k == 1 || k == 2 || k == 3 || k == 5 || k == 7) {
          // Where they crowd, the decades stay longest, then 2 and 5.
          const int weight = k == 1 ? 2 : (k == 2 || k == 5 ? 1 : 0);
          label(kSpectrumLabel, x, f > 999.0 ? LabelNumber(f / 1000.0) + "k" : LabelNumber(f), weight);
        }
      }
    }
  } else {
    const double step = SpectrumFrequencyStep(rate, width);
    for (double f = step; f <= axisEnd; f += step) {
      const int64_t x = SpectrumFrequencyColumn(false, f, axisEnd, width);
      // Lines off a whole kilohertz appear with the halved step of a wide layer: 1500 Hz is a
      // minor line labelled "1.5k".
      const bool whole = static_cast<int64_t>(f) % 1000 == 0;
      grid.Layer.push_back(LineOp(whole ? kSpectrumMajorLine : kSpectrumMinorLine, x, height, x, 0));
      label(whole ? kSpectrumLabel : kSpectrumMinorLabel, x, LabelNumber(f / 1000.0) + "k",
            AxisStepWeight(std::llround(f / step)));
    }
  }
  return grid;
}

// The grid holds label positions in layer coordinates. Frequency labels follow the view sideways
// only and level labels up and down only, so each strip stays at its edge of the plot while the
// layer moves beneath it.
SpectrumStrips PlaceSpectrumLabels(const SpectrumGrid& grid, const SpectrumView& view, int64_t plotWidth,
                                   int64_t plotHeight, const LabelMeasure& measure) {
  SpectrumStrips strips;
  // The part of each strip in sight: the plot area, or less where the layer does not fill it.
  const int64_t right = std::min(plotWidth, view.XOffset + view.Width);
  const int64_t bottom = std::min(plotHeight, view.YOffset + view.Height);
  const int64_t left = std::max<int64_t>(0, view.XOffset);
  const int64_t top = std::max<int64_t>(0, view.YOffset);

  std::vector<AxisText> frequency;
  for (const SpectrumLabel& label : grid.FrequencyLabels) {
    frequency.push_back({label.Text.text, label.Text.x1 + view.XOffset, label.Text.y1, label.Weight,
                         label.Line + view.XOffset});
  }
  for (const PlacedText& placed : PlaceAxisRow(frequency, measure, left, right)) {
    // Index leads back to the grid's label because the list handed to placement was filled one for
    // one in the same order.
    PaintOp op = grid.FrequencyLabels[placed.Index].Text;
    op.x1 = placed.X;
    strips.Frequency.push_back(std::move(op));
  }

  std::vector<AxisText> level;
  for (const SpectrumLabel& label : grid.LevelLabels) {
    level.push_back({label.Text.text, label.Text.x1, label.Text.y1 + view.YOffset, label.Weight,
                     label.Line + view.YOffset});
  }
  for (const PlacedText& placed : PlaceAxisColumn(level, measure, 0, kSpectrumStripSize, top, bottom)) {
    PaintOp op = grid.LevelLabels[placed.Index].Text;
    op.x1 = placed.X;
    op.y1 = placed.Y;
    strips.Level.push_back(std::move(op));
  }
  return strips;
}

// ---- Curves ------------------------------------------------------------------------------

void MergeSpectrumColumns(std::span<const int64_t> xs, std::span<const int64_t> ys, int64_t count,
                          int64_t height, std::vector<PlotSegment>& out) {
  // The count is cut to the shorter span before any access. The last point is left out of the
  // curve, so three points give a line from the first to the second and fewer than three give
  // nothing.
  count = std::min<int64_t>({count, static_cast<int64_t>(xs.size()), static_cast<int64_t>(ys.size())});
  if (count < 3) return;
  ColumnMerger merger(xs[0], ys[0], height, out);
  for (int64_t k = 1; k <= count - 2; ++k) merger.Add(xs[static_cast<size_t>(k)], ys[static_cast<size_t>(k)]);
}

// `freq` holds fractions of the rate, so 0.5 falls on the axis end. Unusable axes and short inputs
// return an empty list before any point is mapped, which the mapping's divisions rely on.
std::vector<PlotSegment> SpectrumCurve(bool logarithmic, bool bold, int64_t width, int64_t height,
                                       std::span<const double> freq, std::span<const double> level,
                                       double rate, int64_t count) {
  std::vector<PlotSegment> out;
  count = std::min<int64_t>({count, static_cast<int64_t>(freq.size()), static_cast<int64_t>(level.size())});
  const double axisEnd = rate / 2.0;
  if (count < 3 || !SpectrumAxisUsable(logarithmic, axisEnd, width, height)) return out;
  // The wide pen of a highlighted curve is centred one pixel lower right on the logarithmic
  // scale; the shift puts it back there only.
  const int64_t shift = bold && logarithmic ? -1 : 0;
  auto point = [&](int64_t k) {
    const size_t i = static_cast<size_t>(k);
    return std::pair(SpectrumFrequencyColumn(logarithmic, freq[i] * rate, axisEnd, width, shift),
                     SpectrumLevelRow(level[i], height, shift));
  };
  // On the logarithmic scale bin 0 is 0 Hz and lies left of the layer, so the curve enters from
  // the edge.
  const auto [x0, y0] = point(0);
  ColumnMerger merger(x0, y0, height, out);
  for (int64_t k = 1; k <= count - 2; ++k) {
    const auto [x, y] = point(k);
    merger.Add(x, y);
  }
  return out;
}

std::vector<ShownTrace> ShownTraces(int64_t portEnable, int64_t shownChannels) {
  std::vector<ShownTrace> traces;
  int64_t trace = 0;
  for (int c = 0; c < 8; ++c) {
    // A disabled channel takes up no trace number, while an enabled but hidden one does. With
    // portEnable 1011 and shownChannels 1010 in binary, channels 1 and 3 are returned with traces
    // 1 and 2.
    if (((portEnable >> c) & 1) == 0) continue;
    if (((shownChannels >> c) & 1) != 0) traces.push_back({c, trace});
    ++trace;
  }
  return traces;
}

int64_t StoredSpectrumLevels(const SpectrumTable& table, int64_t trace, int64_t n, bool averaged,
                             std::vector<double>& freq, std::vector<double>& level) {
  // A refused request returns 0 and leaves both vectors as they were, so the caller must go by the
  // count and not by their sizes.
  if (!SpectrumSizeFits(n, table) || trace < 0 || trace >= table.Traces()) return 0;
  const int64_t count = n / 2;
  const double offset = SpectrumLevelOffset(n);
  freq.resize(static_cast<size_t>(count));
  level.resize(static_cast<size_t>(count));
  for (int64_t l = 0; l < count; ++l) {
    double power = table(2 * l, trace);
    // Without averaging, rows 2l and 2l + 1 hold two parts whose squares add up to the power. With
    // averaging, row 2l is taken as the power itself and the odd row is not read.
    if (!averaged) power = power * power + table(2 * l + 1, trace) * table(2 * l + 1, trace);
    level[static_cast<size_t>(l)] = 10.0 * std::log10(power) - offset;
    // This is l / n: for n = 1024, bin 256 gives 0.25. The last bin stays just below 0.5.
    freq[static_cast<size_t>(l)] = static_cast<double>(l) * 0.5 / static_cast<double>(count);
  }
  return count;
}

// ---- Zoom, pan, readouts -----------------------------------------------------------------

SpectrumView FitSpectrumView(int64_t canvasWidth, int64_t canvasHeight) {
  // A canvas smaller than the margins still gets a one-pixel layer to draw into.
  return {std::max<int64_t>(1, canvasWidth - kSpectrumPlotMargin),
          std::max<int64_t>(1, canvasHeight - kSpectrumPlotMargin), 0, 0};
}

int64_t ClampSpectrumOffset(int64_t offset, int64_t canvasSize, int64_t layerSize) {
  // The lowest offset brings the layer's far edge to the plot's far edge. For a layer smaller than
  // the plot area this is positive, and the second test, which must come last, pins the layer at
  // 0.
  const int64_t low = (canvasSize - kSpectrumPlotMargin) - layerSize;
  if (offset < low) offset = low;
  if (offset > 0) offset = 0;
  return offset;
}

void ClampSpectrumView(SpectrumView& view, int64_t canvasWidth, int64_t canvasHeight) {
  view.XOffset = ClampSpectrumOffset(view.XOffset, canvasWidth, view.Width);
  view.YOffset = ClampSpectrumOffset(view.YOffset, canvasHeight, view.Height);
}

// A negative delta zooms in and a positive one zooms out, both about the pointer. The result is
// empty when delta is 0 or the enlarged layer would reach the pixel limit.
std::optional<SpectrumView> WheelZoomSpectrum(const SpectrumView& view, int64_t x, int64_t y, int64_t delta,
                                              int64_t canvasWidth, int64_t canvasHeight) {
  const double px = static_cast<double>(x - kSpectrumAnchorX);
  const double py = static_cast<double>(y - kSpectrumAnchorY);
  SpectrumView next = view;
  if (delta < 0) {
    if (!(static_cast<double>(view.Width * view.Height) * 1.05 * 1.05 < kSpectrumMaxLayerPixels)) {
      return std::nullopt;
    }
    next.Width = static_cast<int64_t>(static_cast<double>(view.Width) * 1.05);
    next.Height = static_cast<int64_t>(static_cast<double>(view.Height) * 1.05);
    // Keeps the layer point under the pointer in place: with px = 200 and an offset of -100, point
    // 300 moves to 315 and the offset becomes -115, which is 200 again.
    next.XOffset = static_cast<int64_t>(px - (px - static_cast<double>(view.XOffset)) * 1.05);
    next.YOffset = static_cast<int64_t>(py - (py - static_cast<double>(view.YOffset)) * 1.05);
  } else if (delta > 0) {
    const SpectrumView fit = FitSpectrumView(canvasWidth, canvasHeight);
    next.XOffset = static_cast<int64_t>(px - (px - static_cast<double>(view.XOffset)) / 1.05);
    next.YOffset = static_cast<int64_t>(py - (py - static_cast<double>(view.YOffset)) / 1.05);
    next.Width = static_cast<int64_t>(static_cast<double>(view.Width) / 1.05);
    // Zooming out stops at the fitted size on each axis separately; an axis that fits has nothing
    // left to pan, so its offset returns to 0.
    if (next.Width < fit.Width) {
      next.Width = fit.Width;
      next.XOffset = 0;
    }
    next.Height = static_cast<int64_t>(static_cast<double>(view.Height) / 1.05);
    if (next.Height < fit.Height) {
      next.Height = fit.Height;
      next.YOffset = 0;
    }
  } else {
    return std::nullopt;
  }
  // The clamp needs the new sizes, so it comes after both have been settled.
  ClampSpectrumView(next, canvasWidth, canvasHeight);
  return next;
}

std::optional<SpectrumView> RectangleZoomSpectrum(const SpectrumView& view, int64_t layerWidth,
                                                  int64_t layerHeight, int64_t xInit, int64_t yInit,
                                                  int64_t xFar, int64_t yFar, int64_t canvasWidth,
                                                  int64_t canvasHeight) {
  const int64_t dx = std::abs(xInit - xFar);
  const int64_t dy = std::abs(yInit - yFar);
  // A click that does not open a rectangle has nothing to zoom to.
  if (dx == 0 || dy == 0 || layerWidth < 1 || layerHeight < 1) return std::nullopt;
  // A rectangle 100 pixels wide in a plot area of 600 gives a factor of 6. The two axes are scaled
  // independently, so the rectangle's proportions are not kept.
  double fx = static_cast<double>(canvasWidth - kSpectrumPlotMargin) / static_cast<double>(dx);
  double fy = static_cast<double>(canvasHeight - kSpectrumPlotMargin) / static_cast<double>(dy);
  const double area = fy * (fx * static_cast<double>(view.Height * view.Width));
  if (area > kSpectrumMaxLayerPixels) {
    // Each factor takes the square root of the excess, so the layer comes out at the limit;
    // dividing both by the whole excess would shrink a deep zoom below the plot area.
    const double excess = std::sqrt(area / kSpectrumMaxLayerPixels);
    // With an area four times the limit, excess is 2; halving both factors divides the area by 4.
    fx /= excess;
    fy /= excess;
  }
  SpectrumView next;
  next.Width = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(view.Width) * fx));
  next.Height = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(view.Height) * fy));
  // The press point becomes the view's top-left corner, whichever way the rectangle was drawn.
  next.XOffset = (view.XOffset - xInit + kSpectrumAnchorX) * next.Width / layerWidth;
  next.YOffset = (view.YOffset - yInit + kSpectrumAnchorY) * next.Height / layerHeight;
  ClampSpectrumView(next, canvasWidth, canvasHeight);
  return next;
}

// The outline starts at the press point with positive sizes whichever way the pointer went, in
// keeping with the corner RectangleZoomSpectrum zooms to.
PlotRect ZoomRectangleOutline(int64_t xInit, int64_t yInit, int64_t xFar, int64_t yFar) {
  return {xInit, yInit, std::abs(xFar - xInit), std::abs(yFar - yInit)};
}

SpectrumReadout SpectrumReadoutAt(int64_t x, int64_t y, int64_t canvasWidth, int64_t canvasHeight,
                                  int64_t layerWidth, int64_t layerHeight, int64_t xOffset, int64_t yOffset,
                                  bool logarithmic, double graphFreq) {
  SpectrumReadout readout;
  const bool inside = x > 29 && x <= canvasWidth - 15 && y >= 15 && y <= canvasHeight - 30;
  // Outside the plot area both texts keep their initial state.
  if (!inside || layerWidth < 1 || layerHeight < 1) return readout;
  // Inverts SpectrumLevelRow: row 100 of a 400-row layer gives -100 / 400 * 200 = -50 and reads
  // "-50.00".
  const double level =
      static_cast<double>(yOffset + kSpectrumAnchorY - y) / static_cast<double>(layerHeight) * 200.0;
  readout.Level = "Level : " + ReadoutNumber(level, 2) + " dB";
  const double along = static_cast<double>(x - kSpectrumAnchorX - xOffset) / static_cast<double>(layerWidth);
  if (!logarithmic) {
    // Dividing by 2000 halves the rate and turns it into kHz: halfway along at 48000 this reads
    // 12.000.
    readout.Freq = "Freq :  " + ReadoutNumber(along * graphFreq / 2000.0, 3) + " kHz";
    return readout;
  }
  if (!SpectrumAxisUsable(true, graphFreq / 2.0, layerWidth, layerHeight)) return readout;
  // The factor 0.01 is the axis start of 10 Hz in kHz. At a rate of 20000 the axis spans three
  // decades, so a third of the way along gives 0.1 kHz, shown as "100.000 Hz".
  const double kHz = 0.01 * std::pow(10.0, along * (PlotLog10(graphFreq / 2.0) - 1.0));
  readout.Freq = kHz >= 1.0 ? "Freq :  " + ReadoutNumber(kHz, 3) + " kHz"
                            : "Freq :  " + ReadoutNumber(1000.0 * kHz, 3) + " Hz";
  return readout;
}

// ---- FFT size and time span --------------------------------------------------------------

std::string AverageCaption(bool averaging, int64_t weight) {
  return averaging ? "Average " + std::to_string(weight) : "Average";
}

int64_t AutoFFTCap(bool pcm, int64_t pdmMode) {
  return pcm || pdmMode != 0 ? 16384 : 262144;
}

std::optional<int64_t> ChosenFFTSize(const std::string& entry, int64_t samples, bool pcm, int64_t pdmMode) {
  if (InStr(Upper(entry), "AUTO") > 0) {
    if (samples < 2) return std::nullopt;
    // The largest power of two not above the sample count, counted in integers.
    const int64_t n = static_cast<int64_t>(std::bit_floor(static_cast<uint64_t>(samples)));
    // Both caps are powers of two, so the smaller value is one as well: 100000 samples give 65536,
    // or 16384 under the lower cap.
    return std::min(n, AutoFFTCap(pcm, pdmMode));
  }
  const double value = Val(entry);
  // NaN fails this form of the test too, and the range is settled before the cast. The fraction is
  // cut before the power-of-two test, so 1024.5 counts as 1024.
  if (!(value >= 2.0 && value <= static_cast<double>(kMaxFFTPoints))) return std::nullopt;
  const int64_t n = static_cast<int64_t>(value);
  if (!IsPowerOfTwo(n)) return std::nullopt;
  return n;
}

double FFTDurationOf(int64_t n, double graphFreq) {
  // The fallback rate keeps a missing, negative or NaN rate from spoiling the division.
  return static_cast<double>(n) / (graphFreq > 0.0 ? graphFreq : 48000.0);
}

std::vector<std::string> TimeSpanEntries(double fftDuration, bool pcm) {
  std::vector<std::string> entries;
  const double base = pcm ? 0.25 : 0.0625;
  // Spans double from the base while below 1000 times the duration: 0.002 with pcm gives 0.25, 0.5
  // and 1. The bound on i ends the loop even for an infinite duration.
  for (int i = 0; i <= 100; ++i) {
    const double span = std::ldexp(base, i);
    if (!(span < 1000.0 * fftDuration)) break;
    entries.push_back(LabelNumber(span));
  }
  // A spectrum window no longer than the base span (a stream of a few samples, a small transform)
  // still gets a waveform: the base span, which holds the whole spectrum window.
  if (entries.empty()) entries.push_back(LabelNumber(base));
  return entries;
}

int64_t TimeSpanSelection(int64_t count, bool pcm, int64_t pdmMode) {
  if (count < 1) return -1;
  // Index 4 is the fifth span, 16 times the base; a shorter list gives its last entry, and an
  // empty one gave -1 above.
  if (pcm || pdmMode != 0) return count > 4 ? 4 : count - 1;
  return 0;
}

}  // namespace corvalis
