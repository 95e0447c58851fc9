// Sample processing of a captured stream over 10M and 100M samples: PCM
// extraction (two 16-bit channels, flow-controlled with 147 valid blocks in
// 160, and without flow control), PDM decimation (one channel of bits), and the PRBS check of PCM
// words and of PDM bits, the streams carrying the test sequence. Counter:
// samples per second (PCM words, PDM bits); the cost is meant to be linear
// in the samples.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/dsp/pattern_checks.h"
#include "core/dsp/pcm_samples.h"
#include "core/dsp/pdm_samples.h"

namespace corvalis {
namespace {

// `count` bits of the test sequence, from its start.
template <typename Sink>
void TestSequence(int64_t count, Sink&& sink) {
  PrbsChecker generator;
  for (int64_t i = 0; i < count; ++i) {
    const int bit = generator.Expected();
    generator.Feed(static_cast<uint32_t>(bit));
    sink(static_cast<uint32_t>(bit));
  }
}

// One stream at a time is kept, so that the 100M streams never sit beside
// another large one.
std::shared_ptr<const Stream> PcmStream(int64_t words) {
  static int64_t kept = -1;
  static std::shared_ptr<const Stream> stream;
  if (kept == words) return stream;
  stream.reset();
  auto s = std::make_shared<Stream>();
  s->iNbrOfChannels = 2;
  s->iSampleLength = 16;
  s->iPortFlowMode = 1;
  s->fSampleRate = 48.0;
  s->iSamplesPCM.reserve(static_cast<size_t>(words));
  uint32_t word = 0;
  int bits = 0;
  TestSequence(words * 16, [&](uint32_t bit) {
    word |= bit << (31 - bits);
    if (++bits == 16) {
      s->iSamplesPCM.push_back(word);
      word = 0;
      bits = 0;
    }
  });
  s->iFlowPCM.resize(static_cast<size_t>(words / 2));
  for (size_t b = 0; b < s->iFlowPCM.size(); ++b) s->iFlowPCM[b] = (b % 160) < 147 ? 3 : 1;
  stream = std::move(s);
  kept = words;
  return stream;
}

std::shared_ptr<const Stream> PdmStream(int64_t bits) {
  static int64_t kept = -1;
  static std::shared_ptr<const Stream> stream;
  if (kept == bits) return stream;
  stream.reset();
  auto s = std::make_shared<Stream>();
  s->iNbrOfChannels = 1;
  s->iSampleLength = 1;
  s->fSampleRate = 3072.0;
  s->iSamplesPDM.assign(static_cast<size_t>(bits / 32), 0);
  int64_t k = 0;
  TestSequence(bits, [&](uint32_t bit) {
    s->iSamplesPDM[static_cast<size_t>(k / 32)] |= bit << (k % 32);
    ++k;
  });
  stream = std::move(s);
  kept = bits;
  return stream;
}

void BM_PcmExtraction(benchmark::State& state) {
  const auto stream = PcmStream(state.range(0));
  for (auto _ : state) {
    auto r = ExtractPCMSamples(stream);
    benchmark::DoNotOptimize(r.fValMax[0]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same words without flow control: no list of valid blocks is built.
void BM_PcmExtractionWithoutFlow(benchmark::State& state) {
  auto stream = std::make_shared<Stream>(*PcmStream(state.range(0)));
  stream->iPortFlowMode = 0;
  const std::shared_ptr<const Stream> snapshot = std::move(stream);
  for (auto _ : state) {
    auto r = ExtractPCMSamples(snapshot);
    benchmark::DoNotOptimize(r.fValMax[0]);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PcmPrbsCheck(benchmark::State& state) {
  auto samples = ExtractPCMSamples(PcmStream(state.range(0)));
  for (auto _ : state) {
    CheckPcmPrbs(samples);
    if (samples.TestErrors.Count != 0) state.SkipWithError("the sequence gave errors");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PdmDecimation(benchmark::State& state) {
  auto samples = ExtractPDMSamples(PdmStream(state.range(0)));
  for (auto _ : state) {
    BuildSamples(samples, 1);
    benchmark::DoNotOptimize(samples.Decimated.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PdmPrbsCheck(benchmark::State& state) {
  auto samples = ExtractPDMSamples(PdmStream(state.range(0)));
  for (auto _ : state) {
    CheckPdmPrbs(samples);
    if (samples.TestErrors.Count != 0) state.SkipWithError("the sequence gave errors");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PcmExtraction)->Arg(10'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcmExtractionWithoutFlow)->Arg(10'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcmPrbsCheck)->Arg(10'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdmDecimation)->Arg(10'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdmPrbsCheck)->Arg(10'000'000)->Arg(100'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalis
