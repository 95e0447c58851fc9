// Which labels of a plot axis are drawn, and where: every label keeps clear
// of its neighbours, of the marks drawn over its row and inside the room the
// axis has, that is the part of the canvas where it can be read. The window
// measures the texts in its font; the choice is made here, on plain numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvalis {

// One label as the axis would like to draw it: from Left, Width pixels wide
// (or from a top, that many high, on a vertical axis). Labels of a larger
// Weight matter more and are kept first. Anchor, when given, is the point of
// the axis the label names (its grid line or tick): a label whose point lies
// outside the room is left out rather than moved in.
struct AxisLabel {
  int64_t Left = 0;
  int64_t Width = 0;
  int Weight = 0;
  std::optional<int64_t> Anchor;
};

// A label that is drawn: its index among the labels given, and where it
// starts (its Left, moved inside the room where it stuck out).
struct KeptLabel {
  size_t Index = 0;
  int64_t Left = 0;
  bool operator==(const KeptLabel&) const = default;
};

// A stretch of the axis that another mark takes where the labels stand (a
// bracket drawn across their row), from Low up to High, High not included.
struct AxisMark {
  int64_t Low = 0;
  int64_t High = 0;
};

// Pixels kept free between two labels, and between a label and a mark.
inline constexpr int64_t kAxisLabelGap = 4;

// Where a label `width` wide that would start at `left` starts within
// [low, high]: moved in where it sticks out; nothing when it is wider than
// the room.
std::optional<int64_t> FitInRoom(int64_t left, int64_t width, int64_t low, int64_t high);

// The labels drawn within [low, high]: a label that sticks out is moved in
// (one wider than the room is left out), a label on a mark is moved off it to
// the nearer side that is clear (left out when neither is), and no two kept
// labels come closer than `gap` pixels. The labels are taken weight by weight, the largest
// first. When the labels of a weight, at their places, would touch each
// other, that weight and every smaller one are left out, so that a crowded
// axis thins out in even steps (every fifth label, every tenth) rather than
// here and there; otherwise the weight is kept but for its labels that would
// touch a weightier one, which are left out alone. Labels of the largest
// weight that crowd each other are kept from the left, each one clear of the
// one before. Whether a weight crowds is judged at the labels' own places;
// a label moved off a mark that then touches a kept one is left out alone.
// In the order of the labels given.
std::vector<KeptLabel> PlaceAxisLabels(std::span<const AxisLabel> labels, int64_t low, int64_t high,
                                       int64_t gap = kAxisLabelGap, std::span<const AxisMark> marks = {});

// The size of a label's text as drawn: its advance width, and the rows its
// ink takes above the baseline (Ascent) and below it (Descent).
struct LabelSize {
  int64_t Width = 0;
  int64_t Ascent = 0;
  int64_t Descent = 0;
};
using LabelMeasure = std::function<LabelSize(const std::string&)>;

// A label as its plot would draw it: Text from X on baseline Y, of Weight,
// naming the point Anchor of its axis (an x on a horizontal axis, a y on a
// vertical one) when given.
struct AxisText {
  std::string Text;
  int64_t X = 0;
  int64_t Y = 0;
  int Weight = 0;
  std::optional<int64_t> Anchor;
};

// A label that is drawn: its index among the labels given, its text and its
// pen point (X, baseline Y).
struct PlacedText {
  size_t Index = 0;
  std::string Text;
  int64_t X = 0;
  int64_t Y = 0;
  bool operator==(const PlacedText&) const = default;
};

// The labels of a horizontal axis, on their baselines, kept as
// PlaceAxisLabels keeps them over their advance widths within [low, high]
// and clear of `marks`. No measure: every text has no size.
std::vector<PlacedText> PlaceAxisRow(std::span<const AxisText> labels, const LabelMeasure& measure,
                                     int64_t low, int64_t high, std::span<const AxisMark> marks = {});

// The labels of a vertical axis in the margin [left, right] beside a plot:
// across, each is moved into the margin where it sticks out and left out when
// it is wider than the margin; along the axis, their ink rows are kept as
// PlaceAxisLabels keeps them within the rows [top, bottom].
std::vector<PlacedText> PlaceAxisColumn(std::span<const AxisText> labels, const LabelMeasure& measure,
                                        int64_t left, int64_t right, int64_t top, int64_t bottom);

// Weight of the label on the k-th multiple of an axis step, thinning in
// 1-5-10 steps: 0 for most, 1 on multiples of 5, 2 on multiples of 10, 3 on
// multiples of 50, 4 on 100, and so on; k = 0 outweighs them all.
int AxisStepWeight(int64_t k);

// Weight of the origin label k = 0, and of a label that must stand whenever
// there is room for it (the end of an axis that names its length).
inline constexpr int kAxisOriginWeight = 40;
inline constexpr int kAxisEndWeight = 41;

}  // namespace corvalis
