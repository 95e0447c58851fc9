/*
 * Checks which registers count as write/read mismatches in each mode, and how the list of them is
 * built, stepped through and kept. Hand-made histories come first, then an end frame, and
 * PopRegisterMismatch_Change builds its list from what had happened by that frame.
 * ScrollBarRegError_ValueChanged turns a zero-based scroll position into a register index from
 * that list. The list outlives the call, so order matters: accesses added later count only after
 * T_RegEnd_Return.
 */
#include "core/capture/register_mismatch.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/capture/register_selection.h"
#include "register_tab_support.h"

namespace corvalis {
namespace {

using test_regtab::AddDevice;
using test_regtab::AddFrames;
using test_regtab::AddRegister;

// Which of the modes 1, 2, 3 list a register with these accesses.
std::array<bool, 3> ListedBy(const std::function<void(ZELRegister&)>& accesses) {
  std::array<bool, 3> listed{};
  // Each mode gets a capture of its own, so a list stored for one mode cannot affect the next.
  for (int64_t mode = 1; mode <= 3; ++mode) {
    ZelCapture capture;
    AddFrames(capture, 100);
    Device& d = AddDevice(capture, 1);
    accesses(AddRegister(d, 0x40));
    // Set by hand because no slave is selected here: a new device starts at 0, which would leave
    // out these accesses, all in frame 1 or later.
    d.iRegEndFrame = 99;
    const MismatchBrowser shown = PopRegisterMismatch_Change(capture, 0, mode, {});
    listed[static_cast<size_t>(mode - 1)] = shown.Enabled;
    EXPECT_EQ(shown.Label, shown.Enabled ? "1/1" : "-");
    EXPECT_EQ(shown.Value, 0);
    if (shown.Enabled) {
      EXPECT_EQ(shown.Maximum, 0);
    }
  }
  return listed;
}

TEST(RegisterMismatch, WhatEachModeLists) {
  using A = std::array<bool, 3>;
  EXPECT_EQ(ListedBy([](ZELRegister& r) { r.AddCWWrite(0x10, 1), r.AddCWRead(0x11, 2); }), (A{true, false, true}));
  EXPECT_EQ(ListedBy([](ZELRegister& r) { r.AddBRAWrite(0x10, 1, 0), r.AddBRARead(0x11, 2, 0); }),
            (A{false, true, true}));
  // Neither path has both a write and a read, so only mode 3, which compares across CW and BRA,
  // sees 0x10 against 0x12.
  EXPECT_EQ(ListedBy([](ZELRegister& r) { r.AddCWWrite(0x10, 1), r.AddBRARead(0x12, 2, 0); }), (A{false, false, true}));
  // Each path agrees with itself, but 0x10 over CW differs from 0x20 over BRA, which again only
  // mode 3 notices.
  EXPECT_EQ(ListedBy([](ZELRegister& r) {
              r.AddCWWrite(0x10, 1), r.AddCWRead(0x10, 2), r.AddBRAWrite(0x20, 3, 0), r.AddBRARead(0x20, 4, 0);
            }),
            (A{false, false, true}));
  EXPECT_EQ(ListedBy([](ZELRegister& r) { r.AddCWWrite(0x10, 1), r.AddCWWrite(0x11, 2); }), (A{false, false, false}));
  EXPECT_EQ(ListedBy([](ZELRegister& r) { r.AddBRARead(0x10, 1, 0); }), (A{false, false, false}));
}

class MismatchSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    AddFrames(capture, 100);
    Device& d = AddDevice(capture, 4);
    for (uint32_t i = 0; i < 6; ++i) {
      ZELRegister& r = AddRegister(d, 0x40 + i);
      r.AddCWWrite(0x10, 10);
      r.AddCWRead(i % 2 == 1 ? 0x11 : 0x10, 20);  // registers 1, 3, 5 disagree
    }
    // Selecting the slave also replaces the unset end frame 0 with 99, bringing frames 10 and 20
    // into range.
    PopDeviceAddress_Change(capture, 4, slave);
  }
  ZelCapture capture;
  int8_t slave = 0;
};

TEST_F(MismatchSteps, StepsThroughTheList) {
  const MismatchBrowser shown = PopRegisterMismatch_Change(capture, slave, 1, {});
  EXPECT_TRUE(shown.Enabled);
  EXPECT_EQ(shown.Maximum, 2);
  EXPECT_EQ(shown.Label, "1/3");
  // Scroll position, then the index of the register it must lead to; the label counts from 1.
  const std::pair<int64_t, uint32_t> steps[] = {{0, 1}, {1, 3}, {2, 5}};
  for (const auto& [v, reg] : steps) {
    const auto step = ScrollBarRegError_ValueChanged(capture, slave, v);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->Register, reg);
    EXPECT_EQ(step->Label, std::to_string(v + 1) + "/3");
  }
  EXPECT_FALSE(ScrollBarRegError_ValueChanged(capture, slave, 3));
  EXPECT_FALSE(ScrollBarRegError_ValueChanged(capture, slave, -1));
  EXPECT_FALSE(ScrollBarRegError_ValueChanged(capture, -1, 0));

  const MismatchBrowser none = PopRegisterMismatch_Change(capture, slave, 0, shown);
  EXPECT_FALSE(none.Enabled);
  EXPECT_EQ(none.Label, "-");
  EXPECT_EQ(none.Value, 0);
  // Mode 0 leaves no list to step through, so even position 0, valid a moment ago, gives nothing.
  EXPECT_FALSE(ScrollBarRegError_ValueChanged(capture, slave, 0));
  // No slave: the browser stays as it stands.
  EXPECT_EQ(PopRegisterMismatch_Change(capture, -1, 1, shown).Label, "1/3");
}

TEST_F(MismatchSteps, StoredListUntilReturn) {
  Device& d = *capture.CapturedDevices[0];
  PopRegisterMismatch_Change(capture, slave, 1, {});
  // A change of the histories is not seen while the stored list stands.
  d.CapturedRegisters[0]->AddCWRead(0x55, 30);
  // Register 0 now reads 0x55 against its write of 0x10, yet the count stays at 3 until Return
  // makes it 4.
  EXPECT_EQ(PopRegisterMismatch_Change(capture, slave, 1, {}).Label, "1/3");
  T_RegEnd_Return(capture, slave, "99");
  EXPECT_EQ(PopRegisterMismatch_Change(capture, slave, 1, {}).Label, "1/4");
  // A typed, unconfirmed frame is used by a list not yet built.
  T_RegEnd_TextChange(capture, slave, "15");
  // At frame 15 the writes of frame 10 count but the reads of frame 20 do not, so no register has
  // two values to compare.
  EXPECT_EQ(PopRegisterMismatch_Change(capture, slave, 3, {}).Label, "-");
}

}  // namespace
}  // namespace corvalis
