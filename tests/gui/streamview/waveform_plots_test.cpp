// The waveform side of the data stream viewer, opened the user's way (main window, capture parser,
// its Tools > "Data Stream Viewer"): the time span, the vertical zoom, panning, the cursors and
// their drags, the overview strip, the channel swatches and boxes; checked on the viewer state and
// on a few pixels of the pictures the canvases show.
//
// The capture writer comes before any Qt header: it names a variable `slots`, a word Qt defines.
// clang-format off
#include "stream_viewer_test_support.h"
// clang-format on

#include "gui/streamview/waveform_plots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "core/model/device.h"
#include "gui/app/window1.h"
#include "gui/capture/parser_window.h"
#include "gui/layout/paint_canvas.h"
#include "gui/layout/tab_panel.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/streamview/rectangle_shape.h"
#include "gui/task_pump.h"

namespace corvalis {
namespace {

constexpr double kMinZoom = 9.5367431640625e-07;

// Channel words of a PCM block: +0.25 and -0.25 of full scale (0x40000000 x 2^-32 = 0.25).
constexpr uint32_t kHigh = 0x40000000u;
constexpr uint32_t kLow = 0xC0000000u;

// A PCM stream at 48 kHz of `blocks` blocks on the channels of `mask` (one word a channel and
// block): the first carried channel +0.25, the others -0.25.
std::shared_ptr<Stream> PcmStream(int blocks, uint8_t mask) {
  auto stream = std::make_shared<Stream>();
  int channels = 0;
  for (int c = 0; c < 8; ++c) channels += (mask >> c) & 1;
  stream->iSampleLength = 32;
  stream->iNbrOfChannels = channels;
  stream->iPortEnable = mask;
  stream->iBlockGroupCount = 1;
  stream->iFrameRows = 48;
  stream->iFrameCols = 2;
  stream->iEndFrame = 40;
  stream->fSampleRate = 48;
  stream->flgPCM = 1;
  for (int b = 0; b < blocks; ++b)
    for (int c = 0; c < channels; ++c) stream->iSamplesPCM.push_back(c == 0 ? kHigh : kLow);
  return stream;
}

uint32_t Rgb(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFFu;
}

class WaveformPlotsTest : public test_streamview::ViewerFromMainWindowTest {
 protected:
  // Main window > Tools > "ZEL Capture Parser", the stream chosen, the parser's Tools > "Data
  // Stream Viewer", the processing pass ended; then the "Waveforms" tab. The spectrum hooks count
  // their calls.
  DataStreamView* OpenViewer(std::shared_ptr<Stream> stream) {
    viewer_ = OpenViewerOn(test_streamview::CaptureWith(std::move(stream)));
    if (viewer_ == nullptr) return nullptr;
    viewer_->Hooks().NewSpectra = [this] { ++newSpectra_; };
    viewer_->Hooks().DrawFFTGrid = [this] { ++fftGrids_; };
    viewer_->Hooks().DrawSpectrum = [this] { ++drawnSpectra_; };
    if (auto* tabs = V<TabPanel>("TabPanelSignal")) tabs->SetCurrentPage(1);
    // The spans the window opens with ("1" selected); the FFT size's handling may have made others.
    if (auto* popup = V<QComboBox>("popTimeSpan")) {
      const QSignalBlocker blocker(popup);
      popup->clear();
      popup->addItems({"0.25", "0.5", "1", "2", "4", "8", "16", "32"});
      popup->setCurrentIndex(2);
    }
    return viewer_;
  }

  template <class T>
  T* V(const char* name) {
    T* widget = viewer_->control<T>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  WaveformPlots& Plots() { return *viewer_->findChild<WaveformPlots*>(); }
  DataStreamViewState& S() { return viewer_->State(); }
  PaintCanvas* Wave() { return V<PaintCanvas>("CanvasWaveForm"); }
  PaintCanvas* Strip() { return V<PaintCanvas>("CanvasZoom"); }
  // What the waveform canvas shows.
  QImage Shown() { return Wave()->Backdrop(); }

  // Picks a span as the user does; an item that is already selected is left for another first, so
  // that the pick is a change.
  void ChooseSpan(const char* item) {
    auto* popup = V<QComboBox>("popTimeSpan");
    const int index = popup->findText(QString::fromUtf8(item));
    ASSERT_GE(index, 0) << item;
    if (popup->currentIndex() == index) popup->setCurrentIndex(index == 0 ? 1 : 0);
    popup->setCurrentIndex(index);
  }

  static void Mouse(QWidget* canvas, QEvent::Type type, int x, int y) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(x, y), canvas->mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &event);
  }
  static void Press(QWidget* c, int x, int y) { Mouse(c, QEvent::MouseButtonPress, x, y); }
  static void Drag(QWidget* c, int x, int y) { Mouse(c, QEvent::MouseMove, x, y); }
  static void Release(QWidget* c, int x, int y) { Mouse(c, QEvent::MouseButtonRelease, x, y); }

  DataStreamView* viewer_ = nullptr;
  int newSpectra_ = 0;
  int fftGrids_ = 0;
  int drawnSpectra_ = 0;
};

TEST_F(WaveformPlotsTest, TimeSpanDrawsGridTracesAndTheStripAndAPanGoesBeforeZero) {
  ASSERT_NE(OpenViewer(PcmStream(480, 0x05)), nullptr);  // 10 ms, channels 1 and 3
  ASSERT_EQ(Wave()->size(), QSize(588, 226));
  ASSERT_EQ(Strip()->size(), QSize(588, 64));
  EXPECT_DOUBLE_EQ(S().fDuration, 0.01);
  ChooseSpan("32");
  EXPECT_EQ(S().fTraceDuration, 0.032);
  EXPECT_EQ(S().fTstartTrace, 0);
  QImage shown = Shown();
  ASSERT_EQ(shown.size(), QSize(588, 226));
  EXPECT_EQ(Rgb(shown, 500, 113), 0xD0D0D0u);  // centre line, right of the 10 ms of samples
  // Channel 1 at +0.25 (y = 71) in light green, channel 3 at -0.25 (y = 154) in light pink.
  EXPECT_EQ(Rgb(shown, 100, 71), 0x80FF80u);
  EXPECT_EQ(Rgb(shown, 100, 154), 0xFFCCFFu);
  EXPECT_EQ(Rgb(Strip()->Backdrop(), 300, 32), 0xFFFFFFu);  // the strip's axis

  // Dragging the plot one pixel: the window starts 22 ms before the samples.
  Press(Wave(), 300, 100);
  Drag(Wave(), 301, 100);
  Release(Wave(), 301, 100);
  EXPECT_NEAR(S().fTstartTrace, -0.022, 1e-12);
  // The spectrum window (empty here) no longer held the waveform window: it moved, the spectra follow.
  EXPECT_NEAR(S().Spectrum.fTstartFFT, -0.022, 1e-12);
  EXPECT_EQ(newSpectra_, 1);
  shown = Shown();
  // The traces now start right of the plot's left edge: trunc(0.022 x 523 / 0.032) = 359.
  EXPECT_EQ(Rgb(shown, 40 + 359 + 20, 71), 0x80FF80u);
  EXPECT_NE(Rgb(shown, 40 + 300, 71), 0x80FF80u);
}

TEST_F(WaveformPlotsTest, OnePixelOfDragMovesTheWindowBySpanOverWidthLessSixtyAndNoMoveRedrawsNothing) {
  ASSERT_NE(OpenViewer(PcmStream(4800, 0x01)), nullptr);  // 100 ms
  S().Spectrum.fFFTDuration = 0.1;
  ChooseSpan("1");
  S().fTstartTrace = 0.05;
  Press(Wave(), 200, 100);
  EXPECT_EQ(S().flgTraceMove, 1);
  Drag(Wave(), 201, 100);
  EXPECT_DOUBLE_EQ(S().fTstartTrace, 0.05 - 0.001 / 528);
  const QImage before = Shown();
  const qint64 key = before.cacheKey();
  Drag(Wave(), 201, 150);  // same x: nothing
  EXPECT_EQ(Shown().cacheKey(), key);
  Release(Wave(), 201, 150);
  EXPECT_EQ(S().flgTraceMove, 0);
  EXPECT_EQ(newSpectra_, 0);  // the spectrum window held the waveform window throughout
}

TEST_F(WaveformPlotsTest, PressesOnThePlotEdgesArmNothing) {
  ASSERT_NE(OpenViewer(PcmStream(480, 0x01)), nullptr);
  ChooseSpan("1");
  const int W = Wave()->width();
  const int H = Wave()->height();
  for (QPoint at : {QPoint(300, 30), QPoint(300, H - 30), QPoint(W - 25, 100)}) {
    Press(Wave(), at.x(), at.y());
    EXPECT_EQ(S().flgTraceMove + S().flgY1CursorMove + S().flgX1CursorMove + S().flgX2CursorMove, 0)
        << at.x() << "," << at.y();
    Release(Wave(), at.x(), at.y());
  }
}

TEST_F(WaveformPlotsTest, ZoomButtonsHalveAndDoubleTheScaleWithinTheirBounds) {
  ASSERT_NE(OpenViewer(PcmStream(480, 0x01)), nullptr);
  ChooseSpan("1");
  auto* plus = V<QPushButton>("B_ZoomPlus");
  auto* minus = V<QPushButton>("B_ZoomMinus");
  plus->click();
  EXPECT_EQ(S().fZoomY, 0.5);
  // At 0.5 the +0.25 trace reaches the top edge of the plot.
  EXPECT_EQ(Rgb(Shown(), 100, 30), 0x80FF80u);
  for (int i = 0; i < 25; ++i) plus->click();
  EXPECT_EQ(S().fZoomY, kMinZoom);
  minus->click();
  EXPECT_EQ(S().fZoomY, 2 * kMinZoom);
  S().fZoomY = 1.0;
  minus->click();
  EXPECT_EQ(S().fZoomY, 2.0);
  minus->click();
  EXPECT_EQ(S().fZoomY, 2.0);
}

TEST_F(WaveformPlotsTest, CursorsShowOnTheLeftEdgeAndFollowTheirDrags) {
  ASSERT_NE(OpenViewer(PcmStream(480, 0x01)), nullptr);
  ChooseSpan("4");
  // Without cursors the trace layer carries the "Frame" labels top left.
  auto hasWhite = [](const QImage& image, QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (Rgb(image, x, y) == 0xFFFFFFu) return true;
    return false;
  };
  EXPECT_TRUE(hasWhite(Plots().pTrace, QRect(38, 0, 40, 13)));

  V<QCheckBox>("CB_ShowCursors")->setChecked(true);
  EXPECT_EQ(S().flgShowTraceCursors, 1);
  EXPECT_EQ(S().iTraceCursorX1, 40);
  EXPECT_EQ(S().iTraceCursorX2, 40);
  EXPECT_EQ(S().iTraceCursorY1, 30);
  EXPECT_FALSE(hasWhite(Plots().pTrace, QRect(38, 0, 40, 13)));
  EXPECT_EQ(Rgb(Shown(), 40, 120), 0x80A0FFu);  // X2 drawn over X1

  // A press on both grabs X2; it follows the pointer and is clamped into the plot.
  Press(Wave(), 40, 10);
  EXPECT_EQ(S().flgX2CursorMove, 1);
  EXPECT_EQ(S().flgX1CursorMove, 0);
  Drag(Wave(), 240, 10);
  EXPECT_EQ(S().iTraceCursorX2, 240);
  Drag(Wave(), 900, 10);
  EXPECT_EQ(S().iTraceCursorX2, 563);
  Drag(Wave(), 240, 10);
  Release(Wave(), 240, 10);
  QImage shown = Shown();
  EXPECT_EQ(Rgb(shown, 40, 120), 0xFFA080u);
  EXPECT_EQ(Rgb(shown, 240, 120), 0x80A0FFu);
  EXPECT_EQ(Rgb(shown, 140, 21), 0xD0D0D0u);  // the difference arrow, 200 pixels long

  // The level cursor from the right margin, 4 pixels away.
  Press(Wave(), 580, 34);
  EXPECT_EQ(S().flgY1CursorMove, 1);
  Drag(Wave(), 580, 100);
  Release(Wave(), 580, 100);
  EXPECT_EQ(S().iTraceCursorY1, 100);
  EXPECT_EQ(Rgb(Shown(), 300, 100), 0x80FFA0u);

  // Off again: the positions stay, the "Frame" labels come back.
  V<QCheckBox>("CB_ShowCursors")->setChecked(false);
  EXPECT_EQ(S().iTraceCursorX2, 240);
  EXPECT_TRUE(hasWhite(Plots().pTrace, QRect(38, 0, 40, 13)));
  EXPECT_NE(Rgb(Shown(), 240, 120), 0x80A0FFu);
}

TEST_F(WaveformPlotsTest, SamplePointsMarkEachSample) {
  ASSERT_NE(OpenViewer(PcmStream(480, 0x01)), nullptr);
  ChooseSpan("0.25");  // 12 samples over 523 pixels
  // Sample 1 at x = 40 + trunc(523 / 12) = 83; its mark covers the rows above and below the trace.
  EXPECT_NE(Rgb(Shown(), 83, 70), 0x80FF80u);
  V<QCheckBox>("CB_ShowPoints")->setChecked(true);
  EXPECT_EQ(S().flgShowSamplePoints, 1);
  EXPECT_EQ(Rgb(Shown(), 83, 70), 0x80FF80u);
  EXPECT_EQ(Rgb(Shown(), 83, 72), 0x80FF80u);
}

TEST_F(WaveformPlotsTest, StripPressCentresTheSpectrumWindowAndRecomputesTheSpectra) {
  ASSERT_NE(OpenViewer(PcmStream(48000, 0x01)), nullptr);  // 1 s
  ChooseSpan("1");
  S().Spectrum.fFFTDuration = 0.1;
  S().Spectrum.fTstartFFT = 0.2;
  S().fTstartTrace = 0.22;
  Press(Strip(), 304, 5);
  EXPECT_EQ(S().flgZoomMove, 1);
  EXPECT_DOUBLE_EQ(S().Spectrum.fTstartFFT, 0.45);
  EXPECT_DOUBLE_EQ(S().fTstartTrace, 0.47);
  EXPECT_EQ(newSpectra_, 1);
  const QImage strip = Strip()->Backdrop();
  EXPECT_EQ(Rgb(strip, 276, 12), 0x00FF00u);
  EXPECT_EQ(Rgb(strip, 329, 12), 0x00FF00u);
  Drag(Strip(), 304, 40);  // same x
  EXPECT_EQ(newSpectra_, 1);
  Drag(Strip(), 310, 40);
  EXPECT_EQ(newSpectra_, 2);
  Release(Strip(), 310, 40);
  EXPECT_EQ(S().flgZoomMove, 0);
}

TEST_F(WaveformPlotsTest, AStripPressBeforeAnyBackgroundBuildsTheBackgroundFirst) {
  ASSERT_NE(OpenViewer(PcmStream(4800, 0x01)), nullptr);
  Plots().pZoomGrid = QImage();  // as before the first span change or resize
  Plots().pZoom = QImage();
  Press(Strip(), 304, 5);
  Release(Strip(), 304, 5);
  ASSERT_FALSE(Plots().pZoomGrid.isNull());
  EXPECT_EQ(Plots().pZoomGrid.size(), Strip()->size());
  EXPECT_EQ(Rgb(Strip()->Backdrop(), 300, 32), 0xFFFFFFu);  // the axis under the brackets
}

TEST_F(WaveformPlotsTest, SwatchHighlightRedrawsWithoutRecomputingAndABoxShowsOrHidesTheTrace) {
  ASSERT_NE(OpenViewer(PcmStream(480, 0x05)), nullptr);
  ChooseSpan("1");
  RectangleShape* swatch = viewer_->RectChannel(0);
  EXPECT_EQ(swatch->BorderWidth(), 2);
  EXPECT_NE(Rgb(Shown(), 100, 72), 0x80FF80u);
  QTest::mouseClick(swatch, Qt::LeftButton);
  EXPECT_EQ(S().TraceBold[0], 1);
  EXPECT_EQ(swatch->BorderWidth(), 4);
  EXPECT_EQ(Rgb(Shown(), 100, 72), 0x80FF80u);  // the bold pen
  QTest::mouseClick(swatch, Qt::LeftButton);
  EXPECT_EQ(S().TraceBold[0], 0);
  EXPECT_EQ(swatch->BorderWidth(), 2);
  EXPECT_EQ(drawnSpectra_, 2);
  EXPECT_EQ(newSpectra_, 0);

  QCheckBox* box = viewer_->CB_Channel(0);
  box->setChecked(false);
  EXPECT_EQ(S().iTraceEnable[0], 0);
  EXPECT_NE(Rgb(Shown(), 100, 71), 0x80FF80u);
  EXPECT_EQ(Rgb(Shown(), 100, 154), 0xFFCCFFu);  // channel 3 keeps its column
  box->setChecked(true);
  EXPECT_EQ(Rgb(Shown(), 100, 71), 0x80FF80u);
}

TEST_F(WaveformPlotsTest, AStreamCarryingOnlyChannelThreeEnablesItsBoxAndPinkSwatch) {
  ASSERT_NE(OpenViewer(PcmStream(480, 0x04)), nullptr);
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(viewer_->CB_Channel(c)->isEnabled(), c == 2) << c;
    EXPECT_EQ(viewer_->RectChannel(c)->isEnabled(), c == 2) << c;
  }
  EXPECT_EQ(viewer_->CB_Channel(2)->text(), "Ch 3");
  EXPECT_TRUE(viewer_->CB_Channel(2)->isChecked());
  EXPECT_EQ(viewer_->RectChannel(2)->FillColor(), QColor(0xFF, 0xCC, 0xFF));
  ChooseSpan("1");
  EXPECT_EQ(Rgb(Shown(), 100, 71), 0xFFCCFFu);  // its one column
}

TEST_F(WaveformPlotsTest, ResizingRedrawsThePicturesAtTheNewSizeAndKeepsTheCursors) {
  ASSERT_NE(OpenViewer(PcmStream(480, 0x01)), nullptr);
  ChooseSpan("1");
  V<QCheckBox>("CB_ShowCursors")->setChecked(true);
  Press(Wave(), 40, 10);
  Drag(Wave(), 560, 10);
  Release(Wave(), 560, 10);
  viewer_->show();
  viewer_->resize(viewer_->size() + QSize(200, 100));
  QCoreApplication::processEvents();
  ASSERT_EQ(Wave()->size(), QSize(788, 226));  // it keeps its height, the spectrum takes the rest
  EXPECT_EQ(Shown().size(), QSize(788, 226));
  EXPECT_EQ(Plots().pZoom.size(), QSize(788, 64));
  EXPECT_EQ(S().iTraceCursorX2, 560);
  EXPECT_EQ(Rgb(Shown(), 560, 150), 0x80A0FFu);
  EXPECT_EQ(Rgb(Shown(), 740, 113), 0xD0D0D0u);  // the centre line now reaches x = 763
}

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

// Draws the picture of the waveform tab for the documentation (docs/stream-waveforms.png). Not part
// of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*StreamWaveformsScreenshot*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
TEST_F(WaveformPlotsTest, DISABLED_StreamWaveformsScreenshot) {
  auto stream = PcmStream(0, 0x03);
  stream->iSampleLength = 24;
  test_streamview::AppendTwoTones(*stream, 4800);
  ASSERT_NE(OpenViewer(stream), nullptr);
  viewer_->show();
  if (S().Spectrum.fFFTDuration == 0) S().Spectrum.fFFTDuration = 0.02;  // without a spectrum part
  ChooseSpan("4");
  Press(Strip(), 200, 20);
  Release(Strip(), 200, 20);
  V<QCheckBox>("CB_ShowCursors")->setChecked(true);
  Press(Wave(), 40, 10);
  Drag(Wave(), 170, 10);
  Release(Wave(), 170, 10);
  Press(Wave(), 40, 10);  // X2 went; X1 is left at 40
  Drag(Wave(), 40, 10);
  Release(Wave(), 40, 10);
  Press(Wave(), 580, 30);
  Drag(Wave(), 580, 60);
  Release(Wave(), 580, 60);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_TRUE(viewer_->grab().save(QDir(DocsFolder()).filePath("stream-waveforms.png")));
}

}  // namespace
}  // namespace corvalis
