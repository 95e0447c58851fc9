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

}  // namespace

std::vector<KeptLabel> PlaceAxisLabels(std::span<const AxisLabel> labels, int64_t low, int64_t high,
                                       int64_t gap) {
  std::vector<std::pair<int, Placed>> candidates;  // weight, place
  for (size_t i = 0; i < labels.size(); ++i) {
    const AxisLabel& label = labels[i];
    const int64_t width = std::max<int64_t>(0, label.Width);
    if (width > high - low) continue;
    candidates.push_back({label.Weight, {i, std::clamp(label.Left, low, high - width), width}});
  }
  // Weight by weight, the largest first; within a weight from the left.
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.second.Left < b.second.Left;
  });

  std::vector<Placed> kept;
  for (size_t from = 0; from < candidates.size();) {
    const int weight = candidates[from].first;
    size_t to = from;
    while (to < candidates.size() && candidates[to].first == weight) ++to;
    std::vector<Placed> level;
    for (size_t i = from; i < to; ++i) level.push_back(candidates[i].second);
    if (from == 0) {
      // The most important labels: each one clear of the one kept before it.
      for (const Placed& p : level)
        if (kept.empty() || !Touch(p, kept.back(), gap)) kept.push_back(p);
    } else {
      bool crowded = false;
      for (size_t i = 1; i < level.size() && !crowded; ++i) crowded = Touch(level[i - 1], level[i], gap);
      if (crowded) break;  // this weight and the smaller ones stay out
      // A label that would touch a weightier one is left out alone.
      const size_t before = kept.size();
      for (const Placed& p : level) {
        const auto weightier = kept.begin() + static_cast<std::ptrdiff_t>(before);
        if (std::none_of(kept.begin(), weightier, [&](const Placed& k) { return Touch(p, k, gap); }))
          kept.push_back(p);
      }
    }
    from = to;
  }
  std::sort(kept.begin(), kept.end(), [](const Placed& a, const Placed& b) { return a.Index < b.Index; });
  std::vector<KeptLabel> out;
  out.reserve(kept.size());
  for (const Placed& p : kept) out.push_back({p.Index, p.Left});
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
