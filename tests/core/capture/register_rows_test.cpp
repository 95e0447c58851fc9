/*
 * Checks how a register becomes a row of six texts: index, address, then the CW write, CW read,
 * BRA write and BRA read values. EndFrameValue picks each history's value as of the slave's end
 * frame, and the text helpers format it, with an empty cell where no value applies. The remaining
 * cases cover the lookup of a slave by position and the column rules for sorting.
 */
#include "core/capture/register_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "register_tab_support.h"

namespace corvalis {
namespace {

using test_regtab::AddDevice;
using test_regtab::AddRegister;

TEST(RegisterRows, CellTexts) {
  EXPECT_EQ(RegisterIndexText(0), "000000");
  EXPECT_EQ(RegisterIndexText(7), "000007");
  EXPECT_EQ(RegisterIndexText(123), "000123");
  // Six digits is a minimum width, so a longer index is not cut.
  EXPECT_EQ(RegisterIndexText(1234567), "1234567");
  const std::pair<uint32_t, const char*> addresses[] = {
      {0x5, "0x0005"}, {0xFFFF, "0xFFFF"}, {0x10000, "0x10000"}, {0x18000, "0x18000"}, {0x18005, "0x18005"}};
  for (const auto& [address, text] : addresses) EXPECT_EQ(RegisterAddressText(address), text) << text;
  EXPECT_EQ(RegisterValueText(0), "0x00");
  EXPECT_EQ(RegisterValueText(255), "0xFF");
  EXPECT_EQ(RegisterValueText(10), "0x0A");
  // No value gives an empty cell, which keeps it apart from a real value of zero, shown as 0x00.
  EXPECT_EQ(RegisterValueText(std::nullopt), "");
  // Reads an index cell back as decimal despite blanks and leading zeros; text that is no number
  // gives -1.
  EXPECT_EQ(RegisterIndexOfText(" 000257 "), 257);
  EXPECT_EQ(RegisterIndexOfText("x1"), -1);
}

TEST(RegisterRows, EndFrameRule) {
  // Writes 0x11 in frame 100, 0x22 in frame 200, 0x33 and 0x44 both in 300.
  const std::vector<uint8_t> values = {0x11, 0x22, 0x33, 0x44};
  const std::vector<uint32_t> frames = {100, 200, 300, 300};
  // An end frame between two entries takes the earlier one: 299 still gives 0x22 from frame 200.
  // At 300 both last entries qualify and the later stored, 0x44, wins.
  const std::pair<uint32_t, std::optional<uint8_t>> cases[] = {
      {0, std::nullopt}, {99, std::nullopt}, {100, 0x11}, {150, 0x11}, {199, 0x11},
      {200, 0x22},       {299, 0x22},        {300, 0x44}, {0xFFFFFFFF, 0x44}};
  for (const auto& [end, expected] : cases) EXPECT_EQ(EndFrameValue(values, frames, end), expected) << end;
  // The entry nearest the end counts, not the highest frame.
  EXPECT_EQ(EndFrameValue(std::vector<uint8_t>{1, 2}, std::vector<uint32_t>{50, 10}, 60), 2);
  // The end frame itself is included, so an access in frame 0 is visible at end 0.
  EXPECT_EQ(EndFrameValue(std::vector<uint8_t>{1}, std::vector<uint32_t>{0}, 0), 1);
  EXPECT_EQ(EndFrameValue(std::vector<uint8_t>{}, std::vector<uint32_t>{}, 5), std::nullopt);
  // Values and frames are parallel lists; a value without its frame raises an exception rather
  // than being skipped.
  EXPECT_THROW(EndFrameValue(std::vector<uint8_t>{1, 2}, std::vector<uint32_t>{1}, 5), std::out_of_range);
}

TEST(RegisterRows, RowOfEachHistory) {
  ZelCapture capture;
  Device& d = AddDevice(capture, 3);
  d.iRegEndFrame = 50;
  ZELRegister& r = AddRegister(d, 0x40);
  r.AddCWWrite(0x10, 50);   // in the end frame: shown
  r.AddCWWrite(0x11, 51);   // after it: not
  r.AddCWRead(0x05, 7);
  r.AddBRAWrite(0xA0, 20, 0x100);
  r.AddBRARead(0xB0, 60, 0x100);
  AddRegister(d, 0x18000);
  // The last cell is empty because the only BRA read is in frame 60, after end frame 50.
  EXPECT_EQ(RegisterRow(d, 0).Cells,
            (std::array<std::string, 6>{"000000", "0x0040", "0x10", "0x05", "0xA0", ""}));
  EXPECT_EQ(RegisterRow(d, 1).Cells, (std::array<std::string, 6>{"000001", "0x18000", "", "", "", ""}));
  EXPECT_THROW(RegisterRow(d, 2), std::out_of_range);
}

TEST(RegisterRows, SlaveIndexAndSortRule) {
  ZelCapture capture;
  // The argument is a position in CapturedDevices, not a slave address: the device with address 2
  // is found at 0, and positions outside the list give null.
  EXPECT_EQ(CapturedDeviceAt(capture, 0), nullptr);
  AddDevice(capture, 2);
  EXPECT_NE(CapturedDeviceAt(capture, 0), nullptr);
  EXPECT_EQ(CapturedDeviceAt(capture, 1), nullptr);
  EXPECT_EQ(CapturedDeviceAt(capture, -1), nullptr);
  EXPECT_FALSE(ListboxRegister_SortColumn(0));
  EXPECT_FALSE(ListboxRegister_SortColumn(1));
  for (int column = 2; column < 6; ++column) EXPECT_TRUE(ListboxRegister_SortColumn(column));
  EXPECT_EQ(HistoryOfColumn(1), std::nullopt);
  EXPECT_EQ(HistoryOfColumn(3), RegisterHistory::kCWRead);
  // "Address" sorts by its text: 0x10000 lands between 0x1000 and 0x1001.
  std::vector<std::string> texts = {RegisterAddressText(0x1001), RegisterAddressText(0x10000),
                                    RegisterAddressText(0x1000)};
  // Plain string order: 0x1000 is a prefix of 0x10000 and so comes first, and the sixth character
  // then puts 0x10000 before 0x1001.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"0x1000", "0x10000", "0x1001"}));
}

}  // namespace
}  // namespace corvalis
