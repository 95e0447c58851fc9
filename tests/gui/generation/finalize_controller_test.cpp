// FINALIZE and SEND TO TG on a short event list in a temporary work folder: the progress window
// "Finalization Steps" and its marks and log, the finalize-script window at the end, the hand-over
// files, a failing BRA row, and the progress keys one by one.
#include "gui/generation/finalize_controller.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTreeWidget>
#include <memory>

#include "../scriptview/script_rows_support.h"
#include "../scriptview/script_view_test_support.h"
#include "core/events/event_editing.h"
#include "core/generation/hand_over.h"
#include "core/generation/script_expansion.h"
#include "core/generation/script_listing.h"
#include "core/generation/xml_writer.h"
#include "core/model/event_records.h"
#include "gui/shared/pictures.h"
#include "gui/generation/finalize_window.h"
#include "gui/scriptview/script_view.h"

namespace corvalis {
namespace {

using namespace gui_test;

// Runs the finalize controller on a short event list and checks what a run leaves behind: windows,
// marks, log text, session flags and files. A command method returns while its run is still going,
// so tests start a run, may act during it, and then call WaitForEnd, which turns the event loop
// until RunEnded arrives. The expected XML is computed separately on a copy of the session.
// Progress handling is also tested without a run, by passing report dictionaries straight to
// TaskFinalize_UpdateUI.
class FinalizeControllerTest : public HomeFolderTest {
 protected:
  Session s = ShortListSession();
  // This reference points into s, so s must be declared before it. The controller is declared last
  // and is therefore destroyed before the session and the owner it was given.
  Window1State& w = s.Window1;
  QWidget owner;
  std::unique_ptr<FinalizeController> controller;

  void SetUp() override {
    HomeFolderTest::SetUp();
    controller = std::make_unique<FinalizeController>(s, home(), &dialogs_, &owner);
    // ExpectedXml sets the same separator and program folder. Change them in both places, or the
    // line-by-line XML comparisons fail.
    controller->SetDecimalSeparator(".");
    controller->SetProgramFolder("/opt/corvalis");
    controller->SetClosingPause(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    // The controller goes first, while s and owner still exist; FlushDeletes then carries out the
    // window deletions it leaves pending.
    controller.reset();
    FlushDeletes();
  }

  // Waits for the end of the run and the deletions it leaves.
  bool WaitForEnd() {
    QSignalSpy ended(controller.get(), &FinalizeController::RunEnded);
    // A run that is already over sends no further signal, so waiting for one would use up the full
    // 20 seconds and fail. Otherwise wait() turns the event loop and returns false on timeout.
    const bool done = controller->IsRunning() ? ended.wait(20000) : true;
    FlushDeletes();
    return done && !controller->IsRunning();
  }

  // The XML lines of the short list, built here on a copy without the controller.
  std::vector<std::string> ExpectedXml() {
    // The steps below write their results into the session they are given, so they work on a copy
    // and leave s as the controller will find it.
    Session copy = DeepCopy(s);
    // The order matters: the script is expanded first, then analysed and completed, and the XML is
    // generated last from the result.
    GenerateScript(copy);
    AnalyzeScript(copy);
    SetSSP(copy);
    XmlOptions options;
    options.decimalSeparator = ".";
    options.programFolder = "/opt/corvalis";
    EXPECT_EQ(GenerateXML(copy, {}, options), kXmlOk);
    return copy.Window1.strXML.Lines();
  }
};

TEST_F(FinalizeControllerTest, ProgressWindowStartsInItsInitialState) {
  Finalize* progress = controller->ShowProgressWindow();
  EXPECT_EQ(progress->windowTitle(), "Finalization Steps");
  EXPECT_EQ(progress->size(), QSize(522, 435));
  EXPECT_TRUE(progress->isModal());
  for (const char* mark : {"C_EventList", "C_XMLScript", "C_BRATransactions"}) {
    EXPECT_FALSE(progress->MarkDone(mark)) << mark;
    // Equal cache keys mean that both pixmaps share the same image data, so this identifies the
    // picture without comparing pixels.
    EXPECT_EQ(progress->Mark(mark)->pixmap().cacheKey(), Pictures::NotOK().cacheKey()) << mark;
  }
  EXPECT_EQ(progress->ProgressBarXML()->maximum(), 100);
  EXPECT_EQ(progress->ProgressBarXML()->value(), 50);
  EXPECT_TRUE(progress->LogText().isEmpty());
  EXPECT_EQ(progress->findChild<QLabel*>("Label1")->text(), "Generation of full event list");
  EXPECT_EQ(progress->findChild<QLabel*>("Label3")->text(), "Generation of BRA transactions");
}

TEST_F(FinalizeControllerTest, FinalizeEndsInTheScriptView) {
  // Computed before the run, so the expectation comes from the untouched session.
  const std::vector<std::string> expected = ExpectedXml();
  controller->B_Finalize_Action();
  ASSERT_NE(controller->ProgressWindow(), nullptr);
  // Still true here because the end of the run is handled by the event loop, which has not turned
  // since the command.
  EXPECT_TRUE(controller->IsRunning());
  // 1 marks a run for viewing; SEND TO TG sets 0.
  EXPECT_EQ(w.flgGenerationTarget, 1);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(controller->LastOutcome().succeeded) << controller->LastOutcome().failure;

  // The progress window closed itself; the script view shows the run's results.
  EXPECT_EQ(controller->ProgressWindow(), nullptr);
  ScriptView* view = controller->ScriptWindow();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(w.flgScriptViewOpen, 1);
  EXPECT_EQ(w.strXML.Lines(), expected);
  int64_t frames = 0;
  // Script entries with Code "2" are the ones the warning label counts as frames.
  for (const auto& entry : s.Messages.ScriptList) frames += entry->Code == "2" ? 1 : 0;
  // Guards against a script without frames, for which the label check below would prove little.
  ASSERT_GT(frames, 0);
  EXPECT_EQ(script_rows::RowCount(*view), s.Messages.ScriptListCount);
  EXPECT_TRUE(view->findChild<QLabel*>("L_Warning")
                  ->text()
                  .startsWith(QStringLiteral("The script contains %1 frames. ").arg(frames)));
  const QString xml = script_rows::XmlPageText(*view);
  EXPECT_TRUE(xml.startsWith(QString::fromStdString(expected[0] + "\n" + expected[1] + "\n")));
  // No hand-over files for viewing.
  EXPECT_FALSE(std::filesystem::exists(Tmp("default.xml")));
  EXPECT_FALSE(std::filesystem::exists(Tmp("__cmd.txt")));

  // A second run replaces the window.
  QPointer<ScriptView> first = view;
  controller->_FileGenerateXMLScript_Action();
  ASSERT_TRUE(WaitForEnd());
  // The QPointer turns null only when the old window is really destroyed. Comparing raw addresses
  // would not show this, since a new window may reuse the address.
  EXPECT_TRUE(first.isNull());
  EXPECT_NE(controller->ScriptWindow(), nullptr);
  EXPECT_EQ(w.flgScriptViewOpen, 1);
}

TEST_F(FinalizeControllerTest, SendToGeneratorWritesWhatFinalizeShowed) {
  controller->B_Finalize_Action();
  ASSERT_TRUE(WaitForEnd());
  // Kept by value, because the second run writes its own result to w.strXML.
  const XmlText shown = w.strXML;
  controller->B_SendToTG_Action();
  EXPECT_EQ(w.flgGenerationTarget, 0);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(controller->LastOutcome().succeeded);
  EXPECT_EQ(ReadBytes(Tmp("default.xml")), XmlFileText(shown));
  std::filesystem::path native = Tmp("default.xml");
  // The command file holds the path with the platform's own separators, so the expected text needs
  // the same form.
  native.make_preferred();
  EXPECT_EQ(ReadBytes(Tmp("__cmd.txt")), "LoadXML,020," + native.string());
  EXPECT_EQ(w.CmdFolderItem, Tmp("__cmd.txt"));
  EXPECT_EQ(controller->ProgressWindow(), nullptr);
}

TEST_F(FinalizeControllerTest, ACommandDuringARunDoesNotChangeItsTarget) {
  controller->B_Finalize_Action();
  ASSERT_TRUE(controller->IsRunning());
  controller->_FileSendScripttoTrafficGenerator_Action();  // shows the window, starts nothing
  // The refused command still changes the flag in the session. The checks below show that the run
  // keeps the target it started with: the script window opens and no hand-over file appears.
  EXPECT_EQ(w.flgGenerationTarget, 0);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_NE(controller->ScriptWindow(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(Tmp("__cmd.txt")));
  EXPECT_FALSE(std::filesystem::exists(Tmp("default.xml")));
}

TEST_F(FinalizeControllerTest, EditsDuringAndAfterARunReachNeitherTheRunNorTheScriptView) {
  // Must be built before the edit below, which changes the session that ExpectedXml copies.
  const std::vector<std::string> expected = ExpectedXml();
  // True if one of the first four columns of some script row contains the text.
  const auto shows = [](ScriptView* view, const QString& text) {
    for (int i = 0; i < script_rows::RowCount(*view); ++i) {
      for (int c = 0; c < 4; ++c)
        if (script_rows::Text(*view, i, c).contains(text)) return true;
    }
    return false;
  };
  controller->B_Finalize_Action();
  ASSERT_TRUE(controller->IsRunning());
  // The user edits the comment (event 6) while the run goes on.
  ASSERT_TRUE(ApplyTypedValue(s, 6, 0, "edited during the run", true).applied);
  ASSERT_TRUE(WaitForEnd());
  ASSERT_TRUE(controller->LastOutcome().succeeded) << controller->LastOutcome().failure;
  EXPECT_EQ(w.strXML.Lines(), expected);
  ScriptView* view = controller->ScriptWindow();
  ASSERT_NE(view, nullptr);
  // The comment's text from before the edit is still in the script, so the run worked on the event
  // list as it was at the start.
  EXPECT_TRUE(shows(view, QStringLiteral("end of test")));
  EXPECT_FALSE(shows(view, QStringLiteral("edited during the run")));

  // After the run the script keeps what it was made from.
  ASSERT_TRUE(ApplyTypedValue(s, 6, 0, "edited after the run", true).applied);
  // Confirms that the edit reached the event list. Without this, the loop below would also pass if
  // the edit had done nothing.
  EXPECT_EQ(s.Messages.EventList[6]->ParameterValue[0], "edited after the run");
  for (size_t i = 0; i < s.Messages.ScriptList.size(); ++i) {
    if (s.Messages.ScriptList.HasRecord(i)) {
      EXPECT_NE(s.Messages.ScriptList.Value(i, 0), "edited after the run");
    }
  }
}

TEST_F(FinalizeControllerTest, AMissingPacketFileShowsTheFailingStepAndWritesNoCommand) {
  StreamCollection& set = *s.Module1.Streams[0];
  set.iBusFrequency = 12288000;
  // Rows and columns are set by code, not by count: 0 means 48 rows and 1 means 4 columns. A frame
  // thus has 48 x 4 = 192 bits, the same number as iSampleInterval below.
  set.iFrameRows = 0;
  set.iFrameColumns = 1;
  auto bulk = xml_test::AddLibraryStream(s, 0, "Bulk");
  bulk->iSampleInterval = 192;
  bulk->iSampleLength = 128;
  bulk->iHStop = 15;
  bulk->fSampleRate = 48;
  // The row names a file that is never created, so the run fails at the packet file and not
  // earlier.
  xml_test::AddStreamRow(s, "A0 - Bulk", "0 - Primary Data Lane 0",
                         {"BRA: File=" + (home() / "missing.xml").string()});
  controller->B_SendToTG_Action();
  ASSERT_TRUE(WaitForEnd());
  EXPECT_FALSE(controller->LastOutcome().succeeded);
  Finalize* progress = controller->ProgressWindow();
  ASSERT_NE(progress, nullptr);
  // The marks show how far the run came: the event list and the XML script were finished, the BRA
  // step was not.
  EXPECT_TRUE(progress->MarkDone("C_EventList"));
  EXPECT_TRUE(progress->MarkDone("C_XMLScript"));
  EXPECT_FALSE(progress->MarkDone("C_BRATransactions"));
  EXPECT_EQ(progress->LogText().toStdString(), "Processing BRA transaction 1\n- Parsing XML file " +
                                                   (home() / "missing.xml").string() +
                                                   "\n  Error --> File not found\n");
  EXPECT_FALSE(std::filesystem::exists(Tmp("__cmd.txt")));
  // A failed run leaves the progress window open with its log and does not open the script window.
  EXPECT_EQ(controller->ScriptWindow(), nullptr);
  EXPECT_FALSE(controller->TimerXMLProgress().isActive());

  // Closed by the user after the run: no tick opens it again.
  progress->close();
  FlushDeletes();
  // Stands for a timer tick that arrives late, after the window is gone.
  controller->TimerXMLProgress_Action();
  EXPECT_EQ(controller->ProgressWindow(), nullptr);
}

TEST_F(FinalizeControllerTest, ProgressKeysOneByOne) {
  // Each case pairs one report with the whole log text it must produce. An unknown key writes
  // nothing.
  const struct {
    Dictionary report;
    const char* log;
  } cases[] = {
      {{{"BRA_NewTransaction", int64_t{12}}}, "Processing BRA transaction 12\n"},
      {{{"BRA_NewTransaction", int64_t{7}}}, "Processing BRA transaction 7\n"},
      {{{"BRA_XMLParsing", std::string()}}, "- Parsing XML file \n"},
      {{{"BRA_BlockGeneration", int64_t{0}}}, "- Generating BRA blocks\n"},
      {{{"BRA_StreamError", int64_t{0}}}, "  Error --> Stream does not exist\n"},
      {{{"BRA_FileGeneration", std::string("/d/p-A1.bra")}}, "- Generating BRA file /d/p-A1.bra\n"},
      {{{"BRA_FileGenerationError", int64_t{0}}}, "  Error --> File generation error\n"},
      {{{"TaskOver", int64_t{0}}}, "\nGeneration finished.  Congratulations."},
      {{{"SomethingElse", int64_t{1}}}, ""},
      // Several keys act in the order of the table, not of the report.
      {{{"BRA_XMLParsingError", int64_t{0}}, {"BRA_NewTransaction", int64_t{2}}},
       "Processing BRA transaction 2\n  Error --> File not found\n"},
  };
  for (const auto& c : cases) {
    // A fresh window for each case starts with an empty log, so the text can be compared as a
    // whole.
    Finalize* progress = controller->ShowProgressWindow();
    controller->TaskFinalize_UpdateUI(c.report);
    EXPECT_EQ(progress->LogText().toStdString(), c.log);
    // None of these reports contains "EventListOK", so its mark must stay unset.
    EXPECT_FALSE(progress->MarkDone("C_EventList"));
    progress->close();
    FlushDeletes();
  }
  // A closed window stays closed on "CloseFinalize"; other keys open a new one.
  controller->TaskFinalize_UpdateUI({{"CloseFinalize", int64_t{0}}});
  // Opening a window just to close it again would make it flash up after the run.
  EXPECT_EQ(controller->ProgressWindow(), nullptr);
  controller->TaskFinalize_UpdateUI({{"BRATransactionOK", int64_t{0}}});
  ASSERT_NE(controller->ProgressWindow(), nullptr);
  EXPECT_TRUE(controller->ProgressWindow()->MarkDone("C_BRATransactions"));
  EXPECT_EQ(controller->ProgressWindow()->Mark("C_BRATransactions")->pixmap().cacheKey(), Pictures::OK().cacheKey());

  // "EventListOK" shows the bar from 0 up to the script length and starts the timer; "XMLScriptOK" hides it.
  controller->TaskFinalize_UpdateUI({{"EventListOK", int64_t{0}}, {"ScriptListCount", int64_t{40}}});
  QProgressBar* bar = controller->ProgressWindow()->ProgressBarXML();
  EXPECT_EQ(bar->maximum(), 40);
  // The bar started at 50 of 100; the report resets both ends, here to 0 of 40.
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(controller->TimerXMLProgress().isActive());
  controller->TaskFinalize_UpdateUI({{"XMLScriptOK", int64_t{0}}});
  // isHidden reports the bar's own state, while isVisible would also be false if only the window
  // around it were not shown.
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(controller->TimerXMLProgress().isActive());
  EXPECT_TRUE(controller->ProgressWindow()->MarkDone("C_XMLScript"));
}

TEST_F(FinalizeControllerTest, ACommandFileThatCannotBeWrittenIsAFailure) {
  // A folder with the command file's name makes opening that path for writing fail.
  std::filesystem::create_directory(Tmp("__cmd.txt"));
  controller->B_SendToTG_Action();
  ASSERT_TRUE(WaitForEnd());
  EXPECT_FALSE(controller->LastOutcome().succeeded);
  ASSERT_NE(controller->ProgressWindow(), nullptr);
  // Generation itself succeeded, so this mark is set; the failure comes only when the command file
  // is written.
  EXPECT_TRUE(controller->ProgressWindow()->MarkDone("C_BRATransactions"));
  EXPECT_TRUE(controller->ProgressWindow()->LogText().contains("  Error --> Command file not written: "));
  // The closing message must not follow an error, although all the generation steps were
  // completed.
  EXPECT_FALSE(controller->ProgressWindow()->LogText().contains("Congratulations"));
}

TEST_F(FinalizeControllerTest, DestroyingTheControllerStopsTheRun) {
  controller->B_Finalize_Action();
  ASSERT_TRUE(controller->IsRunning());
  controller.reset();  // stops and joins; nothing is delivered afterwards
  FlushDeletes();
  // w belongs to the session, so it can still be read after the controller is gone. The flag stays
  // 0 because the stopped run never opened a script window.
  EXPECT_EQ(w.flgScriptViewOpen, 0);
}

}  // namespace
}  // namespace corvalis
