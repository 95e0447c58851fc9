// The context menu, the search strip and the two exports of the capture parser's command lists,
// offscreen, over a small capture whose analysis marks are set by hand.
// The test captures come first: their writer names a variable as Qt names a keyword macro.
#include "../../core/capture/command_walk_support.h"
// (keep this order)
#include "gui/capture/command_list_actions.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "core/capture/command_list_export.h"
#include "core/capture/command_list_rows.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using test_walk::Ping;
using test_walk::Read;
using test_walk::Write;

// Answers the save dialog with a chosen path and records what it was asked and told.
class ExportDialogs : public UserDialogs {
 public:
  QString answer;
  std::vector<QStringList> saveRequests;  // type, extensions, proposed name
  std::vector<QString> messages;
  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  SaveChoice AskSaveChanges(QWidget*, const QString&) override { return SaveChoice::Cancel; }
  QString GetSaveFileName(QWidget*, const QString& type, const QString& extensions,
                          const QString& proposed) override {
    saveRequests.push_back({type, extensions, proposed});
    return answer;
  }
};

const QString kFailure = QStringLiteral(
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.");

class CommandListActionsTest : public ::testing::Test {
 protected:
  // Frame 0 plain, 1 with bits 1 and 3, 2 with bits 0 and 9 (two entries of its own), 3 marked
  // without bits 0..9, 4 a WRITE, 5 a READ.
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    InitSharedState(session_);
    window_ = std::make_unique<ZelParser>(session_, home_.path().toStdString(), &dialogs_);
    actions_ = window_->findChild<CommandListActions*>(QStringLiteral("CommandListActions"));
    ASSERT_NE(actions_, nullptr);

    std::shared_ptr<ZelCapture> capture = test_walk::Loaded(test_walk::Frames(
        {Ping(), Ping(), Ping(), Ping(), Write(1, 0x48, 0x12), Read(10, 0x40, 0)}));
    FrameStore& frames = capture->Frames;
    const auto mark = [&frames](size_t frame, uint16_t code) {
      frames.SetCommentCode(frame, code);
      frames.SetError(frame, 1);
    };
    mark(1, 0b1010);
    mark(2, 0b1000000001);
    mark(3, 0b10000000000);
    capture->iErrorFrameID = {2, 0, 2};
    capture->strError = {"Misplaced SSP event for Slave 3", "Misplaced SSP event for Slave 1",
                         "Misplaced SSP event for Slave 7"};
    capture->iErrorID = {1, 2, 3};
    capture->SourceFile = "/captures/bus, run 1.zel";
    window_->Capture() = capture;
    // The lists here show only what the test puts in them: no load-progress timer.
    window_->Timer1().stop();
    window_->State().iFilteredID = {0, 1, 2, 3, 4, 5};

    // The lists show what the test puts in them, whatever model their own controller gives them.
    for (const char* name : {"ListboxFull", "ListboxFiltered"}) {
      QTableView* list = window_->control<QTableView>(QString::fromUtf8(name));
      ASSERT_NE(list, nullptr);
      auto* model = new QStandardItemModel(0, 9, list);
      model->setHorizontalHeaderLabels(CommandListHeadings());
      list->setModel(model);
      ApplyColumnWidths(list);
    }
    ShowRows("ListboxFull", {0, 1, 2, 3, 4, 5, -1});  // and a blank row
    ShowRows("ListboxFiltered", {0, 1, 2, 3, 4, 5});
    // The filtered list records what it is asked to show, then shows it.
    window_->Hooks().ShowFiltered = [this](const std::vector<uint32_t>& frames) {
      shown_.push_back(frames);
      ShowRows("ListboxFiltered", std::vector<int64_t>(frames.begin(), frames.end()));
    };
    // The rows the filtered export writes are read from these rows, not from the replaced model.
    window_->Hooks().FilteredRows = nullptr;
    window_->resize(1034, 830);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Rows of a list with the texts of the command lists; frame -1 gives a blank row.
  void ShowRows(const char* name, const std::vector<int64_t>& frames) {
    auto* model = qobject_cast<QStandardItemModel*>(List(name)->model());
    model->setRowCount(0);
    const CaptureView view = HandedOver(*window_->Capture());
    for (int64_t frame : frames) {
      const CommandListRow row = frame < 0 ? CommandListRow{} : CommandListRowOf(view, static_cast<uint64_t>(frame));
      QList<QStandardItem*> cells;
      for (const std::string& text : row) cells << new QStandardItem(QString::fromStdString(text));
      model->appendRow(cells);
    }
  }
  QTableView* List(const char* name) { return window_->control<QTableView>(QString::fromUtf8(name)); }

  // The items of the menu that a right-click on cell (row, column) of a list shows.
  QStringList RightClick(const char* name, int row, int column) {
    QTableView* list = List(name);
    const QPoint at = list->visualRect(list->model()->index(row, column)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    QStringList items;
    if (QMenu* menu = actions_->LastMenu()) {
      for (QAction* action : menu->actions()) items << action->text();
    }
    return items;
  }

  // Waits for a worker and applies what it reported.
  void Settle(Task& task) {
    task.Join();
    task.Poll();
  }
  void Search(const QString& text) {
    window_->control<QLineEdit>(QStringLiteral("T_Search"))->setText(text);
    window_->control<QPushButton>(QStringLiteral("B_Filter"))->click();
    Settle(actions_->SearchTask());
  }
  QAction* Item(const char* name) { return FindMenuItem(window_->MenuBar4(), QString::fromUtf8(name)); }

  QTemporaryDir home_;
  Session session_;
  ExportDialogs dialogs_;
  std::unique_ptr<ZelParser> window_;
  CommandListActions* actions_ = nullptr;
  std::vector<std::vector<uint32_t>> shown_;
};

// ---- Context menu ----

TEST_F(CommandListActionsTest, MenuItemsFollowTheColumnUnderThePointer) {
  const QString gpi = QStringLiteral("Show in GPI logic analyzer");
  struct Case {
    int row;
    int column;
    QStringList items;
  };
  const std::vector<Case> cases = {
      {0, 1, {gpi}},
      {6, 1, {gpi}},  // the blank row
      {1, 2, {"Wrong computed Parity bit", "Wrong computed Static sync value"}},
      {2, 2, {"Wrong Parity bit", "Misplaced SSP event for Slave 3", "Misplaced SSP event for Slave 7"}},
      {3, 2, {}},  // "Err" without any of bits 0..9
      {0, 2, {}},  // an empty Err cell
      {6, 2, {}},
  };
  for (const char* list : {"ListboxFull", "ListboxFiltered"}) {
    for (const Case& c : cases) {
      if (c.row >= List(list)->model()->rowCount()) continue;
      EXPECT_EQ(RightClick(list, c.row, c.column).join('|'), c.items.join('|')) << list << " row " << c.row << " column " << c.column;
    }
    for (int column : {0, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(RightClick(list, 1, column).join('|'), "") << column;
  }
}

TEST_F(CommandListActionsTest, OnlyTheGpiItemActs) {
  std::vector<uint32_t> opened;
  window_->Hooks().ShowGpiAnalyzerAt = [&opened](uint32_t frame) { opened.push_back(frame); };
  window_->State().iFrameID = 4;

  ASSERT_EQ(RightClick("ListboxFiltered", 2, 2).size(), 3);
  for (QAction* action : actions_->LastMenu()->actions()) action->trigger();
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(window_->State().flgShowGPI, 0);

  // The analyser opens at the frame of the frame view, not at the row under the pointer.
  ASSERT_EQ(RightClick("ListboxFull", 1, 1).size(), 1);
  actions_->LastMenu()->actions().front()->trigger();
  EXPECT_EQ(opened, std::vector<uint32_t>{4});
  EXPECT_EQ(window_->State().flgShowGPI, 1);
}

// ---- Search strip ----

TEST_F(CommandListActionsTest, SearchShowsItsHitsAndAnEmptyFieldTheFilteredList) {
  Search(QStringLiteral("ping"));
  EXPECT_EQ(window_->State().iSearchResults, (std::vector<uint32_t>{0, 1, 2, 3}));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_.back(), window_->State().iSearchResults);
  EXPECT_EQ(List("ListboxFiltered")->model()->rowCount(), 4);

  // Return in the field does what the button does.
  auto* field = window_->control<QLineEdit>(QStringLiteral("T_Search"));
  field->setText(QStringLiteral("err"));
  QTest::keyClick(field, Qt::Key_Return);
  Settle(actions_->SearchTask());
  EXPECT_EQ(shown_.back(), (std::vector<uint32_t>{1, 2, 3}));

  // An exactly empty field: the whole filtered list, at once; the last hits stay.
  Search(QString());
  EXPECT_EQ(shown_.back(), window_->State().iFilteredID);
  EXPECT_EQ(window_->State().iSearchResults, (std::vector<uint32_t>{1, 2, 3}));

  // Blanks only: every candidate. A word found nowhere: nothing.
  Search(QStringLiteral("   "));
  EXPECT_EQ(shown_.back(), window_->State().iFilteredID);
  Search(QStringLiteral("PING READ"));
  EXPECT_TRUE(shown_.back().empty());
  EXPECT_EQ(List("ListboxFiltered")->model()->rowCount(), 0);
  EXPECT_FALSE(window_->control<QProgressBar>(QStringLiteral("ProgressBarImport"))->isVisible());
}

TEST_F(CommandListActionsTest, ANewSearchSupersedesARunningOne) {
  auto* field = window_->control<QLineEdit>(QStringLiteral("T_Search"));
  auto* button = window_->control<QPushButton>(QStringLiteral("B_Filter"));
  field->setText(QStringLiteral("WRITE"));
  button->click();
  field->setText(QStringLiteral("READ"));
  button->click();
  Settle(actions_->SearchTask());
  // Whether the first search was stopped or had finished, only the second one is applied.
  EXPECT_EQ(shown_, std::vector<std::vector<uint32_t>>{{5}});
  EXPECT_EQ(window_->State().iSearchResults, std::vector<uint32_t>{5});

  // An empty field drops a search still running.
  field->setText(QStringLiteral("PING"));
  button->click();
  field->clear();
  button->click();
  Settle(actions_->SearchTask());
  EXPECT_EQ(shown_.back(), window_->State().iFilteredID);
}

TEST_F(CommandListActionsTest, DuringALoadOnlyTheFilteredListIsSearched) {
  // A load in progress: its worker writes the capture, so the error and alert lists wait.
  Task& load = window_->TaskLoadZel().GetTask();
  load.OnRun = [](std::stop_token stop) { Task::Sleep(stop, std::chrono::hours(1)); };
  ASSERT_TRUE(load.Run());
  Search(QStringLiteral("ERR"));
  EXPECT_TRUE(shown_.back().empty());
  Search(QStringLiteral("PING"));
  EXPECT_EQ(shown_.back(), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(RightClick("ListboxFiltered", 1, 2).join('|'), "");  // errors are not known yet
  load.Kill();
  load.Join();
  Search(QStringLiteral("ERR"));
  EXPECT_EQ(shown_.back(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(CommandListActionsTest, HitsOfACaptureReplacedMeanwhileAreDropped) {
  window_->control<QLineEdit>(QStringLiteral("T_Search"))->setText(QStringLiteral("PING"));
  window_->control<QPushButton>(QStringLiteral("B_Filter"))->click();
  StartLoad(window_->State(), std::make_shared<ZelCapture>());
  Settle(actions_->SearchTask());
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(window_->State().iSearchResults.empty());
}

// ---- Exports ----

std::string FileText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll().toStdString();
}

TEST_F(CommandListActionsTest, DuringALoadSearchAndExportReadTheListedCapture) {
  // The lists show the capture being loaded (two READs, then a PING marked in error); the window's
  // capture is still the previous one until the hand-over.
  std::shared_ptr<ZelCapture> loading =
      test_walk::Loaded(test_walk::Frames({Read(10, 0x40, 0), Read(10, 0x41, 0), Ping()}));
  loading->Frames.SetCommentCode(2, 0b1010);
  loading->Frames.SetError(2, 1);
  loading->iErrorID = {2};
  loading->SourceFile = "/captures/loading.zel";
  window_->Hooks().ListedCapture = [loading] { return loading; };
  window_->State().iFilteredID = {0, 1, 2};
  Task& load = window_->TaskLoadZel().GetTask();
  load.OnRun = [](std::stop_token stop) { Task::Sleep(stop, std::chrono::hours(1)); };
  ASSERT_TRUE(load.Run());

  Search(QStringLiteral("READ"));
  EXPECT_EQ(shown_.back(), (std::vector<uint32_t>{0, 1}));
  Search(QStringLiteral("ERR"));  // no analysis while loading
  EXPECT_TRUE(shown_.back().empty());

  // The full export writes the complete frames of the listed capture, without their marks.
  QTemporaryDir folder;
  dialogs_.answer = folder.filePath("FullCommandList.csv");
  Item("FileSaveFullListasCSV")->trigger();
  Settle(actions_->ExportTask());
  const CaptureView view = WhileLoading(*loading);
  ASSERT_EQ(view.FrameCount, 3u);
  std::string expected = std::string(kCommandListExportLine1) + "/captures/loading.zel\r\n" +
                         kCommandListExportLine2 + "\r\n";
  for (uint32_t frame = 0; frame < 3; ++frame) expected += CommandListExportLine(view, frame, ExportKind::kFull) + "\r\n";
  EXPECT_EQ(FileText(dialogs_.answer), expected);
  EXPECT_EQ(expected.find(",E,"), std::string::npos);

  // The task ended but the capture not yet handed over: still no analysis. Handed over: the marks.
  load.Kill();
  load.Join();
  Search(QStringLiteral("ERR"));
  EXPECT_TRUE(shown_.back().empty());
  window_->Capture() = loading;
  Search(QStringLiteral("ERR"));
  EXPECT_EQ(shown_.back(), (std::vector<uint32_t>{2}));
}

TEST_F(CommandListActionsTest, BothExportsWriteTheChosenFile) {
  QTemporaryDir folder;
  const CaptureView view = HandedOver(*window_->Capture());
  const std::string head = std::string(kCommandListExportLine1) + "/captures/bus, run 1.zel\r\n" +
                           kCommandListExportLine2 + "\r\n";
  struct Case {
    const char* item;
    const char* proposed;
    ExportKind kind;
    std::vector<uint32_t> frames;
  };
  ShowRows("ListboxFiltered", {4, 2, 5});
  for (const Case& c : {Case{"FileSaveFilteredListasCSV", "FilteredCommandList.csv", ExportKind::kFiltered, {4, 2, 5}},
                        Case{"FileSaveFullListasCSV", "FullCommandList.csv", ExportKind::kFull, {0, 1, 2, 3, 4, 5}}}) {
    dialogs_.saveRequests.clear();
    dialogs_.answer = folder.filePath(QString::fromUtf8(c.proposed));
    Item(c.item)->trigger();
    EXPECT_TRUE(actions_->ExportRunning());
    Settle(actions_->ExportTask());
    EXPECT_FALSE(actions_->ExportRunning());
    ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs_.saveRequests[0],
              (QStringList{"Command List", "csv;txt", QString::fromUtf8(c.proposed)}));
    std::string expected = head;
    for (uint32_t frame : c.frames) expected += CommandListExportLine(view, frame, c.kind) + "\r\n";
    EXPECT_EQ(FileText(dialogs_.answer), expected) << c.item;
  }
  EXPECT_TRUE(dialogs_.messages.empty());
  // The filtered export marks errors as the list does, the full one with "E".
  EXPECT_NE(FileText(folder.filePath("FilteredCommandList.csv")).find("0x00,Err,"), std::string::npos);
  EXPECT_NE(FileText(folder.filePath("FullCommandList.csv")).find("0x00,E,"), std::string::npos);
}

TEST_F(CommandListActionsTest, AFailedExportShowsTheMessageAndACancelledDialogWritesNothing) {
  QTemporaryDir folder;
  dialogs_.answer = QString();
  Item("FileSaveFullListasCSV")->trigger();
  EXPECT_FALSE(actions_->ExportRunning());
  EXPECT_TRUE(dialogs_.messages.empty());

  dialogs_.answer = folder.filePath("no such folder/FullCommandList.csv");
  Item("FileSaveFullListasCSV")->trigger();
  Settle(actions_->ExportTask());
  EXPECT_EQ(dialogs_.messages, std::vector<QString>{kFailure});
  EXPECT_TRUE(Item("FileSaveFullListasCSV")->isEnabled());

  // A filtered row that names no frame: the export fails and leaves no file.
  auto* model = qobject_cast<QStandardItemModel*>(List("ListboxFiltered")->model());
  model->appendRow(new QStandardItem(QStringLiteral("12x")));
  dialogs_.answer = folder.filePath("FilteredCommandList.csv");
  Item("FileSaveFilteredListasCSV")->trigger();
  Settle(actions_->ExportTask());
  EXPECT_EQ(dialogs_.messages, (std::vector<QString>{kFailure, kFailure}));
  EXPECT_FALSE(QFile::exists(dialogs_.answer));
}

TEST_F(CommandListActionsTest, CommandsWaitWhileAnExportRuns) {
  QTemporaryDir folder;
  dialogs_.answer = folder.filePath("FullCommandList.csv");
  Item("FileSaveFullListasCSV")->trigger();
  // The File menu enables its items before it shows; the two exports stay disabled.
  emit FindMenu(window_->MenuBar4(), QStringLiteral("FileMenu"))->aboutToShow();
  EXPECT_FALSE(Item("FileSaveFullListasCSV")->isEnabled());
  EXPECT_FALSE(Item("FileSaveFilteredListasCSV")->isEnabled());
  EXPECT_TRUE(Item("FileOpenZELCapture")->isEnabled());
  // A second request (through the command itself) is ignored: no dialog.
  window_->RunMenuCommand(QStringLiteral("FileSaveFilteredListasCSV"));
  EXPECT_EQ(dialogs_.saveRequests.size(), 1u);
  Settle(actions_->ExportTask());
  EXPECT_TRUE(Item("FileSaveFullListasCSV")->isEnabled());
  EXPECT_TRUE(Item("FileSaveFilteredListasCSV")->isEnabled());
}

TEST_F(CommandListActionsTest, AnExportStoppedByTheClosingReportsNothing) {
  QTemporaryDir folder;
  dialogs_.answer = folder.filePath("no such folder/FullCommandList.csv");
  Item("FileSaveFullListasCSV")->trigger();
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  window_->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs_.messages.empty());
}

// Draws docs/capture-command-menu.png: the filtered list after a search, with the menu of a marked
// Err cell open. Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*CommandMenuScreenshot*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
TEST_F(CommandListActionsTest, DISABLED_CommandMenuScreenshot) {
  Search(QStringLiteral("PING"));
  RightClick("ListboxFiltered", 2, 2);
  QMenu* menu = actions_->LastMenu();
  ASSERT_NE(menu, nullptr);
  QCoreApplication::processEvents();
  QImage picture = window_->grab().toImage();
  QPainter painter(&picture);
  painter.drawPixmap(window_->mapFromGlobal(menu->pos()), menu->grab());
  painter.end();
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  const QDir docs(named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named);
  ASSERT_TRUE(picture.save(docs.filePath("capture-command-menu.png")));
}

}  // namespace
}  // namespace corvalis
