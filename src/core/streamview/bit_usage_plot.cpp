/*
 * Turns per-channel bit usage and peak values into a list of paint operations: a grid of 32 bit
 * cells for each of eight ports, with a peak text beside each row and, where the canvas is wide
 * enough, a bar chart of the peaks in decibels. The chart's floor is derived from the peaks first,
 * and bar lengths, scale step and label places all follow from it. Nothing is drawn here; later
 * items in the list lie over earlier ones.
 */
#include "core/streamview/bit_usage_plot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/streamview/axis_labels.h"
#include "core/streamview/number_pattern.h"

namespace corvalis {
namespace {

// A trace outside the span reads as 0.0, which PeakLevel turns into minus infinity, so the chart
// treats it as silent.
double PeakOf(std::span<const double> peak, int64_t trace) {
  return trace >= 0 && trace < static_cast<int64_t>(peak.size()) ? peak[static_cast<size_t>(trace)] : 0.0;
}

}  // namespace

// Decibels relative to a full scale of 1.0: 0.5 gives about -6.02, and 0 gives minus infinity,
// which callers must filter before doing arithmetic.
double PeakLevel(double peak) {
  return 20.0 * std::log(peak) / std::log(10.0);
}

std::string PeakLevelText(double peak) {
  return ReadoutNumber(PeakLevel(peak), 3);
}

// Starting from 0 keeps peaks above full scale from raising the floor. The result is a multiple of
// 10 between -200 and 0: a lowest level of -43.2 gives -50.
double PeakChartFloor(std::span<const double> peak, int64_t channels) {
  double lowest = 0.0;
  for (int64_t q = 0; q < channels; ++q) {
    const double level = PeakLevel(PeakOf(peak, q));
    if (std::isfinite(level)) lowest = std::min(lowest, level);
  }
  lowest = std::max(lowest, -200.0);
  return std::floor(lowest / 10.0) * 10.0;
}

// Picks the step from the pixels that 10 dB take: width 600 over a floor of -50 gives 120, hence
// 5. Each possible step divides 10, so a scale starting at the floor lands exactly on 0.
int64_t PeakScaleStep(int64_t chartWidth, double floor) {
  if (!(floor < 0.0)) return 10;
  const int64_t tenDb = static_cast<int64_t>(static_cast<double>(chartWidth) / (-floor / 10.0));
  if (tenDb < 100) return 10;
  if (tenDb <= 199) return 5;
  if (tenDb <= 299) return 2;
  return 1;
}

PaintList BuildBitUsagePlot(const BitUsageInput& input, int64_t width, int64_t height,
                            const LabelMeasure& measure) {
  constexpr int64_t P = kBitUsagePitch;
  const int64_t R = (height - 40) / 8;
  PaintList items;
  items.push_back(ShapeOp(PaintKind::kFill, kBitUsageBackground, {0, 0, width, height}));
  for (int64_t b = 0; b < 4; ++b) {
    items.push_back(ShapeOp(PaintKind::kFill, b % 2 == 0 ? kBitUsageBandEven : kBitUsageBandOdd,
                            {35 + 8 * P * b, 5, 8 * P, height - 10}));
  }
  const struct {
    const char* text;
    int64_t x, y;
  } header[] = {
      {"MSB", 37, 15},
      {"31", 37, 30},
      {"24", 8 * P + 20, 30},
      {"23", 8 * P + 37, 30},
      {"16", 16 * P + 20, 30},
      {"15", 16 * P + 37, 30},
      {"8", 24 * P + 24, 30},
      {"7", 24 * P + 39, 30},
      {"0", 32 * P + 25, 30},
      {"LSB", 32 * P + 12, 15},
      {"Peak Level", 32 * P + 42, 15},
      {"(dBFs)", 32 * P + 52, 28},
  };
  for (const auto& h : header) items.push_back(TextOp(kBitUsageText, h.x, h.y, h.text));

  uint32_t pen = kBitUsageText;
  // Usage and Peak are packed by enabled port, while rows and Colours go by port number: with
  // PortEnable 5, port 2 reads trace 1.
  int64_t trace = 0;
  for (int64_t k = 0; k < 8; ++k) {
    const bool carried = ((input.PortEnable >> k) & 1) != 0;
    uint32_t usage = 0;
    double peak = 0.0;
    if (carried) {
      pen = kBitUsageText;
      if (trace < static_cast<int64_t>(input.Usage.size())) usage = input.Usage[static_cast<size_t>(trace)];
      peak = PeakOf(input.Peak, trace);
      ++trace;
    } else {
      pen = kBitUsageGrey;
    }
    items.push_back(TextOp(pen, 5, (k + 1) * R + 30, "Ch " + std::to_string(k + 1)));
    items.push_back(TextOp(pen, 32 * P + 48, (k + 1) * R + 30, carried ? PeakLevelText(peak) : "n/a"));
    for (int64_t m = 0; m < 32; ++m) {
      const int64_t x = 36 + m * P;
      const int64_t y = 35 + k * R;
      if (carried) {
        // The leftmost cell, m = 0, shows bit 31.
        const bool set = ((usage >> (31 - m)) & 1u) != 0;
        items.push_back(
            ShapeOp(PaintKind::kFill, set ? kBitUsageBitSet : kBitUsageBitClear, {x, y, P - 3, R - 3}));
        pen = kBitUsageCellOutline;
      }
      items.push_back(ShapeOp(PaintKind::kOutline, pen, {x, y, P - 3, R - 3}));
    }
  }

  if (width <= kBitUsageChartMinWidth) return items;
  const int64_t x0 = 32 * P + 105;
  const int64_t y0 = 32;
  const int64_t cw = width - 10 - x0;
  const int64_t ch = height - 5 - y0;
  // The frame keeps the pen of the last cell drawn.
  items.push_back(ShapeOp(PaintKind::kOutline, pen, {x0, y0, cw + 1, ch}));
  const double floor = PeakChartFloor(input.Peak, input.ChannelCount);
  // Every channel at or above full scale (or none): the scale has no span, the frame stays empty.
  if (!(floor < 0.0)) return items;

  // Counted afresh, in step with the grid's pass, so that bar and row show the same trace.
  trace = 0;
  for (int64_t i = 0; i < 8; ++i) {
    if (((input.PortEnable >> i) & 1) == 0) continue;
    const double level = PeakLevel(PeakOf(input.Peak, trace));
    ++trace;
    if (!std::isfinite(level)) continue;  // a silent channel has no bar
    const double length = static_cast<double>(cw) * (level - floor) / -floor;
    // Also drops levels below a floor that was held at -200, whose length is negative.
    if (!(length >= 1.0)) continue;
    items.push_back(ShapeOp(PaintKind::kFill, input.Colours[static_cast<size_t>(i)],
                            {x0, 35 + i * R, static_cast<int64_t>(std::min(length, 1e9)), R - 3}));
  }
  const int64_t step = PeakScaleStep(cw, floor);
  const double pixelsPerDb = static_cast<double>(cw) / -floor;
  std::vector<AxisText> scale;
  for (double v = floor; v <= 0.0; v += static_cast<double>(step)) {
    const int64_t x = static_cast<int64_t>(static_cast<double>(x0) + (v - floor) * pixelsPerDb);
    items.push_back(LineOp(kBitUsageGrey, x, y0, x, y0 + ch));
    // With step 5, -50 is multiple -10 and gets weight 2, -25 gets weight 1, and 0 the origin
    // weight, so crowded labels thin out evenly.
    scale.push_back(
        {LabelNumber(v), x - 5, y0 - 2, AxisStepWeight(std::llround(v / static_cast<double>(step))), x});
  }
  // The scale's labels over the chart, from where its first one stands to the canvas's edge.
  for (const PlacedText& label : PlaceAxisRow(scale, measure, x0 - 5, width))
    items.push_back(TextOp(kBitUsageGrey, label.X, label.Y, label.Text));
  return items;
}

}  // namespace corvalis
