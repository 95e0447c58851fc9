// PDM samples of a captured stream: the bits that the capture packed 32 to a
// word, one word per channel in each word group, read as one bit sequence
// per channel; shown either as the raw bits (+-0.5 at the bit rate) or
// decimated by 64 through a sixth-order low-pass in two sections.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/dsp/stream_samples.h"

namespace corvalis {

// Takes up the bits of the stream snapshot `s`: 32 bits per channel for each
// whole word group (a trailing partial group is ignored). The bits are read
// from the stream's words, not copied. A stream without channels or with more
// than 8 gives a failed result. Activity code 2; progress counts word groups
// in thousands. Call BuildSamples next.
StreamSamples ExtractPDMSamples(std::shared_ptr<const Stream> s, std::stop_token stop = {},
                                const SampleProgressReport& progress = {});

// Builds the plotted samples of PDM bits: mode 0 the raw bits at the bit
// rate (activity 3), any other mode the decimated samples at 1/64 of it
// (activity 4). Replaces the plotted samples, their count, rate and duration
// only when it completes; returns false (nothing changed) when stopped or
// when `samples` holds no PDM bits.
bool BuildSamples(StreamSamples& samples, int64_t mode, std::stop_token stop = {},
                  const SampleProgressReport& progress = {});

// Decimated samples the filter gives for `bits` bits per channel: one at bit
// 6 and every 64th bit after it; none below 7 bits.
int64_t DecimatedSampleCount(int64_t bits);

// The decimator: every channel's bits as +-0.5 through two identical
// sixth-order recursive low-pass sections in cascade, from zero state, one
// output in 64. Returns DecimatedSampleCount(bits) samples per trace, trace
// after trace; nothing when stopped. Progress counts filtered bits / 4096.
std::optional<std::vector<double>> LPF6(const StreamSamples& samples, std::stop_token stop = {},
                                        const SampleProgressReport& progress = {});

}  // namespace corvalis
