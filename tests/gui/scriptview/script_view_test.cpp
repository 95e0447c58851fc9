// The finalize-script window on hand-made results: layout, script rows and their colours, the size
// label, the XML page, and the save and send commands.
#include "gui/scriptview/script_view.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QClipboard>
#include <QGuiApplication>

#include "core/generation/hand_over.h"
#include "core/generation/script_expansion.h"
#include "gui/layout/control_table.h"
#include "gui/layout/screen_fit.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "script_rows_support.h"
#include "script_view_test_support.h"

namespace corvalis {
namespace {

using namespace gui_test;
using xml_test::Entry;
using namespace script_rows;

// Both save commands are expected to report an unwritable target with this text, and the recorded
// message is compared with it whole, so it must match character for character.
const QString kUnavailable = QStringLiteral(
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.");

// Fixture for one window over a session that a test fills first and opens second: script entries,
// XML lines and the current file path go into `s` or `w` before Open(), while later changes to the
// script or XML lines stand for a newer build. Dialogs go to the base class's recorder, so a test
// reads what was asked instead of waiting for a user.
class ScriptViewTest : public HomeFolderTest {
 protected:
  Session s = ShortListSession();
  Window1State& w = s.Window1;
  // Does not own the window but turns null when the window is destroyed, so a test can see it
  // delete itself and TearDown then deletes null.
  QPointer<ScriptView> view;

  void TearDown() override {
    delete view.data();
    FlushDeletes();
  }

  // Replaces the pointer without deleting an earlier window, so a test that opens twice has to
  // delete the first one itself.
  ScriptView& Open() {
    view = new ScriptView(s, ScriptViewSettings{home(), "/opt/corvalis", "."}, &dialogs_);
    return *view;
  }
  template <class T>
  T* Find(const char* name) {
    T* widget = view->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // A script of hand-made entries.
  void SetScript(std::vector<std::shared_ptr<MsgEvent>> entries) {
    MessagesModule& messages = s.Messages;
    messages.SetScript(std::move(entries));
  }
  // Builds a frame start whose three parameters drive the size label: the repeat count, then rows
  // and columns as list texts. Repeat "1000" with "0 - 48 Rows" and "7 - 16 Columns" stands for
  // 1000 frames of 48 x 16 = 768 BitSlots.
  std::shared_ptr<MsgEvent> Start(const std::string& repeat, const std::string& rows, const std::string& cols) {
    auto e = xml_test::FrameStart();
    e->Code = "2";
    e->ParameterValue[0] = repeat;
    e->ParameterValue[1] = rows;
    e->ParameterValue[2] = cols;
    return e;
  }
};

TEST_F(ScriptViewTest, LayoutAndOpeningState) {
  Open();
  EXPECT_EQ(view->windowTitle(), "Finalize Script");
  // The window opens as tall as its design where the screen has the room, lower where it has not.
  EXPECT_EQ(view->centralWidget()->width(), 966);
  EXPECT_LE(view->height() + kTitleBarAllowance, view->screen()->availableGeometry().height());
  // Forces the design height whatever the screen allowed. The menu bar takes its share of the
  // window's height, so it is added to leave 766 for the central widget.
  view->resize(966, 766 + view->menuBar()->height());
  QCoreApplication::processEvents();
  EXPECT_EQ(view->centralWidget()->size(), QSize(966, 766));
  EXPECT_EQ(w.flgScriptViewOpen, 1);
  auto* tabs = Find<TabPanel>("TabPanel1");
  ASSERT_EQ(tabs->PageCount(), 3);
  EXPECT_EQ(tabs->CurrentPage(), 0);
  EXPECT_EQ(view->Controls().WindowRect("B_SaveScriptFile"), view->Controls().WindowRect("B_SaveXML"));
  EXPECT_EQ(view->Controls().WindowRect("ScriptListbox"), QRect(32, 65, 902, 635));
  auto* footer = Find<QComboBox>("PopFooterResponse");
  EXPECT_FALSE(footer->isEnabled());
  EXPECT_EQ(footer->currentText(), "None");
  EXPECT_EQ(footer->count(), 4);
  EXPECT_TRUE(Find<QProgressBar>("ProgressBarBRA")->isHidden());
  EXPECT_TRUE(Find<QLabel>("L_BRAProgress")->isHidden());
  EXPECT_FALSE(Find<QWidget>("GroupBoxBRAData")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("B_Regenerate")->isEnabled());
  EXPECT_EQ(Find<QLabel>("L_BlockCounter")->text(), "Block 1 / 0");
  // The XML page is read only, and Tab moves the focus on.
  EXPECT_EQ(Find<XmlLineView>("XMLTextArea")->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(Find<XmlLineView>("XMLTextArea")->tabKeyNavigation());
  EXPECT_FALSE(Find<ScriptListView>("ScriptListbox")->tabKeyNavigation());
  EXPECT_EQ(view->cHeaderType, 0x007FFFu);
  EXPECT_EQ(view->cTargetDevice, 0xC000FFu);
  for (const char* item : {"FileSaveXMLScript", "FileSandXMLtoTrafficGenerator", "FileSaveAsScriptFile", "FileQuitXml"})
    EXPECT_NE(FindMenuItem(view->menuBar(), QString::fromUtf8(item)), nullptr) << item;

  // Taller: the list stretches, the bottom buttons move with the bottom edge.
  view->resize(view->width(), view->height() + 100);
  // Pending layout events have to run before geometry is read. The 100 extra pixels go to the
  // list, 635 + 100 = 735, while the bottom controls shift down to 812.
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Controls().WindowRect("ScriptListbox").height(), 735);
  EXPECT_EQ(view->Controls().WindowRect("B_SendXML").top(), 812);
  EXPECT_EQ(view->Controls().WindowRect("L_XMLWarning").top(), 812);
  EXPECT_EQ(view->Controls().WindowRect("L_Warning").top(), 812);

  view->close();
  EXPECT_EQ(w.flgScriptViewOpen, 0);
}

TEST_F(ScriptViewTest, ScriptRowsChildRowsAndColours) {
  auto macro = Entry("SET FRAME SHAPE", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  macro->Code = "5";
  for (const char* name : {"WRITE", "Set SSP"}) {
    auto frame = std::make_shared<Frame>();
    frame->Name = name;
    macro->AddFrame(frame);
  }
  auto comment = Entry("Comment", {"hello"});
  comment->Code = "4";
  auto loopEnd = Entry("loop end", {});
  loopEnd->Code = "6";
  auto empty = Entry("RESET", {});
  SetScript({Start("1000", "0 - 48 Rows", "7 - 16 Columns"), macro, comment, loopEnd, empty});
  Open();
  const ScriptView& v = *view;
  ScriptListView* list = view->ScriptListbox();
  ASSERT_EQ(RowCount(v), 5);
  EXPECT_EQ(Rows(v).columnCount(), 4);
  EXPECT_EQ(list->columnWidth(0), 64);
  EXPECT_EQ(list->columnWidth(2), 218);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(v, i, 0), QString::number(i));
  EXPECT_EQ(Text(v, 1, 2), "SET FRAME SHAPE");
  EXPECT_TRUE(Bold(v, 1, 2));
  EXPECT_EQ(Text(v, 2, 3), QString::fromStdString(comment->Summary()));

  // Row 1 opens into its ten parameters and two frames.
  SetOpen(*view, 1, true);
  // Children follow their entry directly: parameters a to j at rows 2 to 11, frames at 12 and 13,
  // so entry 2 moves to row 14. Child rows leave the index cell empty.
  ASSERT_EQ(RowCount(v), 5 + 12);
  EXPECT_EQ(Text(v, 2, 0), "");
  EXPECT_EQ(Text(v, 2, 3), "a");
  EXPECT_FALSE(Bold(v, 2, 2));
  EXPECT_EQ(Text(v, 12, 2), "WRITE");
  EXPECT_TRUE(Bold(v, 12, 2));
  EXPECT_EQ(Text(v, 13, 2), "Set SSP");
  EXPECT_EQ(Foreground(v, 13, 2), QColor(0xCF, 0x00, 0xCF));
  EXPECT_EQ(Text(v, 14, 0), "2");
  SetOpen(*view, 1, false);
  // Closing and reopening must give the same counts, so children are neither lost nor added twice.
  // The row ends up closed because the checks below rely on row and entry numbers being equal.
  ASSERT_EQ(RowCount(v), 5);
  SetOpen(*view, 1, true);
  EXPECT_EQ(RowCount(v), 5 + 12);
  SetOpen(*view, 1, false);
  // An entry without parameters or frames opens into nothing.
  SetOpen(*view, 4, true);
  EXPECT_EQ(RowCount(v), 5);
  // The entry counts as open even though no row appeared.
  EXPECT_TRUE(Rows(v).IsOpen(4));

  for (int row : {2, 3}) {
    const QColor background = row == 2 ? QColor(0xA0, 0x78, 0x14) : QColor(0xA0, 0x14, 0x78);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Background(v, row, c), background) << c;
    // The index is black on the comment row and white on the dark loop row, where black does not read.
    EXPECT_EQ(Foreground(v, row, 0), row == 2 ? QColor(Qt::black) : QColor(Qt::white));
    EXPECT_EQ(Foreground(v, row, 2), QColor(Qt::white));
    EXPECT_EQ(Foreground(v, row, 3), QColor(Qt::white));
  }
  EXPECT_EQ(Background(v, 0, 0), QColor(Qt::white));

  auto* label = Find<QLabel>("L_Warning");
  // 1000 repeats x 48 rows x 16 columns = 768000, within the limit, so no limit notice follows and
  // the text stays black.
  EXPECT_EQ(label->text(), "The script contains 1000 frames. Its size is 768000 DododOzer BitSlots.");
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(ScriptViewTest, OverTheLimitTheLabelTurnsRed) {
  // 131001 x 125 x 8 = 131,001,000 BitSlots. That is above 128,000,000 but below 128 x 1024 x 1024
  // = 134,217,728, so a limit counted in binary megabits would not turn this label red.
  SetScript({Start("131001", "6 - 125 Rows", "3 - 8 Columns")});
  Open();
  auto* label = Find<QLabel>("L_Warning");
  EXPECT_TRUE(label->text().endsWith(" It is over the limit of 128 Mbits.")) << label->text().toStdString();
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
}

TEST_F(ScriptViewTest, XmlPageShowsAtMostAThousandLines) {
  // No lines, exactly the limit, and one past it: the warning may appear only for 1001, where the
  // page stops at 1000 lines but the text still names the full count.
  for (int lines : {0, 1000, 1001}) {
    w.strXML.clear();
    for (int i = 0; i < lines; ++i) w.strXML.push_back("<line n=\"" + std::to_string(i) + "\"/>");
    Open();
    const QString text = XmlPageText(*view);
    EXPECT_EQ(text.count('\n'), std::min(lines, 1000)) << lines;
    if (lines > 0) {
      EXPECT_TRUE(text.startsWith("<line n=\"0\"/>\n<line n=\"1\"/>\n"));
    }
    EXPECT_EQ(Find<QLabel>("L_XMLWarning")->text(),
              lines > 1000 ? QString("Warning: the XML file contains 1001 lines.  Only the first 1000 lines are shown.")
                           : QString());
    // The next pass opens another window and Open() would lose track of this one.
    delete view.data();
  }
}

TEST_F(ScriptViewTest, SaveXmlWritesEveryLine) {
  w.strXML = {"<a>", "</a>"};
  // The proposed name comes from this path: the folder is dropped and the extension replaced, so
  // TEST.LST becomes TEST.xml.
  w.FileToSave = "/data/Tests/TEST.LST";
  Open();
  dialogs_.saveFile = QString::fromStdString((home() / "out.xml").string());
  EXPECT_TRUE(view->_FileSaveXMLScript_Action());
  ASSERT_EQ(dialogs_.saveDialogs.size(), 1u);
  EXPECT_EQ(dialogs_.saveDialogs[0].typeName, "XML Script");
  EXPECT_EQ(dialogs_.saveDialogs[0].extensions, "xml");
  EXPECT_EQ(dialogs_.saveDialogs[0].proposedName, "TEST.xml");
  EXPECT_EQ(ReadBytes(home() / "out.xml"), "<a>\r\n</a>\r\n");

  // Cancelled: nothing, handled. Unwritable: the message, not handled; none while a remote command runs.
  dialogs_.saveFile.clear();
  EXPECT_TRUE(view->_FileSaveXMLScript_Action());
  dialogs_.saveFile = QString::fromStdString((home() / "missing/out.xml").string());
  EXPECT_FALSE(view->_FileSaveXMLScript_Action());
  EXPECT_EQ(dialogs_.messages, std::vector<QString>{kUnavailable});
  // With a remote command running the failed save still returns false, but the message count stays
  // at 1 because nothing more is shown.
  w.flgRemoteCommandRunning = 1;
  EXPECT_FALSE(view->_FileSaveXMLScript_Action());
  EXPECT_EQ(dialogs_.messages.size(), 1u);
}

TEST_F(ScriptViewTest, SaveAsScriptFileKeepsTheEditedMarkOfAnotherFile) {
  w.flgScriptWasEdited = 1;
  // The edited mark belongs to this path: saving to copy.lst leaves it at 1, saving to current.lst
  // clears it.
  w.FileToSave = home() / "current.lst";
  Open();
  dialogs_.saveFile = QString::fromStdString((home() / "copy.lst").string());
  Find<QPushButton>("B_SaveScriptFile")->click();
  ASSERT_EQ(dialogs_.saveDialogs.size(), 1u);
  EXPECT_EQ(dialogs_.saveDialogs[0].typeName, "Event List");
  EXPECT_EQ(dialogs_.saveDialogs[0].extensions, "lst;txt");
  EXPECT_EQ(dialogs_.saveDialogs[0].proposedName, "EventList.lst");
  EXPECT_EQ(ReadBytes(home() / "copy.lst").substr(0, 26), "[DododOzer][Corvalis][Rev ");
  EXPECT_EQ(w.flgScriptWasEdited, 1);

  dialogs_.saveFile = QString::fromStdString((home() / "current.lst").string());
  // Called directly instead of through the button because the return value matters here and below:
  // true for a finished or cancelled save, false for a failed one.
  EXPECT_TRUE(view->_FileSaveAsScriptFile_Action());
  EXPECT_EQ(w.flgScriptWasEdited, 0);

  dialogs_.saveFile = QString::fromStdString((home() / "missing/x.lst").string());
  EXPECT_FALSE(view->_FileSaveAsScriptFile_Action());
  EXPECT_EQ(dialogs_.messages, std::vector<QString>{kUnavailable});
  dialogs_.saveFile.clear();
  EXPECT_TRUE(view->_FileSaveAsScriptFile_Action());
}

TEST_F(ScriptViewTest, SendButtonWritesTheCommandOnlyAfterTheScript) {
  w.strXML = {"<script/>"};
  Open();
  Find<QPushButton>("B_SendXML")->click();
  EXPECT_EQ(ReadBytes(Tmp("default.xml")), "<script/>\r\n");
  std::filesystem::path native = Tmp("default.xml");
  // The command file names the script with the platform's own separators, so the expected path is
  // converted to match.
  native.make_preferred();
  EXPECT_EQ(ReadBytes(Tmp("__cmd.txt")), "LoadXML,020," + native.string());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(view->isVisible());

  // Clears the first send's output, otherwise the old command file would still be found below. A
  // directory in place of default.xml then makes writing the script fail.
  std::filesystem::remove(Tmp("__cmd.txt"));
  std::filesystem::remove(Tmp("default.xml"));
  std::filesystem::create_directory(Tmp("default.xml"));
  Find<QPushButton>("B_SendXML")->click();
  // The script is written first and its failure ends the send, so no command is left naming a
  // script that was not written.
  EXPECT_FALSE(std::filesystem::exists(Tmp("__cmd.txt")));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].toStdString(), FileUnavailableText(Tmp("default.xml")));
}

// The window keeps the build it opened on: a later build, whatever path made it, reaches neither
// its rows nor what its buttons write.
TEST_F(ScriptViewTest, TheWindowShowsSavesAndSendsTheBuildItOpenedOn) {
  // One entry here against two in the later build lets the row count alone tell which build the
  // window shows.
  SetScript({Entry("Comment", {"shown"})});
  w.strXML = {"<shown/>"};
  Open();
  EXPECT_TRUE(view->ShowsCurrentBuild());
  SetScript({Entry("Comment", {"later"}), Entry("Comment", {"later too"})});
  w.strXML = {"<later/>"};
  EXPECT_FALSE(view->ShowsCurrentBuild());

  // Even grown in place, the session's lines are not the window's.
  w.strXML.push_back("<more/>");
  ASSERT_EQ(RowCount(*view), 1);
  // Opening the only entry adds its single parameter row, whose text is compared because the
  // entries of both builds share the name "Comment".
  SetOpen(*view, 0, true);
  ASSERT_EQ(RowCount(*view), 2);
  EXPECT_EQ(Text(*view, 1, 3), "shown");
  EXPECT_EQ(XmlPageText(*view), "<shown/>\n");
  dialogs_.saveFile = QString::fromStdString((home() / "out.xml").string());
  Find<QPushButton>("B_SaveXML")->click();
  EXPECT_EQ(ReadBytes(home() / "out.xml"), "<shown/>\r\n");
  Find<QPushButton>("B_SendXML")->click();
  EXPECT_EQ(ReadBytes(Tmp("default.xml")), "<shown/>\r\n");

  // A build that stopped short later does not make the shown one refused.
  w.strXMLFailure = "a later failure";
  Find<QPushButton>("B_SaveXML")->click();
  EXPECT_TRUE(dialogs_.messages.empty());
}

// The send item is the main window's SEND TO TG (window1_bra_edits_asked_test.cpp sends through
// it): the window itself builds and writes nothing and stays open until that build replaces it.
TEST_F(ScriptViewTest, SendMenuAsksForTheMainSendAndWritesNothingItself) {
  Open();
  // The window only announces the request by signal. With no main window connected here, a script
  // or file could come only from the window itself.
  int requests = 0;
  QObject::connect(view.data(), &ScriptView::SendToGeneratorRequested, [&requests] { ++requests; });
  FindMenuItem(view->menuBar(), "FileSandXMLtoTrafficGenerator")->trigger();
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(s.Messages.ScriptListCount, 0);
  EXPECT_FALSE(std::filesystem::exists(Tmp("default.xml")));
  EXPECT_FALSE(std::filesystem::exists(Tmp("__cmd.txt")));
  // A window closed with delete-on-close exists until its deferred deletion runs, so the queue is
  // flushed before checking that this one is still alive.
  FlushDeletes();
  ASSERT_FALSE(view.isNull());
  EXPECT_EQ(w.flgScriptViewOpen, 1);
}

TEST_F(ScriptViewTest, QuitClosesThisWindowOnly) {
  Open();
  FindMenuItem(view->menuBar(), "FileQuitXml")->trigger();
  // The closed window is destroyed by a deferred event, so the pointer turns null only after this
  // flush.
  FlushDeletes();
  EXPECT_TRUE(view.isNull());
  EXPECT_EQ(w.flgScriptViewOpen, 0);
}

TEST(ScriptViewIconTest, ResourcesFolderBesideTheExecutable) {
  // The .EXE extension is dropped before " Resources" is appended; a name without an extension is
  // used whole.
  EXPECT_EQ(ScriptView::IconFileFor("/opt/x/Tool.EXE"), "/opt/x/Tool Resources/Corvalis.ico");
  EXPECT_EQ(ScriptView::IconFileFor("/opt/x/corvalis"), "/opt/x/corvalis Resources/Corvalis.ico");
}

}  // namespace
}  // namespace corvalis
