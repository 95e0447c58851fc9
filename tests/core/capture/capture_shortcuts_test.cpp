// The load's shortcuts give what the long ways give: the parity bits the
// reader computes as it reads equal those of a pass over the file, and the
// walk finds the same shapes through the store's shape runs as through the
// records in the file.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "command_walk_support.h"
#include "core/capture/command_analysis.h"
#include "core/capture/zel_reader.h"
#include "zel_writer.h"

namespace corvalis {
namespace {

using test_walk::Frame;
using test_walk::Ping;
using test_walk::Read;
using test_walk::Write;
using test_zel::ZelFrame;

// Frames of many shapes (wide ones, short slot counts, no rows) with random
// slot bytes, some of them above 1.
std::vector<ZelFrame> MixedFrames(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<ZelFrame> frames;
  const std::vector<std::pair<uint16_t, uint8_t>> shapes = {{48, 2}, {48, 16}, {64, 17}, {0, 4}, {7, 3},
                                                             {48, 1}, {50, 9}, {256, 16}, {48, 2}};
  for (size_t n = 0; n < 60; ++n) {
    const auto [rows, columns] = shapes[n % shapes.size()];
    ZelFrame frame = Frame(Read(1, n, n), rows, columns);
    std::vector<uint8_t> slots(size_t{rows} * columns);
    for (uint8_t& slot : slots) slot = random() % 3 == 0 ? static_cast<uint8_t>(random() % 4) : 0;
    if (n % 5 == 0 && !slots.empty()) slots.resize(slots.size() - 1 - n % slots.size());  // short record
    frame.RawSlots = slots;
    frames.push_back(frame);
  }
  return frames;
}

TEST(CaptureShortcutsTest, ParityOfTheReaderEqualsAPassOverTheFile) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const std::vector<uint8_t> bytes = test_zel::WriteZel(MixedFrames(seed));
    ZelCapture quick;
    ASSERT_EQ(FileLoadZelRev2(quick, MappedFile::FromBytes(bytes)), FileResult::kOk);
    ASSERT_EQ(ComputeParity(quick), "");
    // Any parity setter voids the reader's pass: the computation reads the
    // file again and sets every frame.
    ZelCapture again;
    ASSERT_EQ(FileLoadZelRev2(again, MappedFile::FromBytes(bytes)), FileResult::kOk);
    for (size_t i = 0; i < again.Frames.Size(); ++i) again.Frames.SetParity(i, 0, 0, 0);
    ASSERT_EQ(ComputeParity(again), "");
    ASSERT_EQ(quick.Frames.Size(), again.Frames.Size());
    EXPECT_EQ(quick.iNRZIInit, again.iNRZIInit) << seed;
    for (size_t i = 0; i < quick.Frames.Size(); ++i) {
      for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(quick.Frames.ParitySplitLow(i, k), again.Frames.ParitySplitLow(i, k)) << seed << " " << i;
        EXPECT_EQ(quick.Frames.ParitySplitHigh(i, k), again.Frames.ParitySplitHigh(i, k)) << seed << " " << i;
        EXPECT_EQ(quick.Frames.ComputedParity(i, k), again.Frames.ComputedParity(i, k)) << seed << " " << i;
      }
    }
  }
}

// The same frames appended without their shapes: the walk reads every shape
// from the file.
std::unique_ptr<ZelCapture> WithoutShapeRuns(const ZelCapture& loaded) {
  auto capture = std::make_unique<ZelCapture>();
  capture->Options = loaded.Options;
  capture->Frames.AttachFile(loaded.Frames.File());
  for (size_t i = 0; i < loaded.Frames.Size(); ++i) {
    FrameRecord record;
    record.Offset = loaded.Frames.Offset(i);
    record.TimeStamp = loaded.Frames.TimeStamp(i);
    record.iCmd = loaded.Frames.iCmd(i);
    record.ParityCheck = loaded.Frames.ParityCheck(i);
    record.DSyncCheck = loaded.Frames.DSyncCheck(i);
    record.SSyncCheck = loaded.Frames.SSyncCheck(i);
    EXPECT_TRUE(capture->Frames.Append(record));
    capture->Frames.SetBusFrequency(i, loaded.Frames.BusFrequency(i));
  }
  return capture;
}

TEST(CaptureShortcutsTest, ShapeRunsAndRecordsGiveTheSameWalk) {
  // Port set-ups, channel enables and bank switches on frames whose shape
  // changes, so that streams take the shapes of the frames after them.
  std::vector<ZelFrame> frames = {
      Frame(Write(1, 0x0122, 63)),         Frame(Write(1, 0x0126, 0x11), 64, 4),
      Frame(Write(1, 0x0120, 1), 48, 2),   Frame(Ping(), 96, 8),
      Frame(Write(15, 0x0326, 0), 96, 8),  Frame(Write(1, 0x0130, 3), 32, 16),
      Frame(Write(1, 0x60, 0), 48, 2),     Frame(Ping(0, true), 48, 4),
      Frame(Write(2, 0x0220, 3), 48, 4),   Frame(Write(15, 0x70, 0), 200, 2),
      Frame(Read(2, 0x0220, 3), 200, 2),   Frame(Write(2, 0x0220, 1), 48, 2),
  };
  auto runs = test_walk::Loaded(frames);
  ASSERT_TRUE(runs->Frames.ShapeRunsValid());
  auto records = WithoutShapeRuns(*runs);
  ASSERT_FALSE(records->Frames.ShapeRunsValid());
  ASSERT_EQ(AnalyzeCmd(*runs), "");
  ASSERT_EQ(AnalyzeCmd(*records), "");

  EXPECT_EQ(runs->iShapes, records->iShapes);
  EXPECT_EQ(runs->iShapes.size(), 6u);
  EXPECT_EQ(runs->iNbrOfShapeChange, records->iNbrOfShapeChange);
  ASSERT_EQ(runs->CapturedDevices.size(), records->CapturedDevices.size());
  size_t streams = 0;
  for (size_t d = 0; d < runs->CapturedDevices.size(); ++d) {
    const Device& a = *runs->CapturedDevices[d];
    const Device& b = *records->CapturedDevices[d];
    ASSERT_EQ(a.Ports.size(), b.Ports.size());
    for (size_t p = 0; p < a.Ports.size(); ++p) {
      EXPECT_EQ(a.Ports[p]->Register, b.Ports[p]->Register);
      ASSERT_EQ(a.Ports[p]->Streams.size(), b.Ports[p]->Streams.size());
      for (size_t s = 0; s < a.Ports[p]->Streams.size(); ++s) {
        const Stream& x = *a.Ports[p]->Streams[s];
        const Stream& y = *b.Ports[p]->Streams[s];
        EXPECT_EQ(x.iStartFrame, y.iStartFrame);
        EXPECT_EQ(x.iEndFrame, y.iEndFrame);
        EXPECT_EQ(x.iFrameCols, y.iFrameCols);
        EXPECT_EQ(x.iFrameRows, y.iFrameRows);
        EXPECT_EQ(x.iHStop, y.iHStop);
        ++streams;
      }
    }
  }
  EXPECT_GT(streams, 2u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(runs->Frames.SSP(i), records->Frames.SSP(i)) << i;
    EXPECT_EQ(runs->Frames.Type(i), records->Frames.Type(i)) << i;
  }
}

}  // namespace
}  // namespace corvalis
