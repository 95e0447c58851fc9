// Remote commands on the real main window, posted as a client posts them in the command file and
// taken by the window's poll.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/events/event_types.h"
#include "core/files/event_list_writer.h"
#include "core/generation/finalization.h"
#include "core/generation/xml_writer.h"
#include "core/model/session.h"
#include "core/remote/remote_commands.h"
#include "gui/menus/menu_table.h"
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

// A list opened with code 4 whose count parameter is no count the generator can run: code 8 answers
// the command section's stage result, writes no script and says which row and parameter stop it.
TEST_F(Window1RemoteTest, CodeEightAnswersTheStageOfACountThatIsNoCount) {
  Window1& window = Open();
  for (EventKind kind : {EventKind::FrameStart, EventKind::LoopBegin, EventKind::Ping, EventKind::LoopEnd,
                         EventKind::Reset, EventKind::ClockPause}) {
    auto* button = window.findChild<QPushButton*>(QString::fromStdString(EventTypeOf(kind).insertButton));
    ASSERT_NE(button, nullptr);
    button->click();
  }
  const std::string list = HomeFile("counts.lst").toStdString();
  const std::string script = HomeFile("out.xml").toStdString();
  const struct {
    size_t row;
    size_t k;
    const char* text;
    const char* why;  // empty: the script is built
  } cases[] = {
      {1, 0, "0x0F", ""},
      {1, 0, "-5", "The Repeat (CNT) of row 1 is \"-5\""},
      {1, 0, "abc", "The Repeat (CNT) of row 1 is \"abc\""},
      {0, 0, "-5", "The Repeat of row 0 is \"-5\""},
      {4, 0, "-5", "The Number of clock cycles (NBC) of row 4 is \"-5\""},
      {5, 0, "-1", "The Restart Delay in frames (RD) of row 5 is \"-1\""},
  };
  const Session built = DeepCopy(window.GetSession());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Session copy = DeepCopy(built);
    copy.Messages.EventList[c.row]->ParameterValue[c.k] = c.text;
    ASSERT_EQ(FileSave(copy, list), FileResult::kOk);
    ASSERT_EQ(Remote("x,4," + list), "0\r\n");
    fs::remove(script);
    dialogs_.messages.clear();
    if (*c.why == '\0') {
      EXPECT_EQ(Remote("x,8," + script), "0\r\n");
      EXPECT_TRUE(fs::exists(script));
      EXPECT_TRUE(dialogs_.messages.empty());
      continue;
    }
    EXPECT_EQ(Remote("x,8," + script), std::to_string(kXmlCommandSection) + "\r\n");
    EXPECT_FALSE(fs::exists(script));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].startsWith(QStringLiteral("The XML script cannot be generated: ") +
                                                QString::fromUtf8(c.why) +
                                                QStringLiteral(", not a count the generator can run")))
        << dialogs_.messages[0].toStdString();
  }
}

// The commands that load run the window's own operations, the menus' ones: the file enters the
// Open Recent submenu as after File > Open, and a build leaves the generation target the user chose.
TEST_F(Window1RemoteTest, LoadsAndBuildsAreTheMenusOperations) {
  Window1& window = Open();
  const std::string list = HomeFile("remote.lst").toStdString();
  ASSERT_TRUE(QFile::copy(QStringLiteral(CORVALIS_TEST_DATA "/lst/rev_1_2_21.lst"), HomeFile("remote.lst")));
  const std::string library = CORVALIS_TEST_DATA "/ssl/sets_2_0_1_0.ssl";
  QMenu* recent = FindMenu(window.menuBar(), QStringLiteral("FileOpenRecent"));
  ASSERT_NE(recent, nullptr);

  EXPECT_EQ(Remote("x,4," + list), "0\r\n");
  ASSERT_FALSE(recent->actions().isEmpty());
  EXPECT_EQ(recent->actions().at(0)->text(), QStringLiteral("1. remote.lst"));
  for (const int64_t target : {kTargetView, kTargetSendToGenerator}) {
    window.State().flgGenerationTarget = target;
    EXPECT_EQ(Remote("x,8," + HomeFile("remote.xml").toStdString()), "0\r\n");
    EXPECT_EQ(Remote("x,10,"), "0\r\n");
    EXPECT_EQ(window.State().flgGenerationTarget, target);
  }
  EXPECT_EQ(Remote("x,13," + library), "0\r\n");
  EXPECT_EQ(recent->actions().at(0)->text(), QStringLiteral("1. sets_2_0_1_0.ssl"));
}

}  // namespace
}  // namespace corvalis
