#include "core/capture/sample_extraction.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "command_walk_support.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

using test_zel::ZelFrame;

// A stream carried in column 1 of 48 x 2 frames: frame f's stream bits are
// bits[f], one per row from row 0 on. The descriptors mark column 1 of the
// first `usedRows` rows of every pattern frame.
struct StreamCapture {
  std::unique_ptr<ZelCapture> capture;
  CapturedStreamDefinition def;
};

StreamCapture Capture(const std::vector<std::vector<uint8_t>>& bits, size_t usedRows = 48) {
  std::vector<ZelFrame> frames;
  for (const auto& frameBits : bits) {
    ZelFrame frame = test_walk::Frame(test_walk::Ping());
    frame.Data.assign(48, 0);
    for (size_t r = 0; r < frameBits.size() && r < 48; ++r) frame.Data[r] = static_cast<uint16_t>(frameBits[r] << 1);
    frames.push_back(frame);
  }
  StreamCapture sc{test_walk::Loaded(frames), {}};
  sc.def.iStartFrame = 0;
  sc.def.iEndFrame = static_cast<uint32_t>(bits.size());
  sc.def.iFrameRows = 48;
  sc.def.iFrameCols = 2;
  sc.def.iNbrOfChannels = 1;
  sc.def.Address = 1;
  sc.def.iFrameBits.assign(96, 0);
  for (size_t r = 0; r < usedRows; ++r) sc.def.iFrameBits[r * 2 + 1] = 1;
  return sc;
}

// Splits a bit sequence into frames of `perFrame` stream bits.
std::vector<std::vector<uint8_t>> Framed(const std::vector<uint8_t>& sequence, size_t perFrame) {
  std::vector<std::vector<uint8_t>> frames;
  for (size_t i = 0; i < sequence.size(); i += perFrame) {
    frames.emplace_back(sequence.begin() + static_cast<std::ptrdiff_t>(i),
                        sequence.begin() + static_cast<std::ptrdiff_t>(std::min(sequence.size(), i + perFrame)));
  }
  return frames;
}

std::vector<uint8_t> Bits(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

std::vector<uint8_t> Repeat(uint8_t v, size_t n) { return std::vector<uint8_t>(n, v); }

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(SampleExtractionTest, PcmSamplesAreLeftJustifiedAndFlowBitsPrecedeEachBlock) {
  {
    // One isochronous channel of 16 bits: the first bit is bit 31.
    StreamCapture sc = Capture(Framed(Bits({1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 8), 8);
    sc.def.iSampleLength = 16;
    const auto r = ExtractPCM(sc.capture->Frames, sc.def);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Samples, (std::vector<uint32_t>{0xA0010000u}));
    EXPECT_TRUE(r.Flow.empty());
  }
  {
    StreamCapture sc = Capture(Framed(Repeat(1, 24), 12), 12);
    sc.def.iSampleLength = 24;
    EXPECT_EQ(ExtractPCM(sc.capture->Frames, sc.def).Samples, (std::vector<uint32_t>{0xFFFFFF00u}));
  }
  {
    // Two flow-controlled channels of 8 bits; the second block's samples have
    // not begun when the capture ends.
    const auto seq = Cat({Bits({1, 0}), Bits({1, 1, 1, 1, 0, 0, 0, 0}), Bits({0, 0, 0, 0, 1, 1, 1, 1}), Bits({0, 1})});
    StreamCapture sc = Capture(Framed(seq, 5), 5);
    sc.def.iSampleLength = 8;
    sc.def.iNbrOfChannels = 2;
    sc.def.iPortFlowMode = 1;
    const auto r = ExtractPCM(sc.capture->Frames, sc.def);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Flow, (std::vector<uint8_t>{2, 1}));
    EXPECT_EQ(r.Samples, (std::vector<uint32_t>{0xF0000000u, 0x0F000000u}));
  }
}

TEST(SampleExtractionTest, RunsThatFindNothingStillSucceed) {
  StreamCapture sc = Capture({Repeat(1, 48), Repeat(1, 48)});
  sc.def.iSampleLength = 8;
  CapturedStreamDefinition unused = sc.def;
  std::fill(unused.iFrameBits.begin(), unused.iFrameBits.end(), 0x00010000u);  // upper bits only: not used
  CapturedStreamDefinition empty = sc.def;
  empty.iStartFrame = 2;
  empty.iEndFrame = 1;
  for (const auto* def : {&unused, &empty}) {
    for (bool pcm : {true, false}) {
      const auto r = pcm ? ExtractPCM(sc.capture->Frames, *def) : ExtractPDM(sc.capture->Frames, *def);
      EXPECT_TRUE(r.Ok);
      EXPECT_TRUE(r.Samples.empty());
      EXPECT_TRUE(r.Flow.empty());
    }
  }
}

TEST(SampleExtractionTest, PeriodIndexRestartsAtEverySspOfTheDevice) {
  // Pattern frame 0 uses row 0 (always 0), pattern frame 1 row 1 (always
  // 1): each frame gives its period index as its one bit. One PDM channel
  // packs them, frame 0 in bit 0.
  std::vector<std::vector<uint8_t>> bits(32, Bits({0, 1}));
  StreamCapture sc = Capture(bits);
  sc.def.iNbrOfFrames = 2;
  sc.def.iFrameBits.assign(192, 0);
  sc.def.iFrameBits[0 * 2 + 1] = 1;
  sc.def.iFrameBits[96 + 1 * 2 + 1] = 1;
  sc.capture->Frames.SetSSP(5, 1 << 1);
  sc.capture->Frames.SetSSP(8, 0x8000 | 1 << 1);
  sc.capture->Frames.SetSSP(3, 1 << 2);  // another device's SSP changes nothing
  uint32_t expected = 0;
  for (uint32_t f = 0; f < 32; ++f) {
    const uint32_t last = f >= 8 ? 8 : f >= 5 ? 5 : 0;
    expected |= ((f - last) % 2) << f;
  }
  const auto r = ExtractPDM(sc.capture->Frames, sc.def);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Samples, (std::vector<uint32_t>{expected}));
  EXPECT_EQ(expected & 0x3FF, 0b1001001010u);  // 0,1,0,1,0,0,1,0,0,1

  // With no period every frame uses pattern frame 0: all zeros.
  sc.def.iNbrOfFrames = 0;
  EXPECT_EQ(ExtractPDM(sc.capture->Frames, sc.def).Samples, (std::vector<uint32_t>{0}));
}

TEST(SampleExtractionTest, PcmResynchronisesAtAnSspFrame) {
  // Three isochronous channels of 8 bits. Frame 0: channel 0's sample and
  // three bits of channel 1; frame 1 is an SSP frame.
  auto run = [](std::vector<uint8_t> first) {
    StreamCapture sc = Capture({first, Repeat(1, 8)}, 48);
    sc.def.iFrameBits.assign(96, 0);
    for (size_t r = 0; r < first.size(); ++r) sc.def.iFrameBits[r * 2 + 1] = 1;
    for (size_t r = 0; r < 8; ++r) sc.def.iFrameBits[r * 2 + 1] = 1;
    sc.def.iSampleLength = 8;
    sc.def.iNbrOfChannels = 3;
    sc.capture->Frames.SetSSP(0, 1 << 1);  // on the first frame: nothing
    sc.capture->Frames.SetSSP(1, 1 << 1);
    return ExtractPCM(sc.capture->Frames, sc.def);
  };
  // Frame 1 has only 8 used rows, but frame 0 of the same pattern uses more:
  // the descriptors are per pattern frame, so both frames read 11 rows.
  const auto partial = run(Cat({Repeat(0, 8), Bits({1, 1, 1})}));
  ASSERT_TRUE(partial.Ok);
  // 0, then 0xE0000000 and one zero sample, then frame 1 restarts at channel
  // 0 (its 11 bits: one sample of ones and three bits dropped at the end).
  EXPECT_EQ(partial.Samples, (std::vector<uint32_t>{0, 0xE0000000u, 0, 0xFF000000u}));

  // A whole sample received and no bit pending: nothing is appended.
  const auto whole = run(Repeat(0, 8));
  EXPECT_EQ(whole.Samples, (std::vector<uint32_t>{0, 0xFF000000u}));

  // A lone flow bit is dropped at the SSP: one stream bit per frame, 0 then
  // (SSP) 1 and 1 give the flow value 3, not 1.
  StreamCapture lone = Capture({Bits({0}), Bits({1}), Bits({1})}, 1);
  lone.def.iSampleLength = 8;
  lone.def.iNbrOfChannels = 3;
  lone.def.iPortFlowMode = 2;
  lone.capture->Frames.SetSSP(1, 1 << 1);
  const auto r = ExtractPCM(lone.capture->Frames, lone.def);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Flow, (std::vector<uint8_t>{3}));
  EXPECT_TRUE(r.Samples.empty());
}

TEST(SampleExtractionTest, PdmDealsBitsToChannelsAndKeepsWholeGroups) {
  {
    StreamCapture sc = Capture(Framed(Cat({Bits({1}), Repeat(0, 31)}), 16), 16);
    EXPECT_EQ(ExtractPDM(sc.capture->Frames, sc.def).Samples, (std::vector<uint32_t>{1}));
  }
  {
    std::vector<uint8_t> alternate;
    for (int i = 0; i < 128; ++i) alternate.push_back(i % 2 == 0 ? 1 : 0);
    StreamCapture sc = Capture(Framed(alternate, 32), 32);
    sc.def.iNbrOfChannels = 2;
    EXPECT_EQ(ExtractPDM(sc.capture->Frames, sc.def).Samples,
              (std::vector<uint32_t>{0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0}));
  }
  {
    StreamCapture sc = Capture(Framed(Repeat(1, 100), 25), 25);
    sc.def.iNbrOfChannels = 3;
    const auto r = ExtractPDM(sc.capture->Frames, sc.def);
    EXPECT_EQ(r.Samples, (std::vector<uint32_t>(3, 0xFFFFFFFFu)));
  }
  {
    StreamCapture sc = Capture(Framed(Repeat(1, 62), 31), 31);
    sc.def.iNbrOfChannels = 2;
    const auto r = ExtractPDM(sc.capture->Frames, sc.def);
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Samples.empty());
  }
}

TEST(SampleExtractionTest, PdmSspInsideAChannelCycleClosesTheCycle) {
  // Two channels, 21 stream bits of ones per frame. Frames 0 to 2 deal 63
  // bits: 31 whole cycles and channel 0 of the 32nd. The SSP of frame 3
  // closes that cycle with channel 1 at 0, which completes the group; the
  // frame's own bits then start at channel 0 without a second group.
  StreamCapture sc = Capture(std::vector<std::vector<uint8_t>>(4, Repeat(1, 21)), 21);
  sc.def.iNbrOfChannels = 2;
  sc.capture->Frames.SetSSP(3, 1 << 1);
  const auto r = ExtractPDM(sc.capture->Frames, sc.def);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Samples, (std::vector<uint32_t>{0xFFFFFFFFu, 0x7FFFFFFFu}));
}

TEST(SampleExtractionTest, ProgressCountsInUnitsOf512Frames) {
  StreamCapture sc = Capture(std::vector<std::vector<uint8_t>>(1300));
  int64_t maximum = -1;
  std::vector<std::pair<int64_t, int64_t>> changes;  // (value, frames done when it was set)
  int64_t calls = 0;
  SampleProgress progress;
  progress.Maximum = [&](int64_t m) { maximum = m; };
  progress.Update = [&](int64_t v) { changes.emplace_back(v, calls++); };
  ASSERT_TRUE(ExtractPDM(sc.capture->Frames, sc.def, {}, progress).Ok);
  EXPECT_EQ(maximum, 2);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].first, 0);
  EXPECT_EQ(changes[1].first, 1);
  EXPECT_EQ(changes[2].first, 2);
  EXPECT_EQ(SampleProgressMaximum(0, 511), 0);
  EXPECT_EQ(SampleProgressMaximum(10, 5), 0);
}

TEST(SampleExtractionTest, BadDefinitionsFailWithoutTouchingTheStream) {
  StreamCapture sc = Capture({Repeat(1, 48), Repeat(1, 48)});
  struct Case {
    const char* name;
    std::function<void(CapturedStreamDefinition&)> change;
    bool pcm;
  };
  const std::vector<Case> cases = {
      {"end past the capture", [](CapturedStreamDefinition& d) { d.iEndFrame = 3; }, false},
      {"more rows than the frame", [](CapturedStreamDefinition& d) {
         d.iFrameRows = 50;
         d.iFrameBits.assign(100, 1);
       }, false},
      {"descriptors short of the pattern", [](CapturedStreamDefinition& d) { d.iFrameBits.resize(90); }, true},
      {"ten PDM channels", [](CapturedStreamDefinition& d) { d.iNbrOfChannels = 10; }, false},
      {"no PCM channel", [](CapturedStreamDefinition& d) {
         d.iNbrOfChannels = 0;
         d.iSampleLength = 8;
       }, true},
  };
  for (const Case& c : cases) {
    CapturedStreamDefinition def = sc.def;
    def.iSampleLength = c.pcm ? 8 : 1;
    c.change(def);
    const auto r = ExtractSamples(sc.capture->Frames, def);
    EXPECT_FALSE(r.Ok) << c.name;
    EXPECT_EQ(r.Pcm, c.pcm) << c.name;

    // The stream keeps what it had; a retry that succeeds replaces it whole.
    Stream stream;
    stream.iSampleLength = def.iSampleLength;
    stream.iSamplesPCM = {7};
    stream.iSamplesPDM = {7};
    ApplySampleResult(stream, r);
    EXPECT_EQ(c.pcm ? stream.iSamplesPCM : stream.iSamplesPDM, (std::vector<uint32_t>{7})) << c.name;
    EXPECT_FALSE(SamplesExtracted(stream)) << c.name;
  }
  Stream stream;
  stream.iSamplesPDM = {7};
  ApplySampleResult(stream, ExtractPDM(sc.capture->Frames, sc.def));
  ApplySampleResult(stream, ExtractPDM(sc.capture->Frames, sc.def));
  EXPECT_EQ(stream.iSamplesPDM, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  EXPECT_TRUE(SamplesExtracted(stream));
}

TEST(SampleExtractionTest, LongPatternsAndLongSamplesKeepTheirBits) {
  // A pattern of 730 frames of 96 slots (70,080 slots): pattern frame 700
  // starts at slot 67,200, past what a 16-bit index reaches.
  std::vector<std::vector<uint8_t>> bits(701, Bits({0}));
  bits[700] = Bits({1, 1});
  StreamCapture sc = Capture(bits);
  sc.def.iNbrOfFrames = 730;
  sc.def.iFrameBits.assign(730 * 96, 0);
  sc.def.iFrameBits[700 * 96 + 1] = 1;
  sc.def.iFrameBits[700 * 96 + 3] = 1;
  sc.def.iSampleLength = 2;
  const auto r = ExtractPCM(sc.capture->Frames, sc.def);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Samples, (std::vector<uint32_t>{0xC0000000u}));

  // A 40-bit sample keeps its first 32 bits.
  StreamCapture longSample = Capture(Framed(Cat({Repeat(1, 32), Repeat(1, 8)}), 40), 40);
  longSample.def.iSampleLength = 40;
  EXPECT_EQ(ExtractPCM(longSample.capture->Frames, longSample.def).Samples, (std::vector<uint32_t>{0xFFFFFFFFu}));
}

TEST(SampleExtractionTest, AStopEndsTheRunAsAFailure) {
  StreamCapture sc = Capture(std::vector<std::vector<uint8_t>>(1100));
  std::stop_source source;
  source.request_stop();
  const auto r = ExtractPDM(sc.capture->Frames, sc.def, source.get_token());
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Stopped);
}

}  // namespace
}  // namespace corvalis
