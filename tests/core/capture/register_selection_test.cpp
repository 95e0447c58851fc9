/*
 * Checks the slave selector and the end-frame field that goes with it. RefreshSlaveList produces
 * the entries, PopDeviceAddress_Change turns a chosen address into a position in CapturedDevices
 * and returns that slave's end frame as text, and the two T_RegEnd functions write the field back
 * to the device at that position. Typing stores the number at once, while Return also clamps it to
 * the capture and clears the done flags.
 */
#include "core/capture/register_selection.h"

#include <gtest/gtest.h>

#include "core/capture/register_rows.h"
#include "register_tab_support.h"

namespace corvalis {
namespace {

using test_regtab::AddDevice;
using test_regtab::AddFrames;

TEST(RegisterSelection, SelectorEntriesByAddress) {
  ZelCapture capture;
  AddDevice(capture, 0);
  AddDevice(capture, 5, {0x01, 0x02, 0x03, 0x0A, 0xB0, 0xFF});
  AddDevice(capture, 12);
  AddDevice(capture, 2);
  const std::vector<SlaveEntry> entries = RefreshSlaveList(capture);
  // Addresses 0 and 12 are left out, and the rest are ordered by address, so 2 precedes 5 although
  // it was added later.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Text, "Slave 2 : Ea=0x000000000000");
  EXPECT_EQ(entries[1].Text, "Slave 5 : Ea=0x0102030AB0FF");
  EXPECT_EQ(entries[1].Address, 5);
  EXPECT_EQ(SlaveAddressOfEntry(entries[1].Text), 5);
  EXPECT_EQ(SlaveAddressOfEntry("Slave 11 : Ea=0x000000000000"), 11);

  ZelCapture others;
  for (uint8_t a : {0, 12, 13, 14, 15}) AddDevice(others, a);
  EXPECT_TRUE(RefreshSlaveList(others).empty());
}

TEST(RegisterSelection, SelectionGivesEachSlaveItsEndFrame) {
  ZelCapture capture;
  AddFrames(capture, 100);
  Device& a = AddDevice(capture, 5);
  Device& b = AddDevice(capture, 2);
  int8_t slave = 0;
  auto selected = PopDeviceAddress_Change(capture, 2, slave);
  ASSERT_TRUE(selected);
  // Slave 2 is first in the selector but second in capture order, and the position follows capture
  // order.
  EXPECT_EQ(slave, 1);
  // With no end frame set yet, selection fills in the last of the 100 frames, numbered from 0.
  EXPECT_EQ(selected->EndFrameText, "99");
  EXPECT_EQ(b.iRegEndFrame, 99u);

  // A at 10, B at 50: each keeps its own.
  PopDeviceAddress_Change(capture, 5, slave);
  T_RegEnd_TextChange(capture, slave, "10");
  T_RegEnd_Return(capture, slave, "10");
  PopDeviceAddress_Change(capture, 2, slave);
  // Not confirmed with Return, yet the 50 must survive switching to the other slave and back.
  T_RegEnd_TextChange(capture, slave, " 50 ");
  EXPECT_EQ(PopDeviceAddress_Change(capture, 5, slave)->EndFrameText, "10");
  EXPECT_EQ(PopDeviceAddress_Change(capture, 2, slave)->EndFrameText, "50");
  EXPECT_EQ(a.iRegEndFrame, 10u);

  // 0 confirmed counts as "not set": it comes back as the last frame.
  T_RegEnd_TextChange(capture, slave, "0");
  // Return itself accepts the 0; only the next selection of this slave replaces it with 99.
  EXPECT_EQ(*T_RegEnd_Return(capture, slave, "0"), "0");
  EXPECT_EQ(b.iRegEndFrame, 0u);
  PopDeviceAddress_Change(capture, 5, slave);
  EXPECT_EQ(PopDeviceAddress_Change(capture, 2, slave)->EndFrameText, "99");

  // An address without a device: -1 and nothing else.
  EXPECT_FALSE(PopDeviceAddress_Change(capture, 7, slave));
  EXPECT_EQ(slave, -1);
}

TEST(RegisterSelection, ReturnClampsAndClearsTheDoneFlags) {
  const std::pair<const char*, const char*> cases[] = {{"7", "7"}, {"250", "99"}, {"-3", "0"}, {"", "99"}};
  for (const auto& [typed, shown] : cases) {
    ZelCapture capture;
    AddFrames(capture, 100);
    Device& d = AddDevice(capture, 1);
    // Raised beforehand so that the clearing by Return is visible.
    d.flgRegCWDone = d.flgRegBRADone = d.flgRegAllDone = 1;
    int8_t slave = 0;
    PopDeviceAddress_Change(capture, 1, slave);
    T_RegEnd_TextChange(capture, slave, typed);
    // The sign must survive until the clamp: -3 ends at 0, whereas a value already wrapped to
    // unsigned would end at 99.
    EXPECT_EQ(*T_RegEnd_Return(capture, slave, typed), shown) << typed;
    EXPECT_EQ(std::to_string(d.iRegEndFrame), shown) << typed;
    EXPECT_EQ(d.flgRegCWDone + d.flgRegBRADone + d.flgRegAllDone, 0) << typed;
  }
}

TEST(RegisterSelection, TypingStoresAtOnceWithoutClearing) {
  ZelCapture capture;
  AddFrames(capture, 100);
  Device& d = AddDevice(capture, 1);
  int8_t slave = 0;
  PopDeviceAddress_Change(capture, 1, slave);
  d.flgRegCWDone = 1;
  T_RegEnd_TextChange(capture, slave, "40");
  EXPECT_EQ(d.iRegEndFrame, 40u);
  // The flag stays up, so results already built stand until Return is pressed.
  EXPECT_EQ(d.flgRegCWDone, 1);
  T_RegEnd_TextChange(capture, slave, "-1");
  // Typing does not clamp, so -1 wraps to the largest unsigned value.
  EXPECT_EQ(d.iRegEndFrame, 0xFFFFFFFFu);
}

TEST(RegisterSelection, NoSelectedSlaveChangesNothing) {
  ZelCapture empty;
  T_RegEnd_TextChange(empty, 0, "12");
  EXPECT_FALSE(T_RegEnd_Return(empty, 0, "12"));
  ZelCapture capture;
  AddFrames(capture, 10);
  Device& d = AddDevice(capture, 13);
  T_RegEnd_TextChange(capture, -1, "5");
  EXPECT_FALSE(T_RegEnd_Return(capture, -1, "5"));
  // Position 1 is just past the single device, and is refused in the same way as -1.
  EXPECT_FALSE(T_RegEnd_Return(capture, 1, "5"));
  // Still the initial 0, as none of the calls reached the device at position 0.
  EXPECT_EQ(d.iRegEndFrame, 0u);
}

}  // namespace
}  // namespace corvalis
