/*
 * Fixes what a parser state holds at three moments: when new, after FillParserTables, and after
 * StartLoad puts another capture in place. StartLoad swaps state.Capture and resets the fields
 * tied to the old capture, while the file name, selections, options and tables stay. Counts and
 * shapes live in the capture itself, so a new one begins at zero. LoadOptions then copies the
 * window's options out of the state for a load.
 */
#include "core/capture/parser_state.h"

#include <gtest/gtest.h>

#include "command_walk_support.h"

namespace corvalis {
namespace {

using test_walk::Ping;
using test_walk::Read;
using test_walk::Walked;
using test_walk::Write;

TEST(ZelParserStateTest, NewStateHoldsTheDefaults) {
  const ZelParserState state;
  ASSERT_NE(state.Capture, nullptr);
  EXPECT_EQ(state.Capture->Frames.CompleteCount(), 0u);
  EXPECT_TRUE(state.Capture->CapturedDevices.empty());
  EXPECT_TRUE(state.TargetZelFile.empty());
  EXPECT_EQ(state.flgFileDecoded, 0);
  // The non-zero defaults.
  EXPECT_EQ(state.iFullSelected, -1);
  // All bits set, so the expected start value differs from a control word of zero.
  EXPECT_EQ(state.iCWOld, 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(state.iShowRowOld, -1);
  EXPECT_EQ(state.iShowColOld, -1);
  for (int8_t selection : {state.iBraSlaveID, state.iBraPortID, state.iBraStreamID, state.iAxSlaveID,
                           state.iAxPortID, state.iAxStreamID})
    EXPECT_EQ(selection, -1);
  EXPECT_EQ(state.iRegSlaveID, 0);
  // Options and companion flags off; the tables are empty until the window opens.
  for (int64_t flag : {state.flgCheckParity, state.flgCheckDynSync, state.flgExtractCW, state.flgShowDataStream,
                       state.flgShowGPI, state.flgShowBlockInFrame})
    EXPECT_EQ(flag, 0);
  EXPECT_EQ(state.RootFrequency, std::vector<uint32_t>(11, 0));
  EXPECT_EQ(state.DynamicSync, std::vector<uint8_t>(15, 0));
  // Null until FillParserTables creates the stream.
  EXPECT_EQ(state.dumManualStream, nullptr);
  EXPECT_EQ(state.iBitUsage.size(), 2u);
  EXPECT_EQ(state.iBitOwner[1][1].size(), 2u);
  EXPECT_TRUE(state.ManufacturerID.empty());
}

TEST(ZelParserStateTest, OpeningFillsTheTables) {
  ZelParserState state;
  FillParserTables(state);
  EXPECT_EQ(state.RootFrequency, (std::vector<uint32_t>{24576000, 22579200, 19200000, 15360000, 16384000, 16400000,
                                                        20000000, 24000000, 25000000, 26000000, 27000000}));
  // The values 1 to 15 occur once each. The comparison covers their order as well as their
  // presence.
  EXPECT_EQ(state.DynamicSync, (std::vector<uint8_t>{15, 14, 12, 8, 1, 2, 4, 9, 3, 6, 13, 10, 5, 11, 7}));
  ASSERT_NE(state.dumManualStream, nullptr);
}

TEST(ZelParserStateTest, SecondLoadStartsFromZeroAndKeepsTheWindowsChoices) {
  ZelParserState state;
  // Filling the tables first gives dumManualStream an object whose identity can be compared after
  // the second load.
  FillParserTables(state);
  // A first capture: reads, a write, an alerting PING (slave 3 status 2), two shapes.
  std::vector<test_zel::ZelFrame> frames = test_walk::Frames(
      {Read(0, 0x50, 1), Write(1, 0x20, 5), Ping(uint32_t{2} << 6), Write(1, 0x20, 5, test_walk::kNak)});
  // The same read in a 64 by 4 frame adds the second shape that the check on iShapes expects.
  frames.push_back(test_walk::Frame(Read(1, 0x20, 5), 64, 4));
  StartLoad(state, std::shared_ptr<ZelCapture>(Walked(frames)));
  // The reference relies on the capture that state.Capture holds now. Read it before the second
  // StartLoad, which replaces that pointer.
  const ZelCapture& first = *state.Capture;
  // These are assertions because the zeros expected after the second load would prove nothing if
  // the first capture had counted nothing.
  ASSERT_GT(first.iNbrOfRead, 0);
  ASSERT_GT(first.iNbrOfWrite, 0);
  ASSERT_EQ(first.iShapes.size(), 2u);
  ASSERT_FALSE(first.iAlertID.empty());
  // The PING word gives each slave two bits, so slave 3 starts at bit 6 and 2 << 6 is its status
  // 2.
  ASSERT_GT(first.iNbrOfSlaveAlert[3], 0);

  // What the window did with it meanwhile.
  state.TargetZelFile = "second.zel";
  // The five fields from here to iCWOld belong to the old capture, and StartLoad must reset them.
  // They get values other than their defaults so that a reset shows.
  state.iFilteredID = {0, 1, 2};
  state.iSearchResults = {2};
  state.flgFileDecoded = 1;
  state.iLastUsedFrame = 5;
  state.iCWOld = 0x1234;
  // From here on the fields are the user's choices and must survive. The default here is 0, so a 1
  // afterwards can't come from a reset.
  state.iRegSlaveID = 1;
  state.iAxSlaveID = 0;
  state.iAxPortID = 2;
  state.iAxStreamID = 1;
  state.iBraShow = 3;
  state.flgCheckParity = 1;
  state.flgExtractCW = 1;
  state.flgShowBlockInFrame = 1;
  state.iShowFrameID = 7;
  state.iShowChannelID = -1;
  state.iFrameID = 4;
  state.iFullSelected = 4;
  const std::shared_ptr<Stream> manual = state.dumManualStream;

  // The second load: a capture with one plain PING.
  auto second = std::make_shared<ZelCapture>();
  // The capture is still empty at this point. StartLoad prepares the state, and the file is read
  // and analysed into the same object afterwards.
  StartLoad(state, second);
  EXPECT_EQ(state.Capture, second);
  EXPECT_TRUE(state.iFilteredID.empty());
  EXPECT_TRUE(state.iSearchResults.empty());
  EXPECT_EQ(state.flgFileDecoded, 0);
  EXPECT_EQ(state.iLastUsedFrame, 0);
  EXPECT_EQ(state.iCWOld, 0xFFFFFFFFFFFFFFFFu);
  // The frames must be loaded before AnalyzeCmd, which takes its counts from them.
  FileLoadZelRev2(*second, MappedFile::FromBytes(test_zel::WriteZel(test_walk::Frames({Ping()}))));
  ASSERT_TRUE(AnalyzeCmd(*second).empty());
  EXPECT_EQ(second->iNbrOfRead, 0);
  EXPECT_EQ(second->iNbrOfWrite, 0);
  EXPECT_EQ(second->iNbrOfWriteNak, 0);
  EXPECT_EQ(second->iNbrOfPing, 1);
  EXPECT_EQ(second->iShapes.size(), 1u);
  EXPECT_TRUE(second->iAlertID.empty());
  // Thirteen zeros, so the alert of slave 3 in the first capture has not leaked into this one.
  EXPECT_EQ(second->iNbrOfSlaveAlert, std::vector<int64_t>(13, 0));

  // Kept: the file, selections, options, highlight and frame-view fields and the tables.
  EXPECT_EQ(state.TargetZelFile, "second.zel");
  EXPECT_EQ(state.iRegSlaveID, 1);
  EXPECT_EQ(state.iAxSlaveID, 0);
  EXPECT_EQ(state.iAxPortID, 2);
  EXPECT_EQ(state.iAxStreamID, 1);
  EXPECT_EQ(state.iBraShow, 3);
  EXPECT_EQ(state.flgCheckParity, 1);
  EXPECT_EQ(state.flgExtractCW, 1);
  EXPECT_EQ(state.flgShowBlockInFrame, 1);
  EXPECT_EQ(state.iShowFrameID, 7);
  EXPECT_EQ(state.iShowChannelID, -1);
  EXPECT_EQ(state.iFrameID, 4u);
  EXPECT_EQ(state.iFullSelected, 4);
  // Compares pointers: the load must keep the same stream object, not build an equal one.
  EXPECT_EQ(state.dumManualStream, manual);
  EXPECT_EQ(state.DynamicSync[0], 15);
}

TEST(ZelParserStateTest, ALoadTakesTheOptionsOfTheWindow) {
  ZelParserState state;
  state.flgCheckDynSync = 1;
  state.flgExtractCW = 1;
  const ParserOptions options = LoadOptions(state);
  EXPECT_EQ(options.flgCheckParity, 0);
  EXPECT_EQ(options.flgCheckDynSync, 1);
  EXPECT_EQ(options.flgExtractCW, 1);
  EXPECT_EQ(options.iFrameLimit, 100000000u);
  state.iFrameLimit = 7;
  // LoadOptions reads the state when called, so a changed limit shows in the next call.
  EXPECT_EQ(LoadOptions(state).iFrameLimit, 7u);
}

}  // namespace
}  // namespace corvalis
