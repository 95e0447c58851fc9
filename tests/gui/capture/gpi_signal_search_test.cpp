// The GPI logic analyser's signal list and pattern search, offscreen, from the main window over a
// capture made by the test writer: cells edited in place, the context menus of the captured slaves
// and registers, deleting and moving signals, and a search with its progress and hits; and a window
// closed while a long search runs.
// The writer names a variable "slots": it comes before any Qt header.
// clang-format off
#include "gpi_test_support.h"
// clang-format on

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QPointer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "../app/window1_test_support.h"
#include "core/capture/zel_format.h"
#include "gui/capture/gpi_view.h"
#include "gui/capture/parser_window.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

class GpiSignalSearchTest : public Window1Test {
 protected:
  void TearDown() override {
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  // The analyser over a 2000-frame capture, with the signal of slave 1, register 0x40.
  GpiView& OpenAnalyser() {
    Window1& window = Open();
    UseRegisterSignal(window.GetSession().Module1);
    window.RunMenuCommand("ToolsZELCaptureParsing");
    ZelParser* parser = FindZelParser();
    EXPECT_NE(parser, nullptr);
    dialogs_.openFile = WriteGpiCapture(home_.path(), "gpi.zel", 2000);
    parser->RunMenuCommand("FileOpenZELCapture");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((parser->TaskLoadZel().GetTask().IsRunning() || parser->State().flgFileDecoded != 1) &&
           std::chrono::steady_clock::now() < giveUp)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    parser->Event_EnableMenuItems();
    FindMenuItem(parser->MenuBar4(), "ToolsGPILogicAnalyzer")->trigger();
    GpiView* view = FindGpiView();
    EXPECT_NE(view, nullptr);
    return *view;
  }

  static QTreeWidget* List(GpiView& view) { return view.findChild<QTreeWidget*>("ListboxSignal"); }
  static QStringList Row(GpiView& view, int row) {
    QStringList cells;
    if (QTreeWidgetItem* item = List(view)->topLevelItem(row))
      for (int c = 0; c < 5; ++c) cells << item->text(c);
    return cells;
  }
  // A click on a cell; the cells of columns 1 to 4 open their editor.
  static void ClickCell(GpiView& view, int row, int column) {
    QTreeWidget* list = List(view);
    const QRect cell = list->visualRect(list->model()->index(row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
  // Types into the open editor and commits with Return.
  static void Type(GpiView& view, const QString& text) {
    auto* editor = view.findChild<QLineEdit*>("SignalCellEditor");
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
  }
  static QStringList MenuAt(GpiView& view, int row, int column) {
    QTreeWidget* list = List(view);
    QPoint at = list->visualRect(list->model()->index(std::max(row, 0), column)).center();
    if (row < 0) at.setY(list->viewport()->height() - 3);
    QStringList entries;
    if (QMenu* menu = view.ListboxSignal_ConstructContextualMenu(at))
      for (QAction* action : menu->actions()) entries << action->text();
    return entries;
  }
  // A right click on `widget` at `at`, as the offscreen platform gives it: a context-menu event. The
  // menu that it pops up is read, `entry` chosen from it and the menu closed as soon as it shows.
  // The texts of the menu's entries, or none when no menu showed.
  static QStringList RightClick(QWidget* widget, const QPoint& at, const QString& entry) {
    QStringList shown;
    QTimer::singleShot(0, widget, [&shown, entry] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions())
        if (!action->isSeparator()) shown << action->text();
      for (QAction* action : menu->actions())
        if (action->text() == entry) action->trigger();
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
    return shown;
  }
  static void Choose(GpiView& view, const QString& entry) {
    QMenu* menu = view.LastSignalMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
      if (action->text() == entry) action->trigger();
    menu->close();
  }
  // Runs "Search" and waits for its end as the window's timer sees it.
  static void Search(GpiView& view) {
    view.findChild<QPushButton*>("B_Search")->click();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (view.Timer1().isActive() && std::chrono::steady_clock::now() < giveUp)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
};

TEST_F(GpiSignalSearchTest, SignalsAreAddedEditedAndChosenFromTheCapture) {
  GpiView& view = OpenAnalyser();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  Module1Module& m = WindowModule1();
  QTreeWidget* list = List(view);
  EXPECT_EQ(list->headerItem()->text(4), "Search");
  // A press below the rows in the Slv column adds a signal; beside it or on a row nothing.
  const int below = list->visualItemRect(list->topLevelItem(0)).bottom() + 10;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, below));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 3));
  EXPECT_EQ(list->topLevelItemCount(), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, below));
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(Row(view, 1), (QStringList{"0", "0x00000000", "0xFF", "Signal 1", ""}));
  EXPECT_EQ(m.strGPILabel, (std::vector<std::string>{"Reg 0x40", "Signal 1"}));
  EXPECT_EQ(view.State().iNbrOfTraces, 9);  // no trace before the next rebuild

  // Typed cells: a register rewritten with 4 digits (rebuild), a label (redraw only).
  ClickCell(view, 1, 1);
  Type(view, "0x1f");
  EXPECT_EQ(Row(view, 1)[1], "0x001F");
  EXPECT_EQ(m.iGPIReg[1], 31);
  EXPECT_EQ(view.State().iNbrOfTraces, 10);
  ClickCell(view, 1, 3);
  Type(view, "Copy");
  EXPECT_EQ(m.strGPILabel[1], "Copy");
  ClickCell(view, 1, 4);
  Type(view, "0b1");
  EXPECT_EQ(m.strGPISearchValue[1], "0b1");

  // The context menus: the captured slaves; the registers of the row's slave.
  EXPECT_TRUE(MenuAt(view, 1, 1).isEmpty());  // slave 0 was never captured
  EXPECT_TRUE(MenuAt(view, 1, 0).contains("Slave 1"));
  Choose(view, "Slave 1");
  EXPECT_EQ(Row(view, 1)[0], "1");
  EXPECT_EQ(m.iGPISlave[1], 1);
  EXPECT_EQ(MenuAt(view, 1, 1), (QStringList{"Register 0x0040"}));
  Choose(view, "Register 0x0040");
  EXPECT_EQ(Row(view, 1)[1], "0x0040");
  EXPECT_EQ(m.iGPIReg[1], 0x40);
  EXPECT_EQ(view.State().iValReg, -1);
  EXPECT_EQ(view.State().LogicTraces->LogicTraces(150, 9), 0x5A);
  // Below the rows: no entry.
  EXPECT_TRUE(MenuAt(view, -1, 0).isEmpty());

  // Escape deselects; Backspace without a selection does nothing; Delete removes the selected one.
  list->setFocus();
  list->topLevelItem(0)->setSelected(true);
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_EQ(list->topLevelItemCount(), 2);
  list->topLevelItem(0)->setSelected(true);
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(m.strGPILabel, (std::vector<std::string>{"Copy"}));
  EXPECT_EQ(view.State().iNbrOfTraces, 9);
}

// The list shows some five rows; the rows below them and a row's height of empty list under the
// last one scroll into view, so a press at the foot of the Slv column always adds one more signal.
TEST_F(GpiSignalSearchTest, APressAtTheFootOfAFullListAddsASignalAndShowsIt) {
  GpiView& view = OpenAnalyser();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTreeWidget* list = List(view);
  QWidget* rows = list->viewport();
  for (int press = 1; press <= 12; ++press) {
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, QPoint(10, rows->height() - 3));
    ASSERT_EQ(list->topLevelItemCount(), 1 + press);
    QTreeWidgetItem* added = list->topLevelItem(press);
    EXPECT_EQ(added->text(3), QStringLiteral("Signal %1").arg(press));
    // The new row is in view, with empty list below it.
    const QRect shown = list->visualItemRect(added);
    EXPECT_GE(shown.top(), 0) << press;
    EXPECT_LE(shown.bottom() + shown.height(), rows->height()) << press;
  }
  EXPECT_EQ(WindowModule1().strGPILabel.size(), 13u);
  // Scrolled back to the top, the first rows are where they were; a press beside the Slv column at
  // the foot adds nothing.
  list->scrollToTop();
  EXPECT_EQ(list->itemAt(QPoint(10, 3)), list->topLevelItem(0));
  list->scrollToBottom();
  QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, QPoint(40, rows->height() - 3));
  EXPECT_EQ(list->topLevelItemCount(), 13);
}

// Click the Register cell, pick the register from the menu: the click opens the cell's editor, and a
// right click on that editor offers the captured registers of the row's slave.
TEST_F(GpiSignalSearchTest, ARightClickOnTheRegisterEditorOffersTheCapturedRegisters) {
  GpiView& view = OpenAnalyser();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  Module1Module& m = WindowModule1();
  m.iGPIReg[0] = 0x10;
  view.PopulateSignalList();
  ClickCell(view, 0, 1);
  QPointer<QLineEdit> editor = view.findChild<QLineEdit*>("SignalCellEditor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(RightClick(editor, editor->rect().center(), "Register 0x0040"), (QStringList{"Register 0x0040"}));
  ASSERT_FALSE(editor.isNull());
  EXPECT_EQ(editor->text(), "0x0040");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(m.iGPIReg[0], 0x40);
  EXPECT_EQ(Row(view, 0)[1], "0x0040");
  EXPECT_EQ(view.State().iValReg, -1);
  EXPECT_EQ(view.State().LogicTraces->LogicTraces(150, 8), 0x5A);
}

TEST_F(GpiSignalSearchTest, ARegisterChosenForAnOpenEditorWaitsForItsCommit) {
  GpiView& view = OpenAnalyser();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  Module1Module& m = WindowModule1();
  m.iGPIReg[0] = 0x10;
  view.PopulateSignalList();
  // The editor of the Register cell is open: the choice goes into it and waits for the commit.
  ClickCell(view, 0, 1);
  auto* editor = view.findChild<QLineEdit*>("SignalCellEditor");
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(MenuAt(view, 0, 1), (QStringList{"Register 0x0040"}));
  Choose(view, "Register 0x0040");
  EXPECT_EQ(editor->text(), "0x0040");
  EXPECT_EQ(view.State().iValReg, 0x40);
  EXPECT_EQ(m.iGPIReg[0], 0x40);
  // Abandoned: nothing is left waiting for the next commit of another cell.
  QTest::keyClick(editor, Qt::Key_Escape);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view.State().iValReg, -1);
  EXPECT_EQ(Row(view, 0)[1], "0x0040");
  ClickCell(view, 0, 1);
  Type(view, "0x22");
  EXPECT_EQ(m.iGPIReg[0], 0x22);
  EXPECT_EQ(Row(view, 0)[1], "0x0022");
}

TEST_F(GpiSignalSearchTest, DraggedRowsMoveInEveryTable) {
  GpiView& view = OpenAnalyser();
  Module1Module& m = WindowModule1();
  m.iGPISlave = {1, 2, 3};
  m.iGPIReg = {0x40, 0x41, 0x42};
  m.iGPIMask = {1, 2, 3};
  m.strGPILabel = {"A", "B", "C"};
  m.strGPISearchValue = {"a", "b", "c"};
  view.PopulateSignalList();
  QTreeWidget* list = List(view);
  list->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(view.ListboxSignal_DragReorderRows(2));
  EXPECT_EQ(m.strGPILabel, (std::vector<std::string>{"B", "C", "A"}));
  EXPECT_EQ(m.iGPIMask, (std::vector<int64_t>{2, 3, 1}));
  EXPECT_EQ(Row(view, 2), (QStringList{"1", "0x00000040", "0x01", "A", "a"}));
  EXPECT_EQ(view.State().iNbrOfTraces, 11);
  list->clearSelection();
  list->topLevelItem(2)->setSelected(true);
  view.ListboxSignal_DragReorderRows(0);
  EXPECT_EQ(m.strGPILabel, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(m.strGPISearchValue, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(GpiSignalSearchTest, ASearchShowsItsProgressAndStepsThroughItsHits) {
  GpiView& view = OpenAnalyser();
  // GPI line 2 high over frames 40 to 79, 120 to 159, ...: 25 runs.
  view.findChild<QLineEdit*>("T_GPISearchValue")->setText("0b1XX");
  EXPECT_EQ(WindowModule1().strGPISearchText, "0b1XX");
  auto* bar = view.findChild<QProgressBar*>("ProgressBarSearch");
  view.findChild<QPushButton*>("B_Search")->click();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), 1999 / 512);
  Search(view);
  EXPECT_FALSE(bar->isVisible());
  auto* label = view.findChild<QLabel*>("L_SearchID");
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), "Frame 40 (1/25)");
  EXPECT_EQ(view.State().iStartFrame, 40);
  view.findChild<QPushButton*>("B_SearchNext")->click();
  EXPECT_EQ(label->text(), "Frame 120 (2/25)");
  EXPECT_EQ(view.State().iStartFrame, 120);
  for (int i = 0; i < 2; ++i) view.findChild<QPushButton*>("B_SearchPrev")->click();
  EXPECT_EQ(label->text(), "Frame 40 (1/25)");

  // Every matching frame; then a pattern nothing meets hides the readouts and leaves the view.
  view.findChild<QCheckBox*>("CB_Transition")->setChecked(false);
  Search(view);
  EXPECT_EQ(view.State().iGPISearchResults.size(), 25u * 40u);
  view.findChild<QLineEdit*>("T_GPISearchValue")->setText("300");
  Search(view);
  EXPECT_TRUE(view.State().iGPISearchResults.empty());
  EXPECT_FALSE(label->isVisible());
  EXPECT_FALSE(view.findChild<QPushButton*>("B_SearchNext")->isVisible());
  EXPECT_EQ(view.State().iStartFrame, 40);

  // A signal added since the last rebuild gets its trace before the search reads it.
  QTreeWidget* list = List(view);
  const int below = list->visualItemRect(list->topLevelItem(0)).bottom() + 10;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, below));
  WindowModule1().strGPISearchValue[1] = "0";
  view.findChild<QLineEdit*>("T_GPISearchValue")->setText("");
  EXPECT_EQ(view.State().iNbrOfTraces, 9);
  Search(view);
  EXPECT_EQ(view.State().iNbrOfTraces, 10);
  EXPECT_EQ(view.State().iGPISearchResults.size(), 2000u);
}

// The worker has ended and its hits wait in the pump's queue, not yet handed over: a tick of Timer1
// in that gap still counts the search as running, and the ticks after the hand-over show its hits.
TEST_F(GpiSignalSearchTest, ATickBetweenTheSearchsEndAndTheHandOverOfItsHitsWaitsForThem) {
  GpiView& view = OpenAnalyser();
  view.findChild<QLineEdit*>("T_GPISearchValue")->setText("0b1XX");
  auto* bar = view.findChild<QProgressBar*>("ProgressBarSearch");
  view.findChild<QPushButton*>("B_Search")->click();
  view.ThreadSearch().GetTask().Join();
  ASSERT_FALSE(view.ThreadSearch().GetTask().IsRunning());
  ASSERT_FALSE(view.ThreadSearch().IsArmed());
  view.Timer1_Action();
  EXPECT_TRUE(view.SearchRunning());
  EXPECT_TRUE(view.Timer1().isActive());
  EXPECT_TRUE(bar->isVisible());
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (view.Timer1().isActive() && std::chrono::steady_clock::now() < giveUp)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(view.SearchRunning());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(view.State().iGPISearchResults.size(), 25u);
  EXPECT_EQ(view.findChild<QLabel*>("L_SearchID")->text(), "Frame 40 (1/25)");
  EXPECT_EQ(view.State().iStartFrame, 40);
}

// A capture of `count` frames whose records are bare headers in memory.
std::shared_ptr<ZelCapture> LongCapture(uint64_t count) {
  auto capture = std::make_shared<ZelCapture>();
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * zel::kHeaderSize, 0);
  for (uint64_t k = 0; k < count; ++k) {
    uint8_t* h = bytes.data() + k * zel::kHeaderSize;
    h[zel::kRecordType] = zel::kFrameRecord;
    h[zel::kFrameKind] = zel::kFrameToKeep;
    h[zel::kColumns] = 2;
    h[zel::kRows] = 48;
    h[zel::kGPI] = static_cast<uint8_t>(k / 3);
  }
  capture->Frames.AttachFile(MappedFile::FromBytes(std::move(bytes)));
  FrameRecord record;
  for (uint64_t k = 0; k < count; ++k) {
    record.Offset = k * zel::kHeaderSize;
    capture->Frames.Append(record);
  }
  capture->Frames.Publish(count);
  return capture;
}

TEST_F(GpiSignalSearchTest, ClosingTheWindowDuringALongSearchEndsIt) {
  Window1& window = Open();
  Session& session = window.GetSession();
  session.Module1.strGPISearchText = "0b1X1X1X1";
  bool closed = false;
  auto* view = new GpiView(session, LongCapture(4000000), [&closed] { closed = true; });
  view->findChild<QPushButton*>("B_Search")->click();
  EXPECT_TRUE(view->SearchRunning());
  // A second press while it runs starts nothing new.
  view->findChild<QPushButton*>("B_Search")->click();
  view->close();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(view->ThreadSearch().GetTask().IsRunning());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FindGpiView(), nullptr);
}

}  // namespace
}  // namespace corvalis
