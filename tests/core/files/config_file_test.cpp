/*
 * Checks WriteConfigFile and ReadConfigFile, which keep a reload flag and four file paths in a
 * five-line text file. The order is fixed: flag, user messages, I2C script, DLL, user registers,
 * with "-" for a path that is not set. The paths are taken over only under a flag of 1, while the
 * flag itself is kept whatever its number. Other tests cover failed reads, which must leave the
 * state alone, and failed writes, which must leave the target alone.
 */
#include "core/files/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/window1_state.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using test_support::PlatformLines;
using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

TEST(ConfigFileTest, DefaultsWriteTheFlagAndFourDashes) {
  ScratchFolder folder;
  const Window1State w;
  ASSERT_EQ(WriteConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "CVSW_Config.txt"), PlatformLines({"0", "-", "-", "-", "-"}));
  EXPECT_EQ(folder.Tree(), std::vector<std::string>{"CVSW_Config.txt"}) << "no temporary file is left";
}

TEST(ConfigFileTest, RoundTripKeepsFlagAndPaths) {
  ScratchFolder folder;
  Window1State w;
  w.flgFileReload = 1;
  w.fileUserMsg = "/data/my messages.msg";
  w.fileI2CScript = "/data/i2c.csv";
  // One path is left unset between two that are set: its "-" must hold the fourth line, or the
  // register path would be read as the DLL.
  w.fileUserRegister = "/data/regs.csv";  // the DLL stays none
  ASSERT_EQ(WriteConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "CVSW_Config.txt"),
            PlatformLines({"1", "/data/my messages.msg", "/data/i2c.csv", "-", "/data/regs.csv"}));

  // Read into a fresh state, so that equal paths must come from the file.
  Window1State read;
  ASSERT_EQ(ReadConfigFile(read, folder / "CVSW_Config.txt"), FileResult::kOk);
  EXPECT_EQ(read.flgFileReload, 1);
  EXPECT_EQ(read.fileUserMsg, w.fileUserMsg);
  EXPECT_EQ(read.fileI2CScript, w.fileI2CScript);
  EXPECT_TRUE(read.fileUserDLL.empty());
  EXPECT_EQ(read.fileUserRegister, w.fileUserRegister);
}

TEST(ConfigFileTest, PathsAreReadOnlyWhenTheFlagIsOne) {
  // One file content with the state expected after reading it. The script and DLL paths have no
  // field here because they are expected empty in all cases: where the flag is 1, those two lines
  // hold "-" or are missing.
  struct Case {
    std::string bytes;
    int64_t flag;
    std::string userMsg;  // expected; "" none
    std::string register_;
  };
  const std::vector<Case> cases = {
      {"1\n-\n-\n-\n-\n", 1, "", ""},
      {"0\n/a.msg\n/b\n/c\n/d\n", 0, "", ""},
      {"2\n/a.msg\n/b\n/c\n/d\n", 2, "", ""},
      {"no number\n/a.msg\n/b\n/c\n/d\n", 0, "", ""},
      // The flag is the line's leading integer.
      {"1.9\n/a.msg\n-\n-\n/d\n", 1, "/a.msg", "/d"},
      {"1e2\n/a.msg\n-\n-\n/d\n", 1, "/a.msg", "/d"},
      {" +1 \n/a.msg\n-\n-\n/d\n", 1, "/a.msg", "/d"},
      {"&h1\n/a.msg\n/b\n/c\n/d\n", 0, "", ""},
      {"-1\n/a.msg\n/b\n/c\n/d\n", -1, "", ""},
      {"1\r\n/a.msg\r\n-\r\n-\r\n/d\r\n", 1, "/a.msg", "/d"},  // CR LF
      {"1\r/a.msg\r-\r-\r/d", 1, "/a.msg", "/d"},              // CR, no final line end
      {"1\n/a.msg\n", 1, "/a.msg", ""},                        // short file: missing lines give none
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    // Folder and state are new for each case, so nothing carries over from the case before.
    ScratchFolder folder;
    WriteFileBytes(folder / "CVSW_Config.txt", c.bytes);
    Window1State w;
    ASSERT_EQ(ReadConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kOk) << c.bytes;
    EXPECT_EQ(w.flgFileReload, c.flag) << c.bytes;
    // An empty expected text makes an empty path, so the same comparison also covers a path that
    // is not set.
    EXPECT_EQ(w.fileUserMsg, fs::path(c.userMsg)) << c.bytes;
    EXPECT_TRUE(w.fileI2CScript.empty()) << c.bytes;
    EXPECT_TRUE(w.fileUserDLL.empty()) << c.bytes;
    EXPECT_EQ(w.fileUserRegister, fs::path(c.register_)) << c.bytes;
  }
}

TEST(ConfigFileTest, FlagTwoIsWrittenBack) {
  ScratchFolder folder;
  WriteFileBytes(folder / "CVSW_Config.txt", "2\n/a\n/b\n/c\n/d\n");
  Window1State w;
  ASSERT_EQ(ReadConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kOk);
  ASSERT_EQ(WriteConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kOk);
  // The flag survives as 2, but the paths were not taken over while reading, so writing back
  // replaces them with dashes.
  EXPECT_EQ(ReadFileBytes(folder / "CVSW_Config.txt"), PlatformLines({"2", "-", "-", "-", "-"}));
}

TEST(ConfigFileTest, MissingOrUnreadableFileChangesNothing) {
  ScratchFolder folder;
  Window1State w;
  // Values other than the defaults, so that a failed read that reset the state would show at the
  // end.
  w.flgFileReload = 1;
  w.fileUserDLL = "/x.dll";
  EXPECT_EQ(ReadConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kFileNotFound);
  EXPECT_EQ(ReadConfigFile(w, fs::path()), FileResult::kFileNotFound);
  fs::create_directory(folder / "folder.txt");
  EXPECT_EQ(ReadConfigFile(w, folder / "folder.txt"), FileResult::kInvalidFormat);
  WriteFileBytes(folder / "huge.txt", std::string(kMaxSupportFileBytes + 1, '\n'));
  EXPECT_EQ(ReadConfigFile(w, folder / "huge.txt"), FileResult::kInvalidFormat);
  EXPECT_EQ(w.flgFileReload, 1);
  EXPECT_EQ(w.fileUserDLL, fs::path("/x.dll"));
}

TEST(ConfigFileTest, LineBreakInAPathCannotShiftTheLines) {
  ScratchFolder folder;
  Window1State w;
  w.flgFileReload = 1;
  w.fileUserMsg = "/data/first\nsecond";
  // The text in front of the first break is empty here, so the path is written as "-", just like
  // one that is not set. The path above keeps its part before the break.
  w.fileI2CScript = "\r\n/only/after/a/break";
  ASSERT_EQ(WriteConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(folder / "CVSW_Config.txt"), PlatformLines({"1", "/data/first", "-", "-", "-"}));
}

TEST(ConfigFileTest, FailedWriteReportsAndLeavesTheTarget) {
  ScratchFolder folder;
  const Window1State w;
  EXPECT_NE(WriteConfigFile(w, folder / "no such folder" / "CVSW_Config.txt"), FileResult::kOk);
  EXPECT_NE(WriteConfigFile(w, fs::path()), FileResult::kOk);
  fs::create_directories(folder / "CVSW_Config.txt" / "inside");  // a folder stands in the way
  EXPECT_NE(WriteConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kOk);
  // The folder and what it contains are still there, and no temporary file was added beside them.
  EXPECT_EQ(folder.Tree(), (std::vector<std::string>{"CVSW_Config.txt", "CVSW_Config.txt/inside"}));
}

#ifndef _WIN32
TEST(ConfigFileTest, LinkIsWrittenThroughAndReadOnlyFileIsKept) {
  ScratchFolder folder;
  // The real file lies in another folder than the link. The new bytes must arrive there while the
  // link stays a link; replacing the path as given would turn the link into a plain file and leave
  // the old content behind.
  fs::create_directory(folder / "real");
  WriteFileBytes(folder / "real" / "config.txt", "old");
  fs::create_symlink(folder / "real" / "config.txt", folder / "CVSW_Config.txt");
  const Window1State w;
  ASSERT_EQ(WriteConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kOk);
  EXPECT_TRUE(fs::is_symlink(folder / "CVSW_Config.txt"));
  EXPECT_EQ(ReadFileBytes(folder / "real" / "config.txt"), PlatformLines({"0", "-", "-", "-", "-"}));

  // File permissions do not stop the superuser on POSIX systems, so the rest of the test could not
  // see a refusal.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes read-only files";
  // A rename over a read-only file needs only a writable folder, and this folder is writable, so
  // the refusal has to follow from the file's own permissions.
  fs::permissions(folder / "real" / "config.txt", fs::perms::owner_read);
  EXPECT_NE(WriteConfigFile(w, folder / "CVSW_Config.txt"), FileResult::kOk);
  fs::permissions(folder / "real" / "config.txt", fs::perms::owner_all);
  EXPECT_EQ(ReadFileBytes(folder / "real" / "config.txt"), PlatformLines({"0", "-", "-", "-", "-"}));
}
#endif

}  // namespace
}  // namespace corvalis
