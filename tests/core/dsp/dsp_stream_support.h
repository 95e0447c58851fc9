// Streams for the sample processing tests: PCM words with their flow codes,
// PDM bits packed per channel, and a recorder of activity codes and progress.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/dsp/stream_samples.h"
#include "core/model/stream.h"

namespace corvalis::dsp_test {

inline std::shared_ptr<const Stream> PcmStream(int64_t channels, std::vector<uint32_t> words, int64_t flowMode = 0,
                                               std::vector<uint8_t> flow = {}, double rate = 48.0,
                                               int64_t sampleLength = 16) {
  auto s = std::make_shared<Stream>();
  s->iNbrOfChannels = channels;
  s->iSamplesPCM = std::move(words);
  s->iPortFlowMode = flowMode;
  s->iFlowPCM = std::move(flow);
  s->fSampleRate = rate;
  s->iSampleLength = sampleLength;
  s->iPortEnable = 0x105;
  s->flgPCM = 1;
  return s;
}

// bits[c] is channel c's bit sequence; each channel is packed 32 bits to a
// word, bit k at bit position k mod 32, word g of channel c at g x N + c.
inline std::vector<uint32_t> PackPdm(const std::vector<std::vector<uint8_t>>& bits) {
  const size_t channels = bits.size();
  const size_t length = channels == 0 ? 0 : bits[0].size();
  const size_t groups = (length + 31) / 32;
  std::vector<uint32_t> words(groups * channels, 0);
  for (size_t c = 0; c < channels; ++c)
    for (size_t k = 0; k < bits[c].size(); ++k)
      if (bits[c][k] != 0) words[(k / 32) * channels + c] |= 1u << (k % 32);
  return words;
}

inline std::shared_ptr<const Stream> PdmStream(int64_t channels, std::vector<uint32_t> words, double rate = 3072.0) {
  auto s = std::make_shared<Stream>();
  s->iNbrOfChannels = channels;
  s->iSamplesPDM = std::move(words);
  s->fSampleRate = rate;
  s->iSampleLength = 1;
  s->iPortEnable = 0xFF;
  s->flgPDM = 1;
  return s;
}

struct ProgressRecorder {
  std::vector<int64_t> Activities;
  std::vector<int64_t> Maxima;
  std::vector<int64_t> Updates;

  SampleProgressReport Report() {
    SampleProgressReport r;
    r.Activity = [this](SampleActivity a) { Activities.push_back(static_cast<int64_t>(a)); };
    r.Maximum = [this](int64_t m) { Maxima.push_back(m); };
    r.Update = [this](int64_t v) { Updates.push_back(v); };
    return r;
  }
};

}  // namespace corvalis::dsp_test
