/*
 * Checks the register histories that a walk over captured command words builds against a
 * deliberately simple model that appends every access to plain lists. Both sides receive the same
 * random commands; devices, registers and lists must then agree in content and in order of first
 * access. The log's runs are checked against the histories as well. BRA accesses are added to both
 * sides afterwards and everything is compared again. A last test with fixed commands covers
 * appending to a history that shares the log's storage.
 */
#include "core/capture/access_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "command_walk_support.h"
#include "core/capture/bra_registers.h"

namespace corvalis {
namespace {

using namespace test_walk;

// The histories of a capture as a plain model keeps them: one record per
// register, lists appended access by access.
struct RefLists {
  // Each array is indexed by AccessKind. Control-word accesses fill only `value` and `frame`;
  // `block` and `blockIndex` grow with BRA accesses alone.
  std::vector<uint8_t> value[kAccessKinds];
  std::vector<uint32_t> frame[kAccessKinds];
  std::vector<uint32_t> block[kAccessKinds];
  std::vector<uint64_t> blockIndex[kAccessKinds];
};
struct RefDevice {
  uint8_t address = 0;
  uint8_t group = 0;
  uint16_t page = 0;
  // The map sorts by address, so the order of first access, which the capture's register list must
  // match, is kept separately.
  std::vector<uint32_t> order;  // register addresses in order of first access
  std::map<uint32_t, RefLists> registers;

  RefLists& At(uint32_t reg) {
    // The lookup has to come before `registers[reg]`, which would create the entry and hide that
    // it is new.
    if (registers.find(reg) == registers.end()) order.push_back(reg);
    return registers[reg];
  }
};

struct Reference {
  std::vector<RefDevice> devices;

  RefDevice* Find(uint8_t address) {
    for (RefDevice& d : devices) {
      if (d.address == address) return &d;
    }
    return nullptr;
  }
  // Adding a device can move the vector's elements, so a reference obtained earlier must not be
  // used after this call.
  RefDevice& FindOrAdd(uint8_t address) {
    if (RefDevice* d = Find(address)) return *d;
    devices.push_back(RefDevice{});
    devices.back().address = address;
    return devices.back();
  }
  // Only the upper half of the address space is paged, and pages 0 and 1 both leave the address
  // alone. Register 0x8003 on page 2 becomes 2 * 0x8000 + 3 = 0x10003.
  static uint32_t Paged(uint32_t reg, uint16_t page) {
    return (reg & 0x8000) != 0 && page > 1 ? page * 0x8000u + (reg & 0x7FFF) : reg;
  }
  static void Add(RefLists& lists, AccessKind kind, uint8_t value, uint32_t frame) {
    lists.value[static_cast<size_t>(kind)].push_back(value);
    lists.frame[static_cast<size_t>(kind)].push_back(frame);
  }

  // What the walk records for every frame, in frame order.
  void Walk(const std::vector<uint64_t>& commands) {
    // Holds the six bytes read at address 0 from 0x50 to 0x55, with their frames, until a write to
    // 0x46 tells which slave they belong to.
    uint8_t tempId[6] = {};
    uint32_t tempFrame[6] = {};
    for (uint32_t f = 0; f < commands.size(); ++f) {
      const uint64_t word = commands[f];
      const auto code = (word >> 44) & 7;
      // Only reads (2) and writes (3) leave a record. The kNak flag is not looked at, so such
      // accesses are recorded like the others.
      if (code != 2 && code != 3) continue;
      const bool write = code == 3;
      const auto kind = write ? AccessKind::kCWWrite : AccessKind::kCWRead;
      const auto address = static_cast<uint8_t>((word >> 40) & 0x0F);
      const auto reg = static_cast<uint32_t>((word >> 24) & 0xFFFF);
      const auto data = static_cast<uint8_t>((word >> 7) & 0xFF);
      RefDevice& device = FindOrAdd(address);
      // Recorded under the page in force before this command; a page write takes effect only from
      // the next frame on. Addresses above 11 get a device entry of their own too.
      Add(device.At(Paged(reg, device.page)), kind, data, f);
      // Groups 1 to 3 answer to addresses 12 to 14. Group 0 would give 11, which never gets here
      // as a group address, so its members are reached only through 15.
      const auto reaches = [&](const RefDevice& d) {
        return d.address >= 1 && d.address <= 11 && (address == 15 || d.group + 11 == address);
      };
      if (address > 11) {
        for (uint8_t k = 1; k <= 11; ++k) {
          // Find rather than FindOrAdd: a group or broadcast access must not create slaves that
          // have not appeared yet.
          RefDevice* member = Find(k);
          if (member != nullptr && reaches(*member)) Add(member->At(Paged(reg, member->page)), kind, data, f);
        }
      }
      if (write && (reg == 0x48 || reg == 0x49)) {
        const auto paging = [&](RefDevice& d) {
          // 0x48 replaces the high byte of the page and 0x49 the low byte, each keeping the other
          // half.
          d.page = reg == 0x48 ? static_cast<uint16_t>(data << 8 | (d.page & 0xFF))
                               : static_cast<uint16_t>((d.page & 0xFF00) | data);
        };
        if (address <= 11) {
          paging(*Find(address));
        } else {
          for (uint8_t k = 1; k <= 11; ++k) {
            RefDevice* member = Find(k);
            if (member != nullptr && reaches(*member)) paging(*member);
          }
        }
      }
      if (address == 0 && !write && reg >= 0x50 && reg < 0x56) {
        tempId[reg - 0x50] = data;
        tempFrame[reg - 0x50] = f;
      }
      if (address == 0 && write && reg == 0x46) {
        // The low four bits are the new number and bits 4 and 5 the group: 0x25 makes slave 5 a
        // member of group 2, reached through address 13.
        RefDevice& target = FindOrAdd(data & 0x0F);
        target.group = (data >> 4) & 3;
        Add(target.At(0x46), AccessKind::kCWWrite, data, f);
        // All six are recorded even when some were never read; those appear as value 0 at frame 0.
        for (uint32_t n = 0; n < 6; ++n) Add(target.At(0x50 + n), AccessKind::kCWRead, tempId[n], tempFrame[n]);
        // Cleared so that the next slave does not inherit bytes read for this one.
        for (uint32_t n = 0; n < 6; ++n) tempId[n] = 0, tempFrame[n] = 0;
      }
    }
  }
};

// A capture of `frames` random frames: READs and WRITEs to a few registers
// of slaves 0..15 (group and broadcast ones too), half of them in the paged
// half, page writes, enumerations at address 0 and PINGs between.
std::vector<uint64_t> RandomCommands(std::mt19937& random, size_t frames) {
  std::vector<uint64_t> commands;
  const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  for (size_t f = 0; f < frames; ++f) {
    const uint32_t what = pick(20);
    const uint64_t data = pick(256);
    if (what == 0) {
      commands.push_back(Ping());
    } else if (what == 1) {
      commands.push_back(Write(pick(16), 0x48 + pick(2), pick(4)));
    } else if (what == 2) {
      commands.push_back(Read(0, 0x50 + pick(6), data));
    } else if (what == 3) {
      commands.push_back(Write(0, 0x46, pick(64)));
    } else {
      // Six registers in each half make repeated accesses likely. None of them is 0x46, 0x48 or
      // 0x50 to 0x55, so page changes and enumerations come only from the branches above.
      const uint64_t reg = pick(6) + (pick(2) != 0 ? 0x8000 : 0x100);
      commands.push_back((what % 2 != 0 ? Write(pick(16), reg, data) : Read(pick(16), reg, data)) | (pick(8) == 0 ? kNak : 0));
    }
  }
  return commands;
}

void ExpectSame(const ZelCapture& capture, Reference& reference, int round) {
  // The sizes are asserted because the loops index both sides by the same position.
  ASSERT_EQ(capture.CapturedDevices.size(), reference.devices.size()) << round;
  for (size_t s = 0; s < reference.devices.size(); ++s) {
    const Device& device = *capture.CapturedDevices[s];
    RefDevice& expected = reference.devices[s];
    ASSERT_EQ(device.Address, expected.address) << round;
    ASSERT_EQ(device.CapturedRegisters.size(), expected.order.size()) << round << " slave " << s;
    for (size_t r = 0; r < expected.order.size(); ++r) {
      const ZELRegister& history = *device.CapturedRegisters[r];
      ASSERT_EQ(history.Address, expected.order[r]) << round;
      const RefLists& lists = expected.registers[history.Address];
      for (size_t k = 0; k < kAccessKinds; ++k) {
        const auto kind = static_cast<AccessKind>(k);
        EXPECT_EQ(history.Values(kind), lists.value[k]) << round << " " << s << " " << history.Address << " " << k;
        EXPECT_EQ(history.Frames(kind), lists.frame[k]) << round << " " << s << " " << history.Address << " " << k;
        EXPECT_EQ(history.Blocks(kind), lists.block[k]) << round << " " << s << " " << history.Address << " " << k;
        EXPECT_EQ(history.BlockIndexes(kind), lists.blockIndex[k]) << round << " " << s << " " << k;
      }
    }
  }
  // The log's runs name exactly what the histories hold.
  size_t runEntries = 0;
  for (const AccessSegment& segment : capture.Accesses.Segments) {
    size_t next = 0;
    for (const AccessRun& run : segment.Runs) {
      // Runs must follow each other without gap or overlap from 0 up to the segment's size, which
      // the check after the loop completes.
      EXPECT_EQ(run.First, next) << round;
      next = run.First + run.Count;
      runEntries += run.Count;
      // `Slave` is a position in CapturedDevices, not the slave's address.
      const Device& device = *capture.CapturedDevices.at(static_cast<size_t>(run.Slave));
      const ZELRegister* history = nullptr;
      for (const auto& h : device.CapturedRegisters) {
        if (h->Address == run.Address) history = h.get();
      }
      ASSERT_NE(history, nullptr) << round;
      // Compares pointers, not contents: the history has to read the log's own column instead of
      // holding a copy.
      EXPECT_EQ(history->Frames(run.Kind).data(), segment.Columns->Frame.data() + run.First) << round;
    }
    EXPECT_EQ(next, segment.Columns->Size()) << round;
  }
  EXPECT_EQ(runEntries, capture.Accesses.Size()) << round;
}

TEST(AccessLogTest, HistoriesEqualAPlainModelOnRandomCaptures) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(58);
  for (int round = 0; round < 12; ++round) {
    const std::vector<uint64_t> commands = RandomCommands(random, 300 + 100 * round);
    auto capture = Walked(commands);
    Reference reference;
    reference.Walk(commands);
    ExpectSame(*capture, reference, round);

    // BRA accesses of two captured slaves on top: each byte lands in its
    // history's BRA list, the control-word lists stay as they are.
    for (int8_t slave : {int8_t{0}, static_cast<int8_t>(capture->CapturedDevices.size() - 1)}) {
      std::vector<BraRegisterAccess> accesses;
      RefDevice& expected = reference.devices[static_cast<size_t>(slave)];
      for (int n = 0; n < 40; ++n) {
        BraRegisterAccess a;
        a.BlockIndex = random() % 0x3000000;
        // The range at 0x100 overlaps registers used by the control words, and 0x10000 is where
        // 0x8000 lands on page 2, so accesses meet existing histories as well as new ones.
        a.Address = (random() % 3 == 0 ? 0x100u : 0x10000u) + random() % 8;
        // Frames are not in ascending order, so the lists must keep the order in which accesses
        // were applied.
        a.Frame = random() % 1000;
        a.Word = static_cast<uint32_t>(random());
        a.Value = static_cast<uint8_t>(random());
        a.Write = random() % 2 == 0;
        accesses.push_back(a);
        const auto k = static_cast<size_t>(a.Write ? AccessKind::kBRAWrite : AccessKind::kBRARead);
        RefLists& lists = expected.At(a.Address);
        lists.value[k].push_back(a.Value);
        lists.frame[k].push_back(a.Frame);
        lists.block[k].push_back(a.Word);
        lists.blockIndex[k].push_back(a.BlockIndex);
      }
      ASSERT_TRUE(ApplyBRARegisters(*capture, slave, accesses));
    }
    ExpectSame(*capture, reference, round);
  }
}

// Appending to a history that reads the log leaves the log and every copy
// of the history as they were.
TEST(AccessLogTest, AppendingToAHistoryCopiesItsRunFirst) {
  auto capture = Walked(std::vector<uint64_t>{Write(1, 0x10, 0xA1), Write(1, 0x11, 0xB1), Write(1, 0x10, 0xA2), Read(1, 0x10, 0xC1)});
  ZELRegister& history = *capture->CapturedDevices[0]->CapturedRegisters[0];
  const ZELRegister copy = history;
  const AccessColumn<uint8_t> logValues = capture->Accesses.Segments.at(0).Columns->Value;
  // The write runs of 0x10 and 0x11 share one column, so appending in place could overwrite a
  // neighbour. The checks below cover the copy, the log, the other register and this register's
  // read list.
  history.AddCWWrite(0xA3, 9);
  EXPECT_EQ(history.CWWriteValue(), (std::vector<uint8_t>{0xA1, 0xA2, 0xA3}));
  EXPECT_EQ(history.CWWriteFrame(), (std::vector<uint32_t>{0, 2, 9}));
  EXPECT_EQ(copy.CWWriteValue(), (std::vector<uint8_t>{0xA1, 0xA2}));
  EXPECT_EQ(capture->Accesses.Segments.at(0).Columns->Value, logValues);
  EXPECT_EQ(capture->CapturedDevices[0]->CapturedRegisters[1]->CWWriteValue(), (std::vector<uint8_t>{0xB1}));
  EXPECT_EQ(history.CWReadValue(), (std::vector<uint8_t>{0xC1}));
}

}  // namespace
}  // namespace corvalis
