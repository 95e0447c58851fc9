#include "core/streamview/axis_labels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace corvalis {

namespace {

struct Placed {
  size_t Index = 0;
  int64_t Left = 0;
  int64_t Width = 0;
};

bool Touch(const Placed& a, const Placed& b, int64_t gap) {
  return a.Left < b.Left + b.Width + gap && b.Left < a.Left + a.Width + gap;
}

bool OnMark(int64_t left, int64_t width, const AxisMark& mark, int64_t gap) {
  return left < mark.High + gap && mark.Low < left + width + gap;
}

bool OnAnyMark(int64_t left, int64_t width, std::span<const AxisMark> marks, int64_t gap) {
  return std::any_of(marks.begin(), marks.end(),
                     [&](const AxisMark& m) { return OnMark(left, width, m, gap); });
}

// The start nearest to `left` of a label `width` wide within [low, high] and clear of every mark:
// just before or just after one of them (the left one of two as near). Nothing when there is none.
std::optional<int64_t> OffMarks(int64_t left, int64_t width, int64_t low, int64_t high,
                                std::span<const AxisMark> marks, int64_t gap) {
  auto clear = [&](int64_t x) { return x >= low && x + width <= high && !OnAnyMark(x, width, marks, gap); };
  if (clear(left)) return left;
  std::optional<int64_t> best;
  auto distance = [left](int64_t x) { return x < left ? left - x : x - left; };
  for (const AxisMark& m : marks) {
    for (const int64_t x : {m.Low - gap - width, m.High + gap}) {
      if (!clear(x)) continue;
      if (!best || distance(x) < distance(*best) || (distance(x) == distance(*best) && x < *best)) best = x;
    }
  }
  return best;
}

}  // namespace

std::optional<int64_t> FitInRoom(int64_t left, int64_t width, int64_t low, int64_t high) {
  width = std::max<int64_t>(0, width);
  if (width > high - low) return std::nullopt;
  return std::clamp(left, low, high - width);
}

std::vector<KeptLabel> PlaceAxisLabels(std::span<const AxisLabel> labels, int64_t low, int64_t high,
                                       int64_t gap, std::span<const AxisMark> marks) {
  std::vector<std::pair<int, Placed>> candidates;  // weight, place
  for (size_t i = 0; i < labels.size(); ++i) {
    const AxisLabel& label = labels[i];
    if (label.Anchor && (*label.Anchor < low || *label.Anchor > high)) continue;  // names a point not shown
    const int64_t width = std::max<int64_t>(0, label.Width);
    const auto left = FitInRoom(label.Left, width, low, high);
    if (!left) continue;
    candidates.push_back({label.Weight, {i, *left, width}});
  }
  // Weight by weight, the largest first; within a weight from the left.
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second.Left < b.second.Left;
  });

  std::vector<Placed> kept;
  // Kept when, moved off the marks, it keeps clear of every label kept so far.
  auto keep = [&](Placed p) {
    const auto left = OffMarks(p.Left, p.Width, low, high, marks, gap);
    if (!left) return;
    p.Left = *left;
    if (std::none_of(kept.begin(), kept.end(), [&](const Placed& k) { return Touch(p, k, gap); }))
      kept.push_back(p);
  };
  for (size_t from = 0; from < candidates.size();) {
    const int weight = candidates[from].first;
    size_t to = from;
    while (to < candidates.size() && candidates[to].first == weight) ++to;
    std::vector<Placed> level;
    for (size_t i = from; i < to; ++i) level.push_back(candidates[i].second);
    if (from != 0) {
      // A smaller weight whose labels crowd each other at their places stays out with every smaller
      // one; the most important labels are kept from the left, each one clear of those before.
      bool crowded = false;
      for (size_t i = 1; i < level.size() && !crowded; ++i) crowded = Touch(level[i - 1], level[i], gap);
      if (crowded) break;
    }
    // The labels at their places first, then those a mark moves; a label that would touch one kept
    // before is left out alone.
    for (const Placed& p : level)
      if (!OnAnyMark(p.Left, p.Width, marks, gap)) keep(p);
    for (const Placed& p : level)
      if (OnAnyMark(p.Left, p.Width, marks, gap)) keep(p);
    from = to;
  }
  std::sort(kept.begin(), kept.end(), [](const Placed& a, const Placed& b) { return a.Index < b.Index; });
  std::vector<KeptLabel> out;
  out.reserve(kept.size());
  for (const Placed& p : kept) out.push_back({p.Index, p.Left});
  return out;
}

std::vector<PlacedText> PlaceAxisRow(std::span<const AxisText> labels, const LabelMeasure& measure,
                                     int64_t low, int64_t high, std::span<const AxisMark> marks) {
  std::vector<AxisLabel> wanted;
  wanted.reserve(labels.size());
  for (const AxisText& label : labels)
    wanted.push_back({label.X, measure ? measure(label.Text).Width : 0, label.Weight, label.Anchor});
  std::vector<PlacedText> out;
  for (const KeptLabel& kept : PlaceAxisLabels(wanted, low, high, kAxisLabelGap, marks)) {
    const AxisText& label = labels[kept.Index];
    out.push_back({kept.Index, label.Text, kept.Left, label.Y});
  }
  return out;
}

std::vector<PlacedText> PlaceAxisColumn(std::span<const AxisText> labels, const LabelMeasure& measure,
                                        int64_t left, int64_t right, int64_t top, int64_t bottom) {
  struct Across {
    size_t Index = 0;
    int64_t X = 0;
    int64_t Ascent = 0;
  };
  std::vector<Across> fitted;
  std::vector<AxisLabel> wanted;
  for (size_t i = 0; i < labels.size(); ++i) {
    const AxisText& label = labels[i];
    const LabelSize size = measure ? measure(label.Text) : LabelSize{};
    const auto x = FitInRoom(label.X, size.Width, left, right);
    if (!x) continue;  // wider than the margin
    fitted.push_back({i, *x, size.Ascent});
    wanted.push_back({label.Y - size.Ascent, size.Ascent + size.Descent, label.Weight, label.Anchor});
  }
  std::vector<PlacedText> out;
  for (const KeptLabel& kept : PlaceAxisLabels(wanted, top, bottom)) {
    const Across& a = fitted[kept.Index];
    out.push_back({a.Index, labels[a.Index].Text, a.X, kept.Left + a.Ascent});
  }
  return out;
}

int AxisStepWeight(int64_t k) {
  if (k == 0) return kAxisOriginWeight;
  if (k < 0) k = -k;
  int weight = 0;
  int64_t step = 5;
  // 5, 10, 50, 100, 500, ...: each step divides the next, so the labels kept at one weight keep
  // those of every larger weight.
  while (weight < kAxisOriginWeight - 1 && k % step == 0) {
    ++weight;
    if (step > INT64_MAX / 10) break;
    step *= weight % 2 == 1 ? 2 : 5;
  }
  return weight;
}

}  // namespace corvalis
