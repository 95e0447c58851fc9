// PCM samples of a captured stream: the stream's words cut into data blocks
// of one word per channel, the valid ones turned into plot values of full
// scale +-0.5, with the bit usage and peak level of each channel and the
// sample rate that the valid blocks give.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>

#include "core/dsp/stream_samples.h"

namespace corvalis {

// Extracts the PCM samples of the stream snapshot `s` in one pass over its
// words. Without a flow mode every block is valid; with one, a block is
// valid when its flow code is 3, and a block without a flow code is not.
// A stream without channels or with more than 8 gives a failed result, and
// so does a stop request. Activity code 1; progress counts words / 64.
StreamSamples ExtractPCMSamples(std::shared_ptr<const Stream> s, std::stop_token stop = {},
                                const SampleProgressReport& progress = {});

// Snaps a measured rate (kHz) to the standard rate of the 48, 44.1 or 32 kHz
// family (768 to 4 kHz) that lies within 0.5 % of it; any other rate comes
// back unchanged.
double GetSampleRate(double rate);

// Peak level (1.0 = full scale) of a channel whose largest magnitude y0 lies
// between the samples yBefore and yAfter: twice the magnitude of the vertex
// of the parabola through the three.
double RefinedPeakLevel(double yBefore, double y0, double yAfter);

}  // namespace corvalis
