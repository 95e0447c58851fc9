/*
 * Checks where the program's working folders lie under a home folder, how a file in them is looked
 * up, and how they are created. Lookup and creation run against scratch folders, so the real home
 * is not touched. The lookup only inspects the disk and falls back to a bare file name, while
 * EnsureWorkFolder does the creating and reports success as 0.
 */
#include "core/files/work_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

// These calls only join path parts, so the home named here need not exist.
TEST(WorkFolderTest, FolderAndHandOverFilesLieUnderHome) {
  const fs::path home = "/home/someone";
  EXPECT_EQ(WorkFolder(home), fs::path("/home/someone/Qor/DododOzer"));
  EXPECT_EQ(HandOverFolder(home), fs::path("/home/someone/Qor/DododOzer/tmp"));
  EXPECT_EQ(HandOverFile(home, "__cmd.txt"), fs::path("/home/someone/Qor/DododOzer/tmp/__cmd.txt"));
}

// The full path comes back only if each folder down to the subfolder exists; otherwise the result
// is the file name alone, which is relative to the current directory. The file itself is not
// created in any case, so its absence does not affect the answer.
TEST(WorkFolderTest, LookupTestsTheFoldersFromTheOutsideIn) {
  struct Case {
    std::vector<std::string> folders;  // created below home, in order
    std::string subfolder;
    bool found;
  };
  const std::vector<Case> cases = {
      {{}, "tmp", false},
      {{"Qor"}, "tmp", false},
      {{"Qor", "Qor/DododOzer"}, "tmp", false},
      {{"Qor", "Qor/DododOzer", "Qor/DododOzer/tmp"}, "tmp", true},
      // Each lookup stands by itself: "project" is found while "tmp" is not.
      {{"Qor", "Qor/DododOzer", "Qor/DododOzer/project"}, "project", true},
      {{"Qor", "Qor/DododOzer", "Qor/DododOzer/project"}, "tmp", false},
      {{"Qor", "Qor/DododOzer", "Qor/DododOzer/libs"}, "libs", true},
  };
  for (const Case& c : cases) {
    ScratchFolder home;
    // create_directory makes one level only, which is why each case lists parents before their
    // children.
    for (const std::string& folder : c.folders) fs::create_directory(home / folder);
    const fs::path result = WorkFolderFile(home.path(), c.subfolder, "CVSW_Config.txt");
    const fs::path expected = c.found ? home.path() / "Qor" / "DododOzer" / c.subfolder / "CVSW_Config.txt"
                                      : fs::path("CVSW_Config.txt");
    EXPECT_EQ(result, expected) << c.subfolder << " with " << c.folders.size() << " folders";
    EXPECT_EQ(home.Tree().size(), c.folders.size()) << "the lookup creates nothing";
  }
}

// The name exists here but is no directory, so a lookup that tested mere existence would go wrong.
TEST(WorkFolderTest, LookupTakesTheBareNameWhenAFileStandsForAFolder) {
  ScratchFolder home;
  fs::create_directories(home / "Qor");
  WriteFileBytes(home / "Qor" / "DododOzer", "not a folder");
  EXPECT_EQ(WorkFolderFile(home.path(), "tmp", "CV_OpenRecent.txt"), fs::path("CV_OpenRecent.txt"));
}

TEST(WorkFolderTest, EnsureCreatesOwnerOnlyFoldersOnce) {
  ScratchFolder home;
  ASSERT_EQ(EnsureWorkFolder(home.path()), 0);
  EXPECT_EQ(home.Tree(), (std::vector<std::string>{"Qor", "Qor/DododOzer", "Qor/DododOzer/libs",
                                                   "Qor/DododOzer/project", "Qor/DododOzer/tmp"}));
#ifndef _WIN32
  // Group and others must hold no permission bit and the owner all three, which is mode 0700 on
  // each folder, the outer ones included.
  for (const std::string& folder : home.Tree()) {
    const fs::perms perms = fs::status(home / folder).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << folder;
    EXPECT_EQ(perms & fs::perms::owner_all, fs::perms::owner_all) << folder;
  }
#endif
  // A second start finds everything in place and keeps what is there.
  WriteFileBytes(home / "Qor" / "DododOzer" / "tmp" / "CVSW_Config.txt", "1\n");
  EXPECT_EQ(EnsureWorkFolder(home.path()), 0);
  EXPECT_EQ(test_support::ReadFileBytes(home / "Qor" / "DododOzer" / "tmp" / "CVSW_Config.txt"), "1\n");
  EXPECT_EQ(WorkFolderFile(home.path(), "tmp", "CVSW_Config.txt"),
            home.path() / "Qor" / "DododOzer" / "tmp" / "CVSW_Config.txt");
}

TEST(WorkFolderTest, EnsureFailsWhereAFileStandsForAFolder) {
  ScratchFolder home;
  WriteFileBytes(home / "Qor", "not a folder");
  EXPECT_NE(EnsureWorkFolder(home.path()), 0);
  // The home folder itself is a precondition: with its parents absent, the call fails instead of
  // building the whole chain.
  ScratchFolder missing;
  EXPECT_NE(EnsureWorkFolder(missing / "no" / "such" / "home"), 0);
}

}  // namespace
}  // namespace corvalis
