/*
 * Checks the logic behind the command list: the text and colour of its cells, the choice of frames
 * for the filtered list, the scrolling of the full list and the load progress values. Captures are
 * built in memory and read through views, which decide how many frames are visible and whether
 * analysis marks show. The filter compares each command word with the one before it and carries
 * its state between calls, so a growing capture can be examined in batches. Expected values are
 * mostly written out in tables, while the parameter text is compared with a second routine that
 * builds the same text.
 */
#include "core/capture/command_list_rows.h"

#include <gtest/gtest.h>

#include "command_walk_support.h"
#include "core/model/text.h"

namespace corvalis {
namespace {

using test_walk::kAck;
using test_walk::kNak;
using test_walk::kPreq;
using test_walk::Loaded;
using test_walk::Ping;
using test_walk::Read;
using test_walk::Write;
using test_zel::ZelFrame;

ZelFrame WithGpi(uint64_t cmd, uint8_t gpi) {
  ZelFrame frame = test_walk::Frame(cmd);
  frame.GPI = gpi;
  return frame;
}

// Code 1 in the bits from 44 up is a reserved command; the other two values must come back as
// Reserved1, padded to eight digits, and Reserved2.
constexpr uint64_t kReserved1 = (uint64_t{1} << 44) | (uint64_t{0xABCDE} << 24) | (uint64_t{0x5A} << 7);

TEST(CommandListRowTest, CellsOfReadWritePingAndReservedFrames) {
  const auto capture = Loaded({WithGpi(Write(1, 0x48, 0x12), 5), WithGpi(Ping(0, false, kAck), 0),
                               WithGpi(kReserved1, 0xFF), WithGpi(Read(11, 0x8001, 0, kPreq | kNak), 0x0A)});
  const CaptureView view = HandedOver(*capture);
  EXPECT_EQ(CommandListRowOf(view, 0),
            (CommandListRow{"0", "0x05", "", "", "", "", "A", "WRITE", "(SA=1, RA=0x0048, D=0x12)"}));
  EXPECT_EQ(CommandListRowOf(view, 1),
            (CommandListRow{"1", "0x00", "", "", "", "", "A", "PING",
                            "(SSP=0, BREQ=0, BREL=0, S11=0, S10=0, S9=0, S8=0, S7=0, S6=0, S5=0, S4=0, S3=0, "
                            "S2=0, S1=0, S0=0)"}));
  const CommandListRow reserved = CommandListRowOf(view, 2);
  EXPECT_EQ(reserved[7], "RSVD");
  EXPECT_EQ(reserved[8].rfind("(Reserved1=0x", 0), 0u);
  EXPECT_EQ(reserved[8], "(Reserved1=0x000ABCDE, Reserved2=0x5A)");
  EXPECT_EQ(CommandListRowOf(view, 3),
            (CommandListRow{"3", "0x0A", "", "", "R", "N", "", "READ", "(SA=11, RA=0x8001, D=0x00)"}));
  // Past the last frame: a blank row.
  EXPECT_EQ(CommandListRowOf(view, 4), CommandListRow{});
  // Every cell alone gives the same text as the row.
  for (uint64_t f = 0; f < 5; ++f) {
    const CommandListRow row = CommandListRowOf(view, f);
    for (int c = 0; c < kCommandListColumnCount; ++c) EXPECT_EQ(CommandListCell(view, f, c), row[c]) << f << "," << c;
  }
}

TEST(CommandListRowTest, MarksShowTheAnalysisOnlyOnceItIsThere) {
  auto capture = Loaded({test_walk::Frame(Write(1, 0x48, 0x12)), test_walk::Frame(Ping()),
                         test_walk::Frame(Ping())});
  capture->Frames.SetError(0, 1);
  capture->Frames.SetSSP(1, 0xFFFF);
  // Two frames are complete and the analysis is not done, although the store already holds three
  // frames and both marks.
  const CaptureView loading{capture.get(), 2, false};
  EXPECT_EQ(CommandListRowOf(loading, 0)[2], "");
  EXPECT_EQ(CommandListRowOf(loading, 1)[3], "");
  EXPECT_EQ(CommandListRowOf(loading, 2), CommandListRow{});  // not complete yet
  const CaptureView done = HandedOver(*capture);
  EXPECT_EQ(CommandListRowOf(done, 0)[2], "Err");
  EXPECT_EQ(CommandListRowOf(done, 0)[3], "");
  EXPECT_EQ(CommandListRowOf(done, 1)[2], "");
  EXPECT_EQ(CommandListRowOf(done, 1)[3], "SSP");
  // A view without a capture gives a blank row too.
  EXPECT_EQ(CommandListRowOf(CaptureView{}, 0), CommandListRow{});
}

TEST(CommandListRowTest, QuickParameterTextEqualsTheSummary) {
  std::vector<uint64_t> words;
  // For each of the eight command codes: the bare code, the code with the bits below it all set,
  // and one with a few middle bits set.
  for (uint64_t code = 0; code < 8; ++code) {
    words.push_back(code << 44);
    words.push_back((code << 44) | 0x8FFFFFFFFFFFull);
    words.push_back((code << 44) | (uint64_t{0x0100} << 24) | (uint64_t{0x0F} << 7));
  }
  // A fixed start value makes the 4000 words the same in every run, so a failure can be repeated.
  // The unsigned product wraps, which is well defined.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int k = 0; k < 4000; ++k) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the upper 48 bits, as the low bits of such a generator vary the least.
    words.push_back(x >> 16);
  }
  for (const uint64_t word : words) {
    CmdEvent command;
    command.Decode(word);
    const std::string summary = command.SummaryCMD();
    std::string text;
    // The first flag keeps the parentheses and the second turns the text to upper case.
    AppendSummaryCMD(text, command, true, false);
    ASSERT_EQ(text, summary) << std::hex << word;
    // The function appends, so the text of the previous call has to go first.
    text.clear();
    AppendSummaryCMD(text, command, true, true);
    ASSERT_EQ(text, Upper(summary)) << std::hex << word;
    // The leading x has to survive, which proves that text already there is kept.
    text = "x";
    AppendSummaryCMD(text, command, false, false);
    ASSERT_EQ(text, "x" + summary.substr(1, summary.size() - 2)) << std::hex << word;
  }
}

// In the Err column even an empty cell has the colour. The command column goes by its text, where
// "ping" counts as "PING" and an empty text has no colour.
TEST(CommandListRowTest, ColoursByColumnAndByCommandText) {
  struct Case {
    int column;
    std::string text;
    std::optional<uint32_t> color;
  };
  const Case cases[] = {
      {0, "12", std::nullopt},       {1, "0x05", std::nullopt},    {2, "Err", 0xCF0000},
      {2, "", 0xCF0000},             {3, "SSP", 0xCF00CF},         {4, "R", 0x8F8F00},
      {5, "N", 0xCF0000},            {6, "A", 0x00CF00},           {7, "READ", 0x000084},
      {7, "WRITE", 0x840084},        {7, "PING", 0x007400},        {7, "RSVD", 0xCF0000},
      {7, "ping", 0x007400},         {7, "", std::nullopt},        {8, "(SA=1)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandListTextColor(c.column, c.text), c.color) << c.column << c.text;
  for (int column = 0; column < kCommandListColumnCount; ++column) EXPECT_EQ(CommandListCellBold(column), column == 7);
  EXPECT_EQ(CommandListHeadingTexts()[0], "Frame ID");
  EXPECT_EQ(CommandListHeadingTexts()[8], "Parameters");
}

// A frame is selected when its command differs from the frame just before it, not from the last
// one selected. With a NAK among equal writes, frame 2 differs from 1 and frame 3 differs from 2,
// but 4 equals 3, which gives 0, 2 and 3. Parity and dynamic sync are left out of the comparison,
// since they move even when a command repeats.
TEST(FilteredSelectionTest, FramesAtWhichTheCommandChanges) {
  struct Case {
    const char* name;
    std::vector<uint64_t> commands;
    std::vector<uint32_t> selected;
  };
  const uint64_t write = Write(1, 0x60, 0x12);
  const std::vector<Case> cases = {
      {"first frame", {write}, {0}},
      {"repeated acknowledged write (parity and dynamic sync move)", {write, write, write, write}, {0}},
      {"a NAK among them", {write, write, Write(1, 0x60, 0x12, kNak), write, write}, {0, 2, 3}},
      {"pings differing only in SSP", {Ping(0, false), Ping(0, true), Ping(0, false), Ping(0, true)}, {0}},
      {"changed slave status", {Ping(0), Ping(0), Ping(0x4), Ping(0x4)}, {0, 2}},
      {"another register", {Read(1, 0x40, 0), Read(1, 0x40, 0), Read(1, 0x41, 0)}, {0, 2}},
      {"device address differing in bit 42", {Write(1, 0x40, 0), Write(5, 0x40, 0)}, {0, 1}},
      {"PREQ", {Ping(0), Ping(0, false, kPreq)}, {0, 1}},
  };
  for (const Case& c : cases) {
    const auto capture = Loaded(test_walk::Frames(c.commands));
    EXPECT_EQ(FilteredSelection(capture->Frames, capture->Frames.Size()), c.selected) << c.name;
  }
  // Before the first frame every kept bit counts as 1.
  EXPECT_FALSE(CommandChanged(0xFFFFFFFFFFFFull, kNoControlWord));
  // Only bit 7 is cleared here, and that alone counts as a change.
  EXPECT_TRUE(CommandChanged(0xFFFFFFFFFF7Full, kNoControlWord));
  EXPECT_FALSE(CommandChanged(0x0BFFFFFFFFFFull, 0x0FFFFFFFFFFFull));  // a PING's SSP bit
  EXPECT_TRUE(CommandChanged(0x3BFFFFFFFFFFull, 0x3FFFFFFFFFFFull));   // a WRITE's bit 42
}

TEST(FilteredSelectionTest, ExaminingInBatchesGivesTheSameSelection) {
  const auto capture = Loaded(test_walk::Frames(
      {Ping(0), Ping(0), Write(1, 0x40, 1), Write(1, 0x40, 1), Write(1, 0x40, 2), Ping(0), Ping(0, true)}));
  const FrameStore& frames = capture->Frames;
  FilterState state;
  std::vector<uint32_t> selection;
  // The second argument is the number of frames available and the result is how many were newly
  // selected. Of frames 0 to 2, the first ping and the first write are taken.
  EXPECT_EQ(ExamineFrames(frames, 3, state, selection), 2u);
  EXPECT_EQ(ExamineFrames(frames, 3, state, selection), 0u);
  EXPECT_EQ(ExamineFrames(frames, 2, state, selection), 0u);  // never backwards
  EXPECT_EQ(state.iLastUsedFrame, 3u);
  EXPECT_EQ(ExamineFrames(frames, 4, state, selection), 0u);
  // Frame 4 has new data and frame 5 is a ping again; frame 6 differs from 5 only in SSP and is
  // passed over.
  EXPECT_EQ(ExamineFrames(frames, 7, state, selection), 2u);
  EXPECT_EQ(selection, (std::vector<uint32_t>{0, 2, 4, 5}));
  EXPECT_EQ(selection, FilteredSelection(frames, 7));
  // The state remembers the last frame examined, even though that frame was not selected.
  EXPECT_EQ(state.iCWOld, frames.iCmd(6));

  // The same over separate fields, as the window keeps them.
  uint64_t iCWOld = kNoControlWord;
  int64_t iLastUsedFrame = 0;
  std::vector<uint32_t> iFilteredID;
  EXPECT_EQ(ExamineFrames(frames, 5, iCWOld, iLastUsedFrame, iFilteredID), 3u);
  EXPECT_EQ(ExamineFrames(frames, 7, iCWOld, iLastUsedFrame, iFilteredID), 1u);
  EXPECT_EQ(iFilteredID, selection);
  EXPECT_EQ(iLastUsedFrame, 7);
}

TEST(FullListTest, RowsFramesAndWheel) {
  struct RowCase {
    int64_t height, rowHeight, rows;
  };
  // The count is one less than the whole rows that fit, and not below 0: 626 / 20 is 31, which
  // gives 30. A row height of 0 gives 0 instead of dividing by it.
  for (const RowCase c : {RowCase{626, 20, 30}, RowCase{640, 20, 31}, RowCase{40, 20, 1}, RowCase{30, 20, 0},
                          RowCase{0, 20, 0}, RowCase{626, 0, 0}}) {
    EXPECT_EQ(FullListRowCount(c.height, c.rowHeight), c.rows) << c.height << "/" << c.rowHeight;
  }
  // 10 frames in 30 rows.
  EXPECT_EQ(FullListFrame(0, 9, 10), 9u);
  EXPECT_EQ(FullListFrame(0, 10, 10), std::nullopt);
  EXPECT_EQ(FullListFrame(9, 0, 10), 9u);
  EXPECT_EQ(FullListFrame(9, 1, 10), std::nullopt);
  EXPECT_EQ(FullListFrame(0, 0, 0), std::nullopt);

  EXPECT_EQ(FullListIndexAfterWheel(8, 3, 10), 9);   // last - 1, then 3: the last frame
  EXPECT_EQ(FullListIndexAfterWheel(2, -5, 10), 0);
  EXPECT_EQ(FullListIndexAfterWheel(2, 3, 10), 5);
  EXPECT_EQ(FullListIndexAfterWheel(4, 7, 0), 0);     // no frames
  // Adding 4 to INT64_MAX would overflow, so the limit has to be applied without forming that sum.
  EXPECT_EQ(FullListIndexAfterWheel(4, INT64_MAX, 10), 9);
}

TEST(LoadProgressTest, BarsInUnitsOf256) {
  // Each value is divided by 256 and rounded down: 1000000 gives 3906, 500000 gives 1953, 2999
  // gives 11 and 1000 gives 3.
  const LoadProgress p = LoadProgressOf(1000000, 500000, 2999, 1000);
  EXPECT_EQ(p.ImportMaximum, 3906);
  EXPECT_EQ(p.ImportValue, 1953);
  EXPECT_EQ(p.RefreshMaximum, 11);
  EXPECT_EQ(p.RefreshValue, 3);
  EXPECT_EQ(ProgressUnits(255), 0);
  // A negative count gives 0 and not -1.
  EXPECT_EQ(ProgressUnits(-1), 0);
}

}  // namespace
}  // namespace corvalis
