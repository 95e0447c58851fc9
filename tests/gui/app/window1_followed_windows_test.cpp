// Windows opened from the main window's menus follow what a load, an append, a new list, a build or
// a remote command replaces underneath them: the finalize-script window with its BRA Blocks page
// (FINALIZE), the search panel (Edit > Search) and the script automator (Tools > Script
// Automator). Each is opened as the user opens it, the replacing path runs through the remote
// interface or the menu, and what the window shows is compared with what its buttons write.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../../core/test_support.h"
#include "../../core/generation/xml_test_support.h"
#include "../eventlist/event_list_test_support.h"
#include "core/files/automator_file.h"
#include "core/files/stream_library_file.h"
#include "core/model/startup_state.h"
#include "../scriptview/script_rows_support.h"
#include "gui/scriptview/script_view.h"
#include "gui/tools/automator_window.h"
#include "gui/tools/search_panel.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

class FollowedWindowsTest : public EventListTest {
 protected:
  void SetUp() override {
    EventListTest::SetUp();
    dialogs_.onlyEventListSaves = false;
  }

  // The finalize-script windows that are open.
  std::vector<ScriptView*> OpenScriptViews() {
    std::vector<ScriptView*> open;
    for (ScriptView* view : window_->findChildren<ScriptView*>())
      if (view->isVisible()) open.push_back(view);
    return open;
  }

  // An event-list file of the test data, in the home folder.
  std::string ListFile() {
    const QString file = HomeFile("other.lst");
    QFile::remove(file);
    EXPECT_TRUE(QFile::copy(QStringLiteral(CORVALIS_TEST_DATA "/lst/rev_1_2_21.lst"), file));
    return file.toStdString();
  }

  // The ways a list is replaced, as the user and a client replace it.
  struct Replacement {
    const char* name;
    std::function<void()> run;
  };
  std::vector<Replacement> Replacements() {
    return {
        {"remote 4", [this] { EXPECT_EQ(Remote("x,4," + ListFile()), "0\r\n"); }},
        {"remote 6", [this] { EXPECT_EQ(Remote("x,6," + ListFile()), "0\r\n"); }},
        {"remote 9", [this] { EXPECT_EQ(Remote("x,9"), "0\r\n"); }},
        {"File > Open",
         [this] {
           dialogs_.openFile = QString::fromStdString(ListFile());
           EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("menuFileLoad")));
         }},
        {"File > Append Event List",
         [this] {
           dialogs_.openFile = QString::fromStdString(ListFile());
           EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("FileAppendEventList")));
         }},
        {"File > New Event List",
         [this] { EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("FileNewEventList"))); }},
    };
  }
};

// ---- Finalize Script window ----

TEST_F(FollowedWindowsTest, AScriptBuiltAgainClosesTheFinalizeScriptWindowAndFinalizeShowsIt) {
  const struct {
    const char* path;
    std::function<void()> build;
  } builds[] = {
      {"remote 8", [this] { EXPECT_EQ(Remote("x,8," + HomeFile("client.xml").toStdString()), "0\r\n"); }},
      {"remote 10", [this] { EXPECT_EQ(Remote("x,10"), "0\r\n"); }},
      {"SEND TO TG",
       [this] {
         auto& controller = *window_->findChild<FinalizeController*>();
         window_->findChild<QPushButton*>(QStringLiteral("B_SendToTG"))->click();
         for (int round = 0; round < 2000 && controller.IsRunning(); ++round) QTest::qWait(10);
       }},
      {"a FINALIZE that builds no script",
       [this] {
         // A Loop End without its Loop Begin: the run fails at the XML step and opens nothing.
         Press(EventKind::LoopEnd);
         FinalizeAndWait();
         EXPECT_FALSE(Controller().LastOutcome().succeeded);
         SelectRows({List()->topLevelItemCount() - 1});
         QTest::keyClick(List(), Qt::Key_Delete);
       }},
  };
  for (const auto& b : builds) {
    SCOPED_TRACE(b.path);
    OpenShown();
    Press(EventKind::FrameStart);
    Press(EventKind::Ping);
    FinalizeAndWait();
    ASSERT_NE(Controller().ScriptWindow(), nullptr);
    // The list grows and is built again: the window on the old build goes.
    Press(EventKind::Ping);
    Press(EventKind::Ping);
    b.build();
    SettleClosedWindows();
    EXPECT_TRUE(OpenScriptViews().empty());
    EXPECT_EQ(State().Window1.flgScriptViewOpen, 0);

    // FINALIZE opens one window on its build, and what its buttons write is what it shows.
    FinalizeAndWait();
    SettleClosedWindows();
    const std::vector<ScriptView*> open = OpenScriptViews();
    ASSERT_EQ(open.size(), 1u);
    ScriptView& shown = *open[0];
    EXPECT_EQ(script_rows::RowCount(shown), static_cast<int>(Events().ScriptList.size()));
    const QString page = script_rows::XmlPageText(shown);
    dialogs_.saveFile = HomeFile("saved.xml");
    shown.findChild<QPushButton*>(QStringLiteral("B_SaveXML"))->click();
    QString saved = QString::fromStdString(test_support::ReadFileBytes(HomeFile("saved.xml").toStdString()));
    saved.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(saved, page);
    EXPECT_TRUE(dialogs_.messages.empty());
  }
}

TEST_F(FollowedWindowsTest, AReplacedEventListClosesTheFinalizeScriptWindow) {
  for (const Replacement& replacement : Replacements()) {
    SCOPED_TRACE(replacement.name);
    OpenShown();
    Press(EventKind::FrameStart);
    Press(EventKind::Ping);
    FinalizeAndWait();
    ASSERT_NE(Controller().ScriptWindow(), nullptr);
    replacement.run();
    SettleClosedWindows();
    EXPECT_TRUE(OpenScriptViews().empty());
    EXPECT_EQ(Controller().ScriptWindow(), nullptr);
    EXPECT_EQ(State().Window1.flgScriptViewOpen, 0);
  }
}

// ---- Its BRA Blocks page ----

class FollowedBraPageTest : public FollowedWindowsTest {
 protected:
  // A list whose generator stream row A0 carries a BRA packet file, built by FINALIZE: the page
  // shows the blocks of the build, whose bit image lies beside the packet file.
  ScriptView* FinalizeWithBra() {
    packets = OpenWithBraRow();
    FinalizeAndWait();
    ScriptView* view = Controller().ScriptWindow();
    EXPECT_NE(view, nullptr) << Controller().LastOutcome().failure;
    image = HomeFile("packets-A0.bra").toStdString();
    built = test_support::ReadFileBytes(image);
    EXPECT_FALSE(built.empty());
    if (view != nullptr) EXPECT_FALSE(view->BraShown().BRABlocks.empty());
    return view;
  }

  // A stream-library file of the window's sets as `change` leaves them.
  std::string LibraryFile(const char* name, const std::function<void(Session&)>& change) {
    Session copy = DeepCopy(State());
    change(copy);
    const fs::path file = HomeFile(QString::fromUtf8(name)).toStdString();
    EXPECT_EQ(SaveStreamLibrary(copy, file), FileResult::kOk);
    return file.string();
  }

  fs::path packets;
  fs::path image;
  std::string built;
};

TEST_F(FollowedBraPageTest, AStreamLibraryLoadedLeavesThePageOnTheStreamItsScriptWasBuiltWith) {
  const struct {
    const char* library;
    std::function<void(Session&)> change;
  } cases[] = {
      {"narrower.ssl", [](Session& s) { s.Module1.Streams[0]->DataStream[0]->iHStart = 2; }},
      {"without_A0.ssl",
       [](Session& s) {
         s.Module1.Streams[0]->DataStream.clear();
         s.Module1.Streams[0]->iNumberOfStream = 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    ScriptView* shown = FinalizeWithBra();
    ASSERT_NE(shown, nullptr);
    ScriptView& view = *shown;
    const QImage picture = view.pFrame;
    const QSize size = view.size();
    EXPECT_EQ(Remote("x,13," + LibraryFile(c.library, c.change)), "0\r\n");
    // The page is drawn again (a new size and back): the picture keeps the stream of its script.
    view.resize(size + QSize(40, 0));
    QCoreApplication::processEvents();
    view.resize(size);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.pFrame, picture);
    // "Regenerate BRA file" writes the image the script was built with.
    fs::remove(image);
    view.findChild<QPushButton*>(QStringLiteral("B_Regenerate"))->click();
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.messages.front().toStdString();
    EXPECT_EQ(test_support::ReadFileBytes(image), built);
    view.close();
    SettleClosedWindows();
    dialogs_.messages.clear();
  }
}

TEST_F(FollowedBraPageTest, NewOffersTheEditedBlocksBeforeTheWindowCloses) {
  // File > New: asked, and Yes writes the edited blocks for the stream of the script.
  ScriptView* view = FinalizeWithBra();
  ASSERT_NE(view, nullptr);
  view->findChild<QCheckBox*>(QStringLiteral("CB_CorruptHeaderCRC"))->setChecked(true);
  fs::remove(image);
  dialogs_.yes = true;
  ASSERT_TRUE(window_->RunMenuCommand(QStringLiteral("FileNewEventList")));
  SettleClosedWindows();
  EXPECT_TRUE(OpenScriptViews().empty());
  ASSERT_EQ(dialogs_.yesNoQuestions.size(), 2u);  // clearing everything, then the edited blocks
  EXPECT_TRUE(dialogs_.yesNoQuestions[1].contains(QStringLiteral("Regenerate the BRA file")));
  EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.messages.front().toStdString();
  const std::string edited = test_support::ReadFileBytes(image);
  ASSERT_EQ(edited.size(), built.size());
  EXPECT_NE(edited, built);

  // Remote code 9 asks nothing: the edits go with the window.
  dialogs_.yesNoQuestions.clear();
  view = FinalizeWithBra();
  ASSERT_NE(view, nullptr);
  view->findChild<QCheckBox*>(QStringLiteral("CB_CorruptHeaderCRC"))->setChecked(true);
  fs::remove(image);
  EXPECT_EQ(Remote("x,9"), "0\r\n");
  SettleClosedWindows();
  EXPECT_TRUE(OpenScriptViews().empty());
  EXPECT_TRUE(dialogs_.yesNoQuestions.empty());
  EXPECT_FALSE(fs::exists(image));
}

TEST_F(FollowedBraPageTest, FinalizeOffersTheEditedBlocksBeforeItBuildsAgain) {
  QPointer<ScriptView> view = FinalizeWithBra();
  ASSERT_FALSE(view.isNull());
  view->findChild<QCheckBox*>(QStringLiteral("CB_CorruptHeaderCRC"))->setChecked(true);

  // Cancel: nothing is built, the window and its edits stay.
  dialogs_.answer = UserDialogs::SaveChoice::Cancel;
  FinalizeAndWait();
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_TRUE(dialogs_.questions[0].contains(QStringLiteral("Regenerate the BRA file")));
  EXPECT_EQ(Controller().ScriptWindow(), view.data());
  EXPECT_EQ(view->flgBlocksWereEdited, 1);
  EXPECT_EQ(test_support::ReadFileBytes(image), built);

  // Save: the edited blocks are written first, and the new build keeps that bit image.
  dialogs_.answer = UserDialogs::SaveChoice::Save;
  FinalizeAndWait();
  SettleClosedWindows();
  EXPECT_EQ(dialogs_.questions.size(), 2u);
  EXPECT_TRUE(dialogs_.yesNoQuestions.empty());
  EXPECT_TRUE(view.isNull());
  ASSERT_EQ(OpenScriptViews().size(), 1u);
  const std::string edited = test_support::ReadFileBytes(image);
  EXPECT_EQ(edited.size(), built.size());
  EXPECT_NE(edited, built);
  EXPECT_TRUE(dialogs_.messages.empty());
}

// ---- Search panel ----

class FollowedSearchPanelTest : public FollowedWindowsTest {
 protected:
  // Events WRITE, READ, WRITE, PING, WRITE, and Edit > Search for "WRITE": hits 0, 2 and 4.
  SearchPanel& SearchWrites() {
    OpenShown();
    for (EventKind kind :
         {EventKind::Write, EventKind::Read, EventKind::Write, EventKind::Ping, EventKind::Write})
      Press(kind);
    List()->clearSelection();
    EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("EditSearch")));
    SearchPanel* panel = SearchPanelOf(window_.get());
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("T_Search"));
    field->setText(QStringLiteral("WRITE"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(HitNumbers(*panel), (QStringList{"0", "2", "4"}));
    return *panel;
  }
  static QTreeWidget* HitList(SearchPanel& panel) {
    return panel.findChild<QTreeWidget*>(QStringLiteral("SearchListbox"));
  }
  static QStringList HitNumbers(SearchPanel& panel) {
    QStringList numbers;
    for (int r = 0; r < HitList(panel)->topLevelItemCount(); ++r)
      numbers << HitList(panel)->topLevelItem(r)->text(0);
    return numbers;
  }
  std::vector<int> SelectedEventRows() {
    std::vector<int> selected;
    for (int r = 0; r < List()->topLevelItemCount(); ++r)
      if (Row(r)->isSelected()) selected.push_back(r);
    return selected;
  }
  // The hit list's context menu, answered with its save item when it has one.
  std::vector<QString> SaveFromTheMenu(SearchPanel& panel, const QString& file) {
    std::vector<QString> items;
    panel.PopupMenu = [&items](QMenu& menu, const QPoint&) -> QAction* {
      for (QAction* action : menu.actions()) items.push_back(action->text());
      return menu.actions().isEmpty() ? nullptr : menu.actions().front();
    };
    dialogs_.saveFile = file;
    QTreeWidget* hits = HitList(panel);
    emit hits->customContextMenuRequested(QPoint(5, 5));
    return items;
  }
};

TEST_F(FollowedSearchPanelTest, HitsFollowTheEventsWhoseRowsTheEditorChanges) {
  const struct {
    const char* edit;
    std::function<void()> run;
    QStringList numbers;
  } cases[] = {
      {"Delete on a hit's event",
       [this] {
         SelectRows({2});
         QTest::keyClick(List(), Qt::Key_Delete);
       },
       {"0", "3"}},
      {"Delete on the PING",
       [this] {
         SelectRows({3});
         QTest::keyClick(List(), Qt::Key_Delete);
       },
       {"0", "2", "3"}},
      {"a READ inserted behind event 0",
       [this] {
         SelectRows({0});
         Press(EventKind::Read);
       },
       {"0", "3", "5"}},
      {"event 4 dragged to the top",
       [this] {
         SelectRows({4});
         window_->EventList().EventListbox_DragReorderRows(0);
       },
       {"0", "1", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    SearchPanel& panel = SearchWrites();
    c.run();
    EXPECT_EQ(HitNumbers(panel), c.numbers);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Search in Event list: %1 items found (%2/%1)")
                                       .arg(c.numbers.size())
                                       .arg(panel.iSearchIndex() + 1));

    // A click on each hit selects the event it names.
    QTreeWidget* hits = HitList(panel);
    for (int k = 0; k < hits->topLevelItemCount(); ++k) {
      List()->clearSelection();
      const QRect cell = hits->visualItemRect(hits->topLevelItem(k));
      QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, cell.center());
      const int number = c.numbers[k].toInt();
      EXPECT_EQ(SelectedEventRows(), std::vector<int>{number}) << k;
      EXPECT_EQ(Row(number)->text(2), QStringLiteral("WRITE"));
    }

    // The file saved from the hit list holds the hits the panel shows.
    const QString file = HomeFile("hits.txt");
    ASSERT_FALSE(SaveFromTheMenu(panel, file).empty());
    std::string expected;
    for (int k = 0; k < hits->topLevelItemCount(); ++k)
      expected += hits->topLevelItem(k)->text(0).toStdString() + ":" +
                  hits->topLevelItem(k)->text(2).toStdString() + "\r\n";
    const std::string saved = test_support::ReadFileBytes(file.toStdString());
    ASSERT_NE(saved.find("\r\n"), std::string::npos);
    EXPECT_EQ(saved.substr(saved.find("\r\n") + 2), expected);
    panel.close();
    SettleClosedWindows();
  }
}

TEST_F(FollowedSearchPanelTest, AReplacedEventListEmptiesTheHits) {
  for (const Replacement& replacement : Replacements()) {
    SCOPED_TRACE(replacement.name);
    SearchPanel& panel = SearchWrites();
    replacement.run();
    EXPECT_EQ(HitList(panel)->topLevelItemCount(), 0);
    EXPECT_EQ(panel.iNumberOfFoundItems(), 0);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Search in Event list: 0 item found"));
    EXPECT_FALSE(panel.findChild<QPushButton*>(QStringLiteral("B_Next"))->isEnabled());
    for (int r = 0; r < List()->topLevelItemCount(); ++r)
      EXPECT_FALSE(Row(r)->data(2, kCellTagRole).isValid());
    EXPECT_TRUE(SaveFromTheMenu(panel, HomeFile("hits.txt")).empty());
    // The words stay for a search of the list now loaded.
    EXPECT_EQ(panel.findChild<QLineEdit*>(QStringLiteral("T_Search"))->text(), QStringLiteral("WRITE"));
    panel.close();
    SettleClosedWindows();
  }
}

// ---- Script Automator window ----

TEST_F(FollowedWindowsTest, RemoteCodeElevenShowsTheLoadedDefinitionWhichTheButtonsUse) {
  OpenShown();
  QDir(home_.path()).mkpath(QStringLiteral("tpl"));
  QDir(home_.path()).mkpath(QStringLiteral("out"));
  std::ofstream(HomeFile("tpl/a.lst").toStdString()) << "%DA1\n";
  // The definition a client loads: a changed value, a user tag, XML on, a template folder and a
  // target folder that no longer exists.
  Session other;
  InitSharedState(other, ".");
  SetDefaultAutomatorTags(other.Module1);
  other.Module1.strAutomator[0][1] = "7";
  other.Module1.strAutomator[20] = {"%NEW", "loaded", "by the client"};
  other.Module1.TemplateDir = HomeFile("tpl").toStdString();
  other.Module1.TargetDir = HomeFile("gone").toStdString();
  other.Window1.flgAutomatorXML = 1;
  const std::string definition = HomeFile("client.adf").toStdString();
  ASSERT_EQ(FileDefinitionSave(other, definition), FileResult::kOk);

  ASSERT_TRUE(window_->RunMenuCommand(QStringLiteral("ToolsAutomator")));
  Automator* automator = AutomatorOf(window_.get());
  ASSERT_NE(automator, nullptr);
  automator->ChooseFolder = [this](QWidget*) { return HomeFile("out"); };
  automator->B_TargetFolderBrowse_Action();
  ASSERT_EQ(automator->findChild<QLineEdit*>(QStringLiteral("T_TargetDir"))->text(),
            QDir::toNativeSeparators(HomeFile("out")));
  // A value being typed when the load comes.
  QTreeWidget* tags = automator->TagList();
  automator->TagList_CellClick(20, 1);
  auto* editor = tags->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("typed"));
  ASSERT_EQ(WindowModule1().strAutomator[20][1], "typed");

  EXPECT_EQ(Remote("x,11," + definition), "0\r\n");
  SettleClosedWindows();
  EXPECT_EQ(tags->topLevelItem(0)->text(1), QStringLiteral("7"));
  EXPECT_EQ(tags->topLevelItem(20)->text(0), QStringLiteral("%NEW"));
  EXPECT_EQ(tags->topLevelItem(20)->text(1), QStringLiteral("loaded"));
  EXPECT_EQ(WindowModule1().strAutomator[20][1], "loaded");
  EXPECT_TRUE(automator->findChild<QCheckBox*>(QStringLiteral("CB_GenerateXML"))->isChecked());
  EXPECT_EQ(automator->findChild<QLineEdit*>(QStringLiteral("T_TemplateDir"))->text(),
            QDir::toNativeSeparators(HomeFile("tpl")));
  // The target folder of the file is gone: none is shown, and none is used.
  EXPECT_TRUE(WindowModule1().TargetDir.empty());
  EXPECT_EQ(automator->findChild<QLineEdit*>(QStringLiteral("T_TargetDir"))->text(), QString());

  // "Save Definition" writes the table the window shows.
  dialogs_.saveFile = HomeFile("saved.adf");
  automator->findChild<QPushButton*>(QStringLiteral("B_SaveDefinition"))->click();
  const std::string saved = test_support::ReadFileBytes(HomeFile("saved.adf").toStdString());
  EXPECT_NE(saved.find("%NEW"), std::string::npos);
  EXPECT_NE(saved.find("loaded"), std::string::npos);
  EXPECT_EQ(saved.find("typed"), std::string::npos);
  EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
}  // namespace corvalis
