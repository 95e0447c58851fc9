// PCM streams for the data stream viewer's benchmarks.
#pragma once

#include <cstdint>
#include <memory>

#include "core/dsp/stream_samples.h"
#include "core/model/stream.h"

namespace corvalis::stream_bench {

// `blocks` data blocks of two 24-bit channels (mask 3) whose words are a multiplicative hash of
// their index.
inline std::shared_ptr<Stream> HashedPcmStream(int64_t blocks) {
  auto stream = std::make_shared<Stream>();
  stream->iSampleLength = 24;
  stream->iNbrOfChannels = 2;
  stream->iPortEnable = 3;
  stream->flgPCM = 1;
  stream->iSamplesPCM.resize(static_cast<size_t>(blocks) * 2);
  for (size_t k = 0; k < stream->iSamplesPCM.size(); ++k)
    stream->iSamplesPCM[k] = static_cast<uint32_t>(k * 2654435761u) & 0xFFFFFF00u;
  return stream;
}

// One 24-bit channel of n samples: a saw of 4800 samples with noise from `seed` in the low bits.
inline std::shared_ptr<Stream> NoisySawStream(int64_t n, uint32_t seed) {
  auto stream = std::make_shared<Stream>();
  stream->iNbrOfChannels = 1;
  stream->iPortEnable = 1;
  stream->flgPCM = 1;
  stream->iSampleLength = 24;
  stream->iSamplesPCM.resize(static_cast<size_t>(n));
  uint32_t noise = seed;
  for (int64_t k = 0; k < n; ++k) {
    noise = noise * 1664525u + 1013904223u;
    const int64_t saw = (k % 4800) - 2400;
    stream->iSamplesPCM[static_cast<size_t>(k)] = static_cast<uint32_t>(saw << 20) + (noise >> 20);
  }
  return stream;
}

// The samples of that channel at 48 kHz, as the viewer's processing pass leaves them.
inline StreamSamples NoisySawSamples(int64_t n, uint32_t seed) {
  StreamSamples samples;
  samples.TakeStream(NoisySawStream(n, seed), SampleKind::Pcm, 1);
  samples.iNbrOfSamples = n;
  samples.iNbrOfValidSamples = n;
  samples.fSampleRate = 48;
  samples.fGraphFreq = 48000;
  samples.fDuration = static_cast<double>(n) / 48000;
  return samples;
}

}  // namespace corvalis::stream_bench
