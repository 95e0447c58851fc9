#include "core/streamview/axis_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalis {
namespace {

// A label with no point named.
AxisLabel L(int64_t left, int64_t width, int weight) {
  return {left, width, weight, std::nullopt};
}

// Labels every `spacing` pixels from x = `first`, each `width` wide, weighted as the k-th step.
std::vector<AxisLabel> Steps(int64_t count, int64_t first, int64_t spacing, int64_t width) {
  std::vector<AxisLabel> labels;
  for (int64_t k = 1; k <= count; ++k)
    labels.push_back(L(first + (k - 1) * spacing, width, AxisStepWeight(k)));
  return labels;
}

std::vector<size_t> Indices(const std::vector<KeptLabel>& kept) {
  std::vector<size_t> out;
  for (const KeptLabel& k : kept) out.push_back(k.Index);
  return out;
}

TEST(AxisLabels, StepWeightsThinInOneFiveTenSteps) {
  const struct {
    int64_t k;
    int weight;
  } cases[] = {{1, 0},
               {2, 0},
               {5, 1},
               {15, 1},
               {10, 2},
               {30, 2},
               {50, 3},
               {150, 3},
               {100, 4},
               {500, 5},
               {1000, 6},
               {-20, 2},
               {0, kAxisOriginWeight}};
  for (const auto& c : cases) EXPECT_EQ(AxisStepWeight(c.k), c.weight) << c.k;
}

TEST(AxisLabels, KeptLabelsByTable) {
  const struct {
    const char* name;
    std::vector<AxisLabel> labels;
    int64_t low, high;
    std::vector<KeptLabel> kept;
  } cases[] = {
      {"room for all", Steps(4, 10, 30, 20), 0, 200, {{0, 10}, {1, 40}, {2, 70}, {3, 100}}},
      {"none", {}, 0, 100, {}},
      // 20 wide every 22 pixels: the 4-pixel gap fails; every fifth label is kept.
      {"crowded thins to the fifths", Steps(12, 10, 22, 20), 0, 400, {{4, 98}, {9, 208}}},
      {"gap counts", {L(0, 20, 0), L(20, 20, 0)}, 0, 100, {{0, 0}}},
      {"exactly the gap apart", {L(0, 20, 0), L(24, 20, 0)}, 0, 100, {{0, 0}, {1, 24}}},
      // Out at either end: moved in; wider than the room: left out.
      {"moved inside", {L(-6, 20, 1), L(90, 20, 1)}, 0, 100, {{0, 0}, {1, 80}}},
      {"wider than the room", {L(0, 120, 5), L(10, 10, 0)}, 0, 100, {{1, 10}}},
      // A label that hits a weightier one goes alone; its weight stays while its labels keep apart.
      {"alone against a weightier one",
       {L(0, 30, 2), L(20, 10, 0), L(60, 10, 0), L(80, 10, 0)},
       0,
       200,
       {{0, 0}, {2, 60}, {3, 80}}},
      // The weightiest labels crowd each other: kept from the left, each clear of the last.
      {"weightiest from the left",
       {L(0, 20, 3), L(10, 20, 3), L(30, 20, 3), L(50, 5, 0)},
       0,
       200,
       {{0, 0}, {2, 30}}},
      // A smaller weight that crowds leaves out every smaller one, even those with room.
      {"a crowding weight stops the smaller ones",
       {L(0, 10, 2), L(100, 10, 1), L(105, 10, 1), L(50, 10, 0)},
       0,
       200,
       {{0, 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceAxisLabels(c.labels, c.low, c.high), c.kept) << c.name;
  }
}

TEST(AxisLabels, MarksAndAnchorsByTable) {
  const struct {
    const char* name;
    std::vector<AxisLabel> labels;
    std::vector<AxisMark> marks;
    std::vector<KeptLabel> kept;
  } cases[] = {
      {"clear of the mark", {L(10, 10, 0)}, {{30, 32}}, {{0, 10}}},
      // A label on a mark moves to the nearer side, the gap away.
      {"moved left off a mark", {L(35, 8, 40)}, {{37, 44}}, {{0, 25}}},
      {"moved right off a mark", {L(42, 8, 0)}, {{37, 44}}, {{0, 48}}},
      // No room on the right: left, even when farther.
      {"moved left at the room's end", {L(90, 10, 41)}, {{92, 95}}, {{0, 78}}},
      // Between two marks too close for it: left of both or right of both, whichever is nearer (the
      // left one of two as near).
      {"past two marks", {L(42, 10, 0)}, {{38, 40}, {50, 52}}, {{0, 56}}},
      {"as near either side", {L(40, 10, 0)}, {{38, 40}, {50, 52}}, {{0, 24}}},
      // Moved off a mark onto a kept label: left out alone, its weight stays.
      {"moved onto a kept label", {L(0, 12, 2), L(20, 10, 0), L(60, 10, 0)}, {{28, 30}}, {{0, 0}, {2, 60}}},
      {"no side has room", {L(0, 90, 0)}, {{45, 46}}, {}},
      // A label whose point lies outside the room is left out, not moved in; one whose point is
      // inside but whose text sticks out is moved in.
      {"anchor outside the room", {{-30, 20, 4, -24}, {95, 20, 4, 101}}, {}, {}},
      {"anchor inside the room", {{-6, 20, 4, 0}, {94, 20, 4, 100}}, {}, {{0, 0}, {1, 80}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceAxisLabels(c.labels, 0, 100, kAxisLabelGap, c.marks), c.kept) << c.name;
  }
  EXPECT_EQ(FitInRoom(-3, 10, 0, 100), 0);
  EXPECT_EQ(FitInRoom(95, 10, 0, 100), 90);
  EXPECT_EQ(FitInRoom(5, 101, 0, 100), std::nullopt);
}

// Seven pixels a character, ink 8 above the baseline and 2 below.
LabelSize Measured(const std::string& text) {
  return {7 * static_cast<int64_t>(text.size()), 8, 2};
}

TEST(AxisLabels, RowsAndColumnsOfTexts) {
  // A row: each kept where it fits, with its baseline.
  const std::vector<AxisText> row = {
      {"0", -3, 50, kAxisOriginWeight, 2}, {"10", 40, 50, 0, 45}, {"20", 44, 50, 0, 49}};
  EXPECT_EQ(PlaceAxisRow(row, Measured, 0, 100),
            (std::vector<PlacedText>{{0, "0", 0, 50}}));     // 10 and 20 crowd each other
  EXPECT_EQ(PlaceAxisRow(row, nullptr, 0, 100).size(), 3u);  // no measure, no size

  // A column in a margin 30 wide: too wide across is left out, sticking out is moved in; along the
  // axis the ink rows keep apart and inside the rows 0 to 100.
  const std::vector<AxisText> column = {
      {"-100dB", 5, 20, 0, 15},  // 42 wide
      {"-10", 5, 40, 0, 35},     // 5 + 21 fits
      {"-1000", 5, 60, 0, 55},   // 35: wider than the margin
      {"-20", 10, 48, 0, 43},    // ink 40 to 50 touches -10's 32 to 42: they crowd
      {"-3", 15, 99, 1, 94},     // 15 + 14 fits; ink 91 to 101 moved up to 90 to 100
  };
  EXPECT_EQ(PlaceAxisColumn(column, Measured, 0, 30, 0, 100), (std::vector<PlacedText>{{4, "-3", 15, 98}}));
  const std::vector<AxisText> apart = {{"-10", 5, 40, 0, 35}, {"-20", 12, 60, 0, 55}};
  EXPECT_EQ(PlaceAxisColumn(apart, Measured, 0, 30, 0, 100),
            (std::vector<PlacedText>{{0, "-10", 5, 40}, {1, "-20", 9, 60}}));
}

TEST(AxisLabels, KeptLabelsNeverTouchNorLeaveTheRoom) {
  // A 64 ms span over 523 pixels: a label every 8.2 pixels, 14 wide.
  std::vector<AxisLabel> labels;
  for (int64_t k = 1; k < 64; ++k) labels.push_back(L(40 + k * 523 / 64 - 10, 14, AxisStepWeight(k)));
  const auto kept = PlaceAxisLabels(labels, 0, 588);
  EXPECT_EQ(Indices(kept),
            (std::vector<size_t>{4, 9, 14, 19, 24, 29, 34, 39, 44, 49, 54, 59}));  // 5, 10 ... 60
  for (size_t i = 1; i < kept.size(); ++i) EXPECT_GE(kept[i].Left, kept[i - 1].Left + 14 + kAxisLabelGap);
}

}  // namespace
}  // namespace corvalis
