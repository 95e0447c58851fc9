// Feeds arbitrary stream words, flow codes, channel counts, flow modes,
// channel masks, sample lengths and test modes through the sample
// processing: PCM extraction, PDM extraction, both PDM views and every
// test-pattern check. Nothing may crash, and every figure must stay within
// what the words allow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/dsp/pattern_checks.h"
#include "core/dsp/pcm_samples.h"
#include "core/dsp/pdm_samples.h"
#include "seed_corpus.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckErrors(const corvalis::StreamSamples& r, int64_t rows) {
  Require(r.TestErrors.Count >= static_cast<int64_t>(r.TestErrors.Entries.size()));
  for (uint64_t e : r.TestErrors.Entries) {
    Require(corvalis::TestErrorRow(e) < rows);
    Require(corvalis::TestErrorTrace(e) < r.iNbrOfChannels);
  }
}

void CheckValues(const corvalis::StreamSamples& r) {
  for (int64_t t = -1; t <= r.iNbrOfChannels; ++t)
    for (int64_t i = -1; i <= r.iNbrOfSamples + 1; ++i) {
      const double v = r.fTraces(i, t);
      Require(std::isfinite(v));
      if (r.Kind != corvalis::SampleKind::PdmDecimated) Require(v >= -0.5 && v <= 0.5);
      (void)r.iTraces(i, t);
    }
}

// Seeds: two channels of 16-bit words, without flow control and with flow codes, under each test
// mode and PDM view.
corvalis::fuzz::Seeds Seeds() {
  corvalis::fuzz::Seeds seeds;
  for (uint8_t mode = 0; mode < 5; ++mode) {
    const uint8_t flowed = mode % 2;
    // Channels, flow mode, channel mask (low 8 bits), sample length, test mode, PDM view, rate, flow codes.
    std::vector<uint8_t> seed = {
        2, flowed, 0x03, 16, mode, static_cast<uint8_t>(mode % 3), 2, flowed ? uint8_t{8} : uint8_t{0}};
    for (int k = 0; flowed && k < 8; ++k) seed.push_back(k % 4 == 1 ? 0 : 3);
    for (uint32_t k = 0; k < 16; ++k) {
      const uint32_t word = (k * 0x1234u + mode) << 16;
      for (int b = 0; b < 4; ++b) seed.push_back(static_cast<uint8_t>(word >> (8 * b)));
    }
    seeds.push_back(seed);
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".bin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  auto s = std::make_shared<corvalis::Stream>();
  s->iNbrOfChannels = static_cast<int8_t>(data[0]);
  s->iPortFlowMode = static_cast<int8_t>(data[1]);
  s->iPortEnable = data[2] | (data[3] & 0x80 ? 0x100 : 0);
  s->iSampleLength = static_cast<int8_t>(data[3]);
  const int64_t dataMode = data[4] % 5;
  const int64_t pdmMode = data[5] % 3;
  s->fSampleRate = (data[6] % 2 == 0) ? 48.0 : data[6] * 25.0;
  const size_t flowCodes = data[7];
  size_t at = 8;
  for (size_t i = 0; i < flowCodes && at < size; ++i) s->iFlowPCM.push_back(data[at++]);
  while (at + 4 <= size) {
    uint32_t w;
    std::memcpy(&w, data + at, 4);
    s->iSamplesPCM.push_back(w);
    s->iSamplesPDM.push_back(~w);
    at += 4;
  }
  const std::shared_ptr<const corvalis::Stream> snapshot = s;

  auto pcm = corvalis::ExtractPCMSamples(snapshot);
  if (pcm.Ok) {
    Require(pcm.iNbrOfValidSamples <= pcm.iNbrOfSamples);
    Require(pcm.iNbrOfChannels >= 1 && pcm.iNbrOfChannels <= 8);
    for (int64_t t = 0; t < pcm.iNbrOfChannels; ++t) {
      Require(std::isfinite(pcm.fValMax[t]) && pcm.fValMax[t] >= 0 && pcm.fValMax[t] <= 2.0);
      Require(pcm.iMaxSampleValue[t] >= 0 && (pcm.iNbrOfValidSamples == 0 || pcm.iMaxSampleValue[t] < pcm.iNbrOfValidSamples));
    }
    Require(std::isfinite(pcm.fSampleRate) && std::isfinite(pcm.fDuration));
    CheckValues(pcm);
    corvalis::CheckTestPattern(pcm, dataMode);
    CheckErrors(pcm, pcm.iNbrOfSamples);
  }

  auto pdm = corvalis::ExtractPDMSamples(snapshot);
  if (pdm.Ok) {
    Require(pdm.iNbrOfPDMSamples <= 32 * static_cast<int64_t>(snapshot->iSamplesPDM.size()));
    for (int64_t mode : {pdmMode, int64_t{0}}) {
      Require(corvalis::BuildSamples(pdm, mode));
      CheckValues(pdm);
    }
    corvalis::CheckTestPattern(pdm, dataMode);
    CheckErrors(pdm, pdm.iNbrOfPDMSamples);
  }
  return 0;
}
