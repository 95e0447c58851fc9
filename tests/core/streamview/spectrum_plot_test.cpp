#include "core/streamview/spectrum_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/dsp/fft.h"
#include "core/streamview/axis_labels.h"

namespace corvalis {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Line {
  int64_t x1, y1, x2, y2;
  uint32_t colour;
  bool operator==(const Line&) const = default;
};

struct Label {
  int64_t x, y;
  std::string text;
  uint32_t colour;
  bool operator==(const Label&) const = default;
};

std::vector<Label> Labels(const PaintList& strip) {
  std::vector<Label> labels;
  for (const auto& op : strip) {
    EXPECT_EQ(op.kind, PaintKind::kText);
    EXPECT_TRUE(op.bold);
    labels.push_back({op.x1, op.y1, op.text, op.colour});
  }
  return labels;
}

// Labels measured as taking no room: every line keeps its label.
LabelSize NoSize(const std::string&) {
  return {};
}

// Labels about as wide and high as the window's bold grid font draws them.
LabelSize SevenPerCharacter(const std::string& text) {
  return {7 * static_cast<int64_t>(text.size()), 8, 0};
}

// The label strips of an unzoomed grid: the whole layer in sight.
SpectrumStrips Strips(const SpectrumGrid& grid, const LabelMeasure& measure = NoSize) {
  const PixelRect layer = grid.Layer.front().rect;
  return PlaceSpectrumLabels(grid, {layer.width, layer.height, 0, 0}, layer.width, layer.height, measure);
}

std::vector<std::string> Texts(const PaintList& strip) {
  std::vector<std::string> texts;
  for (const auto& label : Labels(strip)) texts.push_back(label.text);
  return texts;
}

// Vertical lines of a grid layer (the frequency lines), in drawing order.
std::vector<Line> FrequencyLines(const SpectrumGrid& grid) {
  std::vector<Line> lines;
  for (const auto& op : grid.Layer) {
    if (op.kind == PaintKind::kLine && op.x1 == op.x2)
      lines.push_back({op.x1, op.y1, op.x2, op.y2, op.colour});
  }
  return lines;
}

std::vector<Line> LevelLines(const SpectrumGrid& grid) {
  std::vector<Line> lines;
  for (const auto& op : grid.Layer) {
    if (op.kind == PaintKind::kLine && op.y1 == op.y2)
      lines.push_back({op.x1, op.y1, op.x2, op.y2, op.colour});
  }
  return lines;
}

// ---- Curves ------------------------------------------------------------------------------

TEST(SpectrumPlot, UntickedChannelsKeepTheirTraceIndex) {
  // Channels 0, 2 and 5 carried, channel 2 not ticked: traces 0 and 2 are drawn.
  EXPECT_EQ(ShownTraces(0b100101, 0xFF & ~0b100), (std::vector<ShownTrace>{{0, 0}, {5, 2}}));
  EXPECT_EQ(ShownTraces(0b100101, 0xFF), (std::vector<ShownTrace>{{0, 0}, {2, 1}, {5, 2}}));
  EXPECT_TRUE(ShownTraces(0, 0xFF).empty());
  // A ticked box of a channel the stream does not carry draws nothing.
  EXPECT_EQ(ShownTraces(0b10, 0b11), (std::vector<ShownTrace>{{1, 0}}));
}

TEST(SpectrumPlot, BinsSharingAColumnBecomeOneBarOfFourLines) {
  // (x0, 50), then three bins in column x0 at 40, 10 and 70, then (x1, 60); the last point of a
  // curve is never drawn.
  const std::vector<int64_t> xs = {7, 7, 7, 7, 9, 12};
  const std::vector<int64_t> ys = {50, 40, 10, 70, 60, 0};
  std::vector<PlotSegment> out;
  MergeSpectrumColumns(xs, ys, 6, 100, out);
  EXPECT_EQ(out, (std::vector<PlotSegment>{{7, 50, 9, 60}, {7, 50, 9, 70}, {9, 70, 9, 10}, {9, 10, 9, 60}}));
}

TEST(SpectrumPlot, ShortCurvesDrawAtMostTheirFirstSegment) {
  const struct {
    std::vector<int64_t> xs, ys;
    std::vector<PlotSegment> lines;
  } cases[] = {
      {{3}, {10}, {}},
      {{3, 4}, {10, 20}, {}},
      {{3, 4, 5}, {10, 20, 30}, {{3, 10, 4, 20}}},
      {{3, 3, 5}, {10, 20, 30}, {}},  // bin 1 in bin 0's column
      {{3, 4, 5, 6}, {10, 20, 30, 40}, {{3, 10, 4, 20}, {4, 20, 5, 30}}},
  };
  for (const auto& c : cases) {
    std::vector<PlotSegment> out;
    MergeSpectrumColumns(c.xs, c.ys, static_cast<int64_t>(c.xs.size()), 100, out);
    EXPECT_EQ(out, c.lines) << c.xs.size();
  }
}

TEST(SpectrumPlot, CurveFollowsTheAxesAndTheBoldShiftOnlyOnTheLogScale) {
  // Bins at 0, 6000, 12000 and 18000 Hz of 48000 Hz on a 400 x 200 layer; the last is not drawn.
  const std::vector<double> freq = {0.0, 0.125, 0.25, 0.375};
  const std::vector<double> level = {-100.0, -50.0, 0.0, -200.0};
  EXPECT_EQ(SpectrumCurve(false, false, 400, 200, freq, level, 48000, 4),
            (std::vector<PlotSegment>{{0, 100, 100, 50}, {100, 50, 200, 0}}));
  EXPECT_EQ(SpectrumCurve(false, true, 400, 200, freq, level, 48000, 4),
            (std::vector<PlotSegment>{{0, 100, 100, 50}, {100, 50, 200, 0}}));
  // Logarithmic: 6 kHz and 12 kHz at w (log10 f - 1) / (log10 24000 - 1).
  const double span = std::log(24000.0) / std::log(10.0) - 1.0;
  const auto column = [&](double f) {
    return static_cast<int64_t>((std::log(f) / std::log(10.0) - 1.0) * 400 / span);
  };
  const std::vector<PlotSegment> log = SpectrumCurve(true, false, 400, 200, freq, level, 48000, 4);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], (PlotSegment{column(6000), 50, column(12000), 0}));
  const std::vector<PlotSegment> bold = SpectrumCurve(true, true, 400, 200, freq, level, 48000, 4);
  ASSERT_EQ(bold.size(), 2u);
  EXPECT_EQ(
      bold[1],
      (PlotSegment{static_cast<int64_t>((std::log(6000.0) / std::log(10.0) - 1.0) * 400 / span - 1), 49,
                   static_cast<int64_t>((std::log(12000.0) / std::log(10.0) - 1.0) * 400 / span - 1), -1}));
}

TEST(SpectrumPlot, PointsWithNoFinitePositionLandJustBeyondTheLayer) {
  // Bin 0 on the logarithmic axis and levels of minus infinity, plus infinity and NaN.
  const std::vector<double> freq = {0.0, 0.1, 0.2, 0.3, 0.4, 0.45};
  const std::vector<double> level = {-kInf, -kInf, kInf, std::nan(""), -20.0, -20.0};
  for (bool logarithmic : {false, true}) {
    for (bool bold : {false, true}) {
      const auto lines = SpectrumCurve(logarithmic, bold, 300, 150, freq, level, 48000, 6);
      ASSERT_FALSE(lines.empty());
      for (const auto& s : lines) {
        for (int64_t x : {s.X1, s.X2}) EXPECT_TRUE(x >= -2 && x <= 302) << x;
        for (int64_t y : {s.Y1, s.Y2}) EXPECT_TRUE(y >= -2 && y <= 152) << y;
      }
    }
  }
  EXPECT_EQ(SpectrumLevelRow(-kInf, 150), 152);
  EXPECT_EQ(SpectrumLevelRow(kInf, 150), -2);
  EXPECT_EQ(SpectrumLevelRow(std::nan(""), 150), 152);
  EXPECT_EQ(SpectrumFrequencyColumn(true, 0.0, 24000, 300), -2);
  // A finite level far off the layer still gives a defined row.
  EXPECT_LT(SpectrumLevelRow(1e300, 150), 0);
  EXPECT_GT(SpectrumLevelRow(-1e300, 150), 150);
}

TEST(SpectrumPlot, AxisWithNoSpanDrawsNothing) {
  const std::vector<double> freq = {0.0, 0.1, 0.2, 0.3};
  const std::vector<double> level = {-10.0, -20.0, -30.0, -40.0};
  // fs / 2 at or below 10 Hz on the logarithmic axis; 0 Hz on either.
  for (double rate : {20.0, 12.0, 0.0, -5.0}) {
    EXPECT_TRUE(SpectrumCurve(true, false, 300, 150, freq, level, rate, 4).empty()) << rate;
    EXPECT_TRUE(FrequencyLines(BuildSpectrumGrid(true, rate, 300, 150)).empty()) << rate;
  }
  EXPECT_TRUE(SpectrumCurve(false, false, 300, 150, freq, level, 0.0, 4).empty());
  EXPECT_TRUE(FrequencyLines(BuildSpectrumGrid(false, 0.0, 300, 150)).empty());
  // Just above 10 Hz the axis works.
  const std::vector<double> high = {0.0, 0.3, 0.4, 0.45};
  EXPECT_FALSE(SpectrumCurve(true, false, 300, 150, high, level, 22.0, 4).empty());
}

TEST(SpectrumPlot, StoredSpectraReadBackAsLevels) {
  SpectrumTable table(1024, 3);
  table(2 * 5, 1) = 1.0;  // averaged power 1.0 in bin 5
  table(2 * 6, 1) = 3.0;  // re 3, im 4: power 25
  table(2 * 6 + 1, 1) = 4.0;
  std::vector<double> freq, level;
  ASSERT_EQ(StoredSpectrumLevels(table, 1, 1024, true, freq, level), 512);
  EXPECT_NEAR(level[5], -48.16, 0.005);
  EXPECT_DOUBLE_EQ(freq[5], 5.0 / 1024.0);
  EXPECT_EQ(level[7], -kInf);
  ASSERT_EQ(StoredSpectrumLevels(table, 1, 1024, false, freq, level), 512);
  EXPECT_NEAR(level[6], 10.0 * std::log10(25.0) - (20.0 * std::log10(1024.0) - 12.0412), 1e-9);
  // The plain layout squares both parts: bin 5 holds re 1, im 0.
  EXPECT_NEAR(level[5], -48.16, 0.005);
  // Sizes or traces that do not fit the table fill nothing.
  EXPECT_EQ(StoredSpectrumLevels(table, 3, 1024, false, freq, level), 0);
  EXPECT_EQ(StoredSpectrumLevels(table, 0, 2048, false, freq, level), 0);
  EXPECT_EQ(StoredSpectrumLevels(table, 0, 1000, false, freq, level), 0);
  // Before the first transform N is 2: one bin, which draws nothing.
  ASSERT_EQ(StoredSpectrumLevels(table, 0, 2, false, freq, level), 1);
  EXPECT_TRUE(SpectrumCurve(false, false, 300, 150, freq, level, 48000, 1).empty());
}

// ---- Grid --------------------------------------------------------------------------------

TEST(SpectrumGrid, LevelStepFollowsTheHeight) {
  const struct {
    int64_t height;
    double step;
  } cases[] = {{300, 10}, {570, 10}, {571, 5}, {600, 5}, {1000, 5}, {1001, 2}, {1800, 2}, {1801, 1}};
  for (const auto& c : cases) EXPECT_EQ(SpectrumLevelStep(c.height), c.step) << c.height;
}

TEST(SpectrumGrid, LevelLinesAndLabels) {
  const SpectrumGrid grid = BuildSpectrumGrid(false, 48000, 543, 300);
  ASSERT_FALSE(grid.Layer.empty());
  EXPECT_EQ(grid.Layer.front().kind, PaintKind::kOutline);  // the frame first, under the lines
  EXPECT_EQ(grid.Layer.front().rect, (PixelRect{0, 0, 543, 300}));
  EXPECT_EQ(grid.Layer.front().colour, kSpectrumFrame);
  const auto lines = LevelLines(grid);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines.front(), (Line{0, 300, 543, 300, kSpectrumMajorLine}));  // -200 dB
  EXPECT_EQ(lines[10], (Line{0, 150, 543, 150, kSpectrumMajorLine}));      // -100 dB
  EXPECT_EQ(lines.back(), (Line{0, 0, 543, 0, kSpectrumMajorLine}));       // 0 dB
  ASSERT_EQ(Labels(Strips(grid).Level).size(), 19u);
  EXPECT_EQ(Labels(Strips(grid).Level).front(), (Label{5, 290, "-190", kSpectrumLabel}));
  EXPECT_EQ(Labels(Strips(grid).Level)[9], (Label{5, 155, "-100", kSpectrumLabel}));
  EXPECT_EQ(Labels(Strips(grid).Level).back().text, "-10");

  // Height 600: 5 dB lines, the odd ones minor and unlabelled; labels still every 10 dB.
  const SpectrumGrid tall = BuildSpectrumGrid(false, 48000, 543, 600);
  const auto tallLines = LevelLines(tall);
  ASSERT_EQ(tallLines.size(), 41u);
  EXPECT_EQ(tallLines[1], (Line{0, 585, 543, 585, kSpectrumMinorLine}));  // -195 dB
  EXPECT_EQ(tallLines[2].colour, kSpectrumMajorLine);
  EXPECT_EQ(Strips(tall).Level.size(), 19u);
  // Height 1801: 1 dB lines, 201 of them.
  EXPECT_EQ(LevelLines(BuildSpectrumGrid(false, 48000, 543, 1801)).size(), 201u);
}

TEST(SpectrumGrid, LinearFrequencyLines) {
  const SpectrumGrid grid = BuildSpectrumGrid(false, 48000, 543, 300);
  const auto lines = FrequencyLines(grid);
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(Labels(Strips(grid).Frequency).front().text, "1k");
  EXPECT_EQ(Labels(Strips(grid).Frequency).back(), (Label{537, 15, "24k", kSpectrumLabel}));
  EXPECT_EQ(lines.back(), (Line{543, 300, 543, 0, kSpectrumMajorLine}));
  EXPECT_EQ(lines.front().x1, static_cast<int64_t>(543.0 * 1000 / 24000));

  // Zoomed past 1600 pixels: 500 Hz steps in two colours.
  const SpectrumGrid wide = BuildSpectrumGrid(false, 48000, 2000, 300);
  const auto wideLines = FrequencyLines(wide);
  ASSERT_EQ(wideLines.size(), 48u);
  EXPECT_EQ(wideLines[0].colour, kSpectrumMinorLine);
  EXPECT_EQ(Labels(Strips(wide).Frequency)[0],
            (Label{static_cast<int64_t>(2000.0 * 500 / 24000) - 6, 15, "0.5k", kSpectrumMinorLabel}));
  EXPECT_EQ(wideLines[1].colour, kSpectrumMajorLine);
  EXPECT_EQ(Labels(Strips(wide).Frequency)[1].text, "1k");
  EXPECT_EQ(Labels(Strips(wide).Frequency)[1].colour, kSpectrumLabel);

  const SpectrumGrid fast = BuildSpectrumGrid(false, 3072000, 543, 300);
  const auto fastTexts = Texts(Strips(fast).Frequency);
  ASSERT_EQ(fastTexts.size(), 15u);
  EXPECT_EQ(fastTexts.front(), "100k");
  EXPECT_EQ(fastTexts.back(), "1500k");
}

TEST(SpectrumGrid, FrequencyStepTable) {
  const struct {
    double rate;
    double step;
  } cases[] = {
      {48000, 1000},     {63999, 1000},     {64000, 2000},      {128000, 5000},
      {256000, 10000},   {512000, 20000},   {1024000, 50000},   {2048000, 100000},
      {3072000, 100000}, {4096000, 200000}, {16383999, 200000}, {16384000, 500000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpectrumFrequencyStep(c.rate, 1600), c.step) << c.rate;
    EXPECT_EQ(SpectrumFrequencyStep(c.rate, 1601), c.step / 2) << c.rate;
  }
}

TEST(SpectrumGrid, LogarithmicDecades) {
  const SpectrumGrid grid = BuildSpectrumGrid(true, 48000, 543, 300);
  EXPECT_EQ(Texts(Strips(grid).Frequency),
            (std::vector<std::string>{"10", "20", "30", "50", "70", "100", "200", "300", "500", "700", "1k",
                                      "2k", "3k", "5k", "7k", "10k", "20k"}));
  const auto lines = FrequencyLines(grid);
  EXPECT_EQ(lines.size(), 29u);  // 10-90, 100-900, 1k-9k, 10k, 20k
  EXPECT_EQ(lines.front(), (Line{0, 300, 0, 0, kSpectrumMajorLine}));
  EXPECT_EQ(Labels(Strips(grid).Frequency).front().x, 0);  // moved in from -6
  for (const auto& line : lines) EXPECT_LT(line.x1, 543);
}

TEST(SpectrumGrid, CrowdedFrequencyLabelsThinAndStayInsideTheStrip) {
  const struct {
    bool logarithmic;
    double rate;
    int64_t width;
    std::vector<std::string> texts;
  } cases[] = {
      {false, 48000, 543, {"5k", "10k", "15k", "20k"}},
      {false, 48000, 1000, {"1k",  "2k",  "3k",  "4k",  "5k",  "6k",  "7k",  "8k",
                            "9k",  "10k", "11k", "12k", "13k", "14k", "15k", "16k",
                            "17k", "18k", "19k", "20k", "21k", "22k", "23k", "24k"}},
      {false, 3072000, 543, {"500k", "1000k", "1500k"}},
      // 700 would touch 1k; the last decade label moves in from the right edge.
      {true,
       48000,
       543,
       {"10", "20", "30", "50", "70", "100", "200", "300", "500", "1k", "2k", "3k", "5k", "7k", "10k",
        "20k"}},
      {true,
       3072000,
       543,
       {"10", "20", "30", "50", "100", "200", "500", "1k", "2k", "3k", "5k", "10k", "20k", "50k", "100k",
        "200k", "1000k"}},
  };
  for (const auto& c : cases) {
    const SpectrumGrid grid = BuildSpectrumGrid(c.logarithmic, c.rate, c.width, 300);
    const SpectrumStrips strips = Strips(grid, SevenPerCharacter);
    EXPECT_EQ(Texts(strips.Frequency), c.texts) << c.logarithmic << " " << c.rate << " " << c.width;
    int64_t end = -kAxisLabelGap;
    for (const auto& label : Labels(strips.Frequency)) {
      EXPECT_GE(label.x, end + kAxisLabelGap) << label.text;
      end = label.x + SevenPerCharacter(label.text).Width;
      EXPECT_LE(end, c.width) << label.text;
    }
  }
}

// A zoomed plot (3.072 MHz, five wheel notches: a layer of 693 x 325 over a plot area of 543 x 255)
// at offsets from one corner to the other: the strips hold the labels of the lines in sight, inside
// the part in sight (none cut at its edge) and apart.
TEST(SpectrumGrid, ZoomedStripsShowTheLabelsOfThePartInSight) {
  const SpectrumGrid grid = BuildSpectrumGrid(false, 3072000, 693, 325);
  const struct { int64_t x, y; } offsets[] = {{0, 0}, {-75, -35}, {-150, -70}, {-3, -67}};
  for (const auto& o : offsets) {
    const SpectrumStrips strips =
        PlaceSpectrumLabels(grid, {693, 325, o.x, o.y}, 543, 255, SevenPerCharacter);
    const std::string at = std::to_string(o.x) + "," + std::to_string(o.y);
    ASSERT_FALSE(strips.Frequency.empty()) << at;
    int64_t end = -kAxisLabelGap;
    for (const auto& label : Labels(strips.Frequency)) {
      EXPECT_GE(label.x, end + kAxisLabelGap) << at << " " << label.text;
      end = label.x + SevenPerCharacter(label.text).Width;
      EXPECT_LE(end, 543) << at << " " << label.text;
      // Its line is in sight: the label stands 6 left of it, or moved in at an edge.
      const auto named = std::find_if(grid.FrequencyLabels.begin(), grid.FrequencyLabels.end(),
                                      [&](const SpectrumLabel& l) { return l.Text.text == label.text; });
      ASSERT_NE(named, grid.FrequencyLabels.end());
      EXPECT_GE(named->Line + o.x, 0) << at << " " << label.text;
      EXPECT_LE(named->Line + o.x, 543) << at << " " << label.text;
    }
    ASSERT_FALSE(strips.Level.empty()) << at;
    int64_t bottom = -kAxisLabelGap;
    auto levels = Labels(strips.Level);
    std::sort(levels.begin(), levels.end(), [](const Label& a, const Label& b) { return a.y < b.y; });
    for (const auto& label : levels) {
      EXPECT_GE(label.y - 8, bottom + kAxisLabelGap) << at << " " << label.text;
      EXPECT_GE(label.y - 8, 0) << at << " " << label.text;
      EXPECT_LE(label.y, 255) << at << " " << label.text;
      EXPECT_LE(label.x + SevenPerCharacter(label.text).Width, kSpectrumStripSize) << at << " " << label.text;
      bottom = label.y;
    }
  }
  // At the far corner the first lines in sight are past 332k and -43 dB: the labels of the lines out
  // of sight are not pulled in at the edges.
  const SpectrumStrips corner = PlaceSpectrumLabels(grid, {693, 325, -150, -70}, 543, 255, SevenPerCharacter);
  EXPECT_EQ(Texts(corner.Frequency).front(), "400k");
  EXPECT_EQ(Texts(corner.Level).back(), "-50");  // the highest level in sight
  // Unzoomed, the level labels of a 255-pixel plot are all there, 12.75 pixels apart.
  EXPECT_EQ(Strips(BuildSpectrumGrid(false, 48000, 543, 255), SevenPerCharacter).Level.size(), 19u);
}

// ---- Zoom, pan, readouts -----------------------------------------------------------------

TEST(SpectrumView, ClampKeepsTheLayerOverThePlotArea) {
  // Canvas 588 x 300: plot area 543 x 255.
  const struct {
    int64_t offset, layer, clamped;
  } cases[] = {
      {-100, 643, -100},  // layer 100 wider: its right edge meets the plot area's
      {-150, 643, -100}, {5, 643, 0}, {-1, 543, 0}, {-20, 400, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ClampSpectrumOffset(c.offset, 588, c.layer), c.clamped) << c.offset;
  EXPECT_EQ(FitSpectrumView(588, 300), (SpectrumView{543, 255, 0, 0}));
  // A canvas smaller than its margins still gets a layer to draw into.
  EXPECT_EQ(FitSpectrumView(30, 40), (SpectrumView{1, 1, 0, 0}));
}

TEST(SpectrumView, ZoomRectangleExtendsRightAndDownFromThePress) {
  EXPECT_EQ(ZoomRectangleOutline(200, 150, 120, 100), (PlotRect{200, 150, 80, 50}));
  EXPECT_EQ(ZoomRectangleOutline(200, 150, 260, 190), (PlotRect{200, 150, 60, 40}));
}

TEST(SpectrumView, WheelZoomsAboutTheMouse) {
  const SpectrumView fit{543, 255, 0, 0};
  const auto in = WheelZoomSpectrum(fit, 131, 117, -120, 588, 300);
  ASSERT_TRUE(in);
  EXPECT_EQ(*in, (SpectrumView{570, 267, -5, -5}));  // 543 x 1.05, 100 - 100 x 1.05
  // Zooming out below the fit size snaps back to the plot area with zero offsets.
  const auto out = WheelZoomSpectrum(*in, 131, 117, 120, 588, 300);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, fit);
  EXPECT_EQ(*WheelZoomSpectrum(fit, 300, 200, 1, 588, 300), fit);
  EXPECT_FALSE(WheelZoomSpectrum(fit, 131, 117, 0, 588, 300));
  // The limit: a layer that would reach 16,000,000 pixels does not grow.
  EXPECT_FALSE(WheelZoomSpectrum({4000, 3630, -10, -10}, 131, 117, -1, 588, 300));
  EXPECT_TRUE(WheelZoomSpectrum({4000, 3620, -10, -10}, 131, 117, -1, 588, 300));
}

TEST(SpectrumView, RectangleZoom) {
  const SpectrumView fit{543, 255, 0, 0};
  // 100 x 50 pixels from (131, 117): factors 5.43 and 5.1, the press point to the top left.
  const auto zoomed = RectangleZoomSpectrum(fit, 543, 255, 131, 117, 231, 167, 588, 300);
  ASSERT_TRUE(zoomed);
  EXPECT_EQ(*zoomed, (SpectrumView{2948, 1300, -542, -509}));
  // Drawn the other way, the same extents and the same press point.
  EXPECT_EQ(*RectangleZoomSpectrum(fit, 543, 255, 131, 117, 31, 67, 588, 300), *zoomed);
  // A rectangle with no width or no height is ignored.
  EXPECT_FALSE(RectangleZoomSpectrum(fit, 543, 255, 131, 117, 131, 167, 588, 300));
  EXPECT_FALSE(RectangleZoomSpectrum(fit, 543, 255, 131, 117, 231, 117, 588, 300));
  // A tiny rectangle: both factors reduced so the layer stays below 16,000,000 pixels, and
  // still a zoom in on both axes.
  const auto deep = RectangleZoomSpectrum(fit, 543, 255, 131, 117, 132, 118, 588, 300);
  ASSERT_TRUE(deep);
  EXPECT_LE(deep->Width * deep->Height, 16000000);
  EXPECT_GT(deep->Width * deep->Height, 15000000);
  EXPECT_GT(deep->Width, 543);
  EXPECT_GT(deep->Height, 255);
}

TEST(SpectrumView, Readouts) {
  // Canvas 589 x 300: a 544 x 255 layer, 48000 Hz.
  EXPECT_EQ(SpectrumReadoutAt(29, 100, 589, 300, 544, 255, 0, 0, false, 48000), (SpectrumReadout{}));
  EXPECT_EQ(SpectrumReadoutAt(100, 14, 589, 300, 544, 255, 0, 0, false, 48000), (SpectrumReadout{}));
  EXPECT_EQ(SpectrumReadoutAt(575, 100, 589, 300, 544, 255, 0, 0, false, 48000), (SpectrumReadout{}));
  EXPECT_EQ(SpectrumReadoutAt(100, 271, 589, 300, 544, 255, 0, 0, false, 48000), (SpectrumReadout{}));
  EXPECT_FALSE(SpectrumReadoutAt(30, 100, 589, 300, 544, 255, 0, 0, false, 48000).Freq.empty());
  EXPECT_FALSE(SpectrumReadoutAt(574, 270, 589, 300, 544, 255, 0, 0, false, 48000).Level.empty());

  EXPECT_EQ(SpectrumReadoutAt(31 + 272, 17, 589, 300, 544, 255, 0, 0, false, 48000),
            (SpectrumReadout{"Freq :  12.000 kHz", "Level : .00 dB"}));
  // Panned: the same point of the layer reads the same.
  EXPECT_EQ(SpectrumReadoutAt(31 + 172, 100, 589, 300, 1088, 510, -100, -40, false, 48000).Freq,
            "Freq :  6.000 kHz");
  EXPECT_EQ(SpectrumReadoutAt(31, 17, 589, 300, 544, 255, 0, 0, true, 48000).Freq, "Freq :  10.000 Hz");
  EXPECT_EQ(SpectrumReadoutAt(31 + 544, 17, 590, 300, 544, 255, 0, 0, true, 48000).Freq,
            "Freq :  24.000 kHz");
  // The bottom edge of the layer reads -200 dB.
  EXPECT_EQ(SpectrumReadoutAt(100, 217, 589, 300, 544, 200, 0, 0, false, 48000).Level, "Level : -200.00 dB");
  EXPECT_EQ(SpectrumReadoutAt(100, 150, 589, 300, 544, 255, 0, -50, false, 48000).Level,
            "Level : -143.53 dB");
  // A logarithmic axis with no span reads a level but no frequency.
  EXPECT_EQ(SpectrumReadoutAt(100, 100, 589, 300, 544, 255, 0, 0, true, 20.0).Freq, "");
  EXPECT_EQ(SpectrumReadoutAt(100, 100, 589, 300, 544, 255, 0, 0, true, 0.0).Freq, "");
}

// ---- FFT size and time span --------------------------------------------------------------

TEST(SpectrumFFTSize, AutomaticAndFixedSizes) {
  const struct {
    const char* entry;
    int64_t samples;
    bool pcm;
    int64_t pdmMode;
    std::optional<int64_t> n;
  } cases[] = {
      {"Auto", 100000, true, 0, 16384},     // 65536 capped
      {"auto", 1000000, false, 0, 262144},  // raw PDM bits: 524288 capped
      {"AUTO", 1000000, false, 1, 16384},   // decimated PDM
      {"xAutoX", 3000, true, 0, 2048},
      {"Auto", 4096, true, 0, 4096},
      {"Auto", 2, true, 0, 2},
      {"Auto", 1, true, 0, std::nullopt},  // fewer than 2 samples: no spectrum
      {"Auto", 0, true, 0, std::nullopt},
      {"256", 10, true, 0, 256},
      {"16384", 10, true, 0, 16384},
      {"300", 10, true, 0, std::nullopt},
      {"", 10, true, 0, std::nullopt},
      {"1", 10, true, 0, std::nullopt},
      {"1048576", 10, false, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChosenFFTSize(c.entry, c.samples, c.pcm, c.pdmMode), c.n) << c.entry << " " << c.samples;
  }
}

TEST(SpectrumFFTSize, TimeSpansShorterThanTheSpectrumWindow) {
  const double duration = FFTDurationOf(16384, 48000);
  EXPECT_NEAR(duration, 0.3413, 1e-4);
  const auto spans = TimeSpanEntries(duration, true);
  EXPECT_EQ(spans,
            (std::vector<std::string>{"0.25", "0.5", "1", "2", "4", "8", "16", "32", "64", "128", "256"}));
  EXPECT_EQ(spans[static_cast<size_t>(TimeSpanSelection(static_cast<int64_t>(spans.size()), true, 0))], "4");
  const auto pdm = TimeSpanEntries(FFTDurationOf(1024, 3072000), false);
  EXPECT_EQ(pdm, (std::vector<std::string>{"0.0625", "0.125", "0.25"}));
  EXPECT_EQ(TimeSpanSelection(3, false, 0), 0);  // raw bits: the first
  EXPECT_EQ(TimeSpanSelection(3, false, 1), 2);  // decimated: the last of a short list
  EXPECT_EQ(TimeSpanSelection(5, true, 0), 4);
  // A spectrum window no longer than the base span (or none at all) offers the base span alone.
  EXPECT_EQ(TimeSpanEntries(FFTDurationOf(8, 48000), true), (std::vector<std::string>{"0.25"}));
  EXPECT_EQ(TimeSpanEntries(0, true), (std::vector<std::string>{"0.25"}));
  EXPECT_EQ(TimeSpanEntries(0, false), (std::vector<std::string>{"0.0625"}));
  EXPECT_EQ(TimeSpanSelection(1, true, 0), 0);
  EXPECT_EQ(TimeSpanSelection(0, true, 0), -1);
  // A rate of 0 counts as 48000 Hz.
  EXPECT_DOUBLE_EQ(FFTDurationOf(48000, 0.0), 1.0);
}

TEST(SpectrumFFTSize, AverageCaptionsCountUpToThirtyTwo) {
  // Each run with averaging on names the weight it used, then moves it on, up to 32.
  FFT fft;
  fft.ComputeWindow(16, "Qor");
  SpectrumState state;
  state.iNbrOfFFTPts = 16;
  state.fTracesFFT.Dimension(16, 1);
  state.flgDoAverage = 1;
  double rate = 48000;
  std::vector<std::string> captions;
  for (int run = 0; run < 34; ++run) {
    const SpectrumRun result = CalcAllFFT(
        fft, state, rate, 64, 1, 1, [](int64_t, int64_t index) { return index % 3 == 0 ? 0.25 : -0.1; },
        [](int, int64_t) {});
    captions.push_back(AverageCaption(true, result.AverageWeight));
  }
  EXPECT_EQ(captions.front(), "Average 1");
  EXPECT_EQ(captions[1], "Average 2");
  EXPECT_EQ(captions[31], "Average 32");
  EXPECT_EQ(captions.back(), "Average 32");
  EXPECT_EQ(AverageCaption(false, 0), "Average");
}

}  // namespace
}  // namespace corvalis
