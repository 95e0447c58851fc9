/*
 * Checks the export of a capture's command list to CSV, in full or for a chosen list of rows. The
 * fixture loads four frames into memory, marks them as analysed and hands out a view, and the
 * export functions turn that view into files in a scratch folder. The results are compared byte
 * for byte with stored files, or line by line with the text the on-screen rows give. The remaining
 * tests cover the time format, single lines, a list without frames, failures that must leave the
 * old file alone, and progress reports.
 */
#include "core/capture/command_list_export.h"

#include <gtest/gtest.h>

#include "command_walk_support.h"
#include "core/capture/command_list_rows.h"
#include "core/model/text.h"
#include "../test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::TestData;
using test_support::WriteFileBytes;
using test_walk::kAck;
using test_walk::kNak;
using test_walk::kPreq;

test_zel::ZelFrame At(uint64_t cmd, uint64_t time, uint8_t gpi) {
  test_zel::ZelFrame frame = test_walk::Frame(cmd);
  frame.TimeStamp = time;
  frame.GPI = gpi;
  return frame;
}

// The time is a count of nanoseconds cut into groups of three digits, so 1234567 reads as 0 s, 001
// ms, 234 us and 567 ns. Only the first group is unpadded and it grows without limit: 59999999999
// stays at 59 seconds, and 3000000000005 gives 3000 seconds rather than minutes.
TEST(GetTimeStampTest, DottedGroups) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0.000.000.000"},
      {999, "0.000.000.999"},
      {1000, "0.000.001.000"},
      {1234567, "0.001.234.567"},
      {12345678901, "12.345.678.901"},
      {59999999999, "59.999.999.999"},
      {3000000000005, "3000.000.000.005"},
      {UINT64_MAX, "18446744073.709.551.615"},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(GetTimeStamp(t), text) << t;
}

class CommandListExportTest : public ::testing::Test {
 protected:
  // The marks go on after loading, because they belong to the loaded capture and are not part of
  // the raw frames.
  CommandListExportTest() : capture(test_walk::Loaded(Frames())) { Mark(*capture); }
  // Static, so that it can run in the constructor's initializer list and also supply the same
  // frames for the capture file written by the mapped test.
  static std::vector<test_zel::ZelFrame> Frames() {
    return {
        At(test_walk::Ping(0x4, false, kAck), 0, 0x00),
        At(test_walk::Write(1, 0x48, 0x12), 999, 0x03),
        At((uint64_t{1} << 44) | (uint64_t{0xABCDE} << 24) | (uint64_t{0x5A} << 7) | kNak, 1234567, 0x0A),
        At(test_walk::Read(11, 0x8001, 0x00, kPreq), 12345678901, 0xFF),
    };
  }
  // The stored files depend on these values, so any capture compared with them has to pass through
  // here. The path has a comma and spaces on purpose: it goes into the heading line as it is,
  // without quotes.
  static void Mark(ZelCapture& marked) {
    marked.SourceFile = "/captures, old/bus capture 1.zel";
    marked.Frames.SetError(1, 1);
    marked.Frames.SetSSP(3, 0x0800);
  }
  // The view has to be a handed-over one, since the Err and SSP cells stay blank while a capture
  // is still loading.
  CaptureView View() const { return HandedOver(*capture); }

  ScratchFolder folder;
  std::unique_ptr<ZelCapture> capture;
  // Not in ascending order, so the filtered export has to follow the given order and not sort by
  // frame.
  const std::vector<uint32_t> rows = {3, 1, 2};
};

TEST_F(CommandListExportTest, BothExportsMatchTheirFixtures) {
  EXPECT_EQ(FileSaveFullList(folder / "full.csv", View()), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "full.csv"), ReadFileBytes(TestData("capture/command_lists/full.csv")));
  EXPECT_EQ(FileSaveFilteredList(folder / "filtered.csv", View(), rows), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "filtered.csv"), ReadFileBytes(TestData("capture/command_lists/filtered.csv")));
  EXPECT_EQ(folder.Entries().size(), 2u);  // no temporary file left
}

TEST_F(CommandListExportTest, ExportsOfAMappedCaptureMatchTheFixtures) {
  // The GPI bytes read from the capture file itself, the full list's a block at a time.
  const std::vector<uint8_t> bytes = test_zel::WriteZel(Frames());
  WriteFileBytes(folder / "capture.zel", std::string(bytes.begin(), bytes.end()));
  ZelCapture mapped;
  ASSERT_EQ(FileLoadZelRev2(mapped, folder / "capture.zel"), FileResult::kOk);
  // Without this check a loader that had read the file into memory would let the test pass without
  // touching the mapped path.
  ASSERT_TRUE(mapped.Frames.File()->IsMapped());
  // Replaces the source path as well, because the heading prints it and the stored files hold the
  // path set here, not the scratch folder's.
  Mark(mapped);
  EXPECT_EQ(FileSaveFullList(folder / "full.csv", HandedOver(mapped)), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "full.csv"), ReadFileBytes(TestData("capture/command_lists/full.csv")));
  EXPECT_EQ(FileSaveFilteredList(folder / "filtered.csv", HandedOver(mapped), rows), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "filtered.csv"), ReadFileBytes(TestData("capture/command_lists/filtered.csv")));
}

TEST_F(CommandListExportTest, FilteredLinesAreTheRowsShown) {
  // Read back: every data line is the list row with the time added and the
  // parentheses of the parameters dropped.
  ASSERT_EQ(FileSaveFilteredList(folder / "filtered.csv", View(), rows), FileResult::kOk);
  const std::string text = ReadFileBytes(folder / "filtered.csv");
  for (size_t r = 0; r < rows.size(); ++r) {
    const CommandListRow row = CommandListRowOf(View(), rows[r]);
    // The time is the only field that the list on screen lacks; it goes between the frame ID and
    // the GPI value.
    std::string expected = row[0] + "," + GetTimeStamp(capture->Frames.TimeStamp(rows[r]));
    for (int c = 1; c < 8; ++c) expected += "," + row[c];
    // Cuts the first and last character, so "(SA=1, RA=0x0048, D=0x12)" loses its parentheses.
    // This needs a row that exists, as substr(1) throws on the empty text of a blank row.
    expected += "," + row[8].substr(1, row[8].size() - 2);
    EXPECT_EQ(NthField(text, "\r\n", static_cast<int64_t>(r) + 3), expected) << r;
  }
}

TEST(CommandListExportLineTest, FrameFifteenGivesTheSameLineInBothExports) {
  std::vector<test_zel::ZelFrame> frames;
  // Fifteen pings take the indexes 0 to 14, which puts the write at 15 and shows that the ID is
  // written in decimal.
  for (int k = 0; k < 15; ++k) frames.push_back(At(test_walk::Ping(), 1000 * static_cast<uint64_t>(k), 0));
  frames.push_back(At(test_walk::Write(1, 0x0048, 0x12), 2345678, 3));
  const auto capture = test_walk::Loaded(frames);
  const CaptureView view = HandedOver(*capture);
  // The four empty fields between 0x03 and A are Err, SSP, PREQ and NAK.
  const std::string line = "15,0.002.345.678,0x03,,,,,A,WRITE,SA=1, RA=0x0048, D=0x12";
  EXPECT_EQ(CommandListExportLine(view, 15, ExportKind::kFull), line);
  EXPECT_EQ(CommandListExportLine(view, 15, ExportKind::kFiltered), line);
  // A PING line: nine fields, then fifteen parameter pieces.
  const std::string ping = CommandListExportLine(view, 0, ExportKind::kFull);
  // The parameters are not quoted, so their own commas split them too: SSP, BREQ, BREL and S11
  // down to S0 make 15 pieces. They are joined by a comma and a space, which is why the last piece
  // starts with a space and the first does not.
  EXPECT_EQ(CountFields(ping, ","), 9 + 15);
  EXPECT_EQ(NthField(ping, ",", 10), "SSP=0");
  EXPECT_EQ(NthField(ping, ",", 24), " S0=0");
  // Sixteen frames end at index 15, so 16 is the first index without a line.
  EXPECT_EQ(CommandListExportLine(view, 16, ExportKind::kFull), "");
}

TEST_F(CommandListExportTest, NoFramesGiveTheTwoHeadingLines) {
  ZelCapture empty;
  empty.SourceFile = "/captures, old/bus capture 1.zel";
  // The title says "Filtered" in the full export as well; both kinds share one heading.
  const std::string heading = test_support::CrLfLines(
      {"// Filtered Command list of the capture /captures, old/bus capture 1.zel",
       "// Frame ID, Time (ns), GPI, Err, SSP, PREQ, NAK, ACK, CMD, Parameters"});
  EXPECT_EQ(FileSaveFullList(folder / "a.csv", HandedOver(empty)), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "a.csv"), heading);
  // Here the capture has four frames and only the row list is empty, which must not be taken as a
  // request for all rows.
  EXPECT_EQ(FileSaveFilteredList(folder / "b.csv", View(), {}), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "b.csv"), heading);
}

TEST_F(CommandListExportTest, FailuresLeaveTheTargetAsItWas) {
  const fs::path target = folder / "list.csv";
  WriteFileBytes(target, "old");
  struct Case {
    const char* name;
    FileResult result;
    int64_t code;
  };
  std::stop_source stopped;
  stopped.request_stop();
  // Row 1 is valid and 4 is one past the last frame, so a single bad row fails the whole export.
  const std::vector<uint32_t> missing = {1, 4};
  // The exports run while this array is being filled; the loop below only looks at their results.
  const Case cases[] = {
      {"no capture", FileSaveFullList(target, CaptureView{}), -2},
      {"a row past the frames", FileSaveFilteredList(target, View(), missing), -2},
      {"stopped", FileSaveFullList(target, View(), JobControl{stopped.get_token(), nullptr}), -2},
      {"a folder as target", FileSaveFullList(folder.path(), View()), -2},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.result, FileResult::kOk) << c.name;
    EXPECT_EQ(CaptureExportCode(c.result), c.code) << c.name;
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  // The exact listing also proves that no failed attempt left a temporary file behind.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"list.csv"});

  // An empty path has a code of its own, -1, apart from the -2 of the failures above.
  EXPECT_EQ(CaptureExportCode(FileSaveFullList(fs::path(), View())), -1);
  EXPECT_EQ(CaptureExportCode(FileSaveFilteredList(fs::path(), View(), rows)), -1);
  EXPECT_EQ(CaptureExportCode(FileResult::kOk), 0);
}

TEST_F(CommandListExportTest, ReplacesAnExistingFileButNotALockedOne) {
  const fs::path target = folder / "list.csv";
  // Much longer than the two heading lines and four rows, so a tail left over from the old file
  // would show in the comparison.
  WriteFileBytes(target, std::string(5000, 'x'));
  EXPECT_EQ(FileSaveFullList(target, View()), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(TestData("capture/command_lists/full.csv")));

  WriteFileBytes(target, "old");
  // The old content has to be written before the folder is locked.
  test_support::UnwritableFolder locked(folder.path());
  // Skipping ends the test here, but the replacement of an existing file has been checked by then.
  if (!locked.Supported()) GTEST_SKIP() << "no read-only folders here";
  EXPECT_EQ(CaptureExportCode(FileSaveFullList(target, View())), -2);
  EXPECT_EQ(ReadFileBytes(target), "old");
}

TEST_F(CommandListExportTest, ReportsProgressToTheEnd) {
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  // The empty first member is a stop token without a stop source, so this job cannot be cancelled.
  const JobControl control{{}, [&](uint64_t done, uint64_t total) { progress.emplace_back(done, total); }};
  ASSERT_EQ(FileSaveFilteredList(folder / "f.csv", View(), rows, control), FileResult::kOk);
  ASSERT_FALSE(progress.empty());
  // Progress counts rows: the first report comes as 0 of 3 and the last as 3 of 3. Reports in
  // between are left open.
  EXPECT_EQ(progress.front(), std::make_pair(uint64_t{0}, uint64_t{3}));
  EXPECT_EQ(progress.back(), std::make_pair(uint64_t{3}, uint64_t{3}));
}

}  // namespace
}  // namespace corvalis
