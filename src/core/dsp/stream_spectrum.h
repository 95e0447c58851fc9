// The spectra of a processed stream: the channel spectrum run over the samples that the
// extraction or the decimation left in the viewer's sample state.
#pragma once

#include <cstdint>
#include <utility>

#include "core/dsp/spectrum.h"
#include "core/dsp/stream_samples.h"

namespace corvalis {

// Runs the spectrum of every carried and shown channel of `samples` (its valid samples, its
// port-enable mask and its graph frequency, which a rate of 0 or less turns into 48000 Hz), then
// onChannel(j, t) per shown channel j with trace t, as CalcAllFFT.
template <class OnChannel>
SpectrumRun CalcStreamSpectrum(FFT& fft, SpectrumState& state, StreamSamples& samples, int64_t shownChannels,
                               OnChannel&& onChannel) {
  return CalcAllFFT(
      fft, state, samples.fGraphFreq, samples.iNbrOfValidSamples, samples.iPortEnable, shownChannels,
      [&samples](int64_t trace, int64_t index) { return samples.Sample(trace, index); },
      std::forward<OnChannel>(onChannel));
}

}  // namespace corvalis
