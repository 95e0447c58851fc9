// The finalize-script window's event-list save: the main writer's file with
// the day of the save on both date lines.
#include "core/files/script_file_save.h"

#include <gtest/gtest.h>

#include "../generation/xml_test_support.h"
#include "../test_support.h"
#include "core/files/event_list_writer.h"

namespace corvalis {
namespace {

using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

// Splits at "\r\n" and requires the text to end with one: "a\r\nb\r\n" gives {"a", "b"} and leaves
// start at 6, the size. A file without the last line end fails the check instead of losing its
// tail unnoticed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

class ScriptFileSaveTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  // Has to stay declared before w, which is a reference into it; members are initialized in
  // declaration order.
  Session s = xml_test::XmlSession();
  Window1State& w = s.Window1;
  DateTime now;

  void SetUp() override {
    now.SetDate(2024, 3, 5);
    w.strScriptDefArray = {"first", "second", "third"};
    w.flgScriptWasEdited = 1;
  }
};

TEST_F(ScriptFileSaveTest, SameLinesAsTheMainWriterExceptTheDates) {
  int recent = 0;
  FileHooks hooks;
  hooks.SetOpenRecent = [&recent](const std::filesystem::path&, int64_t) { ++recent; };
  ASSERT_EQ(FileSave(s, folder / "main.lst", {}), FileResult::kOk);
  // Set again so that the check at the end speaks of SaveScriptFile alone, whatever the first save
  // did to the flag.
  w.flgScriptWasEdited = 1;
  ASSERT_EQ(SaveScriptFile(s, folder / "view.lst", now, hooks), FileResult::kOk);
  EXPECT_EQ(recent, 0);

  const std::vector<std::string> main = Lines(ReadFileBytes(folder / "main.lst"));
  const std::vector<std::string> view = Lines(ReadFileBytes(folder / "view.lst"));
  // Stops the test on a mismatch, because the loop indexes both files with the same i.
  ASSERT_EQ(main.size(), view.size());
  size_t differing = 0;
  for (size_t i = 0; i < main.size(); ++i) {
    if (main[i] == view[i]) continue;
    ++differing;
    EXPECT_EQ(view[i], "5/3/2024") << "line " << i + 1;
    EXPECT_TRUE(main[i] == "5/3/2017" || main[i] == "12/11/2018") << main[i];
  }
  EXPECT_EQ(differing, 2u);
  // The window's own dates stay; the save was not of its current file.
  EXPECT_EQ(w.dCreationDate.Year, 2017);
  EXPECT_EQ(w.dModificationDate.Month, 11);
  EXPECT_EQ(w.flgScriptWasEdited, 1);
}

TEST_F(ScriptFileSaveTest, SavingTheCurrentFileClearsTheEditedFlag) {
  // The target equals the current file here, which lets the flag drop to 0; the test above saves
  // to another path and keeps it at 1.
  w.FileToSave = folder / "current.lst";
  ASSERT_EQ(SaveScriptFile(s, folder / "current.lst", now), FileResult::kOk);
  EXPECT_EQ(w.flgScriptWasEdited, 0);
}

TEST_F(ScriptFileSaveTest, NoFileWritesNothing) {
  // A marker value: the separator is replaced even though no file is given, so that step comes
  // before the return for the empty path.
  s.Module1.strDecimalSeparator = "?";
  EXPECT_EQ(SaveScriptFile(s, {}, now), FileResult::kNoFileGiven);
  EXPECT_EQ(ResultCode(FileResult::kNoFileGiven), -3);
  EXPECT_NE(s.Module1.strDecimalSeparator, "?");
  EXPECT_TRUE(folder.Entries().empty());
  EXPECT_EQ(w.flgScriptWasEdited, 1);
}

TEST_F(ScriptFileSaveTest, ACreationFailureIsLeftToTheCaller) {
  std::vector<std::string> shown;
  FileHooks hooks;
  hooks.ShowMessage = [&shown](const std::string& text) { shown.push_back(text); };
  // The target is the current file, so the flag staying at 1 comes from the failure and not from a
  // differing path.
  w.FileToSave = folder / "missing/file.lst";
  EXPECT_EQ(SaveScriptFile(s, folder / "missing/file.lst", now, hooks), FileResult::kNotCreated);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(w.flgScriptWasEdited, 1);
  EXPECT_EQ(w.dCreationDate.Year, 2017);
}

TEST_F(ScriptFileSaveTest, ALongerOldFileLeavesNoTrace) {
  const std::string old(100000, 'x');
  WriteFileBytes(folder / "old.lst", old);
  ASSERT_EQ(SaveScriptFile(s, folder / "old.lst", now), FileResult::kOk);
  const std::string text = ReadFileBytes(folder / "old.lst");
  // A run of 21 x can only be a rest of the old 100000 bytes, which would remain if the file were
  // overwritten without being cut.
  EXPECT_EQ(text.find('x' + std::string(20, 'x')), std::string::npos);
  EXPECT_EQ(text.substr(0, 27), "[DododOzer][Corvalis][Rev 1");
}

}  // namespace
}  // namespace corvalis
