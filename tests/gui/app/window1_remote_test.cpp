// Remote commands on the real main window, posted as a client posts them in the command file and
// taken by the window's poll.
#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/remote/remote_commands.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

class Window1RemoteTest : public Window1Test {};

// What a refused command must leave as it was: the event list, the current file and the title, the
// recent files, the support files and the register configuration window.
struct WindowSnapshot {
  int64_t events = 0;
  fs::path current;
  QString title;
  std::vector<std::string> recent;
  std::vector<fs::path> supportFiles;
  bool registerWindow = false;

  bool operator==(const WindowSnapshot&) const = default;
};

// A file argument holding a NUL byte names a file that the system cannot open: it would take the
// name only up to the NUL, another file. Every command that takes a file refuses it with -1004 and
// reads and writes nothing.
TEST_F(Window1RemoteTest, AFileArgumentHoldingANulIsRefusedBeforeAnyFileIsTouched) {
  Window1& window = Open();
  const std::string good = HomeFile("good.lst").toStdString();
  ASSERT_TRUE(QFile::copy(QStringLiteral(CORVALIS_TEST_DATA "/lst/rev_1_2_21.lst"), HomeFile("good.lst")));
  const std::string regs = HomeFile("regs.csv").toStdString();
  std::ofstream(regs, std::ios::binary) << "DELAY_MS,,1\n";
  const std::string saved = HomeFile("nul_saved.lst").toStdString();
  const std::string script = HomeFile("out.xml").toStdString();
  const std::string nul(1, '\0');

  auto snapshot = [&] {
    const Session& s = window.GetSession();
    return WindowSnapshot{s.Messages.EventItemCount,
                          s.Window1.FileToSave,
                          window.windowTitle(),
                          s.Module1.OpenRecentFilePath,
                          {s.Window1.fileUserMsg, s.Window1.fileI2CScript, s.Window1.fileUserDLL,
                           s.Window1.fileUserRegister},
                          window.OpenRegisterCommand() != nullptr};
  };
  const WindowSnapshot before = snapshot();
  const std::string lines[] = {
      "x,4," + good + nul + "junk",
      "x,5," + saved + nul + ".evil",
      "x,6," + good + nul + "junk",
      "x,7," + regs + nul + "junk,3",
      "x,8," + script + nul + ".evil",
      "x,11," + good + nul,
      "x,13," + good + nul + "junk",
      "x,14,," + good + nul + ",,",
      "x,14,,,," + nul,
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, line.find(',', 2)));
    EXPECT_EQ(Remote(line), std::to_string(kRemoteBadArgument) + "\r\n");
    EXPECT_TRUE(snapshot() == before);
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(script));
  }
  EXPECT_TRUE(dialogs_.messages.empty());

  // The same names without the NUL are taken.
  EXPECT_EQ(Remote("x,4," + good), "0\r\n");
  EXPECT_EQ(Remote("x,5," + saved), "0\r\n");
  EXPECT_TRUE(fs::exists(saved));
}

}  // namespace
}  // namespace corvalis
