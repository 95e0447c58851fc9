// The "Registers" page on a capture built by hand: slave selector, end-frame field, the register
// list model and its sort, the access-history popup and its jumps, the mismatch browser.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <memory>
#include <string>
#include <vector>

#include "../../core/capture/register_tab_support.h"
#include "gui/capture/parser_layout.h"
#include "gui/layout/tab_panel.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using test_regtab::AddDevice;
using test_regtab::AddFrames;
using test_regtab::AddRegister;

class RegistersPageTest : public ParserWindowTest {
 protected:
  // 100 frames; slave 5 (seen first) with one register, slave 2 with four registers at addresses
  // that sort differently as text and as numbers.
  std::shared_ptr<ZelCapture> MakeCapture() {
    auto capture = std::make_shared<ZelCapture>();
    AddFrames(*capture, 100);
    AddRegister(AddDevice(*capture, 5, {0, 0, 0, 0, 0, 5}), 0x40).AddCWWrite(0x77, 3);
    Device& two = AddDevice(*capture, 2, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    ZELRegister& a = AddRegister(two, 0x1001);  // #0
    a.AddCWWrite(0x50, 12);
    a.AddCWWrite(0x51, 60);
    a.AddCWRead(0x52, 12);  // differs from the write at frame 12
    AddRegister(two, 0x10000).AddCWWrite(0x0A, 7);  // #1
    ZELRegister& c = AddRegister(two, 0x1000);      // #2
    c.AddCWWrite(0x10, 5);
    c.AddCWRead(0x11, 6);
    c.AddBRARead(0x07, 40, 0x0201);  // stream 1, block 3
    ZELRegister& d = AddRegister(two, 0x0005);  // #3
    d.AddCWWrite(0x20, 5);
    d.AddCWRead(0x21, 6);
    return capture;
  }

  ZelParser& Loaded() {
    ZelParser& window = Open();
    window.Capture() = MakeCapture();
    window.RefreshAfterLoad();
    return window;
  }

  // The shown rows of the register list, cell texts joined by "|".
  std::vector<std::string> Rows() {
    QAbstractItemModel* model = Find<QTableView>("ListboxRegister")->model();
    std::vector<std::string> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
      rows.push_back(cells.join('|').toStdString());
    }
    return rows;
  }

  std::string SelectedIndexText() {
    auto* list = Find<QTableView>("ListboxRegister");
    const QModelIndexList rows = list->selectionModel()->selectedRows(0);
    return rows.size() == 1 ? rows[0].data().toString().toStdString() : std::string("none");
  }

  void TypeEndFrame(const QString& text, bool confirm) {
    auto* field = Find<QLineEdit>("T_RegEnd");
    field->setText(text);
    if (confirm) emit field->returnPressed();
  }
};

TEST_F(RegistersPageTest, SelectorEndFrameAndList) {
  ZelParser& window = Loaded();
  auto* selector = Find<QComboBox>("PopDeviceAddress");
  ASSERT_EQ(selector->count(), 2);
  EXPECT_EQ(selector->itemText(0), "Slave 2 : Ea=0x001122334455");
  EXPECT_EQ(selector->itemText(1), "Slave 5 : Ea=0x000000000005");
  EXPECT_EQ(selector->currentIndex(), 0);
  EXPECT_EQ(window.State().iRegSlaveID, 1);
  EXPECT_EQ(Find<QLineEdit>("T_RegEnd")->text(), "99");
  EXPECT_TRUE(Find<QComboBox>("PopRegisterMismatch")->isEnabled());

  auto* proxy = qobject_cast<QSortFilterProxyModel*>(Find<QTableView>("ListboxRegister")->model());
  ASSERT_NE(proxy, nullptr);
  QAbstractItemModelTester sourceTester(proxy->sourceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester proxyTester(proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"000000|0x1001|0x51|0x52||", "000001|0x10000|0x0A|||",
                                              "000002|0x1000|0x10|0x11||0x07", "000003|0x0005|0x20|0x21||"}));

  // End frames: in range as typed, past the end the last frame, below 0 frame 0, empty the last.
  Device& two = *window.Capture()->CapturedDevices[1];
  struct Case {
    QString typed;
    QString shown;
    uint32_t stored;
  };
  for (const Case& c : {Case{"7", "7", 7}, Case{"250", "99", 99}, Case{"-3", "0", 0}, Case{"", "99", 99}}) {
    two.flgRegCWDone = 1;
    TypeEndFrame(c.typed, true);
    EXPECT_EQ(Find<QLineEdit>("T_RegEnd")->text(), c.shown) << c.typed.toStdString();
    EXPECT_EQ(two.iRegEndFrame, c.stored) << c.typed.toStdString();
    EXPECT_EQ(two.flgRegCWDone, 0);
  }
  TypeEndFrame("12", true);
  EXPECT_EQ(two.iRegEndFrame, 12u);
  EXPECT_EQ(Rows()[0], "000000|0x1001|0x50|0x52||");  // the write in frame 12 counts, the one in 60 not
  // Typed without Return: stored at once, the list as it was.
  TypeEndFrame("4", false);
  EXPECT_EQ(two.iRegEndFrame, 4u);
  EXPECT_EQ(Rows()[0], "000000|0x1001|0x50|0x52||");

  // Each slave keeps its end frame; 0 confirmed comes back as the last frame.
  TypeEndFrame("0", true);
  emit selector->activated(1);
  EXPECT_EQ(Find<QLineEdit>("T_RegEnd")->text(), "99");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"000000|0x0040|0x77|||"}));
  TypeEndFrame("10", true);
  emit selector->activated(0);
  EXPECT_EQ(Find<QLineEdit>("T_RegEnd")->text(), "99");
  emit selector->activated(1);
  EXPECT_EQ(Find<QLineEdit>("T_RegEnd")->text(), "10");
}

TEST_F(RegistersPageTest, SortsByIndexAndAddressTextOnly) {
  Loaded();
  QHeaderView* header = Find<QTableView>("ListboxRegister")->horizontalHeader();
  const auto addresses = [this] {
    std::vector<std::string> texts;
    for (const std::string& row : Rows()) texts.push_back(row.substr(7, row.find('|', 7) - 7));
    return texts;
  };
  emit header->sectionClicked(3);  // "CW Rd": no sort
  EXPECT_EQ(addresses(), (std::vector<std::string>{"0x1001", "0x10000", "0x1000", "0x0005"}));
  emit header->sectionClicked(1);
  EXPECT_EQ(addresses(), (std::vector<std::string>{"0x0005", "0x1000", "0x10000", "0x1001"}));
  emit header->sectionClicked(1);
  EXPECT_EQ(addresses(), (std::vector<std::string>{"0x1001", "0x10000", "0x1000", "0x0005"}));
  emit header->sectionClicked(0);
  EXPECT_EQ(Rows().front().substr(0, 6), "000000");
  // A refresh lists in register order again.
  emit header->sectionClicked(1);
  emit Find<QLineEdit>("T_RegEnd")->returnPressed();
  EXPECT_EQ(addresses(), (std::vector<std::string>{"0x1001", "0x10000", "0x1000", "0x0005"}));
}

TEST_F(RegistersPageTest, HistoryPopupAndJumps) {
  ZelParser& window = Loaded();
  std::vector<std::string> calls;
  ZelParserHooks& hooks = window.Hooks();
  hooks.ShowFull = [&] { calls.push_back("ShowFull " + std::to_string(window.State().iFullFrameIndex)); };
  hooks.ShowFrame = [&](uint32_t frame) { calls.push_back("ShowFrame " + std::to_string(frame)); };
  hooks.ShowBraBlock = [&](int64_t slave, int64_t stream, int64_t block) {
    calls.push_back("Bra " + std::to_string(slave) + " " + std::to_string(stream) + " " + std::to_string(block));
    return true;
  };
  // The filtered list holds frames 3, 12 and 40; row 0 is selected already.
  auto* filtered = Find<QTableView>("ListboxFiltered");
  auto* frames = new QStandardItemModel(0, 1, filtered);
  for (const char* f : {"3", "12", "40"}) frames->appendRow(new QStandardItem(QString::fromUtf8(f)));
  filtered->setModel(frames);
  filtered->selectRow(0);

  auto* list = Find<QTableView>("ListboxRegister");
  emit list->horizontalHeader()->sectionClicked(1);  // sorted: the history follows the row, not the position
  Find<TabPanel>("TabPanelAnalyzer")->SetCurrentPage(kPageRegisters);
  window.show();
  QApplication::processEvents();
  const auto open = [&](int row, int column) -> QListView* {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a chosen popup is gone
    const QRect cell = list->visualRect(list->model()->index(row, column));
    emit list->customContextMenuRequested(cell.center());
    return window.findChild<QListView*>("ListboxRegisterHistory");
  };
  const auto texts = [](QListView* view) {
    std::vector<std::string> rows;
    for (int r = 0; r < view->model()->rowCount(); ++r)
      rows.push_back(view->model()->index(r, 0).data().toString().toStdString());
    return rows;
  };

  EXPECT_EQ(open(3, 0), nullptr);  // "#" and "Address" have no history
  EXPECT_EQ(open(3, 1), nullptr);

  QListView* history = open(3, 2);  // row 3 after the sort is register #0, 0x1001
  ASSERT_NE(history, nullptr);
  QAbstractItemModelTester tester(history->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(texts(history), (std::vector<std::string>{"Number of access : 2", "-",
                                                      "0x50 was written in frame 12",
                                                      "0x51 was written in frame 60"}));
  EXPECT_FALSE(history->model()->flags(history->model()->index(1, 0)) & Qt::ItemIsEnabled);
  emit history->clicked(history->model()->index(0, 0));  // the count row: nothing moves
  EXPECT_TRUE(calls.empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.findChild<QListView*>("ListboxRegisterHistory"), nullptr);  // chosen: closed

  history = open(3, 2);
  ASSERT_NE(history, nullptr);
  emit history->clicked(history->model()->index(2, 0));  // frame 12
  // The full list from frame 12 (also through ScrollBarFull's own handling, when it has one), then
  // the frame view.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "ShowFull 12");
  EXPECT_EQ(calls.back(), "ShowFrame 12");
  EXPECT_EQ(window.State().iFullFrameIndex, 12);
  EXPECT_EQ(window.State().iFrameID, 12u);
  EXPECT_EQ(window.State().iFullSelected, 12);
  EXPECT_EQ(filtered->selectionModel()->selectedRows().size(), 2);
  EXPECT_TRUE(filtered->selectionModel()->isRowSelected(1));

  // A frame the filtered list lacks leaves it as it was.
  calls.clear();
  history = open(3, 2);
  emit history->clicked(history->model()->index(3, 0));  // frame 60
  EXPECT_EQ(window.State().iFrameID, 60u);
  EXPECT_EQ(filtered->selectionModel()->selectedRows().size(), 2);

  // A BRA read: stream 1, block 3 of slave 2 (index 1).
  calls.clear();
  history = open(1, 5);  // row 1 after the sort is register #2, 0x1000
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(texts(history)[2], "0x07 was read in frame 40 (stream 1, BRA block 3)");
  emit history->activated(history->model()->index(2, 0));
  EXPECT_EQ(calls, (std::vector<std::string>{"Bra 1 1 3"}));
  EXPECT_EQ(window.State().iFrameID, 40u);
  EXPECT_EQ(Find<TabPanel>("TabPanelAnalyzer")->CurrentPage(), kPageRegisters);  // no tab switched
}

TEST_F(RegistersPageTest, ALongHistoryOpensWithinTheScreenAndScrolls) {
  ZelParser& window = Open();
  auto capture = MakeCapture();
  // Register 0x1001 of slave 2 gets far more writes than any screen holds rows.
  ZELRegister& busy = *capture->CapturedDevices[1]->CapturedRegisters[0];
  for (uint32_t k = 0; k < 600; ++k) busy.AddCWWrite(static_cast<uint8_t>(k), k % 100);
  window.Capture() = capture;
  window.RefreshAfterLoad();
  Find<TabPanel>("TabPanelAnalyzer")->SetCurrentPage(kPageRegisters);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* list = Find<QTableView>("ListboxRegister");
  const QRect area = window.screen()->availableGeometry();

  // The pointer near each corner of the screen and in its middle.
  const QPoint corners[] = {area.bottomRight() - QPoint(20, 20), area.topLeft() + QPoint(5, 5),
                            QPoint(area.left() + 5, area.bottom() - 5), area.center()};
  for (const QPoint& pointer : corners) {
    // The window moved so that the cell of register 0x1001's "CW Wr" lies under the pointer.
    const QRect cell = list->visualRect(list->model()->index(0, 2));
    window.move(window.pos() + pointer - list->viewport()->mapToGlobal(cell.center()));
    QApplication::processEvents();
    // (The platform may keep a window frame around it: the cell lies within a few pixels.)
    const QPoint at = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(0, 2)).center());
    ASSERT_LE((at - pointer).manhattanLength(), 8);
    emit list->customContextMenuRequested(list->visualRect(list->model()->index(0, 2)).center());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the popup before is gone
    auto* popup = window.findChild<QFrame*>("RegisterHistoryPopup");
    auto* history = window.findChild<QListView*>("ListboxRegisterHistory");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->model()->rowCount(), 604);
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(popup->geometry()))
        << popup->x() << "," << popup->y() << " " << popup->width() << "x" << popup->height() << " in "
        << area.width() << "x" << area.height();
    EXPECT_EQ(popup->height(), area.height());  // as tall as the screen allows
    EXPECT_GT(history->verticalScrollBar()->maximum(), 0);  // and the rest scrolls
    popup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A short history opens at the pointer, as tall as its rows.
  const QPoint pointer = area.center();
  const QRect cell = list->visualRect(list->model()->index(1, 2));
  window.move(window.pos() + pointer - list->viewport()->mapToGlobal(cell.center()));
  QApplication::processEvents();
  emit list->customContextMenuRequested(list->visualRect(list->model()->index(1, 2)).center());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* popup = window.findChild<QFrame*>("RegisterHistoryPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_LE((popup->pos() - pointer).manhattanLength(), 8);
  EXPECT_LT(popup->height(), area.height() / 2);
  EXPECT_EQ(window.findChild<QListView*>("ListboxRegisterHistory")->verticalScrollBar()->maximum(), 0);
}

TEST_F(RegistersPageTest, MismatchBrowserSelectsRowsWhateverTheSort) {
  Loaded();
  auto* mode = Find<QComboBox>("PopRegisterMismatch");
  auto* bar = Find<QScrollBar>("ScrollBarRegError");
  auto* label = Find<QLabel>("L_RegError");
  emit Find<QTableView>("ListboxRegister")->horizontalHeader()->sectionClicked(1);

  mode->setCurrentIndex(1);
  emit mode->activated(1);  // CW write against CW read: #0, #2, #3
  EXPECT_EQ(label->text(), "1/3");
  EXPECT_TRUE(bar->isEnabled());
  EXPECT_EQ(bar->maximum(), 2);
  EXPECT_EQ(SelectedIndexText(), "000000");
  bar->setValue(2);
  EXPECT_EQ(label->text(), "3/3");
  EXPECT_EQ(SelectedIndexText(), "000003");

  mode->setCurrentIndex(2);
  emit mode->activated(2);  // BRA: none
  EXPECT_EQ(label->text(), "-");
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_EQ(bar->value(), 0);

  mode->setCurrentIndex(0);
  emit mode->activated(0);
  EXPECT_EQ(label->text(), "-");
  EXPECT_FALSE(bar->isEnabled());
}

TEST_F(RegistersPageTest, NoListedSlaveChangesNothing) {
  ZelParser& window = Open();
  // Nothing loaded: typing and Return store nothing and fail nowhere.
  TypeEndFrame("5", true);
  emit Find<QComboBox>("PopRegisterMismatch")->activated(1);
  Find<QScrollBar>("ScrollBarRegError")->setValue(3);

  auto capture = std::make_shared<ZelCapture>();
  AddFrames(*capture, 10);
  AddDevice(*capture, 0);
  AddDevice(*capture, 12);
  window.Capture() = capture;
  window.State().iRegSlaveID = 7;
  window.RefreshAfterLoad();
  EXPECT_EQ(Find<QComboBox>("PopDeviceAddress")->count(), 0);
  EXPECT_EQ(window.State().iRegSlaveID, -1);  // no slave of the capture before stays selected
  TypeEndFrame("3", true);
  EXPECT_EQ(Find<QTableView>("ListboxRegister")->model()->rowCount(), 0);
  for (const QString& message : dialogs_.messages) EXPECT_NE(message, "Error in RefreshRegisterList");
}

}  // namespace
}  // namespace corvalis
