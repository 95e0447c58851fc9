/*
 * Builds one min/max pyramid per trace by reading the samples through a callback, and stores the
 * set with the samples.
 */
#include "core/dsp/stream_pyramids.h"

#include <algorithm>

namespace corvalis {

std::vector<MinMaxPyramid> BuildTracePyramids(const StreamSamples& samples, std::stop_token stop) {
  std::vector<MinMaxPyramid> pyramids;
  const int64_t traces = std::clamp<int64_t>(samples.iNbrOfChannels, 0, kMaxStreamChannels);
  pyramids.reserve(static_cast<size_t>(traces));
  for (int64_t t = 0; t < traces; ++t) {
    pyramids.push_back(MinMaxPyramid::Build(
        samples.iNbrOfValidSamples, [&samples, t](int64_t k) { return samples.Sample(t, k); }, stop));
    // Tested after each build, so a pyramid cut short by the stop is not handed on.
    if (stop.stop_requested()) return {};
  }
  return pyramids;
}

}  // namespace corvalis

namespace corvalis {

void BuildSamplePyramids(StreamSamples& samples, std::stop_token stop) {
  // A stop therefore empties any earlier pyramids too.
  samples.Pyramids = BuildTracePyramids(samples, stop);
}

}  // namespace corvalis
