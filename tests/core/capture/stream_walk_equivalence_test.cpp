// The sample extraction and the BRA block cut read a frame's stream bits
// straight from its record; they must give what the plain walks give, frame
// by frame through the row words, on captures of every kind: shapes changing
// inside the stream, records holding fewer slots than their shape, columns
// from 16 on, skipped records, a file ending inside a record or shortened
// after the load (both end alike), stream maps larger or smaller than the
// frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/capture/bra_capture.h"
#include "core/capture/sample_extraction.h"
#include "core/capture/stream_slot_gather.h"
#include "core/capture/zel_reader.h"
#include "zel_writer.h"

namespace corvalis {
namespace {

using test_zel::ZelFrame;

struct Shape {
  uint16_t Rows;
  uint8_t Columns;
};

// Frame shapes the captures are made of: the usual ones, columns from 16 on,
// a single row, and the most slots a frame can have.
constexpr Shape kShapes[] = {{48, 2}, {48, 16}, {8, 16}, {12, 20}, {4, 3}, {1, 2}, {256, 16}, {2, 200}, {64, 8}};

std::vector<ZelFrame> RandomFrames(std::mt19937& rng, size_t count) {
  std::vector<ZelFrame> frames;
  Shape shape = kShapes[rng() % std::size(kShapes)];
  for (size_t n = 0; n < count; ++n) {
    if (rng() % 8 == 0) shape = kShapes[rng() % std::size(kShapes)];
    ZelFrame frame;
    frame.Rows = shape.Rows;
    frame.Columns = shape.Columns;
    size_t slots = size_t{shape.Rows} * shape.Columns;
    if (rng() % 10 == 0) slots = rng() % (slots + 1);  // a record holding fewer slots than its shape
    std::vector<uint8_t> bytes(slots);
    for (uint8_t& b : bytes) b = rng() % 2 == 0 ? 0 : static_cast<uint8_t>(1 + rng() % 255);
    frame.RawSlots = std::move(bytes);
    if (rng() % 20 == 0) frame.Kind = 1;  // skipped by the reader
    frames.push_back(std::move(frame));
  }
  return frames;
}

// A stream definition over the capture's frames, some fitting them, some not.
CapturedStreamDefinition RandomDefinition(std::mt19937& rng, uint64_t frames) {
  CapturedStreamDefinition def;
  const Shape shape = kShapes[rng() % std::size(kShapes)];
  def.iFrameRows = static_cast<uint16_t>(rng() % 4 == 0 ? 1 + rng() % 70 : shape.Rows);
  def.iFrameCols = static_cast<uint8_t>(rng() % 4 == 0 ? 1 + rng() % 20 : shape.Columns);
  def.iNbrOfFrames = static_cast<uint16_t>(rng() % 4);
  def.iStartFrame = static_cast<uint32_t>(rng() % 4);
  def.iEndFrame = static_cast<uint32_t>(frames - std::min<uint64_t>(frames, rng() % 3) + (rng() % 6 == 0 ? 2 : 0));
  def.Address = static_cast<uint8_t>(rng() % 17);
  const uint64_t slots = uint64_t{def.iFrameRows} * def.iFrameCols * (def.iNbrOfFrames == 0 ? 1 : def.iNbrOfFrames);
  const uint64_t short_ = rng() % 8 == 0 ? rng() % (slots + 1) : 0;  // a map not reaching the last pattern frame
  def.iFrameBits.assign(slots - short_, 0);
  const uint32_t density = 1 + rng() % 4;
  constexpr uint32_t kDescriptors[] = {1, 0x101, 0x10000, 0x8001};  // 0x10000: no slot bit, unused
  for (uint32_t& d : def.iFrameBits) {
    if (rng() % 4 < density) d = kDescriptors[rng() % 4];
  }
  return def;
}

// A loaded capture of random frames, with random SSP bits.
std::unique_ptr<ZelCapture> RandomCapture(std::mt19937& rng, std::vector<uint8_t>* bytesOut = nullptr) {
  test_zel::ZelWriterOptions options;
  if (rng() % 5 == 0) options.CutLastRecord = rng() % 300;  // the file ends inside the last record
  std::vector<uint8_t> bytes = test_zel::WriteZel(RandomFrames(rng, 20 + rng() % 60), options);
  if (bytesOut != nullptr) *bytesOut = bytes;
  auto capture = std::make_unique<ZelCapture>();
  FileLoadZelRev2(*capture, MappedFile::FromBytes(std::move(bytes)));
  for (uint64_t f = 0; f < capture->Frames.Size(); ++f) {
    if (rng() % 6 == 0) capture->Frames.SetSSP(static_cast<size_t>(f), static_cast<uint16_t>(1u << (rng() % 16)));
  }
  return capture;
}

struct Run {
  SampleExtractionResult Result;
  std::vector<int64_t> Progress;
};

template <typename Extract>
Run Extracted(Extract extract, const FrameStore& frames, const CapturedStreamDefinition& def) {
  Run run;
  SampleProgress progress;
  progress.Maximum = [&](int64_t m) { run.Progress.push_back(-1 - m); };
  progress.Update = [&](int64_t v) { run.Progress.push_back(v); };
  run.Result = extract(frames, def, {}, progress);
  return run;
}

void ExpectSameSamples(const FrameStore& frames, const CapturedStreamDefinition& def, const std::string& where) {
  SCOPED_TRACE(where);
  const bool pcm = def.iSampleLength > 1;
  const Run fast = pcm ? Extracted(ExtractPCM, frames, def) : Extracted(ExtractPDM, frames, def);
  const Run plain =
      pcm ? Extracted(ExtractPCMReference, frames, def) : Extracted(ExtractPDMReference, frames, def);
  EXPECT_EQ(fast.Result.Pcm, plain.Result.Pcm);
  EXPECT_EQ(fast.Result.Ok, plain.Result.Ok);
  EXPECT_EQ(fast.Result.Stopped, plain.Result.Stopped);
  EXPECT_EQ(fast.Result.Failure, plain.Result.Failure);
  EXPECT_EQ(fast.Result.FileShortened, plain.Result.FileShortened);
  EXPECT_EQ(fast.Result.Samples, plain.Result.Samples);
  EXPECT_EQ(fast.Result.Flow, plain.Result.Flow);
  EXPECT_EQ(fast.Progress, plain.Progress);
  if (fast.Result.Ok) {
    // The arrays are made at their final size, with no room to spare.
    EXPECT_EQ(fast.Result.Samples.capacity(), fast.Result.Samples.size());
    EXPECT_EQ(fast.Result.Flow.capacity(), fast.Result.Flow.size());
  }
}

void ExpectSameBlocks(const FrameStore& frames, const CapturedStreamDefinition& def, const std::string& where) {
  SCOPED_TRACE(where);
  bool fastShortened = false;
  bool plainShortened = false;
  const auto fast = CutBRABlocks(frames, def, {}, {}, &fastShortened);
  const auto plain = CutBRABlocksReference(frames, def, {}, {}, &plainShortened);
  ASSERT_EQ(fastShortened, plainShortened);
  ASSERT_EQ(fast == nullptr, fastShortened);
  ASSERT_EQ(plain == nullptr, plainShortened);
  if (fastShortened) return;
  ASSERT_EQ(fast->Size(), plain->Size());
  for (size_t k = 0; k < fast->Size(); ++k) {
    const BraBlockView a = fast->At(k);
    const BraBlockView b = plain->At(k);
    ASSERT_EQ(a.Frame(), b.Frame()) << "block " << k;
    ASSERT_EQ(a.Header(), b.Header()) << "block " << k;
    ASSERT_EQ(a.HeaderCRC(), b.HeaderCRC()) << "block " << k;
    ASSERT_EQ(a.HeaderResponse(), b.HeaderResponse()) << "block " << k;
    ASSERT_EQ(a.DataCRC(), b.DataCRC()) << "block " << k;
    ASSERT_EQ(a.FooterResponse(), b.FooterResponse()) << "block " << k;
    ASSERT_EQ(std::vector<uint8_t>(a.DataBytes.begin(), a.DataBytes.end()),
              std::vector<uint8_t>(b.DataBytes.begin(), b.DataBytes.end()))
        << "block " << k;
  }
}

// Every sample length and channel count that takes a different road: PDM of
// 0 to 10 channels (past 9 a PDM stream fails) and a count whose low byte is
// 1; PCM of 2 to 40 bits (past 32 the bits have no place), with and without
// flow bits, of 1 to 9 channels, and none.
void ExpectSameOnEveryLayout(const FrameStore& frames, CapturedStreamDefinition def, const std::string& where) {
  for (int64_t channels : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 0x101}) {
    def.iSampleLength = 1;
    def.iNbrOfChannels = channels;
    ExpectSameSamples(frames, def, where + " PDM channels " + std::to_string(channels));
  }
  for (int64_t length : {2, 3, 8, 16, 20, 24, 31, 32, 33, 40}) {
    for (int64_t channels : {0, 1, 2, 3, 6, 9}) {
      for (int64_t flow : {0, 1}) {
        def.iSampleLength = length;
        def.iNbrOfChannels = channels;
        def.iPortFlowMode = flow;
        ExpectSameSamples(frames, def,
                          where + " PCM " + std::to_string(length) + " x " + std::to_string(channels) +
                              (flow != 0 ? " with flow" : ""));
      }
    }
  }
}

TEST(StreamWalkEquivalence, SamplesAndBlocksMatchThePlainWalksOnRandomCaptures) {
  std::mt19937 rng(58);
  for (int capture = 0; capture < 40; ++capture) {
    const auto loaded = RandomCapture(rng);
    for (int d = 0; d < 4; ++d) {
      const CapturedStreamDefinition def = RandomDefinition(rng, loaded->Frames.Size());
      const std::string where = "capture " + std::to_string(capture) + " stream " + std::to_string(d);
      ExpectSameOnEveryLayout(loaded->Frames, def, where);
      ExpectSameBlocks(loaded->Frames, def, where);
    }
  }
}

// The processor here may compress slot bits in one instruction: the portable
// way, which other processors take, must gather the same bits.
TEST(StreamWalkEquivalence, PortableBitCompressGathersTheSameBits) {
  std::mt19937 rng(60);
  using Gather = StreamSlotGather;
  for (int capture = 0; capture < 30; ++capture) {
    const auto loaded = RandomCapture(rng);
    const CapturedStreamDefinition def = RandomDefinition(rng, loaded->Frames.Size());
    for (const Gather::Mode mode : {Gather::Mode::kSamples, Gather::Mode::kBlocks}) {
      Gather best(loaded->Frames, def, mode);
      Gather portable(loaded->Frames, def, mode, Gather::BitCompress::kPortable);
      const uint64_t period = def.iNbrOfFrames == 0 ? 1 : def.iNbrOfFrames;
      for (uint64_t f = 0; f < loaded->Frames.Size(); ++f) {
        SCOPED_TRACE("capture " + std::to_string(capture) + " frame " + std::to_string(f));
        const Gather::Status status = best.Gather(f, f % period);
        ASSERT_EQ(portable.Gather(f, f % period), status);
        if (status != Gather::Status::kOk) continue;
        ASSERT_EQ(portable.Count(), best.Count());
        ASSERT_EQ(portable.Carried(), best.Carried());
        for (size_t p = 0; p < Gather::kReadableBits; p += 64) ASSERT_EQ(portable.Take(p, 64), best.Take(p, 64)) << p;
      }
    }
  }
}

// A capture whose file another program shortens after the load: a walk that
// reaches a frame past the new end fails there on both roads, as a shortened
// file.
TEST(StreamWalkEquivalence, FramesPastTheShortenedFileEndBothRoadsAlike) {
  std::mt19937 rng(59);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("stream_walk_equivalence_" + std::to_string(::getpid()) + ".zel");
  for (int capture = 0; capture < 6; ++capture) {
    std::vector<uint8_t> bytes;
    {
      const auto frames = RandomFrames(rng, 40 + rng() % 40);
      bytes = test_zel::WriteZel(frames);
    }
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto file = std::make_shared<MappedFile>();
    ASSERT_EQ(file->Open(path), FileResult::kOk);
    ZelCapture loaded;
    FileLoadZelRev2(loaded, file);
    ASSERT_GT(loaded.Frames.Size(), 10u);
    for (uint64_t f = 0; f < loaded.Frames.Size(); f += 7) loaded.Frames.SetSSP(static_cast<size_t>(f), 0xFFFF);
    // Cut inside a record past the middle: the rest of the frames lie past the end.
    const uint64_t cut = loaded.Frames.Offset(static_cast<size_t>(loaded.Frames.Size() / 2)) + rng() % 60;
    std::filesystem::resize_file(path, cut);
    ASSERT_EQ(loaded.Frames.FileLength(), cut);
    for (int d = 0; d < 3; ++d) {
      CapturedStreamDefinition def = RandomDefinition(rng, loaded.Frames.Size());
      const std::string where = "capture " + std::to_string(capture) + " stream " + std::to_string(d);
      ExpectSameOnEveryLayout(loaded.Frames, def, where);
      ExpectSameBlocks(loaded.Frames, def, where);
    }
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace
}  // namespace corvalis
