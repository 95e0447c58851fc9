// The bit-usage and peak-level plot of a PCM stream: per channel row the 32
// bits of the left-justified sample word that were ever set, the peak level in
// dBFs, and on a wide canvas a bar chart of the peak levels.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/libraries/paint_op.h"
#include "core/streamview/axis_labels.h"

namespace corvalis {

// Colours (0xRRGGBB).
inline constexpr uint32_t kBitUsageBackground = 0xE7E7E7;
inline constexpr uint32_t kBitUsageBandEven = 0xE6D9E6;
inline constexpr uint32_t kBitUsageBandOdd = 0xD9E6E6;
inline constexpr uint32_t kBitUsageText = 0x000000;
inline constexpr uint32_t kBitUsageBitSet = 0x00FF00;
inline constexpr uint32_t kBitUsageBitClear = 0xD0D0D0;
inline constexpr uint32_t kBitUsageCellOutline = 0x707070;
inline constexpr uint32_t kBitUsageGrey = 0xA0A0A0;

// Pixels per bit column.
inline constexpr int64_t kBitUsagePitch = 15;
// The peak chart is drawn only on a canvas wider than this.
inline constexpr int64_t kBitUsageChartMinWidth = 668;

// What the plot shows of one stream. The channel mask and count are the viewed stream's own;
// usage and peak are indexed by trace (the t-th carried channel), colours by channel.
struct BitUsageInput {
  uint8_t PortEnable = 0;
  int64_t ChannelCount = 0;
  std::span<const uint32_t> Usage;  // iSampleBitUsage
  std::span<const double> Peak;     // fValMax, 1.0 = full scale
  std::array<uint32_t, 8> Colours{};
};

// Peak level in dBFs of a peak magnitude: 20 log10(peak). Minus infinity for a silent channel.
double PeakLevel(double peak);

// The level text of a row: the level with three decimals in the pattern "-#.000" (0.5 ->
// "-6.021", 1.2 -> "1.584"), "-inf" for a silent channel.
std::string PeakLevelText(double peak);

// The chart's floor: the lowest finite level of traces 0 to channels - 1, at most 0 and at least
// -200 dB, down to a multiple of 10 dB.
double PeakChartFloor(std::span<const double> peak, int64_t channels);

// Pixels of 10 dB on the scale and the scale step chosen by them: 10 below 100 pixels, 5 below
// 200, 2 below 300, 1 from 300.
int64_t PeakScaleStep(int64_t chartWidth, double floor);

// The whole plot for a canvas of width x height pixels, in drawing order; texts in the plain
// default font. Of the chart's scale labels, measured by `measure`, those that keep clear of each
// other and inside the canvas are drawn (PlaceAxisRow): where they crowd, every fifth and tenth
// step stays, and 0 dB always; with no measure every label is drawn.
PaintList BuildBitUsagePlot(const BitUsageInput& input, int64_t width, int64_t height,
                            const LabelMeasure& measure = {});

}  // namespace corvalis
