/*
 * Follows a register access from its history text to the place it points to. HistoryItemText words
 * each access, adding the frame's response for control words or the block word's mark for BRA.
 * ParseHistoryItem reads that text back into a jump, and PlanBraJump matches the jump with the
 * selected slave and the stream entries. The wording is thus shared by writer and parser, and a
 * change to one needs the same change in the other.
 */
#include "core/capture/register_history.h"

#include <gtest/gtest.h>

#include "register_tab_support.h"

namespace corvalis {
namespace {

using test_regtab::AddFrames;

// Bits of a frame's command word; a frame can carry both.
constexpr uint64_t kAck = 1;
constexpr uint64_t kNak = 2;

TEST(RegisterHistory, TheFourItemForms) {
  ZelCapture capture;
  AddFrames(capture, 1300, kAck);
  // The first call made frames 0 to 1299, so this one is number 1300.
  AddFrames(capture, 1, 0);  // frame 1300: no response
  ZELRegister r;
  r.AddCWWrite(0x50, 1234);
  r.AddCWRead(0x00, 1300);
  // The block word holds the stream in its low byte and the block index above it. 2 * 256 + 1 is
  // stream 1, index 2, shown as block 3.
  r.AddBRARead(0x07, 880, 2 * 256 + 1);
  // Bit 0x80 marks the access as suspicious. Frame 4015 is past the 1301 frames here, which does
  // no harm because BRA items take the mark from the word.
  r.AddBRAWrite(0x12, 4015, 0x80);
  EXPECT_EQ(HistoryItemText(r, RegisterHistory::kCWWrite, 0, capture.Frames), "0x50 was written in frame 1234");
  EXPECT_EQ(HistoryItemText(r, RegisterHistory::kCWRead, 0, capture.Frames),
            "0x00 was suspiciously read in frame 1300");
  EXPECT_EQ(HistoryItemText(r, RegisterHistory::kBRARead, 0, capture.Frames),
            "0x07 was read in frame 880 (stream 1, BRA block 3)");
  EXPECT_EQ(HistoryItemText(r, RegisterHistory::kBRAWrite, 0, capture.Frames),
            "0x12 was suspiciously written in frame 4015 (stream 0, BRA block 1)");
  // The register has a single control word write, so index 1 is past the end and must throw.
  EXPECT_THROW(HistoryItemText(r, RegisterHistory::kCWWrite, 1, capture.Frames), std::out_of_range);
  EXPECT_EQ(HistoryCountText(0), "Number of access : 0");
  EXPECT_EQ(HistoryAccessCount(r, RegisterHistory::kBRARead), 1u);
}

TEST(RegisterHistory, SuspiciousMarks) {
  ZelCapture capture;
  // Adds one frame per value, numbered 0 to 3 in this order.
  for (uint64_t cmd : {kNak | kAck, kAck, uint64_t{0}, kNak}) AddFrames(capture, 1, cmd);
  EXPECT_TRUE(CWAccessSuspicious(capture.Frames, 0));   // NAK with ACK
  EXPECT_FALSE(CWAccessSuspicious(capture.Frames, 1));  // ACK alone
  EXPECT_TRUE(CWAccessSuspicious(capture.Frames, 2));   // neither
  EXPECT_TRUE(CWAccessSuspicious(capture.Frames, 3));   // NAK alone
  EXPECT_TRUE(CWAccessSuspicious(capture.Frames, 4));   // no such frame

  // 0x285 has the low byte 0x85, which is the mark 0x80 plus stream 5, and index 2 above it, shown
  // as block 3.
  EXPECT_EQ(BlockWordStream(0x285), 5);
  EXPECT_EQ(BlockWordNumber(0x285), 3);
  EXPECT_TRUE(BlockWordSuspicious(0x285));
  EXPECT_EQ(BlockWordStream(0x1), 1);
  EXPECT_EQ(BlockWordNumber(0x1), 1);
  EXPECT_FALSE(BlockWordSuspicious(0x1));
  // The stream has seven bits, so the mark must not leak into its number.
  EXPECT_EQ(BlockWordStream(0xFF), 0x7F);
}

TEST(RegisterHistory, FullBlockIndexPastTheWord) {
  ZelCapture capture;
  ZELRegister r;
  const uint64_t index = uint64_t{1} << 24;  // block 16,777,217: the word wraps to 0
  // Shifting the index left by 8 gives 2 to the power 32, which the cast to 32 bits cuts to 0. The
  // word keeps just stream 2, and the fourth argument carries the full index.
  r.AddBRAWrite(0x01, 5, static_cast<uint32_t>(index << 8) | 2, index);
  // With no separate index the block comes from the word: 2 + 1 = 3.
  r.AddBRAWrite(0x02, 6, 2 * 256 + 3);
  EXPECT_EQ(HistoryItemText(r, RegisterHistory::kBRAWrite, 0, capture.Frames),
            "0x01 was written in frame 5 (stream 2, BRA block 16777217)");
  EXPECT_EQ(HistoryItemText(r, RegisterHistory::kBRAWrite, 1, capture.Frames),
            "0x02 was written in frame 6 (stream 3, BRA block 3)");
  const HistoryJump jump =
      ParseHistoryItem(HistoryItemText(r, RegisterHistory::kBRAWrite, 0, capture.Frames), 10);
  EXPECT_EQ(jump.Block, 16777217);
}

TEST(RegisterHistory, ItemTextsReadBack) {
  struct Case {
    const char* text;
    HistoryJump::Kind kind;
    uint32_t frame;
    int64_t stream;
    int64_t block;
  };
  using K = HistoryJump::Kind;
  // The frame count passed below is 5000, so frame 4999 would be the last, and the item naming
  // 5000 gives no jump.
  const Case cases[] = {
      {"Number of access : 12", K::kNone, 0, 0, 0},
      {"0x50 was written in frame 1234", K::kFrame, 1234, 0, 0},
      {"0x00 was suspiciously read in frame 77", K::kFrame, 77, 0, 0},
      {"0x07 was read in frame 880 (stream 1, BRA block 3)", K::kBRABlock, 880, 1, 3},
      {"0x12 was suspiciously written in frame 4015 (stream 0, BRA block 1)", K::kBRABlock, 4015, 0, 1},
      {"0x12 was written in frame 5000", K::kNone, 0, 0, 0},  // past the capture
  };
  for (const Case& c : cases) {
    const HistoryJump jump = ParseHistoryItem(c.text, 5000);
    EXPECT_EQ(jump.kind, c.kind) << c.text;
    EXPECT_EQ(jump.Frame, c.frame) << c.text;
    EXPECT_EQ(jump.Stream, c.stream) << c.text;
    EXPECT_EQ(jump.Block, c.block) << c.text;
  }
}

TEST(RegisterHistory, BraJumpFindsTheStreamEntry) {
  const std::vector<std::string> entries = {"Slave 1 (Ea=0x000000000000), Stream 1",
                                            "Slave 2 (Ea=0x001122334455), Stream 0",
                                            "Slave 2 (Ea=0x001122334455), Stream 1"};
  EXPECT_EQ(ParseStreamEntry(entries[2]).Slave, 2);
  EXPECT_EQ(ParseStreamEntry(entries[2]).Stream, 1);
  const std::string selector = "Slave 2 : Ea=0x001122334455";
  auto target = PlanBraJump(ParseHistoryItem("0x07 was read in frame 880 (stream 1, BRA block 3)", 1000), selector,
                            entries);
  ASSERT_TRUE(target);
  // Entry 0 also has stream 1 but belongs to slave 1, so both slave and stream have to match.
  EXPECT_EQ(target->Entry, 2u);
  // Scrolling counts from 0 while the text counts from 1, so block 3 becomes 2.
  EXPECT_EQ(target->BlockScroll, 2);
  // The second argument is the stream's number of blocks: with 3 blocks position 2 is the last,
  // with 2 it is out of range.
  EXPECT_TRUE(BraBlockWithin(*target, 3));
  EXPECT_FALSE(BraBlockWithin(*target, 2));  // block past the stream's blocks
  target = PlanBraJump(ParseHistoryItem("0x07 was read in frame 880 (stream 0, BRA block 1)", 1000), selector, entries);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->Entry, 1u);
  EXPECT_EQ(target->BlockScroll, 0);
  // A stream the selector lacks: the BRA tab stays as it is.
  EXPECT_FALSE(PlanBraJump(ParseHistoryItem("0x07 was read in frame 880 (stream 4, BRA block 1)", 1000), selector,
                           entries));
  // A control word item names a frame but no block, so there is nothing to show in the BRA tab.
  EXPECT_FALSE(PlanBraJump(ParseHistoryItem("0x50 was written in frame 12", 1000), selector, entries));
  // An empty selector names no slave, so no entry can match.
  EXPECT_FALSE(PlanBraJump(ParseHistoryItem("0x07 was read in frame 880 (stream 1, BRA block 1)", 1000), "", entries));
}

}  // namespace
}  // namespace corvalis
