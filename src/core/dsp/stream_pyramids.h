// The min/max pyramids of a processed stream's plotted samples, one per
// trace index, built by the processing right after the samples and read by
// the waveform plot.
#pragma once

#include <stop_token>
#include <vector>

#include "core/dsp/minmax_pyramid.h"
#include "core/dsp/stream_samples.h"

namespace corvalis {

// One pyramid per trace index 0 .. iNbrOfChannels - 1 over the valid samples
// (fTraces rows 0 .. iNbrOfValidSamples - 1). A stop request gives an empty list.
std::vector<MinMaxPyramid> BuildTracePyramids(const StreamSamples& samples, std::stop_token stop = {});

// Fills samples.Pyramids from its samples: the step that the processing runs
// after making or decimating them.
void BuildSamplePyramids(StreamSamples& samples, std::stop_token stop = {});

}  // namespace corvalis
