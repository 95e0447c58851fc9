// The spectrum plot's handlers offscreen, on a host that carries the viewer's spectrum controls
// under their names: mouse moves, wheel turns, drags with and without the zoom modifier, the two
// check boxes and the FFT-size popup, and the bit-usage picture.
#include "gui/streamview/spectrum_plots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <memory>
#include <numbers>

#include "../../core/dsp/dsp_stream_support.h"
#include "core/dsp/pcm_samples.h"

namespace corvalis {
namespace {

class SpectrumPlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<QWidget>();
    host->resize(820, 720);
    canvas = Child<QWidget>("CanvasFFT");
    canvas->setGeometry(212, 103, 588, 300);
    bitUsage = Child<QWidget>("CanvasBitUsage");
    bitUsage->setGeometry(212, 537, 588, 160);
    logBox = Child<QCheckBox>("CB_XScaleLog");
    logBox->setText("X Scale Log");
    averageBox = Child<QCheckBox>("CB_Average");
    averageBox->setText("Average");
    fftSize = new QComboBox(host.get());
    fftSize->setObjectName("PopFFTSize");
    timeSpan = Child<QComboBox>("popTimeSpan");
    freq = Child<QLabel>("L_Freq");
    amplitude = Child<QLabel>("L_Amplitude");
    plots = std::make_unique<SpectrumPlots>(host.get(), state);
    plots->OnFullWaveformRedraw = [this] { ++waveformRedraws; };
    host->show();
  }

  template <class T>
  T* Child(const char* name) {
    auto* widget = new T(host.get());
    widget->setObjectName(name);
    return widget;
  }

  // A 48 kHz PCM stream of channels 1 and 3 (mask 0x05), `blocks` data blocks: channel 1 a
  // half-scale tone at 6 kHz, channel 3 a quarter-scale tone at 12 kHz.
  void LoadStream(int64_t blocks) {
    std::vector<uint32_t> words;
    for (int64_t k = 0; k < blocks; ++k) {
      const double t = static_cast<double>(k) / 48000.0;
      const double a = 0.5 * std::sin(2 * std::numbers::pi * 6000 * t);
      const double b = 0.25 * std::sin(2 * std::numbers::pi * 12000 * t);
      words.push_back(static_cast<uint32_t>(static_cast<int32_t>(std::lround(a * 2147483647.0))) &
                      0xFFFF0000u);
      words.push_back(static_cast<uint32_t>(static_cast<int32_t>(std::lround(b * 2147483647.0))) &
                      0xFFFF0000u);
    }
    auto samples =
        std::make_shared<StreamSamples>(ExtractPCMSamples(dsp_test::PcmStream(2, std::move(words))));
    ASSERT_TRUE(samples->Ok);
    state.flgPCM = 1;
    TakeSamples(state, samples, true);
    state.cChannelColor[0] = 0xFF0000;
    state.cChannelColor[2] = 0x00FFFF;
    state.iTraceEnable[0] = 1;
    state.iTraceEnable[2] = 1;
    state.Spectrum.fTracesFFT.Dimension(32768, 2);
  }

  void Open() {
    plots->FitSpectrumToCanvas();
    fftSize->addItems({"Auto", "256", "512", "1024", "2048", "4096", "8192", "16384"});  // selects "Auto"
  }

  // The pointer over the canvas with no button held (sent to the canvas, whatever window the test
  // run has left in front).
  void Hover(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
  }

  void Wheel(QPoint at, int angle) {
    QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &event);
  }

  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) {
    QTest::mousePress(canvas, Qt::LeftButton, modifiers, from);
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, modifiers, to);
  }

  int CountColour(const QImage& picture, QRgb colour) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x)
        count += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
  }

  DataStreamViewState state;
  std::unique_ptr<QWidget> host;
  QWidget* canvas = nullptr;
  QWidget* bitUsage = nullptr;
  QCheckBox* logBox = nullptr;
  QCheckBox* averageBox = nullptr;
  QComboBox* fftSize = nullptr;
  QComboBox* timeSpan = nullptr;
  QLabel* freq = nullptr;
  QLabel* amplitude = nullptr;
  std::unique_ptr<SpectrumPlots> plots;  // goes before the host and its controls
  int waveformRedraws = 0;
};

TEST_F(SpectrumPlotsTest, AutoSizeComputesSpectraAndChoosesTheTimeSpan) {
  LoadStream(100000);
  Open();
  EXPECT_EQ(state.Spectrum.iNbrOfFFTPts, 16384);
  EXPECT_NEAR(state.Spectrum.fFFTDuration, 16384.0 / 48000.0, 1e-12);
  ASSERT_EQ(timeSpan->count(), 11);
  EXPECT_EQ(timeSpan->itemText(0), "0.25");
  EXPECT_EQ(timeSpan->itemText(10), "256");
  EXPECT_EQ(timeSpan->currentText(), "4");
  EXPECT_DOUBLE_EQ(state.fTraceDuration, 0.004);
  EXPECT_EQ(waveformRedraws, 1);
  // Both curves are on the canvas in their colours, each with its peak near 0 dB or -6 dB.
  ASSERT_EQ(plots->PictFFT.size(), QSize(588, 300));
  EXPECT_GT(CountColour(plots->PictFFT, 0xFF0000), 200);
  EXPECT_GT(CountColour(plots->PictFFT, 0x00FFFF), 200);
  // A fixed size from the popup.
  fftSize->setCurrentText("1024");
  EXPECT_EQ(state.Spectrum.iNbrOfFFTPts, 1024);
  EXPECT_EQ(timeSpan->currentText(), "4");
  EXPECT_EQ(timeSpan->count(), 7);  // 0.25 .. 16 ms, below 21.3 ms
  EXPECT_EQ(waveformRedraws, 2);
}

TEST_F(SpectrumPlotsTest, AutoWithTooFewSamplesComputesNothingButDrawsTheAxesAndTheShortestSpan) {
  LoadStream(1);
  timeSpan->addItems({"0.25", "1"});
  timeSpan->setCurrentIndex(1);
  state.fTraceDuration = 0.001;
  Open();
  EXPECT_EQ(state.Spectrum.iNbrOfFFTPts, 2);  // no transform
  ASSERT_EQ(timeSpan->count(), 1);
  EXPECT_EQ(timeSpan->currentText(), "0.25");
  EXPECT_DOUBLE_EQ(state.fTraceDuration, 0.00025);
  EXPECT_EQ(waveformRedraws, 1);
  // The canvas shows the grid with its frequency labels at 48 kHz.
  ASSERT_EQ(plots->PictFFT.size(), QSize(588, 300));
  EXPECT_GT(CountColour(plots->PictFFT.copy(30, 270, 543, 29), 0xFFFFFF), 20);
}

TEST_F(SpectrumPlotsTest, ShortSpectrumWindowShowsTheShortestSpan) {
  LoadStream(4000);
  Open();
  state.fTraceDuration = 0.002;
  state.fTstartTrace = 0.01;
  fftSize->addItem("8");
  fftSize->setCurrentText("8");  // 0.17 ms: no span shorter
  EXPECT_EQ(state.Spectrum.iNbrOfFFTPts, 8);
  ASSERT_EQ(timeSpan->count(), 1);
  EXPECT_EQ(timeSpan->currentText(), "0.25");
  EXPECT_DOUBLE_EQ(state.fTraceDuration, 0.00025);
  EXPECT_DOUBLE_EQ(state.fTstartTrace, state.Spectrum.fTstartFFT);
}

TEST_F(SpectrumPlotsTest, MouseMovesWriteTheReadouts) {
  LoadStream(4096);
  Open();
  Hover(QPoint(30, 100));
  EXPECT_TRUE(freq->text().startsWith("Freq :  "));
  EXPECT_TRUE(amplitude->text().startsWith("Level : "));
  Hover(QPoint(29, 100));
  EXPECT_EQ(freq->text(), "");
  EXPECT_EQ(amplitude->text(), "");
  // 543 pixels wide: x = 31 + 543 / 2 reads 271/543 of 24 kHz.
  Hover(QPoint(31 + 271, 17));
  EXPECT_EQ(freq->text(), "Freq :  11.978 kHz");
  EXPECT_EQ(amplitude->text(), "Level : .00 dB");
  logBox->setChecked(true);
  EXPECT_EQ(state.iFFTGridMode, 1);
  Hover(QPoint(31, 60));
  EXPECT_EQ(freq->text(), "Freq :  10.000 Hz");
}

TEST_F(SpectrumPlotsTest, WheelZoomsAndDragPans) {
  LoadStream(4096);
  Open();
  Wheel(QPoint(131, 117), 120);  // away from the user: zoom in
  EXPECT_EQ(state.iFFTGridWidth, 570);
  EXPECT_EQ(state.iFFTGridHeight, 267);
  EXPECT_EQ(state.iFFTXoffset, -5);
  EXPECT_EQ(plots->pFFTTraces.size(), QSize(570, 267));
  // A drag without the modifier pans, kept within the layer.
  Drag(QPoint(200, 150), QPoint(190, 160), Qt::NoModifier);
  EXPECT_EQ(state.iFFTXoffset, -15);
  EXPECT_EQ(state.iFFTYoffset, 0);
  EXPECT_EQ(state.flgFFTDrag, 0);
  Drag(QPoint(200, 150), QPoint(0, 0), Qt::NoModifier);
  EXPECT_EQ(state.iFFTXoffset, -27);
  EXPECT_EQ(state.iFFTYoffset, -12);
  // Turning back snaps to the canvas with zero offsets.
  Wheel(QPoint(131, 117), -120);
  EXPECT_EQ(state.iFFTGridWidth, 543);
  EXPECT_EQ(state.iFFTGridHeight, 255);
  EXPECT_EQ(state.iFFTXoffset, 0);
  EXPECT_EQ(state.iFFTYoffset, 0);
}

TEST_F(SpectrumPlotsTest, DragWithTheModifierZoomsToTheRectangle) {
  LoadStream(4096);
  Open();
  for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier}) {
    plots->FitSpectrumToCanvas();
    QTest::mousePress(canvas, Qt::LeftButton, modifier, QPoint(131, 117));
    EXPECT_EQ(state.flgFFTZoom, 1);
    QMouseEvent move(QEvent::MouseMove, QPoint(231, 167), canvas->mapToGlobal(QPoint(231, 167)), Qt::NoButton,
                     Qt::LeftButton, modifier);
    QApplication::sendEvent(canvas, &move);
    // The rectangle is drawn from the press point while dragging.
    EXPECT_EQ(plots->PictFFT.pixel(131, 117) & 0xFFFFFF, 0xA0A0A0u);
    EXPECT_EQ(plots->PictFFT.pixel(230, 166) & 0xFFFFFF, 0xA0A0A0u);
    QTest::mouseRelease(canvas, Qt::LeftButton, modifier, QPoint(231, 167));
    EXPECT_EQ(state.flgFFTZoom, 0);
    EXPECT_EQ(state.iFFTGridWidth, 2948) << modifier;
    EXPECT_EQ(state.iFFTGridHeight, 1300);
    EXPECT_EQ(state.iFFTXoffset, -542);
    EXPECT_EQ(state.iFFTYoffset, -509);
  }
  // A click with the modifier where the last rectangle ended opens no rectangle: nothing changes.
  QTest::mousePress(canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(231, 167));
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(231, 167));
  EXPECT_EQ(state.iFFTGridWidth, 2948);
  EXPECT_EQ(state.iFFTXoffset, -542);
}

TEST_F(SpectrumPlotsTest, AverageBoxCountsTheSpectra) {
  LoadStream(4096);
  Open();
  averageBox->setChecked(true);
  EXPECT_EQ(state.Spectrum.flgDoAverage, 1);
  EXPECT_EQ(averageBox->text(), "Average 1");
  for (int run = 2; run <= 33; ++run) plots->NewSpectra();
  EXPECT_EQ(averageBox->text(), "Average 32");
  averageBox->setChecked(false);
  EXPECT_EQ(state.Spectrum.flgDoAverage, 0);
  EXPECT_EQ(averageBox->text(), "Average");
  EXPECT_EQ(state.Spectrum.iAverage, 1);
}

TEST_F(SpectrumPlotsTest, BitUsageShowsTheViewersOwnChannels) {
  LoadStream(4096);
  plots->DrawBitUsage();
  ASSERT_EQ(plots->pBitUsage.size(), QSize(588, 160));
  // Row 1 (channel 1), bit 31 (a negative word): green; bit 0 of 16-bit words: grey.
  EXPECT_EQ(plots->pBitUsage.pixel(36 + 5, 35 + 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(plots->pBitUsage.pixel(36 + 31 * 15 + 5, 35 + 5) & 0xFFFFFF, 0xD0D0D0u);
  // Row 2 is not carried: only an outline, the band colour inside.
  EXPECT_EQ(plots->pBitUsage.pixel(36 + 5, 35 + 15 + 5) & 0xFFFFFF, 0xE6D9E6u);
  // Row 3 (channel 3) is trace 1.
  EXPECT_EQ(plots->pBitUsage.pixel(36 + 5, 35 + 30 + 5) & 0xFFFFFF, 0x00FF00u);
  // Wide enough for the chart: channel 1's bar in its colour.
  bitUsage->resize(800, 160);
  plots->DrawBitUsage();
  EXPECT_EQ(plots->pBitUsage.pixel(590, 35 + 5) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
}  // namespace corvalis
