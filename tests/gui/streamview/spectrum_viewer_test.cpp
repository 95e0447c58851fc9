// The spectrum and bit-usage plots in the data stream viewer, reached the user's way: the main
// window's Tools > "ZEL Capture Parser", a stream chosen in the parser and its Tools > "Data Stream
// Viewer". The end of the processing pass draws the first spectra; the wheel, the mouse, the check
// boxes, the FFT-size popup and the channel boxes then work on the viewer's own controls.
//
// The capture writer comes before any Qt header: it names a variable `slots`, a word Qt defines.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/model/device.h"
#include "core/streamview/overview_strip.h"
#include "gui/app/window1.h"
#include "gui/capture/parser_window.h"
#include "gui/layout/paint_canvas.h"
#include "gui/layout/tab_panel.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/streamview/spectrum_plots.h"
#include "gui/streamview/waveform_pictures.h"
#include "gui/streamview/waveform_plots.h"
#include "gui/task_pump.h"
#include "stream_viewer_test_support.h"

namespace corvalis {
namespace {

using test_streamview::CaptureWith;
using test_streamview::kFrames;

// A 48 kHz PCM stream of channels 1 and 3 (mask 5) with 24-bit samples: channel 1 a tone of 1 kHz
// at 0.6 of full scale, channel 3 one of 6 kHz at 0.3.
std::shared_ptr<Stream> ToneStream(int blocks) {
  auto stream = std::make_shared<Stream>();
  stream->iSampleLength = 24;
  stream->iNbrOfChannels = 2;
  stream->iPortEnable = 5;
  stream->iBlockGroupCount = 1;
  stream->iFrameRows = 48;
  stream->iFrameCols = 2;
  stream->iEndFrame = kFrames;
  stream->fSampleRate = 48;
  stream->flgPCM = 1;
  for (int b = 0; b < blocks; ++b) {
    const double t = b / 48000.0;
    for (const auto& [amplitude, frequency] : {std::pair(0.6, 1000.0), std::pair(0.3, 6000.0)}) {
      const double v = amplitude * 2147483647.0 * std::sin(2 * std::numbers::pi * frequency * t);
      stream->iSamplesPCM.push_back(static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFFFFF00u);
    }
  }
  return stream;
}

// The pointer moved over `widget` with no button held.
void Hover(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

int CountColour(const QImage& picture, QRgb colour) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      count += (picture.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
  return count;
}

class SpectrumViewerTest : public test_streamview::ViewerFromMainWindowTest {
 protected:
  // The viewer opened from the main window, on its "Spectrum" tab.
  DataStreamView* OpenViewer(std::shared_ptr<Stream> stream) {
    DataStreamView* viewer = OpenViewerOn(CaptureWith(std::move(stream)));
    if (viewer != nullptr) {
      if (auto* tabs = viewer->control<TabPanel>(QStringLiteral("TabPanelSignal"))) tabs->SetCurrentPage(1);
      QApplication::processEvents();
    }
    return viewer;
  }
};

TEST_F(SpectrumViewerTest, TheEndOfTheProcessingDrawsTheSpectraOfTheShownChannels) {
  DataStreamView* viewer = OpenViewer(ToneStream(4800));
  ASSERT_NE(viewer, nullptr);
  DataStreamViewState& state = viewer->State();
  EXPECT_EQ(state.Spectrum.iNbrOfFFTPts, 4096);  // "Auto": 4800 samples
  auto* span = viewer->control<QComboBox>(QStringLiteral("popTimeSpan"));
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span->currentText(), "4");
  EXPECT_EQ(span->itemText(span->count() - 1), "64");  // below 85.3 ms
  auto* canvas = viewer->control<PaintCanvas>(QStringLiteral("CanvasFFT"));
  ASSERT_NE(canvas, nullptr);
  const QImage shown = canvas->grab().toImage();
  EXPECT_GT(CountColour(shown, state.cChannelColor[0]), 100);
  EXPECT_GT(CountColour(shown, state.cChannelColor[2]), 100);
  // A highlighted channel is drawn with the wide pen by the grid and spectrum redraw.
  const int plain = CountColour(shown, state.cChannelColor[0]);
  state.TraceBold[0] = 1;
  viewer->Hooks().DrawFFTGrid();
  viewer->Hooks().DrawSpectrum();
  EXPECT_GT(CountColour(canvas->grab().toImage(), state.cChannelColor[0]), 2 * plain);
  state.TraceBold[0] = 0;
  // Channel 3 hidden: its curve goes, channel 1 stays.
  viewer->CB_Channel(2)->setChecked(false);
  const QImage hidden = canvas->grab().toImage();
  EXPECT_EQ(CountColour(hidden, state.cChannelColor[2]), 0);
  EXPECT_GT(CountColour(hidden, state.cChannelColor[0]), 100);
  // The bit-usage plot on "Data Blocks": 24-bit words leave bit 0 grey, bit 8 is used.
  auto* bits = viewer->control<PaintCanvas>(QStringLiteral("CanvasBitUsage"));
  ASSERT_NE(bits, nullptr);
  const QImage usage = bits->grab().toImage();
  EXPECT_EQ(usage.pixel(36 + 31 * 15 + 5, 35 + 5) & 0xFFFFFFu, 0xD0D0D0u);
  EXPECT_EQ(usage.pixel(36 + 23 * 15 + 5, 35 + 5) & 0xFFFFFFu, 0x00FF00u);
  // The parser's selection moves on while the viewer stays open: a redraw (the window's resize)
  // still shows the viewer's own stream, channels 1 and 3.
  FindZelParser()->State().iAxStreamID = -1;
  FindZelParser()->State().iAxPortID = 5;
  viewer->resize(viewer->size() + QSize(120, 0));
  QApplication::processEvents();
  const QImage again = bits->grab().toImage();
  EXPECT_EQ(again.pixel(36 + 23 * 15 + 5, 35 + 5) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(again.pixel(36 + 23 * 15 + 5, 35 + 2 * 15 + 5) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(again.pixel(36 + 23 * 15 + 5, 35 + 1 * 15 + 5) & 0xFFFFFFu, 0xE6D9E6u);  // channel 2 not carried
}

TEST_F(SpectrumViewerTest, MouseWheelChecksAndPopupWorkOnTheViewersControls) {
  DataStreamView* viewer = OpenViewer(ToneStream(4800));
  ASSERT_NE(viewer, nullptr);
  DataStreamViewState& state = viewer->State();
  auto* canvas = viewer->control<PaintCanvas>(QStringLiteral("CanvasFFT"));
  ASSERT_NE(canvas, nullptr);
  const int64_t fitWidth = canvas->width() - 45;
  EXPECT_EQ(state.iFFTGridWidth, fitWidth);

  // Readouts under the mouse.
  auto* freq = viewer->control<QLabel>(QStringLiteral("L_Freq"));
  auto* level = viewer->control<QLabel>(QStringLiteral("L_Amplitude"));
  Hover(canvas, QPoint(31, 17));
  EXPECT_EQ(freq->text(), "Freq :  .000 kHz");
  EXPECT_EQ(level->text(), "Level : .00 dB");
  Hover(canvas, QPoint(29, 17));
  EXPECT_EQ(freq->text(), "");

  // The wheel zooms in about the mouse; a drag pans; Ctrl+drag zooms to a rectangle.
  QWheelEvent wheel(QPointF(131, 117), canvas->mapToGlobal(QPointF(131, 117)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &wheel);
  EXPECT_EQ(state.iFFTGridWidth, static_cast<int64_t>(fitWidth * 1.05));
  EXPECT_EQ(state.iFFTXoffset, -5);
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  QMouseEvent drag(QEvent::MouseMove, QPointF(190, 150), canvas->mapToGlobal(QPointF(190, 150)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &drag);
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(190, 150));
  EXPECT_EQ(state.iFFTXoffset, -15);
  QTest::mousePress(canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(131, 117));
  QMouseEvent stretch(QEvent::MouseMove, QPointF(231, 167), canvas->mapToGlobal(QPointF(231, 167)),
                      Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(canvas, &stretch);
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(231, 167));
  EXPECT_GT(state.iFFTGridWidth, 5 * fitWidth);

  // The scale box, the averaging box and a size from the popup.
  auto* logBox = viewer->control<QCheckBox>(QStringLiteral("CB_XScaleLog"));
  auto* average = viewer->control<QCheckBox>(QStringLiteral("CB_Average"));
  auto* size = viewer->control<QComboBox>(QStringLiteral("PopFFTSize"));
  ASSERT_TRUE(logBox && average && size);
  logBox->setChecked(true);
  EXPECT_EQ(state.iFFTGridMode, 1);
  average->setChecked(true);
  EXPECT_EQ(average->text(), "Average 1");
  EXPECT_EQ(state.Spectrum.iAverage, 2);
  // A move of the spectrum window computes the spectra again: one more in the average.
  state.Spectrum.fTstartFFT = 0.01;
  ASSERT_TRUE(viewer->Hooks().NewSpectra);
  viewer->Hooks().NewSpectra();
  EXPECT_EQ(average->text(), "Average 2");
  size->setCurrentText("1024");
  EXPECT_EQ(state.Spectrum.iNbrOfFFTPts, 1024);
  EXPECT_EQ(average->text(), "Average 1");  // the new size starts the average again
  auto* span = viewer->control<QComboBox>(QStringLiteral("popTimeSpan"));
  EXPECT_EQ(span->itemText(span->count() - 1), "16");
  // The window's resize drops the zoom.
  viewer->resize(viewer->size() + QSize(100, 40));
  QApplication::processEvents();
  EXPECT_EQ(state.iFFTGridWidth, canvas->width() - 45);
  EXPECT_EQ(state.iFFTXoffset, 0);
}

// A stream of one block (its start frame near the end of the capture): the strip spans the stream's
// own length, the spectrum has its frequency axis at the rate the panel gives, and the time-span
// popup offers the shortest span, which holds the whole stream.
TEST_F(SpectrumViewerTest, AOneBlockStreamShowsItsLengthItsAxesAndTheShortestSpan) {
  auto stream = ToneStream(1);
  stream->iStartFrame = kFrames - 1;
  DataStreamView* viewer = OpenViewer(stream);
  ASSERT_NE(viewer, nullptr);
  const DataStreamViewState& state = viewer->State();
  ASSERT_EQ(state.iNbrOfSamples, 1);
  EXPECT_DOUBLE_EQ(state.fGraphFreq, 48000);
  EXPECT_DOUBLE_EQ(state.fDuration, 1.0 / 48000);

  auto* span = viewer->control<QComboBox>(QStringLiteral("popTimeSpan"));
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span->count(), 1);
  EXPECT_EQ(span->currentText(), "0.25");
  EXPECT_DOUBLE_EQ(state.fTraceDuration, 0.00025);

  // The strip's background is the one of the stream's length, not of the 0.1 s the window opens with.
  auto* strip = viewer->control<PaintCanvas>(QStringLiteral("CanvasZoom"));
  ASSERT_NE(strip, nullptr);
  auto* waveform = viewer->findChild<WaveformPlots*>();
  ASSERT_NE(waveform, nullptr);
  EXPECT_EQ(waveform->pZoomGrid, DrawZoomGrid(strip->width(), strip->height(), state.fDuration));
  EXPECT_NE(waveform->pZoomGrid, DrawZoomGrid(strip->width(), strip->height(), 0.1));

  // The frequency labels stand in the strip under the spectrum plot.
  auto* canvas = viewer->control<PaintCanvas>(QStringLiteral("CanvasFFT"));
  ASSERT_NE(canvas, nullptr);
  const QImage shown = canvas->grab().toImage();
  const QImage labels = shown.copy(30, shown.height() - 30, shown.width() - 45, 29);
  EXPECT_GT(CountColour(labels, 0xFFFFFF), 20);
}

// Labels that keep apart and inside their picture: sorted from the left, none reaching into the
// next one, none cut at either edge.
void ExpectApartAndInside(const std::vector<DrawnLabel>& labels, int width, const std::string& what) {
  ASSERT_FALSE(labels.empty()) << what;
  for (size_t i = 0; i < labels.size(); ++i) {
    const DrawnLabel& label = labels[i];
    EXPECT_GE(label.Left, 0) << what << " " << label.Text.toStdString();
    EXPECT_LE(label.Left + label.Width, width) << what << " " << label.Text.toStdString();
    if (i > 0) {
      EXPECT_GE(label.Left, labels[i - 1].Left + labels[i - 1].Width)
          << what << " " << labels[i - 1].Text.toStdString() << " runs into " << label.Text.toStdString();
    }
  }
}

// The 64 ms time span, the strip, and the frequency axis, linear and logarithmic, at 48 kHz and at
// 3.072 MHz, in the window's first size and at 1366 x 768 and 1600 x 1000: no label overprints
// another, none is cut.
TEST_F(SpectrumViewerTest, AxisLabelsKeepApartAndInsideTheirPlots) {
  for (const double kHz : {48.0, 3072.0}) {
    auto stream = ToneStream(kHz > 48 ? 65536 : 4800);
    stream->fSampleRate = kHz;
    DataStreamView* viewer = OpenViewer(stream);
    ASSERT_NE(viewer, nullptr);
    ASSERT_DOUBLE_EQ(viewer->State().fGraphFreq, kHz * 1000);
    auto* waveform = viewer->findChild<WaveformPlots*>();
    auto* spectrum = viewer->findChild<SpectrumPlots*>();
    auto* span = viewer->control<QComboBox>(QStringLiteral("popTimeSpan"));
    auto* logBox = viewer->control<QCheckBox>(QStringLiteral("CB_XScaleLog"));
    auto* wave = viewer->control<PaintCanvas>(QStringLiteral("CanvasWaveForm"));
    auto* strip = viewer->control<PaintCanvas>(QStringLiteral("CanvasZoom"));
    ASSERT_TRUE(waveform && spectrum && span && logBox && wave && strip);
    viewer->show();
    for (const QSize size : {QSize(), QSize(1366, 768), QSize(1600, 1000)}) {
      if (size.isValid()) {
        viewer->resize(size);
        QApplication::processEvents();
      }
      const std::string at = std::to_string(kHz) + " kHz, " + std::to_string(viewer->width()) + " wide: ";
      if (kHz == 48) {
        span->setCurrentIndex(span->findText("64"));
        ASSERT_DOUBLE_EQ(viewer->State().fTraceDuration, 0.064);
        ExpectApartAndInside(waveform->TimeLabels, wave->width(), at + "time");
      }
      ExpectApartAndInside(waveform->StripLabels, strip->width(), at + "strip");
      for (const bool logarithmic : {false, true}) {
        if (logBox->isChecked() != logarithmic) QTest::mouseClick(logBox, Qt::LeftButton);
        ASSERT_EQ(viewer->State().iFFTGridMode, logarithmic ? 1 : 0);
        ExpectApartAndInside(spectrum->FrequencyLabels, spectrum->pFFTXaxis.width(),
                             at + (logarithmic ? "log" : "linear"));
      }
    }
    CloseDataStreamView();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A box that keeps inside [low, high) along its axis.
void ExpectWithin(int from, int size, int low, int high, const std::string& what) {
  EXPECT_GE(from, low) << what;
  EXPECT_LE(from + size, high) << what;
}

// Labels of a vertical axis: none reaching into the next one down.
void ExpectApartDownwards(std::vector<DrawnLabel> labels, const std::string& what) {
  std::sort(labels.begin(), labels.end(),
            [](const DrawnLabel& a, const DrawnLabel& b) { return a.Top < b.Top; });
  for (size_t i = 1; i < labels.size(); ++i) {
    EXPECT_GE(labels[i].Top, labels[i - 1].Top + labels[i - 1].Height)
        << what << " " << labels[i - 1].Text.toStdString() << " runs into " << labels[i].Text.toStdString();
  }
}

// The wheel turned `notches` notches away from the user over `canvas` at `at`.
void WheelUp(QWidget* canvas, QPoint at, int notches) {
  for (int i = 0; i < notches; ++i) {
    QWheelEvent wheel(QPointF(at), canvas->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
  }
}

// The axes whose labels the plots do not place within their pictures alone: the level labels left of
// the waveform at every Zoom Y, the strip's labels under its brackets, and both axes of a zoomed and
// panned spectrum, whose label strips show only the part of the layer in sight. No label runs into
// the plot or under a bracket, none is cut at the edge of what the canvas shows.
TEST_F(SpectrumViewerTest, AxisLabelsStayClearOfThePlotsTheBracketsAndTheEdgesInSight) {
  auto stream = ToneStream(65536);
  stream->fSampleRate = 3072;
  DataStreamView* viewer = OpenViewer(stream);
  ASSERT_NE(viewer, nullptr);
  const DataStreamViewState& state = viewer->State();
  auto* waveform = viewer->findChild<WaveformPlots*>();
  auto* spectrum = viewer->findChild<SpectrumPlots*>();
  auto* plus = viewer->control<QPushButton>(QStringLiteral("B_ZoomPlus"));
  auto* strip = viewer->control<PaintCanvas>(QStringLiteral("CanvasZoom"));
  auto* fft = viewer->control<PaintCanvas>(QStringLiteral("CanvasFFT"));
  ASSERT_TRUE(waveform && spectrum && plus && strip && fft);
  viewer->show();
  for (const QSize size : {QSize(1366, 768), QSize(1600, 1000)}) {
    viewer->resize(size);
    QApplication::processEvents();
    const std::string at = std::to_string(viewer->width()) + " wide: ";

    // (a) "+" up to the highest Zoom Y: the level labels stay left of the level lines' ticks (x 35),
    // which the grid layer shows as the only white pixels besides its labels.
    for (int press = 0; press <= 21; ++press) {
      const QImage& grid = waveform->pTraceGrid;
      int whiteRightOfTheMargin = 0;
      for (int y = 0; y < grid.height(); ++y)
        for (int x = 35; x < grid.width(); ++x)
          whiteRightOfTheMargin += (grid.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
      EXPECT_EQ(whiteRightOfTheMargin, 0) << at << "Zoom Y " << state.fZoomY;
      for (const DrawnLabel& label : waveform->LevelLabels)
        ExpectWithin(label.Left, label.Width, 0, 35, at + "level " + label.Text.toStdString());
      ExpectApartDownwards(waveform->LevelLabels, at + "levels");
      QTest::mouseClick(plus, Qt::LeftButton);
    }
    EXPECT_DOUBLE_EQ(state.fZoomY, 9.5367431640625e-07);

    // (c) The strip's labels keep off the brackets, its 0 and its end label (the length) too.
    const StripBrackets brackets =
        StripBracketPositions(StripGeometry{strip->width(), strip->height()},
                              TimeWindows{state.fDuration, state.fTstartTrace, state.fTraceDuration,
                                          state.Spectrum.fTstartFFT, state.Spectrum.fFFTDuration});
    ASSERT_TRUE(brackets.Shown);
    ExpectApartAndInside(waveform->StripLabels, strip->width(), at + "strip");
    // A bracket's 2-pixel line with its serifs, 3 pixels right of an opening one, 4 left of a closing one.
    const std::pair<int64_t, int64_t> covered[] = {{brackets.SpectrumStart - 1, brackets.SpectrumStart + 4},
                                                   {brackets.WaveformStart - 1, brackets.WaveformStart + 4},
                                                   {brackets.SpectrumEnd - 5, brackets.SpectrumEnd + 1},
                                                   {brackets.WaveformEnd - 5, brackets.WaveformEnd + 1}};
    for (const DrawnLabel& label : waveform->StripLabels) {
      for (const auto& [from, to] : covered) {
        EXPECT_TRUE(to < label.Left || from >= label.Left + label.Width)
            << at << "a bracket over " << from << " to " << to << " covers " << label.Text.toStdString();
      }
    }
    ASSERT_GE(waveform->StripLabels.size(), 2u);
    EXPECT_EQ(waveform->StripLabels.front().Text, "0") << at;
    EXPECT_EQ(waveform->StripLabels.back().Text, QString::fromStdString(StripLengthLabel(state.fDuration)))
        << at;

    // (b) The spectrum zoomed by the wheel about its corners and centre, then panned: the labels stand
    // inside the strips' parts in sight (the plot area's width and height), apart.
    const int plotW = fft->width() - 45;
    const int plotH = fft->height() - 45;
    for (const QPoint about : {QPoint(40, 20), QPoint(fft->width() / 2, fft->height() / 2),
                               QPoint(fft->width() - 20, fft->height() - 35)}) {
      viewer->resize(size - QSize(1, 0));  // a resize fits the plot again
      viewer->resize(size);
      QApplication::processEvents();
      WheelUp(fft, about, 5);
      ASSERT_GT(state.iFFTGridWidth, plotW);
      for (const QPoint drag : {QPoint(0, 0), QPoint(-7, 9)}) {
        if (!drag.isNull()) {
          QTest::mousePress(fft, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
          QMouseEvent move(QEvent::MouseMove, QPointF(QPoint(200, 150) + drag),
                           fft->mapToGlobal(QPointF(QPoint(200, 150) + drag)), Qt::NoButton, Qt::LeftButton,
                           Qt::NoModifier);
          QApplication::sendEvent(fft, &move);
          QTest::mouseRelease(fft, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150) + drag);
        }
        const std::string where = at + "zoomed about " + std::to_string(about.x()) + "," +
                                  std::to_string(about.y()) + " at offsets " +
                                  std::to_string(state.iFFTXoffset) + "," +
                                  std::to_string(state.iFFTYoffset) + ": ";
        // The strips as the canvas shows them: the plot area's width and height, at its edges.
        ASSERT_EQ(spectrum->pFFTXaxis.width(), plotW);
        ASSERT_EQ(spectrum->pFFTYaxis.height(), plotH);
        ExpectApartAndInside(spectrum->FrequencyLabels, plotW, where + "frequency");
        ASSERT_FALSE(spectrum->LevelLabels.empty()) << where;
        for (const DrawnLabel& label : spectrum->LevelLabels) {
          ExpectWithin(label.Left, label.Width, 0, 29, where + "level " + label.Text.toStdString());
          ExpectWithin(label.Top, label.Height, 0, plotH, where + "level " + label.Text.toStdString());
        }
        ExpectApartDownwards(spectrum->LevelLabels, where + "levels");
      }
    }
  }
}

// The peak chart on "Data Blocks" beside a quiet channel (one step of its 24 bits, -138 dB): its scale
// runs down to -140 dB in 10 dB steps a few pixels apart, and its labels thin out rather than
// overprint. Each run of columns inked in the row above the chart is one label.
TEST_F(SpectrumViewerTest, PeakChartScaleLabelsThinOutRatherThanOverprint) {
  auto stream = ToneStream(4800);
  for (size_t i = 1; i < stream->iSamplesPCM.size(); i += 2) stream->iSamplesPCM[i] = 0x100;
  DataStreamView* viewer = OpenViewer(stream);
  ASSERT_NE(viewer, nullptr);
  viewer->show();
  viewer->resize(1036, 760);
  QApplication::processEvents();
  auto* tabs = viewer->control<TabPanel>(QStringLiteral("TabPanelSignal"));
  auto* bits = viewer->control<PaintCanvas>(QStringLiteral("CanvasBitUsage"));
  ASSERT_TRUE(tabs && bits);
  tabs->SetCurrentPage(0);
  QApplication::processEvents();
  ASSERT_GT(bits->width(), 668);  // the chart is drawn
  ASSERT_LT(bits->width(), 900);  // less than 20 pixels a 10 dB step
  const QImage shown = bits->grab().toImage();
  // Labels as runs of inked columns in the row above the chart, a label's glyphs less than 3 blank
  // columns apart.
  std::vector<int> labels;
  int from = -1;
  int blank = 0;
  for (int x = 32 * 15 + 100; x <= shown.width(); ++x) {
    bool inked = false;
    for (int y = 18; y < 32 && x < shown.width() && !inked; ++y)
      inked = (shown.pixel(x, y) & 0xFFFFFFu) != 0xE7E7E7u;
    if (inked) {
      if (from < 0) from = x;
      blank = 0;
    } else if (from >= 0 && (++blank == 3 || x == shown.width())) {
      labels.push_back(x - blank + 1 - from);
      from = -1;
    }
  }
  const int widest = QFontMetrics(bits->font()).horizontalAdvance(QStringLiteral("-140")) + 1;
  ASSERT_GE(labels.size(), 2u);  // 0 dB and more
  for (const int width : labels) EXPECT_LE(width, widest);
}

QString DocsFolder() {
  const QString named = qEnvironmentVariable("CORVALIS_DOCS_DIR");
  return named.isEmpty() ? QDir(QStringLiteral(CORVALIS_TEST_DATA "/../../docs")).absolutePath() : named;
}

// Draws the picture of the spectrum plot for the documentation (docs/stream-spectrum.png). Not part
// of the normal run:
//   QT_QPA_PLATFORM=offscreen gui_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*StreamSpectrumScreenshot*'
// writes into the folder named by CORVALIS_DOCS_DIR, or into docs/ of the source tree.
TEST_F(SpectrumViewerTest, DISABLED_StreamSpectrumScreenshot) {
  DataStreamView* viewer = OpenViewer(ToneStream(48000));
  ASSERT_NE(viewer, nullptr);
  viewer->resize(1000, 760);
  QApplication::processEvents();
  auto* canvas = viewer->control<PaintCanvas>(QStringLiteral("CanvasFFT"));
  ASSERT_NE(canvas, nullptr);
  Hover(canvas, QPoint(200, 80));
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_TRUE(viewer->grab().save(QDir(DocsFolder()).filePath("stream-spectrum.png")));
}

}  // namespace
}  // namespace corvalis
