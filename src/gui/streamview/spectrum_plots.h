// The spectrum side of the data stream viewer: the spectrum grid, traces and
// canvas pictures, the channel spectra, the bit-usage plot, and the mouse,
// check-box and popup handlers of the spectrum plot. It works on the viewer's
// state and on the viewer's controls, found by name below `window`; the
// arithmetic is core's (core/streamview/spectrum_plot.h, bit_usage_plot.h).
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "core/dsp/fft.h"
#include "core/streamview/data_stream_view_state.h"
#include "core/streamview/spectrum_plot.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/streamview/waveform_pictures.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QWidget;

namespace corvalis {

class SpectrumPlots : public QObject {
  Q_OBJECT

 public:
  // Finds CanvasFFT, CanvasBitUsage, CB_XScaleLog, CB_Average, PopFFTSize, L_Freq, L_Amplitude
  // and popTimeSpan below `window`, paints the two canvases and handles their mouse and the two
  // check boxes, and the popup's changes when `connectPopup` (the viewer passes them on itself).
  // The window's controls and `state` must outlive this object.
  SpectrumPlots(QWidget* window, DataStreamViewState& state, bool connectPopup = true);

  // The full waveform redraw, run after a new FFT size has chosen a new time span.
  std::function<void()> OnFullWaveformRedraw;

  // ---- Pictures ----
  QImage pFFTGrid;    // the grid layer, iFFTGridWidth x iFFTGridHeight
  QImage pFFTXaxis;   // frequency labels in sight, plot area width x 29
  QImage pFFTYaxis;   // level labels in sight, 29 x plot area height
  QImage pFFTTraces;  // the grid with the curves of the shown channels
  QImage PictFFT;     // the spectrum canvas
  QImage pBitUsage;   // the bit-usage canvas
  // The labels of pFFTXaxis and pFFTYaxis as drawn, in the strips' pixels.
  std::vector<DrawnLabel> FrequencyLabels;
  std::vector<DrawnLabel> LevelLabels;

  // The transform and its work arrays (window coefficients of the chosen size).
  FFT Fft;

  // ---- Drawing ----
  // A new grid layer, whose labels the strips then show.
  QImage DrawFFTGrid(int64_t mode, double rate, int64_t width, int64_t height);
  // pFFTXaxis and pFFTYaxis: the labels of the grid's lines in sight with the layer at the offsets.
  void DrawFFTStrips(int64_t xOffset, int64_t yOffset);
  // The grid with the stored spectrum of every shown channel.
  QImage DrawAllFFT(const QImage& grid);
  // New spectra of every shown channel, drawn on the grid.
  QImage CalcAllFFT(const QImage& grid);
  // PictFFT from the traces and the strips at the offsets, and a repaint.
  void DrawFFTCanvas(const QImage& traces, int64_t xOffset, int64_t yOffset);
  // pBitUsage for the canvas's size, and a repaint.
  void DrawBitUsage();

  // ---- Sequences ----
  // New grid, stored spectra redrawn, canvas composed.
  void FullSpectrumRedraw();
  // New grid, new spectra, canvas composed.
  void NewGridNewSpectra();
  // New spectra on the present grid, canvas composed.
  void NewSpectra();
  // The canvas composed again from the present traces.
  void Recompose();
  // The plot fitted to the canvas (zoom and pan dropped), then the full redraw: the window's
  // resize.
  void FitSpectrumToCanvas();

  // ---- Handlers ----
  // zoom: the press asks for a rectangle zoom (Alt, or Ctrl where the desktop takes Alt+drag).
  bool CanvasFFT_MouseDown(int x, int y, bool zoom);
  void CanvasFFT_MouseDrag(int x, int y);
  void CanvasFFT_MouseUp(int x, int y);
  bool CanvasFFT_MouseWheel(int x, int y, int deltaX, int deltaY);
  void CanvasFFT_MouseMove(int x, int y);
  void CB_XScaleLog_Action();
  void CB_Average_Action();
  void PopFFTSize_Change();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int64_t ShownChannels() const;
  int64_t CanvasWidth() const;
  int64_t CanvasHeight() const;
  void Regrid();
  void Clamp();

  DataStreamViewState& state_;
  SpectrumGrid grid_;  // of pFFTGrid
  QPointer<QWidget> canvasFFT_;
  QPointer<QWidget> canvasBitUsage_;
  QPointer<QAbstractButton> xScaleLog_;
  QPointer<QAbstractButton> average_;
  QPointer<QComboBox> fftSize_;
  QPointer<QComboBox> timeSpan_;
  QPointer<QLabel> freq_;
  QPointer<QLabel> amplitude_;
  std::vector<double> freqScratch_;
  std::vector<double> levelScratch_;
};

// The spectrum side as a part of the viewer window (its SpectrumPlots a child object of the
// window, found with findChild): fills the window's hooks DrawFFTGrid,
// DrawSpectrum, NewSpectra, DrawBitUsage, PopFFTSize_Change and ChannelShown (after any earlier
// one), and runs the window's DrawWaveform hook as the full waveform redraw.
class SpectrumPlotsPart : public DataStreamViewController {
 public:
  explicit SpectrumPlotsPart(DataStreamView& view);
  SpectrumPlots& Plots() { return *plots_; }

 private:
  SpectrumPlots* plots_;  // a child of the window, which deletes it
};

}  // namespace corvalis
