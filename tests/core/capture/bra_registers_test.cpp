/*
 * Tests how ExtractBRARegisters turns the data bytes of a device's port 0 blocks into register
 * histories. Each byte belongs to the block's start address plus its offset, and goes into the
 * write or read history with its frame, a packed block word and the full block index. The tests
 * build small captures, run the extraction for one device by index and look at the registers and
 * flags it leaves. A finished run sets flgBRAExtracted, while a run that throws must leave the
 * device as it was.
 */
#include "core/capture/bra_registers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bra_block_support.h"
#include "core/capture/command_lookup.h"

namespace corvalis {
namespace {

using bra_test::Block;
using bra_test::Byte0;
using bra_test::Capture;
using bra_test::Read;
using bra_test::Write;

// Returns null when the device has no register at the address; the device keeps ownership of the
// result.
const ZELRegister* Find(const Device& device, uint32_t address) {
  for (const auto& r : device.CapturedRegisters) {
    if (r->Address == address) return r.get();
  }
  return nullptr;
}

// Which device numbers a device takes.
TEST(ExtractBRARegisters, TakesBlocksOfItsAddressItsGroupAndBroadcast) {
  struct Case {
    uint8_t address, group, number;
    bool taken;
  };
  // A device takes its own address, 15, and 11 plus its group for groups 1 to 3. Group 2 therefore
  // takes 13 but not 12, and group 0 does not take 11 although the sum would match.
  const Case cases[] = {{5, 0, 5, true},  {5, 0, 15, true}, {5, 0, 6, false}, {5, 0, 12, false}, {5, 1, 12, true},
                        {5, 1, 13, false}, {5, 2, 13, true}, {5, 2, 12, false}, {5, 3, 14, true}, {5, 0, 11, false}};
  for (const Case& c : cases) {
    auto capture = Capture(c.address, c.group, {{Write(c.number, 0x40, {7})}});
    ExtractBRARegisters(*capture, 0);
    const Device& device = *capture->CapturedDevices[0];
    EXPECT_EQ(device.CapturedRegisters.size(), c.taken ? 1u : 0u) << int{c.number} << " group " << int{c.group};
    // The flag means the run is finished, so it is set even when no block was taken.
    EXPECT_EQ(device.flgBRAExtracted, 1);
  }
}

TEST(ExtractBRARegisters, RecordsEachDataByteWithFrameAndBlockWord) {
  BRABlock marker1 = Block(Byte0(5, true, 1), 0x100, {0xA0, 0xA1}, 30);
  BRABlock marker2 = Block(Byte0(5, false, 2), 0x100, {0xB0}, 31);
  BRABlock response28 = Write(5, 0x200, {1}, 32);
  // A bad response does not drop the data: the byte is recorded and its block word gets the 128
  // mark, as with a wrong data CRC.
  response28.HeaderResponse = 0x28;
  BRABlock response10 = Write(5, 0x201, {2}, 33);
  response10.HeaderResponse = 0x10;
  BRABlock dataCrc = Read(5, 0x202, {3}, 34);
  dataCrc.DataCRC ^= 1;
  BRABlock headerCrc = Write(5, 0x300, {9}, 35);
  // Unlike a data CRC error, a wrong header CRC keeps the whole block out.
  headerCrc.HeaderCRC ^= 1;
  BRABlock announcesMore = Write(5, 0x400, {4, 5}, 36);
  announcesMore.Header[1] = 9;  // count 9, two bytes captured
  // The CRC is taken again after the count changes, or the block would be dropped for its header
  // and the count mismatch would go untested.
  announcesMore.HeaderCRC = GetCRC(announcesMore.Header);
  BRABlock announcesFewer = Write(5, 0x600, {6, 7, 8}, 38);
  announcesFewer.Header[1] = 1;  // count 1, three bytes captured
  announcesFewer.HeaderCRC = GetCRC(announcesFewer.Header);
  BRABlock idle;
  // Byte 0 is 0x14: device number 5 matches, but marker 0 makes the block idle. It still takes
  // index 0, so marker1 is block 1.
  idle.Header = {0x14, 0, 0, 0, 0x05, 0};
  auto capture = Capture(5, 0, {{idle, marker1, marker2, response28, response10, dataCrc, headerCrc, announcesMore,
                                 Write(5, 0x500, {}, 37), announcesFewer}});
  // Met before through a control word: the same history takes the BRA bytes.
  FindOrAddRegister(*capture, 0, 0x101);
  ExtractBRARegisters(*capture, 0);
  const Device& device = *capture->CapturedDevices[0];

  // Registers in order of first meeting; no register for the header-CRC
  // block, the idle block or the block without data.
  std::vector<uint32_t> addresses;
  for (const auto& r : device.CapturedRegisters) addresses.push_back(r->Address);
  EXPECT_EQ(addresses, (std::vector<uint32_t>{0x101, 0x100, 0x200, 0x201, 0x202, 0x400, 0x401, 0x600, 0x601, 0x602}));

  const ZELRegister& r100 = *Find(device, 0x100);
  EXPECT_EQ(r100.BRAWriteValue(), (std::vector<uint8_t>{0xA0}));
  EXPECT_EQ(r100.BRAWriteFrame(), (std::vector<uint32_t>{30}));
  EXPECT_EQ(r100.BRAWriteBlock(), (std::vector<uint32_t>{1 * 256}));
  EXPECT_EQ(r100.BRAReadValue(), (std::vector<uint8_t>{0xB0}));
  EXPECT_EQ(r100.BRAReadBlock(), (std::vector<uint32_t>{2 * 256}));
  EXPECT_EQ(r100.BRAReadBlockIndex(), (std::vector<uint64_t>{2}));
  EXPECT_EQ(Find(device, 0x101)->BRAWriteValue(), (std::vector<uint8_t>{0xA1}));
  // Block 3 of stream 0 with a bad response gives 768 + 128 + 0 = 896.
  EXPECT_EQ(Find(device, 0x200)->BRAWriteBlock(), (std::vector<uint32_t>{3 * 256 + 128}));
  EXPECT_EQ(Find(device, 0x201)->BRAWriteBlock(), (std::vector<uint32_t>{4 * 256 + 128}));
  EXPECT_EQ(Find(device, 0x202)->BRAReadBlock(), (std::vector<uint32_t>{5 * 256 + 128}));
  EXPECT_EQ(Find(device, 0x401)->BRAWriteValue(), (std::vector<uint8_t>{5}));
  EXPECT_EQ(Find(device, 0x300), nullptr);
  EXPECT_EQ(Find(device, 0x602)->BRAWriteValue(), (std::vector<uint8_t>{8}));
  EXPECT_EQ(Find(device, 0x602)->BRAWriteFrame(), (std::vector<uint32_t>{38}));

  // A second call changes nothing.
  const size_t before = device.CapturedRegisters.size();
  ExtractBRARegisters(*capture, 0);
  EXPECT_EQ(device.CapturedRegisters.size(), before);
  // Recording the blocks again would leave 0xA0 in this history twice.
  EXPECT_EQ(r100.BRAWriteValue().size(), 1u);
}

TEST(ExtractBRARegisters, KeepsTheStreamIndexLow7BitsAndTheFullBlockIndex) {
  // The word is block * 256, plus 128 if bad, plus the stream's low 7 bits. Stream 130 leaves 130
  // - 128 = 2, so the word alone cannot tell it from stream 2.
  EXPECT_EQ(BraBlockWord(3, true, 130), 3u * 256 + 128 + 2);
  EXPECT_EQ(BraBlockWord(0, false, 127), 127u);
  // From block 16,777,216 on the word wraps; the full index stays beside it.
  EXPECT_EQ(BraBlockWord(16777216, false, 1), 1u);
  EXPECT_EQ(BraBlockWord(16777217, true, 1), 256u + 128 + 1);

  std::vector<std::vector<BRABlock>> streams(131);
  // Only stream 130 has a block, so the single register must come from it.
  streams[130] = {Write(5, 0x10, {1})};
  auto capture = Capture(5, 0, streams);
  ExtractBRARegisters(*capture, 0);
  const ZELRegister& r = *capture->CapturedDevices[0]->CapturedRegisters[0];
  EXPECT_EQ(r.BRAWriteBlock(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(r.BRAWriteBlockIndex(), (std::vector<uint64_t>{0}));
}

TEST(ExtractBRARegisters, LeavesOutAddressesPast32Bits) {
  // The first two bytes land on 0xFFFFFFFE and 0xFFFFFFFF. The other two would pass 32 bits and
  // are dropped, not wrapped round to addresses 0 and 1.
  auto capture = Capture(5, 0, {{Write(5, 0xFFFFFFFE, {1, 2, 3, 4})}});
  ExtractBRARegisters(*capture, 0);
  const Device& device = *capture->CapturedDevices[0];
  ASSERT_EQ(device.CapturedRegisters.size(), 2u);
  EXPECT_EQ(device.CapturedRegisters[1]->Address, 0xFFFFFFFFu);
}

TEST(ExtractBRARegisters, WithoutPort0OnlySetsTheFlag) {
  // The device's only port is first in its list but numbered 1, so the port's number decides, not
  // its position.
  auto capture = Capture(5, 0, {{Write(5, 0x10, {1})}}, 1);
  ExtractBRARegisters(*capture, 0);
  EXPECT_EQ(capture->CapturedDevices[0]->flgBRAExtracted, 1);
  EXPECT_TRUE(capture->CapturedDevices[0]->CapturedRegisters.empty());
  ExtractBRARegisters(*capture, 3);  // names no device
  ExtractBRARegisters(*capture, -1);
}

TEST(ExtractBRARegisters, AFailureHalfWayLeavesTheDeviceUnchanged) {
  auto capture = Capture(5, 0, {{Write(5, 0x10, {1})}, {Write(5, 0x20, {2})}});
  Device& device = *capture->CapturedDevices[0];
  device.flgRegBRADone = 1;
  device.flgRegAllDone = 1;
  device.flgRegCWDone = 1;
  int streamsDone = 0;
  EXPECT_THROW(ExtractBRARegisters(*capture, 0,
                                   [&](uint64_t) {
                                     // Throws on the first progress call, while the run is under
                                     // way, so anything written to the device early would show
                                     // below.
                                     if (++streamsDone == 1) throw std::runtime_error("injected");
                                   }),
               std::runtime_error);
  EXPECT_TRUE(device.CapturedRegisters.empty());
  EXPECT_EQ(device.flgBRAExtracted, 0);
  // The registers did not change, so the lists built from them still hold and their flags stay
  // set.
  EXPECT_EQ(device.flgRegBRADone, 1);

  // The next run records every byte once and makes the mismatch lists stale.
  ExtractBRARegisters(*capture, 0);
  ASSERT_EQ(device.CapturedRegisters.size(), 2u);
  EXPECT_EQ(device.CapturedRegisters[0]->BRAWriteValue().size(), 1u);
  EXPECT_EQ(device.flgBRAExtracted, 1);
  EXPECT_EQ(device.flgRegBRADone, 0);
  EXPECT_EQ(device.flgRegAllDone, 0);
  // New BRA bytes leave the control-word flag alone; only the BRA and combined flags are cleared.
  EXPECT_EQ(device.flgRegCWDone, 1);
}

}  // namespace
}  // namespace corvalis
