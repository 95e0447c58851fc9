// Which labels of a plot axis are drawn, and where: every label keeps clear
// of its neighbours and inside the room the axis has. The window measures the
// texts in its font; the choice is made here, on plain numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvalis {

// One label as the axis would like to draw it: from Left, Width pixels wide
// (or from a top, that many high, on a vertical axis). Labels of a larger
// Weight matter more and are kept first.
struct AxisLabel {
  int64_t Left = 0;
  int64_t Width = 0;
  int Weight = 0;
};

// A label that is drawn: its index among the labels given, and where it
// starts (its Left, moved inside the room where it stuck out).
struct KeptLabel {
  size_t Index = 0;
  int64_t Left = 0;
  bool operator==(const KeptLabel&) const = default;
};

// Pixels kept free between two labels.
inline constexpr int64_t kAxisLabelGap = 4;

// The labels drawn within [low, high]: a label that sticks out is moved in
// (one wider than the room is left out), and no two kept labels come closer
// than `gap` pixels. The labels are taken weight by weight, the largest
// first. When the labels of a weight, at their places, would touch each
// other, that weight and every smaller one are left out, so that a crowded
// axis thins out in even steps (every fifth label, every tenth) rather than
// here and there; otherwise the weight is kept but for its labels that would
// touch a weightier one, which are left out alone. Labels of the largest
// weight that crowd each other are kept from the left, each one clear of the
// one before. In the order of the labels given.
std::vector<KeptLabel> PlaceAxisLabels(std::span<const AxisLabel> labels, int64_t low, int64_t high,
                                       int64_t gap = kAxisLabelGap);

// Weight of the label on the k-th multiple of an axis step, thinning in
// 1-5-10 steps: 0 for most, 1 on multiples of 5, 2 on multiples of 10, 3 on
// multiples of 50, 4 on 100, and so on; k = 0 outweighs them all.
int AxisStepWeight(int64_t k);

// Weight of the origin label k = 0, and of a label that must stand whenever
// there is room for it (the end of an axis that names its length).
inline constexpr int kAxisOriginWeight = 40;
inline constexpr int kAxisEndWeight = 41;

}  // namespace corvalis
