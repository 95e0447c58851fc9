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

class RecentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Module1.reset(); }
  void TearDown() override { Module1.reset(); }

  fs::path List() const { return folder_ / "CV_OpenRecent.txt"; }

  static std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (const RecentMenuItem& item : RecentMenuItems()) captions.push_back(item.caption);
    return captions;
  }

  ScratchFolder folder_;
};

TEST_F(RecentFilesTest, NoFileGivesAnEmptyList) {
  Module1.OpenRecentFileName = {"old"};
  Module1.OpenRecentFilePath = {"/old"};
  Module1.OpenRecentFileType = {0};
  EXPECT_EQ(GetOpenRecent(List()), -4);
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
      {"r.txt\n/p/r.txt\n2.7\nx\n/x\nnot a number\n",
       {"r.txt", "x"},
       {2, 0},
       {"1. r.txt", "2. x", "-", "Clear All Items"}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(List(), c.bytes);
    ASSERT_EQ(GetOpenRecent(List()), 0) << c.bytes;
    EXPECT_EQ(Module1.OpenRecentFileName, c.names) << c.bytes;
    EXPECT_EQ(Module1.OpenRecentFilePath.size(), c.names.size()) << c.bytes;
    EXPECT_EQ(Module1.OpenRecentFileType, c.types) << c.bytes;
    EXPECT_EQ(Captions(), c.captions) << c.bytes;
  }
  WriteFileBytes(List(), cases[3].bytes);
  ASSERT_EQ(GetOpenRecent(List()), 0);
  const std::vector<RecentMenuItem> items = RecentMenuItems();
  EXPECT_EQ(items[1].entry, 2) << "the caption \"3. ...\" reopens entry 2";
  EXPECT_EQ(items[2].entry, RecentMenuItem::kSeparator);
  EXPECT_EQ(items[3].entry, RecentMenuItem::kClearAll);
}

TEST_F(RecentFilesTest, UnreadableFileKeepsTheLists) {
  Module1.OpenRecentFileName = {"kept.lst"};
  Module1.OpenRecentFilePath = {"/kept.lst"};
  Module1.OpenRecentFileType = {0};
  fs::create_directory(List());
  EXPECT_EQ(GetOpenRecent(List()), -2);
  EXPECT_EQ(Module1.OpenRecentFileName, std::vector<std::string>{"kept.lst"});
}

TEST_F(RecentFilesTest, FirstEntryIsWrittenAsThreeLines) {
  ASSERT_EQ(SetOpenRecent(List(), "/work/lists/EventList.lst", kRecentEventList), 0);
  EXPECT_EQ(ReadFileBytes(List()), PlatformLines({"EventList.lst", "/work/lists/EventList.lst", "0"}));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"1. EventList.lst", "-", "Clear All Items"}));
  EXPECT_EQ(folder_.Tree(), std::vector<std::string>{"CV_OpenRecent.txt"});
}

TEST_F(RecentFilesTest, ZeroByteFileKeepsItsEmptyEntryBehindTheNewOne) {
  WriteFileBytes(List(), "");
  ASSERT_EQ(GetOpenRecent(List()), 0);
  ASSERT_EQ(SetOpenRecent(List(), "/s/lib.ssl", kRecentStreamLibrary), 0);
  EXPECT_EQ(ReadFileBytes(List()), PlatformLines({"lib.ssl", "/s/lib.ssl", "1", "", "", "0"}));
}

TEST_F(RecentFilesTest, ListedFileMovesToTheTopWithItsStoredSpelling) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 6; ++i) {
    lines.insert(lines.end(),
                 {"F" + std::to_string(i) + ".lst", "/Data/F" + std::to_string(i) + ".lst", "0"});
  }
  WriteFileBytes(List(), PlatformLines(lines));
  ASSERT_EQ(GetOpenRecent(List()), 0);
  // Position 5 again, spelled in another letter case: the same entry.
  ASSERT_EQ(SetOpenRecent(List(), "/DATA/f5.LST", kRecentEventList), 0);
  EXPECT_EQ(Module1.OpenRecentFileName,
            (std::vector<std::string>{"F5.lst", "F1.lst", "F2.lst", "F3.lst", "F4.lst", "F6.lst"}));
  EXPECT_EQ(Module1.OpenRecentFilePath[0], "/Data/F5.lst");
  EXPECT_EQ(Captions()[1], "2. F1.lst");

  // The same file as another type is another entry.
  ASSERT_EQ(SetOpenRecent(List(), "/Data/F5.lst", kRecentRegisterConfiguration), 0);
  EXPECT_EQ(Module1.OpenRecentFileName.size(), 7u);
  EXPECT_EQ(Module1.OpenRecentFileType[0], kRecentRegisterConfiguration);
  EXPECT_EQ(Module1.OpenRecentFileType[1], kRecentEventList);
}

TEST_F(RecentFilesTest, NewFileDropsOnlyTheTwentyFirstEntry) {
  for (size_t length : {size_t{20}, size_t{21}, size_t{25}}) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < length; ++i) {
      lines.insert(lines.end(), {"E" + std::to_string(i), "/E" + std::to_string(i), "0"});
    }
    WriteFileBytes(List(), PlatformLines(lines));
    ASSERT_EQ(GetOpenRecent(List()), 0);
    ASSERT_EQ(SetOpenRecent(List(), "/new.lst", kRecentEventList), 0);
    const std::vector<std::string>& names = Module1.OpenRecentFileName;
    ASSERT_EQ(names.size(), length < kMaxRecentFiles ? length + 1 : length) << length;
    EXPECT_EQ(names[0], "new.lst");
    EXPECT_EQ(names[20], "E19") << length;
    if (length > kMaxRecentFiles) {
      EXPECT_EQ(names[21], "E21") << "E20 is dropped, the ones behind it stay";
      EXPECT_EQ(names.back(), "E24");
    }
  }
}

TEST_F(RecentFilesTest, LineBreaksInANameCannotShiftTheFile) {
  ASSERT_EQ(SetOpenRecent(List(), "/odd/two\nlines.lst", kRecentEventList), 0);
  EXPECT_EQ(ReadFileBytes(List()), PlatformLines({"two", "/odd/two", "0"}));
}

TEST_F(RecentFilesTest, FailedWriteKeepsTheNewOrderInMemory) {
  Module1.OpenRecentFileName = {"a.lst"};
  Module1.OpenRecentFilePath = {"/a.lst"};
  Module1.OpenRecentFileType = {0};
  EXPECT_NE(SetOpenRecent(folder_ / "missing" / "CV_OpenRecent.txt", "/b.lst", kRecentEventList), 0);
  EXPECT_EQ(Module1.OpenRecentFileName, (std::vector<std::string>{"b.lst", "a.lst"}));
  EXPECT_TRUE(folder_.Tree().empty());
}

}  // namespace
}  // namespace corvalis
