// The capture parser window as it is built: its controls and their initial state, its geometry at
// the least size and when it grows, the command tabs, the menus, the options window and closing.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <string>
#include <vector>

#include "gui/capture/parser_layout.h"
#include "gui/layout/oval_shape.h"
#include "gui/layout/screen_fit.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

// Reads the headings from the tree's header item in column order, so a comparison with a
// QStringList checks the number, order and text of the columns at once. The header item exists
// even when the header row is hidden.
QStringList Headings(QTreeWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->columnCount(); ++i) texts << list->headerItem()->text(i);
  return texts;
}

// The same for the table views, which keep no header item: the texts come from the model's
// horizontal header data. The view must already have a model, since the pointer is used without a
// check; a column without a heading gives an empty string.
QStringList Headings(QTableView* view) {
  QStringList texts;
  for (int i = 0; i < view->model()->columnCount(); ++i)
    texts << view->model()->headerData(i, Qt::Horizontal).toString();
  return texts;
}

TEST_F(ParserWindowTest, FreshWindowShowsItsInitialState) {
  ZelParser& window = Open();
  EXPECT_EQ(window.windowTitle(), "DododOzer Bit Stream Parser");
  // As tall as its design where the screen has the room, lower where it has not.
  EXPECT_EQ(window.width(), 1034);
  // height() leaves out the window frame, so the allowance for the title bar is added before
  // comparing with the part of the screen that windows may use.
  EXPECT_LE(window.height() + kTitleBarAllowance, window.screen()->availableGeometry().height());
  EXPECT_GE(window.centralWidget()->height(), 640);
  EXPECT_EQ(window.centralWidget()->minimumSize(), QSize(900, 640));
  EXPECT_EQ(Find<TabPanel>("TabPanelCmd")->CurrentPage(), kPageFiltered);
  EXPECT_EQ(Find<TabPanel>("TabPanelAnalyzer")->CurrentPage(), kPageFrameContent);
  EXPECT_EQ(Find<TabPanel>("TabPanelAnalyzer")->PageCount(), 6);

  // isHidden() asks about the control itself. isVisible() would not do here: it is also false for
  // a control that merely lies on a tab page not in front.
  for (const char* hidden : {"L_ProgressImport", "ProgressBarImport", "ProgressBarRefresh", "Label20",
                             "T_SubBlockOffset", "Label25", "L_SR2", "L_BRACapacity"})
    EXPECT_TRUE(Find<QWidget>(hidden)->isHidden()) << hidden;
  EXPECT_EQ(Find<QProgressBar>("ProgressBarImport")->maximum(), 45);
  // The indicators stand 30 pixels apart: number 0 starts at x = 26 and number 11 at 26 + 30 * 11
  // = 356. The index in parentheses is part of the control's name.
  for (int i = 0; i < 12; ++i) {
    auto* oval = Find<OvalShape>(QStringLiteral("O_Dev(%1)").arg(i));
    EXPECT_EQ(oval->FillColor(), QColor(Qt::white));
    EXPECT_EQ(oval->BorderColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(oval->BorderWidth(), 2);
    EXPECT_EQ(Find<QLabel>(QStringLiteral("L_Dev(%1)").arg(i))->text(), QString::number(i));
    EXPECT_EQ(Place(QStringLiteral("O_Dev(%1)").arg(i)), QRect(26 + 30 * i, 44, 12, 12));
  }

  // One row per popup: how many entries it holds, the text it shows and whether it can be used. A
  // popup without entries shows an empty text, hence the "" beside a count of 0.
  struct Popup {
    const char* name;
    int count;
    const char* selected;
    bool enabled;
  };
  for (const Popup& p : {Popup{"PopPortNbr", 15, "1", true}, Popup{"PopHStart", 16, "1", true},
                         Popup{"PopHStop", 16, "1", true}, Popup{"PopDevAddr", 11, "1", true},
                         Popup{"PopBlockPackingMode", 2, "Block-per-Port", true},
                         Popup{"PopPortFlowMode", 4, "Isochronous", true}, Popup{"PopBRAStats", 6, "All", false},
                         Popup{"PopRegisterMismatch", 4, "None", false}, Popup{"PopDeviceDP0", 0, "", true},
                         Popup{"PopDeviceAddress", 0, "", true}}) {
    auto* box = Find<QComboBox>(p.name);
    EXPECT_EQ(box->count(), p.count) << p.name;
    EXPECT_EQ(box->currentText(), p.selected) << p.name;
    EXPECT_EQ(box->isEnabled(), p.enabled) << p.name;
  }
  // Without tracking, a bar reports a new value when the slider is released and not during the
  // drag. ScrollBarFull, checked below, does track, so its value follows the drag.
  for (const char* disabled : {"ScrollBarBlockCnt", "ScrollBarRegError"}) {
    auto* bar = Find<QScrollBar>(disabled);
    EXPECT_FALSE(bar->isEnabled()) << disabled;
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    EXPECT_FALSE(bar->hasTracking());
    EXPECT_EQ(bar->maximum(), 100);
  }
  EXPECT_TRUE(Find<QScrollBar>("ScrollBarFull")->hasTracking());
  EXPECT_EQ(Find<QScrollBar>("ScrollBarFull")->pageStep(), 20);

  // Colours of the labels: red and blue.
  EXPECT_EQ(Find<QLabel>("L_SR3")->palette().color(QPalette::WindowText), QColor(0xEB, 0x0B, 0x16));
  EXPECT_EQ(Find<QLabel>("L_XBlocks")->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
  EXPECT_EQ(Find<QLabel>("L_StartAddress")->text(), "Start Address :n/a");

  // Headings given by the opening; lists without a heading row.
  const QStringList command = {"Frame ID", "GPI", "Err", "SSP", "R", "N", "A", "CMD", "Parameters"};
  EXPECT_EQ(Headings(Find<QTableView>("ListboxFull")), command);
  EXPECT_EQ(Headings(Find<QTableView>("ListboxFiltered")), command);
  // The blank headings of this list are single spaces, not empty strings, and the comparison tells
  // the two apart.
  EXPECT_EQ(Headings(Find<QTreeWidget>("ListboxDataPort")),
            (QStringList{" ", "En", " ", "Slv", "DP", "#", "Description"}));
  EXPECT_EQ(Headings(Find<QTableView>("ListboxRegister")),
            (QStringList{"#", "Address", "CW Wr", "CW Rd", "BRA Wr", "BRA Rd"}));
  EXPECT_TRUE(Find<QTreeWidget>("ListboxStats")->isHeaderHidden());
  EXPECT_EQ(Find<QTableView>("ListboxFiltered")->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(Find<QTableView>("ListboxFull")->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(Find<QTableView>("ListboxFull")->horizontalHeader()->sectionSize(0), 60);

  // Tables of the opening; timers and tasks.
  EXPECT_EQ(window.State().RootFrequency[0], 24576000u);
  EXPECT_EQ(window.State().DynamicSync[14], 7);
  EXPECT_NE(window.State().dumManualStream, nullptr);
  // Timer1 runs from the opening on. Timer2 has its interval set but stays idle; the
  // "ToolsDataStreamViewer" command starts it once an extraction begins.
  EXPECT_TRUE(window.Timer1().isActive());
  EXPECT_EQ(window.Timer1().interval(), 25);
  EXPECT_FALSE(window.Timer2().isActive());
  EXPECT_EQ(window.Timer2().interval(), 50);
  // control() also finds timers and tasks by name, and must return the window's own object: the
  // addresses are compared, not the contents.
  EXPECT_EQ(window.control<QTimer>("Timer2"), &window.Timer2());
  EXPECT_EQ(window.control<TaskPump>("TaskLoadZel"), &window.TaskLoadZel());
  // Only the last two parts of the path are compared, so the check does not depend on where the
  // scratch home folder lies.
  EXPECT_EQ(window.LastCaptureFile().filename(), "grabdata.zel");
  EXPECT_EQ(window.LastCaptureFile().parent_path().filename(), "tmp");
}

// Asks for less than the least size first, so the window has to settle at 900 x 640, then widens
// it. The size is asserted because the rectangles that follow hold only for exactly that content.
TEST_F(ParserWindowTest, LeastSizeAndWiderWindowPlaceTheControls) {
  Open();
  SetContentSize(800, 500);  // below the least size
  ASSERT_EQ(window_->centralWidget()->size(), QSize(900, 640));
  struct Case {
    const char* name;
    QRect place;
  };
  // Place() gives coordinates within the window's content, also for controls nested in tab pages
  // or group boxes. Across, the left column ends at 20 + 415 = 435, the analyzer panel starts at
  // 450 and ends at 880, which leaves a margin of 20. PopHStart is written as the top of
  // GroupBox1, 221, plus its offset of 191 inside the box.
  const Case atLeast[] = {
      {"TabPanelCmd", QRect(20, 99, 415, 521)},
      {"ListboxFiltered", QRect(40, 137, 375, 463)},
      {"ListboxFull", QRect(40, 137, 366, 463)},
      {"ScrollBarFull", QRect(405, 137, 17, 463)},
      {"T_Search", QRect(80, 69, 355, 22)},
      {"B_Filter", QRect(20, 68, 60, 22)},
      {"ProgressBarImport", QRect(379, 41, 56, 10)},
      {"ProgressBarRefresh", QRect(379, 51, 56, 10)},
      {"L_ProgressImport", QRect(380, 20, 55, 20)},
      {"TabPanelAnalyzer", QRect(450, 20, 430, 600)},
      {"C_FramePicture", QRect(470, 137, 350, 464)},
      {"ScrollFrame", QRect(820, 137, 16, 463)},
      {"ListboxSlaves", QRect(470, 83, 390, 517)},
      {"ListboxStats", QRect(470, 83, 390, 517)},
      {"ListboxDataBytes", QRect(470, 337, 364, 213)},
      {"L_DataCRC", QRect(470, 556, 364, 20)},
      {"ListboxRegister", QRect(470, 243, 364, 357)},
      {"ListboxDataPort", QRect(470, 90, 364, 37)},
      {"Separator7", QRect(470, 137, 364, 8)},
      {"GroupBox1", QRect(470, 221, 364, 346)},
      {"PopHStart", QRect(617, 221 + 191, 67, 22)},
      {"B_CreateNewStream", QRect(470, 577, 181, 22)},
      {"O_Dev(11)", QRect(356, 44, 12, 12)},
  };
  for (const Case& c : atLeast) EXPECT_EQ(Place(c.name), c.place) << c.name;

  // Wider: the left column widens, the analyzer panel keeps its size and moves along.
  SetContentSize(1000, 640);
  // The 100 extra pixels go to the left column: TabPanelCmd grows from 415 to 515 and T_Search
  // from 355 to 455. The panel and its contents move right by the same 100, from 450 to 550, while
  // B_Filter and the indicators stay where they were.
  EXPECT_EQ(Place("TabPanelCmd"), QRect(20, 99, 515, 521));
  EXPECT_EQ(Place("T_Search"), QRect(80, 69, 455, 22));
  EXPECT_EQ(Place("TabPanelAnalyzer"), QRect(550, 20, 430, 600));
  EXPECT_EQ(Place("C_FramePicture"), QRect(570, 137, 350, 464));
  EXPECT_EQ(Place("ListboxDataPort"), QRect(570, 90, 364, 37));
  EXPECT_EQ(Place("B_Filter"), QRect(20, 68, 60, 22));
  EXPECT_EQ(Place("O_Dev(0)"), QRect(26, 44, 12, 12));
}

// Replaces the drawing and list steps with hooks that log their calls, so the test sees which
// steps a resize runs, in which order and with which arguments, without a decoded capture.
TEST_F(ParserWindowTest, ResizeRedrawsAnEmptyFrameAndTheFullList) {
  ZelParser& window = Open();
  std::vector<std::string> calls;
  window.Hooks().DrawFrame = [&](int64_t rows, int64_t columns, int64_t ssp) {
    calls.push_back("DrawFrame " + std::to_string(rows) + " " + std::to_string(columns) + " " + std::to_string(ssp));
    // The picture is as wide as the frame area but 1000 pixels high, taller than the area, so the
    // scroll bar gets a range to scroll.
    QImage grid(350, 1000, QImage::Format_RGB32);
    grid.fill(Qt::white);
    return grid;
  };
  window.Hooks().InitFullList = [&] { calls.push_back("InitFullList"); };
  window.Hooks().ShowFull = [&] { calls.push_back("ShowFull"); };
  // Sets an old scroll offset and hides the bar, so that the later checks prove the resize itself
  // put the offset back to 0 and showed the bar.
  window.State().YScroll = 40;
  auto* bar = Find<QScrollBar>("ScrollFrame");
  bar->hide();
  SetContentSize(900, 700);
  // At least four calls must exist before the last four are copied, or the iterator would point
  // before the start. Earlier entries are left out of the comparison because showing the window
  // may already have caused some.
  ASSERT_GE(calls.size(), 4u);
  const std::vector<std::string> last(calls.end() - 4, calls.end());
  EXPECT_EQ(last, (std::vector<std::string>{"DrawFrame 48 2 0", "DrawFrame 48 2 0", "InitFullList", "ShowFull"}));
  EXPECT_TRUE(bar->isVisible());
  // The frame area is 464 high in a content of 640. At 700 it gains 60 and shows 524 pixels, so
  // 1000 - 524 = 476 remain to scroll.
  EXPECT_EQ(bar->maximum(), 1000 - (464 + 60));
  EXPECT_EQ(bar->pageStep(), 17);
  EXPECT_EQ(window.State().YScroll, 0);
  EXPECT_EQ(window.Pictures().pFrame.height(), 1000);
  // The register list: 60 and 80 pixels for the first two columns, the others share the rest.
  QHeaderView* header = Find<QTableView>("ListboxRegister")->horizontalHeader();
  EXPECT_EQ(header->sectionSize(0), 60);
  EXPECT_EQ(header->sectionSize(1), 80);
  EXPECT_EQ(header->sectionResizeMode(5), QHeaderView::Stretch);
}

TEST_F(ParserWindowTest, CommandTabsSwitchTheSearchStrip) {
  Open();
  auto* panel = Find<TabPanel>("TabPanelCmd");
  auto* filter = Find<QWidget>("B_Filter");
  auto* search = Find<QLineEdit>("T_Search");
  // The window opens on the filtered page, so the test goes to the full page first; the way back
  // is then a real page change that has to enable both controls again.
  panel->SetCurrentPage(kPageFull);
  EXPECT_FALSE(filter->isEnabled());
  EXPECT_FALSE(search->isEnabled());
  panel->SetCurrentPage(kPageFiltered);
  EXPECT_TRUE(filter->isEnabled());
  EXPECT_TRUE(search->isEnabled());
}

// Event_EnableMenuItems() works out the states from the current data, so the test calls it after
// each change. The GPI item needs a decoded capture; the viewer item needs a selected data port as
// well.
TEST_F(ParserWindowTest, ToolsItemsFollowTheDecodedCaptureAndThePortSelection) {
  ZelParser& window = Open();
  QAction* gpi = FindMenuItem(window.MenuBar4(), "ToolsGPILogicAnalyzer");
  QAction* viewer = FindMenuItem(window.MenuBar4(), "ToolsDataStreamViewer");
  ASSERT_NE(gpi, nullptr);
  ASSERT_NE(viewer, nullptr);
  window.Event_EnableMenuItems();
  EXPECT_FALSE(gpi->isEnabled());
  EXPECT_FALSE(viewer->isEnabled());
  // Opening a capture does not depend on a decoded one, so this item stays enabled while the two
  // tools are not.
  EXPECT_TRUE(FindMenuItem(window.MenuBar4(), "FileOpenZELCapture")->isEnabled());

  window.State().flgFileDecoded = 1;
  auto* ports = Find<QTreeWidget>("ListboxDataPort");
  // Creating the item with the list as parent appends it and gives the list ownership. The texts
  // follow the headings: Slv is 1, DP is 2 and # is 0. The row starts unselected, which is why the
  // viewer item stays disabled at first.
  auto* row = new QTreeWidgetItem(ports, QStringList{"", "", "", "1", "2", "0", "stream"});
  window.Event_EnableMenuItems();
  EXPECT_TRUE(gpi->isEnabled());
  EXPECT_FALSE(viewer->isEnabled());
  row->setSelected(true);
  window.Event_EnableMenuItems();
  EXPECT_TRUE(viewer->isEnabled());

  // The GPI command marks the analyser open and shows it through its hook.
  int gpiShown = 0;
  window.Hooks().ShowGpiAnalyzer = [&] { ++gpiShown; };
  gpi->trigger();
  EXPECT_EQ(gpiShown, 1);
  EXPECT_EQ(window.State().flgShowGPI, 1);
}

TEST_F(ParserWindowTest, DataStreamViewerShowsTheExtractionOnlyWhenItStarts) {
  ZelParser& window = Open();
  bool start = false;
  int asked = 0;
  // The hook holds start by reference, so setting the variable later changes the answer without
  // installing the hook again.
  window.Hooks().StartSampleExtraction = [&] {
    ++asked;
    return start;
  };
  auto* bar = Find<QProgressBar>("ProgressBarImport");
  auto* label = Find<QLabel>("L_ProgressImport");
  window.RunMenuCommand("ToolsDataStreamViewer");  // the stream being extracted already: ignored
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(window.Timer2().isActive());

  start = true;
  // Leaves a value behind as from an earlier run, so the 0 expected below proves that the command
  // resets the bar. 30 lies within the maximum of 45; a progress bar ignores values outside its
  // range.
  bar->setValue(30);
  window.RunMenuCommand("ToolsDataStreamViewer");
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->value(), 0);
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->text(), "Sample Extraction...");
  EXPECT_TRUE(window.Timer2().isActive());
  EXPECT_FALSE(window.Timer2().isSingleShot());
}

TEST_F(ParserWindowTest, ClosingClosesTheOpenCompanionsAndStopsTheWork) {
  struct Case {
    int64_t dataStream, gpi;
    int viewerClosed, gpiClosed;
  };
  // The flags decide which companion gets closed: both, neither, or the GPI analyser alone. Each
  // round opens a new window, so hooks and flags are set again every time.
  for (const Case& c : {Case{1, 1, 1, 1}, Case{0, 0, 0, 0}, Case{0, 1, 0, 1}}) {
    ZelParser& window = Open();
    int viewerClosed = 0, gpiClosed = 0;
    window.Hooks().CloseDataStreamViewer = [&] { ++viewerClosed; };
    window.Hooks().CloseGpiAnalyzer = [&] { ++gpiClosed; };
    window.State().flgShowDataStream = c.dataStream;
    window.State().flgShowGPI = c.gpi;
    window.RunMenuCommand("EditOptions");
    // A QPointer turns null when its widget is deleted, so it can still be asked after the parser
    // has closed, where a plain pointer would dangle.
    QPointer<QWidget> options = window.OptionsWindow();
    ASSERT_FALSE(options.isNull());
    // A load that runs until it is stopped.
    std::atomic<bool> stopped{false};
    // The stub ends only on a stop request and sets stopped as its last step. Finding it true
    // right after the quit command shows that the command both asked for the stop and let the task
    // finish. The flag is atomic because the task writes it from another thread.
    window.TaskLoadZel().GetTask().OnRun = [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      stopped = true;
    };
    ASSERT_TRUE(window.TaskLoadZel().Run());

    window.RunMenuCommand("FileQuit");
    EXPECT_EQ(viewerClosed, c.viewerClosed);
    EXPECT_EQ(gpiClosed, c.gpiClosed);
    EXPECT_TRUE(stopped);  // stopped and joined before the window went
    // Closing may delete the options window at once or only hide it and leave the deletion
    // pending; both are accepted here. Once the pending deletions are delivered it must be gone.
    EXPECT_TRUE(options.isNull() || !options->isVisible());
    EXPECT_EQ(FindZelParser(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(options.isNull());
  }
}

TEST_F(ParserWindowTest, ReopeningStartsFromTheDefaults) {
  ZelParser& first = Open();
  EXPECT_EQ(&Open(), &first);  // the shared window is brought to the front, not made again
  // Changes a flag, a selected index, a text and the current tab, so that any of them carried over
  // into the next window would show up below.
  first.State().flgCheckParity = 1;
  first.State().iFullSelected = 12;
  first.State().TargetZelFile = "capture.zel";
  Find<TabPanel>("TabPanelCmd")->SetCurrentPage(kPageFull);
  CloseZelParser();
  // Delivers the pending deletion by hand, since no event loop runs here to do it. The reference
  // first must not be used after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(FindZelParser(), nullptr);
  EXPECT_TRUE(ToolsZELCaptureParsing(session_, home_.path().toStdString(), &dialogs_));
  // The menu entry above has already made the window, so Open() only finds it. The call is still
  // needed: it updates window_, which Find() uses and which still points to the closed parser.
  ZelParser& second = Open();
  EXPECT_TRUE(second.isVisible());
  EXPECT_EQ(second.State().flgCheckParity, 0);
  EXPECT_EQ(second.State().iFullSelected, -1);
  EXPECT_TRUE(second.State().TargetZelFile.empty());
  // A new window already has a capture object, with no complete frames in it, so the pointer can
  // be followed before anything is loaded.
  EXPECT_EQ(second.State().Capture->Frames.CompleteCount(), 0u);
  EXPECT_EQ(second.State().RootFrequency[10], 27000000u);
  EXPECT_EQ(Find<TabPanel>("TabPanelCmd")->CurrentPage(), kPageFiltered);
}

TEST_F(ParserWindowTest, OptionsWindowShowsAndWritesTheOptions) {
  ZelParser& window = Open();
  window.RunMenuCommand("EditOptions");
  ParserOptionsWindow* options = window.OptionsWindow();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->windowTitle(), "Analyzer Options");
  EXPECT_EQ(options->size(), QSize(600, 124));
  EXPECT_EQ(options->minimumSize(), QSize(64, 64));
  EXPECT_FALSE(options->isModal());
  struct Box {
    const char* name;
    int top;
    const char* caption;
    int64_t ZelParserState::*option;
  };
  const Box boxes[] = {
      {"CB_ParityCheck", 20,
       "Compute Parity based on captured bit values.  Parity is anyway verified by the hardware itself",
       &ZelParserState::flgCheckParity},
      {"CB_DynSyncCheck", 52, "Compute Dynamic Sync validity based on control word values.",
       &ZelParserState::flgCheckDynSync},
      {"CB_ExtractCW", 84, "Extract Control Word from frame content.", &ZelParserState::flgExtractCW},
  };
  for (const Box& b : boxes) {
    auto* box = options->findChild<QCheckBox*>(b.name);
    ASSERT_NE(box, nullptr) << b.name;
    // The boxes follow each other in steps of 32 pixels. The last ends at 84 + 20 = 104 of 124 and
    // each reaches 27 + 553 = 580 of 600, which leaves 20 pixels below and to the right.
    EXPECT_EQ(box->geometry(), QRect(27, b.top, 553, 20));
    EXPECT_EQ(box->text(), b.caption);
    EXPECT_FALSE(box->isChecked()) << b.name;
  }
  // click() acts like the user and also emits clicked(), which setChecked() does not. The state is
  // read straight afterwards: a tick is written at once, without any confirming step.
  options->findChild<QCheckBox*>("CB_ParityCheck")->click();
  options->findChild<QCheckBox*>("CB_ExtractCW")->click();
  EXPECT_EQ(window.State().flgCheckParity, 1);
  EXPECT_EQ(window.State().flgCheckDynSync, 0);
  EXPECT_EQ(window.State().flgExtractCW, 1);
  options->findChild<QCheckBox*>("CB_ExtractCW")->click();
  EXPECT_EQ(window.State().flgExtractCW, 0);

  // Another value set meanwhile (not 1) shows unticked when the window opens again.
  window.State().flgCheckDynSync = 2;
  options->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // With the old window deleted, the next "EditOptions" builds a new one that takes its ticks from
  // the state. The pointer has to be fetched again, as the old one no longer points to a window.
  EXPECT_EQ(window.OptionsWindow(), nullptr);
  window.RunMenuCommand("EditOptions");
  options = window.OptionsWindow();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->findChild<QCheckBox*>("CB_ParityCheck")->isChecked());
  EXPECT_FALSE(options->findChild<QCheckBox*>("CB_DynSyncCheck")->isChecked());
  EXPECT_FALSE(options->findChild<QCheckBox*>("CB_ExtractCW")->isChecked());
}

TEST_F(ParserWindowTest, ExitClosesOnlyTheParser) {
  // Stands for another open window of the program. It is shown before the parser opens, so finding
  // it still visible at the end proves that "FileQuit" left it alone.
  QWidget other;
  other.show();
  ZelParser& window = Open();
  window.RunMenuCommand("FileQuit");
  EXPECT_EQ(FindZelParser(), nullptr);
  EXPECT_TRUE(other.isVisible());
}

}  // namespace
}  // namespace corvalis
