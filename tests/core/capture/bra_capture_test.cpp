#include "core/capture/bra_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <vector>

#include "bra_block_support.h"
#include "command_walk_support.h"
#include "core/capture/bra_tab.h"
#include "core/model/task.h"

namespace corvalis {
namespace {

using test_zel::ZelFrame;

std::vector<uint8_t> BitsOf(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> bits;
  for (uint8_t b : bytes) {
    for (int k = 7; k >= 0; --k) bits.push_back(static_cast<uint8_t>((b >> k) & 1));
  }
  return bits;
}

// A frame whose columns 1.. carry `bits` row after row (column 0 keeps the
// control word); slots past the bits are 0.
ZelFrame BitsFrame(const std::vector<uint8_t>& bits, uint16_t rows = 160, uint8_t columns = 16) {
  ZelFrame frame;
  frame.Rows = rows;
  frame.Columns = columns;
  frame.Data.assign(rows, 0);
  size_t n = 0;
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 1; c < columns; ++c, ++n) {
      if (n < bits.size() && bits[n] != 0) frame.Data[r] = static_cast<uint16_t>(frame.Data[r] | 1u << c);
    }
  }
  return frame;
}

// Descriptors of `frames` pattern frames of rows x columns slots: the first
// `limit` slots of columns 1.. of each frame carry the stream.
std::vector<uint32_t> Descriptors(uint16_t rows, uint8_t columns, size_t limit = SIZE_MAX, size_t frames = 1) {
  std::vector<uint32_t> d(size_t{rows} * columns * frames, 0);
  for (size_t p = 0; p < frames; ++p) {
    size_t n = 0;
    for (size_t r = 0; r < rows; ++r) {
      for (size_t c = 1; c < columns; ++c) {
        if (n++ < limit) d[(p * rows + r) * columns + c] = 0x101;
      }
    }
  }
  return d;
}

// A loaded capture with device `address` whose port 0 carries `streams`.
std::unique_ptr<ZelCapture> WithStreams(const std::vector<ZelFrame>& frames, std::vector<std::shared_ptr<Stream>> streams,
                                        uint8_t address = 3) {
  auto capture = test_walk::Loaded(frames);
  auto device = std::make_shared<Device>();
  device->Address = address;
  auto port = std::make_shared<DataPort>();
  port->Streams = std::move(streams);
  device->Ports.push_back(port);
  capture->CapturedDevices.push_back(device);
  return capture;
}

std::shared_ptr<Stream> StreamOver(uint32_t start, uint32_t end, std::vector<uint32_t> bits, uint16_t rows = 160,
                                   uint8_t columns = 16, uint16_t period = 1) {
  auto s = std::make_shared<Stream>();
  s->iStartFrame = start;
  s->iEndFrame = end;
  s->iFrameRows = rows;
  s->iFrameCols = columns;
  s->iNbrOfFrames = period;
  s->iFrameBits = std::move(bits);
  return s;
}

BRABlock Cut(const std::vector<uint8_t>& bytes, size_t limit = SIZE_MAX) {
  auto stream = StreamOver(0, 1, Descriptors(160, 16, limit));
  auto capture = WithStreams({BitsFrame(BitsOf(bytes))}, {stream});
  ExtractBRABlocks(*capture, 0, 0, 0);
  EXPECT_EQ(stream->flgBRA, 1);
  EXPECT_EQ(BraBlockCount(*stream), 1u);
  return BraBlockAt(*stream, 0).ToBlock();
}

TEST(ExtractBRABlocks, CutsHeaderCrcResponsesAndDataFromTheStreamBits) {
  std::vector<uint8_t> bytes = {0xC1, 0x02, 0x12, 0x34, 0x56, 0x78, 0x5A, 0x08};
  for (int j = 0; j < 258; ++j) bytes.push_back(static_cast<uint8_t>(j * 7 + 1));
  bytes.push_back(0xA5);  // data CRC at 2,128
  bytes.push_back(0x28);  // footer at 2,136
  bytes.push_back(0xFF);  // past the block
  const BRABlock b = Cut(bytes);
  EXPECT_EQ(b.Header, (std::array<uint8_t, 6>{0xC1, 0x02, 0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(b.HeaderCRC, 0x5A);
  EXPECT_EQ(b.HeaderResponse, 0x08);
  ASSERT_EQ(b.DataBytes.size(), 258u);
  EXPECT_EQ(b.DataBytes.front(), 1);
  EXPECT_EQ(b.DataBytes.back(), static_cast<uint8_t>(257 * 7 + 1));
  EXPECT_EQ(b.DataCRC, 0xA5);
  EXPECT_EQ(b.FooterResponse, 0x28);
  EXPECT_EQ(b.Frame, 0);
}

TEST(ExtractBRABlocks, IdleAndShortBlocks) {
  const BRABlock idle = Cut({0x3F, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(idle.Header, (std::array<uint8_t, 6>{0x3F, 1, 2, 3, 4, 5}));
  EXPECT_EQ(idle.HeaderCRC, 0xFF);
  EXPECT_EQ(idle.HeaderResponse, 0);
  EXPECT_TRUE(idle.DataBytes.empty());
  EXPECT_EQ(idle.DataCRC, 0xFF);
  EXPECT_EQ(idle.FooterResponse, 0);

  for (uint8_t type : {0x40, 0x80}) {
    const BRABlock b = Cut({type, 1, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55});
    EXPECT_EQ(b.DataBytes, (std::vector<uint8_t>{0x33})) << int{type};
    EXPECT_EQ(b.DataCRC, 0x44);
    EXPECT_EQ(b.FooterResponse, 0x55);
  }
  const BRABlock none = Cut({0xC0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44});
  EXPECT_TRUE(none.DataBytes.empty());
  EXPECT_EQ(none.DataCRC, 0x33);
  EXPECT_EQ(none.FooterResponse, 0x44);

  // 100 stream slots, N = 20: bytes 0..3 whole, byte 4 its high nibble; the frame carried no more.
  const BRABlock cut = Cut({0xC0, 20, 0, 0, 0, 0, 0x11, 0x22, 0xA1, 0xA2, 0xA3, 0xA4, 0xBC, 0xFF, 0xFF}, 100);
  EXPECT_EQ(cut.Header[1], 20);
  EXPECT_EQ(cut.DataBytes, (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4, 0xB0}));
  EXPECT_EQ(cut.DataCRC, 0);
  EXPECT_EQ(cut.FooterResponse, 0);
}

TEST(ExtractBRABlocks, ABlockKeepsOnlyTheDataBytesItsFrameCarried) {
  // Stream bits all 1: header bytes 0xFF claim 511 data bytes.
  const std::vector<uint8_t> ones(2400, 1);
  struct Case {
    size_t streamSlots;
    size_t kept;
  };
  const std::vector<Case> cases = {
      {48, 0}, {64, 0}, {65, 1}, {72, 1}, {73, 2}, {100, 5}, {2400, 292},
  };
  for (const Case& c : cases) {
    auto stream = StreamOver(0, 1, Descriptors(160, 16, c.streamSlots));
    auto capture = WithStreams({BitsFrame(ones)}, {stream});
    ExtractBRABlocks(*capture, 0, 0, 0);
    const BRABlock b = BraBlockAt(*stream, 0).ToBlock();
    EXPECT_EQ(b.Header[0], 0xFF) << c.streamSlots;
    EXPECT_EQ(b.Header[1], 0xFF) << c.streamSlots;
    EXPECT_EQ(b.DataBytes.size(), c.kept) << c.streamSlots;
    for (uint8_t byte : b.DataBytes) EXPECT_NE(byte, 0) << c.streamSlots;  // each holds a carried bit
  }

  // A port-0 stream defined over noise of 48 x 2 frames: every block claims 511 bytes and its frame
  // carries only the 48 header bits, so the store holds no data bytes.
  std::vector<ZelFrame> noise;
  for (int f = 0; f < 200; ++f) {
    ZelFrame frame;
    frame.Data.assign(48, 0xFFFE);
    noise.push_back(frame);
  }
  auto stream = StreamOver(0, 200, Descriptors(48, 2), 48, 2);
  auto capture = WithStreams(noise, {stream});
  ExtractBRABlocks(*capture, 0, 0, 0);
  ASSERT_EQ(BraBlockCount(*stream), 200u);
  EXPECT_EQ(BraBlockAt(*stream, 199).Header()[1], 0xFF);
  EXPECT_EQ(stream->CapturedBRABlocks->DataByteCount(), 0u);
  EXPECT_LE(stream->CapturedBRABlocks->ResidentBytes(), 200u * sizeof(BraBlockRecord));
}

TEST(ExtractBRABlocks, MoreThan4096StreamSlotsReadZeroPastTheBitList) {
  std::vector<uint8_t> ones(15 * 256, 1);
  ones[6] = 0;  // 0xFD: marker 3, count bit 8 set
  auto stream = StreamOver(0, 1, Descriptors(300, 16), 300, 16);
  auto capture = WithStreams({BitsFrame(ones, 256, 16)}, {stream});
  ExtractBRABlocks(*capture, 0, 0, 0);
  const BRABlock b = BraBlockAt(*stream, 0).ToBlock();
  // The frame's 256 rows carry 3,840 stream bits: 472 data bytes after the 64 header bits.
  ASSERT_EQ(b.DataBytes.size(), 472u);
  EXPECT_EQ(b.DataBytes[0], 0xFF);
  EXPECT_EQ(b.DataBytes[471], 0xFF);
  EXPECT_EQ(b.DataCRC, 0);
  EXPECT_EQ(b.FooterResponse, 0);
}

TEST(ExtractBRABlocks, RangeAndPeriodPhases) {
  // Pattern of two frames: frame 0 of the pattern uses the slots of columns
  // 1..15 of row 0, frame 1 those of row 1. Every captured frame holds a
  // header 0xC0 in row 0 and 0x80 in row 1.
  std::vector<uint32_t> bits(2 * 2 * 16, 0);
  for (size_t c = 1; c < 16; ++c) {
    bits[0 * 16 + c] = 1;           // pattern frame 0, row 0
    bits[(2 + 1) * 16 + c] = 1;     // pattern frame 1, row 1
  }
  ZelFrame frame;
  frame.Rows = 2;
  frame.Columns = 16;
  frame.Data = {0b0000000110000000 << 0, 0b0000000000000010};  // row 0: bits 7, 8 -> 0xC0; row 1: bit 1 -> 0x80
  frame.Data[0] = static_cast<uint16_t>(0x3 << 1);              // row 0 slots 1, 2 set: 11000000
  const std::vector<ZelFrame> frames(8, frame);
  auto stream = StreamOver(1, 7, bits, 2, 16, 2);
  auto capture = WithStreams(frames, {stream});
  capture->Frames.SetSSP(4, uint16_t{1} << 3);  // this device
  capture->Frames.SetSSP(5, uint16_t{1} << 4);  // another device
  capture->Frames.SetSSP(0, 0xFFFF);            // before the start: not looked at
  ExtractBRABlocks(*capture, 0, 0, 0);
  ASSERT_EQ(BraBlockCount(*stream), 6u);
  std::vector<uint8_t> first;
  std::vector<int64_t> frameOf;
  for (size_t k = 0; k < 6; ++k) {
    first.push_back(BraBlockAt(*stream, k).Header()[0]);
    frameOf.push_back(BraBlockAt(*stream, k).Frame());
  }
  // Frames 1..6: phases 0 1 0 (SSP at 4) 0 1 0.
  EXPECT_EQ(first, (std::vector<uint8_t>{0xC0, 0x80, 0xC0, 0xC0, 0x80, 0xC0}));
  EXPECT_EQ(frameOf, (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));

  // Period 0: pattern frame 0 everywhere.
  auto flat = StreamOver(1, 4, bits, 2, 16, 0);
  auto capture2 = WithStreams(frames, {flat});
  ExtractBRABlocks(*capture2, 0, 0, 0);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(BraBlockAt(*flat, k).Header()[0], 0xC0);

  // Start = end: no block, flag set; an end past the capture stops there.
  auto none = StreamOver(5, 5, bits, 2, 16, 2);
  auto past = StreamOver(6, 100, bits, 2, 16, 2);
  auto capture3 = WithStreams(frames, {none, past});
  ExtractBRABlocks(*capture3, 0, 0, 0);
  ExtractBRABlocks(*capture3, 0, 0, 1);
  EXPECT_EQ(none->flgBRA, 1);
  EXPECT_EQ(BraBlockCount(*none), 0u);
  EXPECT_EQ(BraBlockCount(*past), 2u);
}

TEST(BraExtractionJob, CutsEveryPort0StreamOfTheSlaveAndAppliesOnlyWhenComplete) {
  using bra_test::Write;
  std::vector<uint8_t> bytes;
  const BRABlock w = Write(3, 0x40, {0x11});
  bytes.assign(w.Header.begin(), w.Header.end());
  bytes.push_back(w.HeaderCRC);
  bytes.push_back(w.HeaderResponse);
  bytes.push_back(0x11);
  bytes.push_back(w.DataCRC);
  bytes.push_back(w.FooterResponse);
  auto s0 = StreamOver(0, 1, Descriptors(160, 16));
  auto s1 = StreamOver(0, 1, Descriptors(160, 16));
  auto capture = WithStreams({BitsFrame(BitsOf(bytes))}, {s0, s1});
  const Device& device = *capture->CapturedDevices[0];

  // A stopped job applies nothing.
  const BraExtractionRequest request = PrepareBraExtraction(*capture, 0, 0, 1);
  ASSERT_EQ(request.Slave, 0);
  EXPECT_TRUE(request.Streams[0].Cut && request.Streams[1].Cut && request.Registers);
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_FALSE(ApplyBraExtraction(*capture, request, RunBraExtraction(capture->Frames, request, stopped.get_token())));
  EXPECT_EQ(s0->flgBRA + s1->flgBRA + device.flgBRAExtracted, 0);
  EXPECT_TRUE(device.CapturedRegisters.empty());

  // Through a task: progress posted, result applied on completion.
  Task task;
  auto result = std::make_shared<BraExtractionResult>();
  SetBraExtractionJob(task, capture->Frames, request, result);
  bool finished = false;
  int64_t lastDone = -1;
  task.OnFinished = [&] { finished = true; };
  task.OnUpdateUI = [&](const Dictionary& d) { lastDone = std::any_cast<int64_t>(d.at(kBraJobDone)); };
  ASSERT_TRUE(task.Run());
  task.Join();
  task.Poll();
  ASSERT_TRUE(finished);
  EXPECT_EQ(lastDone, 2);
  EXPECT_TRUE(ApplyBraExtraction(*capture, request, std::move(*result)));
  EXPECT_EQ(s0->flgBRA, 1);
  EXPECT_EQ(s1->flgBRA, 1);
  EXPECT_EQ(s0->BRAWrite, (std::vector<uint32_t>{0}));
  ASSERT_EQ(device.CapturedRegisters.size(), 1u);
  // Both streams' blocks reached the register, in stream order.
  EXPECT_EQ(device.CapturedRegisters[0]->BRAWriteBlock(), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(device.flgBRAExtracted, 1);
  // Nothing left to do for the slave.
  EXPECT_TRUE(PrepareBraExtraction(*capture, 0, 0, 0).Empty());

  // A result for a capture that has been replaced changes nothing.
  auto other = WithStreams({BitsFrame(BitsOf(bytes))}, {StreamOver(0, 1, Descriptors(160, 16))});
  const BraExtractionRequest again = PrepareBraExtraction(*other, 0, 0, 0);
  auto fresh = WithStreams({BitsFrame(BitsOf(bytes))}, {StreamOver(0, 1, Descriptors(160, 16))});
  EXPECT_FALSE(ApplyBraExtraction(*fresh, again, RunBraExtraction(other->Frames, again)));
  EXPECT_EQ(PrepareBraExtraction(*capture, 5, 0, 0).Slave, -1);
  EXPECT_EQ(PrepareBraExtraction(*capture, 0, 0, 9).Slave, -1);
}

}  // namespace
}  // namespace corvalis

namespace corvalis {
namespace {

TEST(ExtractBRABlocks, StreamsOfAWalkedCaptureGiveOneBlockPerFrame) {
  using test_walk::Write;
  std::vector<ZelFrame> frames = test_walk::Frames({Write(2, 0x0022, 63), Write(2, 0x0020, 1), 0, 0, 0, 0});
  for (auto& f : frames) {
    f.Columns = 4;
    f.Data.assign(48, 0b1110);
  }
  auto capture = test_walk::Walked(frames);
  const std::vector<Dp0Row> rows = DP0ListRows(*capture);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Text, "Slave 2 (Ea=0x000000000000), Stream 0");
  const auto selection = ResolveDP0Row(*capture, rows[0].Text);
  ASSERT_TRUE(selection);
  ExtractBRABlocks(*capture, selection->iBraSlaveID, selection->iBraPortID, selection->iBraStreamID);
  const Stream& stream = *BraSelectedStream(*capture, *selection);
  EXPECT_EQ(stream.flgBRA, 1);
  EXPECT_EQ(BraBlockCount(stream), size_t{stream.iEndFrame - stream.iStartFrame});
  EXPECT_EQ(stream.BRAIdle.size() + stream.BRARead.size() + stream.BRAWrite.size(), BraBlockCount(stream));
  EXPECT_EQ(capture->CapturedDevices[static_cast<size_t>(selection->iBraSlaveID)]->flgBRAExtracted, 1);
}

}  // namespace
}  // namespace corvalis
