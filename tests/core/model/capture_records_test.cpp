/*
 * Checks how a ZELRegister keeps the history of accesses to a register. An Add call appends to the
 * vectors of one kind of access, CW or BRA and read or write, so entry i of a value vector belongs
 * with entry i of its frame vector and, for BRA, of its block vector. The tests fill a register
 * through the Add calls and read it back through the accessors.
 */
#include "core/model/capture_records.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

TEST(ZELRegisterTest, NewHistoryIsEmpty) {
  ZELRegister reg;
  EXPECT_EQ(reg.Address, 0u);
  EXPECT_TRUE(reg.CWReadValue().empty() && reg.CWReadFrame().empty() && reg.CWWriteValue().empty() &&
              reg.CWWriteFrame().empty() && reg.BRAReadValue().empty() && reg.BRAReadFrame().empty() &&
              reg.BRAReadBlock().empty() && reg.BRAWriteValue().empty() && reg.BRAWriteFrame().empty() &&
              reg.BRAWriteBlock().empty());
}

TEST(ZELRegisterTest, AccessesKeepTheirPairsInOrder) {
  ZELRegister reg;
  reg.Address = 0x8042;
  reg.AddCWWrite(0x11, 7);
  reg.AddCWRead(0x22, 9);
  reg.AddCWWrite(0x33, 12);
  // The block 3 * 256 + 128 + 1 is 897, too large for a byte, so a narrowed block number would
  // fail the comparison below.
  reg.AddBRARead(0x44, 20, 3 * 256 + 128 + 1);
  reg.AddBRAWrite(0x55, 30, 4 * 256);
  reg.AddBRAWrite(0x66, 31, 5 * 256 + 2);
  EXPECT_EQ(reg.CWWriteValue(), (std::vector<uint8_t>{0x11, 0x33}));
  EXPECT_EQ(reg.CWWriteFrame(), (std::vector<uint32_t>{7, 12}));
  EXPECT_EQ(reg.CWReadValue(), (std::vector<uint8_t>{0x22}));
  EXPECT_EQ(reg.CWReadFrame(), (std::vector<uint32_t>{9}));
  EXPECT_EQ(reg.BRAReadValue(), (std::vector<uint8_t>{0x44}));
  EXPECT_EQ(reg.BRAReadFrame(), (std::vector<uint32_t>{20}));
  EXPECT_EQ(reg.BRAReadBlock(), (std::vector<uint32_t>{3 * 256 + 128 + 1}));
  EXPECT_EQ(reg.BRAWriteValue(), (std::vector<uint8_t>{0x55, 0x66}));
  EXPECT_EQ(reg.BRAWriteFrame(), (std::vector<uint32_t>{30, 31}));
  EXPECT_EQ(reg.BRAWriteBlock(), (std::vector<uint32_t>{4 * 256, 5 * 256 + 2}));
}

}  // namespace
}  // namespace corvalis
