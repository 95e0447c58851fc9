// Splitting of remote command lines into the sender, the code and a0 to a10.
#include "core/remote/remote_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/remote/remote_commands.h"

namespace corvalis {
namespace {

// One command line with the parts it must split into.
struct SplitCase {
  std::string line;
  // A double, so that 4.5 stays distinct from 4 and cannot select command 4.
  double code;
  std::vector<std::string> args;  // a0 onwards; the rest must be empty
};

TEST(RemoteCommandLine, SplitsAsTheExamplesRead) {
  // Without a comma the whole line is the code. A code that starts with no number reads as 0, and
  // &h4 counts as such, while 4abc gives 4. Arguments past a10 are dropped: of 0 to 12 in the last
  // case, 11 and 12 are lost.
  const std::vector<SplitCase> cases = {
      {"X,9,", 9, {}},
      {"X,9", 9, {}},
      {"9", 9, {}},
      {"TOOL,4,C:\\Lists\\Test.lst", 4, {"C:\\Lists\\Test.lst"}},
      {"TOOL,12,1,10,0", 12, {"1", "10", "0"}},
      {"TOOL,14,,,,C:\\Regs.csv", 14, {"", "", "", "C:\\Regs.csv"}},
      {"X,4 , C:\\A.lst", 4, {" C:\\A.lst"}},  // blanks stay part of the argument
      {"X,5,a,", 5, {"a", ""}},
      {"", 0, {}},
      {",", 0, {}},
      {"X,,a", 0, {"a"}},
      {"X,abc,a", 0, {"a"}},
      {"X,4.0,a", 4, {"a"}},
      {"X,4.5,a", 4.5, {"a"}},
      {"X,&h4,a", 0, {"a"}},
      {"X,4abc", 4, {}},
      {"X,1,0,1,2,3,4,5,6,7,8,9,10,11,12", 1, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.line);
    const RemoteCommandLine split = SplitRemoteCommand(c.line);
    EXPECT_EQ(split.code, c.code);
    // Goes over all argument slots, so leftovers behind the expected ones are caught too. A
    // trailing comma and a missing argument both give an empty text.
    for (size_t k = 0; k < kRemoteArguments; ++k) {
      EXPECT_EQ(split.args[k], k < c.args.size() ? c.args[k] : std::string()) << "a" << k;
    }
  }
}

TEST(RemoteCommandLine, SenderIsTheTextBeforeTheFirstComma) {
  EXPECT_EQ(SplitRemoteCommand("TOOL,4,x").sender, "TOOL");
  EXPECT_EQ(SplitRemoteCommand("9").sender, "");
}

TEST(RemoteCommandLine, OnlyAnExactCodeSelectsACommand) {
  EXPECT_EQ(RemoteCommandOf(4.0), RemoteCommand::kLoadEventList);
  EXPECT_EQ(RemoteCommandOf(14), RemoteCommand::kSetSupportFiles);
  EXPECT_EQ(RemoteCommandOf(3), RemoteCommand::kVersion);
  // Whole numbers without a command, a fraction next to a valid code and a negated valid code must
  // all select nothing.
  for (double none : {0.0, 1.0, 2.0, 4.5, 15.0, 99.0, -4.0}) EXPECT_FALSE(RemoteCommandOf(none)) << none;
}

}  // namespace
}  // namespace corvalis
