/*
 * Checks three small helpers behind the channel display: a colour table, a border width and the
 * decoding of a channel mask.
 */
#include "core/streamview/channel_colours.h"

#include <gtest/gtest.h>

#include <array>

namespace corvalis {
namespace {

TEST(ChannelColours, TableFillsChannelsZeroToSevenAndLeavesEntryEight) {
  std::array<uint32_t, 9> colours{};
  // Entry 8 starts with a value absent from the table, so an overwrite would show.
  colours[8] = 0x123456;
  SetChannelColor(colours);
  const std::array<uint32_t, 9> want = {0x80FF80, 0xFFFF80, 0xFFCCFF, 0x80FFFF, 0xFFBE80,
                                        0xFFF4E8, 0xFFA0A0, 0xE8FFBE, 0x123456};
  EXPECT_EQ(colours, want);
}

TEST(ChannelColours, SwatchBorderFollowsTheHighlight) {
  EXPECT_EQ(SwatchBorderWidth(1), 4);
  EXPECT_EQ(SwatchBorderWidth(0), 2);
}

TEST(ChannelColours, CarriedChannelsAreTheMaskBits) {
  EXPECT_EQ(CarriedChannels(0x04), (std::vector<int64_t>{2}));
  // 0x85 is 1000 0101 in binary: bits 0, 2 and 7, listed in ascending order.
  EXPECT_EQ(CarriedChannels(0x85), (std::vector<int64_t>{0, 2, 7}));
  EXPECT_TRUE(CarriedChannels(0).empty());
}

}  // namespace
}  // namespace corvalis
