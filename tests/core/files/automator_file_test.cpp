/*
 * Checks how the automator table, its two flags and its two folders are saved to a text file and
 * read back. The file has one value per line and no names, so a value's position alone says what
 * it is; much of the testing is about keeping those positions right. The tests fill the shared
 * session, save or load, and compare either the file's bytes or the state. Loads into a second
 * session show that the values come from the file and not from what was already held.
 */
#include "core/files/automator_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/files/support_text_file.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::PlatformLines;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

class AutomatorFileTest : public test_support::SharedStateTest {
 protected:
  // Every cell of the table filled with its row and column.
  void FillTable() {
    // Each cell gets a text that names its own position, for example "r20c1", so a value read into
    // the wrong cell shows at once.
    for (size_t row = 0; row < kAutomatorRows; ++row) {
      for (size_t column = 0; column < 3; ++column) {
        Module1.strAutomator[row][column] = "r" + std::to_string(row) + "c" + std::to_string(column);
      }
    }
  }

  // The 157 lines of a file with the table of FillTable and the four items.
  static std::vector<std::string> FileLines(const std::string& replace, const std::string& templ,
                                            const std::string& target, const std::string& xml) {
    // Cells are written row by row: row r, column c is line index 3r + c. With 51 rows that makes
    // 153 lines, indexes 0 to 152, and the replace flag, template folder, target folder and XML
    // flag follow at 153 to 156.
    std::vector<std::string> lines;
    for (size_t row = 0; row < kAutomatorRows; ++row) {
      for (size_t column = 0; column < 3; ++column) {
        lines.push_back("r" + std::to_string(row) + "c" + std::to_string(column));
      }
    }
    lines.insert(lines.end(), {replace, templ, target, xml});
    return lines;
  }

  ScratchFolder folder_;
};

TEST_F(AutomatorFileTest, DefaultTagsFillFourteenRowsAndEmptyTheRest) {
  // The table is filled first, so that the empty rows checked below prove that old cells were
  // cleared and not just never set.
  FillTable();
  SetDefaultAutomatorTags(Module1);
  const auto& t = Module1.strAutomator;
  EXPECT_EQ(t[0], (std::array<std::string, 3>{"%DA1", "1", "Device address 1"}));
  EXPECT_EQ(t[2], (std::array<std::string, 3>{"%STR1", "A0", "Data Stream 1"}));
  EXPECT_EQ(t[6], (std::array<std::string, 3>{"%RA1", "0x00", "Register Address 1"}));
  EXPECT_EQ(t[11], (std::array<std::string, 3>{"%ROW1", "0", "Frame row code  1"}));
  EXPECT_EQ(t[13], (std::array<std::string, 3>{"%ROW2", "0", "Frame row code  2"}));
  for (size_t row = kDefaultAutomatorTags; row < kAutomatorRows; ++row) {
    EXPECT_EQ(t[row], (std::array<std::string, 3>{}));
  }
}

TEST_F(AutomatorFileTest, SaveWritesTheTableFlagsAndFolders) {
  FillTable();
  Window1.flgAutomatorReplace = 1;
  ASSERT_EQ(FileDefinitionSave(s, folder_ / "a.adf"), FileResult::kOk);
  // A folder that is not set is written as a line with one blank, which keeps the line count at
  // 157. The XML flag was not set and comes out as "0".
  EXPECT_EQ(ReadFileBytes(folder_ / "a.adf"), PlatformLines(FileLines("1", " ", " ", "0")));
  EXPECT_EQ(folder_.Tree(), std::vector<std::string>{"a.adf"});
}

TEST_F(AutomatorFileTest, RoundTripRestoresEverySetting) {
  // The subfolder counts as an item next to t1.lst, hence the item count of 2 after the load.
  fs::create_directories(folder_ / "templates" / "sub");
  WriteFileBytes(folder_ / "templates" / "t1.lst", "x");
  fs::create_directory(folder_ / "target");
  FillTable();
  Module1.strAutomator[50][2] = "last description";
  Module1.TemplateDir = folder_ / "templates";
  Module1.TargetDir = folder_ / "target";
  Window1.flgAutomatorReplace = 1;
  Window1.flgAutomatorXML = 1;
  ASSERT_EQ(FileDefinitionSave(s, folder_ / "CVSW_Automator.txt"), FileResult::kOk);

  Session read = test_support::OpenedSession();
  // Cleared before the load, so that the true value at the end can only come from
  // FileDefinitionLoad.
  read.Module1.flgAutomatorToSave = false;
  ASSERT_EQ(FileDefinitionLoad(read, folder_ / "CVSW_Automator.txt"), FileResult::kOk);
  EXPECT_EQ(read.Module1.strAutomator[0][0], "r0c0");
  EXPECT_EQ(read.Module1.strAutomator[50][2], "last description");
  EXPECT_EQ(read.Window1.flgAutomatorReplace, 1);
  EXPECT_EQ(read.Window1.flgAutomatorXML, 1);
  EXPECT_EQ(read.Module1.TemplateDir, folder_ / "templates");
  EXPECT_EQ(read.Module1.TemplateDirItemCount, 2);
  EXPECT_EQ(read.Module1.TargetDir, folder_ / "target");
  EXPECT_TRUE(read.Module1.flgAutomatorToSave) << "a loaded file is written back at closing";
}

TEST_F(AutomatorFileTest, BlankFolderLinesAndMissingFoldersGiveNone) {
  // The target folder named here does not exist, so the load gives an empty path instead of
  // keeping the name.
  WriteFileBytes(folder_ / "a.adf", PlatformLines(FileLines("0", " ", (folder_ / "gone").string(), "0")));
  Module1.TemplateDir = folder_.path();  // replaced by the file's blank line
  Module1.TemplateDirItemCount = 7;
  ASSERT_EQ(FileDefinitionLoad(s, folder_ / "a.adf"), FileResult::kOk);
  EXPECT_TRUE(Module1.TemplateDir.empty());
  EXPECT_EQ(Module1.TemplateDirItemCount, 7) << "only a folder that is set is checked";
  EXPECT_TRUE(Module1.TargetDir.empty());

  // A template folder deleted after the save.
  WriteFileBytes(folder_ / "b.adf", PlatformLines(FileLines("0", (folder_ / "deleted").string(), " ", "0")));
  ASSERT_EQ(FileDefinitionLoad(s, folder_ / "b.adf"), FileResult::kOk);
  EXPECT_TRUE(Module1.TemplateDir.empty());
  // Unlike the blank line above, a folder that is named and then not found sets the count to 0.
  EXPECT_EQ(Module1.TemplateDirItemCount, 0);
}

TEST_F(AutomatorFileTest, ShortFileKeepsTheItemsItLacks) {
  fs::create_directory(folder_ / "kept");
  Module1.TemplateDir = folder_ / "kept";
  Window1.flgAutomatorReplace = 1;
  Window1.flgAutomatorXML = 1;

  std::vector<std::string> lines = FileLines("0", " ", " ", "0");
  // Cuts the file right behind the table: 51 rows of 3 cells, without the four items. The load
  // still succeeds, and flags and folder keep the values set above.
  lines.resize(153);
  WriteFileBytes(folder_ / "table.adf", PlatformLines(lines));
  ASSERT_EQ(FileDefinitionLoad(s, folder_ / "table.adf"), FileResult::kOk);
  EXPECT_EQ(Module1.strAutomator[50][2], "r50c2");
  EXPECT_EQ(Window1.flgAutomatorReplace, 1);
  EXPECT_EQ(Window1.flgAutomatorXML, 1);
  EXPECT_EQ(Module1.TemplateDir, folder_ / "kept");
  EXPECT_EQ(Module1.TemplateDirItemCount, 0);

  // Ten lines fill rows 0 to 2 and the first cell of row 3. The cells behind them become empty,
  // although the load before this one had filled them; only the four items are kept when their
  // lines are missing.
  lines.resize(10);
  WriteFileBytes(folder_ / "ten.adf", PlatformLines(lines));
  ASSERT_EQ(FileDefinitionLoad(s, folder_ / "ten.adf"), FileResult::kOk);
  EXPECT_EQ(Module1.strAutomator[2][2], "r2c2");
  EXPECT_EQ(Module1.strAutomator[3][0], "r3c0");
  EXPECT_EQ(Module1.strAutomator[3][1], "");
  EXPECT_EQ(Module1.strAutomator[50][2], "");
}

TEST_F(AutomatorFileTest, FlagsAreLeadingIntegers) {
  // Only the leading decimal digits count: no fraction, exponent or hex prefix.
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"1.9", 1}, {"abc", 0}, {"0", 0}, {"-1.5", -1}, {"1e2", 1}, {" 7 ", 7}, {"&h10", 0}, {"+2x", 2}};
  for (const auto& [text, flag] : cases) {
    WriteFileBytes(folder_ / "f.adf", PlatformLines(FileLines(text, " ", " ", text)));
    // A new session for each case, so that a flag left by the case before cannot pass for the one
    // read.
    Session read = test_support::OpenedSession();
    ASSERT_EQ(FileDefinitionLoad(read, folder_ / "f.adf"), FileResult::kOk) << text;
    EXPECT_EQ(read.Window1.flgAutomatorReplace, flag) << text;
    EXPECT_EQ(read.Window1.flgAutomatorXML, flag) << text;
  }
}

TEST_F(AutomatorFileTest, MissingFileOrNoFileChangesNothing) {
  FillTable();
  Window1.flgAutomatorReplace = 1;
  Module1.flgAutomatorToSave = false;
  EXPECT_EQ(FileDefinitionLoad(s, folder_ / "missing.adf"), FileResult::kFileNotFound);
  EXPECT_EQ(FileDefinitionLoad(s, fs::path()), FileResult::kFileNotFound);
  // A folder exists but cannot be read as a file, so the code differs from that of a missing path.
  fs::create_directory(folder_ / "dir.adf");
  EXPECT_EQ(FileDefinitionLoad(s, folder_ / "dir.adf"), FileResult::kInvalidFormat);
  // One byte above the limit. The content is nothing but line ends, so the size alone has to cause
  // the refusal.
  WriteFileBytes(folder_ / "huge.adf", std::string(kMaxSupportFileBytes + 1, '\n'));
  EXPECT_EQ(FileDefinitionLoad(s, folder_ / "huge.adf"), FileResult::kInvalidFormat);
  EXPECT_EQ(Module1.strAutomator[5][1], "r5c1");
  EXPECT_EQ(Window1.flgAutomatorReplace, 1);
  EXPECT_FALSE(Module1.flgAutomatorToSave);

  // Saving without a path counts as done and creates nothing, while loading without one reports
  // kFileNotFound.
  EXPECT_EQ(FileDefinitionSave(s, fs::path()), FileResult::kOk);
  EXPECT_EQ(folder_.Tree(), (std::vector<std::string>{"dir.adf", "huge.adf"}));
  EXPECT_NE(FileDefinitionSave(s, folder_ / "dir.adf"), FileResult::kOk);
}

// The definitions are read back only from a file of at most kMaxSupportFileBytes: a table that
// fills exactly that is saved and read back, one byte more is not written and the old file stays.
TEST_F(AutomatorFileTest, DefinitionsBeyondWhatTheReaderTakesAreNotWritten) {
  FillTable();
  const fs::path file = folder_ / "a.adf";
  ASSERT_EQ(FileDefinitionSave(s, file), FileResult::kOk);
  const size_t plain = ReadFileBytes(file).size();
  // The cell held "r20c1"; putting the missing number of bytes in front of it makes the file grow
  // by exactly that number, up to the limit.
  const std::string fits = std::string(kMaxSupportFileBytes - plain, 'v') + "r20c1";
  Module1.strAutomator[20][1] = fits;
  ASSERT_EQ(FileDefinitionSave(s, file), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(file).size(), kMaxSupportFileBytes);
  Session read = test_support::OpenedSession();
  ASSERT_EQ(FileDefinitionLoad(read, file), FileResult::kOk);
  EXPECT_EQ(read.Module1.strAutomator[20][1], fits);
  EXPECT_EQ(read.Module1.strAutomator[50][2], "r50c2");

  // Short known content replaces the full-size file, so that an unwanted write of the oversized
  // table cannot go unnoticed.
  WriteFileBytes(file, "old\n");
  Module1.strAutomator[20][1] = fits + "w";
  EXPECT_EQ(FileDefinitionSave(s, file), FileResult::kInvalidFormat);
  EXPECT_EQ(ReadFileBytes(file), "old\n");
  EXPECT_EQ(folder_.Tree(), std::vector<std::string>{"a.adf"});
}

TEST_F(AutomatorFileTest, LineBreakInACellCannotShiftTheFile) {
  FillTable();
  Module1.strAutomator[0][1] = "value\r\nspill";
  ASSERT_EQ(FileDefinitionSave(s, folder_ / "a.adf"), FileResult::kOk);
  std::vector<std::string> lines = FileLines("0", " ", " ", "0");
  // Index 1 is row 0, column 1. The text is cut at its line break, so "spill" is dropped and the
  // later cells keep their lines.
  lines[1] = "value";
  EXPECT_EQ(ReadFileBytes(folder_ / "a.adf"), PlatformLines(lines));
}

}  // namespace
}  // namespace corvalis
