// The "Traffic Initialization" page: its controls and defaults, the settings handlers, the
// connector mode, the generator stream list with its value menus, typed values and deletion, and
// what a loaded event-list file shows.
#include "gui/app/traffic_init_page.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/events/event_types.h"
#include "core/files/event_list_reader.h"
#include "core/files/event_list_writer.h"
#include "core/events/macro_expansion.h"
#include "core/model/content.h"
#include "core/model/stream.h"
#include "gui/feeds/feed_selector.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/libraries/stream_editor_window.h"
#include "../scriptview/whole_frame_stream.h"
#include "gui/scriptview/script_view.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

class TrafficInitPageTest : public Window1Test {
 protected:
  void SetUp() override {
    Window1Test::SetUp();
    Open();
  }

  TrafficInitPage& Page() { return window_->TrafficPage(); }
  QTreeWidget* List() { return Page().StreamListBox(); }
  Window1State& State() { return window_->State(); }

  void AddLibraryStream(int64_t set, const std::string& name, int64_t channels, int64_t sampleLength = 1) {
    StreamCollection& collection = *WindowModule1().Streams[static_cast<size_t>(set)];
    auto stream = std::make_shared<Stream>();
    stream->Name = name;
    stream->iNbrOfChannels = channels;
    stream->iSampleLength = sampleLength;
    collection.DataStream.push_back(stream);
    collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
    collection.iBusFrequency = 12288000;
  }

  Content& Row(int64_t index) { return *WindowMessages().ChannelContent[static_cast<size_t>(index)]; }

  // Opens the value menu of parameter row `child` of content row `row` and chooses `item`.
  void Choose(int row, int child, const QString& item) {
    QTreeWidgetItem* top = List()->topLevelItem(row);
    top->setExpanded(true);
    QTreeWidgetItem* target = top->child(child);
    ASSERT_NE(target, nullptr);
    List()->scrollToItem(target);
    const QRect cell = List()->visualItemRect(target);
    const QPoint pos(List()->columnViewportPosition(2) + 5, cell.center().y());
    QStringList offered;
    Page().PopupMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
      QAction* chosen = nullptr;
      for (QAction* action : menu.actions()) {
        offered << action->text();
        if (action->text() == item) chosen = action;
      }
      return chosen;
    };
    emit List()->customContextMenuRequested(pos);
    EXPECT_TRUE(offered.contains(item)) << offered.join(QStringLiteral(" | ")).toStdString();
  }

  QString Frames(int64_t event) {
    QString text;
    for (const auto& frame : WindowMessages().EventList[static_cast<size_t>(event)]->Frames)
      for (const std::string& value : frame->ParameterValue) text += QString::fromStdString(value) + "|";
    return text;
  }

  // FINALIZE, waiting for the run; its script window is closed again.
  void Finalize() {
    FinalizeController& finalize = FinalizeAndWait();
    EXPECT_TRUE(finalize.LastOutcome().succeeded) << finalize.LastOutcome().failure;
    if (ScriptView* view = finalize.ScriptWindow()) view->close();
  }

  std::string XmlText() {
    std::string text;
    for (const auto& line : State().strXML) (text += line) += '\n';
    return text;
  }

  // The script that FINALIZE builds now.
  std::string Script() {
    Finalize();
    return XmlText();
  }

  // Runs the item `name` of the menu bar as a click on it does.
  void Menu(const char* name) {
    QAction* item = FindMenuItem(window_->menuBar(), QString::fromUtf8(name));
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
  }

  // File > Save As into the home folder; the lines of the file written.
  std::vector<std::string> SaveAs(const QString& name) {
    dialogs_.saveFile = HomeFile(name);
    Menu("menuFileSaveAs");
    std::ifstream in(dialogs_.saveFile.toStdString(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // A copy of the event-list fixture of the current revision, named `name` in the home folder, with
  // each of `changes` (line number from 1, text) put in.
  QString FixtureWith(const QString& name, std::vector<std::pair<size_t, std::string>> changes) {
    std::ifstream in(CORVALIS_TEST_DATA "/lst/rev_1_2_21.lst", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const auto& [number, text] : changes) lines.at(number - 1) = text;
    std::ofstream out(HomeFile(name).toStdString(), std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
    return HomeFile(name);
  }
};

// Replaces a field's text by typing, as the user does: everything selected, then the keys.
void Type(QWidget* field, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(field);
  if (auto* box = qobject_cast<QComboBox*>(field)) edit = box->lineEdit();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// A script without the comment that names the VCD output file, which follows the current file.
std::string WithoutOutputFile(std::string script) {
  const size_t from = script.find("<!-- Output");
  if (from != std::string::npos) script.erase(from, script.find("/-->", from) + 4 - from);
  return script;
}

QString FieldText(QWidget* field) {
  if (auto* box = qobject_cast<QComboBox*>(field)) return box->currentText();
  return qobject_cast<QLineEdit*>(field)->text();
}

TEST_F(TrafficInitPageTest, ControlsAndDefaults) {
  EXPECT_EQ(Find<QLineEdit>("T_SWLevel")->text(), "1.8");
  EXPECT_EQ(Find<QLineEdit>("T_ClkLevel")->text(), "3.3");
  EXPECT_EQ(Find<QLineEdit>("T_GPILevel")->text(), "1.8");
  EXPECT_EQ(Find<QLineEdit>("T_FrameSyncErrors")->text(), "0");
  EXPECT_TRUE(Find<QCheckBox>("CB_BH_Enable")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CB_ClkZin")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("CB_BypassPLL")->isChecked());
  EXPECT_EQ(Find<QComboBox>("PopClkSource")->currentText(), "Internal");
  auto* bcki = Find<QComboBox>("PopBCKI");
  EXPECT_EQ(bcki->count(), 12);
  EXPECT_EQ(bcki->currentText(), "3.072");
  EXPECT_EQ(Find<QComboBox>("PopBootFrequency")->count(), 9);
  EXPECT_EQ(Find<QComboBox>("PopBootFrequency")->currentText(), "12.288");
  auto* rows = Find<QComboBox>("PopBootRows");
  ASSERT_EQ(rows->count(), 23);
  EXPECT_EQ(rows->itemText(15), "16 - 192 rows");
  EXPECT_EQ(Find<QComboBox>("PopBootColumns")->count(), 8);
  EXPECT_EQ(Find<QComboBox>("PopPDMSetup")->itemText(2), "PDM - 4 Ch. IN & 4 Ch. OUT");
  EXPECT_EQ(Find<QComboBox>("PopPDMSetup")->count(), 6);
  auto* address = Find<QComboBox>("ComboTrackAddress");
  EXPECT_EQ(address->count(), 14);
  EXPECT_EQ(address->findText("14"), -1);
  EXPECT_FALSE(address->isEnabled());
  EXPECT_FALSE(Find<QComboBox>("ComboTrackPort")->isEnabled());
  EXPECT_EQ(Find<QComboBox>("PopSampleRate")->count(), 0);
  EXPECT_TRUE(Find<QLabel>("L_Clock")->isHidden());
  EXPECT_TRUE(Find<QLabel>("L_BitClkRef")->isHidden());  // "General Purpose Inputs" is applied
  EXPECT_EQ(InWindow(Find<QTreeWidget>("StreamListBox")), QRect(48, 387, 835, 164));
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(List()->topLevelItem(0)->text(0), "0");
  EXPECT_EQ(List()->topLevelItem(0)->text(1), "Set PDM Input Port");
  EXPECT_EQ(List()->topLevelItem(1)->text(1), "Set PDM Output Port");
  EXPECT_TRUE(List()->topLevelItem(1)->font(1).bold());
  EXPECT_EQ(State().flgScriptWasEdited, 0);
}

TEST_F(TrafficInitPageTest, SettingsHandlersStoreAndMarkTheList) {
  Find<QLineEdit>("T_SWLevel")->setText("1,005");
  EXPECT_EQ(State().iSWLevel, 1005);
  EXPECT_EQ(State().flgScriptWasEdited, 1);
  Find<QComboBox>("PopBootRows")->setCurrentIndex(15);
  EXPECT_EQ(State().iBootRows, 15);
  Find<QComboBox>("PopBootFrequency")->setCurrentIndex(1);
  EXPECT_EQ(State().iBootFrequency, 11289600);
  Find<QComboBox>("PopClkOutput")->setCurrentIndex(1);
  EXPECT_EQ(State().iClockOutput, 1);
  Find<QCheckBox>("CB_ClkZin")->setChecked(false);
  EXPECT_EQ(State().iClkZin, 0);
  Find<QTextEdit>("T_ScriptDef")->setPlainText("one\ntwo");
  EXPECT_EQ(State().strScriptDefArray, (std::vector<std::string>{"one", "two"}));
  Find<QCheckBox>("CB_PCMOTrack")->setChecked(true);
  EXPECT_TRUE(Find<QComboBox>("ComboTrackAddress")->isEnabled());
  Find<QComboBox>("ComboTrackAddress")->setCurrentIndex(13);
  EXPECT_EQ(State().iTrackAddress, 15);
  Find<QCheckBox>("CB_PCMOTrack")->setChecked(false);
  EXPECT_FALSE(Find<QComboBox>("ComboTrackAddress")->isEnabled());
  EXPECT_EQ(State().iTrackAddress, 15);
}

// A frequency chosen from a combo box's list moves the focus on to the next setting; typing a
// frequency keeps the focus in the box, character after character.
TEST_F(TrafficInitPageTest, ChoosingAFrequencyFromTheListMovesTheFocusOn) {
  window_->TabPanel2()->SetCurrentPage(1);
  window_->show();
  QApplication::setActiveWindow(window_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  struct Case {
    const char* box;
    const char* typed;
    bool boot;  // the boot frequency, else the auxiliary clock
    int64_t typedHz;
    int64_t chosenHz;  // the entry below the one shown
    const char* next;
  };
  for (const Case& c : {Case{"PopBCKI", "6.144", false, 6144000, 8192000, "T_GPILevel"},
                        Case{"PopBootFrequency", "9.6", true, 9600000, 12000000,
                             "T_FrameSyncErrors"}}) {
    SCOPED_TRACE(c.box);
    auto* box = Find<QComboBox>(c.box);
    auto hz = [&] { return c.boot ? State().iBootFrequency : int64_t{State().iAuxFreq}; };
    box->setFocus();
    QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box->lineEdit(), QString::fromUtf8(c.typed));
    EXPECT_EQ(hz(), c.typedHz);
    EXPECT_EQ(window_->focusWidget(), box);

    box->setCurrentIndex(box->findText(QString::fromUtf8(c.typed)));
    box->showPopup();
    QAbstractItemView* list = box->view();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(hz(), c.chosenHz);
    // The window's focus child: the control that holds the focus once the closed list hands the
    // window back.
    EXPECT_EQ(window_->focusWidget(), Find<QWidget>(c.next));
  }
}

TEST_F(TrafficInitPageTest, PcmClockRows) {
  Find<QComboBox>("PopPDMSetup")->setCurrentIndex(5);
  auto* clock = Find<QComboBox>("PopPCMClock");
  EXPECT_TRUE(clock->isEnabled());
  clock->setCurrentIndex(1);
  auto* rates = Find<QComboBox>("PopSampleRate");
  EXPECT_EQ(rates->count(), 18);
  EXPECT_EQ(rates->currentText(), "48");
  EXPECT_EQ(State().iPCMFreq, 3072000);
  EXPECT_EQ(Find<QLabel>("L_Clock")->text(), "Sample Rate");
  rates->setCurrentIndex(5);
  EXPECT_EQ(State().iPCMFreq, 24576000);
  clock->setCurrentIndex(2);
  EXPECT_EQ(rates->count(), 16);
  EXPECT_EQ(rates->currentText(), "4");
  EXPECT_EQ(State().iPCMDivider, 4);
  EXPECT_TRUE(Find<QLabel>("L_ClkUnit")->isHidden());
  rates->setCurrentIndex(9);
  EXPECT_EQ(State().iPCMDivider, 25);
  clock->setCurrentIndex(1);
  EXPECT_EQ(rates->currentText(), "384");
  EXPECT_EQ(State().iPCMFreq, 24576000);
  EXPECT_EQ(State().iPCMDivider, 25);
}

TEST_F(TrafficInitPageTest, ConnectorModeRenamesThePortRows) {
  Find<QComboBox>("PopPDMSetup")->setCurrentIndex(4);
  EXPECT_EQ(List()->topLevelItem(0)->text(1), "Set PCM Input Port");
  EXPECT_EQ(List()->topLevelItem(1)->text(1), "Set PCM Output Port");
  EXPECT_EQ(List()->topLevelItem(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  EXPECT_EQ(List()->topLevelItem(1)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
  EXPECT_TRUE(List()->topLevelItem(1)->text(2).endsWith("Ch8=0"));
  EXPECT_EQ(Row(1).ParameterValue[0], "None");
  EXPECT_EQ(State().flgScriptWasEdited, 1);
  Find<QComboBox>("PopPDMSetup")->setCurrentIndex(1);
  EXPECT_EQ(List()->topLevelItem(1)->text(1), "Set PDM Output Port");
  EXPECT_TRUE(List()->topLevelItem(1)->text(2).endsWith("SDO4=0"));
  EXPECT_FALSE(Find<QLabel>("L_BitClkRef")->isHidden());
  EXPECT_FALSE(Find<QLabel>("L_BitClkRef")->isEnabled());
  List()->topLevelItem(1)->setExpanded(true);
  EXPECT_EQ(List()->topLevelItem(1)->childCount(), 14);
}

// The connector group shows the mode that the popup shows, from the start on: the start-up and a
// new list bring the group and the port rows into "General Purpose Inputs" as the user's own
// choice of that mode does, although the popup already showed it.
TEST_F(TrafficInitPageTest, TheConnectorGroupFollowsTheShownModeFromTheStart) {
  struct Form {
    bool referenceShown, referenceEnabled, rateShown;
    QTreeWidgetItem::ChildIndicatorPolicy input, output;
    std::string inputStream, outputStream;
    bool operator==(const Form&) const = default;
  };
  // A hidden row keeps the enabled state it had; only a shown one tells.
  auto form = [this] {
    const bool shown = !Find<QLabel>("L_BitClkRef")->isHidden() && !Find<QComboBox>("PopPCMClock")->isHidden();
    return Form{shown, shown && Find<QLabel>("L_BitClkRef")->isEnabled() && Find<QComboBox>("PopPCMClock")->isEnabled(),
                !Find<QLabel>("L_Clock")->isHidden() || !Find<QComboBox>("PopSampleRate")->isHidden(),
                List()->topLevelItem(0)->childIndicatorPolicy(),
                List()->topLevelItem(1)->childIndicatorPolicy(),
                Row(0).ParameterValue[0],
                Row(1).ParameterValue[0]};
  };
  const Form gpi{false, false, false, QTreeWidgetItem::DontShowIndicator, QTreeWidgetItem::DontShowIndicator,
                 "None", "None"};
  auto* mode = Find<QComboBox>("PopPDMSetup");
  ASSERT_EQ(mode->currentIndex(), 0);
  EXPECT_EQ(form(), gpi);
  EXPECT_EQ(State().flgScriptWasEdited, 0);

  mode->setCurrentIndex(1);
  EXPECT_EQ(form(), (Form{true, false, false, QTreeWidgetItem::ShowIndicator, QTreeWidgetItem::ShowIndicator,
                          "None", "None"}));
  mode->setCurrentIndex(0);
  EXPECT_EQ(form(), gpi);

  // A new list from a PCM mode, and one while the popup already shows "General Purpose Inputs".
  mode->setCurrentIndex(4);
  window_->NewEventList();
  EXPECT_EQ(mode->currentIndex(), 0);
  EXPECT_EQ(form(), gpi);
  window_->NewEventList();
  EXPECT_EQ(form(), gpi);
}

TEST_F(TrafficInitPageTest, ChoosingALibraryStreamFillsItsChannels) {
  AddLibraryStream(1, "Stream 0", 1);
  AddLibraryStream(1, "Stream 1", 1);
  AddLibraryStream(1, "Stream 2", 2);
  Find<QPushButton>("B_AddStream")->click();
  ASSERT_EQ(List()->topLevelItemCount(), 3);
  EXPECT_EQ(List()->topLevelItem(2)->text(0), "2");
  EXPECT_EQ(List()->topLevelItem(2)->text(2), "S=None, L=0");
  Choose(2, 0, "B2 - Stream 2");
  EXPECT_EQ(Row(2).ParameterValue[0], "B2 - Stream 2");
  QTreeWidgetItem* top = List()->topLevelItem(2);
  ASSERT_EQ(top->childCount(), 4);
  EXPECT_EQ(top->child(2)->text(1), "Channel 1 feed (Ch1)");
  EXPECT_EQ(top->child(3)->text(2), "Sine: 1kHz; -10dBFs");
  EXPECT_EQ(top->text(2), "S=B2, L=0, Ch1=Sine: 1kHz;, Ch2=Sine: 1kHz;");

  // A typed stream name takes its own default feed for new channels.
  Row(2).ParameterValue[2].clear();
  Row(2).ParameterValue[3].clear();
  QTreeWidgetItem* definition = top->child(0);
  Page().StreamListBox_CellClick(definition, 2);
  definition->setText(2, "B2");
  QCoreApplication::processEvents();
  EXPECT_EQ(Row(2).ParameterValue[2], "Sine: 1kHz; -3dBFs");
  EXPECT_EQ(List()->topLevelItem(2)->child(0)->text(2), "B2 - Stream 2");

  // The data lane menu stores its choice.
  Choose(2, 1, "3 - Secondary Data Lane 3");
  EXPECT_EQ(Row(2).ParameterValue[1], "3 - Secondary Data Lane 3");
  EXPECT_TRUE(List()->topLevelItem(2)->text(2).startsWith("S=B2, L=3"));
}

TEST_F(TrafficInitPageTest, DeletingAGeneratorStreamRenumbersTheRows) {
  for (int i = 0; i < 3; ++i) Find<QPushButton>("B_AddStream")->click();
  Row(4).ParameterValue[1] = "marked";
  List()->setCurrentItem(List()->topLevelItem(3));
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(List(), &del);
  ASSERT_EQ(List()->topLevelItemCount(), 4);
  EXPECT_EQ(WindowMessages().iStreamCount, 4);
  EXPECT_EQ(List()->topLevelItem(3)->text(0), "3");
  EXPECT_EQ(Row(3).ParameterValue[1], "marked");
  EXPECT_EQ(List()->currentItem(), List()->topLevelItem(3));
  // Port rows stay.
  List()->setCurrentItem(List()->topLevelItem(1));
  QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QCoreApplication::sendEvent(List(), &backspace);
  EXPECT_EQ(List()->topLevelItemCount(), 4);
}

TEST_F(TrafficInitPageTest, BootFrequencyReexpandsPcmoClockEvents) {
  AddLibraryStream(0, "Pcm", 2, 16);
  window_->InsertNewEvent(EventKind::SetPcmoClock);
  WindowMessages().EventList[0]->ParameterValue[0] = "A0 - Pcm";
  SetMacroParameters(window_->GetSession(), 0);
  const QString before = Frames(0);
  // Settings changed underneath the page; the next boot-frequency change re-expands the event.
  State().iPDMSetup = 5;
  State().iPCMClockMode = 1;
  State().iPCMFreq = 24576000;
  Session expected = DeepCopy(window_->GetSession());
  SetMacroParameters(expected, 0);
  QString wanted;
  for (const auto& frame : expected.Messages.EventList[0]->Frames)
    for (const std::string& value : frame->ParameterValue) wanted += QString::fromStdString(value) + "|";
  ASSERT_NE(before, wanted);
  Find<QComboBox>("PopBootFrequency")->setCurrentIndex(2);
  EXPECT_EQ(Frames(0), wanted);
}

TEST_F(TrafficInitPageTest, TheSelectorWritesASineFeedIntoTheChosenChannel) {
  AddLibraryStream(0, "Stream 0", 2);
  Find<QPushButton>("B_AddStream")->click();
  Choose(2, 0, "A0 - Stream 0");
  Choose(2, 3, "Source Selector");
  EXPECT_EQ(State().iSelectedStream, 2);
  EXPECT_EQ(State().iSelectedChannel, 1);
  FeedSelector* selector = Page().OpenFeedSelector();
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->windowTitle(), "Stream A0 feed selector");
  // The selection moves elsewhere; the selector still writes into its own channel.
  List()->setCurrentItem(List()->topLevelItem(0));
  selector->findChild<QLineEdit*>("T_Frequency")->setText("440");
  selector->findChild<QLineEdit*>("T_Amplitude")->setText("-3");
  ASSERT_TRUE(selector->B_Finish_Action());
  EXPECT_EQ(Row(2).ParameterValue[3], "Sine: 0.440000kHz; -3dBFs");
  EXPECT_EQ(Row(2).ParameterValue[2], "Sine: 1kHz; -10dBFs");
  EXPECT_EQ(List()->topLevelItem(2)->child(3)->text(2), "Sine: 0.440000kHz; -3dBFs");
  EXPECT_EQ(List()->topLevelItem(0)->text(2).left(6), "S=None");
}

TEST_F(TrafficInitPageTest, AFeedSelectorOnADeletedRowWritesNothing) {
  AddLibraryStream(0, "Stream 0", 2);
  Find<QPushButton>("B_AddStream")->click();
  Choose(2, 0, "A0 - Stream 0");
  Choose(2, 2, "Source Selector");
  FeedSelector* selector = Page().OpenFeedSelector();
  ASSERT_NE(selector, nullptr);
  List()->setCurrentItem(List()->topLevelItem(2));
  Page().DeleteSelectedStream();
  EXPECT_FALSE(selector->B_Finish_Action());
  EXPECT_EQ(List()->topLevelItemCount(), 2);
}

TEST_F(TrafficInitPageTest, ALoadedFileShowsItsSettingsAndRows) {
  AddLibraryStream(0, "Stream 0", 2, 16);
  Find<QLineEdit>("T_SWLevel")->setText("1.2");
  Find<QComboBox>("PopBootRows")->setCurrentIndex(15);
  Find<QComboBox>("PopPDMSetup")->setCurrentIndex(4);
  Find<QComboBox>("PopPCMClock")->setCurrentIndex(1);
  Find<QComboBox>("PopSampleRate")->setCurrentIndex(5);
  Find<QCheckBox>("CB_PCMOTrack")->setChecked(true);
  Find<QComboBox>("ComboTrackPort")->setCurrentIndex(6);
  Find<QLineEdit>("T_Creator")->setText("Someone");
  Find<QPushButton>("B_AddStream")->click();
  Choose(2, 0, "A0 - Stream 0");
  const std::filesystem::path file = HomeFile("settings.lst").toStdString();
  ASSERT_EQ(FileSave(window_->GetSession(), file), FileResult::kOk);

  window_->NewEventList();
  EXPECT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(Find<QLineEdit>("T_SWLevel")->text(), "1.8");
  ASSERT_EQ(window_->FileLoad(file, 0), FileResult::kOk);
  EXPECT_EQ(Find<QLineEdit>("T_SWLevel")->text(), "1.2");
  EXPECT_EQ(Find<QComboBox>("PopBootRows")->currentText(), "16 - 192 rows");
  EXPECT_EQ(Find<QComboBox>("PopPDMSetup")->currentIndex(), 4);
  EXPECT_EQ(Find<QComboBox>("PopPCMClock")->currentIndex(), 1);
  EXPECT_EQ(Find<QComboBox>("PopSampleRate")->currentText(), "384");
  EXPECT_EQ(State().iPCMSampleRate, 5);
  EXPECT_EQ(State().iPCMFreq, 24576000);
  EXPECT_TRUE(Find<QCheckBox>("CB_PCMOTrack")->isChecked());
  EXPECT_EQ(Find<QComboBox>("ComboTrackPort")->currentText(), "7");
  EXPECT_TRUE(Find<QComboBox>("ComboTrackPort")->isEnabled());
  EXPECT_EQ(Find<QLineEdit>("T_Creator")->text(), "Someone");
  ASSERT_EQ(List()->topLevelItemCount(), 3);
  EXPECT_EQ(List()->topLevelItem(0)->text(1), "Set PCM Input Port");
  EXPECT_EQ(List()->topLevelItem(2)->text(2), "S=A0, L=0, Ch1=Sine: 1kHz;, Ch2=Sine: 1kHz;");
  EXPECT_EQ(State().flgScriptWasEdited, 0);
}

// ---- The page, the saved file and the script agree ----

// A list whose page ignores 3 frame sync errors, then a new list: the page, Save As and the script all
// say 0, as a program started fresh does, and the save changes no script.
TEST_F(TrafficInitPageTest, ANewListSavesAndBuildsWhatItsPageShows) {
  auto* ignored = Find<QLineEdit>("T_FrameSyncErrors");
  struct Path {
    const char* name;
    std::function<void()> renew;
  };
  const Path paths[] = {
      {"File > New Event List",
       [this] {
         dialogs_.yes = true;
         dialogs_.answer = UserDialogs::SaveChoice::DontSave;
         Menu("FileNewEventList");
       }},
      {"remote code 9", [this] { EXPECT_EQ(Remote("x,9"), "0\r\n"); }},
  };
  const std::string none = "<SyncLoss Ignore=\"0\" />";
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    Type(ignored, QStringLiteral("3"));
    ASSERT_NE(Script().find("<SyncLoss Ignore=\"3\" />"), std::string::npos);
    path.renew();
    EXPECT_EQ(ignored->text(), "0");
    EXPECT_NE(Script().find(none), std::string::npos);
    const std::vector<std::string> saved = SaveAs(QStringLiteral("new.lst"));
    ASSERT_GE(saved.size(), 15u);
    EXPECT_EQ(saved[14], "0");
    EXPECT_EQ(ignored->text(), "0");
    EXPECT_NE(Script().find(none), std::string::npos) << "a save changes no script";
  }
}

// An appended list brings its creator and description (none for a 1.0.x file); the page shows what
// Save then writes and the script says, whether the file is appended from the menu or remotely.
TEST_F(TrafficInitPageTest, AnAppendShowsTheCreatorAndDescriptionItRead) {
  auto* creator = Find<QLineEdit>("T_Creator");
  auto* description = Find<QTextEdit>("T_ScriptDef");
  struct Path {
    const char* name;
    std::function<void(const QString& file)> append;
  };
  const Path paths[] = {
      {"File > Append Event List",
       [this](const QString& file) {
         dialogs_.openFile = file;
         Menu("FileAppendEventList");
       }},
      {"remote code 6",
       [this](const QString& file) { EXPECT_EQ(Remote("x,6," + file.toStdString()), "0\r\n"); }},
  };
  struct Case {
    const char* file;
    const char* creator;
    const char* description;
  };
  const Case cases[] = {{"rev_1_0_4.lst", "Lab A", "Boot test\nPort 1 at 48 kHz"}, {"rev_1_0_2.lst", "", ""}};
  for (const Path& path : paths) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(path.name) + " " + c.file);
      Type(creator, QStringLiteral("Mine"));
      description->setFocus();
      description->selectAll();
      QTest::keyClicks(description, QStringLiteral("My own list"));
      ASSERT_EQ(State().strCreator, "Mine");

      path.append(QStringLiteral(CORVALIS_TEST_DATA "/lst/") + QString::fromUtf8(c.file));
      EXPECT_TRUE(dialogs_.messages.empty());
      EXPECT_EQ(creator->text(), c.creator);
      EXPECT_EQ(description->toPlainText(), c.description);

      SaveAs(QStringLiteral("appended.lst"));
      Session saved = DeepCopy(window_->GetSession());
      ASSERT_EQ(FileLoad(saved, HomeFile("appended.lst").toStdString(), 0).code, FileResult::kOk);
      EXPECT_EQ(saved.Window1.strCreator, c.creator);
      std::string lines;
      for (const std::string& line : saved.Window1.strScriptDefArray)
        lines += (lines.empty() ? "" : "\n") + line;
      EXPECT_EQ(lines, c.description);
      const std::string script = Script();
      EXPECT_NE(script.find(std::string("<Creator=\"") + c.creator + "\" />"), std::string::npos);
      EXPECT_EQ(script.find("Mine"), std::string::npos);
      EXPECT_EQ(script.find("My own list"), std::string::npos);
    }
  }
}

// Typed values that their settings cannot hold are refused key by key, so each field shows what its
// setting keeps; Save and the script take that, and the saved file, opened again, shows it again.
TEST_F(TrafficInitPageTest, ATypedNumberItsSettingCannotHoldIsRefused) {
  Find<QCheckBox>("CB_PingInsert")->click();
  Find<QCheckBox>("CB_PCMOTrack")->click();
  const QString nines = QStringLiteral("99999999999999999999");
  struct Case {
    const char* field;
    QString typed;
    QString shown;
    QString reopened;    // the same value as the file's reader shows it
    std::string script;  // what the script holds of it
  };
  const Case cases[] = {
      {"PopBCKI", QStringLiteral("5000"), "500", "500", "ClkAux=\"500000000\""},
      {"PopBootFrequency", nines, "999999999999", "999999999999", "<Clock Freq=\"999999999999000000\""},
      {"T_SWLevel", nines, "999999999999999", "999999999999999", "SBLevel=\"999999999999999000\""},
      {"T_ClkLevel", QStringLiteral("1,00051"), "1,000", "1", "ExtClkLevel=\"1000\""},
      {"T_GPILevel", QStringLiteral("-2.5V"), "-2.5", "-2.5", "TrigLevel=\"-2500\""},
      {"T_FrameSyncErrors", nines, "999999999999999999", "999999999999999999",
       "<SyncLoss Ignore=\"999999999999999999\" />"},
      {"ComboTrackAddress", nines, "999999999999999999", "999999999999999999",
       "TrackSlave=\"999999999999999999\""},
      {"ComboTrackPort", QStringLiteral("12a"), "12", "12", "TrackPort=\"12\""},
      {"T_PingFrame", nines, "999999999999999999", "999999999999999999", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Type(Find<QWidget>(c.field), c.typed);
    EXPECT_EQ(FieldText(Find<QWidget>(c.field)), c.shown);
  }
  EXPECT_EQ(State().iAuxFreq, 500000000u);
  EXPECT_EQ(State().iInsertPing, 999999999999999999);

  const std::string script = Script();
  for (const Case& c : cases) EXPECT_NE(script.find(c.script), std::string::npos) << c.script;
  const std::vector<std::string> saved = SaveAs(QStringLiteral("typed.lst"));
  ASSERT_GE(saved.size(), 23u);
  EXPECT_EQ(saved[13], "500000000");
  EXPECT_EQ(saved[14], "999999999999999999");
  EXPECT_EQ(WithoutOutputFile(Script()), WithoutOutputFile(script)) << "a save changes no script";

  dialogs_.openFile = HomeFile("typed.lst");
  Menu("menuFileLoad");
  EXPECT_TRUE(dialogs_.messages.empty());
  for (const Case& c : cases) EXPECT_EQ(FieldText(Find<QWidget>(c.field)), c.reopened) << c.field;
  EXPECT_EQ(State().iInsertPing, 999999999999999999);

  // A field left without a digit shows the 0 it holds.
  auto* level = Find<QLineEdit>("T_SWLevel");
  Type(level, QStringLiteral("-"));
  EXPECT_EQ(State().iSWLevel, 0);
  QTest::keyClick(level, Qt::Key_Return);
  EXPECT_EQ(level->text(), "0");
  EXPECT_EQ(State().iSWLevel, 0);
}

// A file whose menu or check-box setting holds none of the control's choices is refused as an
// invalid file and the list stays; a tracked slave or port and a restart delay that no list offers,
// and the PING interval of the first ping line, are shown as the file holds them and taken by the
// script and by Save alike.
TEST_F(TrafficInitPageTest, AFileSettingIsRefusedOrShownAsItIs) {
  struct Refused {
    const char* setting;
    size_t line;
    const char* value;
  };
  const Refused refused[] = {
      {"bus hold", 5, "2"},
      {"clock source", 6, "5"},
      {"PLL bypass", 7, "-1"},
      {"50-ohm input", 8, "2"},
      {"clock output", 9, "2"},
      {"boot columns", 11, "8"},
      {"boot rows", 12, "23"},
      {"boot rows", 12, "30"},
      {"connector mode", 13, "6"},
      {"PCM clock", 16, "3"},
      {"sample rate", 17, "18"},
      {"MCLK divider", 18, "16"},
      {"output-port tracking", 19, "2"},
      {"auto restart", 22, "2"},
  };
  const QString before = window_->windowTitle();
  for (const Refused& r : refused) {
    SCOPED_TRACE(std::string(r.setting) + " " + r.value);
    dialogs_.messages.clear();
    dialogs_.openFile = FixtureWith(QStringLiteral("refused.lst"), {{r.line, r.value}});
    Menu("menuFileLoad");
    EXPECT_EQ(dialogs_.messages, std::vector<QString>{QStringLiteral("Invalid File Format")});
    EXPECT_EQ(window_->windowTitle(), before);
    EXPECT_EQ(Find<QComboBox>("PopClkSource")->currentText(), "Internal");
  }

  // The fixture tracks slave 11, port 6 and restarts after 500 ms; its ping lines are 1 and "64".
  dialogs_.messages.clear();
  dialogs_.openFile =
      FixtureWith(QStringLiteral("shown.lst"), {{20, "99"}, {21, "-3"}, {23, "-5"}, {77, "16"}, {78, "40"}});
  Menu("menuFileLoad");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(Find<QComboBox>("ComboTrackAddress")->currentText(), "99");
  EXPECT_EQ(Find<QComboBox>("ComboTrackPort")->currentText(), "-3");
  EXPECT_TRUE(Find<QCheckBox>("CB_EnableAutoRestart")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("T_RestartDelay")->text(), "-5");
  EXPECT_TRUE(Find<QCheckBox>("CB_PingInsert")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("T_PingFrame")->text(), "16");
  EXPECT_EQ(State().iInsertPing, 16);
  const std::string script = Script();
  EXPECT_NE(script.find("<PXMO TrackSlave=\"99\" TrackPort=\"-3\" />"), std::string::npos);
  EXPECT_NE(script.find("AutoRestart=\"-5\""), std::string::npos);
  const std::vector<std::string> saved = SaveAs(QStringLiteral("shown_again.lst"));
  ASSERT_GE(saved.size(), 23u);
  EXPECT_EQ((std::vector<std::string>(saved.begin() + 19, saved.begin() + 23)),
            (std::vector<std::string>{"99", "-3", "1", "-5"}));
  Session again = DeepCopy(window_->GetSession());
  ASSERT_EQ(FileLoad(again, HomeFile("shown_again.lst").toStdString(), 0).code, FileResult::kOk);
  EXPECT_EQ(again.Window1.iInsertPing, 16);
  EXPECT_EQ(again.Window1.strPingFrame, "16");
}

// ---- The BRA bit images of the generator stream rows ----

// A generator stream row fed with a BRA packet file through the Source Selector and finalized once:
// stream A0 of set A (48 rows, 2 columns) owns every slot of the frame.
class BraImageTest : public TrafficInitPageTest {
 protected:
  void SetUp() override {
    TrafficInitPageTest::SetUp();
    Stream& stream = gui_test::SetWholeFrameStream(WindowModule1());
    stream.iNbrOfChannels = 1;
    stream.iDataType = 1;
    WindowModule1().Streams[0]->iBusFrequency = 12288000;
    window_->InsertNewEvent(EventKind::FrameStart);
    for (const char* name : {"first.txt", "other.txt"})
      std::filesystem::copy_file(std::filesystem::path(CORVALIS_TEST_DATA) / "bra" / "example_packets.txt",
                                 HomeFile(QString::fromUtf8(name)).toStdString());

    Find<QPushButton>("B_AddStream")->click();
    Choose(2, 0, "A0 - Mic");
    Choose(2, 2, "Source Selector");
    FeedSelector* selector = Page().OpenFeedSelector();
    ASSERT_NE(selector, nullptr);
    selector->findChild<QRadioButton*>(QStringLiteral("RB_FeedSelection3"))->click();
    selector->ChooseFile = [this] { return HomeFile(QStringLiteral("first.txt")); };
    selector->findChild<QPushButton*>(QStringLiteral("B_RegFileBrowse"))->click();
    ASSERT_TRUE(selector->B_Finish_Action());
    ASSERT_EQ(Row(2).ParameterValue[2], "BRA: File=" + HomeFile(QStringLiteral("first.txt")).toStdString());
    Finalize();
    ASSERT_TRUE(std::filesystem::exists(Image("first.txt")));
  }

  std::filesystem::path Image(const char* packets) {
    return (HomeFile(QString::fromUtf8(packets)) + QStringLiteral("-A0.bra")).toStdString();
  }

  static std::string Content(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Tools > "Stream Library Editor", a click on the description of stream A0, the new text typed and
  // Return; the editor is closed again.
  void DescribeStreamAs(const QString& description) {
    ASSERT_TRUE(window_->RunMenuCommand(QStringLiteral("ToolsStreamLibraryEditor")));
    FrameView* editor = StreamEditor();
    ASSERT_NE(editor, nullptr);
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    auto* list = editor->findChild<QTreeWidget*>(QStringLiteral("ListDataStream"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItem(0)->text(3),
              QString::fromStdString(WindowModule1().Streams[0]->DataStream[0]->Name));
    const QPoint cell =
        list->viewport()->mapTo(editor, list->visualRect(list->model()->index(0, 3)).center());
    QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {}, cell);
    QApplication::processEvents();
    ASSERT_NE(list->findChild<QLineEdit*>(QStringLiteral("DescriptionEditor")), nullptr);
    for (const QChar c : description) QTest::keyClick(editor->windowHandle(), c.toLatin1());
    QTest::keyClick(editor->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(list->topLevelItem(0)->text(3), description);
    editor->close();
    QApplication::processEvents();
  }
};

TEST_F(BraImageTest, AFeedTypedInPlaceIsWrittenAsItsImage) {
  const std::string other = HomeFile(QStringLiteral("other.txt")).toStdString();
  QTreeWidgetItem* feed = List()->topLevelItem(2)->child(2);
  List()->scrollToItem(feed);
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                    QPoint(List()->columnViewportPosition(2) + 5, List()->visualItemRect(feed).center().y()));
  auto* editor = List()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QString::fromStdString("BRA: File=" + other));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(Row(2).ParameterValue[2], "BRA: File=" + other);

  Finalize();
  EXPECT_TRUE(std::filesystem::exists(Image("other.txt")));
  EXPECT_NE(XmlText().find("other.txt-A0.bra"), std::string::npos);
}

// The user corrupts a header CRC on the BRA Blocks page and writes the image again, then gives the
// stream a new description: the row reads otherwise, the image would hold the same bytes, so the next
// FINALIZE keeps the user's image.
TEST_F(BraImageTest, AnImageEditedOnTheBraPageOutlivesANewDescriptionOfItsStream) {
  const std::string fromFeed = Content(Image("first.txt"));
  FinalizeController& finalize = FinalizeAndWait();
  ASSERT_TRUE(finalize.LastOutcome().succeeded) << finalize.LastOutcome().failure;
  ScriptView* view = finalize.ScriptWindow();
  ASSERT_NE(view, nullptr);
  auto* tabs = view->findChild<TabPanel*>(QStringLiteral("TabPanel1"));
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs->TabBar(), Qt::LeftButton, {}, tabs->TabBar()->tabRect(2).center());
  ASSERT_EQ(tabs->CurrentPage(), 2);
  auto* corrupt = view->findChild<QCheckBox*>(QStringLiteral("CB_CorruptHeaderCRC"));
  ASSERT_NE(corrupt, nullptr);
  ASSERT_TRUE(corrupt->isVisible() && corrupt->isEnabled());
  QTest::mouseClick(corrupt, Qt::LeftButton, {}, QPoint(8, corrupt->height() / 2));
  ASSERT_TRUE(corrupt->isChecked());
  auto* regenerate = view->findChild<QPushButton*>(QStringLiteral("B_Regenerate"));
  ASSERT_NE(regenerate, nullptr);
  ASSERT_TRUE(regenerate->isEnabled());
  QTest::mouseClick(regenerate, Qt::LeftButton);
  const std::string edited = Content(Image("first.txt"));
  ASSERT_EQ(edited.size(), fromFeed.size());
  ASSERT_NE(edited, fromFeed);
  view->close();
  QApplication::processEvents();

  DescribeStreamAs(QStringLiteral("Voice"));
  ASSERT_EQ(Row(2).ParameterValue[0], "A0 - Voice");

  Finalize();
  EXPECT_TRUE(Content(Image("first.txt")) == edited) << "the image was written again from the packet file";
  EXPECT_TRUE(dialogs_.messages.empty());
}

// An image is written again when what it is made of changed since it was written; else the image
// written before (perhaps edited on the BRA Blocks page since) stays as it is.
TEST_F(BraImageTest, AnImageIsWrittenAgainWhenWhatItIsMadeOfChanged) {
  const std::string other = HomeFile(QStringLiteral("other.txt")).toStdString();
  const struct {
    const char* what;
    std::function<void()> change;
    bool written;
    const char* packets;  // the packet file of the image looked at
  } cases[] = {
      {"nothing", [] {}, false, "first.txt"},
      {"the stream's description", [this] { DescribeStreamAs(QStringLiteral("Voice")); }, false, "first.txt"},
      {"a setting of the stream that moves no slot",
       [this] { WindowModule1().Streams[0]->DataStream[0]->fSampleRate = 44.1; }, false, "first.txt"},
      // The last eight slots of the frame are left out: the blocks travel in fewer slots.
      {"the stream's slots in the library",
       [this] { WindowModule1().Streams[0]->DataStream[0]->iSampleLength = 88; }, true, "first.txt"},
      {"the image file was removed", [this] { std::filesystem::remove(Image("first.txt")); }, true,
       "first.txt"},
      {"a value of the packet file",
       [this] {
         std::string text = Content(HomeFile(QStringLiteral("first.txt")).toStdString());
         text.replace(text.find("0x11"), 4, "0x12");
         std::ofstream(HomeFile(QStringLiteral("first.txt")).toStdString(), std::ios::binary) << text;
       },
       true, "first.txt"},
      // An image of the other packet file lies there already, from no run of this row.
      {"the feed names another packet file",
       [this, &other] {
         std::ofstream(Image("other.txt"), std::ios::binary) << "edited";
         WindowMessages().ChannelContent[2]->ParameterValue[2] = "BRA: File=" + other;
       },
       true, "other.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = Content(Image("first.txt"));
    ASSERT_FALSE(image.empty());
    {
      std::ofstream(Image("first.txt"), std::ios::binary) << "edited";
    }
    c.change();
    Finalize();
    EXPECT_EQ(Content(Image(c.packets)) != "edited", c.written);
    std::ofstream(Image("first.txt"), std::ios::binary) << image;
  }
}

}  // namespace
}  // namespace corvalis
