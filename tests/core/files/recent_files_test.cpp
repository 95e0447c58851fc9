/*
 * Tests the list of recently opened files, held in Module1 as three parallel vectors for name,
 * path and type, and stored as three text lines per entry. GetOpenRecent fills the vectors from
 * the file, SetOpenRecent puts one file at the front and writes the list back, and RecentMenuItems
 * turns the vectors into menu captions. SetOpenRecent works on the vectors in memory, so a test
 * that prepares a list file has to call Get before Set.
 */
#include "core/files/recent_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/module1.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::PlatformLines;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

// Gives the tests short forms of the calls, all working on the inherited Module1 and on one list
// file in a scratch folder.
class RecentFilesTest : public test_support::SharedStateTest {
 protected:
  // Only a path: the file does not exist until a test or Set writes it, which the missing-file
  // test relies on.
  fs::path List() const { return folder_ / "CV_OpenRecent.txt"; }

  FileResult Get() { return GetOpenRecent(Module1, List()); }
  FileResult Set(const fs::path& file, int64_t type) { return SetOpenRecent(Module1, List(), file, type); }

  // Includes the separator and the clear item, so even a list without named entries gives two
  // captions.
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const RecentMenuItem& item : RecentMenuItems(Module1)) captions.push_back(item.caption);
    return captions;
  }

  // GoogleTest builds a new fixture object for each test, so no test sees another's list file.
  ScratchFolder folder_;
};

TEST_F(RecentFilesTest, NoFileGivesAnEmptyList) {
  // Old entries are put in first to show that a missing file empties all three vectors.
  Module1.OpenRecentFileName = {"old"};
  Module1.OpenRecentFilePath = {"/old"};
  Module1.OpenRecentFileType = {0};
  EXPECT_EQ(Get(), FileResult::kFileNotFound);
  EXPECT_TRUE(Module1.OpenRecentFileName.empty());
  EXPECT_TRUE(Module1.OpenRecentFilePath.empty());
  EXPECT_TRUE(Module1.OpenRecentFileType.empty());
}

TEST_F(RecentFilesTest, ReadingTestsForTheEndAfterEachEntry) {
  struct Case {
    std::string bytes;
    std::vector<std::string> names;
    std::vector<int64_t> types;
    std::vector<std::string> captions;
  };
  // The end is tested only after a whole entry, so even a zero-byte file gives one entry with
  // empty name, empty path and type 0. CR LF, LF and a lone CR each end a line. Entries with an
  // empty name get no caption but still use up a number.
  const std::vector<Case> cases = {
      {"", {""}, {0}, {"-", "Clear All Items"}},
      {"a.lst\n/p/a.lst\n0\n", {"a.lst"}, {0}, {"1. a.lst", "-", "Clear All Items"}},
      // A blank line after the last entry makes one more, empty entry.
      {"a.lst\n/p/a.lst\n0\n\n", {"a.lst", ""}, {0, 0}, {"1. a.lst", "-", "Clear All Items"}},
      // An empty name keeps its place in the numbering.
      {"a.lst\r\n/p/a.lst\r\n0\r\n\r\n\r\n1\r\nc.v1.ssl\r\n/p/c.v1.ssl\r\n1\r\n",
       {"a.lst", "", "c.v1.ssl"},
       {0, 1, 1},
       {"1. a.lst", "3. c.v1.ssl", "-", "Clear All Items"}},
      // A file that ends inside an entry: the rest of it is empty.
      {"a.lst\r/p/a.lst", {"a.lst"}, {0}, {"1. a.lst", "-", "Clear All Items"}},
      // The type is the line's leading integer.
      {"r.txt\n/p/r.txt\n2.7\nx\n/x\nnot a number\ny\n/y\n1e2\n",
       {"r.txt", "x", "y"},
       {2, 0, 1},
       {"1. r.txt", "2. x", "3. y", "-", "Clear All Items"}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(List(), c.bytes);
    ASSERT_EQ(Get(), FileResult::kOk) << c.bytes;
    EXPECT_EQ(Module1.OpenRecentFileName, c.names) << c.bytes;
    // The three vectors must stay equally long, because one index addresses the same entry in
    // each.
    EXPECT_EQ(Module1.OpenRecentFilePath.size(), c.names.size()) << c.bytes;
    EXPECT_EQ(Module1.OpenRecentFileType, c.types) << c.bytes;
    EXPECT_EQ(Captions(), c.captions) << c.bytes;
  }
  // Index 3 is the case with an empty name in the middle, so adding or moving cases above it must
  // keep this index right.
  WriteFileBytes(List(), cases[3].bytes);
  ASSERT_EQ(Get(), FileResult::kOk);
  const std::vector<RecentMenuItem> items = RecentMenuItems(Module1);
  // Captions count from 1 and entries from 0. The second menu item is also not the second entry,
  // as the unnamed one is left out, so a menu handler has to use the item's entry and not its
  // position.
  EXPECT_EQ(items[1].entry, 2) << "the caption \"3. ...\" reopens entry 2";
  EXPECT_EQ(items[2].entry, RecentMenuItem::kSeparator);
  EXPECT_EQ(items[3].entry, RecentMenuItem::kClearAll);
}

TEST_F(RecentFilesTest, UnreadableFileKeepsTheLists) {
  Module1.OpenRecentFileName = {"kept.lst"};
  Module1.OpenRecentFilePath = {"/kept.lst"};
  Module1.OpenRecentFileType = {0};
  // A folder in place of the list file exists but cannot be read as a file. Unlike a missing file,
  // this must not empty the vectors.
  fs::create_directory(List());
  EXPECT_EQ(Get(), FileResult::kInvalidFormat);
  EXPECT_EQ(Module1.OpenRecentFileName, std::vector<std::string>{"kept.lst"});
}

TEST_F(RecentFilesTest, FirstEntryIsWrittenAsThreeLines) {
  ASSERT_EQ(Set("/work/lists/EventList.lst", kRecentEventList), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(List()), PlatformLines({"EventList.lst", "/work/lists/EventList.lst", "0"}));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"1. EventList.lst", "-", "Clear All Items"}));
  // The list file is the only thing in the folder, so writing leaves no other file behind.
  EXPECT_EQ(folder_.Tree(), std::vector<std::string>{"CV_OpenRecent.txt"});
}

TEST_F(RecentFilesTest, ZeroByteFileKeepsItsEmptyEntryBehindTheNewOne) {
  WriteFileBytes(List(), "");
  ASSERT_EQ(Get(), FileResult::kOk);
  ASSERT_EQ(Set("/s/lib.ssl", kRecentStreamLibrary), FileResult::kOk);
  // The second group of three is the empty entry: a blank name, a blank path and type 0.
  EXPECT_EQ(ReadFileBytes(List()), PlatformLines({"lib.ssl", "/s/lib.ssl", "1", "", "", "0"}));
}

TEST_F(RecentFilesTest, ListedFileMovesToTheTop) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 6; ++i) {
    lines.insert(lines.end(),
                 {"F" + std::to_string(i) + ".lst", "/Data/F" + std::to_string(i) + ".lst", "0"});
  }
  WriteFileBytes(List(), PlatformLines(lines));
  ASSERT_EQ(Get(), FileResult::kOk);
  ASSERT_EQ(Set("/Data/F5.lst", kRecentEventList), FileResult::kOk);
  // F5 leaves its old place and goes to the front. F1 to F4 each move down by one, while F6 behind
  // them stays where it was.
  EXPECT_EQ(Module1.OpenRecentFileName,
            (std::vector<std::string>{"F5.lst", "F1.lst", "F2.lst", "F3.lst", "F4.lst", "F6.lst"}));
  EXPECT_EQ(Module1.OpenRecentFilePath[0], "/Data/F5.lst");
  EXPECT_EQ(Captions()[1], "2. F1.lst");

  // The same file as another type is another entry.
  ASSERT_EQ(Set("/Data/F5.lst", kRecentRegisterConfiguration), FileResult::kOk);
  // Name and path match an entry but the type does not, so nothing is removed and six entries
  // become seven.
  EXPECT_EQ(Module1.OpenRecentFileName.size(), 7u);
  EXPECT_EQ(Module1.OpenRecentFileType[0], kRecentRegisterConfiguration);
  EXPECT_EQ(Module1.OpenRecentFileType[1], kRecentEventList);
}

TEST_F(RecentFilesTest, NamesAndPathsCompareExactly) {
  // On a case-sensitive file system these are two files.
  ASSERT_EQ(Set("/d/a.lst", kRecentEventList), FileResult::kOk);
  ASSERT_EQ(Set("/d/A.lst", kRecentEventList), FileResult::kOk);
  EXPECT_EQ(Module1.OpenRecentFileName, (std::vector<std::string>{"A.lst", "a.lst"}));
  EXPECT_EQ(Module1.OpenRecentFilePath, (std::vector<std::string>{"/d/A.lst", "/d/a.lst"}));
  EXPECT_EQ(ReadFileBytes(List()), PlatformLines({"A.lst", "/d/A.lst", "0", "a.lst", "/d/a.lst", "0"}));

  // A folder spelled in another letter case is another path as well.
  ASSERT_EQ(Set("/D/a.lst", kRecentEventList), FileResult::kOk);
  EXPECT_EQ(Module1.OpenRecentFilePath, (std::vector<std::string>{"/D/a.lst", "/d/A.lst", "/d/a.lst"}));

  // The exact spelling again moves its own entry.
  ASSERT_EQ(Set("/d/a.lst", kRecentEventList), FileResult::kOk);
  // Only the entry whose path matches in every letter moves from the last place to the first; the
  // other two keep their order.
  EXPECT_EQ(Module1.OpenRecentFilePath, (std::vector<std::string>{"/d/a.lst", "/D/a.lst", "/d/A.lst"}));
}

TEST_F(RecentFilesTest, NewFileDropsOnlyTheTwentyFirstEntry) {
  // The lengths lie just below the limit, at it and beyond it; a longer list can only come from
  // the file.
  for (size_t length : {size_t{20}, size_t{21}, size_t{25}}) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < length; ++i) {
      lines.insert(lines.end(), {"E" + std::to_string(i), "/E" + std::to_string(i), "0"});
    }
    WriteFileBytes(List(), PlatformLines(lines));
    ASSERT_EQ(Get(), FileResult::kOk);
    ASSERT_EQ(Set("/new.lst", kRecentEventList), FileResult::kOk);
    const std::vector<std::string>& names = Module1.OpenRecentFileName;
    // A list of 20 grows to 21. Lists of 21 and 25 keep their length, as one entry goes for the
    // one that comes in.
    ASSERT_EQ(names.size(), length < kMaxRecentFiles ? length + 1 : length) << length;
    EXPECT_EQ(names[0], "new.lst");
    // The new name pushes the others down by one, so E19 lands on index 20, the last place within
    // the limit.
    EXPECT_EQ(names[20], "E19") << length;
    // Only the list of 25 has entries behind the dropped one. They keep their index, because the
    // insertion and the removal cancel out for them.
    if (length > kMaxRecentFiles) {
      EXPECT_EQ(names[21], "E21") << "E20 is dropped, the ones behind it stay";
      EXPECT_EQ(names.back(), "E24");
    }
  }
}

TEST_F(RecentFilesTest, LineBreaksInANameCannotShiftTheFile) {
  ASSERT_EQ(Set("/odd/two\nlines.lst", kRecentEventList), FileResult::kOk);
  // Name and path are both cut at the line break. Written whole, they would add lines and break
  // the grouping by three for every entry that follows.
  EXPECT_EQ(ReadFileBytes(List()), PlatformLines({"two", "/odd/two", "0"}));
}

TEST_F(RecentFilesTest, FailedWriteKeepsTheNewOrderInMemory) {
  Module1.OpenRecentFileName = {"a.lst"};
  Module1.OpenRecentFilePath = {"/a.lst"};
  Module1.OpenRecentFileType = {0};
  // The parent folder does not exist, so the write has to fail; the test leaves open which error
  // is returned.
  EXPECT_NE(SetOpenRecent(Module1, folder_ / "missing" / "CV_OpenRecent.txt", "/b.lst", kRecentEventList),
            FileResult::kOk);
  EXPECT_EQ(Module1.OpenRecentFileName, (std::vector<std::string>{"b.lst", "a.lst"}));
  // The failed write creates neither the parent folder nor a partial file.
  EXPECT_TRUE(folder_.Tree().empty());
}

}  // namespace
}  // namespace corvalis
