// The "BRA Blocks" page offscreen: blocks built by the BRA engine, written into a capture by the
// test ZEL writer, come back through the stream selector, the category popup and the block scroll
// bar with the same headers, data and CRCs; the extraction job, the reset and the register tab's
// jump.
#include "bra_page_support.h"  // first: see there

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "core/capture/bra_block_store.h"
#include "core/capture/bra_tab.h"
#include "gui/capture/parser_layout.h"
#include "gui/layout/tab_panel.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using bra_gui_test::FinishExtraction;

class CaptureBraPageTest : public ParserWindowTest {
 protected:
  // The window with the capture loaded ("LoadZel" reset, then the "Update" refreshes) and the
  // frame-view and list hooks recorded.
  ZelParser& Loaded(size_t streams = 1) {
    blocks_ = bra_gui_test::EngineBlocks(session_);
    ZelParser& window = Open();
    ZelParserHooks& hooks = window.Hooks();
    hooks.ShowFrame = [this](uint32_t frame) { shownFrames_.push_back(frame); };
    hooks.ShowFull = [this] { ++showFullCalls_; };
    hooks.RefreshRegisterList = [this] { ++registerRefreshes_; };
    hooks.ClearBRAControls();
    window.Capture() = bra_gui_test::CaptureOf(blocks_, streams);
    window.RefreshAfterLoad();
    return window;
  }

  TaskPump& Pump() { return *window_->findChild<TaskPump*>(QStringLiteral("TaskExtractBra")); }
  QString Text(const char* label) { return Find<QLabel>(QString::fromUtf8(label))->text(); }
  Stream& CapturedStream(size_t k = 0) { return *window_->Capture()->CapturedDevices[0]->Ports[0]->Streams[k]; }

  // The popup's rows.
  QStringList Rows(const char* popup) {
    QStringList rows;
    auto* box = Find<QComboBox>(QString::fromUtf8(popup));
    for (int i = 0; i < box->count(); ++i) rows.push_back(box->itemText(i));
    return rows;
  }

  // The tab shows what the decoding of `expected` (block index k) shows.
  void ExpectShows(const BRABlock& expected, uint32_t k) {
    const BraBlockTexts texts = ShowBRABlock(expected, k);
    EXPECT_EQ(Text("L_FrameID").toStdString(), texts.L_FrameID);
    EXPECT_EQ(Text("L_HeaderType").toStdString(), texts.L_HeaderType);
    EXPECT_EQ(Text("L_TargetDevice").toStdString(), texts.Fields.L_TargetDevice);
    EXPECT_EQ(Text("L_OpCode").toStdString(), texts.Fields.L_OpCode);
    EXPECT_EQ(Text("L_NbrOfBytes").toStdString(), texts.Fields.L_NbrOfBytes);
    EXPECT_EQ(Text("L_StartAddress").toStdString(), texts.Fields.L_StartAddress);
    EXPECT_EQ(Text("L_HeaderCRC").toStdString(), texts.Fields.L_HeaderCRC);
    EXPECT_EQ(Text("L_HeaderResponse").toStdString(), texts.Fields.L_HeaderResponse);
    EXPECT_EQ(Text("L_DataCRC").toStdString(), texts.Fields.L_DataCRC);
    EXPECT_EQ(Text("L_FooterResponse").toStdString(), texts.Fields.L_FooterResponse);
    auto* list = Find<QTreeWidget>("ListboxDataBytes");
    ASSERT_EQ(static_cast<size_t>(list->topLevelItemCount()), texts.DataRows.size());
    for (size_t r = 0; r < texts.DataRows.size(); ++r) {
      for (int c = 0; c < 8; ++c)
        EXPECT_EQ(list->topLevelItem(static_cast<int>(r))->text(c).toStdString(), texts.DataRows[r][static_cast<size_t>(c)]);
    }
  }

  std::vector<BRABlock> blocks_;
  std::vector<uint32_t> shownFrames_;
  int showFullCalls_ = 0;
  int registerRefreshes_ = 0;
};

TEST_F(CaptureBraPageTest, EngineBlocksComeBackThroughSelectorCategoriesAndScrollBar) {
  ZelParser& window = Loaded();
  ASSERT_EQ(blocks_.size(), 7u);
  auto* selector = Find<QComboBox>("PopDeviceDP0");
  auto* categories = Find<QComboBox>("PopBRAStats");
  auto* scroll = Find<QScrollBar>("ScrollBarBlockCnt");
  EXPECT_EQ(Rows("PopDeviceDP0"), QStringList{"Slave 3 (Ea=0x0102030405A6), Stream 0"});
  EXPECT_EQ(selector->currentIndex(), -1);
  EXPECT_FALSE(categories->isEnabled());
  EXPECT_FALSE(scroll->isEnabled());

  // The choice starts the job; the tab follows its hand-back.
  const int refreshesBefore = registerRefreshes_;
  selector->setCurrentIndex(0);
  EXPECT_EQ(window.State().iBraSlaveID, -1);
  EXPECT_TRUE(Find<QProgressBar>("ProgressBarImport")->isVisibleTo(&window));
  FinishExtraction(Pump());
  EXPECT_FALSE(Find<QProgressBar>("ProgressBarImport")->isVisibleTo(&window));
  EXPECT_EQ(CapturedStream().flgBRA, 1);
  EXPECT_EQ(registerRefreshes_, refreshesBefore + 1);
  EXPECT_EQ(window.Capture()->CapturedDevices[0]->flgBRAExtracted, 1);
  EXPECT_EQ(window.State().iBraSlaveID, 0);
  EXPECT_EQ(window.State().iBraPortID, 0);
  EXPECT_EQ(window.State().iBraStreamID, 0);
  EXPECT_TRUE(categories->isEnabled());
  EXPECT_TRUE(scroll->isEnabled());
  EXPECT_EQ(Rows("PopBRAStats"), (QStringList{"All (7)", "Idle (1)", "Active, Write (5)", "Active, Read (1)",
                                              "Active, bad Write (1)", "Active, bad Read (1)"}));
  EXPECT_EQ(scroll->maximum(), 6);
  EXPECT_EQ(Text("L_BlockCnt"), "1/7");
  ExpectShows(blocks_[0], 0);

  // Every block: same header, data and CRCs as built, its frame in the full list and frame view.
  for (int k = 1; k < 7; ++k) {
    SCOPED_TRACE(k);
    const BRABlock captured = BraBlockAt(CapturedStream(), static_cast<size_t>(k)).ToBlock();
    const BRABlock& built = blocks_[static_cast<size_t>(k)];
    EXPECT_EQ(captured.Header, built.Header);
    EXPECT_EQ(captured.HeaderCRC, built.HeaderCRC);
    EXPECT_EQ(captured.DataBytes, built.DataBytes);
    EXPECT_EQ(captured.DataCRC, built.DataCRC);
    scroll->setValue(k);
    EXPECT_EQ(Text("L_BlockCnt"), QString("%1/7").arg(k + 1));
    ExpectShows(built, static_cast<uint32_t>(k));
    EXPECT_EQ(window.State().iFrameID, static_cast<uint32_t>(k));
    EXPECT_EQ(window.State().iFullSelected, k);
    EXPECT_EQ(window.State().iFullFrameIndex, k);
    ASSERT_FALSE(shownFrames_.empty());
    EXPECT_EQ(shownFrames_.back(), static_cast<uint32_t>(k));
  }
  EXPECT_GE(showFullCalls_, 6);
  EXPECT_EQ(Text("L_FrameID"), "Block 7 in frame 6");
  EXPECT_TRUE(Text("L_HeaderCRC").contains(" (Error: should be 0x"));

  // Categories by their text: bad writes hold block 7 only.
  categories->setCurrentIndex(4);
  EXPECT_EQ(window.State().iBraShow, 4);
  EXPECT_EQ(scroll->value(), 0);
  EXPECT_EQ(scroll->maximum(), 0);
  EXPECT_EQ(Text("L_BlockCnt"), "1/1");
  ExpectShows(blocks_[6], 6);
  categories->setCurrentIndex(5);  // bad reads: block 6
  EXPECT_EQ(window.State().iBraShow, 5);
  EXPECT_EQ(Text("L_BlockCnt"), "1/1");
  ExpectShows(blocks_[5], 5);
  EXPECT_TRUE(Text("L_FooterResponse").endsWith(" (ACK + Result)"));
  categories->setCurrentIndex(2);  // writes: 2, 3, 4, 5, 7
  scroll->setValue(4);
  EXPECT_EQ(Text("L_BlockCnt"), "5/5");
  ExpectShows(blocks_[6], 6);

  // A second choice of the same stream cuts nothing and reopens All at block 1.
  selector->setCurrentIndex(-1);
  selector->setCurrentIndex(0);
  EXPECT_FALSE(Pump().GetTask().IsRunning());
  EXPECT_EQ(categories->currentIndex(), 0);
  EXPECT_EQ(Text("L_BlockCnt"), "1/7");
  EXPECT_EQ(BraBlockCount(CapturedStream()), 7u);
}

TEST_F(CaptureBraPageTest, TheResetEmptiesTheTabAndStopsTheJob) {
  ZelParser& window = Loaded();
  auto* scroll = Find<QScrollBar>("ScrollBarBlockCnt");
  // Before any choice the scroll bar moves nothing.
  shownFrames_.clear();
  scroll->setValue(3);
  EXPECT_EQ(Text("L_BlockCnt"), "0/1");
  EXPECT_TRUE(shownFrames_.empty());

  // A load starting while the job runs: nothing of it is applied, the progress goes.
  Find<QComboBox>("PopDeviceDP0")->setCurrentIndex(0);
  window.Hooks().ClearBRAControls();
  EXPECT_FALSE(Pump().GetTask().IsRunning());
  QCoreApplication::processEvents();
  EXPECT_EQ(CapturedStream().flgBRA, 0);
  EXPECT_EQ(BraBlockCount(CapturedStream()), 0u);
  EXPECT_EQ(window.Capture()->CapturedDevices[0]->flgBRAExtracted, 0);
  EXPECT_FALSE(Find<QProgressBar>("ProgressBarImport")->isVisibleTo(&window));
  EXPECT_EQ(window.State().iBraSlaveID, -1);

  // A completed choice, then the reset.
  Find<QComboBox>("PopDeviceDP0")->setCurrentIndex(-1);
  Find<QComboBox>("PopDeviceDP0")->setCurrentIndex(0);
  FinishExtraction(Pump());
  scroll->setValue(2);
  window.Hooks().ClearBRAControls();
  EXPECT_EQ(Find<QComboBox>("PopBRAStats")->count(), 0);
  EXPECT_FALSE(Find<QComboBox>("PopBRAStats")->isEnabled());
  EXPECT_FALSE(scroll->isEnabled());
  EXPECT_EQ(scroll->value(), 0);
  EXPECT_EQ(Text("L_FrameID"), "");
  EXPECT_EQ(Text("L_BlockCnt"), "0/1");
  EXPECT_EQ(Find<QTreeWidget>("ListboxDataBytes")->topLevelItemCount(), 0);
  const BraFieldTexts na = NotApplicableFieldTexts();
  EXPECT_EQ(Text("L_HeaderCRC"), "Header CRC n/a");
  EXPECT_EQ(Text("L_StartAddress").toStdString(), na.L_StartAddress);
  EXPECT_EQ(Text("L_FooterResponse").toStdString(), na.L_FooterResponse);
  EXPECT_EQ(Text("L_HeaderType"), "Header Type : Active");  // kept
  EXPECT_EQ(window.State().iBraSlaveID, -1);
  EXPECT_EQ(window.State().iBraPortID, -1);
  EXPECT_EQ(window.State().iBraStreamID, -1);
  // The selector keeps its rows until the load's refresh; a row naming no stream changes nothing.
  EXPECT_EQ(Find<QComboBox>("PopDeviceDP0")->count(), 1);
  window.Capture() = std::make_shared<ZelCapture>();
  Find<QComboBox>("PopDeviceDP0")->setCurrentIndex(-1);
  Find<QComboBox>("PopDeviceDP0")->setCurrentIndex(0);
  EXPECT_FALSE(Pump().GetTask().IsRunning());
  EXPECT_EQ(window.State().iBraSlaveID, -1);
  window.RefreshAfterLoad();
  EXPECT_EQ(Find<QComboBox>("PopDeviceDP0")->count(), 0);
}

TEST_F(CaptureBraPageTest, RegisterTabJumpsFollowTheHandBackAndTheNewestWins) {
  ZelParser& window = Loaded(2);
  ZelParserHooks& hooks = window.Hooks();
  ASSERT_TRUE(hooks.ShowBraBlock);
  EXPECT_EQ(Rows("PopDeviceDP0"), (QStringList{"Slave 3 (Ea=0x0102030405A6), Stream 0",
                                               "Slave 3 (Ea=0x0102030405A6), Stream 1"}));
  // No such stream or block number: nothing moves.
  EXPECT_FALSE(hooks.ShowBraBlock(0, 2, 1));
  EXPECT_FALSE(hooks.ShowBraBlock(1, 0, 1));
  EXPECT_FALSE(hooks.ShowBraBlock(0, 1, 0));
  EXPECT_FALSE(Pump().GetTask().IsRunning());

  // Stream 1 is not cut: both jumps wait for the job, the newer one is shown.
  EXPECT_TRUE(hooks.ShowBraBlock(0, 1, 5));
  EXPECT_TRUE(hooks.ShowBraBlock(0, 1, 3));
  FinishExtraction(Pump());
  EXPECT_EQ(window.State().iBraStreamID, 1);
  EXPECT_EQ(Find<QComboBox>("PopBRAStats")->currentIndex(), 0);
  EXPECT_EQ(Find<QScrollBar>("ScrollBarBlockCnt")->value(), 2);
  EXPECT_EQ(Text("L_BlockCnt"), "3/7");
  ExpectShows(blocks_[2], 2);
  EXPECT_EQ(window.State().iFrameID, 2u);
  // The slave's first choice cut both of its port-0 streams in the one job.
  EXPECT_EQ(CapturedStream(0).flgBRA, 1);
  EXPECT_EQ(CapturedStream(1).flgBRA, 1);

  // Cut streams: at once, from any category; a block past the stream is refused.
  Find<QComboBox>("PopBRAStats")->setCurrentIndex(3);
  EXPECT_TRUE(hooks.ShowBraBlock(0, 0, 1));
  EXPECT_FALSE(Pump().GetTask().IsRunning());
  EXPECT_EQ(window.State().iBraStreamID, 0);
  EXPECT_EQ(window.State().iBraShow, 0);
  EXPECT_EQ(Text("L_BlockCnt"), "1/7");
  EXPECT_EQ(shownFrames_.back(), 0u);
  EXPECT_FALSE(hooks.ShowBraBlock(0, 0, 8));
  EXPECT_EQ(Text("L_BlockCnt"), "1/7");
}

TEST_F(CaptureBraPageTest, AStreamWithoutBlocksShowsNoBlock) {
  ZelParser& window = Loaded();
  CapturedStream().iEndFrame = 0;  // start = end: no frame
  Find<QComboBox>("PopDeviceDP0")->setCurrentIndex(0);
  FinishExtraction(Pump());
  EXPECT_EQ(CapturedStream().flgBRA, 1);
  EXPECT_EQ(Rows("PopBRAStats"), QStringList{"All (0)"});
  EXPECT_EQ(window.State().iBraSlaveID, 0);
  EXPECT_EQ(Text("L_BlockCnt"), "0/0");
  EXPECT_FALSE(Find<QScrollBar>("ScrollBarBlockCnt")->isEnabled());
  EXPECT_EQ(Text("L_HeaderCRC"), "Header CRC n/a");
  EXPECT_EQ(Text("L_FrameID"), "");
  EXPECT_EQ(Find<QTreeWidget>("ListboxDataBytes")->topLevelItemCount(), 0);
}

TEST_F(CaptureBraPageTest, ClosingStopsTheJobAndKeepsNothingOfIt) {
  ZelParser& window = Loaded();
  const std::shared_ptr<ZelCapture> capture = window.Capture();
  Find<QComboBox>("PopDeviceDP0")->setCurrentIndex(0);
  TaskPump& pump = Pump();
  window.close();
  EXPECT_FALSE(pump.GetTask().IsRunning());
  const Stream& stream = *capture->CapturedDevices[0]->Ports[0]->Streams[0];
  EXPECT_EQ(stream.flgBRA, 0);
  EXPECT_EQ(BraBlockCount(stream), 0u);
  EXPECT_EQ(capture->CapturedDevices[0]->flgBRAExtracted, 0);
}

// The page for the documentation (docs/capture-bra-blocks.png). Not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*BraBlocksScreenshot*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
TEST_F(CaptureBraPageTest, DISABLED_BraBlocksScreenshot) {
  ZelParser& window = Loaded();
  SetContentSize(1034, 803);
  Find<TabPanel>("TabPanelAnalyzer")->SetCurrentPage(kPageBRABlocks);
  Find<QComboBox>("PopDeviceDP0")->setCurrentIndex(0);
  FinishExtraction(Pump());
  Find<QScrollBar>("ScrollBarBlockCnt")->setValue(1);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QCoreApplication::processEvents();
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  const QString folder = named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
  ASSERT_TRUE(window.grab().save(QDir(folder).filePath("capture-bra-blocks.png")));
}

}  // namespace
}  // namespace corvalis
