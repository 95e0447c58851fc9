/*
 * Checks ReplaceFile, which puts new bytes in a file's place in one call, and the Create and
 * Commit steps of ReplacingFile. The tests look at the target's bytes and permissions and at the
 * folder listing, since a leftover temporary file would show only there.
 */
#include "core/fileio/file_replace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

TEST(FileReplaceTest, ReplacesTheWholeFileAndKeepsItsPermissions) {
  ScratchFolder folder;
  const fs::path file = folder / "a.txt";
  ASSERT_EQ(ReplaceFile(file, "new file"), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(file), "new file");

  // The old content is far longer than the new, so bytes left over from it would show.
  WriteFileBytes(file, std::string(5000, 'o'));
  const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(file, ownerOnly);
  ASSERT_EQ(ReplaceFile(file, "short"), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(file), "short");
  EXPECT_EQ(fs::status(file).permissions(), ownerOnly);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.txt"}) << "no temporary file is left";
}

TEST(FileReplaceTest, WhatCannotBeReplacedIsLeftAsItIs) {
  ScratchFolder folder;
  EXPECT_EQ(ReplaceFile({}, "x"), FileResult::kNotCreated);
  // A folder in the target's place is refused at creation with the same code as an empty path or a
  // missing parent folder.
  fs::create_directory(folder / "sub");
  EXPECT_EQ(ReplaceFile(folder / "sub", "x"), FileResult::kNotCreated);
  EXPECT_TRUE(fs::is_directory(folder / "sub"));
  EXPECT_EQ(ReplaceFile(folder / "missing" / "a.txt", "x"), FileResult::kNotCreated);

  // A replacement given up before its commit leaves the old file alone.
  WriteFileBytes(folder / "b.txt", "old");
  {
    ReplacingFile file;
    ASSERT_EQ(file.Create(folder / "b.txt"), FileResult::kOk);
  }
  EXPECT_EQ(ReadFileBytes(folder / "b.txt"), "old");
  EXPECT_EQ(folder.Tree(), (std::vector<std::string>{"b.txt", "sub"}));

  ReplacingFile never;
  EXPECT_EQ(never.Commit("x"), FileResult::kInputOutputError);
}

}  // namespace
}  // namespace corvalis
