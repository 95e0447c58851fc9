#include "core/streamview/bit_usage_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvalis {
namespace {

using Kind = PaintKind;

struct Plot {
  std::vector<uint32_t> usage = std::vector<uint32_t>(9, 0);
  std::vector<double> peak = std::vector<double>(9, 0.0);
  BitUsageInput input;

  Plot(uint8_t mask, int64_t channels) {
    input.PortEnable = mask;
    input.ChannelCount = channels;
    for (int c = 0; c < 8; ++c)
      input.Colours[static_cast<size_t>(c)] = 0x100000u * static_cast<uint32_t>(c + 1);
  }
  PaintList Draw(int64_t width, int64_t height = 160) {
    input.Usage = usage;
    input.Peak = peak;
    return BuildBitUsagePlot(input, width, height);
  }
};

PaintList OfKind(const PaintList& items, Kind kind) {
  PaintList out;
  for (const auto& item : items) {
    if (item.kind == kind) out.push_back(item);
  }
  return out;
}

// The fill of the cell of row k, column m (bit 31 - m), or nullptr for an unfilled cell.
const PaintOp* CellFill(const PaintList& items, int64_t k, int64_t m) {
  const int64_t R = (160 - 40) / 8;
  for (const auto& item : items) {
    if (item.kind == Kind::kFill && item.rect.left == 36 + m * 15 && item.rect.top == 35 + k * R &&
        item.rect.width == 12)
      return &item;
  }
  return nullptr;
}

const PaintOp* TextAt(const PaintList& items, int64_t x, int64_t y) {
  for (const auto& item : items) {
    if (item.kind == Kind::kText && item.x1 == x && item.y1 == y) return &item;
  }
  return nullptr;
}

TEST(BitUsagePlot, HeaderAndBands) {
  Plot plot(0x01, 1);
  const auto items = plot.Draw(588);
  const struct {
    const char* text;
    int64_t x, y;
  } header[] = {{"MSB", 37, 15}, {"31", 37, 30},   {"24", 140, 30},         {"23", 157, 30},
                {"16", 260, 30}, {"15", 277, 30},  {"8", 384, 30},          {"7", 399, 30},
                {"0", 505, 30},  {"LSB", 492, 15}, {"Peak Level", 522, 15}, {"(dBFs)", 532, 28}};
  for (const auto& h : header) {
    const PaintOp* text = TextAt(items, h.x, h.y);
    ASSERT_NE(text, nullptr) << h.text;
    EXPECT_EQ(text->text, h.text);
  }
  const auto fills = OfKind(items, Kind::kFill);
  ASSERT_GE(fills.size(), 5u);
  EXPECT_EQ(fills[0].colour, kBitUsageBackground);
  EXPECT_EQ(fills[0].rect, (PixelRect{0, 0, 588, 160}));
  for (int b = 0; b < 4; ++b) {
    const PaintOp& band = fills[static_cast<size_t>(b + 1)];
    EXPECT_EQ(band.rect, (PixelRect{35 + 120 * b, 5, 120, 150}));
    EXPECT_EQ(band.colour, b % 2 == 0 ? kBitUsageBandEven : kBitUsageBandOdd);
  }
}

TEST(BitUsagePlot, TwentyFourBitStreamLeavesTheLowByteGrey) {
  Plot plot(0x01, 1);
  plot.usage[0] = 0x80000000u | 0x00123400u;  // a negative word and a few middle bits, 24-bit words
  plot.peak[0] = 0.5;
  const auto items = plot.Draw(588);
  ASSERT_NE(CellFill(items, 0, 0), nullptr);
  EXPECT_EQ(CellFill(items, 0, 0)->colour, kBitUsageBitSet);  // bit 31
  EXPECT_EQ(CellFill(items, 0, 1)->colour, kBitUsageBitClear);
  for (int64_t m = 24; m < 32; ++m) EXPECT_EQ(CellFill(items, 0, m)->colour, kBitUsageBitClear) << m;
  EXPECT_EQ(CellFill(items, 0, 31 - 10)->colour, kBitUsageBitSet);  // bit 10 of 0x1234 << 8
}

TEST(BitUsagePlot, ChannelsNotCarriedReadNotAvailable) {
  // Channels 0 and 2: row "Ch 3" shows trace 1.
  Plot plot(0x05, 2);
  plot.usage = {0xFFFF0000u, 0x0000FF00u, 0, 0, 0, 0, 0, 0, 0};
  plot.peak = {0.5, 0.25, 0, 0, 0, 0, 0, 0, 0};
  const auto items = plot.Draw(695);
  const int64_t R = 15;
  for (int64_t k = 0; k < 8; ++k) {
    const bool carried = k == 0 || k == 2;
    const PaintOp* name = TextAt(items, 5, (k + 1) * R + 30);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, "Ch " + std::to_string(k + 1));
    EXPECT_EQ(name->colour, carried ? kBitUsageText : kBitUsageGrey);
    const PaintOp* level = TextAt(items, 528, (k + 1) * R + 30);
    ASSERT_NE(level, nullptr);
    if (!carried) {
      EXPECT_EQ(level->text, "n/a") << k;
      EXPECT_EQ(CellFill(items, k, 0), nullptr) << k;
    }
  }
  EXPECT_EQ(TextAt(items, 528, 1 * R + 30)->text, "-6.021");
  EXPECT_EQ(TextAt(items, 528, 3 * R + 30)->text, "-12.041");
  EXPECT_EQ(CellFill(items, 2, 31 - 8)->colour, kBitUsageBitSet);
  EXPECT_EQ(CellFill(items, 2, 0)->colour, kBitUsageBitClear);
  // Its bar in channel 2's colour on row 2.
  bool bar = false;
  for (const auto& item : OfKind(items, Kind::kFill)) {
    if (item.rect.left == 585 && item.rect.top == 35 + 2 * R) {
      bar = true;
      EXPECT_EQ(item.colour, 0x300000u);
      EXPECT_EQ(item.rect.width, 39);
    }
  }
  EXPECT_TRUE(bar);
}

struct Chart {
  std::vector<int64_t> lines;
  std::vector<std::string> labels;
  std::vector<int64_t> bars;
};

Chart ChartOf(const PaintList& items) {
  Chart chart;
  for (const auto& item : items) {
    if (item.kind == Kind::kLine) chart.lines.push_back(item.x1);
    if (item.kind == Kind::kText && item.y1 == 30 && item.x1 >= 580) chart.labels.push_back(item.text);
    if (item.kind == Kind::kFill && item.rect.left == 585) chart.bars.push_back(item.rect.width);
  }
  return chart;
}

TEST(BitUsagePlot, PeakChartScaleAndBars) {
  Plot plot(0x03, 2);
  plot.peak[0] = 0.5;
  plot.peak[1] = 0.25;
  EXPECT_EQ(PeakChartFloor(plot.peak, 2), -20.0);

  const Chart narrow = ChartOf(plot.Draw(695));  // chart 100 wide
  EXPECT_EQ(PeakScaleStep(100, -20), 10);
  EXPECT_EQ(narrow.lines, (std::vector<int64_t>{585, 635, 685}));
  EXPECT_EQ(narrow.labels, (std::vector<std::string>{"-20", "-10", "0"}));
  EXPECT_EQ(narrow.bars, (std::vector<int64_t>{69, 39}));

  const Chart wide = ChartOf(plot.Draw(995));  // chart 400 wide
  EXPECT_EQ(PeakScaleStep(400, -20), 2);
  ASSERT_EQ(wide.lines.size(), 11u);
  for (size_t i = 0; i < wide.lines.size(); ++i) EXPECT_EQ(wide.lines[i], 585 + 40 * static_cast<int64_t>(i));
  EXPECT_EQ(wide.bars, (std::vector<int64_t>{279, 159}));

  const struct {
    int64_t tenDb;
    int64_t step;
  } steps[] = {{99, 10}, {100, 5}, {199, 5}, {200, 2}, {299, 2}, {300, 1}};
  for (const auto& s : steps) EXPECT_EQ(PeakScaleStep(s.tenDb * 2, -20), s.step) << s.tenDb;
}

// The scale labels of a deep chart thin out where they would crowd and stay inside the canvas.
TEST(BitUsagePlot, CrowdedScaleLabelsThinOut) {
  Plot plot(0x01, 1);
  plot.peak[0] = 1.2e-7;  // -138 dB, floor -140: 14 steps of 10 dB over 400 pixels, labels 28 wide
  plot.input.Usage = plot.usage;
  plot.input.Peak = plot.peak;
  const auto measure = [](const std::string& text) {
    return LabelSize{7 * static_cast<int64_t>(text.size()), 9, 0};
  };
  const Chart all = ChartOf(BuildBitUsagePlot(plot.input, 995, 160));
  EXPECT_EQ(all.labels.size(), 15u);  // unmeasured: every one
  const Chart thinned = ChartOf(BuildBitUsagePlot(plot.input, 995, 160, measure));
  EXPECT_EQ(thinned.lines.size(), 15u);
  EXPECT_EQ(thinned.labels, (std::vector<std::string>{"-100", "-50", "0"}));
  // Far apart, every label stays, the 0 at the chart's right end inside the canvas.
  plot.peak[0] = 0.25;
  plot.input.Peak = plot.peak;
  const Chart wide = ChartOf(BuildBitUsagePlot(plot.input, 995, 160, measure));
  EXPECT_EQ(wide.labels.size(), wide.lines.size());
}

TEST(BitUsagePlot, NoChartUpTo668Pixels) {
  Plot plot(0x03, 2);
  plot.peak[0] = 0.5;
  plot.peak[1] = 0.25;
  for (int64_t width : {588, 668}) {
    const auto items = plot.Draw(width);
    EXPECT_TRUE(OfKind(items, Kind::kLine).empty());
    for (const auto& item : items) EXPECT_LT(std::max(item.x1, item.rect.left), 585) << width;
  }
  const auto items = plot.Draw(669);
  const auto outlines = OfKind(items, Kind::kOutline);
  ASSERT_FALSE(outlines.empty());
  EXPECT_EQ(outlines.back().rect, (PixelRect{585, 32, 669 - 595 + 1, 160 - 37}));
  // Channel 7 not carried: the frame keeps the grey of its cells.
  EXPECT_EQ(outlines.back().colour, kBitUsageGrey);
}

TEST(BitUsagePlot, LevelsAboveFullScaleAndSilentChannels) {
  EXPECT_EQ(PeakLevelText(1.2), "1.584");
  EXPECT_EQ(PeakLevelText(0.5), "-6.021");
  EXPECT_EQ(PeakLevelText(0.0), "-inf");
  EXPECT_EQ(PeakLevelText(1.0), ".000");

  // A silent channel reads -inf, takes no part in the floor and gets no bar.
  Plot silent(0x03, 2);
  silent.peak[0] = 0.5;
  silent.peak[1] = 0.0;
  EXPECT_EQ(PeakChartFloor(silent.peak, 2), -10.0);
  const Chart chart = ChartOf(silent.Draw(695));
  EXPECT_EQ(chart.lines, (std::vector<int64_t>{585, 635, 685}));  // 100 pixels per 10 dB: 5 dB steps
  EXPECT_EQ(chart.bars.size(), 1u);

  // A level far below -200 dB: the floor stops at -200 and the scale loop ends.
  Plot quiet(0x01, 1);
  quiet.peak[0] = 1e-30;
  EXPECT_EQ(PeakChartFloor(quiet.peak, 1), -200.0);
  const Chart low = ChartOf(quiet.Draw(995));
  EXPECT_EQ(low.lines.size(), 21u);
  EXPECT_TRUE(low.bars.empty());

  // Every channel at or above full scale: floor 0, the chart frame only.
  Plot loud(0x81, 2);
  loud.peak[0] = 1.2;
  loud.peak[1] = 1.0;
  EXPECT_EQ(PeakChartFloor(loud.peak, 2), 0.0);
  const auto items = loud.Draw(995);
  const Chart none = ChartOf(items);
  EXPECT_TRUE(none.lines.empty());
  EXPECT_TRUE(none.bars.empty());
  EXPECT_EQ(OfKind(items, Kind::kOutline).back().rect.left, 585);
  EXPECT_EQ(OfKind(items, Kind::kOutline).back().colour, kBitUsageCellOutline);  // channel 7 carried

  // A peak of 1.2 beside a quieter channel runs past the chart's right edge.
  Plot over(0x03, 2);
  over.peak[0] = 1.2;
  over.peak[1] = 0.25;
  const Chart past = ChartOf(over.Draw(695));
  ASSERT_EQ(past.bars.size(), 2u);
  EXPECT_GT(past.bars[0], 100);
}

}  // namespace
}  // namespace corvalis
