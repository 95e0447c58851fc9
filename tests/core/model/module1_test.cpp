/*
 * Tests the shared helpers and the library state of Module1Module. The static helpers turn numbers
 * into texts and back, handle single bits, and translate frame shape codes into rows and columns.
 * The state part covers the colour table, the hand-out of slot colours, the ID text that is loaded
 * once on demand, and the start values. FillColorTable has to run before GetSlotColor for the
 * colours to mean anything, and each state keeps its own used flags.
 */
#include "core/model/module1.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvalis {
namespace {

using M = Module1Module;

// Bit_Set takes a value, a bit number and the new state: clearing bit 3 of 0xFF takes 8 away and
// leaves 0xF7. Bit 63 is included because a shift done in a narrower type would lose it.
TEST(Module1HelpersTest, BitOperations) {
  struct Case {
    uint64_t got;
    uint64_t want;
  };
  const Case cases[] = {
      {M::Bit_Set(0xFF, 3, 0), 0xF7},
      {M::Bit_Set(0, 63, 1), 0x8000000000000000ULL},
      {M::Bit_Set(8, 3, 2), 8},
      {M::Bit_Set(0, 0, 1), 1},
      {M::Bit_Set(0x10, 4, 0), 0},
      // Bit numbers outside 0 to 63 leave the value unchanged.
      {M::Bit_Set(0x5, 64, 1), 0x5},
      {M::Bit_Set(0x5, -1, 0), 0x5},
      {M::Bit_Set(0x5, 1000, 1), 0x5},
      {M::Bit_Test(0x8000000000000000ULL, 63), 1},
      {M::Bit_Test(0x8000000000000000ULL, 62), 0},
      {M::Bit_Test(5, 2), 1},
      {M::Bit_Test(~0ULL, 64), 0},
      {M::Bit_Test(~0ULL, -1), 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// A zero on either side gives 0 here, unlike the mathematical divisor of 0 and 7, which is 7. The
// pair INT64_MIN and -1 matters because its remainder overflows in C++ when computed directly; the
// expected result is -1.
TEST(Module1HelpersTest, DivisorAndMultiple) {
  struct Case {
    int64_t a, b, gcd;
  };
  const Case cases[] = {
      {12, 18, 6},
      {18, 12, 6},
      {7, 7, 7},
      {9, 4, 1},
      {0, 7, 0},
      {7, 0, 0},
      {0, 0, 0},
      {-4, 6, 2},
      {1, 1, 1},
      {INT64_MIN, -1, -1},
      {384000, 12288000, 384000},
  };
  for (const auto& c : cases) EXPECT_EQ(M::PGCD(c.a, c.b), c.gcd) << c.a << ", " << c.b;
  // The multiple is the product over the divisor: 4 * 6 / 2 = 12. With a zero operand the divisor
  // is 0, so that case must give 0 without dividing.
  EXPECT_EQ(M::PPCM(4, 6), 12);
  EXPECT_EQ(M::PPCM(6, 4), 12);
  EXPECT_EQ(M::PPCM(5, 5), 5);
  EXPECT_EQ(M::PPCM(0, 5), 0);
  EXPECT_EQ(M::PPCM(5, 0), 0);
}

// Decimal text is read up to the first character that does not fit, so "7 - Seven" gives 7. An x
// or &h switches to hexadecimal for what follows, even in "12x34", where the 12 is dropped. "-1"
// wraps to the largest value, and a number too long for 64 bits stops there.
TEST(Module1HelpersTest, StringValue) {
  struct Case {
    const char* text;
    uint64_t want;
  };
  const Case cases[] = {
      {"", 0},
      {"255", 255},
      {"0x1F", 31},
      {"x1F", 31},
      {"0X1f", 31},
      {"0XFF", 255},
      {"&h1F", 31},
      {"&HFFFFFFFF", 4294967295ULL},
      {"0xFFFFFFFF", 4294967295ULL},
      {"0x100000000", 4294967296ULL},
      {"0xFFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFULL},
      {"0x123456789ABCDEF0", 0x123456789ABCDEF0ULL},
      {"12x34", 0x34},
      {"0x", 0},
      {"7 - Seven", 7},
      {"abc", 0},
      {"-1", 0xFFFFFFFFFFFFFFFFULL},
      {"99999999999999999999999", 0xFFFFFFFFFFFFFFFFULL},
  };
  for (const auto& c : cases) EXPECT_EQ(M::StringValue(c.text), c.want) << '"' << c.text << '"';
}

// Positions run from 0 to 22 and codes from 0 to 23, as code 15 has no position. Up to 14 the two
// are equal; from there the code is one higher, so position 15 means code 16. Whatever lies
// outside gives -1 in both directions.
TEST(Module1HelpersTest, BootRowPositionsSkipCode15) {
  const struct {
    int64_t position;
    int64_t code;
  } pairs[] = {{0, 0}, {1, 1}, {14, 14}, {15, 16}, {16, 17}, {22, 23}};
  for (const auto& p : pairs) {
    EXPECT_EQ(M::BootRowCode(p.position), p.code) << p.position;
    EXPECT_EQ(M::BootRowPosition(p.code), p.position) << p.code;
  }
  EXPECT_EQ(M::GetRows(M::BootRowCode(15)), 192);
  for (int64_t position : {-1, 23, 100}) EXPECT_EQ(M::BootRowCode(position), -1) << position;
  for (int64_t code : {-1, 15, 24}) EXPECT_EQ(M::BootRowPosition(code), -1) << code;
}

// CHex pads to an even number of digits, so 0x123 becomes "0123"; CHex16 does the same but with at
// least four digits. CHex32 keeps the low 32 bits, which turns 0x100000000 into eight zeros. CBin
// shows as many low bits as asked: 5 is 101, so two digits give "01".
TEST(Module1HelpersTest, HexAndBinaryTexts) {
  struct Case {
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      {M::CHex(0), "00"},
      {M::CHex(5), "05"},
      {M::CHex(0xAB), "AB"},
      {M::CHex(0x123), "0123"},
      {M::CHex(0x12345), "012345"},
      {M::CHex(-1), "FFFFFFFFFFFFFFFF"},
      {M::CHex16(0), "0000"},
      {M::CHex16(5), "0005"},
      {M::CHex16(0xAB), "00AB"},
      {M::CHex16(0x123), "0123"},
      {M::CHex16(0x12345), "012345"},
      {M::CHex32(0), "00000000"},
      {M::CHex32(0x1234), "00001234"},
      {M::CHex32(0x100000000LL), "00000000"},
      {M::CHex32(0xDEADBEEF), "DEADBEEF"},
      {M::CBin(5, 4), "0b0101"},
      {M::CBin(5, 2), "0b01"},
      {M::CBin(0xFFFFFFFF, 0), "0b"},
      {M::CBin(0x80000000, 32), "0b10000000000000000000000000000000"},
      {M::CBin(1, 66), "0b" + std::string(65, '0') + "1"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(Module1HelpersTest, FrameShapeCodes) {
  // 48 stands at both code 0 and code 15, so the way back from rows to a code can return only one
  // of them.
  const int64_t rows[24] = {48,  50,  60,  64, 75,  80,  125, 147, 96, 100, 120, 128,
                            150, 160, 250, 48, 192, 200, 240, 256, 72, 144, 90,  180};
  for (int64_t code = 0; code < 24; ++code) {
    EXPECT_EQ(M::GetRows(code), rows[code]) << "code " << code;
    // Round trip; code 15 has no count of its own and comes back as 0.
    EXPECT_EQ(M::GetRowCtrl(M::GetRows(code)), code == 15 ? 0 : code) << "code " << code;
  }
  // Unknown row codes fall back to 48 rows and unknown row counts to code 0, while unknown column
  // codes give 0 columns.
  EXPECT_EQ(M::GetRows(24), 48);
  EXPECT_EQ(M::GetRows(-1), 48);
  EXPECT_EQ(M::GetRowCtrl(49), 0);
  EXPECT_EQ(M::GetRowCtrl(0), 0);
  // Codes 0 to 7 stand for even column counts: code 0 gives 2 and code 7 gives 16.
  for (int64_t code = 0; code < 8; ++code) EXPECT_EQ(M::GetColumns(code), 2 * (code + 1));
  EXPECT_EQ(M::GetColumns(8), 0);
  EXPECT_EQ(M::GetColumns(-1), 0);
}

TEST(Module1HelpersTest, DecimalSeparatorIsOneCharacter) {
  // The character can depend on the system's locale, so only the length is checked.
  EXPECT_EQ(M::GetDecimalSeparator().size(), 1u);
}

// A new library state of its own for each test.
class Module1StateTest : public ::testing::Test {
 protected:
  Module1Module Module1;
};

// Colours are packed with red in the high byte: 166, 237, 167 is 0xA6, 0xED, 0xA7. The table fills
// entries 0 to 255; entry 256 exists but stays 0.
TEST_F(Module1StateTest, ColourTable) {
  Module1.FillColorTable();
  EXPECT_EQ(Module1.ColorSet[0], 0xA6EDA7u);    // 166, 237, 167
  EXPECT_EQ(Module1.ColorSet[23], 0x8DB8B0u);   // 141, 184, 176
  EXPECT_EQ(Module1.ColorSet[24], 0xFB37DFu);   // 251, 55, 223
  EXPECT_EQ(Module1.ColorSet[25], 0x7F1FBFu);   // 127, 31, 191
  EXPECT_EQ(Module1.ColorSet[26], 0xC3C79Fu);   // 195, 199, 159
  EXPECT_EQ(Module1.ColorSet[255], 0xD74F7Fu);  // 215, 79, 127
  EXPECT_EQ(Module1.ColorSet[256], 0u);
  // Entry 24 comes back at steps of 48, so colours are not unique within the table.
  for (int i : {72, 120, 168, 216}) EXPECT_EQ(Module1.ColorSet[i], Module1.ColorSet[24]) << i;
}

TEST_F(Module1StateTest, SlotColoursHandedOutInOrderThenGrey) {
  Module1.FillColorTable();
  // The 256 calls use up the whole table in index order. ASSERT stops at the first wrong entry,
  // since the later ones would be off as well.
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(Module1.GetSlotColor(), Module1.ColorSet[i]) << i;
  EXPECT_EQ(Module1.GetSlotColor(), 0xE7E7E7u);
  EXPECT_EQ(Module1.GetSlotColor(), 0xE7E7E7u);
  // The grey fallback marks nothing as used, so it can be handed out again and again.
  EXPECT_EQ(Module1.ColorUsed[256], 0);

  // A capture load clears the flags; colours start from entry 0 again.
  for (size_t i = 0; i <= 255; ++i) Module1.ColorUsed[i] = 0;
  EXPECT_EQ(Module1.GetSlotColor(), Module1.ColorSet[0]);
  EXPECT_EQ(Module1.GetSlotColor(), Module1.ColorSet[1]);
}

TEST_F(Module1StateTest, ManIDReadsOnce) {
  EXPECT_EQ(Module1.ManID(), "");  // no loader yet
  int calls = 0;
  // The lambda counts its calls through a reference, which shows whether the second ManID call
  // reads again or uses the kept text.
  Module1.ManIDLoader = [&calls] {
    ++calls;
    return std::string("0101;Alpha\r");
  };
  EXPECT_EQ(Module1.ManID(), "0101;Alpha\r");
  EXPECT_EQ(Module1.ManID(), "0101;Alpha\r");
  EXPECT_EQ(calls, 1);

  // Each state reads the text once for itself.
  Module1Module other;
  // The copied loader still refers to the same counter, so the first read by the second state
  // raises it from 1 to 2.
  other.ManIDLoader = Module1.ManIDLoader;
  EXPECT_EQ(other.ManID(), "0101;Alpha\r");
  EXPECT_EQ(other.ManID(), "0101;Alpha\r");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Module1.ManID(), "0101;Alpha\r");
  EXPECT_EQ(calls, 2);
}

// An exception from the loader does not reach the caller. The failed attempt counts as the one
// read, so the second call returns the empty text without trying again.
TEST_F(Module1StateTest, ManIDFailedReadStaysEmpty) {
  int calls = 0;
  Module1.ManIDLoader = [&calls]() -> std::string {
    ++calls;
    throw std::runtime_error("missing");
  };
  EXPECT_EQ(Module1.ManID(), "");
  EXPECT_EQ(Module1.ManID(), "");
  EXPECT_EQ(calls, 1);
}

// A new state is usable for frame arithmetic, with 2 columns and 48 rows, but its colour table is
// empty, its four stream sets are null and it has no loader.
TEST_F(Module1StateTest, NewStateHasStartValues) {
  EXPECT_EQ(Module1.iFrameCols, 2);
  EXPECT_EQ(Module1.iFrameRows, 48);
  EXPECT_EQ(Module1.iMaxNbFrames, 1);
  EXPECT_EQ(Module1.iFrameBits, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(Module1.iCapacity, (std::vector<uint16_t>{0, 0}));
  EXPECT_EQ(Module1.flgUseBroadcastAddress, 1);
  EXPECT_EQ(Module1.iClockGear, 0);
  EXPECT_TRUE(Module1.flgAutomatorToSave);
  for (const auto& row : Module1.strAutomator) {
    for (const auto& cell : row) ASSERT_EQ(cell, "");
  }
  EXPECT_TRUE(Module1.OpenRecentFileName.empty());
  EXPECT_TRUE(Module1.OpenRecentFilePath.empty());
  EXPECT_TRUE(Module1.OpenRecentFileType.empty());
  EXPECT_EQ(Module1.strDecimalSeparator, "");
  EXPECT_EQ(Module1.strThousandSeparator, "");
  EXPECT_TRUE(Module1.Devices.empty());
  EXPECT_TRUE(Module1.BRAPacket.empty());
  EXPECT_TRUE(Module1.BRABlocks.empty());
  for (const auto& set : Module1.Streams) EXPECT_EQ(set, nullptr);
  // The bound is inclusive because both arrays have 257 entries.
  for (size_t i = 0; i <= 256; ++i) {
    ASSERT_EQ(Module1.ColorSet[i], 0u) << i;
    ASSERT_EQ(Module1.ColorUsed[i], 0) << i;
  }
  EXPECT_FALSE(Module1.ManIDLoader);
}

// Two states: the colours handed out by one are still free in the other.
TEST_F(Module1StateTest, StatesHandOutColoursIndependently) {
  Module1Module other;
  Module1.FillColorTable();
  other.FillColorTable();
  EXPECT_EQ(Module1.GetSlotColor(), Module1.ColorSet[0]);
  EXPECT_EQ(Module1.GetSlotColor(), Module1.ColorSet[1]);
  // The first state has used two colours by now, so a flag shared between the states would be set
  // here.
  EXPECT_EQ(other.ColorUsed[0], 0);
  EXPECT_EQ(other.GetSlotColor(), other.ColorSet[0]);
}

}  // namespace
}  // namespace corvalis
