// The command lists of the capture parser over writer-made captures loaded through the load task:
// the task's steps, a failed load, the full list's rows, scroll bar, keys, wheel and clicks, the
// filtered list's click, keys and drag, the open commands and both models under the model tester.
// The writer names a variable "slots": it comes before any Qt header.
#include "../../core/capture/command_walk_support.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/capture/command_list_rows.h"
#include "gui/capture/command_lists.h"
#include "gui/eventlist/captured_drag.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using test_walk::Read;
using test_walk::Write;

// n frames whose commands all differ (a WRITE of frame k's data to register k).
std::vector<uint64_t> DistinctCommands(uint32_t n) {
  std::vector<uint64_t> commands;
  for (uint32_t k = 0; k < n; ++k) commands.push_back(Write(1 + k % 11, k, k & 0xFF));
  return commands;
}

class CommandListsTest : public ParserWindowTest {
 protected:
  ZelParser& OpenWindow() {
    window_ = ShowZelParser(session_, home_.path().toStdString(), &open_);
    SetContentSize(1034, 803);
    lists_ = nullptr;
    // The controller is a child of the window.
    lists_ = window_->findChild<CommandLists*>();
    EXPECT_NE(lists_, nullptr);
    window_->Hooks().ShowFrame = [this](uint32_t frame) { shown_.push_back(frame); };
    return *window_;
  }

  QString WriteCapture(const std::string& name, const std::vector<test_zel::ZelFrame>& frames) {
    const std::string path = home_.path().toStdString() + "/" + name;
    const std::vector<uint8_t> bytes = test_zel::WriteZel(frames);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return QString::fromStdString(path);
  }

  void WaitForLoad() { ASSERT_TRUE(WaitForLoadEnd(*window_)); }

  void Load(const QString& file) {
    open_.open = file;
    window_->RunMenuCommand("FileOpenZELCapture");
    WaitForLoad();
  }

  QTableView* FullView() { return Find<QTableView>("ListboxFull"); }
  QTableView* FilteredView() { return Find<QTableView>("ListboxFiltered"); }
  QScrollBar* Bar() { return Find<QScrollBar>("ScrollBarFull"); }
  QString FullCell(int row, int column) { return FullView()->model()->index(row, column).data().toString(); }
  int SelectedFullRow() {
    const QModelIndexList rows = FullView()->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows[0].row() : -1;
  }
  void Press(QWidget* widget, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  void Click(QTableView* view, int row) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
  }

  OpenDialogs open_;
  CommandLists* lists_ = nullptr;
  std::vector<uint32_t> shown_;
};

TEST_F(CommandListsTest, LoadPostsItsStepsAndFillsBothLists) {
  ZelParser& window = OpenWindow();
  std::vector<std::string> keys;
  std::vector<QString> captions;
  std::vector<int> maxima;
  QObject::connect(&window.TaskLoadZel(), &TaskPump::UpdateUI, &window, [&](const Dictionary& args) {
    for (const auto& [key, value] : args) {
      if (key == kLoadKeyProgress) continue;
      keys.push_back(key);
      captions.push_back(Find<QLabel>("L_ProgressImport")->text());
      maxima.push_back(Find<QProgressBar>("ProgressBarImport")->maximum());
    }
  });
  // Frames 8 and 9 repeat frame 7's command: the last one differs again, so it is listed too.
  std::vector<uint64_t> commands = DistinctCommands(8);
  commands.push_back(commands[7]);
  commands.push_back(Read(3, 0x40, 0));
  Load(WriteCapture("ten.zel", test_walk::Frames(commands)));

  EXPECT_EQ(keys, (std::vector<std::string>{"LoadZel", "Update", "Finished", "Hide"}));
  EXPECT_EQ(captions, (std::vector<QString>{"Load ZEL capture...", "Update Controls...", "Finished", ""}));
  EXPECT_EQ(maxima[1], 6);  // "Update" and "Finished" go back to the scale of six steps
  EXPECT_EQ(maxima[2], 6);
  EXPECT_TRUE(Find<QWidget>("ProgressBarImport")->isHidden());
  EXPECT_TRUE(open_.messages.empty());

  const ZelCapture& capture = *window.Capture();
  ASSERT_EQ(capture.Frames.Size(), 10u);
  EXPECT_NE(capture.Frames.BusFrequency(8), 0u);
  EXPECT_EQ(capture.Frames.BusFrequency(9), capture.Frames.BusFrequency(8));
  const std::vector<uint32_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 9};
  EXPECT_EQ(window.State().iFilteredID, expected);
  EXPECT_EQ(lists_->FilteredModel().Frames(), expected);
  EXPECT_EQ(window.State().flgFileDecoded, 1);
  window.Event_EnableMenuItems();
  EXPECT_TRUE(FindMenuItem(window.MenuBar4(), "ToolsGPILogicAnalyzer")->isEnabled());
  EXPECT_EQ(shown_, (std::vector<uint32_t>{0}));  // frame 0 drawn at the hand-over

  // 626 pixels of 20-pixel rows: 30 rows; frames 0..9, then blank rows.
  ASSERT_EQ(FullView()->model()->rowCount(), 30);
  EXPECT_EQ(Bar()->maximum(), 9);
  EXPECT_EQ(FullCell(0, 0), "0");
  EXPECT_EQ(FullCell(9, 0), "9");
  EXPECT_EQ(FullCell(9, 7), "READ");
  EXPECT_EQ(FullCell(10, 0), "");
  Bar()->setValue(9);
  EXPECT_EQ(FullCell(0, 0), "9");
  for (int row = 1; row < 30; ++row) EXPECT_EQ(FullCell(row, 0), "") << row;
}

TEST_F(CommandListsTest, FailedLoadKeepsThePreviousCaptureAndSaysWhy) {
  ZelParser& window = OpenWindow();
  Load(WriteCapture("good.zel", test_walk::Frames(DistinctCommands(5))));
  const std::shared_ptr<ZelCapture> before = window.Capture();
  const std::vector<uint32_t> filtered = window.State().iFilteredID;
  ASSERT_EQ(filtered.size(), 5u);

  std::vector<std::string> keys;
  QObject::connect(&window.TaskLoadZel(), &TaskPump::UpdateUI, &window, [&](const Dictionary& args) {
    for (const auto& [key, value] : args) {
      if (key != kLoadKeyProgress) keys.push_back(key);
    }
  });
  std::vector<test_zel::ZelFrame> bad = test_walk::Frames(DistinctCommands(3));
  bad[0].RecordType = 7;
  Load(WriteCapture("bad.zel", bad));

  EXPECT_EQ(keys, (std::vector<std::string>{"LoadZel", "Failed", "Hide"}));
  EXPECT_EQ(window.Capture(), before);
  EXPECT_EQ(window.State().iFilteredID, filtered);
  EXPECT_EQ(lists_->FilteredModel().Frames(), filtered);
  EXPECT_EQ(window.State().flgFileDecoded, 1);
  EXPECT_EQ(FullCell(4, 0), "4");
  ASSERT_EQ(open_.messages.size(), 1u);
  EXPECT_TRUE(open_.messages[0].contains("bad.zel")) << open_.messages[0].toStdString();
  EXPECT_TRUE(open_.messages[0].contains("at byte 0")) << open_.messages[0].toStdString();
}

TEST_F(CommandListsTest, LoadNotesAndPassFailuresAreShown) {
  ZelParser& window = OpenWindow();
  test_zel::ZelWriterOptions cut;
  cut.CutLastRecord = 20;
  const std::vector<uint8_t> bytes = test_zel::WriteZel(test_walk::Frames(DistinctCommands(4)), cut);
  const std::string path = home_.path().toStdString() + "/cut.zel";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  Load(QString::fromStdString(path));
  EXPECT_EQ(window.Capture()->Frames.Size(), 3u);
  ASSERT_EQ(open_.messages.size(), 1u);
  EXPECT_TRUE(open_.messages[0].contains("cut.zel")) << open_.messages[0].toStdString();
  EXPECT_TRUE(open_.messages[0].contains("Record cut short")) << open_.messages[0].toStdString();

  // A pass that failed comes back as an update and is shown by the window.
  lists_->TaskLoadZel_UpdateUI({{kLoadKeyError, std::string("Error in AnalyzeCmd")}});
  QApplication::processEvents();
  EXPECT_EQ(open_.messages.back(), "Error in AnalyzeCmd");
}

TEST_F(CommandListsTest, TheLoadReadsUpToTheWindowsFrameLimit) {
  ZelParser& window = OpenWindow();
  // The window's own limit: 100,000,000 frames, far above the reader's default of 2,000,002.
  EXPECT_EQ(window.State().iFrameLimit, 100000000u);
  EXPECT_GT(window.State().iFrameLimit, ParserOptions::kDefaultFrameLimit);

  // A lowered limit reaches the reader through the window's load.
  window.State().iFrameLimit = 3;
  Load(WriteCapture("five.zel", test_walk::Frames(DistinctCommands(5))));
  const ZelCapture& capture = *window.Capture();
  EXPECT_EQ(capture.Options.iFrameLimit, 3u);
  EXPECT_EQ(capture.Frames.Size(), 3u);
  EXPECT_EQ(window.State().iFilteredID, (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(open_.messages.size(), 1u);
  EXPECT_TRUE(open_.messages[0].contains("Frame limit reached")) << open_.messages[0].toStdString();
  EXPECT_TRUE(open_.messages[0].contains("at byte 408")) << open_.messages[0].toStdString();  // 3 records of 136 bytes

  // A capture within the limit opens whole, with no note.
  window.State().iFrameLimit = 5;
  Load(WriteCapture("five-again.zel", test_walk::Frames(DistinctCommands(5))));
  EXPECT_EQ(window.Capture()->Frames.Size(), 5u);
  EXPECT_EQ(open_.messages.size(), 1u);
}

TEST_F(CommandListsTest, TaskEndedByAnExceptionReportsAndKeepsThePreviousCapture) {
  ZelParser& window = OpenWindow();
  Load(WriteCapture("first.zel", test_walk::Frames(DistinctCommands(5))));
  const std::shared_ptr<ZelCapture> before = window.Capture();
  open_.open = WriteCapture("second.zel", test_walk::Frames(DistinctCommands(200000)));
  window.RunMenuCommand("FileOpenZELCapture");
  ASSERT_TRUE(lists_->Loading());
  emit window.TaskLoadZel().Failed("no memory left");
  WaitForLoad();
  EXPECT_EQ(window.Capture(), before);
  EXPECT_EQ(window.State().iFilteredID.size(), 5u);
  EXPECT_TRUE(Find<QWidget>("ProgressBarImport")->isHidden());
  ASSERT_FALSE(open_.messages.empty());
  EXPECT_EQ(open_.messages[0], "Error in TaskLoadZel\nno memory left");
}

TEST_F(CommandListsTest, FullListScrollsByKeysWheelAndBar) {
  ZelParser& window = OpenWindow();
  Load(WriteCapture("forty.zel", test_walk::Frames(DistinctCommands(40))));
  ZelParserState& state = window.State();
  ASSERT_EQ(Bar()->maximum(), 39);
  shown_.clear();

  // A click on a blank row draws nothing and keeps the selected frame.
  Bar()->setValue(35);
  Click(FullView(), 2);
  EXPECT_EQ(shown_, (std::vector<uint32_t>{37}));
  EXPECT_EQ(state.iFullSelected, 37);
  Click(FullView(), 10);
  EXPECT_EQ(shown_, (std::vector<uint32_t>{37}));
  EXPECT_EQ(state.iFullSelected, 37);

  // Down arrow on the last row scrolls by one frame.
  Bar()->setValue(0);
  Click(FullView(), 29);
  Press(FullView(), Qt::Key_Down);
  EXPECT_EQ(Bar()->value(), 1);
  EXPECT_EQ(state.iFullFrameIndex, 1);
  EXPECT_EQ(SelectedFullRow(), 29);
  EXPECT_EQ(FullCell(29, 0), "30");
  EXPECT_EQ(shown_.back(), 30u);

  // Up arrow on row 0 at frame 0: nothing scrolls, frame 0 shown.
  Bar()->setValue(0);
  Click(FullView(), 0);
  Press(FullView(), Qt::Key_Up);
  EXPECT_EQ(state.iFullFrameIndex, 0);
  EXPECT_EQ(SelectedFullRow(), 0);
  EXPECT_EQ(shown_.back(), 0u);

  // Escape: nothing selected, also after scrolling.
  Press(FullView(), Qt::Key_Escape);
  EXPECT_EQ(state.iFullSelected, -1);
  EXPECT_EQ(SelectedFullRow(), -1);
  Bar()->setValue(1);
  EXPECT_EQ(SelectedFullRow(), -1);

  // One notch towards the user moves the system's wheel lines (3), never past the last frame.
  QApplication::setWheelScrollLines(3);
  Bar()->setValue(38);
  QWheelEvent wheel(QPointF(50, 50), FullView()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(FullView()->viewport(), &wheel);
  EXPECT_EQ(state.iFullFrameIndex, 39);
  EXPECT_EQ(Bar()->value(), 39);
  EXPECT_EQ(FullCell(0, 0), "39");
}

TEST_F(CommandListsTest, FilteredListShowsFramesAndDragsThem) {
  ZelParser& window = OpenWindow();
  // Frames 0..1299 repeat one PING, except a WRITE at 1234 and a READ at 1236.
  std::vector<uint64_t> commands(1300, test_walk::Ping());
  commands[1234] = Write(2, 0x30, 7);
  commands[1236] = Read(2, 0x30, 0);
  Load(WriteCapture("ping.zel", test_walk::Frames(commands)));
  const std::vector<uint32_t> expected = {0, 1234, 1235, 1236, 1237};
  ASSERT_EQ(lists_->FilteredModel().Frames(), expected);
  ZelParserState& state = window.State();
  shown_.clear();

  Click(FilteredView(), 1);
  EXPECT_EQ(shown_, (std::vector<uint32_t>{1234}));
  EXPECT_EQ(state.iFullFrameIndex, 1234);
  EXPECT_EQ(Bar()->value(), 1234);
  EXPECT_EQ(FullCell(0, 0), "1234");
  EXPECT_EQ(SelectedFullRow(), 0);

  // The drag carries the selected frames in row order under the event list's type.
  std::unique_ptr<QMimeData> one(FilteredView()->model()->mimeData(FilteredView()->selectionModel()->selectedIndexes()));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(CapturedFramesTextOf(one.get()), std::optional<std::string>("FI:1234\r\n"));
  const QModelIndexList picked = {FilteredView()->model()->index(3, 2), FilteredView()->model()->index(1, 0),
                                  FilteredView()->model()->index(3, 0)};
  std::unique_ptr<QMimeData> two(FilteredView()->model()->mimeData(picked));
  EXPECT_EQ(CapturedFramesTextOf(two.get()), std::optional<std::string>("FI:1234\r\n1236\r\n"));

  // Arrows stop at the ends and show the frame of the row; Escape clears a multiple selection.
  Press(FilteredView(), Qt::Key_Up);
  Press(FilteredView(), Qt::Key_Up);
  EXPECT_EQ(shown_.back(), 0u);
  FilteredView()->selectAll();
  Press(FilteredView(), Qt::Key_Escape);
  EXPECT_TRUE(FilteredView()->selectionModel()->selectedRows().isEmpty());
  Click(FilteredView(), 4);
  Press(FilteredView(), Qt::Key_Down);
  EXPECT_EQ(shown_.back(), 1237u);

  // Search results shown instead: their rows read their own frames.
  lists_->ShowFiltered({1236});
  lists_->RefreshFiltered();
  EXPECT_EQ(FilteredView()->model()->index(0, 7).data().toString(), "READ");
  lists_->ShowFiltered(state.iFilteredID);
  EXPECT_EQ(FilteredView()->model()->rowCount(), 5);
}

TEST_F(CommandListsTest, OpenCommands) {
  ZelParser& window = OpenWindow();
  // The last capture missing: nothing happens.
  window.RunMenuCommand("FileOpenLastCapture");
  EXPECT_EQ(window.State().TargetZelFile, window.LastCaptureFile());
  EXPECT_FALSE(window.TaskLoadZel().GetTask().IsRunning());
  EXPECT_FALSE(lists_->Loading());

  // Opening during a load stops it and loads the chosen file.
  std::vector<test_zel::ZelFrame> big = test_walk::Frames(DistinctCommands(200000));
  open_.open = WriteCapture("big.zel", big);
  window.RunMenuCommand("FileOpenZELCapture");
  Load(WriteCapture("small.zel", test_walk::Frames(DistinctCommands(3))));
  EXPECT_EQ(window.Capture()->Frames.Size(), 3u);
  EXPECT_EQ(window.State().iFilteredID, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_TRUE(open_.messages.empty());

  // A cancelled dialog empties the target and keeps the capture.
  open_.open.clear();
  window.RunMenuCommand("FileOpenZELCapture");
  EXPECT_TRUE(window.State().TargetZelFile.empty());
  EXPECT_EQ(window.Capture()->Frames.Size(), 3u);
}

TEST_F(CommandListsTest, RowsFoundByTheLoadJoinOnlyTheFilteredSelection) {
  ZelParser& window = OpenWindow();
  open_.open = WriteCapture("many.zel", test_walk::Frames(DistinctCommands(200000)));
  window.RunMenuCommand("FileOpenZELCapture");
  ASSERT_TRUE(lists_->Loading());
  lists_->ShowFiltered({0});  // search results shown while the capture loads
  WaitForLoad();
  EXPECT_EQ(window.State().iFilteredID.size(), 200000u);
  EXPECT_EQ(lists_->FilteredModel().Frames(), (std::vector<uint32_t>{0}));
  lists_->ShowFiltered(window.State().iFilteredID);
  EXPECT_EQ(FilteredView()->model()->rowCount(), 200000);
}

TEST_F(CommandListsTest, FilteredRowsAndTheStopOfTheExtractionAtALoad) {
  ZelParser& window = OpenWindow();
  Load(WriteCapture("first.zel", test_walk::Frames(DistinctCommands(6))));
  // The hook gives the frames of the filtered list's rows in row order, search results included.
  ASSERT_TRUE(window.Hooks().FilteredRows);
  EXPECT_EQ(window.Hooks().FilteredRows(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  lists_->ShowFiltered({4, 1});
  EXPECT_EQ(window.Hooks().FilteredRows(), (std::vector<uint32_t>{4, 1}));

  // A load that starts stops the sample extraction first, while the lists still show the
  // previous capture; a cancelled dialog starts none and stops nothing.
  const std::shared_ptr<ZelCapture> before = window.Capture();
  std::vector<bool> stops;  // whether the previous capture was still the one listed at the stop
  window.Hooks().StopSampleExtraction = [&] {
    stops.push_back(!lists_->Loading() && window.Hooks().ListedCapture() == before);
  };
  open_.open.clear();
  window.RunMenuCommand("FileOpenZELCapture");
  EXPECT_TRUE(stops.empty());
  Load(WriteCapture("second.zel", test_walk::Frames(DistinctCommands(3))));
  EXPECT_EQ(stops, std::vector<bool>{true});
  EXPECT_EQ(window.Hooks().FilteredRows(), (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(CommandListsTest, BothModelsPassTheModelTester) {
  ZelParser& window = OpenWindow();
  QAbstractItemModelTester full(FullView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester filtered(FilteredView()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  Load(WriteCapture("tested.zel", test_walk::Frames(DistinctCommands(50))));
  lists_->ShowFiltered({3, 1, 4});
  lists_->RefreshFiltered();
  lists_->ShowFiltered(window.State().iFilteredID);
  window.resize(window.size() + QSize(0, 60));
  QApplication::processEvents();
  Bar()->setValue(45);
  EXPECT_EQ(FilteredView()->model()->rowCount(), 50);
  EXPECT_GT(FullView()->model()->rowCount(), 30);
}

}  // namespace
}  // namespace corvalis
