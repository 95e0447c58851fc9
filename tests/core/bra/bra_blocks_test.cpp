/*
 * Checks how BRA packets are cut into blocks, one per frame, and how many bit slots a stream owns
 * in each frame. A typical test shapes a library and its streams, adds packets to Module1, calls
 * BuildBRABlocks and compares the sizes of the resulting blocks as a short text. Capacity comes
 * first in that chain: the slots a stream owns in a frame set the room for data bytes, and the
 * room sets the block size. Other tests check the CRC, refused builds that must leave the earlier
 * blocks alone, and the slave address lookup.
 */
#include "core/bra/bra_blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/bra_records.h"
#include "core/events/event_types.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

using Bytes = std::vector<uint8_t>;
using Counts = std::vector<uint16_t>;

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Empty input gives 0xFF, the starting value. Zero bytes still change it: six of them give 0x87.
// The third input is the header that the write test below expects in its first block.
TEST(BRACrc, CheckValues) {
  EXPECT_EQ(GetCRC(Text("123456789")), 0x06);
  EXPECT_EQ(GetCRC(Bytes(6, 0)), 0x87);
  EXPECT_EQ(GetCRC(Bytes{0xCE, 0x06, 0x00, 0x00, 0x10, 0x00}), 0x34);
  EXPECT_EQ(GetCRC(Bytes{}), 0xFF);
}

// A stream of one channel whose sample block starts every `interval` slots;
// the first `length` slots of each block (from `offset` on) belong to it.
std::shared_ptr<Stream> MakeStream(int64_t interval, int64_t length, int64_t offset = 0,
                                   int64_t channels = 1) {
  auto stream = std::make_shared<Stream>();
  stream->iSampleInterval = interval;
  stream->iSampleLength = length;
  stream->iBlockGroupCount = 1;
  stream->iBlockOffset = offset;
  // More than one channel turns on packing mode 1 and the port mask 3, which has two bits set, so
  // this helper describes either one channel or two, whatever larger count is passed.
  stream->iBlockPackingMode = channels > 1 ? 1 : 0;
  stream->iPortEnable = channels > 1 ? 3 : 1;
  stream->iHStart = 0;
  stream->iHStop = 15;
  return stream;
}

// Fixture with the shared model state and short helpers to fill it. The helpers write the fields
// directly, so a test can also set up shapes and packets that must be refused.
class BRABlocksTest : public test_support::SharedStateTest {
 protected:
  // Sets library set `set` to the frame shape (row code, column code) and the streams.
  void Library(int64_t set, int64_t rowCode, int64_t columnCode,
               std::vector<std::shared_ptr<Stream>> streams) {
    StreamCollection& collection = *Module1.Streams[static_cast<size_t>(set)];
    collection.iFrameRows = rowCode;
    collection.iFrameColumns = columnCode;
    collection.DataStream = std::move(streams);
    // Counted from the collection, because streams has been moved from by now.
    collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
  }

  // Library A: 48 rows of 4 columns (192 slots); stream A0 owns 128 slots of every frame.
  void Room6() { Library(0, 0, 1, {MakeStream(192, 128)}); }

  // Appends a packet and returns the same object, so a test can still change it before the build.
  // A bpb of -1 sets no block size and lets the room decide; NV and NI are the data and idle
  // blocks of a run.
  std::shared_ptr<BRA> AddPacket(const std::string& cmd, uint32_t nb, uint32_t nv = 1, uint32_t ni = 0,
                                 int64_t bpb = -1) {
    auto packet = std::make_shared<BRA>();
    packet->Cmd = cmd;
    packet->NB = nb;
    packet->NV = nv;
    packet->NI = ni;
    packet->BytesPerBlock = bpb;
    packet->SID = 3;
    packet->iStartAddress = 0x1000;
    // The bytes count up from 1, so the first byte of a block shows where in the packet it was
    // cut.
    for (uint32_t i = 0; i < nb; ++i) packet->RegValue.push_back(static_cast<uint8_t>(i + 1));
    Module1.BRAPacket.push_back(packet);
    return packet;
  }

  // Data bytes of each block ("I" for an idle block), joined by blanks.
  std::string Pattern() const {
    std::string text;
    for (const auto& block : Module1.BRABlocks) {
      if (!text.empty()) text += ' ';
      // The byte count has nine bits: bit 0 of Header[0] is worth 256 and Header[1] holds the
      // rest. 0xCE has bit 0 clear, so CE 06 means 6 bytes. A first byte of 0 marks an idle block.
      text += block->Header[0] == 0 ? "I" : std::to_string(block->Header[1] + 256 * (block->Header[0] & 1));
    }
    return text;
  }
};

TEST_F(BRABlocksTest, CapacityOfAStreamThatFillsItsInterval) {
  Library(0, 0, 1, {MakeStream(192, 100)});
  const StreamCapacity capacity = GetStreamCapacity(Module1, 0, 0);
  EXPECT_EQ(capacity.status, CapacityStatus::kOk);
  EXPECT_EQ(Module1.iCapacity, (Counts{100}));
  // The value packs two frames, the first in the upper 16 bits and the second in the lower. With
  // one frame per period both halves hold the same count: 100 * 65536 + 100 = 100 * 65537.
  EXPECT_EQ(capacity.value, 100u * 65537u);
}

TEST_F(BRABlocksTest, CapacityOverARepeatPeriod) {
  // Interval twice the frame, slots in the first half: (count, 0).
  Library(0, 0, 1, {MakeStream(384, 150), MakeStream(64, 20), MakeStream(192, 0)});
  EXPECT_EQ(GetStreamCapacity(Module1, 0, 0).value, 150u * 65536u);
  EXPECT_EQ(Module1.iCapacity, (Counts{150, 0}));
  // 48 rows of 2 columns (96 slots), interval 64: gcd 32, two frames, three
  // sample blocks starting at slots 0, 64 and 128. Frame 0 holds the 20 slots
  // of the first block and the first 20 of the second (64..83); frame 1 (96..191)
  // holds the 20 of the third block.
  Library(1, 0, 0, {MakeStream(64, 20)});
  EXPECT_EQ(GetStreamCapacity(Module1, 1, 0).value, 40u * 65536u + 20u);
  EXPECT_EQ(Module1.iCapacity, (Counts{40, 20}));
  // A stream that owns no slot.
  EXPECT_EQ(GetStreamCapacity(Module1, 0, 2).value, 0u);
  // A stream without slots still has a period, so it gets one count of 0 and not an empty list.
  EXPECT_EQ(Module1.iCapacity, (Counts{0}));
}

TEST_F(BRABlocksTest, CapacityWithoutAPeriodIsAnEmptyResult) {
  Library(0, 0, 1, {MakeStream(0, 10), MakeStream(-5, 10)});
  Library(1, 0, 8, {MakeStream(192, 10)});  // column code 8 gives no columns
  for (const auto& [set, index] : std::vector<std::pair<int64_t, int64_t>>{{0, 0}, {0, 1}, {1, 0}}) {
    // Filled beforehand to show that a failed call empties the list and does not just leave it
    // empty.
    Module1.iCapacity = {1, 2};
    const StreamCapacity capacity = GetStreamCapacity(Module1, set, index);
    EXPECT_EQ(capacity.status, CapacityStatus::kNoPeriod);
    EXPECT_EQ(capacity.value, 0u);
    EXPECT_TRUE(Module1.iCapacity.empty());
  }
  EXPECT_EQ(GetStreamCapacity(Module1, 2, 0).status, CapacityStatus::kNoSuchStream);
  EXPECT_EQ(GetStreamCapacity(Module1, 4, 0).status, CapacityStatus::kNoSuchStream);
}

TEST_F(BRABlocksTest, InvalidStreamNamesKeepThePreviousBlocks) {
  Library(0, 0, 1, std::vector<std::shared_ptr<Stream>>(5, MakeStream(192, 128)));
  AddPacket("WRITE", 6);
  ASSERT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kOk);
  ASSERT_EQ(Module1.BRABlocks.size(), 1u);
  // A copy of the shared pointers: comparing it later shows that the very same block objects are
  // still there, not merely equal ones.
  const auto before = Module1.BRABlocks;
  // A marker value; if it survives, the name was refused before any capacity was worked out.
  Module1.iCapacity = {7};
  // Library A has the streams A0 to A4, so A5 is one past the end. The letter must be a capital,
  // and the names just outside the letter range and the empty name are refused too.
  for (const std::string name : {"E0", "a0", "A5", "", "@0"}) {
    EXPECT_EQ(BuildBRABlocks(Module1, name, 0), BRABuildResult::kInvalidStream) << name;
    EXPECT_EQ(Module1.BRABlocks, before);
    EXPECT_EQ(Module1.iCapacity, (Counts{7}));
  }
}

// The rooms in these tests fit (slots - 80) / 8, rounded down: 128 slots give 6 bytes. Twenty
// bytes therefore split into 6, 6, 6 and 2, at the addresses 0x1000, 0x1006, 0x100C and 0x1012,
// with first data bytes 1, 7, 13 and 19.
TEST_F(BRABlocksTest, WritePacketInAStreamWithRoomForSix) {
  Room6();
  AddPacket("WRITE", 20);
  ASSERT_EQ(BuildBRABlocks(Module1, "A0", 1), BRABuildResult::kOk);
  EXPECT_EQ(Pattern(), "6 6 6 2");
  for (size_t i = 0; i < 4; ++i) {
    const BRABlock& block = *Module1.BRABlocks[i];
    EXPECT_EQ(block.Header[0], 0xCE);
    const uint32_t address = (block.Header[4] << 8) | block.Header[5];
    EXPECT_EQ(address, 0x1000 + 6 * i);
    EXPECT_EQ(block.HeaderCRC, GetCRC(block.Header));
    EXPECT_EQ(block.DataBytes.front(), 6 * i + 1);
    EXPECT_EQ(block.DataCRC, GetCRC(block.DataBytes));
    EXPECT_EQ(block.FooterResponse, 0);
    EXPECT_EQ(block.HeaderResponse, 0);
  }
  EXPECT_EQ(Module1.BRABlocks[0]->HeaderCRC, 0x34);  // CE 06 00 00 10 00
}

TEST_F(BRABlocksTest, RunsOfDataAndIdleBlocks) {
  struct Case {
    uint32_t nv, ni;
    int64_t bpb;
    const char* pattern;
  };
  // The first number is the data blocks per run, the second the idle blocks after it; no idle
  // blocks follow the last data. A block size of 4 is below the room of 6 and is used, while 9 is
  // above it and is cut to 6.
  for (const Case& c : {Case{2, 1, -1, "6 6 I 6 2"}, Case{1, 2, -1, "6 I I 6 I I 6 I I 2"},
                        Case{1, 0, 4, "4 4 4 4 4"}, Case{1, 0, 9, "6 6 6 2"}}) {
    Room6();
    Module1.BRAPacket.clear();
    AddPacket("WRITE", 20, c.nv, c.ni, c.bpb);
    ASSERT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kOk);
    EXPECT_EQ(Pattern(), c.pattern) << c.nv << ' ' << c.ni << ' ' << c.bpb;
  }
}

TEST_F(BRABlocksTest, SmallerRoomHoldsForTheRestOfThePacket) {
  // 48 rows of 16 columns (768 slots), interval 1536; two channels of 152
  // slots from slot 640 on: frame 0 owns 128 slots (room 6), frame 1 176 (room 12).
  Library(0, 0, 7, {MakeStream(1536, 152, 640, 2)});
  // Eight bytes are asked for, but frame 0 has room for 6. The limit drops to 6 and stays there,
  // so frame 1 also sends 6 although it could take 8: five blocks of 6 make 30.
  AddPacket("WRITE", 30, 1, 0, 8);
  ASSERT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kOk);
  EXPECT_EQ(Module1.iCapacity, (Counts{128, 176}));
  EXPECT_EQ(Pattern(), "6 6 6 6 6");
  Module1.BRAPacket.clear();
  // Without a set block size nothing is carried over, and each frame uses its own room: 6, 12, 6,
  // and then the remaining 6 in a frame with room for 12.
  AddPacket("WRITE", 30);
  ASSERT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kOk);
  EXPECT_EQ(Pattern(), "6 12 6 6");
}

TEST_F(BRABlocksTest, FramesWithoutRoomGiveIdleBlocksThatDoNotCountAsRunIdles) {
  // Frames of 64 slots (no room) and 256 slots (room 22) in turn.
  Library(0, 0, 7, {MakeStream(1536, 160, 704, 2)});
  AddPacket("WRITE", 66);
  ASSERT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kOk);
  // Two channels of 160 slots make 320, starting at slot 704: 64 fit before the frame ends at 768
  // and 256 fall in the next one. The room there is (256 - 80) / 8 = 22, so 66 bytes need three
  // such frames.
  EXPECT_EQ(Module1.iCapacity, (Counts{64, 256}));
  EXPECT_EQ(Pattern(), "I 22 I 22 I 22");
  // With NV 2 and NI 2: idle (no room), data, idle (no room), data, the two
  // idle blocks of the run, idle (no room), data.
  Module1.BRAPacket.clear();
  AddPacket("WRITE", 66, 2, 2);
  ASSERT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kOk);
  // The second idle block of the run falls in a frame that had room for 22 bytes: run idles use up
  // frames whatever their room.
  EXPECT_EQ(Pattern(), "I 22 I 22 I I I 22");
}

TEST_F(BRABlocksTest, ReadAndIdlePackets) {
  Room6();
  AddPacket("Read", 3);
  // An idle packet carries no bytes; its NI of 3 gives the number of idle blocks. "Read" and
  // "idle" also show that commands need not be in capitals.
  AddPacket("idle", 0, 3);
  auto last = AddPacket("WRITE", 1);
  last->iStartAddress = 0x80;
  ASSERT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kOk);
  EXPECT_EQ(Pattern(), "3 I I I 1");
  const BRABlock& read = *Module1.BRABlocks[0];
  EXPECT_EQ(read.Header[0], 0xCC);  // opcode bit 0
  // A read block still carries the packet's register values, but its data CRC stays 0.
  EXPECT_EQ(read.DataBytes, (Bytes{1, 2, 3}));
  EXPECT_EQ(read.DataCRC, 0);
  EXPECT_EQ(read.FooterResponse, 8);
  const BRABlock& idle = *Module1.BRABlocks[1];
  EXPECT_EQ(idle.Header, (std::array<uint8_t, 6>{}));
  // A fixed value and not the CRC of the header, which for six zero bytes would be 0x87.
  EXPECT_EQ(idle.HeaderCRC, 0xFF);
  EXPECT_EQ(idle.DataCRC, 0xFF);
  EXPECT_TRUE(idle.DataBytes.empty());
  EXPECT_EQ(Module1.BRABlocks[4]->Header[5], 0x80);
}

TEST_F(BRABlocksTest, APacketWithFewerBytesThanItsCountSendsZeros) {
  Room6();
  // NB stays 4 while only two values remain: the count decides the length, and the missing bytes
  // are sent as 0.
  AddPacket("WRITE", 4)->RegValue.resize(2);
  ASSERT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kOk);
  EXPECT_EQ(Module1.BRABlocks[0]->DataBytes, (Bytes{1, 2, 0, 0}));
}

TEST_F(BRABlocksTest, PacketsThatCouldNeverFinishAreRefused) {
  struct Case {
    uint32_t nv;
    int64_t bpb;
    int64_t slots;
    BRABuildResult result;
  };
  // In turn: no data blocks per run, a block size of 0, a negative size other than -1, and 87
  // slots, one short of the 88 that one data byte needs.
  for (const Case& c :
       {Case{0, -1, 128, BRABuildResult::kNoBlocksPerRun}, Case{1, 0, 128, BRABuildResult::kNoBlockSize},
        Case{1, -2, 128, BRABuildResult::kInvalidBlockSize}, Case{1, -1, 87, BRABuildResult::kNoRoom}}) {
    Library(0, 0, 1, {MakeStream(192, 128)});
    Module1.BRAPacket.clear();
    AddPacket("WRITE", 6);
    ASSERT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kOk);
    const auto before = Module1.BRABlocks;
    Library(0, 0, 1, {MakeStream(192, c.slots)});
    // Added behind a packet that built without error, so the refusal covers the whole list and no
    // partial result replaces the earlier blocks.
    AddPacket("WRITE", 6, c.nv, 0, c.bpb);
    EXPECT_EQ(BuildBRABlocks(Module1, "A0", 0), c.result);
    EXPECT_EQ(Module1.BRABlocks, before);
  }
  // A stream without a repeat period.
  Library(0, 0, 1, {MakeStream(0, 128)});
  EXPECT_EQ(BuildBRABlocks(Module1, "A0", 0), BRABuildResult::kNoCapacity);
}

TEST_F(BRABlocksTest, SlaveAddressOfTheFirstPortConfiguredForTheStream) {
  // Parameter 0 names the device, whose leading number is the address, and parameter 4 the stream.
  auto port = [&](const std::string& device, const std::string& stream) {
    auto event = AddNewEvent(s, EventKind::ConfigureDataPort);
    event->ParameterValue[0] = device;
    event->ParameterValue[4] = stream;
  };
  EXPECT_EQ(GetSlaveAddress(Messages, "A0"), 0);
  port("4 - Device 4", "None");
  port("3 - Device 3", "B0 - other");
  port("2 - Device 2", "a0 - first");
  port("5 - Device 5", "A0 - second");
  // Ports are tried in the order they were added. "None" and B0 do not match, and "a0 - first"
  // does, because case and the text after the name are ignored; so the address is 2 and the later
  // port 5 is not used.
  EXPECT_EQ(GetSlaveAddress(Messages, "A0"), 2);
  EXPECT_EQ(GetSlaveAddress(Messages, "b0"), 3);
  // No port is configured for C1, which gives address 0.
  EXPECT_EQ(GetSlaveAddress(Messages, "C1"), 0);
}

}  // namespace
}  // namespace corvalis
