// A capture opened over another through File > "Open ZEL Capture File": every page of the parser
// shows the new capture only, and nothing of the one before stays listed or selected.
// The writer names a variable "slots": it comes before any Qt header.
#include "../../core/capture/command_walk_support.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTreeWidget>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "gui/capture/parser_layout.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using test_walk::Ping;
using test_walk::Read;
using test_walk::Write;

class ParserReloadTest : public ParserWindowTest {
 protected:
  ZelParser& OpenWindow() {
    window_ = ShowZelParser(session_, home_.path().toStdString(), &open_);
    SetContentSize(1034, 803);
    return *window_;
  }

  QString WriteCapture(const std::string& name, const std::vector<uint64_t>& commands) {
    const std::string path = home_.path().toStdString() + "/" + name;
    test_walk::WriteCaptureFile(path, commands);
    return QString::fromStdString(path);
  }

  // File > "Open ZEL Capture File" on `file`, until the load has ended.
  void Load(const QString& file) {
    open_.open = file;
    QAction* item = FindMenuItem(window_->MenuBar4(), QStringLiteral("FileOpenZELCapture"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(WaitForLoadEnd(*window_));
  }

  void ShowPage(int page) {
    Find<TabPanel>(QStringLiteral("TabPanelAnalyzer"))->SetCurrentPage(page);
    QApplication::processEvents();
  }

  void Click(QAbstractItemView* view, const QModelIndex& index) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }

  int RowCount(const char* name) { return Find<QAbstractItemView>(QString::fromLatin1(name))->model()->rowCount(); }
  int SelectedRows(const char* name) {
    return static_cast<int>(
        Find<QAbstractItemView>(QString::fromLatin1(name))->selectionModel()->selectedRows().size());
  }

  OpenDialogs open_;
};

// 200 frames: 22 registers of slave 3 written, register 0 read back with another value, then PINGs.
std::vector<uint64_t> RegistersOfSlave3() {
  std::vector<uint64_t> commands;
  for (uint32_t k = 0; k < 22; ++k) commands.push_back(Write(3, k, k));
  commands.push_back(Read(3, 0, 0x55));
  commands.resize(200, Ping());
  return commands;
}

TEST_F(ParserReloadTest, ANewCaptureShowsOnlyItsOwnData) {
  struct Case {
    const char* name;
    std::vector<uint64_t> commands;
    int slaves;        // entries of the slave selector
    int registers;     // rows of the register list
    const char* end;   // the end-frame field
  };
  const std::vector<Case> cases = {
      {"pings.zel", std::vector<uint64_t>(8, Ping()), 0, 0, ""},
      {"empty.zel", {}, 0, 0, ""},
      {"five.zel", {Write(5, 0x40, 1), Write(5, 0x41, 2), Ping(), Ping()}, 1, 2, "3"},
  };
  ZelParser& window = OpenWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(WriteCapture("slave3.zel", RegistersOfSlave3()));
    ASSERT_EQ(window.Capture()->Frames.Size(), 200u);

    // The capture before: its registers listed, a mismatch search run, a stream defined by hand and
    // chosen (the editor in update mode), a row of the full list selected.
    ShowPage(kPageRegisters);
    ASSERT_EQ(RowCount("ListboxRegister"), 22);
    ASSERT_EQ(Find<QLineEdit>(QStringLiteral("T_RegEnd"))->text(), QStringLiteral("199"));
    auto* mismatch = Find<QComboBox>(QStringLiteral("PopRegisterMismatch"));
    mismatch->setFocus();
    QTest::keyClick(mismatch, Qt::Key_Down);  // "Control Word access"
    ASSERT_EQ(Find<QLabel>(QStringLiteral("L_RegError"))->text(), QStringLiteral("1/1"));
    ShowPage(kPageDataStreams);
    auto* start = Find<QLineEdit>(QStringLiteral("T_StartFrame"));
    start->selectAll();
    QTest::keyClicks(start, QStringLiteral("1"));  // the start frame gives the definition its shape
    QTest::mouseClick(Find<QPushButton>(QStringLiteral("B_CreateNewStream")), Qt::LeftButton);
    auto* ports = Find<QTreeWidget>(QStringLiteral("ListboxDataPort"));
    ASSERT_EQ(ports->topLevelItemCount(), 1);
    Click(ports, ports->model()->index(0, 3));
    ASSERT_EQ(Find<QPushButton>(QStringLiteral("B_CreateNewStream"))->text(), QStringLiteral("Update Stream Definition"));
    Find<TabPanel>(QStringLiteral("TabPanelCmd"))->SetCurrentPage(kPageFull);
    QApplication::processEvents();
    auto* full = Find<QTableView>(QStringLiteral("ListboxFull"));
    Click(full, full->model()->index(2, 0));
    ASSERT_EQ(SelectedRows("ListboxFull"), 1);
    auto* time = Find<QLabel>(QStringLiteral("L_TimeStamp"));
    ASSERT_NE(time->text(), QStringLiteral("T = 0.000.000.000 ns"));  // frame 2 shown

    Load(WriteCapture(c.name, c.commands));
    ASSERT_EQ(window.Capture()->Frames.Size(), c.commands.size());

    // Registers: the new capture's slaves, end frame and registers only; no mismatch search.
    auto* slaves = Find<QComboBox>(QStringLiteral("PopDeviceAddress"));
    EXPECT_EQ(slaves->count(), c.slaves);
    EXPECT_EQ(RowCount("ListboxRegister"), c.registers);
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("T_RegEnd"))->text(), QString::fromLatin1(c.end));
    EXPECT_EQ(mismatch->currentText(), QStringLiteral("None"));
    EXPECT_EQ(mismatch->isEnabled(), c.slaves > 0);
    EXPECT_EQ(Find<QLabel>(QStringLiteral("L_RegError"))->text(), QStringLiteral("-"));
    EXPECT_FALSE(Find<QScrollBar>(QStringLiteral("ScrollBarRegError"))->isEnabled());
    if (c.slaves == 0) {
      EXPECT_EQ(window.State().iRegSlaveID, -1);
    }

    // Data streams: no stream of the capture before, the editor in create mode as the window opens it.
    EXPECT_EQ(ports->topLevelItemCount(), 0);
    EXPECT_EQ(Find<QPushButton>(QStringLiteral("B_CreateNewStream"))->text(),
              QStringLiteral("Create New Stream Definition"));
    EXPECT_TRUE(Find<QComboBox>(QStringLiteral("PopDevAddr"))->isEnabled());
    EXPECT_TRUE(Find<QComboBox>(QStringLiteral("PopPortNbr"))->isEnabled());
    EXPECT_EQ(Find<QLabel>(QStringLiteral("L_StartShape"))->text(), QStringLiteral("-"));
    EXPECT_EQ(window.State().iAxStreamID, -1);

    // Frame view: frame 0 of the new capture, or for an empty one the labels the window opens with.
    EXPECT_EQ(time->text(), QStringLiteral("T = 0.000.000.000 ns"));
    EXPECT_EQ(window.State().iFrameID, 0u);

    // Command lists: no row selected.
    EXPECT_EQ(SelectedRows("ListboxFull"), 0);
    EXPECT_EQ(window.State().iFullSelected, -1);
    EXPECT_EQ(SelectedRows("ListboxFiltered"), 0);
    Find<TabPanel>(QStringLiteral("TabPanelCmd"))->SetCurrentPage(kPageFiltered);
  }
}

}  // namespace
}  // namespace corvalis
