#include "core/files/automator_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/module1.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::PlatformLines;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

class AutomatorFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Module1.reset(); }
  void TearDown() override { Module1.reset(); }

  // Every cell of the table filled with its row and column.
  static void FillTable() {
    for (size_t row = 0; row < kAutomatorRows; ++row) {
      for (size_t column = 0; column < 3; ++column) {
        Module1.strAutomator[row][column] = "r" + std::to_string(row) + "c" + std::to_string(column);
      }
    }
  }

  // The 157 lines of a file with the table of FillTable and the four items.
  static std::vector<std::string> FileLines(const std::string& replace, const std::string& templ,
                                            const std::string& target, const std::string& xml) {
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
  FillTable();
  SetDefaultAutomatorTags();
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
  Window1State w;
  w.flgAutomatorReplace = 1;
  ASSERT_EQ(FileDefinitionSave(w, folder_ / "a.adf"), 0);
  EXPECT_EQ(ReadFileBytes(folder_ / "a.adf"), PlatformLines(FileLines("1", " ", " ", "0")));
  EXPECT_EQ(folder_.Tree(), std::vector<std::string>{"a.adf"});
}

TEST_F(AutomatorFileTest, RoundTripRestoresEverySetting) {
  fs::create_directories(folder_ / "templates" / "sub");
  WriteFileBytes(folder_ / "templates" / "t1.lst", "x");
  fs::create_directory(folder_ / "target");
  FillTable();
  Module1.strAutomator[50][2] = "last description";
  Module1.TemplateDir = folder_ / "templates";
  Module1.TargetDir = folder_ / "target";
  Window1State w;
  w.flgAutomatorReplace = 1;
  w.flgAutomatorXML = 1;
  ASSERT_EQ(FileDefinitionSave(w, folder_ / "CVSW_Automator.txt"), 0);

  Module1.reset();
  Window1State read;
  ASSERT_EQ(FileDefinitionLoad(read, folder_ / "CVSW_Automator.txt"), 0);
  EXPECT_EQ(Module1.strAutomator[0][0], "r0c0");
  EXPECT_EQ(Module1.strAutomator[50][2], "last description");
  EXPECT_EQ(read.flgAutomatorReplace, 1);
  EXPECT_EQ(read.flgAutomatorXML, 1);
  EXPECT_EQ(Module1.TemplateDir, folder_ / "templates");
  EXPECT_EQ(Module1.TemplateDirItemCount, 2);
  EXPECT_EQ(Module1.TargetDir, folder_ / "target");
}

TEST_F(AutomatorFileTest, BlankFolderLinesAndMissingFoldersGiveNone) {
  WriteFileBytes(folder_ / "a.adf", PlatformLines(FileLines("0", " ", (folder_ / "gone").string(), "0")));
  Module1.TemplateDir = folder_.path();  // replaced by the file's blank line
  Module1.TemplateDirItemCount = 7;
  Window1State w;
  ASSERT_EQ(FileDefinitionLoad(w, folder_ / "a.adf"), 0);
  EXPECT_TRUE(Module1.TemplateDir.empty());
  EXPECT_EQ(Module1.TemplateDirItemCount, 7) << "only a folder that is set is checked";
  EXPECT_TRUE(Module1.TargetDir.empty());

  // A template folder deleted after the save.
  WriteFileBytes(folder_ / "b.adf", PlatformLines(FileLines("0", (folder_ / "deleted").string(), " ", "0")));
  ASSERT_EQ(FileDefinitionLoad(w, folder_ / "b.adf"), 0);
  EXPECT_TRUE(Module1.TemplateDir.empty());
  EXPECT_EQ(Module1.TemplateDirItemCount, 0);
}

TEST_F(AutomatorFileTest, ShortFileKeepsTheItemsItLacks) {
  fs::create_directory(folder_ / "kept");
  Module1.TemplateDir = folder_ / "kept";
  Window1State w;
  w.flgAutomatorReplace = 1;
  w.flgAutomatorXML = 1;

  std::vector<std::string> lines = FileLines("0", " ", " ", "0");
  lines.resize(153);
  WriteFileBytes(folder_ / "table.adf", PlatformLines(lines));
  ASSERT_EQ(FileDefinitionLoad(w, folder_ / "table.adf"), 0);
  EXPECT_EQ(Module1.strAutomator[50][2], "r50c2");
  EXPECT_EQ(w.flgAutomatorReplace, 1);
  EXPECT_EQ(w.flgAutomatorXML, 1);
  EXPECT_EQ(Module1.TemplateDir, folder_ / "kept");
  EXPECT_EQ(Module1.TemplateDirItemCount, 0);

  lines.resize(10);
  WriteFileBytes(folder_ / "ten.adf", PlatformLines(lines));
  ASSERT_EQ(FileDefinitionLoad(w, folder_ / "ten.adf"), 0);
  EXPECT_EQ(Module1.strAutomator[2][2], "r2c2");
  EXPECT_EQ(Module1.strAutomator[3][0], "r3c0");
  EXPECT_EQ(Module1.strAutomator[3][1], "");
  EXPECT_EQ(Module1.strAutomator[50][2], "");
}

TEST_F(AutomatorFileTest, FlagsAreTruncatedNumbers) {
  const std::vector<std::pair<std::string, int64_t>> cases = {{"1.9", 1}, {"abc", 0}, {"0", 0}, {"-1.5", -1}};
  for (const auto& [text, flag] : cases) {
    WriteFileBytes(folder_ / "f.adf", PlatformLines(FileLines(text, " ", " ", text)));
    Window1State w;
    ASSERT_EQ(FileDefinitionLoad(w, folder_ / "f.adf"), 0) << text;
    EXPECT_EQ(w.flgAutomatorReplace, flag) << text;
    EXPECT_EQ(w.flgAutomatorXML, flag) << text;
  }
}

TEST_F(AutomatorFileTest, MissingFileOrNoFileChangesNothing) {
  FillTable();
  Window1State w;
  w.flgAutomatorReplace = 1;
  EXPECT_EQ(FileDefinitionLoad(w, folder_ / "missing.adf"), -4);
  EXPECT_EQ(FileDefinitionLoad(w, fs::path()), -4);
  fs::create_directory(folder_ / "dir.adf");
  EXPECT_EQ(FileDefinitionLoad(w, folder_ / "dir.adf"), -2);
  EXPECT_EQ(Module1.strAutomator[5][1], "r5c1");
  EXPECT_EQ(w.flgAutomatorReplace, 1);

  EXPECT_EQ(FileDefinitionSave(w, fs::path()), 0);
  EXPECT_EQ(folder_.Tree(), std::vector<std::string>{"dir.adf"});
  EXPECT_NE(FileDefinitionSave(w, folder_ / "dir.adf"), 0);
}

TEST_F(AutomatorFileTest, LineBreakInACellCannotShiftTheFile) {
  FillTable();
  Module1.strAutomator[0][1] = "value\r\nspill";
  Window1State w;
  ASSERT_EQ(FileDefinitionSave(w, folder_ / "a.adf"), 0);
  std::vector<std::string> lines = FileLines("0", " ", " ", "0");
  lines[1] = "value";
  EXPECT_EQ(ReadFileBytes(folder_ / "a.adf"), PlatformLines(lines));
}

}  // namespace
}  // namespace corvalis
