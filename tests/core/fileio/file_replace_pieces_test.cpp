/*
 * Checks ReplacingFile used in pieces: Create names the target, each Write adds bytes, and Commit
 * appends its own last piece and puts the whole in the target's place. Until then the target keeps
 * its old bytes, and an object destroyed without a commit leaves neither a change nor a second
 * file.
 */
#include <gtest/gtest.h>

#include "../test_support.h"
#include "core/fileio/file_replace.h"

namespace corvalis {
namespace {

using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

TEST(ReplacingFilePiecesTest, PiecesThenCommitReplaceTheTarget) {
  ScratchFolder folder;
  WriteFileBytes(folder / "t.txt", "old");
  {
    ReplacingFile file;
    ASSERT_EQ(file.Create(folder / "t.txt"), FileResult::kOk);
    EXPECT_EQ(file.Write("one,"), FileResult::kOk);
    EXPECT_EQ(file.Write(""), FileResult::kOk);
    EXPECT_EQ(file.Write("two,"), FileResult::kOk);
    // Read before the commit: "one,two," has been written by now, yet must not show in the target.
    EXPECT_EQ(ReadFileBytes(folder / "t.txt"), "old");
    EXPECT_EQ(file.Commit("three"), FileResult::kOk);
  }
  EXPECT_EQ(ReadFileBytes(folder / "t.txt"), "one,two,three");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"t.txt"});
}

TEST(ReplacingFilePiecesTest, AbandonedOrUncreatedWritesChangeNothing) {
  ScratchFolder folder;
  WriteFileBytes(folder / "t.txt", "old");
  {
    ReplacingFile file;
    ASSERT_EQ(file.Create(folder / "t.txt"), FileResult::kOk);
    EXPECT_EQ(file.Write("new"), FileResult::kOk);
  }  // never committed
  EXPECT_EQ(ReadFileBytes(folder / "t.txt"), "old");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"t.txt"});
  ReplacingFile never;
  EXPECT_NE(never.Write("x"), FileResult::kOk);
  EXPECT_NE(never.Commit("x"), FileResult::kOk);
}

}  // namespace
}  // namespace corvalis
