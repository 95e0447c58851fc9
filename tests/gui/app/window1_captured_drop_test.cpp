// Captured commands from the capture parser onto the main window's event list: the Tools menu
// opens the parser, its own load reads a writer-made capture, rows of its filtered list are
// dragged onto the event list and become events; a failed load keeps the capture that the list
// shows, and once the parser is closed a drag left over adds nothing.
// The writer names a variable "slots": it comes before any Qt header.
#include "../../core/capture/command_walk_support.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTableView>
#include <QTreeWidget>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../capture/parser_test_support.h"
#include "gui/capture/parser_window.h"
#include "gui/eventlist/event_list_editor.h"
#include "gui/menus/menu_table.h"
#include "gui/task_pump.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

using test_walk::Ping;
using test_walk::Read;
using test_walk::Write;

class CapturedDropTest : public Window1Test {
 protected:
  void TearDown() override {
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  QString WriteCapture(const std::string& name, const std::vector<uint64_t>& commands) {
    const std::string path = home_.path().toStdString() + "/" + name;
    test_walk::WriteCaptureFile(path, commands);
    return QString::fromStdString(path);
  }

  // Tools > "ZEL Capture Parser" of the main window, through its menu item.
  ZelParser& OpenParser() {
    QAction* item = FindMenuItem(window_->menuBar(), "ToolsZELCaptureParsing");
    EXPECT_NE(item, nullptr);
    if (item != nullptr) item->trigger();
    ZelParser* parser = FindZelParser();
    EXPECT_NE(parser, nullptr);
    return *parser;
  }

  // The parser's File > "Open ZEL Capture File" on `file`, waited for to its end.
  void Load(ZelParser& parser, const QString& file) {
    dialogs_.openFile = file;
    ASSERT_TRUE(parser.RunMenuCommand("FileOpenZELCapture"));
    ASSERT_TRUE(WaitForLoadEnd(parser));
  }

  // What a drag of the filtered list's rows `rows` carries (the view asks its model the same).
  static QMimeData* DragRows(ZelParser& parser, const std::vector<int>& rows) {
    auto* view = parser.control<QTableView>("ListboxFiltered");
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return nullptr;
    QModelIndexList picked;
    for (int row : rows) picked << view->model()->index(row, 0);
    return view->model()->mimeData(picked);
  }

  // Drags `data` onto the event list and drops it there; whether the list took it.
  bool DropOnEventList(QMimeData* data) {
    std::unique_ptr<QMimeData> owned(data);
    QWidget* viewport = window_->EventListbox()->viewport();
    const QPoint at(20, viewport->height() - 5);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
  }

  static QMimeData* Copy(const QMimeData& data) {
    auto* copy = new QMimeData();
    for (const QString& format : data.formats()) copy->setData(format, data.data(format));
    return copy;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& event : WindowMessages().EventList) names.push_back(event->Name);
    return names;
  }
  QString Summary(int row) { return window_->EventListbox()->topLevelItem(row)->text(3); }
};

TEST_F(CapturedDropTest, FilteredRowsDroppedOnTheEventListBecomeEvents) {
  Window1& window = Open();
  window.show();
  ZelParser& parser = OpenParser();
  // Frame 3 repeats frame 2 and has no row of its own; frame 5 is not a command the list takes.
  const std::vector<uint64_t> commands = {Ping(),
                                          Write(5, 0x12, 0x34),
                                          Read(3, 0x0140, 0),
                                          Read(3, 0x0140, 0),
                                          Write(11, 0xFFFF, 0xA5),
                                          test_zel::Access(1, 2, 0x20, 0x7) | test_walk::kAck,
                                          Ping(0x1)};
  Load(parser, WriteCapture("first.zel", commands));
  ASSERT_TRUE(dialogs_.messages.empty()) << dialogs_.messages.front().toStdString();
  ASSERT_EQ(parser.Capture()->Frames.Size(), commands.size());
  auto* filtered = parser.control<QTableView>("ListboxFiltered");
  ASSERT_EQ(filtered->model()->rowCount(), 6);  // frames 0, 1, 2, 4, 5, 6
  ASSERT_EQ(WindowMessages().EventItemCount, 0);
  window.GetSession().Window1.flgScriptWasEdited = 0;

  // The PING, the two WRITEs, the READ and the other command, in row order.
  ASSERT_TRUE(DropOnEventList(DragRows(parser, {0, 1, 2, 3, 4})));
  ASSERT_EQ(Names(), (std::vector<std::string>{"PING", "WRITE", "READ", "WRITE"}));
  ASSERT_EQ(window.EventListbox()->topLevelItemCount(), 4);
  EXPECT_EQ(Summary(1), "DA=5, RA=0x0012, D=0x34");
  EXPECT_EQ(Summary(2), "DA=3, RA=0x0140, CD=0x00");
  EXPECT_EQ(Summary(3), "DA=11, RA=0xFFFF, D=0xA5");
  const MsgEvent& ping = *WindowMessages().EventList[0];
  EXPECT_EQ(ping.ParameterValue[0], "0 - No");
  EXPECT_EQ(window.GetSession().Window1.flgScriptWasEdited, 1);

  // A load that fails keeps the capture the lists show, and its rows still drop.
  {
    const std::string bad = home_.path().toStdString() + "/bad.zel";
    std::ofstream(bad, std::ios::binary) << "not a capture at all";
    Load(parser, QString::fromStdString(bad));
    EXPECT_FALSE(dialogs_.messages.empty());
  }
  ASSERT_EQ(parser.Capture()->Frames.Size(), commands.size());
  ASSERT_TRUE(DropOnEventList(DragRows(parser, {5})));
  ASSERT_EQ(WindowMessages().EventList.size(), 5u);
  EXPECT_EQ(WindowMessages().EventList.back()->Name, "PING");

  // A new capture replaces the first: its rows become its own commands.
  Load(parser, WriteCapture("second.zel", {Write(2, 0x0003, 0x44), Read(9, 0x8000, 0)}));
  ASSERT_EQ(parser.Capture()->Frames.Size(), 2u);
  window.EventListbox()->clearSelection();
  ASSERT_TRUE(DropOnEventList(DragRows(parser, {1})));
  ASSERT_EQ(WindowMessages().EventList.size(), 6u);
  EXPECT_EQ(WindowMessages().EventList.back()->Name, "READ");
  EXPECT_EQ(Summary(5), "DA=9, RA=0x8000, CD=0x00");
}

TEST_F(CapturedDropTest, ADragLeftOverFromAClosedParserAddsNothing) {
  Window1& window = Open();
  window.show();
  ZelParser& opened = OpenParser();
  QPointer<ZelParser> parser(&opened);
  Load(*parser, WriteCapture("capture.zel", {Write(5, 0x12, 0x34), Read(3, 0x40, 0), Ping()}));
  ASSERT_EQ(parser->Capture()->Frames.Size(), 3u);
  std::unique_ptr<QMimeData> early(DragRows(*parser, {0, 1, 2}));
  std::unique_ptr<QMimeData> copy(Copy(*early));
  // While the parser is open the same drag adds three events.
  ASSERT_TRUE(DropOnEventList(early.release()));
  ASSERT_EQ(WindowMessages().EventItemCount, 3);

  ASSERT_TRUE(parser->RunMenuCommand("FileQuit"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(parser.isNull());
  EXPECT_EQ(FindZelParser(), nullptr);
  window.GetSession().Window1.flgScriptWasEdited = 0;

  DropOnEventList(Copy(*copy));
  EXPECT_EQ(WindowMessages().EventItemCount, 3);
  EXPECT_EQ(window.EventListbox()->topLevelItemCount(), 3);
  EXPECT_EQ(window.GetSession().Window1.flgScriptWasEdited, 0);

  // A parser opened again has loaded nothing: the old frames find nothing there either.
  ZelParser& again = OpenParser();
  EXPECT_EQ(again.LentCapture(), nullptr);
  DropOnEventList(Copy(*copy));
  EXPECT_EQ(WindowMessages().EventItemCount, 3);
}

}  // namespace
}  // namespace corvalis
