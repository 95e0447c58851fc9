// The "Frame Content" page and the captured port list offscreen, on a capture made by the test ZEL
// writer: the painted pictures, the information panel and the lamps, hover, wheel and context
// menu, and the "En" box of ListboxDataPort.
//
// The screenshot (docs/capture-frame-content.png) is not part of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests --gtest_filter='*FrameContentScreenshot*'
// First, before any Qt header: the test ZEL writer names variables "slots", a Qt keyword macro.
#include "../../core/capture/frame_view_support.h"

#include <QAbstractItemModelTester>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include "gui/capture/frame_view.h"
#include "gui/capture/parser_layout.h"
#include "gui/capture/port_list.h"
#include "gui/layout/oval_shape.h"
#include "gui/layout/paint_canvas.h"
#include "gui/layout/tab_panel.h"
#include "parser_test_support.h"

namespace corvalis {
namespace {

using namespace test_frame_view;

constexpr uint32_t kStreamColor = 0xA6EDA7;
constexpr uint32_t kOtherColor = 0x8FB3FF;

// Frame 0: a PING giving slave 0 the status 1 (OK) and slave 1 the status 2 (alert), with data
// ones at (3,1) (owned by no stream) and (4,1) (owned by the stream of slave 1, port 1). Frame 1:
// a READ. Two streams: slave 1 port 1 owns (4,1) and (5,1); slave 2 port 3 owns (6,1) in frame 1.
std::shared_ptr<ZelCapture> FixtureCapture() {
  ZelFrame ping = test_walk::Frame(test_walk::Ping(0b1001));
  ping.Data.assign(48, 0);
  ping.Data[3] = 0b10;
  ping.Data[4] = 0b10;
  ping.GPI = 0x85;
  ZelFrame read = test_walk::Frame(test_walk::Read(1, 2, 0x55));
  read.Data = ping.Data;
  auto capture = CaptureOf({ping, read});
  Stream& first = AddStream(*capture, 1, 1, 0, 2, 1, 48, 2, kStreamColor);
  SetWord(first, 0, 4, 1, 0x01);
  SetWord(first, 0, 5, 1, 0x01);
  first.iNbrOfChannels = 2;
  first.iSampleLength = 16;
  first.fSampleRate = 48;
  Stream& second = AddStream(*capture, 2, 3, 1, 2, 1, 48, 2, kOtherColor);
  SetWord(second, 0, 6, 1, 0x01);
  second.iNbrOfChannels = 1;
  second.iSampleLength = 24;
  second.fSampleRate = 44.1;
  return capture;
}

uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// Pixels of `color` inside the slot rectangle of (row, column) at HSize 17.
int CountInSlot(const QImage& image, int row, int column, uint32_t color) {
  int count = 0;
  for (int y = 10 + 17 * row; y < 25 + 17 * row; ++y) {
    for (int x = 20 + 17 * column; x < 35 + 17 * column; ++x) count += Rgb(image, x, y) == color ? 1 : 0;
  }
  return count;
}

class FrameViewTest : public ParserWindowTest {
 protected:
  ZelParser& OpenWithCapture() {
    ZelParser& window = Open();
    window.Capture() = FixtureCapture();
    window.RefreshAfterLoad();
    return window;
  }

  FrameContentPage& View() {
    auto* view = window_->findChild<FrameContentPage*>();
    EXPECT_NE(view, nullptr);
    return *view;
  }

  void MoveTo(int x, int y) {
    auto* canvas = Find<PaintCanvas>("C_FramePicture");
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), canvas->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
  }

  void Wheel(int x, int y, int pixels) {
    auto* canvas = Find<PaintCanvas>("C_FramePicture");
    QWheelEvent wheel(QPointF(x, y), canvas->mapToGlobal(QPointF(x, y)), QPoint(0, pixels), QPoint(0, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
  }

  QString BitSlot() { return Find<QLabel>("L_BitSlot")->text(); }
};

TEST_F(FrameViewTest, PicturesOfTheShownFrame) {
  ZelParser& window = OpenWithCapture();
  for (const char* name : {"C_FramePicture", "ScrollFrame", "L_BitSlot", "L_TimeStamp", "O_Dev(0)", "ListboxDataPort"})
    EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  auto* canvas = Find<PaintCanvas>("C_FramePicture");
  ASSERT_EQ(canvas->width(), 350);
  EXPECT_EQ(window.State().HSize, 17);

  const ParserPictures& p = window.Pictures();
  ASSERT_EQ(p.pFrame.size(), QSize(350, 17 * 48 + 20));
  EXPECT_EQ(canvas->Backdrop(), p.pFrame);
  // Slot colours: background gap, control word (plain and sync rows), the stream's slot, a plain one.
  EXPECT_EQ(Rgb(p.pFrameSlots, 19, 9), frame_view::kBackground);
  EXPECT_EQ(Rgb(p.pFrameSlots, 21, 11), frame_view::kControlSlot);
  EXPECT_EQ(Rgb(p.pFrameSlots, 21, 11 + 17 * 24), frame_view::kSyncControlSlot);
  EXPECT_EQ(Rgb(p.pFrameSlots, 38, 11 + 17 * 4), frame_view::kPlainSlot);
  EXPECT_EQ(Rgb(p.pFrameChannels, 38, 11 + 17 * 4), kStreamColor);
  EXPECT_EQ(Rgb(p.pFrameChannels, 38, 11 + 17 * 3), frame_view::kPlainSlot);
  EXPECT_EQ(Rgb(p.pFrame, 38, 11 + 17 * 6), frame_view::kPlainSlot);  // the second stream starts at frame 1
  // Digits: a red one in the unowned slot (3,1), black ones elsewhere; no red in the control word.
  EXPECT_GT(CountInSlot(p.pFrame, 3, 1, frame_view::kUnownedOne), 0);
  EXPECT_EQ(CountInSlot(p.pFrame, 4, 1, frame_view::kUnownedOne), 0);
  EXPECT_GT(CountInSlot(p.pFrame, 4, 1, frame_view::kDataDigit), 0);
  EXPECT_EQ(CountInSlot(p.pFrameChannels, 4, 1, frame_view::kDataDigit), 0);
  EXPECT_GT(CountInSlot(p.pFrame, 0, 0, frame_view::kControlDigit), 0);
  EXPECT_EQ(CountInSlot(p.pFrame, 1, 0, frame_view::kUnownedOne), 0);
  // The scroll bar spans the part of the picture below the canvas.
  auto* bar = Find<QScrollBar>("ScrollFrame");
  EXPECT_EQ(bar->maximum(), std::max(0, p.pFrame.height() - canvas->height()));
  EXPECT_EQ(bar->pageStep(), 17);

  // Frame 1 draws the second stream; a frame past the capture leaves the view and says nothing.
  window.Hooks().ShowFrame(1);
  EXPECT_EQ(window.State().iFrameID, 1u);
  EXPECT_EQ(Rgb(window.Pictures().pFrame, 38, 11 + 17 * 6), kOtherColor);
  window.Hooks().ShowFrame(2);
  EXPECT_EQ(window.State().iFrameID, 1u);
  EXPECT_EQ(Rgb(window.Pictures().pFrame, 38, 11 + 17 * 6), kOtherColor);
  EXPECT_TRUE(dialogs_.messages.empty());

  // A resize redraws the frame shown through the same hooks, for the canvas's new height.
  bar->setValue(40);
  ASSERT_EQ(window.State().YScroll, -40);
  SetContentSize(1034, 900);
  ASSERT_GT(canvas->height(), 627);
  EXPECT_EQ(Rgb(window.Pictures().pFrame, 38, 11 + 17 * 6), kOtherColor);
  EXPECT_EQ(window.State().YScroll, 0);
  EXPECT_EQ(bar->maximum(), std::max(0, window.Pictures().pFrame.height() - canvas->height()));
  EXPECT_EQ(window.State().flgFrameScrollable, canvas->height() < window.Pictures().pFrame.height() ? 1 : 0);
}

TEST_F(FrameViewTest, InformationPanelAndLamps) {
  ZelParser& window = OpenWithCapture();
  EXPECT_EQ(Find<QLabel>("L_TimeStamp")->text(), "T = 0.000.000.000 ns");
  EXPECT_EQ(Find<QLabel>("L_GPIValue")->text(), "GPI = 0b0000101 (0x85)");
  EXPECT_EQ(Find<QLabel>("L_FrameShape")->text(), "Shape = 48 x 2");
  EXPECT_EQ(Find<QLabel>("L_StaticSync")->text(), "Static Sync = 0xB1");
  EXPECT_EQ(Find<QLabel>("L_Parity")->palette().color(QPalette::WindowText), QColor(Qt::black));
  const std::pair<int, QColor> lamps[] = {{0, QColor(0x00, 0xFF, 0x00)}, {1, QColor(0xFF, 0, 0)}, {2, QColor(Qt::white)}};
  for (const auto& [lamp, fill] : lamps)
    EXPECT_EQ(Find<OvalShape>(QStringLiteral("O_Dev(%1)").arg(lamp))->FillColor(), fill) << lamp;
  EXPECT_EQ(Find<OvalShape>("O_Dev(0)")->BorderColor(), QColor(0x00, 0xC0, 0x00));

  // A READ frame moves the panel and leaves the lamps.
  window.Hooks().ShowFrame(1);
  EXPECT_EQ(Find<QLabel>("L_TimeStamp")->text(), "T = 0.000.003.906 ns");
  EXPECT_EQ(Find<OvalShape>("O_Dev(1)")->FillColor(), QColor(0xFF, 0, 0));

  // A frame number equal to the count: the message, nothing changed.
  window.Hooks().RefreshFrameInfo(2);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], "Error in RefreshFrameInfo");
  EXPECT_EQ(Find<QLabel>("L_TimeStamp")->text(), "T = 0.000.003.906 ns");
}

TEST_F(FrameViewTest, HoverWheelAndContextMenu) {
  ZelParser& window = OpenWithCapture();
  auto* canvas = Find<PaintCanvas>("C_FramePicture");
  ZelParserState& state = window.State();

  // Hover texts: control word, owned and unowned data slots, off the grid.
  const std::tuple<int, int, QString> hovers[] = {
      {25, 8 + 17 * 2 + 5, "BitSlot(2,0) belongs to the Control Word"},
      {40, 8 + 17 * 4 + 5, "BitSlot(4,1) belongs to the data space and has 1 owner(s)"},
      {40, 8 + 17 * 3 + 5, "BitSlot(3,1) belongs to the data space and is not used"},
      {300, 20, ""}};
  for (const auto& [x, y, text] : hovers) {
    MoveTo(x, y);
    EXPECT_TRUE(text.isEmpty() ? BitSlot().isEmpty() : BitSlot().startsWith(text)) << BitSlot().toStdString();
  }
  EXPECT_EQ(state.flgShowBitSlot, 0);
  EXPECT_TRUE(View().ContextMenuTexts().isEmpty());

  // The hover frame is painted around the slot; the context menu lists its owner.
  MoveTo(40, 8 + 17 * 4 + 5);
  EXPECT_EQ(state.flgShowBitSlot, 1);
  const QImage shown = canvas->grab().toImage();
  EXPECT_EQ(Rgb(shown, 17 + 19, 9 + 17 * 4), frame_view::kHoverFrame);
  const QStringList items = View().ContextMenuTexts();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0], "BitSlot(4,1) in frame 0 is used by 1 data ports");
  EXPECT_EQ(items[1], "-");
  EXPECT_TRUE(items[2].startsWith("Slave 1 (0x")) << items[2].toStdString();
  EXPECT_TRUE(items[2].endsWith(") , Data Port 1, Stream 0")) << items[2].toStdString();

  // The wheel scrolls within the picture and no further; the bar follows, then drives the offset.
  ASSERT_EQ(state.flgFrameScrollable, canvas->height() < window.Pictures().pFrame.height() ? 1 : 0);
  ASSERT_EQ(state.flgFrameScrollable, 1);
  const int lowest = canvas->height() - window.Pictures().pFrame.height();
  auto* bar = Find<QScrollBar>("ScrollFrame");
  Wheel(40, 8 + 17 * 4 + 5, -34);
  EXPECT_EQ(state.YScroll, -34);
  EXPECT_EQ(bar->value(), 34);
  EXPECT_TRUE(BitSlot().startsWith("BitSlot(6,1)")) << BitSlot().toStdString();
  Wheel(40, 100, -100000);
  EXPECT_EQ(state.YScroll, lowest);
  EXPECT_EQ(bar->value(), -lowest);
  Wheel(40, 100, 100000);
  EXPECT_EQ(state.YScroll, 0);
  EXPECT_EQ(bar->value(), 0);
  bar->setValue(17);
  EXPECT_EQ(state.YScroll, -17);
}

TEST_F(FrameViewTest, PointerTextFollowsTheShownFrameAtOnce) {
  ZelParser& window = OpenWithCapture();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* canvas = Find<PaintCanvas>("C_FramePicture");
  ZelParserState& state = window.State();
  const QPoint onSlot61(40, 8 + 17 * 6 + 5);
  QCursor::setPos(canvas->mapToGlobal(onSlot61));
  MoveTo(onSlot61.x(), onSlot61.y());
  EXPECT_EQ(BitSlot(), "BitSlot(6,1) belongs to the data space and is not used");

  // Frame 1 gives the slot to the second stream: the text says so without the pointer moving.
  window.Hooks().ShowFrame(1);
  EXPECT_EQ(BitSlot(), "BitSlot(6,1) belongs to the data space and has 1 owner(s)");
  EXPECT_EQ(state.flgShowBitSlot, 1);
  // A list showing another frame drops the highlight first; the slot under the pointer is then
  // described and highlighted for the frame shown.
  state.flgShowBitSlot = 0;
  window.Hooks().ShowFrame(0);
  EXPECT_EQ(BitSlot(), "BitSlot(6,1) belongs to the data space and is not used");
  EXPECT_EQ(state.flgShowBitSlot, 1);

  // A new capture, whose frame 0 is a READ: the control-word slot under the pointer names its field.
  const QPoint onSlot50(25, 8 + 17 * 5 + 5);
  QCursor::setPos(canvas->mapToGlobal(onSlot50));
  MoveTo(onSlot50.x(), onSlot50.y());
  EXPECT_EQ(BitSlot(), "BitSlot(5,0) belongs to the Control Word, SSP");
  window.Capture() = CaptureOf({test_walk::Frame(test_walk::Read(1, 2, 0x55))});
  state.iFrameID = 0;
  window.RefreshAfterLoad();
  EXPECT_EQ(BitSlot(), "BitSlot(5,0) belongs to the Control Word, DevAddr[2]");

  // The pointer off the canvas: the next frame shown clears the text and the highlight.
  QCursor::setPos(window.mapToGlobal(QPoint(2, 2)));
  window.Hooks().ShowFrame(0);
  EXPECT_EQ(BitSlot(), "");
  EXPECT_EQ(state.flgShowBitSlot, 0);
  // Back on the slot it left, the pointer finds it described again.
  QCursor::setPos(canvas->mapToGlobal(onSlot50));
  MoveTo(onSlot50.x(), onSlot50.y());
  EXPECT_EQ(BitSlot(), "BitSlot(5,0) belongs to the Control Word, DevAddr[2]");
}

TEST_F(FrameViewTest, NoSlotDescribedYetKeepsTheDashWhenTheFrameChanges) {
  QCursor::setPos(QPoint(-5000, -5000));  // on no screen
  ZelParser& window = OpenWithCapture();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(BitSlot(), "-");
  window.Hooks().ShowFrame(1);
  EXPECT_EQ(BitSlot(), "-");
}

TEST_F(FrameViewTest, PortListRowsAndTheEnBox) {
  ZelParser& window = OpenWithCapture();
  auto* list = Find<QTreeWidget>("ListboxDataPort");
  QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  window.Hooks().RefreshPortList();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  const QStringList first = {"", "", "A", "1", "1", "0", "Audio : 2 channels, 16 bit / 48 kHz"};
  for (int column = 0; column < first.size(); ++column)
    EXPECT_EQ(list->topLevelItem(0)->text(column), first[column]) << column;
  EXPECT_EQ(list->topLevelItem(1)->text(6), "Audio : 1 channels, 24 bit / 44.1 kHz");
  EXPECT_EQ(list->topLevelItem(0)->checkState(1), Qt::Checked);
  EXPECT_EQ(list->topLevelItem(0)->data(0, kPortSwatchRole).value<QColor>(), QColor::fromRgb(kStreamColor));
  EXPECT_EQ(PortStreamOfRow(*list, 1), (PortStreamRef{1, 0, 0}));
  EXPECT_FALSE(PortStreamOfRow(*list, 2).has_value());
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(window.Capture()->CapturedDevices[0]->Ports[0]->Streams[0]->Name, first[6].toStdString());

  // After a selection, a rebuild leaves none; the rows stay in their order.
  list->topLevelItem(1)->setSelected(true);
  window.Hooks().RefreshPortList();
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(list->topLevelItem(1)->text(3), "2");

  // Unchecking "En" of the first stream takes its colour off the shown frame: its one turns red.
  ASSERT_EQ(Rgb(window.Pictures().pFrame, 38, 11 + 17 * 4), kStreamColor);
  list->topLevelItem(1)->setCheckState(1, Qt::Checked);  // no change: the stream is enabled already
  list->topLevelItem(0)->setCheckState(1, Qt::Unchecked);
  const Stream& stream = *window.Capture()->CapturedDevices[0]->Ports[0]->Streams[0];
  EXPECT_EQ(stream.Enable, 0);
  EXPECT_EQ(window.State().iAxSlaveID, 0);
  EXPECT_EQ(window.State().iAxPortID, 0);
  EXPECT_EQ(window.State().iAxStreamID, 0);
  EXPECT_EQ(Rgb(window.Pictures().pFrame, 38, 11 + 17 * 4), frame_view::kPlainSlot);
  EXPECT_GT(CountInSlot(window.Pictures().pFrame, 4, 1, frame_view::kUnownedOne), 0);
  list->topLevelItem(0)->setCheckState(1, Qt::Checked);
  EXPECT_EQ(stream.Enable, 1);
  EXPECT_EQ(Rgb(window.Pictures().pFrame, 38, 11 + 17 * 4), kStreamColor);
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(FrameViewTest, EmptyGridBeforeACapture) {
  ZelParser& window = Open();
  window.Event_Resized();
  const QImage& picture = window.Pictures().pFrame;
  ASSERT_EQ(picture.height(), 17 * 48 + 20);
  EXPECT_EQ(Rgb(picture, 21, 11), frame_view::kControlSlot);
  EXPECT_EQ(Rgb(picture, 38, 11), frame_view::kPlainSlot);
  EXPECT_EQ(CountInSlot(picture, 0, 0, frame_view::kControlDigit), 0);
  MoveTo(40, 20);  // no frames: nothing happens
  EXPECT_EQ(BitSlot(), "-");
}

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

// A wider frame for the picture: 64 x 8 slots at a stream synchronisation point, three streams
// (one sharing a few slots with another), data bits in a fixed pattern.
std::shared_ptr<ZelCapture> ScreenshotCapture() {
  ZelFrame ping = test_walk::Frame(test_walk::Ping(0b0101), 64, 8);
  uint32_t seed = 12345;
  for (int row = 0; row < 64; ++row) {
    seed = seed * 1103515245u + 12345u;
    ping.Data.push_back(static_cast<uint16_t>((seed >> 16) & 0xFE));
  }
  // 512 slots a frame at 12.288 MHz (two slots a clock): 20,833 ns apart.
  ZelFrame read = test_walk::Frame(test_walk::Read(1, 2, 0x55), 64, 8);
  ping.TimeStamp = 0;
  read.TimeStamp = 20833;
  auto capture = CaptureOf({ping, read});
  MarkSsp(*capture, 0, 0b0110);
  Stream& audio = AddStream(*capture, 1, 1, 0, 2, 1, 64, 8, kStreamColor);
  Stream& pdm = AddStream(*capture, 2, 2, 0, 2, 1, 64, 8, kOtherColor);
  Stream& extra = AddStream(*capture, 2, 3, 0, 2, 1, 64, 8, 0xFFC58F);
  for (uint32_t row = 0; row < 64; ++row) {
    SetWord(audio, 0, row, 1, 0x41);
    SetWord(audio, 0, row, 2, 0x81);
    SetWord(pdm, 0, row, 4, 0x42);
    SetWord(pdm, 0, row, 5, 0x82);
  }
  for (uint32_t row = 10; row < 14; ++row) SetWord(extra, 0, row, 5, 0xC3);
  for (Stream* stream : {&audio, &pdm, &extra}) {
    stream->iNbrOfChannels = 2;
    stream->iSampleLength = 16;
    stream->fSampleRate = 48;
  }
  return capture;
}

TEST_F(FrameViewTest, DISABLED_FrameContentScreenshot) {
  ZelParser& window = Open();
  window.Capture() = ScreenshotCapture();
  window.RefreshAfterLoad();
  SetContentSize(1034, 803);
  Find<TabPanel>("TabPanelAnalyzer")->SetCurrentPage(kPageFrameContent);
  if (window.Hooks().ShowFiltered) window.Hooks().ShowFiltered({0, 1});
  window.Hooks().ShowFrame(0);
  MoveTo(20 + 17 * 5 + 5, 8 + 17 * 11 + 5);
  QApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_TRUE(window.grab().save(QDir(DocsFolder()).filePath("capture-frame-content.png")));
}

}  // namespace
}  // namespace corvalis
