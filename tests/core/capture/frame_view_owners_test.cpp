/*
 * Checks which streams own each slot of a frame and how their slots are painted. Each test builds
 * a small capture, gives its streams descriptor words per period frame, row and column, and calls
 * DrawChannels, which returns the paint steps and leaves its results in the state's maps: owner
 * counts in iBitUsage, owner codes in iBitOwner and highlighted slots in iShowMask. The period
 * frame depends on the last SSP mark, so the SspIndex lookup is also tested alone against a plain
 * backward search.
 */
#include "core/capture/frame_view_owners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "frame_view_support.h"

namespace corvalis {
namespace {

using namespace test_frame_view;
using frame_view::kDimmed;

// Both run-end flags, 0x40 and 0x80, of a descriptor word. The low four bits hold the channel, the
// bits from 4 the group and the bits from 16 the block.
constexpr uint32_t kFirstAndLast = 0xC0;

// The owned rows of column 1 after drawing `frame`.
std::vector<int> OwnedRows(ZelParserState& state, uint32_t frame) {
  // The index starts empty, so a result cannot depend on marks found by an earlier draw.
  SspIndex index;
  DrawChannels(state, index, 350, frame);
  std::vector<int> rows;
  for (size_t r = 0; r < state.iBitUsage.size(); ++r) {
    if (state.iBitUsage[r].size() > 1 && state.iBitUsage[r][1] != 0) rows.push_back(static_cast<int>(r));
  }
  return rows;
}

TEST(FrameViewOwnersTest, PeriodFrameCountsFromTheDevicesLastSsp) {
  auto capture = RepeatedCapture(ZelFrame{}, 1010);
  Stream& stream = AddStream(*capture, 5, 1, 1000, 1010, 4);
  // Each period frame owns a row of its own, so the owned row tells which period frame was picked.
  for (uint32_t k = 0; k < 4; ++k) SetWord(stream, k, k, 1, 0x41);
  ZelParserState state = StateOf(capture);
  // With no mark the count runs from the stream's start: (1006 - 1000) % 4 = 2.
  EXPECT_EQ(OwnedRows(state, 1006), std::vector<int>{2});
  MarkSsp(*capture, 1005, 1u << 4);  // another device's mark does not count
  EXPECT_EQ(OwnedRows(state, 1006), std::vector<int>{2});
  // The device number picks the mark bit, so device 5 restarts its count at 1005 and frame 1006
  // becomes period frame 1.
  MarkSsp(*capture, 1005, 1u << 5);
  EXPECT_EQ(OwnedRows(state, 1006), std::vector<int>{1});
  // A mark on the drawn frame itself counts too and gives period frame 0.
  MarkSsp(*capture, 1006, 0xFFFF);
  EXPECT_EQ(OwnedRows(state, 1006), std::vector<int>{0});
  // A mark before the stream's start is not looked at.
  auto early = RepeatedCapture(ZelFrame{}, 1010);
  Stream& late = AddStream(*early, 5, 1, 1000, 1010, 4);
  for (uint32_t k = 0; k < 4; ++k) SetWord(late, k, k, 1, 0x41);
  MarkSsp(*early, 999, 0xFFFF);
  ZelParserState earlyState = StateOf(early);
  EXPECT_EQ(OwnedRows(earlyState, 1006), std::vector<int>{2});
}

TEST(FrameViewOwnersTest, PeriodZeroRangeAndEnable) {
  auto capture = RepeatedCapture(ZelFrame{}, 210);
  // A period of 0 must not be divided by; each owned frame here uses period frame 0. The range 100
  // to 200 includes its start and excludes its end.
  Stream& stream = AddStream(*capture, 1, 1, 100, 200, 0);
  SetWord(stream, 0, 7, 1, 0x41);
  ZelParserState state = StateOf(capture);
  EXPECT_EQ(OwnedRows(state, 150), std::vector<int>{7});
  EXPECT_EQ(OwnedRows(state, 100), std::vector<int>{7});
  EXPECT_EQ(OwnedRows(state, 199), std::vector<int>{7});
  EXPECT_TRUE(OwnedRows(state, 200).empty());
  EXPECT_TRUE(OwnedRows(state, 99).empty());
  stream.Enable = 0;
  EXPECT_TRUE(OwnedRows(state, 150).empty());
  // Only an Enable of exactly 1 is drawn in this test; 2 behaves like 0.
  stream.Enable = 2;
  EXPECT_TRUE(OwnedRows(state, 150).empty());
}

TEST(FrameViewOwnersTest, OwnerCodesAndMarkColour) {
  // The code packs the stream index, port and device into hex digits, from high to low: device 3,
  // port 2, stream 1 gives 0x123.
  EXPECT_EQ(OwnerCode(3, 2, 1), 0x0123);
  EXPECT_EQ(OwnerCode(11, 14, 0), 0x00EB);
  EXPECT_EQ(MarkColor(0xA6EDA7), (138u << 16) | (182u << 8) | 128u);
  EXPECT_EQ(MarkColor(0x000000), 0u);

  auto capture = RepeatedCapture(ZelFrame{}, 4);
  // This stream has no words; it takes index 0 on the port, so that the next one gets index 1.
  AddStream(*capture, 3, 2, 0, 4);
  SetWord(AddStream(*capture, 3, 2, 0, 4), 0, 0, 1, 0x41);  // stream index 1 of port 2
  SetWord(AddStream(*capture, 11, 14, 0, 4), 0, 1, 1, 0x41);
  ZelParserState state = StateOf(capture);
  OwnedRows(state, 0);
  EXPECT_EQ(state.iBitOwner[0][1][0], 0x0123);
  EXPECT_EQ(state.iBitOwner[1][1][0], 0x00EB);
}

TEST(FrameViewOwnersTest, SharedSlotsListOwnersInWalkOrderUpToSeven) {
  auto capture = RepeatedCapture(ZelFrame{}, 2);
  // Nine streams claim row 3, two more than the owner list takes; only the first two also claim
  // row 4. Each has its own colour, so paint order can be read back from the fills.
  for (int s = 0; s < 9; ++s) {
    Stream& stream = AddStream(*capture, static_cast<uint8_t>(s + 1), 1, 0, 2, 1, 48, 2, 0x100000u * (s + 1));
    SetWord(stream, 0, 3, 1, 0x41);
    if (s < 2) SetWord(stream, 0, 4, 1, 0x41);
  }
  ZelParserState state = StateOf(capture);
  SspIndex index;
  const PaintList steps = DrawChannels(state, index, 350, 0);
  EXPECT_EQ(state.iBitUsage[3][1], 7);
  for (int n = 0; n < 7; ++n) EXPECT_EQ(state.iBitOwner[3][1][n], OwnerCode(static_cast<uint8_t>(n + 1), 1, 0));
  EXPECT_EQ(state.iBitUsage[4][1], 2);
  EXPECT_EQ(state.iBitOwner[4][1][0], 0x0011);
  EXPECT_EQ(state.iBitOwner[4][1][1], 0x0012);
  // Row 4: the second stream's fill comes after the first's, then its red frame.
  std::vector<PaintOp> row4;
  for (const PaintOp& step : steps) {
    // Row 4 starts at 10 + 17 * 4 = 78. Row 5 starts at 95, outside this window.
    if (step.rect.top >= 78 && step.rect.top <= 78 + 15) row4.push_back(step);
  }
  ASSERT_GE(row4.size(), 3u);
  // Searching from the back finds the fill painted last, which is the one that stays visible.
  const auto lastFill = std::find_if(row4.rbegin(), row4.rend(), [](const PaintOp& s) {
    return s.kind == PaintKind::kFill;
  });
  ASSERT_NE(lastFill, row4.rend());
  EXPECT_EQ(lastFill->colour, 0x200000u);
  EXPECT_EQ(row4.back().kind, PaintKind::kOutline);
  EXPECT_EQ(row4.back().colour, 0xFF0000u);
  EXPECT_EQ(row4.back().penWidth, 2);
  EXPECT_EQ(row4.back().penHeight, 2);
  // The red frame sits one pixel inside the 15-pixel slot on each side, hence 14 by 14.
  EXPECT_EQ(row4.back().rect, (PixelRect{20 + 17 + 1, 10 + 17 * 4 + 1, 14, 14}));
}

TEST(FrameViewOwnersTest, OneSlotRunGetsBothBrackets) {
  auto capture = RepeatedCapture(ZelFrame{}, 1);
  // A run of one slot is both its first and last slot, so its word carries both flags.
  SetWord(AddStream(*capture, 1, 1, 0, 1), 0, 2, 1, kFirstAndLast | 1);
  ZelParserState state = StateOf(capture);
  SspIndex index;
  const PaintList steps = DrawChannels(state, index, 350, 0);
  // For row 2, column 1 this gives x0 = 37, y0 = 44 and x1 = 50, the upright of the right bracket.
  const int64_t x0 = 20 + 17, y0 = 10 + 34, x1 = x0 + 17 - 4;
  auto line = [](int64_t a, int64_t b, int64_t c, int64_t d) {
    PaintOp s;
    s.kind = PaintKind::kLine;
    s.colour = MarkColor(0xA6EDA7);
    s.penWidth = 2;
    s.penHeight = 2;
    s.x1 = a;
    s.y1 = b;
    s.x2 = c;
    s.y2 = d;
    return s;
  };
  PaintOp fill;
  fill.kind = PaintKind::kFill;
  fill.colour = 0xA6EDA7;
  fill.rect = PixelRect{x0, y0, 15, 15};
  // The comparison covers order as well: the fill comes first, or it would paint over the
  // brackets.
  const PaintList expected = {fill,
                              line(x0, y0, x0 + 3, y0),
                              line(x0, y0, x0, y0 + 13),
                              line(x0, y0 + 13, x0 + 3, y0 + 13),
                              line(x1 - 3, y0, x1, y0),
                              line(x1, y0, x1, y0 + 13),
                              line(x1 - 3, y0 + 13, x1, y0 + 13)};
  EXPECT_EQ(steps, expected);
}

TEST(FrameViewOwnersTest, BlockHighlight) {
  auto capture = RepeatedCapture(ZelFrame{}, 30);
  Stream& chosen = AddStream(*capture, 1, 1, 0, 30);
  SetWord(chosen, 0, 0, 1, (2u << 16) | (1u << 4) | 3);  // block 2, group 1, channel 3
  SetWord(chosen, 0, 1, 1, (2u << 16) | (1u << 4) | 4);  // channel 4
  SetWord(chosen, 0, 2, 1, (3u << 16) | (1u << 4) | 3);  // block 3
  SetWord(chosen, 0, 3, 1, (2u << 16) | (0u << 4) | 3);  // group 0
  Stream& other = AddStream(*capture, 2, 1, 0, 30);
  SetWord(other, 0, 4, 1, (2u << 16) | (1u << 4) | 3);
  ZelParserState state = StateOf(capture);
  // These ids are zero-based: 0, 0, 0 chooses the first stream of device 1, port 1, and leaves
  // device 2 as the other stream.
  state.iAxSlaveID = 0;
  state.iAxPortID = 0;
  state.iAxStreamID = 0;
  state.flgShowBlockInFrame = 1;
  state.iShowFrameID = 10;
  state.iShowEndFrameID = 20;
  state.iShowBlockID = 2;
  state.iShowBGC = 1;
  // Draws one frame and returns two lists of rows in column 1: those set in the mask and those
  // filled with the dimmed transparency. While the highlight applies, the five owned rows are
  // split between the two lists.
  auto lit = [&](uint32_t frame) {
    SspIndex index;
    const PaintList steps = DrawChannels(state, index, 350, frame);
    std::vector<int> mask, dimmed;
    for (int r = 0; r < 5; ++r) {
      if (state.iShowMask[r][1] == 1) mask.push_back(r);
    }
    for (const PaintOp& s : steps) {
      // Turns a fill's pixel position back into its row: a top of 44 gives (44 - 10) / 17 = 2.
      if (s.kind == PaintKind::kFill && s.transparency == kDimmed) dimmed.push_back(static_cast<int>((s.rect.top - 10) / 17));
    }
    return std::make_pair(mask, dimmed);
  };
  // -1 accepts every channel of the chosen block and group, so rows 0 and 1 both match. The bounds
  // 10 and 20 both belong to the range.
  state.iShowChannelID = -1;
  EXPECT_EQ(lit(10), std::make_pair(std::vector<int>{0, 1}, std::vector<int>{2, 3, 4}));
  EXPECT_EQ(lit(20), std::make_pair(std::vector<int>{0, 1}, std::vector<int>{2, 3, 4}));
  state.iShowChannelID = 3;
  EXPECT_EQ(lit(15), std::make_pair(std::vector<int>{0}, std::vector<int>{1, 2, 3, 4}));
  // Outside the bounds, or with the flag off: nothing dimmed, no mask.
  EXPECT_EQ(lit(9), std::make_pair(std::vector<int>{}, std::vector<int>{}));
  EXPECT_EQ(lit(21), std::make_pair(std::vector<int>{}, std::vector<int>{}));
  state.flgShowBlockInFrame = 0;
  EXPECT_EQ(lit(15), std::make_pair(std::vector<int>{}, std::vector<int>{}));
  // No chosen stream: everything dimmed.
  state.flgShowBlockInFrame = 1;
  state.iAxSlaveID = state.iAxPortID = state.iAxStreamID = -1;
  EXPECT_EQ(lit(15), std::make_pair(std::vector<int>{}, std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(FrameViewOwnersTest, GetSSPFrameMatchesTheBackwardWalk) {
  auto capture = RepeatedCapture(ZelFrame{}, 400);
  SspIndex empty = BuildSspIndex(capture);
  // The arguments are bit, lower bound and start. The result is the latest marked frame from the
  // start back to the bound, or the bound itself if there is none, even when the start lies below
  // it.
  EXPECT_EQ(GetSSPFrame(empty, 3, 10, 5), 10);
  EXPECT_EQ(GetSSPFrame(empty, 3, 0, 300), 0);
  MarkSsp(*capture, 300, 1u << 3);
  SspIndex one = BuildSspIndex(capture);
  EXPECT_EQ(GetSSPFrame(one, 3, 0, 300), 300);
  EXPECT_EQ(GetSSPFrame(one, 3, 0, 299), 0);
  EXPECT_EQ(GetSSPFrame(one, 2, 0, 399), 0);
  EXPECT_EQ(GetSSPFrame(one, 3, 10, 5), 10);
  // Marks have 16 bits, so bit 16 finds nothing and gives the lower bound.
  EXPECT_EQ(GetSSPFrame(one, 16, 0, 399), 0);

  std::mt19937 random(7);
  for (int n = 0; n < 120; ++n) {
    // The AND of two random values leaves each bit set about one time in four, so searches cross
    // gaps as well as hits.
    MarkSsp(*capture, random() % 400, static_cast<uint16_t>(random() & random() & 0xFFFF));
  }
  const SspIndex index = BuildSspIndex(capture);
  for (int q = 0; q < 2000; ++q) {
    const auto bit = static_cast<uint8_t>(random() % 16);
    const uint32_t lower = random() % 400;
    const uint32_t start = random() % 400;
    int32_t walk = static_cast<int32_t>(lower);
    // A signed 64-bit counter lets the loop end when the lower bound is 0; an unsigned one would
    // wrap instead of going below it.
    for (int64_t f = start; f >= lower; --f) {
      if ((capture->Frames.SSP(static_cast<size_t>(f)) >> bit) & 1) {
        walk = static_cast<int32_t>(f);
        break;
      }
    }
    ASSERT_EQ(GetSSPFrame(index, bit, lower, start), walk) << int(bit) << " " << lower << " " << start;
  }
}

TEST(FrameViewOwnersTest, IndexFollowsTheCapture) {
  auto capture = RepeatedCapture(ZelFrame{}, 20);
  SspIndex index;
  EnsureSspIndex(index, capture);
  EXPECT_EQ(GetSSPFrame(index, 0, 0, 19), 0);
  MarkSsp(*capture, 12, 1);
  // The index must notice a new mark in the capture it was already built for.
  EnsureSspIndex(index, capture);
  EXPECT_EQ(GetSSPFrame(index, 0, 0, 19), 12);
  auto other = RepeatedCapture(ZelFrame{}, 20);
  MarkSsp(*other, 15, 1);
  // The second capture has the same length, so the frame count alone could not tell the index that
  // it changed.
  EnsureSspIndex(index, other);
  EXPECT_EQ(GetSSPFrame(index, 0, 0, 19), 15);
}

TEST(FrameViewOwnersTest, SlotsOutsideTheFrameOrTheDescriptorsAreSkipped) {
  auto capture = RepeatedCapture(ZelFrame{}, 2);  // 48 x 2
  Stream& tall = AddStream(*capture, 1, 1, 0, 2, 1, 64, 4);
  SetWord(tall, 0, 1, 1, 0x41);   // inside
  SetWord(tall, 0, 2, 3, 0x41);   // column 3: outside the shown frame
  SetWord(tall, 0, 50, 1, 0x41);  // row 50: outside
  Stream& shortBits = AddStream(*capture, 2, 1, 0, 2);
  // Eleven words cover rows 0 to 4 and the first slot of row 5. Word 9 is 4 * 2 + 1, so it still
  // counts, and running out of words must not stop the streams after this one.
  shortBits.iFrameBits.assign(11, 0);
  shortBits.iFrameBits[9] = 0x41;  // row 4, column 1; the rest of the frame has no descriptor
  Stream& later = AddStream(*capture, 3, 1, 0, 2);
  SetWord(later, 0, 40, 1, 0x41);
  ZelParserState state = StateOf(capture);
  EXPECT_EQ(OwnedRows(state, 0), (std::vector<int>{1, 4, 40}));
  EXPECT_EQ(state.iBitUsage.size(), 48u);
  EXPECT_EQ(state.iBitUsage[0].size(), 2u);
}

TEST(FrameViewOwnersTest, FrameOutsideTheCaptureAndEmptyCaptures) {
  auto capture = RepeatedCapture(ZelFrame{}, 3);
  SetWord(AddStream(*capture, 1, 1, 0, 3), 0, 6, 1, 0x41);
  ZelParserState state = StateOf(capture);
  EXPECT_EQ(OwnedRows(state, 2), std::vector<int>{6});
  SspIndex index;
  // The capture has frames 0 to 2, so frame 3 draws nothing and leaves the maps as they were.
  EXPECT_TRUE(DrawChannels(state, index, 350, 3).empty());
  EXPECT_EQ(state.iBitUsage[6][1], 1);  // the maps keep the last frame's content

  auto bare = RepeatedCapture(ZelFrame{}, 1);
  ZelParserState bareState = StateOf(bare);
  // With no streams there is nothing to paint, but the maps still take the frame's 48 by 2 shape,
  // filled with zeros, and the pitch is set.
  EXPECT_TRUE(DrawChannels(bareState, index, 350, 0).empty());
  EXPECT_EQ(bareState.iBitUsage, std::vector<std::vector<uint8_t>>(48, std::vector<uint8_t>(2, 0)));
  EXPECT_EQ(bareState.HSize, 17);
}

TEST(FrameViewOwnersTest, MapsStopAt256By16) {
  ZelFrame huge;
  huge.Rows = 300;
  huge.Columns = 20;
  auto capture = RepeatedCapture(huge, 1);
  Stream& stream = AddStream(*capture, 1, 1, 0, 1, 1, 300, 20);
  // Row 255, column 15 is the last slot kept; the word at (299, 19) must be dropped.
  SetWord(stream, 0, 255, 15, 0x01);
  SetWord(stream, 0, 299, 19, 0x01);
  ZelParserState state = StateOf(capture);
  SspIndex index;
  const PaintList steps = DrawChannels(state, index, 350, 0);
  ASSERT_EQ(state.iBitUsage.size(), 256u);
  ASSERT_EQ(state.iBitUsage[0].size(), 16u);
  EXPECT_EQ(state.iBitUsage[255][15], 1);
  // The owner list has room for 8 codes, although the sharing test stops at 7 owners.
  EXPECT_EQ(state.iBitOwner[255][15].size(), 8u);
  // 0x01 has neither run-end flag, so the slot gets a fill and no brackets.
  EXPECT_EQ(steps.size(), 1u);
}

}  // namespace
}  // namespace corvalis
