/*
 * Checks how CreateStream turns the register bytes of a data port into a stream, and when it opens
 * or ends one. Port prepares a register set, and Built runs a single call on a copy of it and
 * hands back the stream. Tests on sequences call CreateStream directly with one
 * CaptureStreamState, because colours, the number of opened streams and the notes carry over from
 * call to call. TerminateStreams closes what is still open at the end of a capture.
 */
#include "core/capture/capture_streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace corvalis {
namespace {

constexpr uint32_t kBus = 12288000;

// A port whose bank-`bank` registers enable `mask` with interval `interval`
// (minus 1 in the sample-control registers) and a 16-bit sample.
DataPort Port(uint8_t mask, uint16_t interval = 64, uint8_t bank = 0) {
  // An interval of 64 is stored as 63, so 0x3F in the low byte and 0 in the high byte; 65521
  // becomes 0xFFF0. The registers of bank 1 lie 16 above those of bank 0, while the sample length
  // at 0x03 is shared by both banks.
  DataPort port;
  port.Number = 1;
  port.Bank = bank;
  const size_t b = bank * 16u;
  port.Register[0x03] = 15;
  port.Register[0x20 + b] = mask;
  port.Register[0x22 + b] = static_cast<uint8_t>((interval - 1) & 0xFF);
  port.Register[0x23 + b] = static_cast<uint8_t>((interval - 1) >> 8);
  port.Register[0x26 + b] = 0x11;
  return port;
}

// The port comes by value, so a test can change its registers and build again without an older
// stream getting in the way. Start frame 10 is fixed.
Stream Built(DataPort port, uint8_t columns = 2, uint16_t rows = 48, uint32_t bus = kBus) {
  CaptureStreamState state;
  CreateStream(port, 10, columns, rows, bus, 0, state);
  // The ASSERT macros of GoogleTest need a void function, so a missing stream is reported by an
  // exception, before Streams[0] is touched.
  if (port.Streams.size() != 1) throw std::runtime_error("no stream");
  return *port.Streams[0];
}

TEST(CreateStreamTest, ReadsTheRegistersOfThePortsBank) {
  DataPort port;
  port.Bank = 1;
  port.Register[0x02] = 0x0E;  // flow 2, data mode 3
  port.Register[0x03] = 0x17;  // 24 bits
  port.Register[0x20] = 0x01;  // bank 0: must not be read
  port.Register[0x30] = 0x03;
  port.Register[0x31] = 0x00;
  port.Register[0x32] = 0x3F;
  port.Register[0x33] = 0x00;
  port.Register[0x34] = 0x05;
  port.Register[0x35] = 0x01;
  port.Register[0x36] = 0x23;
  port.Register[0x37] = 0x00;
  const Stream s = Built(port, 4);
  EXPECT_EQ(s.iPortFlowMode, 2);
  EXPECT_EQ(s.iPortDataMode, 3);
  EXPECT_EQ(s.iSampleLength, 24);
  EXPECT_EQ(s.iNbrOfChannels, 2);
  EXPECT_EQ(s.iPortEnable, 3);
  // Stored value 0x3F plus 1.
  EXPECT_EQ(s.iSampleInterval, 64);
  // Low byte 0x05 from 0x34 and high byte 0x01 from 0x35.
  EXPECT_EQ(s.iBlockOffset, 0x0105);
  // The byte 0x23 at 0x36 holds the start column in its upper four bits and the stop column in its
  // lower four.
  EXPECT_EQ(s.iHStart, 2);
  EXPECT_EQ(s.iHStop, 3);
  EXPECT_EQ(s.iStartFrame, 10u);
  EXPECT_EQ(s.iEndFrame, 0u);
  EXPECT_EQ(s.iFrameCols, 4);
  EXPECT_EQ(s.iFrameRows, 48);
  EXPECT_EQ(s.Enable, 1);
  EXPECT_EQ(s.Mode, 0);
  EXPECT_TRUE(s.Name.empty());
  EXPECT_EQ(s.PortNbr, 0);
}

TEST(CreateStreamTest, HorizontalControl) {
  struct Case {
    uint8_t hctrl;
    int64_t start, stop, simplified;
  };
  // With 4 columns, a control byte of 0 means the full width, columns 0 to 3, and marks the port
  // as simplified. 0x13 is taken as written.
  for (const Case& c : std::vector<Case>{{0x00, 0, 3, 1}, {0x13, 1, 3, 0}}) {
    DataPort port = Port(1);
    port.Register[0x26] = c.hctrl;
    const Stream s = Built(port, 4);
    EXPECT_EQ(s.iHStart, c.start) << int{c.hctrl};
    EXPECT_EQ(s.iHStop, c.stop) << int{c.hctrl};
    EXPECT_EQ(s.iSimplifiedPort, c.simplified) << int{c.hctrl};
  }
}

TEST(CreateStreamTest, GroupCountIntervalAndRate) {
  struct Case {
    uint8_t blockCtrl2;
    int64_t groups, interval;
  };
  // The group count is the low part of the byte plus 1, and it multiplies the interval: 256 x 2 =
  // 512. 0xC1 gives the same as 0x01, so the top bits must be masked off. The rate stays at 96.0,
  // since groups and interval grow together.
  for (const Case& c : std::vector<Case>{{0x00, 1, 256}, {0x01, 2, 512}, {0xC1, 2, 512}}) {
    DataPort port = Port(1);
    port.Register[0x23] = 0x00;
    port.Register[0x22] = 0xFF;
    port.Register[0x21] = c.blockCtrl2;
    const Stream s = Built(port);
    EXPECT_EQ(s.iBlockGroupCount, c.groups);
    EXPECT_EQ(s.iSampleInterval, c.interval);
    EXPECT_DOUBLE_EQ(s.fSampleRate, 96.0);
  }
}

TEST(CreateStreamTest, OffsetsFollowThePackingMode) {
  DataPort port = Port(1);
  port.Register[0x24] = 0x34;
  port.Register[0x25] = 0x12;
  Stream s = Built(port);
  EXPECT_EQ(s.iBlockPackingMode, 0);
  EXPECT_EQ(s.iBlockOffset, 0x1234);
  EXPECT_EQ(s.iSubBlockOffset, 0);
  // Once this register selects packing mode 1, the two offset bytes are no longer joined to 0x1234
  // but read as two separate offsets.
  port.Register[0x27] = 0xFF;
  s = Built(port);
  EXPECT_EQ(s.iBlockPackingMode, 1);
  EXPECT_EQ(s.iBlockOffset, 0x34);
  EXPECT_EQ(s.iSubBlockOffset, 0x12);
}

TEST(CreateStreamTest, ChannelMaskCountsItsBits) {
  // 0x0B is binary 1011: three channels with a gap, so the count must come from the set bits and
  // not from the highest one.
  const Stream s = Built(Port(0x0B));
  EXPECT_EQ(s.iNbrOfChannels, 3);
  EXPECT_EQ(s.iPortEnable, 0x0B);
}

TEST(CreateStreamTest, DecisionsAgainstTheLastStream) {
  CaptureStreamState state;
  DataPort port = Port(1);
  CreateStream(port, 10, 2, 48, kBus, 0, state);
  ASSERT_EQ(port.Streams.size(), 1u);
  // Rows are not compared: the open stream runs on.
  CreateStream(port, 20, 2, 64, kBus, 0, state);
  ASSERT_EQ(port.Streams.size(), 1u);
  EXPECT_EQ(port.Streams[0]->iEndFrame, 0u);
  // A change ends it and opens the next.
  port.Register[0x20] = 3;
  CreateStream(port, 30, 2, 48, kBus, 0, state);
  ASSERT_EQ(port.Streams.size(), 2u);
  EXPECT_EQ(port.Streams[0]->iEndFrame, 30u);
  EXPECT_EQ(port.Streams[1]->iStartFrame, 30u);
  EXPECT_EQ(port.Streams[1]->iEndFrame, 0u);
  // Mask 0 ends only.
  port.Register[0x20] = 0;
  CreateStream(port, 40, 2, 48, kBus, 0, state);
  ASSERT_EQ(port.Streams.size(), 2u);
  EXPECT_EQ(port.Streams[1]->iEndFrame, 40u);
  // The same parameters back open a new stream from the re-enable on.
  port.Register[0x20] = 3;
  CreateStream(port, 50, 2, 48, kBus, 0, state);
  ASSERT_EQ(port.Streams.size(), 3u);
  // Reopening must leave the closed stream alone; it keeps its end at frame 40, and frames 40 to
  // 50 belong to no stream.
  EXPECT_EQ(port.Streams[1]->iEndFrame, 40u);
  EXPECT_EQ(port.Streams[2]->iStartFrame, 50u);
  EXPECT_EQ(port.Streams[2]->iEndFrame, 0u);
  // Five calls were made, but only the three that opened a stream count.
  EXPECT_EQ(state.StreamsOpened, 3u);
}

TEST(CreateStreamTest, ColoursAreTakenOnEveryCallInOrder) {
  CaptureStreamState state;
  // Distinct values let the colour itself tell which index was taken: 0x102 is index 2.
  for (size_t i = 0; i < 256; ++i) state.ColorSet[i] = 0x100 + static_cast<uint32_t>(i);
  DataPort port = Port(1);
  CreateStream(port, 1, 2, 48, kBus, 0, state);  // colour 0
  CreateStream(port, 2, 2, 48, kBus, 0, state);  // no stream, colour 1 used up
  port.Register[0x20] = 3;
  CreateStream(port, 3, 2, 48, kBus, 0, state);  // colour 2
  ASSERT_EQ(port.Streams.size(), 2u);
  EXPECT_EQ(port.Streams[0]->SlotColor, 0x100u);
  EXPECT_EQ(port.Streams[1]->SlotColor, 0x102u);
  EXPECT_EQ(state.ColorUsed[2], 1);
  EXPECT_EQ(state.ColorUsed[3], 0);
  // With the whole set marked as used, the next new stream falls back to grey.
  state.ColorUsed.fill(1);
  port.Register[0x20] = 7;
  CreateStream(port, 4, 2, 48, kBus, 0, state);
  EXPECT_EQ(port.Streams.back()->SlotColor, kSlotColorGrey);
}

TEST(CreateStreamTest, SlotMapOverTheRepeatingPattern) {
  // The pattern repeats after the least common multiple of 96 and 64, which is 192 slots or 2
  // frames. The map has one entry more than that, and the last one stays 0.
  const Stream s = Built(Port(1, 64));  // 48 x 2 = 96 slots, interval 64: g 32
  EXPECT_EQ(s.iNbrOfFrames, 2);
  ASSERT_EQ(s.iFrameBits.size(), 193u);
  size_t used = 0;
  for (uint32_t word : s.iFrameBits) used += word != 0 ? 1 : 0;
  EXPECT_GT(used, 0u);
  EXPECT_EQ(s.iFrameBits[192], 0u);
}

TEST(CreateStreamTest, NoColumnsAndOverlongPatternsKeepTheSingleEntry) {
  CaptureStreamState state;
  // Zero columns give a frame without slots, so no repeat length can be worked out. The stream is
  // still opened, and this is not worth a note.
  DataPort none = Port(1);
  CreateStream(none, 5, 0, 48, kBus, 0, state);
  ASSERT_EQ(none.Streams.size(), 1u);
  EXPECT_EQ(none.Streams[0]->iFrameBits, std::vector<uint32_t>(1, 0));
  EXPECT_EQ(none.Streams[0]->iNbrOfFrames, 0);
  EXPECT_TRUE(state.Notes.empty());

  // 65,521 is prime and shares no factor with 96, so the pattern repeats only after 65,521 x 96 =
  // 6,290,016 slots. The stream is opened without a map, and a note names its start frame.
  DataPort prime = Port(1, 65521);  // 65,521 frames x 96 slots
  CreateStream(prime, 7, 2, 48, kBus, 0, state);
  ASSERT_EQ(prime.Streams.size(), 1u);
  EXPECT_EQ(prime.Streams[0]->iFrameBits, std::vector<uint32_t>(1, 0));
  EXPECT_EQ(prime.Streams[0]->iNbrOfFrames, 0);
  ASSERT_EQ(state.Notes.size(), 1u);
  EXPECT_EQ(state.Notes[0].second, 7u);
}

TEST(CreateStreamTest, NoStreamIsOpenedPastTheLimit) {
  CaptureStreamState state;
  // Leaves room for exactly one more stream. The second call still ends the open one at frame 2
  // but opens nothing and leaves a note; the third adds neither a stream nor a second note.
  state.StreamsOpened = CaptureStreamState::kMaxStreams - 1;
  DataPort port = Port(1);
  CreateStream(port, 1, 2, 48, kBus, 0, state);
  port.Register[0x20] = 3;
  CreateStream(port, 2, 2, 48, kBus, 0, state);
  port.Register[0x20] = 7;
  CreateStream(port, 3, 2, 48, kBus, 0, state);
  ASSERT_EQ(port.Streams.size(), 1u);
  EXPECT_EQ(port.Streams[0]->iEndFrame, 2u);
  ASSERT_EQ(state.Notes.size(), 1u);
  EXPECT_EQ(state.Notes[0].second, 2u);
}

TEST(TerminateStreamsTest, EndsOnlyOpenStreams) {
  DataPort empty;
  TerminateStreams(empty, 500);
  EXPECT_TRUE(empty.Streams.empty());
  CaptureStreamState state;
  DataPort port = Port(1);
  CreateStream(port, 1, 2, 48, kBus, 0, state);
  port.Register[0x20] = 3;
  CreateStream(port, 100, 2, 48, kBus, 0, state);
  TerminateStreams(port, 500);
  // The first stream ended when the mask changed at frame 100, and the later end of the capture
  // must not overwrite that.
  EXPECT_EQ(port.Streams[0]->iEndFrame, 100u);
  EXPECT_EQ(port.Streams[1]->iEndFrame, 500u);
}

}  // namespace
}  // namespace corvalis
