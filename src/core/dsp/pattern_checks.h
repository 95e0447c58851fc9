// Test-pattern checks of extracted samples: PRBS, Static_0 and Static_1, for
// PCM words and for PDM bits. Each walks every row and trace index (flow
// codes are not consulted) and fills the samples' TestErrors with
// row x 8 + trace index for each error.
#pragma once

#include <cstdint>
#include <stop_token>

#include "core/dsp/stream_samples.h"

namespace corvalis {

// Checks a received bit sequence against the test sequence of polynomial
// x^8 + x^6 + x^3 + x^2 + 1 (Galois form), feeding the received bit back, so
// that it locks onto the sequence from any point and recovers 8 bits after an
// error. A mismatch is recorded only when it lies more than 8 bits after the
// last recorded one. A run of 8 zero bits, which the sequence never holds,
// counts as a mismatch.
class PrbsChecker {
 public:
  // The bit the sequence expects next.
  int Expected() const { return (mState >> 7) & 1; }
  // Takes the next received bit (0 or 1); true when it is an error to record.
  bool Feed(uint32_t bit) {
    bool mismatch = static_cast<uint32_t>(Expected()) != bit;
    mZeroRun = bit != 0 ? 0 : mZeroRun + 1;
    if (mZeroRun >= 8) mismatch = true;
    mState = static_cast<uint8_t>(((mState << 1) & 0xFE) ^ (bit != 0 ? 0x4D : 0x00));
    const bool record = mismatch && mPosition - mLastRecorded > 8;
    if (record) mLastRecorded = mPosition;
    ++mPosition;
    return record;
  }

 private:
  uint8_t mState = 0xFF;  // bit k is register stage s_k
  int64_t mZeroRun = 0;
  int64_t mPosition = 0;
  int64_t mLastRecorded = 0;
};

// Activity 5; one sequence runs over rows, within a row over the trace
// indices, within a word over its iSampleSize bits from bit 31 down.
bool CheckPcmPrbs(StreamSamples& samples, std::stop_token stop = {}, const SampleProgressReport& progress = {});
// Activity 6: every non-zero word is an error.
bool CheckPcmStatic0(StreamSamples& samples, std::stop_token stop = {}, const SampleProgressReport& progress = {});
// Activity 7: a word whose top iSampleSize bits are not all 1 is an error.
bool CheckPcmStatic1(StreamSamples& samples, std::stop_token stop = {}, const SampleProgressReport& progress = {});
// Activity 5; one sequence runs over bits, within a bit over the trace indices.
bool CheckPdmPrbs(StreamSamples& samples, std::stop_token stop = {}, const SampleProgressReport& progress = {});
// Activity 6: every 1 bit is an error.
bool CheckPdmStatic0(StreamSamples& samples, std::stop_token stop = {}, const SampleProgressReport& progress = {});
// Activity 7: every 0 bit is an error.
bool CheckPdmStatic1(StreamSamples& samples, std::stop_token stop = {}, const SampleProgressReport& progress = {});

// The check that the test mode (1 PRBS, 2 Static_0, 3 Static_1) asks for on
// samples of their kind; mode 0 (or any other) runs none and leaves
// TestErrors empty. Each check empties TestErrors first; false when stopped
// (TestErrors then empty) or when the samples hold nothing to check.
bool CheckTestPattern(StreamSamples& samples, int64_t iDataMode, std::stop_token stop = {},
                      const SampleProgressReport& progress = {});

}  // namespace corvalis
