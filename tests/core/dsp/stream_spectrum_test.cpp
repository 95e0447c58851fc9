#include "core/dsp/stream_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "core/dsp/pcm_samples.h"
#include "dsp_stream_support.h"

namespace corvalis {
namespace {

// A PCM stream of channels 1 and 3 (port mask 0x05): channel 1 a quarter-scale sine centred on
// bin 37 of 1024, channel 3 silent. The spectrum read through the extraction's samples puts the
// sine at -6.02 dB in its bin and leaves the silent channel without a peak.
TEST(StreamSpectrum, ExtractedPcmSamplesGiveTheirChannelsSpectra) {
  std::vector<uint32_t> words;
  for (int k = 0; k < 1024; ++k) {
    const double v = 0.25 * std::sin(2.0 * std::numbers::pi * 37.0 * k / 1024.0);
    words.push_back(static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 4294967296.0))));
    words.push_back(0);
  }
  StreamSamples samples = ExtractPCMSamples(dsp_test::PcmStream(2, std::move(words)));
  ASSERT_TRUE(samples.Ok);

  FFT fft;
  ASSERT_TRUE(fft.ComputeWindow(1024, "Box"));
  SpectrumState state;
  state.iNbrOfFFTPts = 1024;
  state.fTracesFFT.Dimension(2048, 9);
  std::vector<std::pair<int, int64_t>> drawn;
  std::vector<double> peakLevels;
  const SpectrumRun run = CalcStreamSpectrum(fft, state, samples, 0xFF, [&](int channel, int64_t trace) {
    drawn.emplace_back(channel, trace);
    peakLevels.push_back(*std::max_element(fft.FFT_Amp.begin(), fft.FFT_Amp.begin() + 512));
    if (trace == 0) {
      EXPECT_NEAR(fft.FFT_Amp[37], 20.0 * std::log10(0.5), 0.01);
      EXPECT_EQ(std::max_element(fft.FFT_Amp.begin(), fft.FFT_Amp.begin() + 512) - fft.FFT_Amp.begin(), 37);
    }
  });
  ASSERT_EQ(run.Result, SpectrumRunResult::Done);
  EXPECT_EQ(drawn, (std::vector<std::pair<int, int64_t>>{{0, 0}, {2, 1}}));
  ASSERT_EQ(peakLevels.size(), 2u);
  EXPECT_EQ(peakLevels[1], -std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace corvalis
