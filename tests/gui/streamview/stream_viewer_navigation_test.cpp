// The user's way through the data stream viewer's frame navigation and exports: the main window's
// Tools > "ZEL Capture Parser", a capture made by the test ZEL writer, the parser's Tools > "Data
// Stream Viewer", then a right-click on a row of the data-block table and an item chosen, or an
// export through the viewer's File menu.
//
// The capture writer comes before any Qt header: it names a variable `slots`, a word Qt defines.
#include <QAbstractItemModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../core/capture/command_walk_support.h"
#include "../../core/test_support.h"
#include "../app/window1_test_support.h"
#include "core/model/device.h"
#include "gui/capture/parser_window.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/streamview/data_table_menu.h"
#include "gui/streamview/stream_export_actions.h"
#include "gui/task_pump.h"

namespace corvalis {
namespace {

constexpr uint32_t kFrames = 40;

// A capture of 40 frames of 48 x 2 whose slave 11 carries on port 3 a PCM stream of channels 1 and 3
// (block b, channel index c holds (b x 16 + c) << 16), interval 64 from frame 0: a period of 2
// frames and 3 intervals, interval 0 in slots 0 to 60 of the period, interval 1 in 70 to 120
// (channel 3 up to 90), interval 2 in 130 to 180.
std::shared_ptr<ZelCapture> NavigationCapture() {
  std::vector<test_zel::ZelFrame> frames;
  for (uint32_t f = 0; f < kFrames; ++f) frames.push_back(test_walk::Frame(test_walk::Ping()));
  std::shared_ptr<ZelCapture> capture = test_walk::Loaded(frames);
  auto stream = std::make_shared<Stream>();
  stream->Enable = 1;
  stream->iSampleLength = 16;
  stream->iNbrOfChannels = 2;
  stream->iPortEnable = 5;
  stream->iSampleInterval = 64;
  stream->iBlockGroupCount = 1;
  stream->iFrameRows = 48;
  stream->iFrameCols = 2;
  stream->iStartFrame = 0;
  stream->iEndFrame = kFrames;
  stream->iNbrOfFrames = 2;
  stream->fSampleRate = 48;
  stream->flgPCM = 1;
  for (uint32_t b = 0; b < 40; ++b)
    for (uint32_t c = 0; c < 2; ++c) stream->iSamplesPCM.push_back((b * 16 + c) << 16);
  stream->iFrameBits.assign(192, 0);
  for (int i = 0; i <= 60; ++i) stream->iFrameBits[i] = 1;
  for (int i = 70; i <= 120; ++i) stream->iFrameBits[i] = 1u << 16 | (i <= 90 ? 3u : 1u);
  for (int i = 130; i <= 180; ++i) stream->iFrameBits[i] = 2u << 16 | 1u;
  auto device = std::make_shared<Device>("Slave 11");
  device->Address = 11;
  auto port = std::make_shared<DataPort>();
  port->Number = 3;
  port->Streams.push_back(stream);
  device->Ports.push_back(port);
  capture->CapturedDevices.push_back(device);
  return capture;
}

class StreamViewerNavigationTest : public Window1Test {
 protected:
  void SetUp() override {
    Window1Test::SetUp();
    dialogs_.onlyEventListSaves = false;
  }
  void TearDown() override {
    CloseDataStreamView();
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window1Test::TearDown();
  }

  DataStreamView* OpenViewer() {
    Window1& window = Open();
    EXPECT_TRUE(window.RunMenuCommand(QStringLiteral("ToolsZELCaptureParsing")));
    parser_ = FindZelParser();
    if (parser_ == nullptr) return nullptr;
    parser_->Capture() = NavigationCapture();
    parser_->RefreshAfterLoad();
    parser_->State().iAxSlaveID = 0;
    parser_->State().iAxPortID = 0;
    parser_->State().iAxStreamID = 0;
    parser_->RunMenuCommand(QStringLiteral("ToolsDataStreamViewer"));
    parser_->Hooks().Timer2Action();
    viewer_ = FindDataStreamView();
    if (viewer_ == nullptr) return nullptr;
    TaskPump& pump = viewer_->TaskProcessSamples();
    pump.GetTask().Join();
    pump.Drain();
    viewer_->Timer1_Action();
    list_ = viewer_->control<QTreeWidget>(QStringLiteral("ListboxData"));
    return viewer_;
  }

  // A right-click on table row `row` in `column` that picks item `choose` (-1: dismissed); the
  // items shown go to shown_.
  void RightClick(int row, int column, int choose) {
    auto* menu = list_->findChild<DataTableMenu*>(QStringLiteral("ListboxDataMenu"));
    ASSERT_NE(menu, nullptr);
    shown_.clear();
    menu->PopupMenu = [this, choose](QMenu& popup, const QPoint&) -> QAction* {
      for (QAction* action : popup.actions()) shown_.push_back(action->text().toStdString());
      return choose >= 0 && choose < popup.actions().size() ? popup.actions()[choose] : nullptr;
    };
    const QRect cell = list_->visualItemRect(list_->topLevelItem(row));
    const QPoint at(list_->header()->sectionViewportPosition(column) + 4, cell.center().y());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list_->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list_->viewport(), &event);
  }

  template <class T>
  T* P(const char* name) {
    T* widget = parser_->control<T>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // The export's task ended and its events delivered.
  void FinishExport() {
    auto* exports = viewer_->findChild<StreamExportActions*>(QStringLiteral("StreamExports"));
    ASSERT_NE(exports, nullptr);
    exports->Pump().GetTask().Join();
    exports->Pump().Drain();
  }

  ZelParser* parser_ = nullptr;
  DataStreamView* viewer_ = nullptr;
  QTreeWidget* list_ = nullptr;
  std::vector<std::string> shown_;
};

TEST_F(StreamViewerNavigationTest, ARightClickOnABlockShowsItsFramesInTheParser) {
  ASSERT_NE(OpenViewer(), nullptr);
  ASSERT_NE(list_, nullptr);
  P<TabPanel>("TabPanelAnalyzer")->SetCurrentPage(2);
  ASSERT_EQ(list_->topLevelItem(7)->text(0), "7");

  RightClick(7, 0, 1);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Go to Frame 4.", "Show Data Block from Frame 4 to frame 5."}));
  const ZelParserState& state = parser_->State();
  EXPECT_EQ(state.flgShowBlockInFrame, 1);
  EXPECT_EQ(state.iShowFrameID, 4);
  EXPECT_EQ(state.iShowEndFrameID, 5);
  EXPECT_EQ(state.iShowBlockID, 1);
  EXPECT_EQ(state.iShowBGC, 0);
  EXPECT_EQ(state.iShowChannelID, -1);
  EXPECT_EQ(state.iFrameID, 4u);
  // The full list on frame 4, in its first row, selected; the frame view on that frame, its block
  // slots marked.
  EXPECT_EQ(P<TabPanel>("TabPanelCmd")->CurrentPage(), 1);
  EXPECT_EQ(P<TabPanel>("TabPanelAnalyzer")->CurrentPage(), 0);
  EXPECT_EQ(P<QScrollBar>("ScrollBarFull")->value(), 4);
  auto* full = P<QTableView>("ListboxFull");
  EXPECT_EQ(full->model()->data(full->model()->index(0, 0)).toString(), "4");
  const QModelIndexList selected = full->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0].row(), 0);
  EXPECT_EQ(state.iShowMask[35][0], 1);  // slot 70
  EXPECT_EQ(state.iShowMask[30][0], 0);  // slot 60: interval 0
  EXPECT_EQ(P<QScrollBar>("ScrollFrame")->value(),
            std::min<int64_t>(viewer_->State().iShowPos, P<QScrollBar>("ScrollFrame")->maximum()));
  // The viewer's page and selection stay.
  EXPECT_EQ(viewer_->State().iSampleIndex, 0);

  // Column 3 is channel 3, whose slots lie in one frame.
  RightClick(7, 3, 1);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Go to Frame 4.", "Show Channel 3 in Frame 4."}));
  EXPECT_EQ(state.iShowChannelID, 3);
  EXPECT_EQ(state.iShowEndFrameID, 4);

  // A dismissed menu on another row moves nothing.
  RightClick(2, 0, -1);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Go to Frame 1.", "Show Data Block in Frame 1."}));
  EXPECT_EQ(state.iShowBlockID, 1);
  EXPECT_EQ(state.iShowChannelID, 3);
  EXPECT_EQ(state.flgShowBlockInFrame, 1);

  // "Go to Frame" from the "RT" column ends the marks.
  RightClick(0, 1, 0);
  EXPECT_EQ(shown_, std::vector<std::string>{"Go to Frame 0."});
  EXPECT_EQ(state.flgShowBlockInFrame, 0);
  EXPECT_EQ(state.iFrameID, 0u);
  EXPECT_EQ(full->model()->data(full->model()->index(0, 0)).toString(), "0");
}

TEST_F(StreamViewerNavigationTest, BlankRowsOfTheLastPageOfferNoItem) {
  ASSERT_NE(OpenViewer(), nullptr);
  viewer_->control<QScrollBar>(QStringLiteral("ScrollBarSamples"))->setValue(39);
  ASSERT_EQ(list_->topLevelItem(0)->text(0), "39");
  ASSERT_GT(list_->topLevelItemCount(), 1);
  ASSERT_TRUE(list_->topLevelItem(1)->text(0).isEmpty());
  RightClick(1, 0, 0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(parser_->State().flgShowBlockInFrame, 0);
  RightClick(0, 0, 1);
  EXPECT_EQ(shown_.size(), 2u);
}

TEST_F(StreamViewerNavigationTest, TheFileMenuExportsTheStreamThroughTheSaveDialog) {
  ASSERT_NE(OpenViewer(), nullptr);
  QAction* item = FindMenuItem(viewer_->MenuBar5(), QStringLiteral("FileExportDataBlocks"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  dialogs_.saveFile = HomeFile("blocks.csv");
  item->trigger();
  FinishExport();
  EXPECT_EQ(dialogs_.dialogKinds,
            (std::vector<QStringList>{{"save", "Data Blocks (HEX format)", "csv;txt", "DataBlocks.csv"}}));
  const std::string text = test_support::ReadFileBytes(dialogs_.saveFile.toStdString());
  const std::string start =
      "Block number,RxReady,TxReady,channels\r\n0,1,1,00000000,00010000,\r\n1,1,1,00100000,00110000,\r\n";
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 41);
  EXPECT_TRUE(dialogs_.messages.empty());

  // The binary data-block file is proposed under its own name.
  dialogs_.saveFile = HomeFile("blocks.bin");
  FindMenuItem(viewer_->MenuBar5(), QStringLiteral("FileExportDataBlocksinBinary"))->trigger();
  FinishExport();
  EXPECT_EQ(dialogs_.dialogKinds.back(),
            (QStringList{"save", "Data Blocks (binary format)", "bin", "DataBlocks.bin"}));
  EXPECT_EQ(std::filesystem::file_size(dialogs_.saveFile.toStdString()), 7u + 9u * 40u);

  // A cancelled dialog writes nothing.
  dialogs_.saveFile.clear();
  FindMenuItem(viewer_->MenuBar5(), QStringLiteral("FileExportSamples"))->trigger();
  FinishExport();
  EXPECT_FALSE(QFile::exists(HomeFile("Samples.csv")));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(StreamViewerNavigationTest, AnExportThatCannotWriteShowsTheMessageAndKeepsTheOldFile) {
  ASSERT_NE(OpenViewer(), nullptr);
  QTemporaryDir folder;
  const QString target = folder.filePath(QStringLiteral("Samples.bin"));
  test_support::WriteFileBytes(target.toStdString(), "old");
  dialogs_.saveFile = target;
  {
    test_support::UnwritableFolder locked(folder.path().toStdString());
    if (!locked.Supported()) GTEST_SKIP() << "no read-only folders here";
    FindMenuItem(viewer_->MenuBar5(), QStringLiteral("FileExportSamplesinBinary"))->trigger();
    FinishExport();
  }
  EXPECT_EQ(
      dialogs_.messages,
      std::vector<QString>{"The file is unavailble for write transactions.  Check if it is not Read-Only or "
                           "locked by another application."});
  EXPECT_EQ(test_support::ReadFileBytes(target.toStdString()), "old");
}

}  // namespace
}  // namespace corvalis
