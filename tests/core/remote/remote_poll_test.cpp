// The file hand-shake: command, busy and status files in the work folder's tmp.
#include "core/remote/remote_poll.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "remote_test_support.h"

namespace corvalis {
namespace {

using remote_test::RemoteTest;
using test_support::ReadFileBytes;
using test_support::TestData;
using test_support::WriteFileBytes;
namespace fs = std::filesystem;

// Fixture for one poll tick at a time. The three paths are rebuilt from the scratch home on each
// call, so a test can remove or replace the files between ticks.
class RemotePollTest : public RemoteTest {
 protected:
  fs::path Command() const { return Tmp("__CV_cmd.txt"); }
  fs::path Busy() const { return Tmp("__CV_busy.txt"); }
  fs::path Status() const { return Tmp("__CV_status.txt"); }
  bool Poll() { return PollRemoteCommand(s, window, settings); }
  // Posts a command file and runs one tick; the status file's content.
  std::string Run(const std::string& content) {
    // The status is read only after the tick has consumed the command and dropped the busy file,
    // so every test that goes through here also checks that clean-up.
    WriteFileBytes(Command(), content);
    EXPECT_TRUE(Poll());
    EXPECT_FALSE(fs::exists(Command()));
    EXPECT_FALSE(fs::exists(Busy()));
    return ReadFileBytes(Status());
  }
};

// The three paths are stored in Window1 even by a tick that finds no command.
TEST_F(RemotePollTest, WithoutACommandFileNothingIsTouched) {
  EXPECT_FALSE(Poll());
  EXPECT_FALSE(fs::exists(Busy()));
  EXPECT_FALSE(fs::exists(Status()));
  EXPECT_EQ(Window1.CmdFolderItem, Command());
  EXPECT_EQ(Window1.BusyFolderItem, Busy());
  EXPECT_EQ(Window1.StatusFolderItem, Status());
}

TEST_F(RemotePollTest, WithoutTheFolderNothingHappens) {
  fs::remove_all(home / "Qor");
  EXPECT_FALSE(Poll());
  EXPECT_FALSE(fs::exists(home / "Qor"));
}

TEST_F(RemotePollTest, StatusOfEachLine) {
  // 66069 is the fixture's version 1, 2, 21 packed as 1 * 65536 + 2 * 256 + 21. CR LF, a lone LF
  // and a lone CR each end the first line, and an empty first line answers 0 without going on to
  // the next.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"X,99,abc", "0\r\n"},
      {"X,3,", "66069\r\n"},
      {"X,3,\r\nX,4,\r\n", "66069\r\n"},  // the second line is lost
      {"X,4,\nX,3,", "-4\r\n"},
      {"X,4,\rX,3,", "-4\r\n"},
      {"", "0\r\n"},
      {"\r\nX,3,", "0\r\n"},
      {"X,5", "-3\r\n"},
      {"5\r\n", "-3\r\n"},
  };
  for (const auto& [content, status] : cases) {
    SCOPED_TRACE(content);
    EXPECT_EQ(Run(content), status);
  }
}

TEST_F(RemotePollTest, TheStatusFileIsReplaced) {
  // The old text is longer than the new answer, so overwriting without truncating would leave its
  // tail behind.
  WriteFileBytes(Status(), "-4\r\nold text that is longer\r\n");
  EXPECT_EQ(Run("X,99,"), "0\r\n");
}

TEST_F(RemotePollTest, BusyWhileTheCommandRuns) {
  bool busy = false;
  bool commandGone = false;
  // The probe runs inside a window operation, the only moment when the busy file can be seen. It
  // stores what it finds for the checks after the tick; if the command never reached the window,
  // busy would stay false.
  window.onCall = [&] {
    busy = ReadFileBytes(Busy()) == "BUSY\r\n";
    commandGone = !fs::exists(Command());
  };
  EXPECT_EQ(Run("X,9,"), "0\r\n");
  EXPECT_TRUE(busy);
  EXPECT_TRUE(commandGone);
  EXPECT_TRUE(window.flagAlwaysSet);
}

TEST_F(RemotePollTest, AFailureInsideACommandStillAnswers) {
  window.onCall = [] { throw std::runtime_error("window gone"); };
  EXPECT_EQ(Run("X,9,"), std::to_string(kRemoteFailed) + "\r\n");
  // A flag left at 1 would make every later poll return false.
  EXPECT_EQ(Window1.flgRemoteCommandRunning, 0);
  // The next command runs normally.
  window.onCall = nullptr;
  EXPECT_EQ(Run("X,9,"), "0\r\n");
}

TEST_F(RemotePollTest, NoCommandStartsWhileOneRuns) {
  WriteFileBytes(Command(), "X,9,");
  Window1.flgRemoteCommandRunning = 1;
  EXPECT_FALSE(Poll());
  // The waiting command stays in place, so the poll after the flag clears can take it.
  EXPECT_TRUE(fs::exists(Command()));
  EXPECT_FALSE(fs::exists(Busy()));
  Window1.flgRemoteCommandRunning = 0;
  EXPECT_TRUE(Poll());
}

TEST_F(RemotePollTest, ALineTooLongIsRejected) {
  // Four characters of prefix put this line four over the limit.
  EXPECT_EQ(Run("X,4," + std::string(kMaxRemoteCommandLine, 'a')), std::to_string(kRemoteRejected) + "\r\n");
  EXPECT_TRUE(window.calls.empty());
  // The longest line is taken.
  const std::string longest = "X,99," + std::string(kMaxRemoteCommandLine - 5, 'a');
  EXPECT_EQ(Run(longest + "\r\n" + std::string(100, 'b')), "0\r\n");
}

TEST_F(RemotePollTest, OnlyAPlainFileIsTaken) {
  // A link in place of the command file is neither read nor removed.
  const fs::path target = home / "elsewhere.txt";
  WriteFileBytes(target, "X,9,");
  // The target holds a valid command, so a poll that followed the link would run it and write a
  // status.
  fs::create_symlink(target, Command());
  EXPECT_FALSE(Poll());
  EXPECT_TRUE(fs::is_symlink(Command()));
  EXPECT_FALSE(fs::exists(Status()));
  // Removes the link itself, freeing the name for the folder.
  fs::remove(Command());
  // A folder neither.
  fs::create_directory(Command());
  EXPECT_FALSE(Poll());
  EXPECT_FALSE(fs::exists(Status()));
}

TEST_F(RemotePollTest, ReadCommandFileTakesTheFirstLine) {
  const fs::path file = home / "cmd.txt";
  WriteFileBytes(file, "TOOL,4,C:\\A.lst\r\nrest");
  CommandFileLine read = ReadCommandFile(file);
  EXPECT_EQ(read.state, CommandFileState::kLine);
  EXPECT_EQ(read.line, "TOOL,4,C:\\A.lst");
  EXPECT_EQ(ReadCommandFile(home / "none.txt").state, CommandFileState::kNone);
}

TEST(RemoteStatus, Text) {
  EXPECT_EQ(RemoteStatusText(0), "0\r\n");
  EXPECT_EQ(RemoteStatusText(-64), "-64\r\n");
  EXPECT_EQ(RemoteStatusText(66069), "66069\r\n");
}

}  // namespace
}  // namespace corvalis
