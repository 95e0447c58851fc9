/*
 * Checks how a block in the model turns into the texts, data rows and footer row of a value panel,
 * and how edits made through the page go back into that block. Tests put blocks into
 * Module1.BRABlocks and refresh a panel from them by index; the edit calls take their block from
 * page.iBlockID instead, so a test sets that before editing. The panel lives through a whole test,
 * because a refresh can leave fields as they were. Edits that change a stored value raise
 * page.flgBlocksWereEdited.
 */
#include "core/generation/bra_block_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bra_block_test_support.h"

namespace corvalis {
namespace {

using bra_block_test::BraPageTest;
using bra_block_test::MakeBlock;
using bra_block_test::WriteBlock;

class BraValuesTest : public BraPageTest {
 protected:
  // Refreshes the fixture's panel and returns a copy, so a test can hold one result while later
  // calls change the panel. The panel is not reset first: whatever the refresh skips still carries
  // the previous block's value.
  BraValuePanel Show(int64_t index) {
    RefreshBRAValue(panel, Module1, index);
    return panel;
  }
  static std::vector<std::string> Others(const BraValuePanel& p) {
    return {p.targetDevice, p.opcode, p.nbrOfBytes, p.startAddress, p.headerCRC, p.dataCRC};
  }
  BraValuePanel panel;
};

const std::vector<std::string> kSixNa(6, "n/a");

TEST_F(BraValuesTest, IdleAndPartlyTypedHeaders) {
  struct Case {
    uint8_t h0;
    const char* type;
  };
  // 0x40 and 0x80 set just one of the two top header bits. That is enough for the type Active, but
  // the remaining texts stay n/a as for an idle header.
  for (const Case& c : {Case{0x00, "Idle"}, Case{0x40, "Active"}, Case{0x80, "Active"}}) {
    auto block = std::make_shared<BRABlock>();
    block->Header[0] = c.h0;
    Module1.BRABlocks = {block};
    const BraValuePanel shown = Show(0);
    EXPECT_EQ(shown.headerType, c.type);
    EXPECT_EQ(Others(shown), kSixNa);
    EXPECT_TRUE(shown.dataRows.empty());
  }
}

TEST_F(BraValuesTest, WriteBlockOfFourBytes) {
  // 0xCE is 1100 1110 in binary: both top bits set, 0011 for device 3, the write bit, and 0 as bit
  // 8 of the byte count. The second byte supplies the low eight bits, here 4.
  Module1.BRABlocks = {MakeBlock(0xCE, 0x04, {1, 2, 3, 4})};
  // Values a write block must not show are put in first, so the checks below prove that the
  // refresh sets the footer back to None and disables it.
  panel.footerRow = 2;
  panel.footerEnabled = true;
  const BraValuePanel shown = Show(0);
  EXPECT_EQ(shown.headerType, "Active");
  EXPECT_EQ(shown.targetDevice, "3");
  EXPECT_EQ(shown.opcode, "Write");
  EXPECT_EQ(shown.nbrOfBytes, "4");
  EXPECT_EQ(shown.startAddress, "0x1000");
  EXPECT_EQ(shown.headerCRC, ByteText(Module1.BRABlocks[0]->HeaderCRC));
  ASSERT_EQ(shown.dataRows.size(), 1u);
  EXPECT_EQ(shown.dataRows[0][3], "0x04");
  EXPECT_EQ(shown.dataRows[0][4], "");
  EXPECT_EQ(shown.footerRow, 0);
  EXPECT_EQ(kFooterResponseRows[static_cast<size_t>(shown.footerRow)], std::string("None"));
  EXPECT_FALSE(shown.footerEnabled);
  EXPECT_TRUE(shown.corruptDataEnabled);
}

TEST_F(BraValuesTest, ReadBlockOf300Bytes) {
  // 0xCD has the write bit clear and its lowest bit set, so the count is 256 + 0x2C = 256 + 44 =
  // 300. At ten cells a row that makes 30 data rows.
  Module1.BRABlocks = {MakeBlock(0xCD, 0x2C, std::vector<uint8_t>(300, 7))};
  const BraValuePanel shown = Show(0);
  EXPECT_EQ(shown.opcode, "Read");
  EXPECT_EQ(shown.nbrOfBytes, "300");
  EXPECT_EQ(kFooterResponseRows[static_cast<size_t>(shown.footerRow)], std::string("ACK"));
  EXPECT_TRUE(shown.footerEnabled);
  EXPECT_FALSE(shown.corruptDataEnabled);
  EXPECT_EQ(shown.dataCRC, "0x00");  // wrong for the data, never marked on a read
  EXPECT_EQ(shown.dataRows.size(), 30u);
}

TEST_F(BraValuesTest, TextForms) {
  EXPECT_EQ(ByteText(0x0A), "0x0A");
  EXPECT_EQ(ByteText(0x00), "0x00");
  EXPECT_EQ(ByteErrorText(0xA5), "(Err)0xA5");
  EXPECT_EQ(AddressText(0), "0x0");
  EXPECT_EQ(AddressText(0xFFFFFFFF), "0xFFFFFFFF");
  Module1.BRABlocks = {MakeBlock(0xCE, 1, {0x05}, 0)};
  EXPECT_EQ(Show(0).startAddress, "0x0");
  EXPECT_EQ(panel.dataRows[0][0], "0x05");
}

TEST_F(BraValuesTest, DataRows) {
  struct Case {
    size_t bytes, rows, cellsInLast;
  };
  // A row holds ten bytes, so 11 bytes spill one into a second row. A write block without data
  // still gets one row of empty cells, unlike an idle block, which gets none.
  for (const Case& c : {Case{10, 1, 10}, Case{11, 2, 1}, Case{0, 1, 0}}) {
    Module1.BRABlocks = {WriteBlock(std::vector<uint8_t>(c.bytes, 0x11))};
    const BraValuePanel shown = Show(0);
    ASSERT_EQ(shown.dataRows.size(), c.rows) << c.bytes;
    size_t filled = 0;
    for (const std::string& cell : shown.dataRows.back()) filled += cell.empty() ? 0 : 1;
    EXPECT_EQ(filled, c.cellsInLast) << c.bytes;
  }
}

TEST_F(BraValuesTest, CorruptHeaderCRCAndBack) {
  // A header whose correct CRC is 0x5A.
  auto block = WriteBlock({1});
  // Tries low address bytes until the CRC comes out as 0x5A. The value set in the last pass leaves
  // the loop unchecked, so the assertion below decides whether the search succeeded.
  for (int last = 0; last < 256 && GetCRC(block->Header) != 0x5A; ++last)
    block->Header[5] = static_cast<uint8_t>(last);
  block->HeaderCRC = GetCRC(block->Header);
  ASSERT_EQ(block->HeaderCRC, 0x5A);
  Module1.BRABlocks = {block, WriteBlock({2})};
  page.iBlockID = 0;

  EXPECT_TRUE(CorruptHeaderCRC(page, Module1, true));
  // Corrupting inverts the bits of the CRC: 0x5A ^ 0xFF = 0xA5.
  EXPECT_EQ(block->HeaderCRC, 0xA5);
  EXPECT_EQ(Show(0).headerCRC, "(Err)0xA5");
  EXPECT_EQ(page.flgBlocksWereEdited, 1);

  // Block 2 shown, the box cleared: block 2 recomputed, block 1 stays corrupted.
  page.iBlockID = 1;
  const uint8_t second = Module1.BRABlocks[1]->HeaderCRC;
  EXPECT_TRUE(CorruptHeaderCRC(page, Module1, false));
  EXPECT_EQ(Module1.BRABlocks[1]->HeaderCRC, second);
  EXPECT_EQ(Show(0).headerCRC, "(Err)0xA5");

  page.iBlockID = 0;
  EXPECT_TRUE(CorruptHeaderCRC(page, Module1, false));
  EXPECT_EQ(block->HeaderCRC, 0x5A);
  EXPECT_EQ(Show(0).headerCRC, "0x5A");
}

TEST_F(BraValuesTest, CorruptDataCRC) {
  Module1.BRABlocks = {WriteBlock({1, 2, 3})};
  const uint8_t good = Module1.BRABlocks[0]->DataCRC;
  page.iBlockID = 0;
  EXPECT_TRUE(CorruptDataCRC(page, Module1, true));
  EXPECT_EQ(Module1.BRABlocks[0]->DataCRC, good ^ 0xFF);
  EXPECT_EQ(Show(0).dataCRC, ByteErrorText(static_cast<uint8_t>(good ^ 0xFF)));
  EXPECT_TRUE(CorruptDataCRC(page, Module1, false));
  EXPECT_EQ(Show(0).dataCRC, ByteText(good));
}

TEST_F(BraValuesTest, FooterResponse) {
  Module1.BRABlocks = {MakeBlock(0xCC, 1, {9}), std::make_shared<BRABlock>()};
  page.iBlockID = 0;
  // Footer rows and stored responses go in steps of 8: row 1 is 0x08, row 2 is 0x10 and row 3 is
  // 0x18. Row 4 is refused.
  EXPECT_TRUE(SetFooterResponse(page, Module1, 2));  // "NAK"
  EXPECT_EQ(Module1.BRABlocks[0]->FooterResponse, 0x10);
  EXPECT_EQ(page.flgBlocksWereEdited, 1);
  panel.footerRow = 0;
  EXPECT_EQ(Show(0).footerRow, 2);
  EXPECT_FALSE(SetFooterResponse(page, Module1, 4));

  // An idle block shown after a read block leaves the popup enabled; a row
  // chosen then goes into the idle block.
  const BraValuePanel idle = Show(1);
  EXPECT_TRUE(idle.footerEnabled);
  page.iBlockID = 1;
  EXPECT_TRUE(SetFooterResponse(page, Module1, 3));
  EXPECT_EQ(Module1.BRABlocks[1]->FooterResponse, 0x18);
  // Corrupting the header CRC of an idle block inverts it.
  EXPECT_TRUE(CorruptHeaderCRC(page, Module1, true));
  EXPECT_EQ(Module1.BRABlocks[1]->HeaderCRC, 0x00);
}

TEST_F(BraValuesTest, SameValueIsNoEdit) {
  Module1.BRABlocks = {MakeBlock(0xCC, 1, {9})};
  page.iBlockID = 0;
  // The return value says that the request was accepted, not that the block changed: MakeBlock
  // already gave this read block 0x08, which is row 1, so the edit flag stays 0.
  EXPECT_TRUE(SetFooterResponse(page, Module1, 1));     // already ACK
  EXPECT_TRUE(CorruptHeaderCRC(page, Module1, false));  // already correct
  EXPECT_EQ(page.flgBlocksWereEdited, 0);
}

TEST_F(BraValuesTest, NoBlockKeepsWhatWasShownAndAllowsNoEdit) {
  // Before any block: nothing that looks like a block.
  const BraValuePanel blank = Show(0);
  for (const std::string& text : {blank.headerType, blank.targetDevice, blank.opcode, blank.nbrOfBytes,
                                  blank.startAddress, blank.headerCRC, blank.dataCRC}) {
    EXPECT_EQ(text, "");
  }
  EXPECT_TRUE(blank.dataRows.empty());

  // After a read block, an index outside the blocks (or an empty list) only empties the data rows.
  Module1.BRABlocks = {MakeBlock(0xC9, 0x02, {0x11, 0x22}, 0x2000)};
  // The header 0xC9, 0x02 announces 256 + 2 = 258 bytes, but the block holds two. One data row
  // results, so the rows follow the stored bytes and not the count.
  const BraValuePanel read = Show(0);
  ASSERT_EQ(read.dataRows.size(), 1u);
  ASSERT_EQ(read.targetDevice, "2");
  ASSERT_TRUE(read.footerEnabled);
  for (int64_t index : {1, -1}) {
    SCOPED_TRACE(index);
    Show(0);
    BraValuePanel expected = read;
    expected.dataRows.clear();
    const BraValuePanel shown = Show(index);
    EXPECT_EQ(Others(shown), Others(expected));
    EXPECT_EQ(shown.headerType, "Active");
    EXPECT_TRUE(shown.dataRows.empty());
    EXPECT_EQ(shown.footerRow, read.footerRow);
    EXPECT_TRUE(shown.footerEnabled);
    EXPECT_FALSE(shown.corruptDataEnabled);
  }
  Module1.BRABlocks.clear();
  EXPECT_EQ(Others(Show(0)), Others(read));
  page.iBlockID = 0;
  EXPECT_FALSE(CorruptHeaderCRC(page, Module1, true));
  EXPECT_FALSE(CorruptDataCRC(page, Module1, true));
  EXPECT_FALSE(SetFooterResponse(page, Module1, 1));
  EXPECT_EQ(page.flgBlocksWereEdited, 0);
  // A highlight box still sets its flag.
  SetHighlightColours(page);
  EXPECT_TRUE(SetHighlight(page, BraField::kDataCRC, true).bold);
  EXPECT_EQ(page.flgShowDataCRC, 1);
}

TEST_F(BraValuesTest, PageAtCreationAndHighlights) {
  const BraBlockPage created;
  EXPECT_EQ(created.iSet, -1);
  EXPECT_EQ(created.iStream, -1);
  EXPECT_EQ(created.iBlockID, -1);
  EXPECT_EQ(created.strBRATransaction, "");
  EXPECT_TRUE(created.rows.empty());

  SetHighlightColours(page);
  struct Case {
    BraField field;
    uint32_t colour;
    // Points into the fixture's page, so the loop can see which flag SetHighlight changed without
    // going through HighlightFlag.
    const int64_t* flag;
  };
  const Case cases[] = {
      {BraField::kHeaderType, 0x007FFF, &page.flgShowHeaderType},
      {BraField::kTargetDevice, 0xC000FF, &page.flgShowTargetDevice},
      {BraField::kOpcode, 0x007FFF, &page.flgShowBRAOpcode},
      {BraField::kNbrOfBytes, 0xC000FF, &page.flgShowNbrOfBytes},
      {BraField::kStartAddress, 0x007FFF, &page.flgShowStartAddress},
      {BraField::kHeaderCRC, 0xC000FF, &page.flgShowHeaderCRC},
      {BraField::kDataBytes, 0x000000, &page.flgShowDataBytes},
      {BraField::kDataCRC, 0xC000FF, &page.flgShowDataCRC},
      {BraField::kFooterResponse, 0x007FFF, &page.flgShowFooter},
  };
  // The colours must be loaded with SetHighlightColours first; the untouched page still reads 0
  // for them. For the data bytes the colour is 0 both on and off, so bold alone shows the state.
  for (const Case& c : cases) {
    EXPECT_EQ(*HighlightColour(created, c.field), 0u);
    EXPECT_EQ(*HighlightFlag(created, c.field), 0);
    const LabelStyle on = SetHighlight(page, c.field, true);
    EXPECT_TRUE(on.bold);
    EXPECT_EQ(on.colour, c.colour);
    EXPECT_EQ(*c.flag, 1);
    const LabelStyle off = SetHighlight(page, c.field, false);
    EXPECT_FALSE(off.bold);
    EXPECT_EQ(off.colour, 0u);
    EXPECT_EQ(*c.flag, 0);
  }
  // This field has no flag, so a caller has to check for null before using the result.
  EXPECT_EQ(HighlightFlag(page, BraField::kHeaderResponse), nullptr);
  // The block's bytes are not touched by a highlight.
  Module1.BRABlocks = {WriteBlock({1})};
  const BRABlock before = *Module1.BRABlocks[0];
  SetHighlight(page, BraField::kHeaderType, true);
  EXPECT_EQ(Module1.BRABlocks[0]->Header, before.Header);
}

}  // namespace
}  // namespace corvalis
