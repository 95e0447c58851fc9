#include "core/files/register_config_import.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

// A row as "Command|Reg Address|Reg Data|Slv Addr".
std::string Text(const RegisterConfigRow& row) {
  return row.Command + "|" + row.RegAddress + "|" + row.RegData + "|" + row.SlvAddr;
}

std::vector<std::string> Texts(const RegisterConfigRows& rows) {
  std::vector<std::string> texts;
  for (const RegisterConfigRow& row : rows) texts.push_back(Text(row));
  return texts;
}

// A home folder with the work folder's "libs", a preference file in it (unless
// none is given) and the user's file "regs.txt".
class RegisterImportTest : public ::testing::Test {
 protected:
  fs::path Libs() const { return home_.path() / "Qor" / "DododOzer" / "libs"; }

  void Preferences(const std::string& text) {
    fs::create_directories(Libs());
    WriteFileBytes(Libs() / "RegPref.txt", text);
  }

  // Imports `user` (written to regs.txt) and returns the rows it appended.
  RegisterImportResult Import(const std::string& user) {
    WriteFileBytes(UserFile(), user);
    return ImportRegisterConfiguration(home_.path(), UserFile(), rows_);
  }
  std::vector<std::string> ImportRows(const std::string& user) {
    rows_.clear();
    const RegisterImportResult result = Import(user);
    EXPECT_EQ(result.code, FileResult::kOk) << RegisterImportMessage(result);
    return Texts(rows_);
  }
  fs::path UserFile() const { return home_.path() / "regs.txt"; }

  ScratchFolder home_;
  RegisterConfigRows rows_;
};

// ---- The preference file ----

TEST_F(RegisterImportTest, PreferenceFileIsTakenFromLibsOnly) {
  const std::string user = "DELAY_MS,,5\n";
  // No work folder at all: a "RegPref.txt" in the working folder is not taken.
  WriteFileBytes(home_.path() / "RegPref.txt", "[BOOT] = 1\n");
  {
    test_support::WorkingFolder here(home_.path());
    EXPECT_EQ(ImportRows(user), std::vector<std::string>({"DELAY_MS||5|"}));
  }
  // "libs" without the file: none either.
  fs::create_directories(Libs());
  EXPECT_EQ(ImportRows(user), std::vector<std::string>({"DELAY_MS||5|"}));
  Preferences("[BOOT] = 2\n");
  EXPECT_EQ(ImportRows(user), std::vector<std::string>({"BOOT||2|", "DELAY_MS||5|"}));
}

TEST_F(RegisterImportTest, PreferenceEntries) {
  struct Case {
    const char* preferences;
    std::vector<std::string> rows;  // before the user's row "DELAY_MS||5|" and after it
    std::vector<std::string> after;
  };
  const Case cases[] = {
      // Tags in any letter case, after other text, one row per "[BOOT]" line in file order.
      {"reset first: [boot] Reset = 0x01\r\n[BOOT] Reset =  two \n", {"BOOT||0x01|", "BOOT||two|"}, {}},
      {"[BOOT] no value\n", {"BOOT||[BOOT] no value|"}, {}},
      // "[SLAVE]" makes no row, "[ENUM]" one; without "=" neither defines anything.
      {"[SLAVE] codec = 3\nx [Enum] amp = 0x05\n[ENUM] lone\n", {"ENUM|||0x05"}, {}},
      // Loop counts: the last "[LOOP]" line wins; 0 or no number gives no row.
      {"[LOOP] Infinite\n", {}, {"LOOP||-1|"}},
      {"[LOOP] 7\n[loop]  5 times\n", {}, {"LOOP||5|"}},
      {"[LOOP] &h10\n", {}, {"LOOP||16|"}},
      {"[LOOP] 0x10\n", {}, {"LOOP||16|"}},
      {"[LOOP]  0X1f times\n", {}, {"LOOP||31|"}},
      {"[LOOP] -0x10\n", {}, {"LOOP||-16|"}},
      {"[LOOP] 0x\n", {}, {}},
      {"[LOOP] 0x0\n", {}, {}},
      {"[LOOP] 0xFFFFFFFFFFFFFFFF\n", {}, {"LOOP||0xFFFFFFFFFFFFFFFF|"}},
      {"[LOOP] 0\n", {}, {}},
      {"[LOOP] many\n", {}, {}},
      {"[LOOP] -0\n", {}, {}},
      // Every digit of a count is kept, so a count no loop can run is not made into another one.
      {"[LOOP] -5\n", {}, {"LOOP||-5|"}},
      {"[LOOP] +0012\n", {}, {"LOOP||12|"}},
      {"[LOOP] 99999999999999999999\n", {}, {"LOOP||99999999999999999999|"}},
      {"[LOOP] &h7FFFFFFFFFFFFFFF\n", {}, {"LOOP||9223372036854775807|"}},
      {"[LOOP] &hFFFFFFFFFFFFFFFF\n", {}, {"LOOP||0xFFFFFFFFFFFFFFFF|"}},
      {"[LOOP] &h00010000000000000000\n", {}, {"LOOP||0x10000000000000000|"}},
      {"; comment only\n", {}, {}},
      // Stream lines: the latest kind wins; blanks around "=" stay in the values.
      {"[PDM IN] slave = 3, port=2,0x10=1,0x11=2, 0x12=3\n", {"PDM IN|0x10=1;0x11=2; 0x12=3;|2| 3"}, {}},
      {"[pdm in][PCM OUT] 4,5\n", {"PCM OUT||5|[pdm in] 4"}, {}},
      {"[TG STREAM]s=1,p=2\n", {"TG STREAM||2|1"}, {}},
      // One line with several tags gives its rows in the order BOOT, ENUM, stream.
      {"[PDM OUT] a=1,b=2 [ENUM] x=9 [BOOT] =4\n",
       {"BOOT||4|", "ENUM|||9 [BOOT] =4", "PDM OUT||2 [ENUM] x=9 [BOOT] =4|1"},
       {}},
  };
  for (const Case& c : cases) {
    Preferences(c.preferences);
    std::vector<std::string> expected = c.rows;
    expected.push_back("DELAY_MS||5|");
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(ImportRows("DELAY_MS,,5\n"), expected) << c.preferences;
  }
}

TEST_F(RegisterImportTest, LaterKeywordsReplaceEarlierOnes) {
  Preferences("[WRITE] SET\n[WRITE] PUT\n[READ] GET\n");
  EXPECT_EQ(ImportRows("; SET 0x10 ; DATA 1\n; PUT 0x10 ; DATA 1\n; GET 0x11 ; x\n"),
            std::vector<std::string>({"Reg_Write|0x10|1|", "Reg_Read|0x11|0x00|"}));
}

TEST_F(RegisterImportTest, ShortStreamLineFailsWithoutAddingRows) {
  Preferences("[BOOT] = 1\n[TG STREAM] 3\n");
  rows_ = {{"KEEP", "", "", ""}};
  const RegisterImportResult result = Import("DELAY_MS,,5\n");
  EXPECT_EQ(result.code, FileResult::kInvalidFormat);
  EXPECT_EQ(result.file, Libs() / "RegPref.txt");
  EXPECT_EQ(result.line, 2);
  EXPECT_EQ(Texts(rows_), std::vector<std::string>({"KEEP|||"}));
  EXPECT_EQ(RegisterImportMessage(result), "Invalid File Format\nRegPref.txt, line 2");
}

// ---- The user's file ----

TEST_F(RegisterImportTest, CsvLines) {
  struct Case {
    const char* line;
    const char* row;
  };
  const Case cases[] = {
      {" REG_WRITE , 0x10 , 0x20 ", "REG_WRITE|0x10|0x20|"},
      {"Reg_Write,0x10,0x20,x", "Reg_Write|0x10|0x20|"},
      {"Reg_Write,0x10,0x20,x, 7 ", "Reg_Write|0x10|0x20|7"},
      {"Reg_Write,0x10,0x20,x,7,8", "Reg_Write|0x10|0x20|"},
      {"delay_us,,,", "delay_us|||"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ImportRows(std::string(c.line) + "\r\n"), std::vector<std::string>({c.row}));
}

TEST_F(RegisterImportTest, KeywordLinesSelectSlavesAndMakeAccessRows) {
  Preferences("[WRITE] WRITE\n[READ] READ\n[SLAVE] AMP = 3\n[ENUM] AMPLIFIER = 0x0B\n");
  const std::string user =
      "; WRITE 0x01 ; DATA 0x02\n"       // no alias named yet: no slave
      "# i2c amplifier: left\n"          // names both aliases: the one defined last wins
      "; WRITE = 0x40 ; DATA = 0x12,\n"  // carries the slave over; "=", "DATA" and "," removed
      "; write read 0x42 ; data 0x13\n"  // both keywords: write first
      "; Read = 0x44 ; DATA = 0x77\n"    // the read row ignores the data
      "; WRITE 0x45 ; DATA 1 ; extra\n"  // four parts: no row
      "I2C bus AMP\n"                    // a keyword line without ";" names a slave
      "; READ 0x46 ; x\n"
      "CSV,1,2\n";  // CSV lines keep no slave
  EXPECT_EQ(ImportRows(user), std::vector<std::string>({
                                  "ENUM|||0x0B",
                                  "Reg_Write|0x01|0x02|",
                                  "Reg_Write|0x40|0x12|11",
                                  "Reg_Write|read 0x42|0x13|11",
                                  "Reg_Read|write  0x42|0x00|11",
                                  "Reg_Read|0x44|0x00|11",
                                  "Reg_Read|0x46|0x00|3",
                                  "CSV|1|2|",
                              }));
}

TEST_F(RegisterImportTest, EmptyKeywordsAndAliasNamesMatchNothing) {
  Preferences("[SLAVE] = 5\n[WRITE]\n");
  EXPECT_EQ(ImportRows("; anything ; at ; all\n#\n"), std::vector<std::string>());
}

TEST_F(RegisterImportTest, ImportingTwiceAppendsThePreferenceRowsAgain) {
  Preferences("[BOOT] = 1\n[ENUM] a = 2\n[PCM IN] 1,2\n[LOOP] 3\n");
  ASSERT_EQ(Import("X,1,2\n").code, FileResult::kOk);
  ASSERT_EQ(Import("X,1,2\n").code, FileResult::kOk);
  const std::vector<std::string> once = {"BOOT||1|", "ENUM|||2", "PCM IN||2| 1", "X|1|2|", "LOOP||3|"};
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(Texts(rows_), twice);
}

TEST_F(RegisterImportTest, FailuresAddNoRow) {
  Preferences("[BOOT] = 1\n");
  rows_ = {{"KEEP", "", "", ""}};
  struct Case {
    std::string user;
    FileResult code;
    int64_t line;
  };
  const Case cases[] = {
      {"A,1,2\nB,1,2\n\nC,1,2\n", FileResult::kInvalidFormat, 3},  // an empty third line
      {"A,1,2\r\nB,1\r\n", FileResult::kInvalidFormat, 2},
  };
  for (const Case& c : cases) {
    const RegisterImportResult result = Import(c.user);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.file, UserFile());
    EXPECT_EQ(Texts(rows_), std::vector<std::string>({"KEEP|||"}));
  }
  const RegisterImportResult missing =
      ImportRegisterConfiguration(home_.path(), home_.path() / "gone.csv", rows_);
  EXPECT_EQ(missing.code, FileResult::kFileNotFound);
  EXPECT_EQ(ImportRegisterConfiguration(home_.path(), fs::path(), rows_).code, FileResult::kFileNotFound);
  EXPECT_EQ(ImportRegisterConfiguration(home_.path(), home_.path(), rows_).code, FileResult::kFileNotFound);
  EXPECT_EQ(Texts(rows_), std::vector<std::string>({"KEEP|||"}));
  EXPECT_EQ(RegisterImportMessage(missing), "File not found");
}

// A control character (below 0x20, tab aside) in the user's file or in the
// preference file refuses the whole import at its line: nothing is added and
// the message names the file and the line. Tabs and UTF-8 text read as before.
TEST_F(RegisterImportTest, ControlCharacterRefusesTheFileAtItsLine) {
  struct Case {
    const char* name;
    std::string preferences;
    std::string user;
    bool inPreferences;  // the fault lies in the preference file
    int64_t line;
  };
  const Case cases[] = {
      {"NulInBootValue", std::string("[WRITE] WR\n[BOOT] = 3\0\n", 23), "A,1,2\n", true, 2},
      {"EscapeInAlias", "[SLAVE] amp\x1B = 2\n", "A,1,2\n", true, 1},
      {"NulInCsvLine", "[BOOT] = 1\n", std::string("A,1,2\nB,0x10,0\0\n", 16), false, 2},
      {"FormFeedInKeywordLine", "[WRITE] WR\n", "A,1,2\n; x\n\x0C; WR = 0x10; DATA = 1\n", false, 3},
      {"ControlBeforeLineEnd", "", "A,1,2\x1F\r\n", false, 1},
  };
  for (const Case& c : cases) {
    Preferences(c.preferences);
    rows_ = {{"KEEP", "", "", ""}};
    const RegisterImportResult result = Import(c.user);
    EXPECT_EQ(result.code, FileResult::kInvalidFormat) << c.name;
    EXPECT_EQ(result.line, c.line) << c.name;
    const fs::path file = c.inPreferences ? Libs() / "RegPref.txt" : UserFile();
    EXPECT_EQ(result.file, file) << c.name;
    EXPECT_EQ(RegisterImportMessage(result),
              "Invalid File Format\n" + file.filename().string() + ", line " + std::to_string(c.line))
        << c.name;
    EXPECT_EQ(Texts(rows_), std::vector<std::string>({"KEEP|||"})) << c.name;
  }

  Preferences("[BOOT]\t= 3\n[WRITE]\tWR\n");
  EXPECT_EQ(ImportRows("A,1,2\t\n# gain \xC2\xB5s\n; WR = 0x10\t; DATA = 1\nB,\xC3\xA9,\t4\n"),
            std::vector<std::string>({"BOOT||3|", "A|1|2|", "Reg_Write|0x10|1|", "B|\xC3\xA9|4|"}));
}

TEST(RegisterImportLimits, RowsAndAliasesBeyondTheLimitsAndOverlongLinesAreInvalid) {
  RegisterImportState state;
  RegisterConfigRows staged;
  std::string many;
  for (size_t i = 0; i <= kMaxRegisterImportRows; ++i) many += "W,1,2\n";
  std::istringstream in(many);
  const RegisterReadResult tooMany = ReadRegisterConfiguration(in, state, staged);
  EXPECT_EQ(tooMany.code, FileResult::kInvalidFormat);
  EXPECT_EQ(tooMany.line, static_cast<int64_t>(kMaxRegisterImportRows) + 1);

  std::string aliases;
  for (size_t i = 0; i <= kMaxRegisterAliases; ++i) aliases += "[SLAVE] s" + std::to_string(i) + " = 1\n";
  std::istringstream tooManyAliases(aliases);
  staged.clear();
  const RegisterReadResult refused = ReadRegisterPreferences(tooManyAliases, state, staged);
  EXPECT_EQ(refused.code, FileResult::kInvalidFormat);
  EXPECT_EQ(refused.line, static_cast<int64_t>(kMaxRegisterAliases) + 1);

  std::istringstream longLine(std::string(2 << 20, 'a'));
  staged.clear();
  EXPECT_EQ(ReadRegisterPreferences(longLine, state, staged).code, FileResult::kInvalidFormat);
}

TEST(RegisterImportMessages, NameTheFileAndLine) {
  EXPECT_EQ(RegisterImportMessage({FileResult::kOk, "a.csv", 0}), "");
  EXPECT_EQ(RegisterImportMessage({FileResult::kInvalidFormat, "/x/a.csv", 4}),
            "Invalid File Format\na.csv, line 4");
  EXPECT_EQ(RegisterImportMessage({static_cast<FileResult>(13), "/x/a.csv", 0}),
            "File Access Error : 13\na.csv");
}

}  // namespace
}  // namespace corvalis
