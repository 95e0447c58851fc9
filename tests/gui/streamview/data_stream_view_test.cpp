// The data stream viewer opened from the capture parser on a small capture: the opening for PCM and
// PDM streams, the end of the processing pass, the data-block table and its navigation, the error
// browser, the block highlight in the parser, closing and reopening, a failing pass, and the
// layout under resizing.
//
// The capture writer comes before any Qt header: it names a variable `slots`, a word Qt defines.
#include "gui/streamview/data_stream_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressDialog>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../core/test_support.h"
#include "../app/window1_test_support.h"
#include "../capture/parser_test_support.h"
#include "stream_viewer_test_support.h"
#include "core/model/device.h"
#include "gui/app/window1.h"
#include "gui/menus/menu_table.h"
#include "gui/streamview/rectangle_shape.h"
#include "gui/streamview/stream_export_actions.h"
#include "gui/task_pump.h"

namespace corvalis {
namespace {

using test_streamview::kFrames;

// The words of a PCM stream of two channels: block b, channel index c holds (b x 16 + c) << 16.
std::vector<uint32_t> PcmWords(int blocks) {
  // The words lie block after block, so block b, channel index c is at index b x 2 + c. The 16-bit
  // value sits in the upper half of its word: block 1 gives 16 << 16 = 0x100000 and 17 << 16 =
  // 0x110000. No blocks give an empty vector, which the tests use for a stream without samples.
  std::vector<uint32_t> words;
  for (int b = 0; b < blocks; ++b)
    for (uint32_t c = 0; c < 2; ++c) words.push_back((static_cast<uint32_t>(b) * 16 + c) << 16);
  return words;
}

// The shared capture, its slave with the device ID 00 05 AB 10 FF 01.
std::shared_ptr<ZelCapture> CaptureWith(std::shared_ptr<Stream> stream) {
  // The capture must hold at least one device, since the last one is dereferenced at once. Only
  // the bytes 05 AB 10 FF 01 are set here; the leading 00 is left as the shared capture has it.
  std::shared_ptr<ZelCapture> capture = test_streamview::CaptureWith(std::move(stream));
  Device& device = *capture->CapturedDevices.back();
  device.SCP_DevID_1 = 5;
  device.SCP_DevID_2 = 0xAB;
  device.SCP_DevID_3 = 0x10;
  device.SCP_DevID_4 = 0xFF;
  device.SCP_DevID_5 = 1;
  return capture;
}

// Each call makes a new stream, so a test may change its fields freely before opening it. The
// fields depend on each other: mask 5 has bits 0 and 2 set, which are the two channels of
// iNbrOfChannels, and PcmWords lays down two words per block. The default of 40 blocks gives 80
// words; a test that changes the channel count or the words has to keep this in mind.
std::shared_ptr<Stream> PcmStream(int blocks = 40) {
  auto stream = std::make_shared<Stream>();
  stream->iSampleLength = 16;
  stream->iNbrOfChannels = 2;
  stream->iPortEnable = 5;  // channels 1 and 3
  stream->iBlockGroupCount = 1;
  stream->iFrameRows = 48;
  stream->iFrameCols = 2;
  stream->iStartFrame = 0;
  stream->iEndFrame = kFrames;
  stream->fSampleRate = 48;
  // Red is in the top byte, then green, then blue: the viewer's colour field must come out as
  // QColor(0x12, 0xAB, 0x34).
  stream->SlotColor = 0x12AB34;
  stream->flgPCM = 1;
  stream->iSamplesPCM = PcmWords(blocks);
  return stream;
}

// A single channel of one bit per sample, so each bit is a data block of its own and a word holds
// 32 of them: the default 64 words are 2048 blocks. The low hex digit 5 differs from the rest of
// the pattern, so the first rows of the table show from which end a word is read.
std::shared_ptr<Stream> PdmStream(int words = 64) {
  auto stream = std::make_shared<Stream>();
  stream->iSampleLength = 1;
  stream->iNbrOfChannels = 1;
  stream->iPortEnable = 1;
  stream->iBlockGroupCount = 1;
  stream->iFrameRows = 48;
  stream->iFrameCols = 2;
  stream->iEndFrame = kFrames;
  stream->fSampleRate = 3072;
  stream->flgPDM = 1;
  stream->iSamplesPDM.assign(static_cast<size_t>(words), 0xF0F0F0F5u);
  return stream;
}

// Drives the viewer step by step without waiting on timers: OpenWith puts a capture into the
// parser, ShowViewer opens the viewer on it, and EndPass finishes the processing pass. Between
// ShowViewer and EndPass a test can look at the viewer as it is while the pass runs. The helpers
// from EndPass down use viewer_, so they need a ShowViewer that succeeded.
class DataStreamViewTest : public ParserWindowTest {
 protected:
  // The viewer works on the parser window, so it has to be gone before the base class takes that
  // window down. Closing only posts the deletion, and no event loop runs here to carry it out, so
  // the deferred deletes are sent by hand.
  void TearDown() override {
    CloseDataStreamView();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ParserWindowTest::TearDown();
  }

  // The parser on a capture of 40 pings whose slave (bus address 11, device ID 00 05 AB 10 FF 01)
  // carries `stream` on its data port 3, the samples already extracted.
  ZelParser& OpenWith(std::shared_ptr<Stream> stream) {
    // The hooks must be in place before ShowViewer, because the parser's menu command reaches the
    // viewer through them. The capture is put in directly and not loaded from a file, so
    // RefreshAfterLoad has to be called here to bring the parser's pages in line with it.
    ZelParser& window = Open();
    InstallDataStreamViewerHooks(window, &dialogs_);
    capture_ = CaptureWith(std::move(stream));
    window.Capture() = capture_;
    window.RefreshAfterLoad();
    return window;
  }

  // Tools > "Data Stream Viewer" on stream (slave, port, stream), then the parser's tick that ends
  // the extraction and shows the viewer.
  DataStreamView* ShowViewer(int8_t slave = 0, int8_t port = 0, int8_t stream = 0) {
    // The command takes its stream from the parser's current slave, port and stream indices, so
    // they are set first. These are positions in the capture's lists, not addresses: slave 0 is
    // the one shown as "Slave : 11", and its port 0 is shown as "Data Port : 3".
    ZelParserState& state = window_->State();
    state.iAxSlaveID = slave;
    state.iAxPortID = port;
    state.iAxStreamID = stream;
    window_->RunMenuCommand(QStringLiteral("ToolsDataStreamViewer"));
    // The tick is called directly so that the test does not depend on the timer's interval. If the
    // extraction fails no viewer opens, and both the result and viewer_ are null.
    window_->Hooks().Timer2Action();
    viewer_ = FindDataStreamView();
    return viewer_;
  }

  // The opening pass ended and its events delivered, then one tick of Timer1.
  void EndPass() {
    // The order matters: Join waits for the worker to finish, Drain hands its posted events to
    // this thread, and only then can the tick find the pass ended and fill the table, the captions
    // and the size popup. A tick before Drain would still take the pass as running.
    TaskPump& pump = viewer_->TaskProcessSamples();
    pump.GetTask().Join();
    pump.Drain();
    viewer_->Timer1_Action();
  }

  // The same order as in EndPass, for the pass that a click on "CB_ConvertPDM" starts; that one is
  // watched by Timer2 instead of Timer1.
  void EndRebuild() {
    TaskPump& pump = viewer_->TaskDecimateSamples();
    pump.GetTask().Join();
    pump.Drain();
    viewer_->Timer2_Action();
  }

  // Looks a control up by its layout name. An unknown name or a wrong type fails the test but does
  // not stop it, and the callers use the result straight away, so the name must exist and T must
  // fit the control.
  template <class T>
  T* V(const char* name) {
    T* widget = viewer_->control<T>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QTreeWidget* List() { return V<QTreeWidget>("ListboxData"); }

  // The row counts from the top of the page shown, not from the first block of the stream: with
  // the page at block 12, Row(0) begins with "12". Rows below the last block exist too and have
  // empty cells. The row must lie on the page, as the item is not checked for null.
  QStringList Row(int row) {
    QStringList cells;
    QTreeWidgetItem* item = List()->topLevelItem(row);
    for (int c = 0; c < List()->columnCount(); ++c) cells << item->text(c);
    return cells;
  }

  QStringList Headings() {
    QStringList texts;
    for (int c = 0; c < List()->columnCount(); ++c) texts << List()->headerItem()->text(c);
    return texts;
  }

  QStringList PopupItems(const char* name) {
    QStringList items;
    auto* popup = V<QComboBox>(name);
    for (int i = 0; i < popup->count(); ++i) items << popup->itemText(i);
    return items;
  }

  QString Text(const char* name) { return V<QLabel>(name)->text(); }

  std::shared_ptr<ZelCapture> capture_;
  // Not owned: the viewer deletes itself after closing. Once the deferred deletes are sent the
  // pointer is stale until the next ShowViewer sets it again.
  DataStreamView* viewer_ = nullptr;
};

TEST_F(DataStreamViewTest, TheParserOpensTheViewerOnAPcmStreamWithTheChannelsOfItsMask) {
  OpenWith(PcmStream());
  ASSERT_NE(ShowViewer(), nullptr);
  EXPECT_EQ(window_->State().flgShowDataStream, 1);
  EXPECT_EQ(viewer_->windowTitle(), "Data Stream View");
  // Mask 5 has bits 0 and 2 set, so the columns are headed by the channel numbers 1 and 3 and not
  // by their positions 1 and 2. With the two fixed columns that makes four.
  EXPECT_EQ(Headings(), (QStringList{"Block ID", "RT", "Ch 1", "Ch 3"}));
  EXPECT_EQ(List()->columnCount(), 4);
  EXPECT_EQ(List()->header()->sectionSize(2), 74);
  // A whole word is shown, not cut.
  EXPECT_LE(List()->fontMetrics().horizontalAdvance("0xFFFFFFFF") + 16, 74)
      << QFontInfo(List()->font()).pixelSize();
  // The boxes, the swatches and iTraceEnable are indexed by channel number less one, so the two
  // carried channels are at 0 and 2 and index 1 stays off, although the words of the second
  // channel stand at position 1 in each block.
  for (int j = 0; j < 8; ++j) {
    const bool carried = j == 0 || j == 2;
    EXPECT_EQ(viewer_->CB_Channel(j)->isEnabled(), carried) << j;
    EXPECT_EQ(viewer_->CB_Channel(j)->isChecked(), carried) << j;
    EXPECT_EQ(viewer_->RectChannel(j)->isEnabled(), carried) << j;
    EXPECT_EQ(viewer_->State().iTraceEnable[static_cast<size_t>(j)], carried ? 1 : 0) << j;
  }
  EXPECT_TRUE(V<QCheckBox>("CB_ConvertPDM")->isHidden());
  EXPECT_TRUE(V<QLabel>("L_TestMode")->isHidden());
  // While the pass runs the activity shows and the table stays blank.
  EXPECT_FALSE(V<QLabel>("L_Activity")->isHidden());
  EXPECT_FALSE(V<QProgressBar>("ProgressBarActivity")->isHidden());
  EXPECT_TRUE(viewer_->Timer1().isActive());
  EXPECT_EQ(Text("L_SlaveAddr"), "Slave : 11");
  EXPECT_EQ(Text("L_SlaveEA"), "(0x0005AB10FF01)");
  EXPECT_EQ(Text("L_PortNbr"), "Data Port : 3");
  EXPECT_EQ(viewer_->control<RectangleShape>("Rect_StreamColor")->FillColor(), QColor(0x12, 0xAB, 0x34));

  // The hook is set while the pass is still unfinished, so it counts just what the end of the pass
  // triggers: the size popup is refilled, yet the spectrum may be asked for only once.
  int spectra = 0;
  viewer_->Hooks().PopFFTSize_Change = [&spectra] { ++spectra; };
  EndPass();
  EXPECT_FALSE(viewer_->Timer1().isActive());
  EXPECT_TRUE(V<QLabel>("L_Activity")->isHidden());
  EXPECT_TRUE(V<QProgressBar>("ProgressBarActivity")->isHidden());
  EXPECT_TRUE(V<QLabel>("L_Errors")->isHidden());
  EXPECT_TRUE(V<QScrollBar>("ScrollBarSampleID")->isHidden());
  EXPECT_TRUE(V<QLabel>("L_SampleID")->isHidden());
  EXPECT_EQ(Text("L_ChannelRate"), "Channel Rate : 48 kHz");
  EXPECT_EQ(Text("L_SampleRate"), "Sample Rate :");
  EXPECT_EQ(V<QLineEdit>("T_SampleRate")->text(), "48");
  EXPECT_TRUE(V<QLineEdit>("T_SampleRate")->isReadOnly());
  // Two channels of 16 bits in one block group: 2 x 16 x 1 = 32 bits.
  EXPECT_EQ(Text("L_BlockSize"), "Block Size : 32 bits");
  EXPECT_EQ(Text("L_SampleSize"), "Sample Size : 16 bits");
  // The value of the scroll bar is the block in the top row, so 40 blocks run from 0 to 39 and the
  // last block can be brought to the top of the page.
  EXPECT_EQ(V<QScrollBar>("ScrollBarSamples")->maximum(), 39);
  EXPECT_EQ(V<QScrollBar>("ScrollBarSamples")->value(), 0);
  // The popup opens with a fixed list from 256 up, and the end of the pass replaces it to suit the
  // stream. The 40 blocks give 40 samples per channel, and 32 is the largest power of two that
  // fits.
  EXPECT_EQ(PopupItems("PopFFTSize"), (QStringList{"Auto", "32"}));
  EXPECT_EQ(V<QComboBox>("PopFFTSize")->currentText(), "Auto");
  EXPECT_EQ(spectra, 1);
  ASSERT_GT(List()->topLevelItemCount(), 3);
  // The cells show the whole 32-bit word, not the 16-bit sample in its upper half: the second word
  // of block 0 holds the value 1 and reads 0x10000.
  EXPECT_EQ(Row(0), (QStringList{"0", "RT", "0x0", "0x10000"}));
  EXPECT_EQ(Row(1), (QStringList{"1", "RT", "0x100000", "0x110000"}));
  EXPECT_TRUE(List()->topLevelItem(0)->isSelected());
  EXPECT_FALSE(List()->topLevelItem(1)->isSelected());
  EXPECT_TRUE(V<QCheckBox>("CB_ConvertPDM")->isHidden());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DataStreamViewTest, APdmStreamShowsTheDecimationBoxNarrowColumnsAndBareWords) {
  OpenWith(PdmStream());
  ASSERT_NE(ShowViewer(), nullptr);
  auto* box = V<QCheckBox>("CB_ConvertPDM");
  EXPECT_FALSE(box->isHidden());
  EXPECT_FALSE(box->isEnabled());  // not before the opening pass has ended
  // A PDM cell holds a single digit, so its column is about half as wide as the 74 pixels a full
  // hex word gets.
  EXPECT_EQ(List()->header()->sectionSize(2), 36);
  EXPECT_EQ(Headings(), (QStringList{"Block ID", "RT", "Ch 1"}));
  EndPass();
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(Text("L_SampleRate"), "Bit Rate :");
  EXPECT_EQ(V<QLineEdit>("T_SampleRate")->text(), "3072");
  EXPECT_EQ(Text("L_SampleSize"), "Sample Size : 1 bit");
  // 0xF0F0F0F5: bits 1, 0, 1, 0, 1, 1, 1, 1, 0 ... from bit 0.
  EXPECT_EQ(Row(0), (QStringList{"0", "", "1"}));
  // This row settles the bit order: read from the top bit, the word 0xF0F0F0F5 would begin 1, 1,
  // 1, 1 and the second row would show 1.
  EXPECT_EQ(Row(1), (QStringList{"1", "", "0"}));
  // 2048 raw bits: one size, 2048.
  EXPECT_EQ(PopupItems("PopFFTSize"), (QStringList{"Auto", "2048"}));

  // The click starts the rebuild on a worker. The box stays disabled until that has ended, so a
  // second click cannot start another rebuild over the first.
  box->click();
  EXPECT_FALSE(box->isEnabled());
  EXPECT_TRUE(viewer_->Timer2().isActive());
  EXPECT_FALSE(V<QLabel>("L_Activity")->isHidden());
  // A tick while the rebuild runs (its end not yet delivered) names the step; it knows only the
  // codes of the PDM samples.
  viewer_->State().flgActivity = 5;
  // However far the worker has really come, the viewer takes the rebuild as running until
  // EndRebuild drains the pump. That is why the text can be checked here for two codes one after
  // the other.
  viewer_->Timer2_Action();
  EXPECT_EQ(V<QLabel>("L_Activity")->text(), "-");
  viewer_->State().flgActivity = 4;
  viewer_->Timer2_Action();
  EXPECT_EQ(V<QLabel>("L_Activity")->text(), "PDM Sample Decimation...");
  EndRebuild();
  EXPECT_TRUE(box->isEnabled());
  EXPECT_FALSE(viewer_->Timer2().isActive());
  EXPECT_TRUE(V<QLabel>("L_Activity")->isHidden());
  EXPECT_EQ(viewer_->State().iPdmMode, 1);
  // The table still pages through every bit, not only as many rows as there are decimated samples.
  EXPECT_EQ(viewer_->State().iNbrOfSamples, 32);
  // The 64 words hold 64 x 32 = 2048 one-bit blocks, so the last index is 2047. If the range were
  // taken from the 32 decimated samples it would end at 31 and most of the bits would be out of
  // reach.
  EXPECT_EQ(V<QScrollBar>("ScrollBarSamples")->maximum(), 2047);
  // 2048 bits decimated by 64: 32 samples.
  EXPECT_EQ(PopupItems("PopFFTSize"), (QStringList{"Auto", "32"}));
  // The table keeps the raw bits.
  EXPECT_EQ(Row(0), (QStringList{"0", "", "1"}));
}

TEST_F(DataStreamViewTest, TestErrorsShowTheirCountAndTheBrowserMovesTheTable) {
  auto stream = PcmStream();
  stream->iPortDataMode = 2;  // Static0: every non-zero word is an error
  // 80 words are the same 40 blocks of two channels, now all zero, so the three words set below
  // are the only errors. Their index is block x 2 + channel index: 12 x 2 + 1 = 25 is the second
  // word of block 12.
  stream->iSamplesPCM.assign(80, 0);
  stream->iSamplesPCM[12 * 2 + 1] = 0x10000;
  stream->iSamplesPCM[20 * 2 + 0] = 0x10000;
  stream->iSamplesPCM[30 * 2 + 1] = 0x10000;
  OpenWith(stream);
  ASSERT_NE(ShowViewer(), nullptr);
  EXPECT_FALSE(V<QLabel>("L_TestMode")->isHidden());
  EXPECT_EQ(Text("L_TestMode"), "Static0 Test Mode enabled");
  EndPass();
  EXPECT_FALSE(V<QLabel>("L_Errors")->isHidden());
  EXPECT_EQ(Text("L_Errors"), "Number of meaningful errors: 3");
  auto* browser = V<QScrollBar>("ScrollBarSampleID");
  EXPECT_FALSE(browser->isHidden());
  // The browser's value is the index of an error in the list, not a block: three errors give 0 to
  // 2.
  EXPECT_EQ(browser->maximum(), 2);
  EXPECT_EQ(browser->value(), 0);
  // The label counts the channel by its place in the block, from 1. The word at index 25 is the
  // second of block 12, so it reads "Channel 2", while its column in the table is headed "Ch 3"
  // after the mask.
  EXPECT_EQ(Text("L_SampleID"), "Data Block 12, Channel 2");
  // The end of the pass already goes to the first error: without any input the page starts at
  // block 12, and its top row is selected.
  EXPECT_EQ(V<QScrollBar>("ScrollBarSamples")->value(), 12);
  EXPECT_EQ(Row(0)[0], "12");
  EXPECT_TRUE(List()->topLevelItem(0)->isSelected());

  browser->setValue(2);
  EXPECT_EQ(Text("L_SampleID"), "Data Block 30, Channel 2");
  EXPECT_EQ(Row(0)[0], "30");
  EXPECT_TRUE(List()->topLevelItem(0)->isSelected());
  EXPECT_EQ(viewer_->State().iErrorID, 2);
}

TEST_F(DataStreamViewTest, WheelTabChangeClicksAndArrowsMoveThePageAndTheSelection) {
  OpenWith(PcmStream());
  ASSERT_NE(ShowViewer(), nullptr);
  EndPass();
  QWidget* viewport = List()->viewport();
  // Qt reports the wheel in steps of 120 per notch, negative toward the user. The event goes to
  // the viewport, where a scroll area gets its wheel input, and sendEvent returns after it has
  // been handled, so the state can be checked at once.
  auto wheel = [&](int angle) {
    QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  };
  wheel(-120);  // one notch toward the user: three blocks on
  EXPECT_EQ(viewer_->State().iSampleIndex, 3);
  EXPECT_EQ(Row(0)[0], "3");
  // Two notches back are six blocks, but the page is only at 3, so it stops at 0.
  wheel(240);
  EXPECT_EQ(viewer_->State().iSampleIndex, 0);
  // Twenty notches ask for block 60; the page stops at 39, the last block, which then stands alone
  // at the top with blank rows below it.
  for (int i = 0; i < 20; ++i) wheel(-120);
  EXPECT_EQ(viewer_->State().iSampleIndex, 39);
  EXPECT_EQ(Row(0)[0], "39");
  EXPECT_EQ(Row(1)[0], "");  // beyond the last block

  // Back to the "Data Blocks" tab: the page starts where the waveform does, never past the end.
  viewer_->State().iShowBlockID = 7;
  // The argument is the index of the tab, and the page start is taken from iShowBlockID when the
  // tab is entered. A start of 500 is cut to the last block, 39, as the next case shows.
  viewer_->TabPanelSignal_Change(0);
  EXPECT_EQ(Row(0)[0], "7");
  viewer_->State().iShowBlockID = 500;
  viewer_->TabPanelSignal_Change(0);
  EXPECT_EQ(Row(0)[0], "39");
  // Leaves the page at block 5 for the clicks below, which makes the third row block 7.
  viewer_->State().iShowBlockID = 5;
  viewer_->TabPanelSignal_Change(0);

  // The click is aimed with visualItemRect, which needs a window that is shown and laid out, so
  // the test waits until it is exposed.
  viewer_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer_));
  QTreeWidgetItem* third = List()->topLevelItem(2);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, List()->visualItemRect(third).center());
  // iSelectedSample holds the block and not the row: the third row of a page starting at 5 is 5 +
  // 2 = 7. The arrow keys move on from there, up to 6 and then down twice to 8.
  EXPECT_EQ(viewer_->State().iSelectedSample, 7);
  QTest::keyClick(List(), Qt::Key_Up);
  EXPECT_EQ(viewer_->State().iSelectedSample, 6);
  QTest::keyClick(List(), Qt::Key_Down);
  QTest::keyClick(List(), Qt::Key_Down);
  EXPECT_EQ(viewer_->State().iSelectedSample, 8);
}

TEST_F(DataStreamViewTest, EscapeAndClosingEndTheHighlightAndRedrawOnlyInsideTheSpan) {
  OpenWith(PcmStream());
  std::vector<uint32_t> redrawn;
  // Set before the viewer opens, so the check for an empty list after the first Escape also proves
  // that opening the viewer redraws no frame.
  window_->Hooks().ShowFrame = [&redrawn](uint32_t frame) { redrawn.push_back(frame); };
  ASSERT_NE(ShowViewer(), nullptr);
  EndPass();
  ZelParserState& parser = window_->State();
  // Puts the parser in the state of a block highlighted over the frames 10 to 20 while it displays
  // the given frame. Each case has to set this again, because ending the highlight clears
  // flgShowBlockInFrame.
  auto highlight = [&](uint32_t frame) {
    parser.flgShowBlockInFrame = 1;
    parser.iShowFrameID = 10;
    parser.iShowEndFrameID = 20;
    parser.iFrameID = frame;
  };

  highlight(25);  // outside the span
  QTest::keyClick(List(), Qt::Key_Escape);
  EXPECT_EQ(parser.flgShowBlockInFrame, 0);
  EXPECT_TRUE(redrawn.empty());
  // -1 stands for no selected block; 0 would be the first block.
  EXPECT_EQ(viewer_->State().iSelectedSample, -1);
  for (int i = 0; i < List()->topLevelItemCount(); ++i) EXPECT_FALSE(List()->topLevelItem(i)->isSelected());

  highlight(15);
  QTest::keyClick(List(), Qt::Key_Escape);
  EXPECT_EQ(parser.flgShowBlockInFrame, 0);
  EXPECT_EQ(redrawn, (std::vector<uint32_t>{15}));

  // A frame number past the capture is never drawn.
  highlight(15);
  // The span is widened to 100 so that frame 50 lies inside it. Only the length of the capture, 40
  // frames, can then keep the frame from being drawn, and the list stays at its one entry.
  parser.iShowEndFrameID = 100;
  parser.iFrameID = 50;
  QTest::keyClick(List(), Qt::Key_Escape);
  EXPECT_EQ(redrawn.size(), 1u);

  // Frame 20 is the last of the span and is still redrawn, so the span includes its end. Closing
  // the window has to clear the highlight in the same way as Escape does.
  highlight(20);
  viewer_->close();
  EXPECT_EQ(parser.flgShowBlockInFrame, 0);
  EXPECT_EQ(parser.flgShowDataStream, 0);
  EXPECT_EQ(redrawn, (std::vector<uint32_t>{15, 20}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FindDataStreamView(), nullptr);
}

TEST_F(DataStreamViewTest, ReopeningStartsFromTheInitialValuesAndShowingAgainKeepsTheStream) {
  auto first = PcmStream();
  OpenWith(first);
  ASSERT_NE(ShowViewer(), nullptr);
  EndPass();
  DataStreamViewState& state = viewer_->State();
  // Four values that differ from what a new viewer starts with, so that a value carried over into
  // the reopened window would show up below.
  state.TraceBold[0] = 1;
  state.fZoomY = 4;
  state.iSelectedSample = 7;
  state.Spectrum.iAverage = 9;
  // Shown again while open: the same window and stream.
  DataStreamView* again = ShowDataStreamView(*window_, 0, 0, 0, &dialogs_);
  EXPECT_EQ(again, viewer_);
  EXPECT_EQ(viewer_->State().fZoomY, 4);

  // The window has to be really deleted before the reopening; otherwise ShowViewer could find the
  // old one, and the check would say nothing about a new viewer.
  viewer_->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(FindDataStreamView(), nullptr);
  ASSERT_NE(ShowViewer(), nullptr);
  // A new reference is needed: the earlier one points into the window that has been deleted. The
  // values are read before the pass has ended, so they are those the viewer opens with.
  const DataStreamViewState& fresh = viewer_->State();
  EXPECT_EQ(fresh.TraceBold[0], 0);
  EXPECT_EQ(fresh.fZoomY, 1.0);
  EXPECT_EQ(fresh.iSelectedSample, 0);
  EXPECT_EQ(fresh.Spectrum.iAverage, 1);
  EXPECT_EQ(window_->State().flgShowDataStream, 1);
}

TEST_F(DataStreamViewTest, ClosingDuringALongPassStopsItCleanly) {
  auto stream = PcmStream(0);
  stream->iPortDataMode = 1;  // and a PRBS check after the extraction
  // 8 << 20 is 8388608 words, or 4194304 blocks of two channels, enough work that the pass should
  // still be busy when the window is closed right after opening.
  stream->iSamplesPCM.assign(8u << 20, 0x12345678u);
  OpenWith(stream);
  ASSERT_NE(ShowViewer(), nullptr);
  viewer_->close();
  // Close itself has to stop the worker and wait for it, not the later deletion: the task is asked
  // here while the window object still exists. A worker left running would go on using a viewer
  // that is about to be deleted.
  EXPECT_FALSE(viewer_->TaskProcessSamples().GetTask().IsRunning());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FindDataStreamView(), nullptr);
  EXPECT_EQ(window_->State().flgShowDataStream, 0);
  // A pass stopped by closing is not a failed pass, so no message may come up.
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DataStreamViewTest, AFailedPassShowsItsReasonAndLeavesAnEmptyTable) {
  auto stream = PcmStream();
  // The words are still there, but with no channels they cannot be divided into blocks, so the
  // pass itself fails after the viewer has opened. The reason reaches the user only when EndPass
  // delivers the end of the pass.
  stream->iNbrOfChannels = 0;
  OpenWith(stream);
  ASSERT_NE(ShowViewer(), nullptr);
  EndPass();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(dialogs_.messages[0].startsWith("The samples of the stream could not be processed"))
      << dialogs_.messages[0].toStdString();
  EXPECT_EQ(Row(0)[0], "");
  EXPECT_EQ(PopupItems("PopFFTSize"), (QStringList{"Auto"}));
}

TEST_F(DataStreamViewTest, AStreamWithoutSamplesGetsAutoAloneAndNoSpectrum) {
  OpenWith(PcmStream(0));
  ASSERT_NE(ShowViewer(), nullptr);
  int spectra = 0;
  viewer_->Hooks().PopFFTSize_Change = [&spectra] { ++spectra; };
  EndPass();
  EXPECT_EQ(PopupItems("PopFFTSize"), (QStringList{"Auto"}));
  // With no samples there is nothing to transform, so the hook that runs once for a filled stream
  // must not run at all.
  EXPECT_EQ(spectra, 0);
  EXPECT_EQ(Row(0)[0], "");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(DataStreamViewTest, AMissingStreamOrStartFrameOpensNothingAndReportsTheExtractionError) {
  auto stream = PcmStream();
  // The capture has kFrames frames, so a start five frames past its end leaves nothing to extract.
  // The failure comes before any viewer exists, unlike a failed processing pass, which leaves the
  // viewer open.
  stream->iStartFrame = kFrames + 5;
  OpenWith(stream);
  dialogs_.messages.clear();  // what the parser's own pages said of the stream
  EXPECT_EQ(ShowViewer(), nullptr);
  EXPECT_EQ(window_->State().flgShowDataStream, 0);
  EXPECT_EQ(dialogs_.messages, (std::vector<QString>{"An error happened during the sample extraction"}));
  // Indices that name no stream, through the hook itself.
  window_->State().flgShowDataStream = 1;
  // The port has a single stream, so index 3 names none. The flag was set to 1 just before to
  // prove that the hook clears it when nothing opens; otherwise the parser would go on believing
  // that a viewer is shown.
  window_->Hooks().ShowDataStreamViewer(0, 0, 3);
  EXPECT_EQ(FindDataStreamView(), nullptr);
  EXPECT_EQ(window_->State().flgShowDataStream, 0);
  EXPECT_EQ(dialogs_.messages.size(), 2u);
}

TEST_F(DataStreamViewTest, ResizingMovesTheControlsByTheirEdgeLocks) {
  OpenWith(PcmStream());
  ASSERT_NE(ShowViewer(), nullptr);
  EndPass();
  viewer_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer_));
  // Positions are taken relative to the central widget, so neither the menu bar nor the window
  // frame enters the expected numbers, and controls nested in a group box or a tab page are
  // measured on the same scale.
  auto place = [this](const char* name) {
    QWidget* widget = V<QWidget>(name);
    return QRect(widget->mapTo(viewer_->centralWidget(), QPoint(0, 0)), widget->size());
  };
  // Only the whole window can be resized, so the wanted change of the content is added to the
  // window's size. The events are processed afterwards because the controls move when the resize
  // is delivered.
  auto resizeContent = [this](int width, int height) {
    const QSize content = viewer_->centralWidget()->size();
    viewer_->resize(viewer_->size() + QSize(width - content.width(), height - content.height()));
    QApplication::processEvents();
  };
  // The expected places below are given for a content of 824 x 720 plus dx and dy, so the test
  // starts from exactly that size.
  resizeContent(824, 720);
  const int rowsBefore = List()->topLevelItemCount();
  const int dx = 100, dy = 60;
  resizeContent(824 + dx, 720 + dy);
  struct Case {
    const char* name;
    QRect expected;
  };
  // Each rectangle is x, y, width, height. A delta in the first pair means the control moves with
  // the right or bottom edge, one in the second pair that it stretches, and none that it stays.
  // "ScrollBarSamples" does both: it moves from x 773 to 873 and grows from 473 to 533 in height.
  const std::vector<Case> cases = {
      {"TabPanelSignal", {210, 14, 594 + dx, 686 + dy}},
      {"ListboxData", {221, 52, 553 + dx, 473 + dy}},
      {"CanvasFFT", {212, 103, 588 + dx, 300 + dy}},
      {"CanvasZoom", {212, 38, 588 + dx, 64}},
      {"CanvasWaveForm", {212, 439 + dy, 588 + dx, 226}},
      {"CanvasBitUsage", {212, 537 + dy, 588 + dx, 160}},
      {"ScrollBarSamples", {773 + dx, 52, 17, 473 + dy}},
      {"PopFFTSize", {280, 408 + dy, 80, 19}},
      {"popTimeSpan", {280, 670 + dy, 80, 22}},
      {"L_Freq", {575 + dx, 409 + dy, 114, 20}},
      {"B_ZoomMinus", {758 + dx, 670 + dy, 30, 21}},
      {"GroupBox1", {20, 20, 170, 221}},
      {"T_SampleRate", {118, 141, 38, 22}},
      {"GroupBox2", {20, 253, 170, 288}},
      {"CB_Channel(7)", {82, 503, 51, 20}},
      {"RectChannel(3)", {40, 375, 30, 20}},
      {"CB_ConvertPDM", {20, 553, 170, 20}},
      {"L_TestMode", {20, 577, 170, 20}},
      {"L_Errors", {20, 596, 170, 20}},
      {"ScrollBarSampleID", {20, 620, 170, 17}},
      {"L_SampleID", {20, 641, 170, 20}},
      {"L_Activity", {20, 662 + dy, 170, 20}},
      {"ProgressBarActivity", {20, 687 + dy, 170, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(place(c.name), c.expected) << c.name;
  // The taller table gets a longer page, filled again.
  EXPECT_GT(List()->topLevelItemCount(), rowsBefore);
  EXPECT_EQ(Row(0)[0], "0");
  // Never smaller than it opens.
  resizeContent(600, 500);
  // The request for 600 x 500 is held at the opening size, so the controls never have to fit in
  // less than the layout was made for.
  EXPECT_EQ(viewer_->centralWidget()->size(), QSize(824, 720));
}

TEST_F(DataStreamViewTest, TheLayoutHasItsControlsAndTheMenuBarItsItems) {
  OpenWith(PcmStream());
  ASSERT_NE(ShowViewer(), nullptr);
  // A control added to or taken from the layout changes this count, so the number has to be
  // updated along with it.
  EXPECT_EQ(viewer_->Controls().Names().size(), 56);
  for (const char* name : {"CanvasWaveForm", "CanvasZoom", "CanvasFFT", "CanvasBitUsage"})
    EXPECT_NE(viewer_->findChild<QWidget*>(QString::fromUtf8(name)), nullptr) << name;
  EXPECT_EQ(PopupItems("popTimeSpan"), (QStringList{"0.25", "0.5", "1", "2", "4", "8", "16", "32"}));
  EXPECT_EQ(V<QComboBox>("popTimeSpan")->currentText(), "1");
  // The pass has not been ended here, so the popup still has the list of the layout. After EndPass
  // it would offer only "Auto" and 32 for this stream.
  EXPECT_EQ(PopupItems("PopFFTSize"),
            (QStringList{"Auto", "256", "512", "1024", "2048", "4096", "8192", "16384"}));
  for (const char* name : {"CB_ShowCursors", "CB_ShowPoints", "CB_XScaleLog", "CB_Average"})
    EXPECT_FALSE(V<QCheckBox>(name)->isChecked()) << name;
  // A click on a heading never sorts.
  EXPECT_FALSE(List()->isSortingEnabled());
  EXPECT_EQ(List()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  QMenuBar* bar = viewer_->MenuBar5();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->objectName(), "MenuBar5");
  struct Item {
    const char* name;
    const char* text;
  };
  for (const Item& item :
       std::vector<Item>{{"FileExportDataBlocks", "Export Data Blocks in CSV"},
                         {"FileExportSamples", "Export Samples in CSV"},
                         {"FileExportTraces", "Export Time Data"},
                         {"FileExportFFTdata", "Export Frequency Data"},
                         {"FileExportSamplesinBinary", "Export Samples in Binary"},
                         {"FileExportDataBlocksinBinary", "ExportData Blocks in Binary"}}) {
    QAction* action = FindMenuItem(bar, QString::fromUtf8(item.name));
    ASSERT_NE(action, nullptr) << item.name;
    EXPECT_EQ(action->text(), item.text);
    EXPECT_TRUE(action->isEnabled()) << item.name;  // the exports attach their actions
  }
  bool exported = false;
  // The action is attached by the name of the menu item, and the lambda both records the call and
  // returns true. The trigger below then proves that the entry runs what was attached to it.
  viewer_->SetMenuAction(QStringLiteral("FileExportSamples"), [&exported] { return exported = true; });
  EXPECT_TRUE(FindMenuItem(bar, QStringLiteral("FileExportSamples"))->isEnabled());
  FindMenuItem(bar, QStringLiteral("FileExportSamples"))->trigger();
  EXPECT_TRUE(exported);
  ASSERT_NE(FindMenuItem(bar, QStringLiteral("FileQuit")), nullptr);
  // Quitting from the menu has to take the same way as closing the window, which clears the
  // parser's flag. The deletion that follows is delivered in TearDown.
  FindMenuItem(bar, QStringLiteral("FileQuit"))->trigger();
  EXPECT_EQ(window_->State().flgShowDataStream, 0);
}

TEST_F(DataStreamViewTest, BeforeTheOpeningTheLeftColumnShowsTheChannelSetsAndNothingRuns) {
  OpenWith(PcmStream());
  ASSERT_NE(ShowViewer(), nullptr);
  // A second window made directly, beside the one that is open. It is never given a stream, so its
  // controls show what the layout and the constructor set, before any channel mask or pass has
  // touched them.
  DataStreamView fresh(*window_, &dialogs_);
  for (int i = 0; i < 8; ++i) {
    QCheckBox* box = fresh.CB_Channel(i);
    RectangleShape* swatch = fresh.RectChannel(i);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(swatch, nullptr);
    EXPECT_FALSE(box->isChecked()) << i;
    EXPECT_TRUE(box->isEnabled()) << i;
    EXPECT_EQ(box->text(), QStringLiteral("Ch %1").arg(i + 1));
    // The index counts from 0 and the caption from 1: the box "Ch 1" has index 0. The handlers
    // tell the members of a set apart by this index.
    EXPECT_EQ(box->property("Index").toInt(), i);
    EXPECT_EQ(swatch->Index(), i);
    EXPECT_EQ(swatch->BorderWidth(), 2);
    EXPECT_EQ(swatch->TopLeftColor(), QColor(192, 192, 192));
    EXPECT_EQ(swatch->BottomRightColor(), QColor(97, 97, 97));
  }
  EXPECT_EQ(fresh.RectChannel(4)->FillColor(), QColor(255, 190, 125));
  for (const char* name :
       {"CB_ConvertPDM", "L_Errors", "ScrollBarSampleID", "L_SampleID", "L_Activity", "ProgressBarActivity"})
    EXPECT_TRUE(fresh.control<QWidget>(QString::fromUtf8(name))->isHidden()) << name;
  for (const char* name : {"GroupBox2", "L_TestMode"})
    EXPECT_FALSE(fresh.control<QWidget>(QString::fromUtf8(name))->isHidden()) << name;
  EXPECT_FALSE(fresh.Timer1().isActive());
  EXPECT_FALSE(fresh.Timer2().isActive());
  EXPECT_FALSE(fresh.TaskProcessSamples().GetTask().IsRunning());
  EXPECT_FALSE(fresh.TaskDecimateSamples().GetTask().IsRunning());
  // A window that never opened leaves the parser's flags to the open viewer.
  fresh.setAttribute(Qt::WA_DeleteOnClose, false);  // it lives on the stack
  // The open viewer still shows its stream, so closing this window must not clear the flag that
  // belongs to the other one.
  fresh.close();
  EXPECT_EQ(window_->State().flgShowDataStream, 1);
}

TEST_F(DataStreamViewTest, EachMemberOfTheChannelSetsReportsItsIndex) {
  OpenWith(PcmStream());
  ASSERT_NE(ShowViewer(), nullptr);
  EndPass();
  std::vector<int> pressed;
  for (int i = 0; i < 8; ++i)
    QObject::connect(viewer_->RectChannel(i), &RectangleShape::MouseDown,
                     [&pressed](RectangleShape* sender, QPoint) { pressed.push_back(sender->Index()); });
  std::vector<int> shown;
  viewer_->Hooks().ChannelShown = [&shown](int channel) { shown.push_back(channel); };
  // Channel index 2 is one of the two that mask 5 enables. The choice matters, because Qt passes
  // no mouse press to a disabled widget.
  QTest::mouseClick(viewer_->RectChannel(2), Qt::LeftButton);
  EXPECT_EQ(pressed, (std::vector<int>{2}));
  viewer_->CB_Channel(2)->click();  // "Ch 3" unticked
  EXPECT_EQ(shown, (std::vector<int>{2}));
  EXPECT_EQ(viewer_->State().iTraceEnable[2], 0);
  EXPECT_EQ(viewer_->State().iTraceEnable[0], 1);
  viewer_->CB_Channel(2)->click();
  EXPECT_EQ(viewer_->State().iTraceEnable[2], 1);
  // The channel boxes do not change the table: every channel keeps its column.
  EXPECT_EQ(Row(0), (QStringList{"0", "RT", "0x0", "0x10000"}));
}

// The user's way: the main window's Tools > "ZEL Capture Parser", a stream chosen in the parser and
// its Tools > "Data Stream Viewer".
class DataStreamViewFromMainWindowTest : public test_streamview::ViewerFromMainWindowTest {
 protected:
  // Unlike DataStreamViewTest::ShowViewer, this returns a viewer whose opening pass has ended: the
  // tests read filled rows and error counts from it at once. The result can be null, so each test
  // checks it first.
  DataStreamView* OpenViewer(std::shared_ptr<Stream> stream) { return OpenViewerOn(CaptureWith(std::move(stream))); }
};

TEST_F(DataStreamViewFromMainWindowTest, TheParsersToolsMenuOpensTheViewerOnTheChosenStream) {
  DataStreamView* viewer = OpenViewer(PcmStream());
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(FindZelParser()->State().flgShowDataStream, 1);
  auto* list = viewer->control<QTreeWidget>(QStringLiteral("ListboxData"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->headerItem()->text(3), "Ch 3");
  EXPECT_EQ(list->topLevelItem(1)->text(2), "0x100000");
  EXPECT_TRUE(dialogs_.messages.empty());
  // Closing the parser closes the viewer with it.
  FindZelParser()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FindDataStreamView(), nullptr);
}

// The content area of `viewer` resized to `size`, the resize delivered.
void ResizeContent(DataStreamView& viewer, QSize size) {
  // The window is larger than its content by the menu bar, so the difference is kept and only the
  // content reaches the given size.
  const QSize content = viewer.centralWidget()->size();
  viewer.resize(viewer.size() + size - content);
  QApplication::processEvents();
}

// Where a control of `viewer` lies in its content area.
QRect Place(DataStreamView& viewer, const char* name) {
  // An unknown name fails the test and gives an empty rectangle, so the checks for the remaining
  // controls still run.
  QWidget* widget = viewer.control<QWidget>(QString::fromUtf8(name));
  EXPECT_NE(widget, nullptr) << name;
  if (widget == nullptr) return {};
  return QRect(widget->mapTo(viewer.centralWidget(), QPoint(0, 0)), widget->size());
}

// The sizes the viewer is checked at: as it opens, the usual laptop screens, a large window.
const std::vector<QSize> kViewerSizes = {{824, 720}, {1300, 950}, {1360, 745}, {1366, 768}, {1600, 1000}};

TEST_F(DataStreamViewFromMainWindowTest, TheLeftColumnKeepsItsControlsAtEverySize) {
  auto stream = PcmStream();
  stream->iPortDataMode = 2;  // Static0 with errors: the error browser is shown
  stream->iSamplesPCM[3] = 0x10000;
  DataStreamView* viewer = OpenViewer(stream);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
  // The browser is hidden for a stream without errors. This makes sure that the places checked
  // below are those of the column with everything the error case adds to it.
  ASSERT_FALSE(viewer->control<QWidget>(QStringLiteral("ScrollBarSampleID"))->isHidden());
  for (const QSize& size : kViewerSizes) {
    ResizeContent(*viewer, size);
    const QRect tabs = Place(*viewer, "TabPanelSignal");
    for (const char* name : {"GroupBox1", "GroupBox2", "CB_ConvertPDM", "L_TestMode", "L_Errors",
                             "ScrollBarSampleID", "L_SampleID", "L_Activity", "ProgressBarActivity"}) {
      const QRect place = Place(*viewer, name);
      // QRect::right is the last pixel inside the rectangle, so being less than the left edge of
      // the tabs means that the two do not share a pixel column.
      EXPECT_LT(place.right(), tabs.left()) << name << " at " << size.width() << " x " << size.height();
    }
    // The error browser stays between its two labels.
    EXPECT_GT(Place(*viewer, "ScrollBarSampleID").top(), Place(*viewer, "L_Errors").bottom());
    EXPECT_LT(Place(*viewer, "ScrollBarSampleID").bottom(), Place(*viewer, "L_SampleID").top());
  }
}

TEST_F(DataStreamViewFromMainWindowTest, TheDataBlockPageHoldsWholeRowsAtEverySize) {
  DataStreamView* viewer = OpenViewer(PcmStream());
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
  auto* list = viewer->control<QTreeWidget>(QStringLiteral("ListboxData"));
  ASSERT_NE(list, nullptr);
  for (const QSize& size : kViewerSizes) {
    ResizeContent(*viewer, size);
    const int rows = list->topLevelItemCount();
    ASSERT_GT(rows, 0) << size.width() << " x " << size.height();
    // The rectangle is in viewport coordinates and its bottom is the last pixel inside it, hence
    // the comparison with room - 1. For example, rows of 20 pixels in a room of 473 give 23 rows:
    // the last ends at 459, which fits within 472, and one more would end at 479. Blank rows below
    // the last block count as well.
    const QRect last = list->visualItemRect(list->topLevelItem(rows - 1));
    const int room = list->viewport()->height();
    // The last row is whole, and one more would not be.
    EXPECT_LE(last.bottom(), room - 1) << size.width() << " x " << size.height();
    EXPECT_GT(last.bottom() + last.height(), room - 1) << size.width() << " x " << size.height();
    EXPECT_EQ(list->topLevelItem(0)->text(0), "0");
  }
}

TEST_F(DataStreamViewFromMainWindowTest, TheStreamInformationCaptionsFitBesideTheirFields) {
  // The rate caption reads differently for the two kinds of stream, so the fields are checked with
  // a viewer of each kind.
  for (bool pcm : {true, false}) {
    DataStreamView* viewer = OpenViewer(pcm ? PcmStream() : PdmStream());
    ASSERT_NE(viewer, nullptr);
    struct Pair {
      const char* caption;
      const char* beside;
      QStringList texts;  // every text the caption can hold
    };
    for (const Pair& pair : std::vector<Pair>{{"L_SampleRate", "T_SampleRate", {"Sample Rate :", "Bit Rate :"}},
                                              {"L_PortNbr", "Rect_StreamColor", {"Data Port : 255"}}}) {
      auto* label = viewer->control<QLabel>(QString::fromUtf8(pair.caption));
      ASSERT_NE(label, nullptr) << pair.caption;
      const QRect caption = Place(*viewer, pair.caption);
      const QRect beside = Place(*viewer, pair.beside);
      // First the rectangles must not overlap; then the text itself is measured in the label's own
      // font. The second check is needed because a caption can be too wide for its label even
      // where the rectangles are well apart.
      EXPECT_LT(caption.right(), beside.left()) << pair.caption;
      const QFontMetrics metrics(label->font());
      for (const QString& text : pair.texts)
        EXPECT_LE(caption.left() + label->contentsRect().left() + metrics.horizontalAdvance(text), beside.left())
            << pair.caption << ": " << text.toStdString();
    }
    // The viewer goes before the parser it belongs to, and both are really deleted before the next
    // round opens them again from the main window.
    CloseDataStreamView();
    CloseZelParser();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(DataStreamViewFromMainWindowTest, AFailedExportShowsItsMessageWithoutAProgressBox) {
  DataStreamView* viewer = OpenViewer(PcmStream());
  ASSERT_NE(viewer, nullptr);
  auto* exports = viewer->findChild<StreamExportActions*>(QStringLiteral("StreamExports"));
  ASSERT_NE(exports, nullptr);
  const QString folder = home_.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString target = QDir(folder).filePath(QStringLiteral("Samples.csv"));
  // The file gets known contents before the folder is locked, so the last check can prove that no
  // failed export emptied or replaced it.
  test_support::WriteFileBytes(target.toStdString(), "old");
  dialogs_.onlyEventListSaves = false;
  dialogs_.saveFile = target;
  int failures = 0;
  for (const StreamExportItem& item : kStreamExportItems) {
    // The lock lasts for one round of the loop and is lifted at its end. Where the system cannot
    // make a folder unwritable the exports would succeed, so the test is skipped there.
    test_support::UnwritableFolder locked(folder.toStdString());
    if (!locked.Supported()) GTEST_SKIP() << "no read-only folders here";
    QAction* entry = FindMenuItem(viewer->MenuBar5(), QString::fromUtf8(item.Name));
    ASSERT_NE(entry, nullptr) << item.Name;
    // The export runs on a worker, but its end reaches the viewer only through Drain. The progress
    // box can therefore be checked right after the trigger, even if the worker has failed by then.
    entry->trigger();
    // The progress box of the run exists while it runs.
    EXPECT_NE(viewer->findChild<QProgressDialog*>(QStringLiteral("ExportProgress")), nullptr) << item.Name;
    exports->Pump().GetTask().Join();
    exports->Pump().Drain();
    // The count goes up by one with each entry of the menu, so an export that fails silently or
    // reports twice is caught at the item that does it.
    ASSERT_EQ(dialogs_.messages.size(), static_cast<size_t>(++failures)) << item.Name;
    EXPECT_EQ(dialogs_.messages.back(),
              "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by "
              "another application.");
    // The message stands alone: the run's progress box is gone when it shows, so no event loop that
    // the message runs can bring the box up.
    EXPECT_EQ(viewer->findChild<QProgressDialog*>(QStringLiteral("ExportProgress")), nullptr) << item.Name;
    EXPECT_TRUE(entry->isEnabled()) << item.Name;
  }
  EXPECT_EQ(test_support::ReadFileBytes(target.toStdString()), "old");
}

TEST_F(DataStreamViewFromMainWindowTest, TheErrorCountIsEveryErrorCountedBeyondTheKeptMillion) {
  // A Static1 PDM stream of zero bits, one more word than the million errors kept: each bit errs.
  const int words = static_cast<int>(TestErrorList::kMaxKept / 32) + 1;
  auto stream = PdmStream(words);
  stream->iPortDataMode = 3;
  // The static-one pattern expects ones, so zeros make each bit an error and the number of errors
  // can be worked out exactly.
  std::fill(stream->iSamplesPDM.begin(), stream->iSamplesPDM.end(), 0u);
  DataStreamView* viewer = OpenViewer(stream);
  ASSERT_NE(viewer, nullptr);
  auto* errors = viewer->control<QLabel>(QStringLiteral("L_Errors"));
  ASSERT_NE(errors, nullptr);
  EXPECT_FALSE(errors->isHidden());
  // With a million errors kept this is 31251 words and 1000032 errors, 32 more than the list
  // holds. The label must show this full number and not the size of the list.
  const int64_t counted = int64_t{words} * 32;
  EXPECT_GT(counted, TestErrorList::kMaxKept);
  EXPECT_EQ(errors->text().toStdString(), "Number of meaningful errors: " + std::to_string(counted));
  // The browser steps through the errors kept.
  auto* browser = viewer->control<QScrollBar>(QStringLiteral("ScrollBarSampleID"));
  ASSERT_NE(browser, nullptr);
  // The last index of the kept list, so the browser cannot ask for an error that was counted but
  // not stored.
  EXPECT_EQ(browser->maximum(), TestErrorList::kMaxKept - 1);
  browser->setValue(browser->maximum());
  // As each one-bit block errs once, error k lies in block k, and the last one kept is in block
  // kMaxKept - 1 of the only channel.
  EXPECT_EQ(viewer->control<QLabel>(QStringLiteral("L_SampleID"))->text().toStdString(),
            "Data Block " + std::to_string(TestErrorList::kMaxKept - 1) + ", Channel 1");
}

QString DocsFolder() {
  // An unset variable reads as an empty string, so unset and empty both lead to the docs folder of
  // the source tree. The folder must exist already, since saving the picture does not create it.
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

// Draws the picture of the viewer for the documentation (docs/data-stream-viewer.png). Not part of
// the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*DataStreamViewScreenshot*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
TEST_F(DataStreamViewFromMainWindowTest, DISABLED_DataStreamViewScreenshot) {
  // Starts without words because the tones are appended afterwards. Mask 3 has bits 0 and 1 set,
  // so the picture shows channels 1 and 2 and the mask still agrees with the two channels that
  // PcmStream sets.
  auto stream = PcmStream(0);
  stream->iSampleLength = 24;
  stream->iPortEnable = 3;
  stream->iPortDataMode = 1;
  test_streamview::AppendTwoTones(*stream, 4800);
  DataStreamView* viewer = OpenViewer(stream);
  ASSERT_NE(viewer, nullptr);
  // Handling one round of events can post new ones, such as repaints after a layout change, so
  // several rounds run before the window is grabbed.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // Takes the focus away so that no focus frame or text cursor ends up in the picture.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_TRUE(viewer->grab().save(QDir(DocsFolder()).filePath("data-stream-viewer.png")));
}

}  // namespace
}  // namespace corvalis
