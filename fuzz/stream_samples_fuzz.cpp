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

}  // namespace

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
