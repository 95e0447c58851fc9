// A capture file that another program cuts while the capture parser shows it: every view that
// reads a frame's record again after the load (the GPI byte, the shape, the slot bits) finds the
// record gone and shows nothing in its place, and the window says so, naming the file. The file is
// cut after the load and before the view reads it.
//
// The capture writer comes before any Qt header: it names a variable `slots`, a word Qt defines.
#include "gpi_test_support.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../app/window1_test_support.h"
#include "core/capture/gpi_traces.h"
#include "core/capture/zel_reader.h"
#include "gui/capture/command_list_actions.h"
#include "gui/capture/gpi_view.h"
#include "gui/capture/parser_layout.h"
#include "gui/layout/control_table.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;

// 2,000 frames of 48 x 2 slots, 136 bytes each, with GPI activity (frame 1,500 carries 0x06). Cut
// to its first page, the file keeps the records of frames 0 to 29 whole.
constexpr size_t kFrames = 2000;
constexpr uint64_t kCutTo = 4096;
constexpr int64_t kLastWholeFrame = 29;
constexpr uint32_t kPastTheCut = 1500;

// The user's way from the main window: Tools > "ZEL Capture Parser", File > "Open ZEL Capture
// File"; then another program cuts the file.
class ShortenedCaptureViewsTest : public Window1Test {
 protected:
  void SetUp() override {
    Window1Test::SetUp();
    file_ = fs::path(WriteGpiCapture(home_.path(), "gpi.zel", kFrames).toStdString());
    Window1& main = Open();
    QAction* item = FindMenuItem(main.menuBar(), "ToolsZELCaptureParsing");
    ASSERT_NE(item, nullptr);
    item->trigger();
    parser_ = FindZelParser();
    ASSERT_NE(parser_, nullptr);
    dialogs_.openFile = QString::fromStdString(file_.string());
    ASSERT_TRUE(parser_->RunMenuCommand("FileOpenZELCapture"));
    ASSERT_TRUE(WaitForDecodedCapture(*parser_));
    ASSERT_EQ(parser_->Capture()->Frames.Size(), kFrames);
    parser_->resize(1034, 830);
    parser_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parser_));
    QApplication::processEvents();
    ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages.front().toStdString();
    fs::resize_file(file_, kCutTo);
  }
  void TearDown() override {
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  QString Shortened() const { return QString::fromStdString(CaptureShortenedText(file_)); }
  // The messages shown once the posted ones have come.
  std::vector<QString> Messages() {
    QApplication::processEvents();
    return dialogs_.messages;
  }
  QString Cell(const char* list, int row, int column) {
    QTableView* view = parser_->control<QTableView>(QString::fromUtf8(list));
    return view->model()->index(row, column).data(Qt::DisplayRole).toString();
  }
  // Waits for a worker of the command lists and applies what it reported.
  static void Settle(Task& task) {
    task.Join();
    task.Poll();
  }
  CommandListActions& Actions() { return *parser_->findChild<CommandListActions*>(QStringLiteral("CommandListActions")); }

  fs::path file_;
  ZelParser* parser_ = nullptr;
};

TEST_F(ShortenedCaptureViewsTest, ExportsFailNamingTheFileAndLeaveTheirTarget) {
  struct Case {
    const char* item;
    const char* heading;
  };
  // The filtered list holds frames past the cut (the WRITE of frame 100 and the READ of frame 300).
  ASSERT_GT(parser_->State().iFilteredID.back(), kLastWholeFrame);
  dialogs_.onlyEventListSaves = false;
  for (const Case& c : {Case{"FileSaveFullListasCSV", "Error in FileSaveFullList"},
                        Case{"FileSaveFilteredListasCSV", "Error in FileSaveFilteredList"}}) {
    SCOPED_TRACE(c.item);
    const fs::path target = fs::path(home_.path().toStdString()) / (std::string(c.item) + ".csv");
    std::ofstream(target) << "kept";
    dialogs_.saveFile = QString::fromStdString(target.string());
    dialogs_.messages.clear();
    ASSERT_TRUE(parser_->RunMenuCommand(QString::fromUtf8(c.item)));
    Settle(Actions().ExportTask());
    EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8(c.heading) + "\n" + Shortened()});
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
  }
}

TEST_F(ShortenedCaptureViewsTest, ListsAndFrameViewShowNoMadeUpBytesAndSaySoOnce) {
  // The full list from frame 1,500: its GPI cells are empty, the other cells read as before.
  parser_->control<QScrollBar>(QStringLiteral("ScrollBarFull"))->setValue(kPastTheCut);
  EXPECT_EQ(Cell("ListboxFull", 0, 0), QString::number(kPastTheCut));
  EXPECT_EQ(Cell("ListboxFull", 0, 1), QString());
  EXPECT_EQ(Cell("ListboxFull", 0, 7), QStringLiteral("PING"));
  // A frame still whole reads as it did.
  parser_->control<QScrollBar>(QStringLiteral("ScrollBarFull"))->setValue(20);
  EXPECT_EQ(Cell("ListboxFull", 0, 1), QStringLiteral("0x02"));
  // The filtered list's frame 100 (the WRITE).
  EXPECT_EQ(Cell("ListboxFiltered", 1, 0), QStringLiteral("100"));
  EXPECT_EQ(Cell("ListboxFiltered", 1, 1), QString());
  EXPECT_EQ(Messages(), std::vector<QString>{Shortened()});

  // Frame 1,500 picked in the full list: the frame view draws no slot and no digit, and its labels
  // keep what they showed; nothing more is said.
  parser_->control<QScrollBar>(QStringLiteral("ScrollBarFull"))->setValue(kPastTheCut);
  auto* full = parser_->control<QTableView>(QStringLiteral("ListboxFull"));
  auto* gpi = parser_->control<QLabel>(QStringLiteral("L_GPIValue"));
  const QString before = gpi->text();
  QTest::mouseClick(full->viewport(), Qt::LeftButton, {}, full->visualRect(full->model()->index(0, 0)).center());
  EXPECT_EQ(parser_->State().iFrameID, kPastTheCut);
  const ParserPictures& pictures = parser_->Pictures();
  EXPECT_EQ(pictures.pFrame, pictures.pFrameSlots);
  EXPECT_EQ(gpi->text(), before);
  EXPECT_EQ(parser_->control<QLabel>(QStringLiteral("L_FrameShape"))->text(), QStringLiteral("Shape = 48 x 2"));
  // A resize draws the frame again: still nothing of it.
  parser_->resize(1100, 860);
  QApplication::processEvents();
  EXPECT_EQ(pictures.pFrame, pictures.pFrameSlots);
  EXPECT_EQ(Messages(), std::vector<QString>{Shortened()});
}

TEST_F(ShortenedCaptureViewsTest, KeywordSearchForAGpiValueNamesTheFileAndKeepsTheList) {
  parser_->control<TabPanel>(QStringLiteral("TabPanelCmd"))->SetCurrentPage(kPageFiltered);
  auto* filtered = parser_->control<QTableView>(QStringLiteral("ListboxFiltered"));
  const int rows = filtered->model()->rowCount();
  ASSERT_GT(rows, 1);
  parser_->control<QLineEdit>(QStringLiteral("T_Search"))->setText(QStringLiteral("GPI=0x00"));
  parser_->control<QPushButton>(QStringLiteral("B_Filter"))->click();
  Settle(Actions().SearchTask());
  EXPECT_EQ(Messages(), std::vector<QString>{"Error in SearchEvents\n" + Shortened()});
  EXPECT_EQ(filtered->model()->rowCount(), rows);
  EXPECT_TRUE(parser_->State().iSearchResults.empty());
}

TEST_F(ShortenedCaptureViewsTest, GpiAnalyserEndsItsTracesWhereTheFileWasCut) {
  ASSERT_TRUE(parser_->RunMenuCommand(QStringLiteral("ToolsGPILogicAnalyzer")));
  GpiView* view = FindGpiView();
  ASSERT_NE(view, nullptr);
  const GpiTraces& traces = *view->State().LogicTraces;
  EXPECT_EQ(traces.LastFrame(), kLastWholeFrame);
  EXPECT_EQ(traces.LogicTraces(20, 7), 0x02);
  EXPECT_EQ(Messages(), std::vector<QString>{Shortened()});
  // A search for the GPI byte 0 finds only what the file still held (no made-up 0 past frame 29).
  view->Controls().Get<QLineEdit>(QStringLiteral("T_GPISearchValue"))->setText(QStringLiteral("0"));
  view->B_Search_Action();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((view->SearchRunning() || view->Timer1().isActive()) && std::chrono::steady_clock::now() < giveUp)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(view->State().iGPISearchResults.empty());
  for (const uint32_t hit : view->State().iGPISearchResults) EXPECT_LE(hit, kLastWholeFrame);
  view->close();
}

TEST_F(ShortenedCaptureViewsTest, StreamEditorKeepsTheShapeOfALostStartFrame) {
  parser_->control<TabPanel>(QStringLiteral("TabPanelAnalyzer"))->SetCurrentPage(kPageDataStreams);
  auto* shape = parser_->control<QLabel>(QStringLiteral("L_StartShape"));
  auto* start = parser_->control<QLineEdit>(QStringLiteral("T_StartFrame"));
  start->setText(QStringLiteral("10"));
  EXPECT_EQ(shape->text(), QStringLiteral("48 x 2"));
  EXPECT_TRUE(Messages().empty());
  start->setText(QString::number(kPastTheCut));
  EXPECT_EQ(shape->text(), QStringLiteral("48 x 2"));
  EXPECT_EQ(Messages(), std::vector<QString>{Shortened()});
}

}  // namespace
}  // namespace corvalis
