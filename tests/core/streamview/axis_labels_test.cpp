#include "core/streamview/axis_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalis {
namespace {

// Labels every `spacing` pixels from x = `first`, each `width` wide, weighted as the k-th step.
std::vector<AxisLabel> Steps(int64_t count, int64_t first, int64_t spacing, int64_t width) {
  std::vector<AxisLabel> labels;
  for (int64_t k = 1; k <= count; ++k)
    labels.push_back({first + (k - 1) * spacing, width, AxisStepWeight(k)});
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
      {"gap counts", {{0, 20, 0}, {20, 20, 0}}, 0, 100, {{0, 0}}},
      {"exactly the gap apart", {{0, 20, 0}, {24, 20, 0}}, 0, 100, {{0, 0}, {1, 24}}},
      // Out at either end: moved in; wider than the room: left out.
      {"moved inside", {{-6, 20, 1}, {90, 20, 1}}, 0, 100, {{0, 0}, {1, 80}}},
      {"wider than the room", {{0, 120, 5}, {10, 10, 0}}, 0, 100, {{1, 10}}},
      // A label that hits a weightier one goes alone; its weight stays while its labels keep apart.
      {"alone against a weightier one",
       {{0, 30, 2}, {20, 10, 0}, {60, 10, 0}, {80, 10, 0}},
       0,
       200,
       {{0, 0}, {2, 60}, {3, 80}}},
      // The weightiest labels crowd each other: kept from the left, each clear of the last.
      {"weightiest from the left",
       {{0, 20, 3}, {10, 20, 3}, {30, 20, 3}, {50, 5, 0}},
       0,
       200,
       {{0, 0}, {2, 30}}},
      // A smaller weight that crowds leaves out every smaller one, even those with room.
      {"a crowding weight stops the smaller ones",
       {{0, 10, 2}, {100, 10, 1}, {105, 10, 1}, {50, 10, 0}},
       0,
       200,
       {{0, 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceAxisLabels(c.labels, c.low, c.high), c.kept) << c.name;
  }
}

TEST(AxisLabels, KeptLabelsNeverTouchNorLeaveTheRoom) {
  // A 64 ms span over 523 pixels: a label every 8.2 pixels, 14 wide.
  std::vector<AxisLabel> labels;
  for (int64_t k = 1; k < 64; ++k) labels.push_back({40 + k * 523 / 64 - 10, 14, AxisStepWeight(k)});
  const auto kept = PlaceAxisLabels(labels, 0, 588);
  EXPECT_EQ(Indices(kept),
            (std::vector<size_t>{4, 9, 14, 19, 24, 29, 34, 39, 44, 49, 54, 59}));  // 5, 10 ... 60
  for (size_t i = 1; i < kept.size(); ++i) EXPECT_GE(kept[i].Left, kept[i - 1].Left + 14 + kAxisLabelGap);
}

}  // namespace
}  // namespace corvalis
