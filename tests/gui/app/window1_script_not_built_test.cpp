// Event lists whose XML script cannot be built, through the main window: loops whose Loop Begin or
// Loop End is missing, a stream row whose stream is no longer in the library, a list whose frames no
// script can hold, and counts that the generator cannot run. FINALIZE, SEND TO TG, the send of the
// finalize-script window, the script automator and the remote commands write no script and say why.
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../eventlist/event_list_test_support.h"
#include "core/files/event_list_writer.h"
#include "core/generation/finalization.h"
#include "core/generation/script_expansion.h"
#include "core/generation/xml_writer.h"
#include "gui/app/traffic_init_page.h"
#include "gui/generation/finalize_controller.h"
#include "gui/generation/finalize_window.h"
#include "gui/menus/menu_table.h"
#include "gui/scriptview/script_view.h"
#include "gui/tools/automator_window.h"

namespace corvalis {
namespace {

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::vector<std::string> Texts(const std::vector<QString>& texts) {
  std::vector<std::string> out;
  for (const QString& text : texts) out.push_back(text.toStdString());
  return out;
}

class ScriptNotBuiltTest : public EventListTest {
 protected:
  FinalizeController* Controller() {
    auto* controller = window_->findChild<FinalizeController*>();
    EXPECT_NE(controller, nullptr);
    controller->SetClosingPause(std::chrono::milliseconds(0));
    return controller;
  }

  // Presses a generation button of the main window and waits for the end of its run.
  void Run(const char* button) {
    FinalizeController* controller = Controller();
    window_->findChild<QPushButton*>(QString::fromUtf8(button))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->IsRunning(), 20000);
    QTest::qWait(0);
  }

  std::filesystem::path DefaultScript() { return DefaultScriptFile(home_.path().toStdString()); }
  std::filesystem::path CommandFilePath() { return CommandFile(home_.path().toStdString()); }

  // A default script from an earlier run ("old script") and no command file, for the refused runs to leave.
  void PutOldDefaultScript() {
    std::filesystem::create_directories(DefaultScript().parent_path());
    std::ofstream(DefaultScript(), std::ios::binary) << "old script";
    std::filesystem::remove(CommandFilePath());
  }

  // FINALIZE builds no script: its run fails at the command section and the XML step stays undone.
  // Returns its progress window, still open.
  Finalize* FinalizeRefused() {
    Run("B_Finalize");
    FinalizeController* controller = Controller();
    EXPECT_FALSE(controller->LastOutcome().succeeded);
    EXPECT_EQ(controller->LastOutcome().xmlResult, kXmlCommandSection);
    Finalize* progress = controller->ProgressWindow();
    EXPECT_NE(progress, nullptr);
    if (progress != nullptr) {
      EXPECT_FALSE(progress->MarkDone("C_XMLScript"));
    }
    return progress;
  }

  // SEND TO TG builds no script: the default script and the command file stay as they were. Returns
  // the run's log and closes its window.
  QString SendToTgRefused() {
    Run("B_SendToTG");
    FinalizeController* controller = Controller();
    EXPECT_EQ(controller->LastOutcome().xmlResult, kXmlCommandSection);
    EXPECT_EQ(Bytes(DefaultScript()), "old script");
    EXPECT_FALSE(std::filesystem::exists(CommandFilePath()));
    Finalize* progress = controller->ProgressWindow();
    EXPECT_NE(progress, nullptr);
    if (progress == nullptr) return {};
    const QString log = progress->LogText();
    progress->close();
    return log;
  }

  // The finalize-script window of an earlier run, open while the list can no longer be built: its
  // File-menu send is SEND TO TG, which builds anew, writes nothing, says why in its log and closes
  // the window.
  void ExpectScriptWindowSendRefuses(const QPointer<ScriptView>& shown, const std::string& why) {
    ASSERT_FALSE(shown.isNull());
    dialogs_.messages.clear();
    QAction* send = FindMenuItem(shown->menuBar(), QStringLiteral("FileSandXMLtoTrafficGenerator"));
    ASSERT_NE(send, nullptr);
    FinalizeController* controller = Controller();
    send->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->IsRunning(), 20000);
    QTest::qWait(0);
    EXPECT_EQ(Bytes(DefaultScript()), "old script");
    EXPECT_FALSE(std::filesystem::exists(CommandFilePath()));
    EXPECT_TRUE(dialogs_.messages.empty());
    Finalize* progress = controller->ProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->LogText().contains(QStringLiteral("  Error --> XML script: ") + QString::fromStdString(why) + '\n'))
        << progress->LogText().toStdString();
    progress->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
  }

  // Appends, through remote command 7, the events of a register configuration whose delay gives
  // more frames than a script can hold: the write to the frame-control register sets a
  // sync-point period, so the delay's Frame Start is unrolled frame by frame.
  void ImportFramesNoScriptCanHold() {
    const QString file = HomeFile(QStringLiteral("huge.csv"));
    std::ofstream(file.toStdString(), std::ios::binary)
        << "REG_WRITE,0x0060,0x3F\nDELAY_MS,,0xFFFFFFFFFFFFFFFF\n";
    ASSERT_EQ(Remote("T,7," + file.toStdString() + ",1"), "0\r\n");
  }
  // Why the script of that list cannot be built: the delay's Frame Start, its row and its repeat.
  std::string TooManyFrames(size_t row) {
    const MsgEvent& frame = *Events().EventList.at(row);
    EXPECT_EQ(frame.Name, "Frame Start");
    return "The Frame Start of row " + std::to_string(row) + " repeats " + frame.ParameterValue[0] +
           " times, more frames than a script can hold";
  }
};

TEST_F(ScriptNotBuiltTest, LoopsThatDoNotPairBuildNoScriptAndSayWhy) {
  OpenShown();
  FinalizeController* controller = Controller();
  for (EventKind kind :
       {EventKind::FrameStart, EventKind::LoopBegin, EventKind::FrameStart, EventKind::LoopEnd})
    Press(kind);
  // Paired loops build: FINALIZE opens the finalize-script window.
  Run("B_Finalize");
  ASSERT_TRUE(controller->LastOutcome().succeeded) << controller->LastOutcome().failure;
  const QPointer<ScriptView> view = controller->ScriptWindow();
  ASSERT_FALSE(view.isNull());

  // The Loop Begin goes; the Loop End of row 2 closes no loop.
  SelectRows({1});
  List()->setFocus();
  QTest::keyClick(List(), Qt::Key_Delete);
  ASSERT_EQ(Names(), (std::vector<std::string>{"Frame Start", "Frame Start", "Loop End"}));
  const QString why = QStringLiteral("The Loop End of row 2 has no Loop Begin before it");
  PutOldDefaultScript();
  ExpectScriptWindowSendRefuses(view, why.toStdString());

  // FINALIZE: the XML step stays undone, the log says why, no new window opens.
  Finalize* progress = FinalizeRefused();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->MarkDone("C_EventList"));
  EXPECT_TRUE(progress->LogText().contains(QStringLiteral("  Error --> XML script: ") + why + '\n'))
      << progress->LogText().toStdString();
  EXPECT_EQ(controller->ScriptWindow(), nullptr);
  progress->close();

  // SEND TO TG: the default script and the command file stay as they were.
  EXPECT_TRUE(SendToTgRefused().contains(why));
}

// A list file opened through File > Open whose count parameter is no count: the checker marks the row,
// FINALIZE and SEND TO TG build no script and say which row and parameter stop them.
TEST_F(ScriptNotBuiltTest, CountsThatAreNotCountsBuildNoScriptAndSayWhy) {
  Window1& window = OpenShown();
  FinalizeController* controller = Controller();
  using K = EventKind;
  for (EventKind kind : {K::FrameStart, K::LoopBegin, K::FrameStart, K::LoopEnd, K::Reset, K::ClockPause,
                         K::SetSSP, K::FrameStart})
    Press(kind);
  const std::filesystem::path file = HomeFile(QStringLiteral("counts.lst")).toStdString();
  const Session pressed = DeepCopy(State());
  // Saves the list with parameter k of row `row` set to `text`, then opens it through the menu.
  auto openWith = [&](size_t row, size_t k, const std::string& text) {
    Session copy = DeepCopy(pressed);
    copy.Messages.EventList[2]->ParameterValue[0] = "15";  // the loop holds 15 frames
    copy.Messages.EventList[4]->ParameterValue[0] = "0x800";
    copy.Messages.EventList[row]->ParameterValue[k] = text;
    ASSERT_EQ(FileSave(copy, file), FileResult::kOk);
    Edited() = 0;
    dialogs_.openFile = QString::fromStdString(file.string());
    ASSERT_TRUE(window.RunMenuCommand("menuFileLoad"));
    ASSERT_EQ(Events().EventList[row]->ParameterValue[k], text);
  };

  // Counts that are counts, a hexadecimal one among them, build.
  openWith(7, 0, "0x2");
  Run("B_Finalize");
  ASSERT_TRUE(controller->LastOutcome().succeeded) << controller->LastOutcome().failure;

  const struct {
    size_t row;
    size_t k;
    const char* text;
    const char* why;
  } cases[] = {
      {1, 0, "-5", "The Repeat (CNT) of row 1 is \"-5\", not a count the generator can run"},
      {0, 0, "abc", "The Repeat of row 0 is \"abc\", not a count the generator can run"},
      {4, 0, "-5", "The Number of clock cycles (NBC) of row 4 is \"-5\", not a count the generator can run"},
      {5, 0, "-1", "The Restart Delay in frames (RD) of row 5 is \"-1\", not a count the generator can run"},
      {6, 0, "12abc", "The Period (P) of row 6 is \"12abc\", not a count the generator can run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    openWith(c.row, c.k, c.text);
    EXPECT_EQ(Row(static_cast<int>(c.row))->text(1), "E");
    PutOldDefaultScript();

    Finalize* progress = FinalizeRefused();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(
        progress->LogText().startsWith(QStringLiteral("  Error --> XML script: ") + QString::fromUtf8(c.why)))
        << progress->LogText().toStdString();
    progress->close();

    EXPECT_TRUE(SendToTgRefused().contains(QString::fromUtf8(c.why)));
  }
}

TEST_F(ScriptNotBuiltTest, FinalizeNamesTheStreamNoLongerInTheLibrary) {
  Window1& window = OpenShown();
  FinalizeController* controller = Controller();
  dialogs_.openFile = QStringLiteral(CORVALIS_TEST_DATA "/ssl/sets_2_0_1_0.ssl");
  ASSERT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  const QString stream =
      QStringLiteral("A1 - ") + QString::fromStdString(State().Module1.Streams[0]->DataStream[1]->Name);

  // A Start Stream event and a generator stream row, both on stream A1.
  Press(EventKind::FrameStart);
  Press(EventKind::StartStream);
  QTreeWidgetItem* row = Row(1);
  row->setExpanded(true);
  menuChoice_ = stream;
  const QPoint cell = CellPoint(row->child(0), 3);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, cell, List()->viewport()->mapToGlobal(cell));
  QApplication::sendEvent(List()->viewport(), &menuEvent);
  ASSERT_EQ(Events().EventList[1]->ParameterValue[0], stream.toStdString());
  TrafficInitPage& page = window.TrafficPage();
  window.findChild<QPushButton*>(QStringLiteral("B_AddStream"))->click();
  QTreeWidget* streams = page.StreamListBox();
  QTreeWidgetItem* top = streams->topLevelItem(2);
  ASSERT_NE(top, nullptr);
  top->setExpanded(true);
  streams->scrollToItem(top->child(0));
  page.PopupMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* action : menu.actions())
      if (action->text() == stream) return action;
    return nullptr;
  };
  emit streams->customContextMenuRequested(
      QPoint(streams->columnViewportPosition(2) + 5, streams->visualItemRect(top->child(0)).center().y()));
  ASSERT_EQ(Events().ChannelContent[2]->ParameterValue[0], stream.toStdString());

  // A library without A1; FINALIZE says which row names it and which event uses it.
  dialogs_.openFile = QStringLiteral(CORVALIS_TEST_DATA "/ssl/empty_sets.ssl");
  ASSERT_TRUE(window.RunMenuCommand("FileOpenStreamLibrary"));
  Run("B_Finalize");
  EXPECT_EQ(controller->LastOutcome().xmlResult, 5);  // the data-stream stage, as before
  Finalize* progress = controller->ProgressWindow();
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(progress->MarkDone("C_XMLScript"));
  EXPECT_EQ(progress->LogText(),
            QStringLiteral("  Error --> XML script: the stream row 2 names the stream \"") + stream +
                QStringLiteral("\", which the stream library does not hold (named by the "
                               "Start Stream event of row 1)\n"));
}

TEST_F(ScriptNotBuiltTest, RemoteCommandsAnswerTheStageOfFramesNoScriptCanHoldAndSayWhy) {
  OpenShown();
  ImportFramesNoScriptCanHold();
  ASSERT_EQ(Names(), (std::vector<std::string>{"WRITE", "Set SSP", "Comment", "Frame Start", "PING"}));
  const std::string out = HomeFile(QStringLiteral("out.xml")).toStdString();
  std::ofstream(out, std::ios::binary) << "old script";
  std::filesystem::create_directories(DefaultScript().parent_path());
  std::ofstream(DefaultScript(), std::ios::binary) << "old default";
  const std::string message = "The XML script cannot be generated: " + TooManyFrames(3);

  // The command section's stage, no file written, the reason in the message box.
  EXPECT_EQ(Remote("T,8," + out), std::to_string(kXmlCommandSection) + "\r\n");
  EXPECT_EQ(Bytes(out), "old script");
  EXPECT_EQ(Texts(dialogs_.messages), std::vector<std::string>{message});
  EXPECT_EQ(Remote("T,10,"), std::to_string(kXmlCommandSection) + "\r\n");
  EXPECT_EQ(Bytes(DefaultScript()), "old default");
  EXPECT_FALSE(std::filesystem::exists(CommandFilePath()));
  EXPECT_EQ(Texts(dialogs_.messages), (std::vector<std::string>{message, message}));
}

// A Frame Start repeat under a sync-point period past the frame bound: remote commands 8 and 10,
// FINALIZE and SEND TO TG refuse it at once with the reason and write nothing, whether the repeat is
// the first past the bound or far past it; the check counts the frames, it does not make them, so
// the test needs none of their memory. A modest repeat under the bound still builds.
TEST_F(ScriptNotBuiltTest, AnUnrollPastTheFrameBoundIsRefusedAtOnceAndOneUnderItBuilds) {
  OpenShown();
  FinalizeController* controller = Controller();
  for (EventKind kind : {EventKind::SetSSP, EventKind::FrameStart, EventKind::Write}) Press(kind);
  const Session pressed = DeepCopy(State());
  const std::string list = HomeFile(QStringLiteral("unrolled.lst")).toStdString();
  const std::string out = HomeFile(QStringLiteral("out.xml")).toStdString();
  // Opens, through remote command 4, the pressed list with a period of 4 and the Frame Start's repeat.
  auto load = [&](const std::string& repeat) {
    Session copy = DeepCopy(pressed);
    copy.Messages.EventList.at(0)->ParameterValue[0] = "4";
    copy.Messages.EventList.at(1)->ParameterValue[0] = repeat;
    ASSERT_EQ(FileSave(copy, list), FileResult::kOk);
    ASSERT_EQ(Remote("T,4," + list), "0\r\n");
    ASSERT_EQ(Events().EventList.at(1)->ParameterValue[0], repeat);
  };

  load("1000");
  EXPECT_EQ(Remote("T,8," + out), "0\r\n");
  EXPECT_EQ(Occurrences(Bytes(out), "<Swframe Repeat=\"1\""), 1000u);
  Run("B_Finalize");
  ASSERT_TRUE(controller->LastOutcome().succeeded) << controller->LastOutcome().failure;
  ASSERT_NE(controller->ScriptWindow(), nullptr);
  controller->ScriptWindow()->close();

  const struct {
    std::string repeat;
    std::string times;
  } past[] = {{std::to_string(kMaxScriptFrames + 1), std::to_string(kMaxScriptFrames + 1)},
              {"0x8000000", "134217728"}};
  for (const auto& p : past) {
    SCOPED_TRACE(p.repeat);
    load(p.repeat);
    const std::string why =
        "The Frame Start of row 1 repeats " + p.times + " times, more frames than a script can hold";
    const std::string message = "The XML script cannot be generated: " + why;
    std::ofstream(out, std::ios::binary) << "old script";
    PutOldDefaultScript();
    dialogs_.messages.clear();

    EXPECT_EQ(Remote("T,8," + out), std::to_string(kXmlCommandSection) + "\r\n");
    EXPECT_EQ(Bytes(out), "old script");
    EXPECT_EQ(Remote("T,10,"), std::to_string(kXmlCommandSection) + "\r\n");
    EXPECT_EQ(Bytes(DefaultScript()), "old script");
    EXPECT_FALSE(std::filesystem::exists(CommandFilePath()));
    EXPECT_EQ(Texts(dialogs_.messages), (std::vector<std::string>{message, message}));

    Finalize* progress = FinalizeRefused();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->MarkDone("C_EventList"));
    EXPECT_EQ(progress->LogText().toStdString(), "  Error --> XML script: " + why + '\n');
    progress->close();
    EXPECT_EQ(SendToTgRefused().toStdString(), "  Error --> XML script: " + why + '\n');
  }
}

TEST_F(ScriptNotBuiltTest, FramesNoScriptCanHoldStopFinalizeSendAndTheScriptWindowWithTheReason) {
  OpenShown();
  FinalizeController* controller = Controller();
  Press(EventKind::FrameStart);
  Run("B_Finalize");
  ASSERT_TRUE(controller->LastOutcome().succeeded) << controller->LastOutcome().failure;
  const QPointer<ScriptView> view = controller->ScriptWindow();
  ASSERT_FALSE(view.isNull());

  ImportFramesNoScriptCanHold();
  ASSERT_EQ(Names(),
            (std::vector<std::string>{"Frame Start", "WRITE", "Set SSP", "Comment", "Frame Start", "PING"}));
  const std::string why = TooManyFrames(4);
  PutOldDefaultScript();
  // The script window of the earlier run: its own send builds anew and stops there too.
  ExpectScriptWindowSendRefuses(view, why);

  // FINALIZE: the event list is not expanded, the log says why, no new window opens.
  Finalize* progress = FinalizeRefused();
  ASSERT_NE(progress, nullptr);
  EXPECT_FALSE(progress->MarkDone("C_EventList"));
  EXPECT_EQ(progress->LogText().toStdString(), "  Error --> XML script: " + why + '\n');
  EXPECT_EQ(controller->ScriptWindow(), nullptr);
  progress->close();

  // SEND TO TG: the default script and the command file stay as they were.
  EXPECT_EQ(SendToTgRefused().toStdString(), "  Error --> XML script: " + why + '\n');
}

TEST_F(ScriptNotBuiltTest, TheAutomatorSaysWhyFramesNoScriptCanHoldBuildNoScript) {
  Window1& window = OpenShown();
  ImportFramesNoScriptCanHold();
  ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("tpl")));
  ASSERT_TRUE(QDir(home_.path()).mkpath(QStringLiteral("out")));
  ASSERT_EQ(Remote("T,5," + HomeFile(QStringLiteral("tpl/huge.lst")).toStdString()), "0\r\n");

  ASSERT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsAutomator")));
  Automator* automator = AutomatorOf(&window);
  ASSERT_NE(automator, nullptr);
  QString folder = HomeFile(QStringLiteral("tpl"));
  automator->ChooseFolder = [&folder](QWidget*) { return folder; };
  automator->B_TemplateFolderBrowse_Action();
  folder = HomeFile(QStringLiteral("out"));
  automator->B_TargetFolderBrowse_Action();
  auto* xml = automator->findChild<QCheckBox*>(QStringLiteral("CB_GenerateXML"));
  ASSERT_NE(xml, nullptr);
  if (!xml->isChecked()) QTest::mouseClick(xml, Qt::LeftButton);
  ASSERT_TRUE(xml->isChecked());
  QTest::mouseClick(automator->findChild<QPushButton*>(QStringLiteral("B_Generate")), Qt::LeftButton);
  automator->WaitForRun();

  const std::string failure = "Error: cannot build huge.xml: " + TooManyFrames(3);
  EXPECT_EQ(Texts(dialogs_.messages), std::vector<std::string>{failure});
  EXPECT_EQ(automator->findChild<QLabel*>(QStringLiteral("L_Status"))->text().toStdString(), failure);
  EXPECT_TRUE(QFile::exists(HomeFile(QStringLiteral("out/huge.lst"))));
  EXPECT_FALSE(QFile::exists(HomeFile(QStringLiteral("out/huge.xml"))));
}

}  // namespace
}  // namespace corvalis
