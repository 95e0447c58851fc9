/*
 * Checks the path from a list of stream messages to built or regenerated blocks.
 * RefreshTransactionList turns messages into rows and selects one, SelectStream resolves the row's
 * stream reference into set, stream and frame size, and RunBraBlockBuild or RegenerateBRAFile then
 * works on that state. The page and Module1 carry the state between calls, so a list refresh comes
 * before the use of the selected row, and a stream selection before a regeneration. Packet and
 * output files lie in scratch folders.
 */
#include "core/generation/bra_block_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bra_block_test_support.h"
#include "core/bra/bra_image.h"
#include "core/generation/bra_block_picture.h"

namespace corvalis {
namespace {

using bra_block_test::BraPageTest;
using bra_block_test::MakeStream;
using bra_block_test::StreamRow;
using bra_block_test::WriteBlock;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;

using BraRowsTest = BraPageTest;

TEST_F(BraRowsTest, TwoTransactionsListedAndTheLastSelected) {
  Messages.AddContent(StreamRow("A0 - Mic", {"BRA: File=C:\\bra\\a.xml"}));
  // The spaces around this path must be gone from both the row's text and its path, or the file
  // would not be found.
  Messages.AddContent(StreamRow("B1 - Amp", {"BRA: File=  C:\\bra\\b.xml  "}));
  page.flgRefreshControls = 1;  // the opening steps
  // The refresh selects the last row and, with the flag set, enables the controls without asking
  // for a build.
  const TransactionSelection selection = RefreshTransactionList(page, Messages);

  ASSERT_EQ(page.rows.size(), 2u);
  EXPECT_EQ(page.rows[0].text, "A0 - Mic && C:\\bra\\a.xml");
  EXPECT_EQ(page.rows[1].text, "B1 - Amp && C:\\bra\\b.xml");
  EXPECT_EQ(page.selectedRow, 1);
  EXPECT_EQ(page.strBRATransaction, "B1 - Amp && C:\\bra\\b.xml");
  EXPECT_TRUE(selection.enableControls);
  EXPECT_FALSE(selection.startBuild);
  const BraTransactionRow* row = SelectedRow(page);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->path, "C:\\bra\\b.xml");
  EXPECT_EQ(row->streamName, "B1");
  // The row holds an index into ChannelContent, here that of the entry added last, so it stays
  // meaningful only while the entries keep their places.
  EXPECT_EQ(row->content, static_cast<int64_t>(Messages.ChannelContent.size()) - 1);

  // Outside the opening steps a selection starts a build.
  page.flgRefreshControls = 0;
  EXPECT_TRUE(SelectTransaction(page, 0).startBuild);
  EXPECT_EQ(page.strBRATransaction, "A0 - Mic && C:\\bra\\a.xml");
}

// A row is listed when the first channel's feed names a BRA file, whatever the case of its
// letters. An empty file name still counts, while a BRA feed on the second channel does not.
TEST_F(BraRowsTest, WhichFeedsMakeATransaction) {
  struct Case {
    std::vector<std::string> feeds;
    bool listed;
  };
  const Case cases[] = {
      {{"bra: file=C:\\p.xml"}, true},
      {{"BRA: File="}, true},
      {{"PRBS"}, false},
      {{}, false},                               // fewer than three values
      {{"PRBS", "BRA: File=C:\\q.xml"}, false},  // BRA on the second channel only
      {{"File: /lib/library/x.wav"}, false},     // "bra" inside a path
      {{"Sine: 1.000000kHz; -10dBFs"}, false},
  };
  for (const Case& c : cases) {
    MessagesModule messages;
    messages.AddContent(StreamRow("A0 - Mic", c.feeds));
    EXPECT_EQ(TransactionRows(messages).size(), c.listed ? 1u : 0u) << (c.feeds.empty() ? "" : c.feeds[0]);
  }
}

// The text joins name and path with " && ", which the name itself may contain. Path and stream
// name are therefore kept as separate fields and cannot be recovered by splitting the text. The
// name "A12" also shows that the stream number may have more than one digit.
TEST_F(BraRowsTest, RowKeepsItsReferenceAndPathAsData) {
  MessagesModule messages;
  messages.AddContent(StreamRow("A12 - Far", {"BRA: File=C:\\far.xml"}));
  messages.AddContent(StreamRow("A0 - Rock && Roll", {"BRA: File=C:\\r.xml"}));
  const std::vector<BraTransactionRow> rows = TransactionRows(messages);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].streamName, "A12");
  EXPECT_EQ(rows[1].text, "A0 - Rock && Roll && C:\\r.xml");
  EXPECT_EQ(rows[1].path, "C:\\r.xml");
  EXPECT_EQ(rows[1].streamName, "A0");

  // Stream 12 of set A is the one selected.
  std::vector<std::shared_ptr<Stream>> streams;
  // Thirteen streams give the indexes 0 to 12, so "A12" resolves only if both digits are read;
  // taking the first alone would select stream 1.
  for (int k = 0; k < 13; ++k) streams.push_back(MakeStream(96 + k, 4));
  Library(0, 0, 0, streams);
  EXPECT_EQ(SelectStream(page, Module1, rows[0].streamDefinition).selection, StreamSelection::kSelected);
  EXPECT_EQ(page.iSet, 0);
  EXPECT_EQ(page.iStream, 12);
}

TEST_F(BraRowsTest, EmptyListSelectsNothing) {
  // A leftover row that matches no message. The refresh must drop it along with its selection, or
  // later steps would work on a transaction that is gone.
  page.rows.push_back(BraTransactionRow{"old", "A0", "A0", "x", 2});
  const TransactionSelection selection = RefreshTransactionList(page, Messages);
  EXPECT_TRUE(page.rows.empty());
  EXPECT_EQ(page.selectedRow, -1);
  EXPECT_EQ(page.strBRATransaction, "");
  EXPECT_FALSE(selection.enableControls);
  EXPECT_FALSE(selection.startBuild);
  EXPECT_EQ(SelectedRow(page), nullptr);
}

// A reference has three outcomes. A known stream is selected; an empty reference or "none" clears
// set and stream to -1; one that names no existing stream, or has a lowercase set letter, leaves
// everything as it was.
TEST_F(BraRowsTest, SelectStreamTable) {
  Library(0, 0, 0, {MakeStream(64, 20)});                                     // A: 48 x 2
  Library(1, 0, 0, {MakeStream(0, 4)});                                       // B: interval 0
  Library(2, 0, 9, {MakeStream(64, 4), MakeStream(8, 1), MakeStream(8, 1)});  // C: no columns
  struct Case {
    const char* reference;
    StreamSelection selection;
    // Descriptors are frames times slots per frame: interval 64 in a frame of 96 gives 2 * 96 =
    // 192. Interval 0 counts as one frame, and a frame without columns has 0 descriptors.
    int64_t set, stream, frames, descriptors;
  };
  const Case cases[] = {
      {"A0 - Mic", StreamSelection::kSelected, 0, 0, 2, 192},
      {"C3 - Gone", StreamSelection::kUnchanged, 7, 7, 9, 0},
      {"E0 - Nowhere", StreamSelection::kUnchanged, 7, 7, 9, 0},
      {"a0 - lower", StreamSelection::kUnchanged, 7, 7, 9, 0},
      {"B0 - Zero", StreamSelection::kSelected, 1, 0, 1, 96},
      {"C2 - Narrow", StreamSelection::kSelected, 2, 2, 1, 0},
      {"", StreamSelection::kNone, -1, -1, 9, 0},
      {"none", StreamSelection::kNone, -1, -1, 9, 0},
  };
  for (const Case& c : cases) {
    // 7 and 9 are values that no case produces by a selection, so finding them afterwards proves
    // that nothing was written.
    page.iSet = page.iStream = 7;
    Module1.iMaxNbFrames = 9;
    Module1.iFrameBits = {1, 2, 3};
    const SelectStreamResult result = SelectStream(page, Module1, c.reference);
    EXPECT_EQ(result.selection, c.selection) << c.reference;
    EXPECT_EQ(page.iSet, c.set) << c.reference;
    EXPECT_EQ(page.iStream, c.stream) << c.reference;
    EXPECT_EQ(Module1.iMaxNbFrames, c.frames) << c.reference;
    EXPECT_EQ(result.descriptors, c.descriptors) << c.reference;
    // Nothing is stored by the period; an unchanged selection keeps all.
    EXPECT_EQ(Module1.iFrameBits.size(), c.selection == StreamSelection::kSelected ? 0u : 3u) << c.reference;
  }
  // The table ended on other references, so A0 is selected again before its frame size is read.
  SelectStream(page, Module1, "A0 - Mic");
  EXPECT_EQ(Module1.iFrameRows, 48);
  EXPECT_EQ(Module1.iFrameCols, 2);
}

TEST_F(BraRowsTest, BuildStepsWithAndWithoutThePacketFile) {
  ScratchFolder folder;
  Library(0, 0, 0, {MakeStream(96, 96)});
  const std::string packets = (folder / "p.xml").string();
  test_support::WriteFileBytes(
      folder / "p.xml",
      "<BRA START=\"0x20\" SID=\"3\" NB=\"2\" CMD=\"Write\">\n<VALUELIST>\n0x11\n0x22\n"
      "</VALUELIST>\n</BRA>\n");
  Messages.AddContent(StreamRow("A0 - Mic", {"BRA: File=" + packets}));
  // This selects the only row, which the builds below dereference.
  RefreshTransactionList(page, Messages);

  std::vector<std::string> keys;
  int pauses = 0;
  // Records the keys alone, because this test is about the order of the steps and not what each
  // one carries.
  const auto post = [&](const std::string& key, const std::any&) { keys.push_back(key); };
  // Set beforehand so that the build can be seen to clear it: new blocks replace the edited ones.
  page.flgBlocksWereEdited = 1;
  RunBraBlockBuild(page, Module1, Messages, *SelectedRow(page), post, [&] { ++pauses; });
  EXPECT_EQ(keys, (std::vector<std::string>{"StartProcess", "DrawFrame", "LoadPackets", "BuildBlocks",
                                            "EndProcess"}));
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(page.iBlockID, 0);
  EXPECT_EQ(page.iSet, 0);
  ASSERT_EQ(Module1.BRABlocks.size(), 1u);
  EXPECT_EQ(Module1.BRABlocks[0]->DataBytes, (std::vector<uint8_t>{0x11, 0x22}));
  EXPECT_EQ(page.flgBlocksWereEdited, 0);

  // A missing packet file: no "LoadPackets", the blocks cut from the packets held.
  keys.clear();
  // A copy, so the page's own row keeps the path that exists.
  BraTransactionRow missing = *SelectedRow(page);
  missing.path = (folder / "none.xml").string();
  // The pause callback is left out, which the call permits.
  RunBraBlockBuild(page, Module1, Messages, missing, post);
  EXPECT_EQ(keys, (std::vector<std::string>{"StartProcess", "DrawFrame", "BuildBlocks", "EndProcess"}));
  // The packets from the first build are still held, so a failed load cuts the same single block
  // again instead of leaving none.
  EXPECT_EQ(Module1.BRABlocks.size(), 1u);
}

// The block index counts from 0 and the text from 1. With no blocks it still reads "Block 1 / 0".
TEST_F(BraRowsTest, BlockCounter) {
  EXPECT_EQ(BlockCounterText(2, 12), "Block 3 / 12");
  EXPECT_EQ(BlockCounterText(11, 12), "Block 12 / 12");
  EXPECT_EQ(BlockCounterText(0, 0), "Block 1 / 0");
}

TEST_F(BraRowsTest, RegenerateWritesTheEditedBlocksOverThePattern) {
  ScratchFolder folder;
  Library(0, 0, 0, {MakeStream(64, 20)});  // two pattern frames
  Messages.AddContent(StreamRow("A0 - Mic", {"BRA: File=" + (folder / "Init.XML").string()}));
  RefreshTransactionList(page, Messages);
  SelectStream(page, Module1, SelectedRow(page)->streamDefinition);
  // Three blocks over two pattern frames, so the third must use frame 0 again.
  Module1.BRABlocks = {WriteBlock({1, 2}), WriteBlock({3}), WriteBlock({4, 5})};
  Module1.BRABlocks[1]->HeaderCRC ^= 0xFF;  // a test edit
  page.flgBlocksWereEdited = 1;

  const RegenerateResult written = RegenerateBRAFile(page, Module1);
  ASSERT_EQ(written.result, FileResult::kOk);
  // The output lies beside the packet file, named after its stem and the stream: "Init" and "A0"
  // give "Init-A0.bra". Two streams fed by one packet file thus get separate outputs.
  EXPECT_EQ(written.file, folder / "Init-A0.bra");
  EXPECT_EQ(page.flgBlocksWereEdited, 0);

  // The same image as the engine writes over the whole period's pattern.
  Module1Module reference = Module1;
  // The reference needs all 192 slots of the two-frame period, while SelectStream stores none of
  // them in Module1.
  reference.iFrameBits.assign(192, 0);
  Module1.Streams[0]->DataStream[0]->BuildChannel(reference.iFrameBits, 2, 96);
  std::string image;
  ASSERT_EQ(BuildBRAImage(reference, image), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(written.file), image);
}

TEST_F(BraRowsTest, RegenerateNeedsARowAndKeepsTheFlagOnFailure) {
  page.flgBlocksWereEdited = 1;
  // Without a selected row there is no path to derive the output from, which is reported as a file
  // not found.
  EXPECT_EQ(RegenerateBRAFile(page, Module1).result, FileResult::kFileNotFound);
  Library(0, 0, 0, {MakeStream(96, 96)});
  Messages.AddContent(StreamRow("A0 - Mic", {"BRA: File=/nonexistent-folder-x/p.xml"}));
  RefreshTransactionList(page, Messages);
  SelectStream(page, Module1, "A0 - Mic");
  Module1.BRABlocks = {WriteBlock({1})};
  EXPECT_NE(RegenerateBRAFile(page, Module1).result, FileResult::kOk);
  // The flag is cleared only by a successful write, so after a failure the blocks still count as
  // edited.
  EXPECT_EQ(page.flgBlocksWereEdited, 1);
}

}  // namespace
}  // namespace corvalis
