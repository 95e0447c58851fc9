/*
 * Checks the searches that turn a bus address, register address or port number into an index in a
 * capture's lists, and the calls that record one command in several devices at once. Most tests
 * build a ZelCapture by hand with AddDevice, call the lookup or the multi-slave function, then
 * compare indices or read the histories back with Find. Searches by index return -1 for an absent
 * entry, and FindOrAddRegister appends one instead. One test takes its capture from a full walk,
 * and the last ones need no capture: they check the dynamic sync cycle and the RegisterIndex
 * container.
 */
#include "core/capture/command_lookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "command_walk_support.h"

namespace corvalis {
namespace {

using namespace test_walk;

// The capture shares ownership of the device, so the returned reference stays valid when later
// calls grow the list, but only until that device is removed from it.
Device& AddDevice(ZelCapture& capture, uint8_t address, uint8_t group = 0, uint16_t page = 0) {
  auto device = std::make_shared<Device>();
  device->Address = address;
  device->Group = group;
  device->Page = page;
  capture.CapturedDevices.push_back(device);
  return *device;
}

// A plain scan that goes around the capture's register lookup, so a wrong lookup cannot hide a
// wrong list. The pointer is owned by the device's history list.
const ZELRegister* Find(const Device& device, uint32_t address) {
  for (const auto& history : device.CapturedRegisters) {
    if (history->Address == address) return history.get();
  }
  return nullptr;
}

TEST(GetSlaveIDTest, FindsTheFirstDeviceOfAnAddress) {
  ZelCapture capture;
  for (uint8_t a = 0; a < 16; ++a) EXPECT_EQ(GetSlaveID(capture, a), -1);
  AddDevice(capture, 15);
  AddDevice(capture, 1);
  AddDevice(capture, 3);
  // The result is a position in the list, not an address: the devices were added as 15, 1, 3, so
  // address 3 is at index 2.
  EXPECT_EQ(GetSlaveID(capture, 3), 2);
  EXPECT_EQ(GetSlaveID(capture, 15), 0);
  EXPECT_EQ(GetSlaveID(capture, 2), -1);
  EXPECT_EQ(GetSlaveID(capture, 255), -1);
}

TEST(GetRegisterIDTest, FindsEveryHistoryHoweverMany) {
  // The same 300 histories made by the walk's lookup, by plain appends, and
  // half and half.
  for (int made = 0; made < 3; ++made) {
    ZelCapture capture;
    Device& device = AddDevice(capture, 1);
    for (uint32_t k = 0; k < 300; ++k) {
      if (made == 0 || (made == 2 && k < 150)) {
        // A new history goes to the end of the list, so the k-th distinct address gets index k.
        EXPECT_EQ(FindOrAddRegister(capture, 0, 0x1000 + k), static_cast<int64_t>(k));
      } else {
        auto history = std::make_shared<ZELRegister>();
        history->Address = 0x1000 + k;
        // This append bypasses FindOrAddRegister. In the half and half round the lookup has seen
        // 150 histories when 150 more arrive this way, and the searches below must still find them
        // all.
        device.CapturedRegisters.push_back(history);
      }
    }
    EXPECT_EQ(GetRegisterID(capture, 0, 0x1000 + 299), 299) << made;
    EXPECT_EQ(GetRegisterID(capture, 0, 0x1000), 0) << made;
    EXPECT_EQ(GetRegisterID(capture, 0, 0x1000 + 300), -1) << made;
    EXPECT_EQ(FindOrAddRegister(capture, 0, 0x1000 + 200), 200) << made;
    EXPECT_EQ(device.CapturedRegisters.size(), 300u) << made;
    // The 300 entries fill indices 0 to 299, so an address not seen before lands at 300.
    EXPECT_EQ(FindOrAddRegister(capture, 0, 0x7), 300) << made;
    EXPECT_EQ(GetRegisterID(capture, 0, 0x7), 300) << made;
  }
}

TEST(GetRegisterIDTest, PagedAndCarriedAddressesAreDifferentEntries) {
  ZelCapture capture;
  AddDevice(capture, 1);
  // Page 3 times 0x8000 is 0x18000, and the low part 5 makes 0x18005. The register searches
  // compare this full value, so plain 0x8005 is a separate entry.
  EXPECT_EQ(PagedRegisterAddress(0x8005, 3), 0x00018005u);
  FindOrAddRegister(capture, 0, 0x00018005);
  EXPECT_EQ(GetRegisterID(capture, 0, 0x8005), -1);
  EXPECT_EQ(GetRegisterID(capture, 0, 0x00018005), 0);
  EXPECT_EQ(FindOrAddRegister(capture, 0, 0x8005), 1);
  EXPECT_EQ(GetRegisterID(capture, 0, 0x8005), 1);
}

TEST(GetRegisterIDTest, ABadSlaveIndexThrowsAndChangesNothing) {
  ZelCapture capture;
  EXPECT_THROW(GetRegisterID(capture, -1, 5), std::out_of_range);
  EXPECT_THROW(GetRegisterID(capture, 0, 5), std::out_of_range);
  EXPECT_THROW(FindOrAddRegister(capture, 0, 5), std::out_of_range);
  AddDevice(capture, 1);
  EXPECT_THROW(GetRegisterID(capture, -1, 5), std::out_of_range);
  EXPECT_THROW(GetRegisterID(capture, 1, 5), std::out_of_range);
  EXPECT_TRUE(capture.CapturedDevices[0]->CapturedRegisters.empty());
  // A rejected index must not leave a lookup entry behind either, even when a valid device exists
  // beside it.
  EXPECT_TRUE(capture.RegisterLookups.empty());
}

TEST(GetRegisterIDTest, ALookupOfAnotherDeviceIsNotUsed) {
  ZelCapture capture;
  AddDevice(capture, 1);
  FindOrAddRegister(capture, 0, 0x10);
  FindOrAddRegister(capture, 0, 0x11);
  // The device list replaced: the lookup at index 0 belongs to the old device.
  capture.CapturedDevices.clear();
  Device& other = AddDevice(capture, 2);
  auto history = std::make_shared<ZELRegister>();
  history->Address = 0x11;
  other.CapturedRegisters.push_back(history);
  // The old device had 0x11 at index 1 and 0x10 at index 0. Answers kept from it would give 1 here
  // and 0 on the next line, instead of 0 and -1.
  EXPECT_EQ(GetRegisterID(capture, 0, 0x11), 0);
  EXPECT_EQ(GetRegisterID(capture, 0, 0x10), -1);
  EXPECT_EQ(FindOrAddRegister(capture, 0, 0x10), 1);
}

TEST(GetDataPortIDTest, FindsThePortOrGivesMinusOne) {
  ZelCapture capture;
  // A slave index of -1 gives -1 here, whereas GetRegisterID throws for it. Other indices outside
  // the device list still throw.
  EXPECT_EQ(GetDataPortID(capture, -1, 3), -1);
  EXPECT_THROW(GetDataPortID(capture, 0, 3), std::out_of_range);
  Device& device = AddDevice(capture, 1);
  EXPECT_EQ(GetDataPortID(capture, 0, 3), -1);
  for (uint8_t number : {5, 3, 3}) {
    auto port = std::make_shared<DataPort>();
    port->Number = number;
    device.Ports.push_back(port);
  }
  // Ports 5, 3, 3 hold number 3 twice, and the first one, at index 1, wins.
  EXPECT_EQ(GetDataPortID(capture, 0, 3), 1);
  EXPECT_EQ(GetDataPortID(capture, 0, 5), 0);
  EXPECT_EQ(GetDataPortID(capture, 0, 4), -1);
  EXPECT_EQ(GetDataPortID(capture, -1, 5), -1);
}

TEST(MultipleSlavesTest, BroadcastWriteReachesEverySlave) {
  ZelCapture capture;
  AddDevice(capture, 5);
  AddDevice(capture, 15);
  AddDevice(capture, 1);
  AddDevice(capture, 0);
  AddDevice(capture, 2);
  AddDevice(capture, 12);
  // The arguments after the capture are address, frame, register and value, as the checks on
  // 0x3000, frame 7 and 0x21 show.
  CWWriteMultipleSlaves(capture, 15, 7, 0x3000, 0x21);
  for (uint8_t a : {1, 2, 5}) {
    const ZELRegister* history = Find(Slave(capture, a), 0x3000);
    // The cast makes the message show a number, since a uint8_t would stream as a character.
    ASSERT_NE(history, nullptr) << int{a};
    EXPECT_EQ(history->CWWriteValue(), (std::vector<uint8_t>{0x21}));
    EXPECT_EQ(history->CWWriteFrame(), (std::vector<uint32_t>{7}));
    EXPECT_TRUE(history->CWReadValue().empty());
  }
  // Captured devices at 0, 12 and 15 are not members of a broadcast, even though 15 is the address
  // written to.
  for (uint8_t a : {0, 12, 15}) EXPECT_TRUE(Slave(capture, a).CapturedRegisters.empty()) << int{a};
  EXPECT_EQ(capture.CapturedDevices.size(), 6u);
}

TEST(MultipleSlavesTest, GroupAddressesReachTheirGroup) {
  struct Case {
    uint8_t address;
    std::vector<uint8_t> reached;
  };
  // Slave 1 of group 2, 2 of group 1, 3 of group 3, 4 of group 0.
  const std::vector<Case> cases = {
      {12, {2}}, {13, {1}}, {14, {3}}, {15, {1, 2, 3, 4}}, {11, {}}, {0, {}}, {16, {}},
  };
  for (const Case& c : cases) {
    ZelCapture capture;
    AddDevice(capture, 1, 2);
    AddDevice(capture, 2, 1);
    AddDevice(capture, 3, 3);
    AddDevice(capture, 4, 0);
    CWWriteMultipleSlaves(capture, c.address, 9, 0x40, 1);
    std::vector<uint8_t> reached;
    for (const auto& device : capture.CapturedDevices) {
      if (!device->CapturedRegisters.empty()) reached.push_back(device->Address);
    }
    EXPECT_EQ(reached, c.reached) << int{c.address};
  }
}

TEST(MultipleSlavesTest, EachSlaveUsesItsOwnPage) {
  ZelCapture capture;
  AddDevice(capture, 1, 0, 3);
  AddDevice(capture, 2, 0, 0);
  // One raw address is stored differently per slave: page 3 turns 0x8005 into 0x18005, page 0
  // leaves it as it is.
  CWWriteMultipleSlaves(capture, 15, 4, 0x8005, 0x99);
  EXPECT_NE(Find(Slave(capture, 1), 0x00018005), nullptr);
  EXPECT_EQ(Find(Slave(capture, 1), 0x8005), nullptr);
  EXPECT_NE(Find(Slave(capture, 2), 0x8005), nullptr);
}

TEST(MultipleSlavesTest, GroupReadRecordsTheReadValue) {
  ZelCapture capture;
  AddDevice(capture, 6, 1);
  AddDevice(capture, 7, 2);
  CWReadMultipleSlaves(capture, 12, 3, 0x22, 0x5C);
  const ZELRegister* history = Find(Slave(capture, 6), 0x22);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->CWReadValue(), (std::vector<uint8_t>{0x5C}));
  EXPECT_EQ(history->CWReadFrame(), (std::vector<uint32_t>{3}));
  EXPECT_TRUE(history->CWWriteValue().empty());
  EXPECT_TRUE(Slave(capture, 7).CapturedRegisters.empty());
}

TEST(MultipleSlavesTest, NoSlavesNoChange) {
  ZelCapture capture;
  AddDevice(capture, 0);
  AddDevice(capture, 15);
  CWWriteMultipleSlaves(capture, 15, 1, 0x10, 1);
  CWReadMultipleSlaves(capture, 15, 1, 0x10, 1);
  EXPECT_EQ(capture.CapturedDevices.size(), 2u);
  for (const auto& device : capture.CapturedDevices) EXPECT_TRUE(device->CapturedRegisters.empty());
}

TEST(MultipleSlavesTest, WalkedBroadcastsWithAnyAnswerReachTheMembersInFrameOrder) {
  std::vector<uint64_t> commands(21, Ping());
  // These acknowledged reads bring slaves 1 and 2 into the capture before the first broadcast at
  // frame 10.
  commands[0] = Read(1, 0, 0);
  commands[1] = Read(2, 0, 0);
  commands[10] = Write(15, 0x30, 0x0A, kNak);
  commands[20] = Write(15, 0x30, 0x14, 0);
  auto capture = Walked(commands);
  // The walk also keeps a history for address 15 itself, which CWWriteMultipleSlaves alone does
  // not write. The NAK at frame 10 and the missing answer at frame 20 do not stop either write
  // from being recorded.
  for (uint8_t a : {1, 2, 15}) {
    const ZELRegister* history = Find(Slave(*capture, a), 0x30);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->CWWriteFrame(), (std::vector<uint32_t>{10, 20})) << int{a};
    EXPECT_EQ(history->CWWriteValue(), (std::vector<uint8_t>{0x0A, 0x14})) << int{a};
  }
}

TEST(GetNextDynamicSyncTest, FollowsTheCycle) {
  // 0, 16 and 255 lie outside the cycle of 1 to 15 and continue with 14, as 15 does.
  const std::vector<std::pair<int, int>> cases = {{15, 14}, {11, 7}, {7, 15}, {0, 14}, {16, 14}, {255, 14}, {1, 2}};
  for (auto [value, next] : cases) {
    EXPECT_EQ(GetNextDynamicSync(static_cast<uint8_t>(value)), next) << value;
  }
  for (size_t k = 0; k < kDynamicSync.size(); ++k) {
    // The remainder joins the table's end to its start: after k = 14 comes entry 0. The test
    // writer's own step function must agree with the table.
    EXPECT_EQ(kDynamicSync[(k + 1) % 15], test_zel::NextDynamicSync(kDynamicSync[k])) << k;
  }
}

TEST(GetNextDynamicSyncTest, FifteenStepsAndNoFewerReturnToTheStart) {
  for (int start = 1; start <= 15; ++start) {
    uint8_t value = static_cast<uint8_t>(start);
    for (int step = 1; step <= 15; ++step) {
      value = GetNextDynamicSync(value);
      // The equality has to fail at steps 1 to 14 and hold at 15, which rules out a shorter cycle
      // from any start.
      EXPECT_EQ(value == start, step == 15) << start << " after " << step;
    }
  }
}

}  // namespace
}  // namespace corvalis

namespace corvalis {
namespace {

TEST(RegisterIndexTest, FindsWhatWasInsertedThroughGrowthAndCollisions) {
  RegisterIndex index;
  EXPECT_EQ(index.Find(0), -1);
  // The smallest and largest 32-bit values are ordinary keys, so neither may be taken for an empty
  // slot.
  std::vector<uint32_t> addresses = {0, 0xFFFFFFFF, 0x8005, 0x18005, 0x7FFFFFFF};
  for (uint32_t k = 0; k < 5000; ++k) addresses.push_back(0x10000 + k * 64);  // regular strides
  for (size_t k = 0; k < addresses.size(); ++k) EXPECT_TRUE(index.Insert(addresses[k], static_cast<int64_t>(k)));
  EXPECT_EQ(index.Size(), addresses.size());
  for (size_t k = 0; k < addresses.size(); ++k) ASSERT_EQ(index.Find(addresses[k]), static_cast<int64_t>(k));
  EXPECT_EQ(index.Find(0x10001), -1);
  EXPECT_FALSE(index.Insert(0x8005, 99));  // the first index of an address stays
  EXPECT_EQ(index.Find(0x8005), 2);
  // An index must lie in 0 to 0xFFFFFFFE. The two refused calls leave address 1 absent, so the
  // insert after them still returns true.
  EXPECT_THROW(index.Insert(1, -1), std::length_error);
  EXPECT_THROW(index.Insert(1, int64_t{0xFFFFFFFF}), std::length_error);
  EXPECT_TRUE(index.Insert(1, int64_t{0xFFFFFFFE}));
  EXPECT_EQ(index.Find(1), int64_t{0xFFFFFFFE});
  index.Clear();
  EXPECT_EQ(index.Find(0x8005), -1);
  EXPECT_EQ(index.Size(), 0u);
}

}  // namespace
}  // namespace corvalis
