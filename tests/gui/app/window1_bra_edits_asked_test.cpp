// Test edits of the BRA blocks in the finalize-script window that no bit image holds are asked about
// before anything takes them away, and a Cancel changes nothing: the window's own File > "Send XML
// to Traffic Generator" is the main window's SEND TO TG and asks before it builds or writes, and the
// main window's close box and File > Exit close through one path that asks before anything closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../../core/generation/xml_test_support.h"
#include "../../core/test_support.h"
#include "../eventlist/event_list_test_support.h"
#include "core/generation/finalization.h"
#include "core/generation/hand_over.h"
#include "gui/generation/finalize_window.h"
#include "gui/menus/menu_table.h"
#include "gui/scriptview/script_view.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

class BraEditsAskedTest : public EventListTest {
 protected:
  void SetUp() override {
    EventListTest::SetUp();
    dialogs_.onlyEventListSaves = false;
  }

  // A list whose generator stream row A0 carries a BRA packet file, built by FINALIZE and saved by
  // remote code 5 (so that closing asks nothing about the list), with a header CRC of the page's
  // blocks corrupted by hand: the finalize-script window holds test edits that no bit image holds.
  // The build's default script and command file are removed.
  ScriptView* EditedBlocks() {
    OpenWithBraRow();
    FinalizeAndWait();
    ScriptView* view = Controller().ScriptWindow();
    EXPECT_NE(view, nullptr) << Controller().LastOutcome().failure;
    if (view == nullptr) return nullptr;
    if (Finalize* progress = Controller().ProgressWindow()) progress->close();
    EXPECT_EQ(Remote("x,5," + HomeFile("list.lst").toStdString()), "0\r\n");
    EXPECT_EQ(State().Window1.flgScriptWasEdited, 0);
    image = HomeFile("packets-A0.bra").toStdString();
    built = test_support::ReadFileBytes(image);
    EXPECT_FALSE(built.empty());
    view->findChild<QCheckBox*>(QStringLiteral("CB_CorruptHeaderCRC"))->setChecked(true);
    EXPECT_EQ(view->flgBlocksWereEdited, 1);
    fs::remove(DefaultScript());
    fs::remove(CommandFilePath());
    SettleClosedWindows();
    return view;
  }

  fs::path DefaultScript() { return DefaultScriptFile(home_.path().toStdString()); }
  fs::path CommandFilePath() { return CommandFile(home_.path().toStdString()); }

  // The window's File > "Send XML to Traffic Generator", and the end of the run it starts.
  void SendFromTheScriptWindow(ScriptView& view) {
    QAction* send = FindMenuItem(view.menuBar(), QStringLiteral("FileSandXMLtoTrafficGenerator"));
    ASSERT_NE(send, nullptr);
    send->trigger();
    FinalizeController& controller = Controller();
    for (int round = 0; round < 2000 && controller.IsRunning(); ++round) QTest::qWait(10);
    QTest::qWait(0);
  }

  bool QuestionAboutEditedBlocks(size_t index) const {
    return index < dialogs_.questions.size() &&
           dialogs_.questions[index].contains(QStringLiteral("The BRA blocks carry test edits"));
  }

  fs::path image;
  std::string built;
};

// ---- The finalize-script window's own send ----

TEST_F(BraEditsAskedTest, TheScriptWindowsSendAsksFirstAndACancelWritesNothing) {
  QPointer<ScriptView> view = EditedBlocks();
  ASSERT_FALSE(view.isNull());
  Controller().SetClosingPause(std::chrono::milliseconds(0));

  dialogs_.answer = UserDialogs::SaveChoice::Cancel;
  SendFromTheScriptWindow(*view);
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_TRUE(QuestionAboutEditedBlocks(0)) << dialogs_.questions[0].toStdString();
  EXPECT_FALSE(fs::exists(DefaultScript()));
  EXPECT_FALSE(fs::exists(CommandFilePath()));
  EXPECT_EQ(test_support::ReadFileBytes(image), built);
  SettleClosedWindows();
  ASSERT_FALSE(view.isNull());
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->flgBlocksWereEdited, 1);
  EXPECT_EQ(Controller().ProgressWindow(), nullptr);

  // Save: the edited blocks are written first; then the send builds the list, writes the default
  // script and the command file, keeps the edited bit image and closes the window with its build.
  dialogs_.answer = UserDialogs::SaveChoice::Save;
  SendFromTheScriptWindow(*view);
  SettleClosedWindows();
  EXPECT_EQ(dialogs_.questions.size(), 2u);
  EXPECT_TRUE(dialogs_.yesNoQuestions.empty());
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.messages.front().toStdString();
  EXPECT_TRUE(Controller().LastOutcome().succeeded) << Controller().LastOutcome().failure;
  EXPECT_EQ(test_support::ReadFileBytes(DefaultScript()), XmlFileText(State().Window1.strXML));
  EXPECT_TRUE(fs::exists(CommandFilePath()));
  const std::string edited = test_support::ReadFileBytes(image);
  EXPECT_EQ(edited.size(), built.size());
  EXPECT_NE(edited, built);
  EXPECT_TRUE(view.isNull());
  EXPECT_EQ(State().Window1.flgScriptViewOpen, 0);
}

// ---- Closing the main window ----

TEST_F(BraEditsAskedTest, TheCloseBoxAndExitWithCancelKeepTheProgramAsItWas) {
  const struct {
    const char* how;
    std::function<void()> close;
  } ways[] = {
      // The close box and Alt+F4 reach the window as a close event.
      {"the close box", [this] { window_->close(); }},
      {"File > Exit", [this] { FindMenuItem(window_->menuBar(), QStringLiteral("FileQuit"))->trigger(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    QPointer<ScriptView> view = EditedBlocks();
    ASSERT_FALSE(view.isNull());
    dialogs_.questions.clear();
    dialogs_.answer = UserDialogs::SaveChoice::Cancel;
    way.close();
    SettleClosedWindows();
    ASSERT_EQ(dialogs_.questions.size(), 1u);
    EXPECT_TRUE(QuestionAboutEditedBlocks(0)) << dialogs_.questions[0].toStdString();
    EXPECT_TRUE(window_->isVisible());
    ASSERT_FALSE(view.isNull());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->flgBlocksWereEdited, 1);
    EXPECT_EQ(test_support::ReadFileBytes(image), built);
    // The remote interface still answers.
    EXPECT_TRUE(window_->findChild<QTimer*>(QStringLiteral("DllComTimer"))->isActive());
    EXPECT_EQ(Remote("x,5," + HomeFile("again.lst").toStdString()), "0\r\n");
  }
}

TEST_F(BraEditsAskedTest, ClosingWithSaveWritesTheEditedBlocksAndClosesBothWindows) {
  for (const UserDialogs::SaveChoice answer : {UserDialogs::SaveChoice::Save, UserDialogs::SaveChoice::DontSave}) {
    const bool save = answer == UserDialogs::SaveChoice::Save;
    SCOPED_TRACE(save ? "Save" : "Don't Save");
    QPointer<ScriptView> view = EditedBlocks();
    ASSERT_FALSE(view.isNull());
    dialogs_.questions.clear();
    dialogs_.answer = answer;
    EXPECT_TRUE(window_->close());
    SettleClosedWindows();
    ASSERT_EQ(dialogs_.questions.size(), 1u);  // asked once: the finalize-script window's own close asks no more
    EXPECT_TRUE(QuestionAboutEditedBlocks(0));
    EXPECT_TRUE(dialogs_.yesNoQuestions.empty());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(view.isNull());
    const std::string written = test_support::ReadFileBytes(image);
    EXPECT_EQ(written.size(), built.size());
    EXPECT_EQ(written != built, save);
  }
}

}  // namespace
}  // namespace corvalis
