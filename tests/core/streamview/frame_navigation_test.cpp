/*
 * Checks how a data block in the viewer's table leads back to the frames that carry it.
 * BuildFrameMenu takes a block number and a table column, works out the frames from the repeat
 * period that FrameArithmetic describes and from the slots marked in iFrameBits, and offers menu
 * items for them. ApplyFrameMenuItem then copies the chosen item into the parser state. The tests
 * share one example stream, so changing it shifts the expected frames and rows.
 */
#include "core/streamview/frame_navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalis {
namespace {

constexpr int64_t kFrames = 1000000;  // capture frames, enough for every example

// The interval goes into the upper 16 bits and the channel into the lower 16: Slot(1, 3) is
// 0x10003. Channels count from 1, so a used slot differs from 0 even in interval 0, and 0 can mark
// an empty one.
uint32_t Slot(int64_t interval, int64_t channel) {
  return static_cast<uint32_t>(interval) << 16 | static_cast<uint32_t>(channel);
}

// 48 rows x 2 columns (96 slots a frame), interval 64, start 1000, channels 1
// and 3: a period of 2 frames and 3 intervals. Interval 0 lies in slots 0 to
// 60 of the period, interval 1 in 70 to 120 (channel 3 in 70 to 90, channel 1
// after), interval 2 in 130 to 180 (second frame only).
Stream ExampleStream(int64_t blockGroups = 1) {
  Stream s;
  s.iFrameRows = 48;
  s.iFrameCols = 2;
  s.iSampleInterval = 64;
  s.iBlockGroupCount = blockGroups;
  s.iStartFrame = 1000;
  s.iPortEnable = 5;
  // Two frames of 96 slots make the 192 entries of one period. Slots not filled below stay 0 and
  // belong to no block.
  s.iFrameBits.assign(192, 0);
  for (int i = 0; i <= 60; ++i) s.iFrameBits[i] = Slot(0, 1);
  for (int i = 70; i <= 120; ++i) s.iFrameBits[i] = Slot(1, i <= 90 ? 3 : 1);
  for (int i = 130; i <= 180; ++i) s.iFrameBits[i] = Slot(2, 1);
  return s;
}

std::vector<std::string> Texts(const FrameMenu& menu) {
  std::vector<std::string> texts;
  for (const auto& item : menu.Items) texts.push_back(item.Text);
  return texts;
}

// For block 7, d = gcd(96, 64) = 32, so the pattern repeats after F = 64 / 32 = 2 frames with N =
// 96 / 32 = 3 intervals. 7 = 2 * 3 + 1 gives q = 2 and r = 1, and the period starts at frame 1000
// + 2 * 2 = 1004.
TEST(FrameNavigation, ArithmeticOfTheWorkedExample) {
  const auto a = FrameArithmetic(ExampleStream(), 7);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->B, 96);
  EXPECT_EQ(a->P, 7);
  EXPECT_EQ(a->j, 0);
  EXPECT_EQ(a->d, 32);
  EXPECT_EQ(a->F, 2);
  EXPECT_EQ(a->N, 3);
  EXPECT_EQ(a->q, 2);
  EXPECT_EQ(a->r, 1);
  EXPECT_EQ(a->PeriodStart, 1004);
  // Channel 0 matches any channel, so the span joins the slots of channels 3 and 1.
  const SlotSpan span = FindBlockSlots(ExampleStream().iFrameBits, 1, 0);
  EXPECT_EQ(span.First, 70);
  EXPECT_EQ(span.Last, 120);
}

TEST(FrameNavigation, BlockColumnOfABlockOverTwoFrames) {
  const FrameMenu menu = BuildFrameMenu(ExampleStream(), 7, kBlockColumn, 48, kFrames);
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Go to Frame 1004.",
                                                   "Show Data Block from Frame 1004 to frame 1005."}));
  EXPECT_FALSE(menu.Items[0].Show);
  EXPECT_TRUE(menu.Items[1].Show);
  EXPECT_EQ(menu.iShowFrameID, 1004);
  EXPECT_EQ(menu.iShowEndFrameID, 1005);
  EXPECT_EQ(menu.iShowBlockID, 1);
  EXPECT_EQ(menu.iShowBGC, 0);
  EXPECT_EQ(menu.iShowChannelID, -1);
  // Slot 70 at two columns a row is row 35 of frame 1004. Slot 120 lies past the first 96 slots,
  // so the block ends in frame 1005.
  EXPECT_EQ(menu.iShowPos, 35);
}

TEST(FrameNavigation, ChannelColumnsFollowTheCarriedChannels) {
  // Column 3 is channel 3 (the second set bit of 5), whose slots lie in one frame.
  const FrameMenu third = BuildFrameMenu(ExampleStream(), 7, 3, 48, kFrames);
  EXPECT_EQ(Texts(third), (std::vector<std::string>{"Go to Frame 1004.", "Show Channel 3 in Frame 1004."}));
  EXPECT_EQ(third.iShowChannelID, 3);
  EXPECT_EQ(third.iShowEndFrameID, 1004);
  const FrameMenu first = BuildFrameMenu(ExampleStream(), 7, 2, 48, kFrames);
  EXPECT_EQ(Texts(first),
            (std::vector<std::string>{"Go to Frame 1004.", "Show Channel 1 from Frame 1004 to frame 1005."}));
  EXPECT_EQ(first.iShowChannelID, 1);
  // Slot 91 is in row 45 of the first frame.
  EXPECT_EQ(first.iShowPos, 45);
}

// Columns 0 and 1 carry no channel. From column 2 on, each column takes the next set bit of the
// mask, and 0 means there is none left. Mask 0x106 has bits 1, 2 and 8 set, so column 2 is channel
// 2.
TEST(FrameNavigation, ChannelOfEachColumn) {
  struct Case {
    int64_t mask;
    int64_t column;
    int64_t channel;
  };
  const Case cases[] = {{5, 0, 0},    {5, 1, 0},    {5, 2, 1},    {5, 3, 3},     {5, 4, 0}, {5, -1, 0},
                        {0x80, 2, 8}, {0x80, 3, 0}, {0xFF, 9, 8}, {0xFF, 10, 0}, {0, 2, 0}, {0x106, 2, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(ChannelOfColumn(c.mask, c.column), c.channel) << c.mask << " " << c.column;
}

// With two block groups, blocks 14 and 15 both divide down to interval 7. Only the remainder,
// iShowBGC, tells them apart.
TEST(FrameNavigation, BlocksOfOneIntervalReachTheSameFrames) {
  const Stream s = ExampleStream(2);
  const FrameMenu a = BuildFrameMenu(s, 14, kBlockColumn, 48, kFrames);
  const FrameMenu b = BuildFrameMenu(s, 15, kBlockColumn, 48, kFrames);
  EXPECT_EQ(Texts(a), Texts(b));
  EXPECT_EQ(a.iShowFrameID, 1004);
  EXPECT_EQ(a.iShowBlockID, 1);
  EXPECT_EQ(b.iShowBlockID, 1);
  EXPECT_EQ(a.iShowBGC, 0);
  EXPECT_EQ(b.iShowBGC, 1);
}

TEST(FrameNavigation, BlockZeroLiesInThePeriodAtTheStart) {
  const FrameMenu menu = BuildFrameMenu(ExampleStream(), 0, kBlockColumn, 48, kFrames);
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Go to Frame 1000.", "Show Data Block in Frame 1000."}));
  EXPECT_EQ(menu.iShowPos, 0);
}

TEST(FrameNavigation, ScrollPositionCountsTheRowWithinTheFrame) {
  // Block 8 (interval 2) begins at slot 130: row 17 of the period's second frame.
  const FrameMenu menu = BuildFrameMenu(ExampleStream(), 8, kBlockColumn, 96, kFrames);
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Go to Frame 1005.", "Show Data Block in Frame 1005."}));
  // Slot 130 is slot 34 of the second frame, which is row 17. The scroll height of 96 for 48 rows
  // doubles that to 34.
  EXPECT_EQ(menu.iShowPos, 34);
}

TEST(FrameNavigation, BlankRowsAndBrokenStreamsGiveNoItem) {
  EXPECT_TRUE(BuildFrameMenu(ExampleStream(), std::nullopt, kBlockColumn, 48, kFrames).Items.empty());
  EXPECT_TRUE(BuildFrameMenu(ExampleStream(), -1, kBlockColumn, 48, kFrames).Items.empty());
  EXPECT_TRUE(BuildFrameMenu(ExampleStream(), 7, kBlockColumn, 48, 0).Items.empty());
  // The parser's stream editor can leave any of these at zero.
  for (int field = 0; field < 4; ++field) {
    Stream s = ExampleStream();
    if (field == 0) s.iFrameRows = 0;
    if (field == 1) s.iFrameCols = 0;
    if (field == 2) s.iSampleInterval = 0;
    if (field == 3) s.iBlockGroupCount = 0;
    EXPECT_TRUE(BuildFrameMenu(s, 7, kBlockColumn, 48, kFrames).Items.empty()) << field;
    EXPECT_FALSE(FrameArithmetic(s, 7)) << field;
  }
  Stream negative = ExampleStream();
  // A negative interval would pass a plain test for zero, so it has its own case.
  negative.iSampleInterval = -64;
  EXPECT_TRUE(BuildFrameMenu(negative, 7, kBlockColumn, 48, kFrames).Items.empty());
}

TEST(FrameNavigation, FlowColumnAndBeyondOfferOnlyGoToTheBlocksFrame) {
  for (const int64_t column : {kFlowColumn, kBeyondColumns}) {
    const FrameMenu menu = BuildFrameMenu(ExampleStream(), 7, column, 48, kFrames);
    EXPECT_EQ(Texts(menu), std::vector<std::string>{"Go to Frame 1004."}) << column;
    // The channel tests false here, unlike the -1 the block column sets. Choosing such an item
    // therefore leaves the parser's channel alone.
    EXPECT_FALSE(menu.iShowChannelID) << column;
  }
}

TEST(FrameNavigation, WithoutSlotsOnlyGoToThePeriodsFirstFrame) {
  Stream s = ExampleStream();
  std::fill(s.iFrameBits.begin() + 130, s.iFrameBits.end(), 0);
  // Block 8: interval 2 has no slot left.
  const FrameMenu block = BuildFrameMenu(s, 8, kBlockColumn, 48, kFrames);
  EXPECT_EQ(Texts(block), std::vector<std::string>{"Go to Frame 1004."});
  EXPECT_EQ(block.iShowPos, 0);
  // Column 4 shows no channel of mask 5.
  const FrameMenu channel = BuildFrameMenu(ExampleStream(), 7, 4, 48, kFrames);
  EXPECT_EQ(Texts(channel), std::vector<std::string>{"Go to Frame 1004."});
  EXPECT_FALSE(channel.iShowChannelID);
}

TEST(FrameNavigation, FramesPastTheCaptureAreClampedToItsLastFrame) {
  // The capture ends at frame 1004: the span 1004 to 1005 shrinks to one frame.
  const FrameMenu menu = BuildFrameMenu(ExampleStream(), 7, kBlockColumn, 48, 1005);
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Go to Frame 1004.", "Show Data Block in Frame 1004."}));
  // Block 3000 would start its period at frame 1000 + 3000 / 3 * 2 = 3000, far past the capture,
  // so both ends of the range fall back to frame 1004. The largest possible block number has to
  // end there too.
  const FrameMenu far = BuildFrameMenu(ExampleStream(), 3000, kBlockColumn, 48, 1005);
  EXPECT_EQ(far.iShowFrameID, 1004);
  EXPECT_EQ(far.iShowEndFrameID, 1004);
  const FrameMenu huge = BuildFrameMenu(ExampleStream(), INT64_MAX, kBlockColumn, 48, 1005);
  EXPECT_EQ(huge.iShowFrameID, 1004);
}

TEST(FrameNavigation, ChoosingAnItemSetsTheParsersHighlightAndFrame) {
  ZelParserState parser;
  // A different channel is set beforehand so that the -1 written by the block column shows up as a
  // change.
  parser.iShowChannelID = 5;
  const FrameMenu block = BuildFrameMenu(ExampleStream(2), 15, kBlockColumn, 48, kFrames);
  ASSERT_TRUE(ApplyFrameMenuItem(block, 1, parser));
  EXPECT_EQ(parser.flgShowBlockInFrame, 1);
  EXPECT_EQ(parser.iShowFrameID, 1004);
  EXPECT_EQ(parser.iShowEndFrameID, 1005);
  EXPECT_EQ(parser.iShowBlockID, 1);
  EXPECT_EQ(parser.iShowBGC, 1);
  EXPECT_EQ(parser.iShowChannelID, -1);
  EXPECT_EQ(parser.iFrameID, 1004u);
  EXPECT_EQ(parser.iFullFrameIndex, 1004);
  EXPECT_EQ(parser.iFullSelected, 1004);

  // "Go to Frame" from the "RT" column ends the marks and keeps the channel.
  const FrameMenu flow = BuildFrameMenu(ExampleStream(), 0, kFlowColumn, 48, kFrames);
  ASSERT_TRUE(ApplyFrameMenuItem(flow, 0, parser));
  EXPECT_EQ(parser.flgShowBlockInFrame, 0);
  EXPECT_EQ(parser.iFrameID, 1000u);
  EXPECT_EQ(parser.iShowChannelID, -1);

  // The flow menu has a single item, so index 1 is refused, and a refusal must leave the parser as
  // it was.
  const ZelParserState before = parser;
  EXPECT_FALSE(ApplyFrameMenuItem(flow, 1, parser));
  EXPECT_EQ(parser.iFrameID, before.iFrameID);
  EXPECT_EQ(parser.iShowFrameID, before.iShowFrameID);
}

}  // namespace
}  // namespace corvalis
