/*
 * Checks how a 48-bit control word is taken apart into the fields of CmdEvent and how those fields
 * are written out as a summary text. Words are put together with Bits from a value and its lowest
 * bit, then go through Decode and on to SummaryCMD or to checks on single fields. Which entries of
 * ParameterData get written depends on the command code, and the others keep their old contents,
 * so several tests fill them beforehand. A short check of the starting state of FrameContent
 * closes the set.
 */
#include "core/capture/cmd_event.h"

#include <gtest/gtest.h>

#include <string>

#include "core/capture/frame_store.h"

namespace corvalis {
namespace {

// The value is not masked, so one that is too wide would spill into the field above it.
uint64_t Bits(uint64_t value, int low) { return value << low; }

struct SummaryCase {
  const char* name;
  uint64_t word;
  const char* text;
};

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, DecodedWordGivesText) {
  CmdEvent command;
  command.Decode(GetParam().word);
  EXPECT_EQ(command.SummaryCMD(), GetParam().text);
}

// The name of each case becomes part of its test name, so names must be unique and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Words, SummaryTest,
    ::testing::Values(
        SummaryCase{"PingOfZeros", 0,
                    "(SSP=0, BREQ=0, BREL=0, S11=0, S10=0, S9=0, S8=0, S7=0, S6=0, S5=0, S4=0, S3=0, "
                    "S2=0, S1=0, S0=0)"},
        // Status word: device 11 = 3 (bits 39..38), device 4 = 2 (bits 25..24),
        // device 3 = 1 (bits 14..13), device 0 = 3 (bits 8..7); SSP and BREL set.
        SummaryCase{"PingWithStatus",
                    Bits(1, 42) | Bits(1, 40) | Bits(3, 38) | Bits(2, 24) | Bits(1, 13) | Bits(3, 7),
                    "(SSP=1, BREQ=0, BREL=1, S11=3, S10=0, S9=0, S8=0, S7=0, S6=0, S5=0, S4=2, S3=1, "
                    "S2=0, S1=0, S0=3)"},
        SummaryCase{"WriteOfDevice15", Bits(3, 44) | Bits(15, 40) | Bits(0x1234, 24) | Bits(5, 7),
                    "(SA=15, RA=0x1234, D=0x05)"},
        SummaryCase{"ReadOfDevice1", Bits(2, 44) | Bits(1, 40), "(SA=1, RA=0x0000, D=0x00)"},
        SummaryCase{"ShortRegister", Bits(3, 44) | Bits(2, 40) | Bits(0x12, 24) | Bits(0xAB, 7),
                    "(SA=2, RA=0x0012, D=0xAB)"},
        SummaryCase{"Reserved1", Bits(1, 44) | Bits(0xFFFFF, 24), "(Reserved1=0x000FFFFF, Reserved2=0x00)"},
        SummaryCase{"Reserved7", Bits(7, 44) | Bits(0x12345, 24) | Bits(0x3C, 7),
                    "(Reserved1=0x00012345, Reserved2=0x3C)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CmdEventTest, DecodeOfZeroIsPingWithEveryFieldZero) {
  CmdEvent command;
  command.Decode(0);
  EXPECT_EQ(command.Code, CmdEvent::kPing);
  EXPECT_EQ(command.PREQ + command.ACK + command.NAK + command.Parity + command.DynamicSync +
                command.StaticSync + command.PHYSync + command.Type,
            0);
  for (uint32_t value : command.ParameterData) EXPECT_EQ(value, 0u);
}

TEST(CmdEventTest, DecodeTakesEveryFixedField) {
  CmdEvent command;
  // PREQ, WRITE, static sync 0xB1, PHY sync, dynamic sync 9, parity, NAK, ACK.
  command.Decode(Bits(1, 47) | Bits(3, 44) | Bits(0xB1, 16) | Bits(1, 15) | Bits(9, 3) | Bits(7, 0));
  EXPECT_EQ(command.PREQ, 1);
  EXPECT_EQ(command.Code, 3);
  EXPECT_EQ(command.StaticSync, 0xB1);
  EXPECT_EQ(command.PHYSync, 1);
  EXPECT_EQ(command.DynamicSync, 9);
  // The three lowest bits were all set by the value 7, one each for parity, NAK and ACK.
  EXPECT_EQ(command.Parity, 1);
  EXPECT_EQ(command.NAK, 1);
  EXPECT_EQ(command.ACK, 1);
}

TEST(CmdEventTest, ReservedCodeTakesTwentyBits) {
  CmdEvent command;
  // The 20 bits run from 24 to 43, right up to the code at 44. For a WRITE the same range is split
  // into a 4-bit address and a 16-bit register.
  command.Decode(Bits(1, 44) | Bits(0xFFFFF, 24));
  EXPECT_EQ(command.ParameterData[0], 0xFFFFFu);
  // A result of 0 from rfind with position 0 means the text starts with this prefix.
  EXPECT_EQ(command.SummaryCMD().rfind("(Reserved1=0x000FFFFF", 0), 0u);
}

TEST(CmdEventTest, PingStatusWordJoinsThreeBytes) {
  CmdEvent command;
  // The status word is not stored in one piece: bits 32 to 39 give 0xAB0000, bits 24 to 31 give
  // 0xCD00 and bits 7 to 14 give 0xEF. The sync fields lie between the last two.
  command.Decode(Bits(0xAB, 32) | Bits(0xCD, 24) | Bits(0xEF, 7));
  EXPECT_EQ(command.ParameterData[3], 0xABCDEFu);
}

TEST(CmdEventTest, DecodeKeepsTypeAndEntriesItDoesNotName) {
  CmdEvent command;
  command.Type = 21;
  // The value 9 marks entries that Decode has not touched.
  command.ParameterData = {9, 9, 9, 9, 9};
  command.Decode(Bits(3, 44) | Bits(4, 40) | Bits(0x60, 24) | Bits(1, 7));
  EXPECT_EQ(command.Type, 21);
  EXPECT_EQ(command.ParameterData[0], 4u);
  EXPECT_EQ(command.ParameterData[1], 0x60u);
  EXPECT_EQ(command.ParameterData[2], 1u);
  EXPECT_EQ(command.ParameterData[3], 9u);  // not written for a WRITE
  EXPECT_EQ(command.ParameterData[4], 9u);  // never written
  // A reserved code fills entries 0 and 1 only, so entry 2 still holds the data of the WRITE
  // before it.
  command.Decode(Bits(5, 44));
  EXPECT_EQ(command.ParameterData[2], 1u);  // not written for code 5
}

TEST(CmdEventTest, DecodeLeavesEntryFourZero) {
  CmdEvent command;
  // All 48 bits set gives code 7; the second word below tries the same with a WRITE.
  command.Decode(0xFFFFFFFFFFFFull);
  EXPECT_EQ(command.ParameterData[4], 0u);
  command.Decode(Bits(3, 44) | 0xFFFFFFFFFFull);
  EXPECT_EQ(command.ParameterData[4], 0u);
}

TEST(CmdEventTest, CopyFromCopiesAllButEntryFour) {
  CmdEvent source;
  // A PING, so that entry 3 has contents to copy: 0x12 at bit 32 becomes 0x120000.
  source.Decode(Bits(1, 47) | Bits(0, 44) | Bits(1, 41) | Bits(0x12, 32) | Bits(0xB1, 16) | Bits(3, 3) | 3);
  source.Type = 5;
  source.ParameterData[4] = 77;
  CmdEvent copy;
  // Source and copy hold different values in entry 4, 77 and 11, so a copy of that entry would
  // show.
  copy.ParameterData[4] = 11;
  copy.CopyFrom(source);
  EXPECT_EQ(copy.PREQ, source.PREQ);
  EXPECT_EQ(copy.ACK, source.ACK);
  EXPECT_EQ(copy.NAK, source.NAK);
  EXPECT_EQ(copy.Parity, source.Parity);
  EXPECT_EQ(copy.Code, source.Code);
  EXPECT_EQ(copy.Type, 5);
  EXPECT_EQ(copy.DynamicSync, source.DynamicSync);
  EXPECT_EQ(copy.StaticSync, source.StaticSync);
  EXPECT_EQ(copy.PHYSync, source.PHYSync);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(copy.ParameterData[k], source.ParameterData[k]);
  EXPECT_EQ(copy.ParameterData[4], 11u);
}

TEST(FrameContentTest, NewFrameIsFortyEightByTwo) {
  FrameContent frame;
  // One entry more than the 48 rows.
  EXPECT_EQ(frame.Bits.size(), 49u);
  EXPECT_EQ(frame.Rows, 48);
  EXPECT_EQ(frame.Columns, 2);
  for (uint16_t word : frame.Bits) EXPECT_EQ(word, 0);
  EXPECT_EQ(frame.Command.Type, 0);
  EXPECT_EQ(frame.ComputedParity[2], 0);
}

}  // namespace
}  // namespace corvalis
