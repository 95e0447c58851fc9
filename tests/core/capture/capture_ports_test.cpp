// The data ports, bank switches, stream ends and SSP check of the walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "command_walk_support.h"
#include "core/capture/command_analysis.h"

namespace corvalis {
namespace {

using namespace test_walk;

// Gives device `address` (0..11) the group `group` through an enumeration.
std::vector<uint64_t> Enumerate(uint8_t address, uint8_t group = 0) {
  std::vector<uint64_t> out;
  // Six reads of 0x50 to 0x55 and the write of 0x46 make seven frames, so the next command after
  // one enumeration from frame 0 sits in frame 7. Group 1 and address 2 are written as 0x12.
  for (uint64_t r = 0x50; r < 0x56; ++r) out.push_back(Read(0, r, 0));
  out.push_back(Write(0, 0x46, static_cast<uint64_t>(group) << 4 | address));
  return out;
}

// Joins command lists in frame order. The left side is taken by value, so the lists passed in stay
// unchanged.
std::vector<uint64_t> operator+(std::vector<uint64_t> a, const std::vector<uint64_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Returns null when the device has no record for that port, so tests assert on the pointer before
// they use it where a port may be absent.
const DataPort* PortOf(const ZelCapture& c, uint8_t address, uint8_t number) {
  for (const auto& port : Slave(c, address).Ports) {
    if (port->Number == number) return port.get();
  }
  return nullptr;
}

// Keeps the order in which the device stores its ports, so comparisons check that order too.
std::vector<uint8_t> PortNumbers(const ZelCapture& c, uint8_t address) {
  std::vector<uint8_t> out;
  for (const auto& port : Slave(c, address).Ports) out.push_back(port->Number);
  return out;
}

// Port 1 of device 3 set up for one channel of interval 64 in bank `bank`.
std::vector<uint64_t> PortSetup(uint8_t address, uint8_t port, uint8_t bank) {
  // The port selects the 0x100 block and the bank adds 0x10: port 1 in bank 1 writes 0x0132 and
  // 0x0136. The interval register holds the interval less one, hence 63 for 64. The setup takes
  // two frames.
  const uint64_t base = port * 0x100u + bank * 0x10u;
  return {Write(address, base + 0x22, 63), Write(address, base + 0x26, 0x11)};
}

TEST(DataPortTrackingTest, ChannelEnableOfTheCurrentBankOpensAStream) {
  const auto commands = PortSetup(3, 1, 0) + std::vector<uint64_t>{Write(3, 0x0120, 1), Ping(), Ping()};
  auto frames = Frames(commands);
  // Only this frame is 64 x 4, so the stream's shape shows that it was read from the frame after
  // the enable.
  frames[3] = Frame(Ping(), 64, 4);  // the frame after the enable
  auto c = Walked(frames);
  const DataPort* port = PortOf(*c, 3, 1);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->Register[0x20], 1);
  EXPECT_EQ(port->Register[0x22], 63);
  // A port write is typed as 16 plus the port number.
  EXPECT_EQ(c->Frames.Type(2), 16 + 1);
  ASSERT_EQ(port->Streams.size(), 1u);
  const Stream& s = *port->Streams[0];
  // The enable sits in frame 2 and takes effect one frame later, and the rate uses that later
  // frame's bus frequency.
  EXPECT_EQ(s.iStartFrame, 3u);
  EXPECT_EQ(s.iFrameCols, 4);
  EXPECT_EQ(s.iFrameRows, 64);
  EXPECT_DOUBLE_EQ(s.fSampleRate, c->Frames.BusFrequency(3) * 0.002 / 64);
  // An end frame is the first one past the stream: five frames give 5.
  EXPECT_EQ(s.iEndFrame, 5u);  // ended with the capture
}

TEST(DataPortTrackingTest, TheOtherBanksEnableIsOnlyStored) {
  struct Case {
    uint64_t reg;
    bool bank1;  // the port switched to bank 1 first
    size_t streams;
  };
  // A stream opens only when the enable belongs to the port's current bank, 0x20 for bank 0 and
  // 0x30 for bank 1. In the other two cases the register keeps the value but no stream appears.
  for (const Case& t : std::vector<Case>{{0x0120, false, 1}, {0x0120, true, 0}, {0x0130, true, 1}, {0x0130, false, 0}}) {
    std::vector<uint64_t> commands = PortSetup(3, 1, 0) + PortSetup(3, 1, 1);
    if (t.bank1) commands.push_back(Write(3, 0x70, 0));
    commands.push_back(Write(3, t.reg, 1));
    commands.push_back(Ping());
    auto c = Walked(commands);
    const DataPort* port = PortOf(*c, 3, 1);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->Register[t.reg & 0xFF], 1);
    EXPECT_EQ(port->Streams.size(), t.streams) << std::hex << t.reg << " bank1 " << t.bank1;
  }
}

TEST(DataPortTrackingTest, WritesOutsideThePortBlocksAreNoPortWrites) {
  // The first two lie below 0x100 but outside port 0's registers, the next two have port 1's high
  // byte but offsets 0x48 and 0xC0, and the last two lie above port 15's block.
  for (uint64_t reg : {0x0046u, 0x0060u, 0x0148u, 0x01C0u, 0x1020u, 0x8020u}) {
    auto c = Walked({Write(3, reg, 1), Ping()});
    EXPECT_TRUE(Slave(*c, 3).Ports.empty()) << std::hex << reg;
    EXPECT_LT(c->Frames.Type(0), 16) << std::hex << reg;
  }
  // A read of a port register neither creates a port nor gets a port type.
  auto read = Walked({Read(3, 0x0120, 1), Ping()});
  EXPECT_TRUE(Slave(*read, 3).Ports.empty());
  EXPECT_EQ(read->Frames.Type(0), 0);
}

TEST(DataPortTrackingTest, PortFifteenFansOutToExistingRecords) {
  // Ports 1 and 4 exist only because of the first two writes. The write to port 15 reaches those
  // records and adds one for 15 itself, whose own register stays 0.
  auto c = Walked({Write(2, 0x0110, 7), Write(2, 0x0410, 7), Write(2, 0x0F20, 0x55, kNak), Ping()});
  EXPECT_EQ(PortNumbers(*c, 2), (std::vector<uint8_t>{1, 4, 15}));
  EXPECT_EQ(PortOf(*c, 2, 1)->Register[0x20], 0x55);
  EXPECT_EQ(PortOf(*c, 2, 4)->Register[0x20], 0x55);
  EXPECT_EQ(PortOf(*c, 2, 15)->Register[0x20], 0);
  EXPECT_EQ(PortOf(*c, 2, 1)->Streams.size(), 1u);  // a NAK write still counts
  EXPECT_EQ(c->Frames.Type(2), 16 + 15);

  // Later writes reuse the record of port 0, and the last value wins: 0x21 ends as 3.
  auto zero = Walked({Write(5, 0x0020, 1), Write(5, 0x0021, 2), Write(5, 0x0021, 3), Ping()});
  EXPECT_EQ(PortNumbers(*zero, 5), (std::vector<uint8_t>{0}));
  EXPECT_EQ(PortOf(*zero, 5, 0)->Register[0x21], 3);
}

TEST(DataPortTrackingTest, GroupAndBroadcastWritesReachMembers) {
  // Address 15 reaches both enumerated devices whatever their group, and no port is recorded under
  // 15 itself.
  auto frames = Frames(Enumerate(2, 1) + Enumerate(4, 0) + std::vector<uint64_t>{Write(15, 0x0226, 0x12), Ping()});
  for (auto& f : frames) f.Columns = 4;
  auto c = Walked(frames);
  for (uint8_t a : {2, 4}) {
    const DataPort* port = PortOf(*c, a, 2);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->Register[0x26], 0x12);
    // No command wrote 0x36, the bank 1 partner of 0x26. In four-column frames a new port starts
    // with 3 there, while the last case below, in the helper's default shape, starts with 0.
    EXPECT_EQ(port->Register[0x36], 3);
  }
  EXPECT_TRUE(Slave(*c, 15).Ports.empty());

  // The device is in group 2, and address 12 does not reach that group. The frame is still typed
  // as a write to port 1.
  auto group = Walked(Enumerate(2, 2) + std::vector<uint64_t>{Write(12, 0x0120, 1), Ping()});
  EXPECT_TRUE(Slave(*group, 2).Ports.empty());
  EXPECT_TRUE(Slave(*group, 12).Ports.empty());
  EXPECT_EQ(group->Frames.Type(7), 17);
  auto single = Walked({Write(2, 0x0120, 1), Ping()});
  EXPECT_EQ(PortOf(*single, 2, 1)->Register[0x26], 0);
  EXPECT_EQ(PortOf(*single, 2, 1)->Register[0x36], 0);
}

TEST(DataPortTrackingTest, TheFirstAccessFrameTakesTheNextFramesShape) {
  // Both frames are replaced below, so this list only sets their number.
  auto frames = Frames({Write(3, 0x0122, 63), Ping()});
  // The enable's own frame is 48 x 2 and the next one is 96 x 8; the stream must take the second
  // shape.
  frames[0] = Frame(Write(3, 0x0120, 1), 48, 2);
  frames[1] = Frame(Ping(), 96, 8);
  auto c = Walked(frames);
  const auto& s = *PortOf(*c, 3, 1)->Streams.at(0);
  EXPECT_EQ(s.iFrameCols, 8);
  EXPECT_EQ(s.iFrameRows, 96);
}

TEST(FrameControlTest, WritesOfTheFrameControlRegistersSwitchBanks) {
  // The response makes no difference: an acknowledged, a refused and an unanswered write all
  // switch the bank.
  for (uint64_t extra : {kAck, kNak, uint64_t{0}}) {
    auto c = Walked(PortSetup(3, 1, 1) + std::vector<uint64_t>{Write(3, 0x0130, 1), Write(3, 0x70, 0), Ping(),
                                                              Write(3, 0x60, 0, extra), Ping()});
    EXPECT_EQ(c->Frames.Type(3), 4);
    EXPECT_EQ(c->Frames.Type(5), 4);
    EXPECT_EQ(c->iNbrOfBank1Select, 1);
    EXPECT_EQ(c->iNbrOfBank0Select, 1);
    // The mark goes to the frame after the write, with one bit per slave: writes in frames 3 and 5
    // mark frames 4 and 6 with bit 3.
    EXPECT_EQ(c->Frames.SSP(4), 1u << 3);
    EXPECT_EQ(c->Frames.SSP(6), 1u << 3);
    EXPECT_EQ(Slave(*c, 3).Bank, 0);
    const DataPort* port = PortOf(*c, 3, 1);
    EXPECT_EQ(port->Bank, 0);
    ASSERT_EQ(port->Streams.size(), 1u);  // bank 0 enables nothing: the stream ends
    EXPECT_EQ(port->Streams[0]->iStartFrame, 4u);
    EXPECT_EQ(port->Streams[0]->iEndFrame, 6u);
  }
  // Reads of the two registers, a write to the neighbouring 0x61 and a write to 0x8060 must not
  // count as switches.
  for (uint64_t cmd : {Read(3, 0x60, 0), Read(3, 0x70, 0), Write(3, 0x61, 0), Write(3, 0x8060, 0)}) {
    auto c = Walked({cmd, Ping()});
    EXPECT_NE(c->Frames.Type(0), 4);
    EXPECT_EQ(c->iNbrOfBank0Select + c->iNbrOfBank1Select, 0);
    EXPECT_EQ(c->Frames.SSP(1), 0);
  }
}

TEST(FrameControlTest, GroupAndBroadcastSwitches) {
  // Address 14 has no members here. The write is still typed and counted, but it marks no slave
  // and changes no bank.
  auto none = Walked(Enumerate(2, 1) + std::vector<uint64_t>{Write(14, 0x70, 0), Ping()});
  EXPECT_EQ(none->Frames.Type(7), 4);
  EXPECT_EQ(none->iNbrOfBank1Select, 1);
  EXPECT_EQ(none->Frames.SSP(8), 0);
  EXPECT_EQ(Slave(*none, 2).Bank, 0);

  // Two frames and two enumerations of seven put the broadcast in frame 16 and its mark in frame
  // 17. 0x0024 has bits 2 and 5.
  auto all = Walked(std::vector<uint64_t>{Write(0, 0x70, 0), Ping()} + Enumerate(2) + Enumerate(5) +
                    std::vector<uint64_t>{Write(15, 0x70, 0), Ping()});
  // Frame 1 carries slave 0's own mark; the broadcast reaches 2 and 5 only.
  EXPECT_EQ(all->Frames.SSP(17), 0x0024);
  EXPECT_EQ(Slave(*all, 2).Bank, 1);
  EXPECT_EQ(Slave(*all, 5).Bank, 1);
  EXPECT_EQ(Slave(*all, 15).Bank, 0);
}

TEST(FrameControlTest, BroadcastLeavesSlaveZero) {
  // The write to 0x0010 gives slave 0 a port record, so the test can check that both the slave's
  // bank and the port's bank stay as they were.
  auto c = Walked(std::vector<uint64_t>{Write(0, 0x0010, 0), Ping()} + Enumerate(2) + Enumerate(5) +
                  std::vector<uint64_t>{Write(15, 0x70, 0), Ping()});
  EXPECT_EQ(c->Frames.SSP(17), 0x0024);
  EXPECT_EQ(Slave(*c, 0).Bank, 0);
  EXPECT_EQ(Slave(*c, 0).Ports.at(0)->Bank, 0);
}

TEST(FrameControlTest, NextInvertBankAndRepeatedSwitches) {
  // Both banks get the same interval and enable, so a switch between them changes nothing that
  // would end the stream.
  const std::vector<uint64_t> setup = {Write(3, 0x0102, 0x10), Write(3, 0x0122, 63), Write(3, 0x0132, 63),
                                       Write(3, 0x0120, 1), Write(3, 0x0130, 1)};
  // The switches sit in frames 5, 6 and 7. Frame 6 carries the mark of the first while being the
  // second itself, and a repeated switch to bank 0 is counted again.
  auto c = Walked(setup + std::vector<uint64_t>{Write(3, 0x60, 0), Write(3, 0x60, 0), Write(3, 0x70, 0), Ping(), Ping()});
  // (The reader gives the last frame no bus frequency, hence the second PING.)
  const DataPort* port = PortOf(*c, 3, 1);
  EXPECT_EQ(c->iNbrOfBank0Select, 2);
  EXPECT_EQ(c->Frames.SSP(6), 8);
  EXPECT_EQ(c->Frames.SSP(7), 8);
  EXPECT_EQ(port->Bank, 0);  // after 0x70 with the invert bit
  // The device follows the register, 0x70 for bank 1, while its port with the invert bit goes to
  // bank 0.
  EXPECT_EQ(Slave(*c, 3).Bank, 1);
  // Bank 0 stream opened at frame 4; the switches keep the same parameters.
  ASSERT_EQ(port->Streams.size(), 1u);
  EXPECT_EQ(port->Streams[0]->iStartFrame, 4u);

  // A switch marks the slave even when it has no ports, and creates no port record.
  auto plain = Walked({Write(3, 0x60, 0), Ping()});
  EXPECT_TRUE(Slave(*plain, 3).Ports.empty());
  EXPECT_EQ(plain->Frames.SSP(1), 8);
}

TEST(FrameControlTest, WriteInTheLastFrame) {
  auto frames = Frames(PortSetup(3, 1, 0) + std::vector<uint64_t>{Write(3, 0x0120, 1), Write(3, 0x0121, 1)});
  // The switch sits in frame 4, the last one. Without a following frame the new stream takes this
  // frame's shape, and it both starts and ends at 5, the frame count.
  frames.push_back(Frame(Write(3, 0x60, 0), 64, 4));
  auto c = Walked(frames);
  const DataPort* port = PortOf(*c, 3, 1);
  ASSERT_EQ(port->Streams.size(), 2u);
  EXPECT_EQ(port->Streams[0]->iEndFrame, 5u);
  EXPECT_EQ(port->Streams[1]->iStartFrame, 5u);
  EXPECT_EQ(port->Streams[1]->iEndFrame, 5u);
  EXPECT_EQ(port->Streams[1]->iFrameCols, 4);
  EXPECT_EQ(port->Streams[1]->iFrameRows, 64);
}

// SSP check on a capture of `count` pings with hand-made streams.
std::unique_ptr<ZelCapture> Plain(size_t count) { return Loaded(Frames(std::vector<uint64_t>(count, Ping()))); }

// Builds a stream by hand: period is the number of frames after which its pattern repeats, and an
// end of 0 means that it is still open.
std::shared_ptr<Stream> StreamOf(uint32_t start, uint32_t end, uint16_t period) {
  auto s = std::make_shared<Stream>();
  s->iStartFrame = start;
  s->iEndFrame = end;
  s->iNbrOfFrames = period;
  return s;
}

DataPort& AddPort(ZelCapture& c, uint8_t address, uint8_t number) {
  // Reuses the device with this address, so several calls can give one slave several ports.
  std::shared_ptr<Device> device;
  for (const auto& d : c.CapturedDevices) {
    if (d->Address == address) device = d;
  }
  if (!device) {
    device = std::make_shared<Device>();
    device->Address = address;
    c.CapturedDevices.push_back(device);
  }
  auto port = std::make_shared<DataPort>();
  port->Number = number;
  device->Ports.push_back(port);
  // The device's shared pointer owns the port, so the reference stays valid when more ports are
  // added.
  return *port;
}

void Mark(ZelCapture& c, std::initializer_list<uint32_t> frames, uint16_t mask) {
  for (uint32_t f : frames) c.Frames.SetSSP(f, mask);
  // The index is built after the marks are set, so it covers the new ones.
  IndexSSPMarks(c);
}

TEST(AnalyzeSSPTest, MisplacedMarksBecomeTheReference) {
  auto c = Plain(200);
  AddPort(*c, 1, 2).Streams.push_back(StreamOf(100, 200, 4));
  // With period 4 from frame 100, marks 100 and 104 fit. 106 is two frames late and becomes the
  // new reference, so 110 fits again and 112 does not.
  Mark(*c, {100, 104, 106, 110, 112}, 0x0002);
  AnalyzeSSP(*c);
  EXPECT_EQ(c->iErrorFrameID, (std::vector<int64_t>{106, 112}));
  EXPECT_EQ(c->strError, (std::vector<std::string>(2, "Misplaced SSP event for Slave 1, Port 2")));
  EXPECT_EQ(c->iNbrOfSSPError, 2);
  EXPECT_EQ(c->Frames.Error(106), 1);
  EXPECT_EQ(c->Frames.CommentCode(112), 1u << 9);
  EXPECT_EQ(c->Frames.Error(110), 0);
}

TEST(AnalyzeSSPTest, WhatIsNotJudged) {
  auto c = Plain(100);
  AddPort(*c, 1, 1).Streams.push_back(StreamOf(10, 90, 0));  // period 0
  AddPort(*c, 3, 1).Streams.push_back(StreamOf(10, 0, 4));   // still open
  AddPort(*c, 4, 1).Streams.push_back(StreamOf(10, 90, 4));  // bit 4 clear
  AddPort(*c, 5, 1);                                          // no streams
  AddPort(*c, 6, 1).Streams.push_back(StreamOf(10, 13, 4));  // ends before the mark
  // 0x00EA has bits 1, 3, 5, 6 and 7. Frame 13 is three frames after the streams' start and would
  // not fit a period of 4, so the absence of errors shows that these streams were skipped. Slave
  // 6's stream ends at 13, and its end is not part of it.
  Mark(*c, {13}, 0x00EA);
  AnalyzeSSP(*c);
  EXPECT_EQ(c->iNbrOfSSPError, 0);
  EXPECT_TRUE(c->strError.empty());
}

TEST(AnalyzeSSPTest, AllSlavesMaskAndTwoPorts) {
  auto c = Plain(100);
  AddPort(*c, 1, 1).Streams.push_back(StreamOf(10, 90, 4));
  AddPort(*c, 1, 3).Streams.push_back(StreamOf(11, 90, 3));
  AddPort(*c, 7, 2).Streams.push_back(StreamOf(0, 500, 5));  // end past the capture: clamped
  // Frame 95 lies past the end of slave 1's streams but within that of slave 7. Counted from 0 it
  // would fit the period of 5, but the misplaced mark at 13 is now the reference, and 82 is no
  // multiple of 5.
  Mark(*c, {13, 95}, 0xFFFF);
  AnalyzeSSP(*c);
  EXPECT_EQ(c->strError, (std::vector<std::string>{"Misplaced SSP event for Slave 1, Port 1",
                                                   "Misplaced SSP event for Slave 1, Port 3",
                                                   "Misplaced SSP event for Slave 7, Port 2",
                                                   "Misplaced SSP event for Slave 7, Port 2"}));
  // Errors are listed port by port, not by frame over the whole capture.
  EXPECT_EQ(c->iErrorFrameID, (std::vector<int64_t>{13, 13, 13, 95}));
}

TEST(StreamEndsTest, OpenStreamsEndWithTheCapture) {
  auto c = Plain(500);
  DataPort& port = AddPort(*c, 2, 1);
  port.Streams.push_back(StreamOf(0, 40, 1));
  // An end of 0 marks an open stream, which receives the frame count, 500. The closed stream keeps
  // its 40, and a port without streams or a device without ports is accepted.
  port.Streams.push_back(StreamOf(40, 0, 1));
  AddPort(*c, 3, 1);
  c->CapturedDevices.push_back(std::make_shared<Device>());
  EXPECT_EQ(CheckStreamEnds(*c), "");
  EXPECT_EQ(port.Streams[0]->iEndFrame, 40u);
  EXPECT_EQ(port.Streams[1]->iEndFrame, 500u);
}

TEST(StreamEndsTest, TheWalkChecksMarksOfItsOwnStreams) {
  // Port 1 of slave 3: interval 64 on 48 x 2 repeats every 2 frames. The
  // bank switches mark frames 5 (in place) and 8 (misplaced).
  auto c = Walked(PortSetup(3, 1, 0) + std::vector<uint64_t>{Write(3, 0x0120, 1), Ping(), Write(3, 0x60, 0), Ping(),
                                                            Ping(), Write(3, 0x60, 0), Ping(), Ping()});
  AnalyzeSSP(*c);
  // The stream starts at frame 3. 5 is one period of 2 later, and 8 is three frames after 5. Both
  // writes select the bank already in use, so the stream is not split.
  EXPECT_EQ(c->SSPFrames, (std::vector<uint32_t>{5, 8}));
  EXPECT_EQ(c->iErrorFrameID, (std::vector<int64_t>{8}));
  EXPECT_EQ(PortOf(*c, 3, 1)->Streams.at(0)->iEndFrame, 10u);
}

}  // namespace
}  // namespace corvalis
