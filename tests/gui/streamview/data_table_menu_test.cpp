// The data-block table's context menu acting on the capture parser: the items of a row, the full
// command list and the frame view moved to the block's first frame with its slots marked, a
// dismissed menu that changes nothing.
//
// The capture writer comes before any Qt header: it names a variable `slots`, a word Qt defines.
// clang-format off
#include "../../core/capture/command_walk_support.h"
#include "../../core/capture/frame_view_support.h"
// clang-format on

#include "gui/streamview/data_table_menu.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <memory>
#include <string>
#include <vector>

#include "../capture/parser_test_support.h"
#include "gui/layout/tab_panel.h"

namespace corvalis {
namespace {

constexpr uint32_t kFrames = 1300;

// 1300 frames of 48 x 2 with slave 1 holding on port 1 the stream of the worked example: interval
// 64, start 1000, channels 1 and 3, a period of 2 frames; interval 1 in slots 70 to 120 of the period
// (channel 3 up to 90), interval 2 in 130 to 180.
std::shared_ptr<ZelCapture> ExampleCapture() {
  std::vector<test_zel::ZelFrame> frames;
  for (uint32_t f = 0; f < kFrames; ++f) frames.push_back(test_walk::Frame(test_walk::Ping()));
  std::shared_ptr<ZelCapture> capture = test_walk::Loaded(frames);
  Stream& s = test_frame_view::AddStream(*capture, 1, 1, 1000, kFrames, 2);
  s.iSampleInterval = 64;
  s.iBlockGroupCount = 1;
  s.iPortEnable = 5;
  for (int i = 0; i <= 60; ++i) s.iFrameBits[i] = 1;
  for (int i = 70; i <= 120; ++i) s.iFrameBits[i] = 1u << 16 | (i <= 90 ? 3u : 1u);
  for (int i = 130; i <= 180; ++i) s.iFrameBits[i] = 2u << 16 | 1u;
  return capture;
}

class DataTableMenuTest : public ParserWindowTest {
 protected:
  ZelParser& OpenWithCapture() {
    ZelParser& window = Open();
    window.Capture() = ExampleCapture();
    window.RefreshAfterLoad();
    // The stream chosen in the data-stream list: the one whose slots the marks light.
    window.State().iAxSlaveID = 0;
    window.State().iAxPortID = 0;
    window.State().iAxStreamID = 0;
    Find<TabPanel>("TabPanelCmd")->SetCurrentPage(0);
    Find<TabPanel>("TabPanelAnalyzer")->SetCurrentPage(2);
    return window;
  }
  const Stream& TheStream() { return *window_->Capture()->CapturedDevices[0]->Ports[0]->Streams[0]; }

  // A right-click on block `block` in `column` that chooses item `choose` (-1: dismissed).
  FrameMenu RightClick(std::optional<int64_t> block, int64_t column, int choose) {
    DataTableMenu menu(table_);
    shown_.clear();
    menu.PopupMenu = [this, choose](QMenu& popup, const QPoint&) -> QAction* {
      for (QAction* action : popup.actions()) shown_.push_back(action->text().toStdString());
      return choose >= 0 && choose < popup.actions().size() ? popup.actions()[choose] : nullptr;
    };
    return menu.Open(window_, TheStream(), block, column, QPoint());
  }

  int SelectedFullRow() {
    const QModelIndexList rows = Find<QTableView>("ListboxFull")->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows[0].row() : -1;
  }

  QWidget table_;
  std::vector<std::string> shown_;
};

TEST_F(DataTableMenuTest, AShowItemMovesTheFullListAndTheFrameViewAndMarksTheSlots) {
  ZelParser& window = OpenWithCapture();
  const FrameMenu menu = RightClick(7, kBlockColumn, 1);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Go to Frame 1004.",
                                              "Show Data Block from Frame 1004 to frame 1005."}));
  const ZelParserState& state = window.State();
  EXPECT_EQ(state.flgShowBlockInFrame, 1);
  EXPECT_EQ(state.iShowFrameID, 1004);
  EXPECT_EQ(state.iShowEndFrameID, 1005);
  EXPECT_EQ(state.iShowBlockID, 1);
  EXPECT_EQ(state.iShowChannelID, -1);
  EXPECT_EQ(state.iFrameID, 1004u);
  EXPECT_EQ(state.iFullFrameIndex, 1004);
  EXPECT_EQ(state.iFullSelected, 1004);
  EXPECT_EQ(Find<TabPanel>("TabPanelCmd")->CurrentPage(), 1);
  EXPECT_EQ(Find<TabPanel>("TabPanelAnalyzer")->CurrentPage(), 0);
  EXPECT_EQ(Find<QScrollBar>("ScrollBarFull")->value(), 1004);
  // The frame in the first row of the full list, selected.
  const QAbstractItemModel* full = Find<QTableView>("ListboxFull")->model();
  EXPECT_EQ(full->data(full->index(0, 0)).toString(), "1004");
  EXPECT_EQ(SelectedFullRow(), 0);
  EXPECT_EQ(Find<QScrollBar>("ScrollFrame")->value(),
            std::min<int64_t>(menu.iShowPos, Find<QScrollBar>("ScrollFrame")->maximum()));
  // Slot 70 of the period (row 35, column 0) is marked in the frame shown, slot 60 is not.
  EXPECT_EQ(state.iShowMask[35][0], 1);
  EXPECT_EQ(state.iShowMask[30][0], 0);
}

TEST_F(DataTableMenuTest, GoToFrameShowsTheFrameWithoutMarks) {
  ZelParser& window = OpenWithCapture();
  RightClick(7, 3, 1);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Go to Frame 1004.", "Show Channel 3 in Frame 1004."}));
  EXPECT_EQ(window.State().flgShowBlockInFrame, 1);
  EXPECT_EQ(window.State().iShowChannelID, 3);
  RightClick(8, kBlockColumn, 0);
  EXPECT_EQ(shown_, (std::vector<std::string>{"Go to Frame 1005.", "Show Data Block in Frame 1005."}));
  EXPECT_EQ(window.State().flgShowBlockInFrame, 0);
  EXPECT_EQ(window.State().iFrameID, 1005u);
  for (const auto& row : window.State().iShowMask)
    for (const uint8_t mark : row) EXPECT_EQ(mark, 0);
}

TEST_F(DataTableMenuTest, ADismissedMenuLeavesTheParserAsItWas) {
  ZelParser& window = OpenWithCapture();
  RightClick(7, kBlockColumn, 1);
  RightClick(0, 2, -1);
  EXPECT_EQ(shown_.size(), 2u);
  const ZelParserState& state = window.State();
  EXPECT_EQ(state.flgShowBlockInFrame, 1);
  EXPECT_EQ(state.iShowFrameID, 1004);
  EXPECT_EQ(state.iShowEndFrameID, 1005);
  EXPECT_EQ(state.iShowBlockID, 1);
  EXPECT_EQ(state.iShowChannelID, -1);
  EXPECT_EQ(state.iFrameID, 1004u);
}

TEST_F(DataTableMenuTest, BlankRowsShowNoMenu) {
  OpenWithCapture();
  RightClick(std::nullopt, kBlockColumn, 0);
  EXPECT_TRUE(shown_.empty());
  RightClick(7, kFlowColumn, -1);
  EXPECT_EQ(shown_, std::vector<std::string>{"Go to Frame 1004."});
}

}  // namespace
}  // namespace corvalis
