/*
 * Checks which menu items the command list offers for a cell, given its column and, if there is
 * one, its frame. The fixture gives five pings different error codes and adds error texts tied to
 * frame numbers. The GPI column offers one fixed item, while the Err column turns the frame's code
 * bits into texts and, for bit 9, looks up the texts stored for that frame.
 */
#include "core/capture/command_list_menu.h"

#include <gtest/gtest.h>

#include "command_walk_support.h"

namespace corvalis {
namespace {

using Items = std::vector<std::string>;

class CommandListMenuTest : public ::testing::Test {
 protected:
  // Frame 0 plain, 1 with bits 1 and 3, 2 with bits 0 and 9, 3 marked
  // without bits 0..9, 4 with bit 9 but no entry of its own.
  CommandListMenuTest()
      : capture(test_walk::Loaded(test_walk::Frames(
            {test_walk::Ping(), test_walk::Ping(), test_walk::Ping(), test_walk::Ping(), test_walk::Ping()}))) {
    FrameStore& frames = capture->Frames;
    Mark(1, 0b1010);
    Mark(2, 0b1000000001);
    Mark(3, 0b10000000000);
    Mark(4, 0b1000000000);
    frames.SetError(3, 1);
    // Runs parallel to strError: entries 0 and 2 belong to frame 2 and entry 1 to frame 0. Frame 0
    // carries no mark, so its entry must not appear in any menu below.
    capture->iErrorFrameID = {2, 0, 2};
    capture->strError = {"Misplaced SSP event for Slave 3", "Misplaced SSP event for Slave 1",
                         "Misplaced SSP event for Slave 7"};
  }
  // Sets the code whose bits name the errors together with the mark that makes the Err cell show.
  void Mark(size_t frame, uint16_t code) {
    capture->Frames.SetCommentCode(frame, code);
    capture->Frames.SetError(frame, 1);
  }
  // A frame of std::nullopt stands for a row that shows no frame.
  Items MenuAt(int column, std::optional<uint64_t> frame) const {
    return CommandListMenuItems(HandedOver(*capture), column, frame);
  }

  std::unique_ptr<ZelCapture> capture;
};

TEST_F(CommandListMenuTest, GpiColumnOffersOneItemOnAnyRow) {
  for (const std::optional<uint64_t> frame : {std::optional<uint64_t>(0), std::optional<uint64_t>(2),
                                              std::optional<uint64_t>()}) {
    EXPECT_EQ(MenuAt(1, frame), Items{"Show in GPI logic analyzer"});
  }
  EXPECT_TRUE(IsShowInGpiItem("Show in GPI logic analyzer"));
  // The item is recognised from less than its full text and without regard to case.
  EXPECT_TRUE(IsShowInGpiItem("SHOW"));
  EXPECT_FALSE(IsShowInGpiItem("Wrong Parity bit"));
}

TEST_F(CommandListMenuTest, ErrCellListsTheFrameErrors) {
  // Code 0b1010 has bits 1 and 3 set, and the items come in rising bit order.
  EXPECT_EQ(MenuAt(2, 1), (Items{"Wrong computed Parity bit", "Wrong computed Static sync value"}));
  // Bit 0 gives its fixed text first, then bit 9 adds entries 0 and 2 in stored order, skipping
  // entry 1 of frame 0.
  EXPECT_EQ(MenuAt(2, 2), (Items{"Wrong Parity bit", "Misplaced SSP event for Slave 3",
                                 "Misplaced SSP event for Slave 7"}));
  EXPECT_EQ(MenuAt(2, 3), Items{});  // marked, but none of bits 0..9
  EXPECT_EQ(MenuAt(2, 4), Items{});  // bit 9 without an entry of its own
  EXPECT_EQ(MenuAt(2, 0), Items{});  // an empty Err cell
  EXPECT_EQ(MenuAt(2, std::nullopt), Items{});
  EXPECT_EQ(MenuAt(2, 9), Items{});  // no such frame
  // Frame 1 does have errors, so an empty menu here is due to the column alone, including 9 and
  // -1, which lie outside the list.
  for (int column : {0, 3, 4, 5, 6, 7, 8, 9, -1}) EXPECT_EQ(MenuAt(column, 1), Items{}) << column;
  // While the capture loads its errors are not known.
  EXPECT_EQ(CommandListMenuItems(WhileLoading(*capture), 2, 1), Items{});
}

TEST(ErrorBitItemTest, EveryBitHasItsText) {
  const Items expected = {"Wrong Parity bit",
                          "Wrong computed Parity bit",
                          "Wrong Static sync value",
                          "Wrong computed Static sync value",
                          "Wrong Dynamic sync value",
                          "Wrong computed Dynamic sync value",
                          "Incomplete enumeration sequence",
                          "Illegal slave address assignment",
                          "Slave address has already been assigned"};
  for (int bit = 0; bit < 9; ++bit) EXPECT_EQ(ErrorBitItem(bit), expected[static_cast<size_t>(bit)]);
  // Bit 9 has no fixed text because its texts come from the capture's own entries.
  EXPECT_EQ(ErrorBitItem(9), "");
  EXPECT_EQ(ErrorBitItem(-1), "");
}

}  // namespace
}  // namespace corvalis
