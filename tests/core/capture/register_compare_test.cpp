/*
 * Checks which registers CompareRegValues lists as having disagreeing values up to a device's end
 * frame. Mode 1 looks at control word accesses, mode 2 at BRA accesses and mode 3 at both, and
 * each fills its own list. A done flag keeps a list from being rebuilt, so code that changes the
 * accesses must clear the flag before comparing again.
 */
#include "core/capture/register_compare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/device.h"

namespace corvalis {
namespace {

// One access in a short notation: the letter's case picks the source, and the letter itself write
// or read.
struct Access {
  char kind;  // 'w' 'r' control word, 'W' 'R' BRA
  uint8_t value;
  uint32_t frame;
};

std::shared_ptr<ZELRegister> History(const std::vector<Access>& accesses) {
  auto r = std::make_shared<ZELRegister>();
  // Accesses are added in the order given, not sorted by frame, so a case can put a later frame
  // first.
  for (const Access& a : accesses) {
    if (a.kind == 'w') r->AddCWWrite(a.value, a.frame);
    if (a.kind == 'r') r->AddCWRead(a.value, a.frame);
    if (a.kind == 'W') r->AddBRAWrite(a.value, a.frame, 0);
    if (a.kind == 'R') r->AddBRARead(a.value, a.frame, 0);
  }
  return r;
}

TEST(CompareRegValues, ListsRegistersByTheRulesOfEachMode) {
  struct Case {
    std::string name;
    std::vector<Access> accesses;
    uint32_t end;
    // Whether the register is expected in iRegCW, iRegBRA and iRegAll, in that order.
    bool mode1, mode2, mode3;
  };
  // In the case on position, 8 was added after 7 although its frame 2 is earlier than 5. The last
  // write is therefore 8, which differs from the read of 7.
  const std::vector<Case> cases = {
      {"end frame 0 counts frame 0 only", {{'w', 1, 0}, {'r', 2, 1}}, 0, false, false, false},
      {"frame 0 accesses differ", {{'w', 1, 0}, {'r', 2, 0}}, 0, true, false, true},
      {"equal last write and read", {{'w', 5, 3}, {'r', 5, 9}}, 10, false, false, false},
      {"write after the end frame ignored", {{'w', 7, 2}, {'r', 7, 3}, {'w', 8, 20}}, 10, false, false, false},
      {"last by position, not by frame", {{'w', 7, 5}, {'w', 8, 2}, {'r', 7, 3}}, 10, true, false, true},
      {"cw write 0x12, BRA read 0x34", {{'w', 0x12, 1}, {'R', 0x34, 2}}, 10, false, false, true},
      {"BRA write 0x05, cw write 0x06", {{'W', 0x05, 1}, {'w', 0x06, 2}}, 10, false, false, true},
      {"cw read alone", {{'r', 3, 1}}, 10, false, false, false},
      {"BRA write and read differ", {{'W', 1, 1}, {'R', 2, 2}}, 10, false, true, true},
      {"BRA reads over cw reads", {{'r', 4, 1}, {'R', 4, 2}, {'w', 4, 3}}, 10, false, false, false},
  };
  Device device;
  for (const Case& c : cases) device.CapturedRegisters.push_back(History(c.accesses));
  for (size_t i = 0; i < cases.size(); ++i) {
    Device one;
    // With one register per device, each list has a size of 0 or 1 and the case can be read from
    // it directly.
    one.CapturedRegisters = {device.CapturedRegisters[i]};
    one.iRegEndFrame = cases[i].end;
    // The modes can share a device because their lists are separate.
    for (int64_t mode : {1, 2, 3}) CompareRegValues(one, mode);
    EXPECT_EQ(one.iRegCW.size(), cases[i].mode1 ? 1u : 0u) << cases[i].name;
    EXPECT_EQ(one.iRegBRA.size(), cases[i].mode2 ? 1u : 0u) << cases[i].name;
    // Mode 3 can list a register with no read at all: BRA write 0x05 and control word write 0x06
    // disagree. A lone read has nothing to disagree with.
    EXPECT_EQ(one.iRegAll.size(), cases[i].mode3 ? 1u : 0u) << cases[i].name;
  }
}

TEST(CompareRegValues, KeepsItsListUntilTheFlagIsCleared) {
  Device device;
  device.iRegEndFrame = 100;
  device.CapturedRegisters = {History({{'w', 1, 1}, {'r', 1, 2}}), History({{'w', 1, 1}, {'r', 2, 2}}),
                              History({{'r', 9, 1}}), History({{'w', 3, 1}, {'r', 4, 2}})};
  CompareRegValues(device, 1);
  // The list holds positions in CapturedRegisters. Register 0 has equal values and register 2 has
  // no write, which leaves 1 and 3.
  EXPECT_EQ(device.iRegCW, (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(device.flgRegCWDone, 1);
  // Before any BRA extraction: mode 2 empty, mode 3 as mode 1.
  CompareRegValues(device, 2);
  CompareRegValues(device, 3);
  EXPECT_TRUE(device.iRegBRA.empty());
  EXPECT_EQ(device.iRegAll, device.iRegCW);

  // Register 0 now has last write 1 and last read 7, but the set flag holds the old list.
  device.CapturedRegisters[0]->AddCWRead(7, 3);
  CompareRegValues(device, 1);
  EXPECT_EQ(device.iRegCW, (std::vector<uint32_t>{1, 3}));  // not rebuilt
  device.flgRegCWDone = 0;
  CompareRegValues(device, 1);
  EXPECT_EQ(device.iRegCW, (std::vector<uint32_t>{0, 1, 3}));

  // An unknown mode must leave the lists and the flag untouched.
  for (int64_t mode : {0, 4, -1}) {
    Device before = device;
    CompareRegValues(device, mode);
    EXPECT_EQ(device.iRegCW, before.iRegCW);
    EXPECT_EQ(device.iRegBRA, before.iRegBRA);
    EXPECT_EQ(device.iRegAll, before.iRegAll);
    EXPECT_EQ(device.flgRegCWDone, before.flgRegCWDone);
  }

  Device empty;
  // A stale entry with the flag still clear shows that the list is emptied before it is rebuilt,
  // even with no registers to go through.
  empty.iRegAll = {4};
  CompareRegValues(empty, 3);
  EXPECT_TRUE(empty.iRegAll.empty());
  EXPECT_EQ(empty.flgRegAllDone, 1);
}

}  // namespace
}  // namespace corvalis
