// The data stream viewer follows the capture parser's streams: opened the user's way (main window >
// Tools > "ZEL Capture Parser", File > "Open ZEL Capture File" on a capture from the test writer,
// streams defined by hand on the "Data Streams" page, Tools > "Data Stream Viewer"), it closes when
// the parser deletes or redefines the stream it shows or loads another capture, and stays when
// another stream goes or changes.
//
// The capture writer comes before any Qt header: it names a variable `slots`, a word Qt defines.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "../../core/capture/command_walk_support.h"
#include "../app/window1_test_support.h"
#include "../capture/parser_test_support.h"
#include "gui/capture/parser_layout.h"
#include "gui/capture/parser_window.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/streamview/data_stream_view.h"
#include "stream_viewer_test_support.h"

namespace corvalis {
namespace {

class ViewerFollowsTest : public test_streamview::ViewerFromMainWindowTest {
 protected:
  // 200 pings of 48 x 2 slots whose column 1 carries 1, 0, 1, 0, ... row after row, written by the
  // test writer; the parser opened from the main window's Tools menu loads it with its File menu,
  // and shows its "Data Streams" page.
  ZelParser& OpenCapture() {
    file_ = std::filesystem::path(home_.path().toStdString()) / "streams.zel";
    std::vector<test_zel::ZelFrame> frames;
    for (int f = 0; f < 200; ++f) {
      test_zel::ZelFrame frame = test_walk::Frame(test_walk::Ping());
      frame.Data.assign(48, 0);
      for (size_t r = 0; r < 48; r += 2) frame.Data[r] = 1 << 1;
      frames.push_back(frame);
    }
    const std::vector<uint8_t> bytes = test_zel::WriteZel(frames);
    std::ofstream(file_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Window1& main = Open();
    FindMenuItem(main.menuBar(), "ToolsZELCaptureParsing")->trigger();
    parser_ = FindZelParser();
    EXPECT_NE(parser_, nullptr);
    LoadAgain();
    parser_->show();
    parser_->control<TabPanel>(QStringLiteral("TabPanelAnalyzer"))->SetCurrentPage(kPageDataStreams);
    QApplication::processEvents();
    list_ = parser_->control<QTreeWidget>(QStringLiteral("ListboxDataPort"));
    return *parser_;
  }

  // File > "Open ZEL Capture File" on the capture file, the load waited for.
  void LoadAgain() {
    dialogs_.openFile = QString::fromStdString(file_.string());
    ASSERT_TRUE(parser_->RunMenuCommand(QStringLiteral("FileOpenZELCapture")));
    ASSERT_TRUE(WaitForDecodedCapture(*parser_));
  }

  void Type(const char* field, const QString& text) {
    auto* edit = parser_->control<QLineEdit>(QString::fromUtf8(field));
    ASSERT_NE(edit, nullptr) << field;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  void Press(const char* button) {
    auto* push = parser_->control<QPushButton>(QString::fromUtf8(button));
    ASSERT_NE(push, nullptr) << button;
    QTest::mouseClick(push, Qt::LeftButton);
  }

  // A 16-bit stream in column 1 of slave 1's port 1, one sample per frame, defined on the page and
  // created with its button.
  void CreateStream() {
    Type("T_StartFrame", QStringLiteral("0"));
    Type("T_SampleSize", QStringLiteral("16"));
    Type("T_SampleInterval", QStringLiteral("96"));
    Press("B_CreateNewStream");
  }

  void ClickRow(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    ASSERT_NE(item, nullptr) << row;
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->visualItemRect(item).center());
  }

  // The row clicked, the parser's Tools > "Data Stream Viewer", the extraction waited for: the viewer
  // open on that row's stream.
  DataStreamView* ViewRow(int row) {
    ClickRow(row);
    parser_->Event_EnableMenuItems();
    QAction* tools = FindMenuItem(parser_->MenuBar4(), QStringLiteral("ToolsDataStreamViewer"));
    EXPECT_TRUE(tools != nullptr && tools->isEnabled());
    if (tools == nullptr) return nullptr;
    tools->trigger();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (parser_->Timer2().isActive() && std::chrono::steady_clock::now() < giveUp)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    return FindDataStreamView();
  }

  // The record the viewer shows: the parser's stream of `row` when it opened.
  std::shared_ptr<Stream> StreamOfRow(int row) {
    ClickRow(row);
    const ZelParserState& s = parser_->State();
    return parser_->Capture()->CapturedDevices[s.iAxSlaveID]->Ports[s.iAxPortID]->Streams[s.iAxStreamID];
  }

  bool ViewerOpen() const {
    return FindDataStreamView() != nullptr && parser_->State().flgShowDataStream == 1;
  }

  std::filesystem::path file_;
  ZelParser* parser_ = nullptr;
  QTreeWidget* list_ = nullptr;
};

TEST_F(ViewerFollowsTest, DeletingTheViewedStreamOnThePageClosesTheViewer) {
  OpenCapture();
  CreateStream();
  CreateStream();
  ASSERT_EQ(list_->topLevelItemCount(), 2);
  const std::shared_ptr<Stream> viewed = StreamOfRow(1);
  ASSERT_NE(ViewRow(1), nullptr);
  ASSERT_TRUE(ViewerOpen());

  // Another stream of the port deleted with the list's Delete key: the viewed one moves up a row and
  // the viewer stays on it.
  ClickRow(0);
  QTest::keyClick(list_, Qt::Key_Delete);
  ASSERT_EQ(list_->topLevelItemCount(), 1);
  ASSERT_EQ(StreamOfRow(0), viewed);
  EXPECT_TRUE(ViewerOpen());

  // The viewed stream deleted: the viewer goes with it.
  ClickRow(0);
  QTest::keyClick(list_, Qt::Key_Backspace);
  ASSERT_EQ(list_->topLevelItemCount(), 0);
  EXPECT_EQ(FindDataStreamView(), nullptr);
  EXPECT_EQ(parser_->State().flgShowDataStream, 0);
}

TEST_F(ViewerFollowsTest, RedefiningOnThePageClosesOnlyTheViewerOfThatStream) {
  OpenCapture();
  CreateStream();
  CreateStream();
  ASSERT_NE(ViewRow(1), nullptr);

  // Another stream updated: the viewer stays.
  ClickRow(0);
  Type("T_SampleInterval", QStringLiteral("48"));
  Press("B_CreateNewStream");
  EXPECT_TRUE(ViewerOpen());

  // The viewed stream updated: its samples are gone, and so is the viewer.
  ClickRow(1);
  Type("T_SampleInterval", QStringLiteral("48"));
  Press("B_CreateNewStream");
  EXPECT_EQ(FindDataStreamView(), nullptr);
  EXPECT_EQ(parser_->State().flgShowDataStream, 0);
}

TEST_F(ViewerFollowsTest, AnotherCaptureLoadedClosesTheViewer) {
  OpenCapture();
  CreateStream();
  ASSERT_NE(ViewRow(0), nullptr);
  LoadAgain();
  EXPECT_EQ(FindDataStreamView(), nullptr);
  EXPECT_EQ(parser_->State().flgShowDataStream, 0);
}

}  // namespace
}  // namespace corvalis
