// The waveform side of the data stream viewer's plots: the waveform canvas
// with its grid, traces and cursors, the overview strip, and the controls
// that move and scale them (time span, vertical zoom, cursors and sample
// marks, the channel swatches). A part of DataStreamView; the pictures it
// draws live here, the values they are drawn from in the viewer state.
//
// The spectrum is redrawn through the window's hooks: DrawFFTGrid and
// DrawSpectrum draw the spectra already computed; NewSpectra computes them
// again for the spectrum window and draws them. A hook left empty is skipped.
// A channel box redraws the waveform here; the spectrum part computes the
// spectra again in its own ChannelShown.
#pragma once

#include <QImage>
#include <QObject>
#include <vector>

#include "gui/streamview/data_stream_view.h"
#include "gui/streamview/waveform_pictures.h"

class QEvent;

namespace corvalis {

class PaintCanvas;

class WaveformPlots : public QObject, public DataStreamViewController {
  Q_OBJECT

 public:
  explicit WaveformPlots(DataStreamView& view);

  // The pictures: the waveform's grid layer, trace layer and what its
  // canvas shows; the strip's background and what its canvas shows.
  QImage pTraceGrid;
  QImage pTrace;
  QImage pTraceAll;
  QImage pZoomGrid;
  QImage pZoom;
  // The labels of the levels of pTraceGrid, of the time grid of pTrace and of the strip's ticks of
  // pZoom, as drawn.
  std::vector<DrawnLabel> LevelLabels;
  std::vector<DrawnLabel> TimeLabels;
  std::vector<DrawnLabel> StripLabels;

  // ---- Drawing ----
  QImage DrawTraceGrid();
  QImage DrawTraces(const QImage& grid);
  // The cursor composite over `trace` into pTraceAll, shown at once.
  void DrawTraceCursors(const QImage& trace);
  // pTrace again, then the cursors or pTraceAll = pTrace, shown at once.
  void WaveformRefresh();
  // pTraceGrid again, then the waveform refresh.
  void FullWaveformRedraw();
  QImage DrawZoomGrid();
  // The strip with its labels and brackets over `background` into pZoom,
  // shown at once. Before any background exists it first builds pZoomGrid.
  void DrawZoomCursor(const QImage& background);

  // ---- Handlers ----
  void popTimeSpan_Change();
  void B_ZoomPlus_Action();
  void B_ZoomMinus_Action();
  void CB_ShowCursors_Action();
  void CB_ShowPoints_Action();
  bool CanvasWaveForm_MouseDown(int x, int y);
  void CanvasWaveForm_MouseDrag(int x, int y);
  void CanvasWaveForm_MouseUp(int x, int y);
  bool CanvasZoom_MouseDown(int x, int y);
  void CanvasZoom_MouseDrag(int x, int y);
  void CanvasZoom_MouseUp(int x, int y);
  bool RectChannel_MouseDown(int channel);
  // A channel box changed (the window has set iTraceEnable): the full waveform redraw.
  void ChannelShown(int channel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window's resize: the strip's background and brackets, the grid layer and the waveform refresh.
  void DrawWaveformForSize();
  void ShowWaveform();
  void NewSpectra();
  void RedrawSpectra();
  // The strip's press and drags: the strip, the waveform and the spectra follow the moved windows.
  void WindowsMovedByStrip();

  PaintCanvas* waveCanvas_ = nullptr;
  PaintCanvas* zoomCanvas_ = nullptr;
  bool waveTracking_ = false;
  bool zoomTracking_ = false;
};

}  // namespace corvalis
