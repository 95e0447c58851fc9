/*
 * Checks the editing of the signal list, whose rows live in five parallel tables of Module1Module:
 * slave, register, mask, label and search text. Presses, cell commits, menu choices, moves and
 * deletes change these tables directly, and an entry at one index must belong to the same signal
 * in all five. Commits and menu choices also return a GpiListChange that tells the caller whether
 * to rebuild the traces, redraw or do nothing. A register picked from the menu travels to the next
 * commit through iValReg, where -1 means that none is waiting.
 */
#include "core/capture/gpi_signal_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/capture/command_lookup.h"
#include "gpi_support.h"

namespace corvalis {
namespace {

// Signals 0..count-1 with slave k + 1, register 0x10 + k, mask 0xF0 + k, label "Lk", search "Sk".
Module1Module Tables(int count) {
  // Each table gets values of its own that depend on k, so a row mixed from two signals can be
  // told apart.
  Module1Module m;
  for (int k = 0; k < count; ++k) {
    m.iGPISlave.push_back(k + 1);
    m.iGPIReg.push_back(0x10 + k);
    m.iGPIMask.push_back(0xF0 + k);
    m.strGPILabel.push_back("L" + std::to_string(k));
    m.strGPISearchValue.push_back("S" + std::to_string(k));
  }
  return m;
}

// The order of the signals by their slave (k + 1), checked in all five tables alike.
std::vector<int> Order(const Module1Module& m) {
  std::vector<int> order;
  for (size_t i = 0; i < m.iGPISlave.size(); ++i) {
    // The slave gives back the signal's first index, and the other four entries must lead to the
    // same k. A table that missed a move or a delete fails here.
    const int k = static_cast<int>(m.iGPISlave[i]) - 1;
    EXPECT_EQ(m.iGPIReg[i], 0x10 + k);
    EXPECT_EQ(m.iGPIMask[i], 0xF0 + k);
    EXPECT_EQ(m.strGPILabel[i], "L" + std::to_string(k));
    EXPECT_EQ(m.strGPISearchValue[i], "S" + std::to_string(k));
    order.push_back(k);
  }
  return order;
}

TEST(GpiSignalListEditTest, APressBelowTheRowsInTheSlvColumnAddsASignal) {
  Module1Module m;
  EXPECT_FALSE(ListboxSignal_MouseDown(m, 10, 16, false));  // the heading row
  EXPECT_FALSE(ListboxSignal_MouseDown(m, 40, 40, false));  // beside the Slv column
  EXPECT_FALSE(ListboxSignal_MouseDown(m, 33, 40, false));
  EXPECT_FALSE(ListboxSignal_MouseDown(m, 10, 40, true));   // on a row
  EXPECT_TRUE(m.iGPISlave.empty());
  // The add zone ends at x 32 and begins at y 17, as the second press shows. Each press appends
  // one entry to all five tables, and the label takes the new row's index as its number.
  EXPECT_TRUE(ListboxSignal_MouseDown(m, 10, 40, false));
  EXPECT_TRUE(ListboxSignal_MouseDown(m, 32, 17, false));
  EXPECT_EQ(m.iGPISlave, (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(m.iGPIReg, (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(m.iGPIMask, (std::vector<int64_t>{255, 255}));
  EXPECT_EQ(m.strGPILabel, (std::vector<std::string>{"Signal 0", "Signal 1"}));
  EXPECT_EQ(m.strGPISearchValue, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(SignalListRows(m)[1], (std::array<std::string, 5>{"0", "0x00000000", "0xFF", "Signal 1", ""}));
}

TEST(GpiSignalListEditTest, CommittedCellsAreStoredAndSayWhatToRedo) {
  // An empty cell means that the commit gives no replacement text for what was typed.
  struct Case {
    int64_t column;
    std::string text;
    GpiListChange change;
    std::optional<std::string> cell;
  };
  // Register and mask decide the trace values, so a new one asks for a rebuild, while a label only
  // needs a redraw and a search text neither. Register texts have four hex digits until the value
  // needs more: 70000 is 0x11170 and gets eight. A text that is no number is stored as 0, which
  // still counts as a change from 0x10.
  const std::vector<Case> cases = {
      {1, "0x1f", GpiListChange::kRebuild, "0x001F"},
      {1, "70000", GpiListChange::kRebuild, "0x00011170"},
      {1, "0x10", GpiListChange::kNone, "0x0010"},  // the value it had
      {1, "abc", GpiListChange::kRebuild, "0x0000"},
      {2, "0xff", GpiListChange::kRebuild, std::nullopt},
      {2, "240", GpiListChange::kNone, std::nullopt},  // 0xF0 already
      {3, "Gain", GpiListChange::kRedraw, std::nullopt},
      {3, "L0", GpiListChange::kNone, std::nullopt},
      {4, "0b1X", GpiListChange::kNone, std::nullopt},
  };
  for (const Case& c : cases) {
    // Fresh tables for each case, so that every text is compared with the starting values 0x10,
    // 0xF0, "L0" and "S0".
    Module1Module m = Tables(1);
    int64_t iValReg = -1;
    const GpiCellCommit commit = ListboxSignal_CellAction(m, iValReg, 0, c.column, c.text);
    EXPECT_EQ(commit.Change, c.change) << c.column << " " << c.text;
    EXPECT_EQ(commit.CellText, c.cell) << c.column << " " << c.text;
  }
  Module1Module m = Tables(1);
  int64_t iValReg = -1;
  ListboxSignal_CellAction(m, iValReg, 0, 1, "0x1f");
  ListboxSignal_CellAction(m, iValReg, 0, 2, "0xff");
  ListboxSignal_CellAction(m, iValReg, 0, 3, "Gain");
  ListboxSignal_CellAction(m, iValReg, 0, 4, "0b1X");
  EXPECT_EQ(m.iGPIReg[0], 31);
  EXPECT_EQ(m.iGPIMask[0], 255);
  EXPECT_EQ(m.strGPILabel[0], "Gain");
  EXPECT_EQ(m.strGPISearchValue[0], "0b1X");
  // A register chosen from the menu wins over the typed text, once.
  iValReg = 0x40;
  // The waiting 0x40 is stored instead of 0x99, and iValReg goes back to -1 so that the next
  // commit reads its text again.
  EXPECT_EQ(ListboxSignal_CellAction(m, iValReg, 0, 1, "0x99").CellText, "0x0040");
  EXPECT_EQ(m.iGPIReg[0], 0x40);
  EXPECT_EQ(iValReg, -1);
  // A mask typed in other letters for the value it has: nothing to redo (the cell keeps the text).
  m.iGPIMask[0] = 255;
  const GpiCellCommit same = ListboxSignal_CellAction(m, iValReg, 0, 2, "0xff");
  EXPECT_EQ(same.Change, GpiListChange::kNone);
  EXPECT_EQ(same.CellText, std::nullopt);
  // No such row: nothing.
  EXPECT_EQ(ListboxSignal_CellAction(m, iValReg, 1, 3, "x").Change, GpiListChange::kNone);
}

TEST(GpiSignalListEditTest, DeleteAndMoveKeepTheTablesInStep) {
  Module1Module m = Tables(3);
  // The target index is the row's place in the finished list: row 0 moved to 2 ends up last, and
  // the two others move up by one.
  EXPECT_TRUE(MoveSignal(m, 0, 2));
  EXPECT_EQ(Order(m), (std::vector<int>{1, 2, 0}));
  m = Tables(3);
  EXPECT_TRUE(MoveSignal(m, 2, 0));
  EXPECT_EQ(Order(m), (std::vector<int>{2, 0, 1}));
  EXPECT_FALSE(MoveSignal(m, 1, 1));
  EXPECT_FALSE(MoveSignal(m, 3, 0));
  EXPECT_TRUE(DeleteSignal(m, 1));
  EXPECT_EQ(Order(m), (std::vector<int>{2, 1}));
  EXPECT_FALSE(DeleteSignal(m, -1));
  EXPECT_FALSE(DeleteSignal(m, 2));
  EXPECT_EQ(Order(m), (std::vector<int>{2, 1}));
}

TEST(GpiSignalListEditTest, TheContextMenuOffersTheCapturedSlavesAndRegisters) {
  // Slave 5 is captured before slave 2, and register 0x0040 before 0x0010, yet the menus list both
  // in rising order. The second write to 0x0040 must not add a second entry.
  auto capture = test_gpi::Capture(8, {{1, test_walk::Write(5, 0x0200, 1)},
                                       {2, test_walk::Write(2, 0x0040, 1)},
                                       {3, test_walk::Read(2, 0x0010, 1)},
                                       {4, test_walk::Write(2, 0x0040, 2)}});
  const int8_t two = GetSlaveID(*capture, 2);
  FindOrAddRegister(*capture, two, 0x18001);  // a paged address
  Module1Module m = Tables(2);
  EXPECT_EQ(ListboxSignal_ConstructContextualMenu(*capture, m, 0, 0, "1"),
            (std::vector<std::string>{"Slave 2", "Slave 5"}));
  // Row 1 holds slave 2, so only that slave's registers are offered. The paged address needs more
  // than four digits and is shown with eight.
  EXPECT_EQ(ListboxSignal_ConstructContextualMenu(*capture, m, 1, 1, "2"),
            (std::vector<std::string>{"Register 0x0010", "Register 0x0040", "Register 0x00018001"}));
  EXPECT_TRUE(ListboxSignal_ConstructContextualMenu(*capture, m, 0, 1, "9").empty());  // never captured
  EXPECT_TRUE(ListboxSignal_ConstructContextualMenu(*capture, m, 0, 2, "2").empty());
  EXPECT_TRUE(ListboxSignal_ConstructContextualMenu(*capture, m, -1, 0, "").empty());  // below the rows
}

TEST(GpiSignalListEditTest, AMenuChoiceStoresTheSlaveOrTheRegister) {
  Module1Module m = Tables(2);
  int64_t iValReg = -1;
  // The number is taken from the menu text "Slave 5" and replaces slave 2 in row 1. Choosing it
  // again changes nothing, so no rebuild is asked for.
  GpiMenuChoice choice = ListboxSignal_ContextualMenuAction(m, iValReg, 1, 0, "Slave 5", false);
  EXPECT_EQ(choice.Change, GpiListChange::kRebuild);
  EXPECT_EQ(choice.Text, "5");
  EXPECT_EQ(m.iGPISlave[1], 5);
  EXPECT_EQ(ListboxSignal_ContextualMenuAction(m, iValReg, 1, 0, "Slave 5", false).Change, GpiListChange::kNone);
  // With the Register editor open: the editor shows it and its commit takes it.
  choice = ListboxSignal_ContextualMenuAction(m, iValReg, 0, 1, "Register 0x0040", true);
  EXPECT_EQ(choice.Change, GpiListChange::kRebuild);
  EXPECT_EQ(choice.Text, "0x0040");
  EXPECT_EQ(m.iGPIReg[0], 0x40);
  // The value stays in iValReg although the table has it already, because the open editor will
  // still commit its text.
  EXPECT_EQ(iValReg, 0x40);
  // Without an editor: stored and shown at once, nothing left waiting.
  iValReg = -1;
  choice = ListboxSignal_ContextualMenuAction(m, iValReg, 1, 1, "Register 0x00018001", false);
  EXPECT_EQ(choice.Text, "0x00018001");
  EXPECT_EQ(m.iGPIReg[1], 0x18001);
  EXPECT_EQ(iValReg, -1);
  // Below the rows: nothing stored.
  const Module1Module before = m;
  EXPECT_EQ(ListboxSignal_ContextualMenuAction(m, iValReg, -1, 0, "Slave 7", false).Change, GpiListChange::kNone);
  EXPECT_EQ(m.iGPISlave, before.iGPISlave);
}

}  // namespace
}  // namespace corvalis
