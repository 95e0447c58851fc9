/*
 * Checks the texts and selections behind the BRA tab without any window: stream rows, category
 * rows, the block browser, decoded block fields and scroll steps. Each test builds a small capture
 * or stream by hand, calls the function under test and compares the exact strings and indices. The
 * tests follow the order in which a user works: a chosen row becomes a slave, port and stream
 * selection, a category becomes a list of block indices, and a scroll position in that list leads
 * to one decoded block. Displayed counts start at 1, while indices and positions start at 0.
 */
#include "core/capture/bra_tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bra_block_support.h"
#include "core/capture/bra_capture.h"
#include "core/model/module1.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

using bra_test::Write;

TEST(BraTabRows, SelectorRowsNameSlaveIdAndStreamAndParseBack) {
  ZelCapture capture;
  // Appends a device to the capture; each pair in ports is a port number and how many empty
  // streams that port gets, in the given order.
  auto slave = [&](uint8_t address, std::array<uint8_t, 6> id, std::vector<std::pair<uint8_t, size_t>> ports) {
    auto d = std::make_shared<Device>();
    d->Address = address;
    d->SCP_DevID_0 = id[0], d->SCP_DevID_1 = id[1], d->SCP_DevID_2 = id[2];
    d->SCP_DevID_3 = id[3], d->SCP_DevID_4 = id[4], d->SCP_DevID_5 = id[5];
    for (auto [number, streams] : ports) {
      auto p = std::make_shared<DataPort>();
      p->Number = number;
      for (size_t k = 0; k < streams; ++k) p->Streams.push_back(std::make_shared<Stream>());
      d->Ports.push_back(p);
    }
    capture.CapturedDevices.push_back(d);
  };
  // Slave 0 has no ports and slave 7 has a port without streams, so neither yields a row.
  slave(0, {}, {});
  // Port number 1 stands before port number 0 here, and its stream gets no row: both rows of slave
  // 4 come from the port numbered 0.
  slave(4, {0x01, 0x02, 0xAB, 0x00, 0x0F, 0xFF}, {{1, 1}, {0, 2}});
  slave(11, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, {{0, 1}});
  slave(7, {}, {{0, 0}});
  const std::vector<Dp0Row> rows = DP0ListRows(capture);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Text, "Slave 4 (Ea=0x0102AB000FFF), Stream 0");
  EXPECT_EQ(rows[1].Text, "Slave 4 (Ea=0x0102AB000FFF), Stream 1");
  EXPECT_EQ(rows[2].Text, "Slave 11 (Ea=0x102030405060), Stream 0");
  // Port is the position in the device's port list, not the port number: the port numbered 0 sits
  // at position 1.
  EXPECT_EQ(rows[1].Port, 1);
  EXPECT_EQ(rows[1].StreamIndex, 1);

  // The row text alone must lead back to the same slave, port and stream, because the text is what
  // the lookup receives.
  for (const Dp0Row& row : rows) {
    const auto selection = ResolveDP0Row(capture, row.Text);
    ASSERT_TRUE(selection) << row.Text;
    EXPECT_EQ(selection->iBraSlaveID, row.Slave);
    EXPECT_EQ(selection->iBraPortID, row.Port);
    EXPECT_EQ(selection->iBraStreamID, row.StreamIndex);
  }
  // In order: no text, a slave that isn't in the capture, a stream past the two that exist, and
  // two texts cut off before the stream part.
  const std::string none[] = {"", "Slave 9 (Ea=0x000000000000), Stream 0", "Slave 4 (Ea=0x0102AB000FFF), Stream 5",
                              "Slave 4 (Ea=0x0102AB000FFF)", "Slave 4"};
  for (const auto& text : none) EXPECT_FALSE(ResolveDP0Row(capture, text)) << text;
  // Extra blanks are accepted, and the stream number is narrowed to a signed byte, so 130 comes
  // back as -126.
  EXPECT_EQ(ParseDP0Row(" Slave  12 (x), Stream 130")->StreamIndex, static_cast<int8_t>(130));
}

TEST(BraTabRows, CategoryRowsAndTheirKeys) {
  struct Case {
    size_t blocks;
    std::vector<uint32_t> idle, write, read, writeBad, readBad;
    std::vector<std::string> rows;
  };
  // The "All" row appears even at zero, while the other rows appear only when their list has
  // entries. In the third case block 6 counts under both Write and bad Write, so 5 + 3 + 2 already
  // make up the 10 blocks.
  const Case cases[] = {
      {0, {}, {}, {}, {}, {}, {"All (0)"}},
      {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, {}, {}, {"All (10)", "Idle (10)"}},
      {10, {0, 1, 2, 3, 4}, {5, 6, 7}, {8, 9}, {6}, {},
       {"All (10)", "Idle (5)", "Active, Write (3)", "Active, Read (2)", "Active, bad Write (1)"}},
      {2, {}, {0}, {1}, {}, {1}, {"All (2)", "Active, Write (1)", "Active, Read (1)", "Active, bad Read (1)"}},
  };
  for (const Case& c : cases) {
    Stream s;
    // Only the number of stored blocks matters here; the categories come from the index lists set
    // next, not from block contents.
    s.CapturedBRABlocks = bra_test::Store(std::vector<BRABlock>(c.blocks));
    s.BRAIdle = c.idle, s.BRAWrite = c.write, s.BRARead = c.read, s.BRAWriteBad = c.writeBad, s.BRAReadBad = c.readBad;
    const std::vector<std::string> rows = BRAStatsRows(s);
    EXPECT_EQ(rows, c.rows);
  }
  // The count in brackets is optional and case is ignored, but the name must be complete: "Write"
  // without "Active, " is no category. The value -1 stands for an empty result.
  const std::pair<std::string, int> keys[] = {
      {"All (3)", 0},          {"Idle (2)", 1},          {"Active, Write (3)", 2},     {"Active, Read (1)", 3},
      {"Active, bad Write (1)", 4}, {"Active, bad Read (4)", 5}, {"aCTIVE, bAD wRITE (1)", 4}, {"idle", 1},
      {"Write", -1},           {"Bad Read", -1},         {"", -1},
  };
  for (const auto& [text, code] : keys) {
    const auto got = BraCategoryOfRow(text);
    EXPECT_EQ(got ? int{*got} : -1, code) << text;
  }
}

TEST(BraTabBrowser, RangeCounterAndFirstBlock) {
  Stream s;
  std::vector<BRABlock> blocks(37);
  // Each block gets a frame of its own, 100 plus its index, so the frame in a text proves which
  // block was shown.
  for (size_t k = 0; k < blocks.size(); ++k) blocks[k].Frame = static_cast<int64_t>(100 + k);
  s.CapturedBRABlocks = bra_test::Store(blocks);
  s.BRAWrite = {3, 8, 12};
  s.BRAWriteBad = {8};
  const BraBrowse all = PopBRAStatsChange(s, kBraAll);
  // Maximum is the highest scroll position, one less than the number of blocks in the category: 37
  // blocks give 36.
  EXPECT_EQ(all.Maximum, 36);
  EXPECT_EQ(all.L_BlockCnt, "1/37");
  EXPECT_EQ(all.BlockIndex, 0u);
  EXPECT_TRUE(all.Enabled);
  const BraBrowse write = PopBRAStatsChange(s, kBraWrite);
  EXPECT_EQ(write.Maximum, 2);
  // The first block shown is the first entry of the category's list, so Write starts at block 3
  // and not at block 0.
  EXPECT_EQ(write.BlockIndex, 3u);
  const BraBrowse bad = PopBRAStatsChange(s, kBraWriteBad);
  EXPECT_EQ(bad.iBraShow, kBraWriteBad);
  EXPECT_EQ(bad.Maximum, 0);
  EXPECT_EQ(bad.L_BlockCnt, "1/1");
  // Position 0 of the bad writes is block 8, shown as "Block 9" with frame 100 + 8 = 108.
  ASSERT_EQ(bad.BlockIndex, 8u);
  EXPECT_EQ(ShowBRABlock(BraBlockAt(s, 8), 8).L_FrameID, "Block 9 in frame 108");
  // A category without blocks shows none.
  const BraBrowse empty = PopBRAStatsChange(Stream{}, kBraAll);
  EXPECT_FALSE(empty.Enabled);
  EXPECT_EQ(empty.L_BlockCnt, "0/0");
  EXPECT_FALSE(empty.BlockIndex);
  // A stream that has blocks still shows none for a category whose own list is empty.
  EXPECT_FALSE(PopBRAStatsChange(s, kBraReadBad).BlockIndex);
}

TEST(BraTabDecoding, FieldTextsFlagsCrcsAndDataRows) {
  BRABlock b = bra_test::Block(0xC6, 0x1000, {0x5A});
  BraBlockTexts t = ShowBRABlock(b, 0);
  EXPECT_EQ(t.L_FrameID, "Block 1 in frame 0");
  EXPECT_EQ(t.L_HeaderType, "Header Type : Active");
  EXPECT_EQ(t.Fields.L_TargetDevice, "Target Device : 1");
  EXPECT_EQ(t.Fields.L_OpCode, "BRA OpCode : Write");
  EXPECT_EQ(t.Fields.L_NbrOfBytes, "Number of bytes : 1");
  EXPECT_EQ(t.Fields.L_StartAddress, "Start Address : 0x1000");
  EXPECT_EQ(t.Fields.L_HeaderCRC, "Header CRC : 0x" + Module1Module::CHex(b.HeaderCRC));
  EXPECT_EQ(t.Fields.L_HeaderResponse, "Header Response : 0x08 (ACK)");
  ASSERT_EQ(t.DataRows.size(), 1u);
  EXPECT_EQ(t.DataRows[0][0], "0x5A");
  // A data row has eight cells, and those past the last byte stay empty.
  EXPECT_EQ(t.DataRows[0][1], "");

  // The length has nine bits, the top one in header byte 0: 0xC1 gives 256 and 0xFF gives 255,
  // together 511.
  b.Header = {0xC1, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(ShowBRABlock(b, 0).Fields.L_NbrOfBytes, "Number of bytes : 511");
  EXPECT_EQ(ShowBRABlock(b, 0).Fields.L_StartAddress, "Start Address : 0x0");
  EXPECT_EQ(ShowBRABlock(b, 0).Fields.L_OpCode, "BRA OpCode : Read");

  // Bits 0x08, 0x10 and 0x20 each add a name, joined with " + ". Other bits are ignored, so 0x81
  // gives the same single blank as 0x00.
  const std::pair<uint8_t, std::string> header[] = {{0x00, " "}, {0x08, " (ACK)"}, {0x10, " (NAK)"},
                                                    {0x18, " (ACK + NAK)"}, {0x38, " (ACK + NAK + NotReady)"},
                                                    {0x28, " (ACK + NotReady)"}, {0x30, " (NAK + NotReady)"},
                                                    {0x20, " (NotReady)"}, {0x81, " "}};
  for (const auto& [response, flags] : header) EXPECT_EQ(BraResponseFlags(response, false), flags) << int{response};
  // With true, the setting for a footer response, bit 0x20 reads Result instead of NotReady.
  EXPECT_EQ(BraResponseFlags(0x28, true), " (ACK + Result)");
  EXPECT_EQ(BraResponseFlags(0x38, true), " (ACK + NAK + Result)");
  b = bra_test::Block(0xC6, 0x1000, {});
  b.HeaderResponse = 0x00;
  b.FooterResponse = 0x28;
  t = ShowBRABlock(b, 4);
  EXPECT_EQ(t.Fields.L_HeaderResponse, "Header Response : 0x00 ");
  EXPECT_EQ(t.Fields.L_FooterResponse, "Footer Response : 0x28 (ACK + Result)");
  EXPECT_EQ(t.Fields.L_DataCRC, "Data CRC : 0xFF");  // no data: CRC 0xFF, no error
  // A block without data still gets one row, with eight empty cells.
  ASSERT_EQ(t.DataRows.size(), 1u);
  EXPECT_EQ(t.DataRows[0], (std::array<std::string, 8>{}));

  // One flipped header bit: the suffix names the recomputed CRC.
  BRABlock flipped = bra_test::Block(0xC6, 0x1000, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  const uint8_t stored = flipped.HeaderCRC;
  // The flip comes after the helper has stored the CRC, so the stored value no longer fits the
  // header.
  flipped.Header[5] ^= 1;
  t = ShowBRABlock(flipped, 0);
  EXPECT_EQ(t.Fields.L_HeaderCRC, "Header CRC : 0x" + Module1Module::CHex(stored) + " (Error: should be 0x" +
                                      Module1Module::CHex(GetCRC(flipped.Header)) + ")");
  // Nine bytes fill one row of eight and put the ninth, 0x09, in the first cell of a second row.
  ASSERT_EQ(t.DataRows.size(), 2u);
  EXPECT_EQ(t.DataRows[1][0], "0x09");
  EXPECT_EQ(t.DataRows[1][1], "");

  // The headers decoded above have both top bits set. With one or none of them the fields read n/a
  // and there are no data rows, and only 0x00 is called Idle.
  for (uint8_t byte0 : {0x00, 0x40, 0x80}) {
    BRABlock other = b;
    other.Header[0] = byte0;
    t = ShowBRABlock(other, 0);
    EXPECT_EQ(t.L_HeaderType, byte0 == 0 ? "Header Type : Idle" : "Header Type : Active");
    EXPECT_EQ(t.Fields.L_HeaderCRC, "Header CRC n/a");
    EXPECT_EQ(t.Fields.L_OpCode, "BRA OpCode : n/a");
    EXPECT_TRUE(t.DataRows.empty());
  }
  const BraClearedTexts cleared = ClearBRAControls();
  // The cleared counter reads "0/1", unlike the "0/0" of an empty category.
  EXPECT_EQ(cleared.L_BlockCnt, "0/1");
  EXPECT_EQ(cleared.L_FrameID, "");
  EXPECT_EQ(cleared.Fields.L_StartAddress, "Start Address : n/a");
  EXPECT_EQ(cleared.Fields.L_HeaderCRC, "Header CRC n/a");
}

TEST(BraTabScroll, StepShowsTheBlockOfThePositionAndItsFrame) {
  std::vector<BRABlock> blocks(17);
  // Block 4 gets frame 120, out of line with its index, so the step's frame must come from the
  // block and not from the position.
  for (size_t k = 0; k < blocks.size(); ++k) blocks[k].Frame = static_cast<int64_t>(k == 4 ? 120 : k);
  auto capture = bra_test::Capture(3, 0, {blocks});
  Stream& s = *capture->CapturedDevices[0]->Ports[0]->Streams[0];
  s.BRARead = {2, 7, 9};
  // A default selection names no stream, so the step returns nothing.
  EXPECT_FALSE(ScrollBarBlockCntStep(*capture, BraSelection{}, kBraAll, 0));
  const BraSelection chosen{0, 0, 0};
  auto step = ScrollBarBlockCntStep(*capture, chosen, kBraAll, 4);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->L_BlockCnt, "5/17");
  EXPECT_EQ(step->Block.L_FrameID, "Block 5 in frame 120");
  EXPECT_EQ(step->iFrameID, 120u);
  // The position counts within the category's list: position 1 of {2, 7, 9} is block 7, shown as
  // "Block 8" with the counter at 2/3.
  step = ScrollBarBlockCntStep(*capture, chosen, kBraRead, 1);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->L_BlockCnt, "2/3");
  EXPECT_EQ(step->BlockIndex, 7u);
  EXPECT_EQ(step->Block.L_FrameID, "Block 8 in frame 7");
  // Positions and indices that name no block change nothing.
  EXPECT_FALSE(ScrollBarBlockCntStep(*capture, chosen, kBraRead, 3));
  EXPECT_FALSE(ScrollBarBlockCntStep(*capture, chosen, kBraAll, -1));
  EXPECT_FALSE(ScrollBarBlockCntStep(*capture, chosen, 6, 0));
  EXPECT_FALSE(ScrollBarBlockCntStep(*capture, BraSelection{0, 0, 1}, kBraAll, 0));
  EXPECT_FALSE(ScrollBarBlockCntStep(*capture, BraSelection{2, 0, 0}, kBraAll, 0));
}

}  // namespace
}  // namespace corvalis
