/*
 * Keeps the waveform canvas and the overview strip in step with the viewer state. Handlers copy a
 * small value out of the state (mouse, cursors or windows), let a core function change it, store
 * it back and only then redraw, because drawing reads the state. The pictures are kept in layers,
 * pTraceGrid under pTrace under pTraceAll and pZoomGrid under pZoom, so a redraw has to start no
 * higher than the lowest layer a change touches. The spectra are reached only through the view's
 * hooks.
 */
#include "gui/streamview/waveform_plots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "core/streamview/channel_colours.h"
#include "core/streamview/overview_strip.h"
#include "core/streamview/waveform_navigation.h"
#include "core/streamview/waveform_state.h"
#include "gui/layout/paint_canvas.h"
#include "gui/streamview/rectangle_shape.h"
#include "gui/streamview/waveform_pictures.h"

namespace corvalis {

namespace {

// A missing canvas counts as size 0, for which the picture functions still return a valid 1 x 1
// picture.
int WidthOf(const QWidget* w) {
  return w != nullptr ? w->width() : 0;
}
int HeightOf(const QWidget* w) {
  return w != nullptr ? w->height() : 0;
}

}  // namespace

// Controls that the window lacks are skipped. The canvases' mouse events come through the event
// filter, the other controls through their signals.
WaveformPlots::WaveformPlots(DataStreamView& view) : QObject(&view), DataStreamViewController(view) {
  waveCanvas_ = view.control<PaintCanvas>(QStringLiteral("CanvasWaveForm"));
  zoomCanvas_ = view.control<PaintCanvas>(QStringLiteral("CanvasZoom"));
  for (PaintCanvas* canvas : {waveCanvas_, zoomCanvas_})
    if (canvas != nullptr) canvas->installEventFilter(this);

  if (auto* popup = view.control<QComboBox>(QStringLiteral("popTimeSpan")))
    connect(popup, &QComboBox::currentIndexChanged, this, [this] { popTimeSpan_Change(); });
  if (auto* button = view.control<QPushButton>(QStringLiteral("B_ZoomPlus")))
    connect(button, &QPushButton::clicked, this, [this] { B_ZoomPlus_Action(); });
  if (auto* button = view.control<QPushButton>(QStringLiteral("B_ZoomMinus")))
    connect(button, &QPushButton::clicked, this, [this] { B_ZoomMinus_Action(); });
  if (auto* box = view.control<QCheckBox>(QStringLiteral("CB_ShowCursors")))
    connect(box, &QCheckBox::toggled, this, [this] { CB_ShowCursors_Action(); });
  if (auto* box = view.control<QCheckBox>(QStringLiteral("CB_ShowPoints")))
    connect(box, &QCheckBox::toggled, this, [this] { CB_ShowPoints_Action(); });
  for (int c = 0; c < 8; ++c)
    if (RectangleShape* swatch = view.RectChannel(c))
      connect(swatch, &RectangleShape::MouseDown, this, [this, c] { RectChannel_MouseDown(c); });

  view.Hooks().DrawWaveform = [this] { DrawWaveformForSize(); };
  // A channel box: the waveform first, then whatever else follows the boxes (the spectra).
  view.Hooks().ChannelShown = [this, earlier = view.Hooks().ChannelShown](int channel) {
    ChannelShown(channel);
    if (earlier) earlier(channel);
  };
}

// ---- Drawing ----

QImage WaveformPlots::DrawTraceGrid() {
  // The qualified name is needed: inside the class, the plain name finds the member and hides the
  // free function.
  return corvalis::DrawTraceGrid(WidthOf(waveCanvas_), HeightOf(waveCanvas_), view_.State().fZoomY,
                                 &LevelLabels);
}

QImage WaveformPlots::DrawTraces(const QImage& grid) {
  return corvalis::DrawTraces(grid, WidthOf(waveCanvas_), HeightOf(waveCanvas_), view_.State(), &TimeLabels);
}

void WaveformPlots::DrawTraceCursors(const QImage& trace) {
  // The composite goes to pTraceAll and leaves pTrace without cursors, so a moved cursor needs
  // only this step and leaves no trail.
  pTraceAll = corvalis::DrawTraceCursors(trace, WidthOf(waveCanvas_), HeightOf(waveCanvas_), view_.State());
  ShowWaveform();
}

void WaveformPlots::WaveformRefresh() {
  // Uses the stored grid layer as it is. After a change of size or of fZoomY the grid has to be
  // renewed first, as FullWaveformRedraw does.
  pTrace = DrawTraces(pTraceGrid);
  if (view_.State().flgShowTraceCursors == 1) {
    DrawTraceCursors(pTrace);
  } else {
    pTraceAll = pTrace;
    ShowWaveform();
  }
}

void WaveformPlots::FullWaveformRedraw() {
  pTraceGrid = DrawTraceGrid();
  WaveformRefresh();
}

QImage WaveformPlots::DrawZoomGrid() {
  return corvalis::DrawZoomGrid(WidthOf(zoomCanvas_), HeightOf(zoomCanvas_), view_.State().fDuration);
}

void WaveformPlots::DrawZoomCursor(const QImage& background) {
  // Made here only when there is none yet. A background of an old size or signal length is not
  // noticed, so callers that change either must renew pZoomGrid beforehand.
  if (pZoomGrid.isNull()) pZoomGrid = DrawZoomGrid();
  const QImage& under = background.isNull() ? pZoomGrid : background;
  pZoom = corvalis::DrawZoomCursor(under, WidthOf(zoomCanvas_), HeightOf(zoomCanvas_),
                                   WindowsOf(view_.State()), &StripLabels);
  if (zoomCanvas_ != nullptr) {
    zoomCanvas_->SetBackdrop(pZoom);
    // repaint paints at once instead of waiting for the event loop, so the strip keeps up with a
    // drag.
    zoomCanvas_->repaint();
  }
}

void WaveformPlots::ShowWaveform() {
  if (waveCanvas_ == nullptr) return;
  waveCanvas_->SetBackdrop(pTraceAll);
  waveCanvas_->repaint();
}

void WaveformPlots::DrawWaveformForSize() {
  // Both background layers depend on the canvas sizes, so both are made anew before anything is
  // drawn over them.
  pZoomGrid = DrawZoomGrid();
  DrawZoomCursor(pZoomGrid);
  FullWaveformRedraw();
}

void WaveformPlots::NewSpectra() {
  // The hook may be unset, and calling an empty std::function throws.
  if (view_.Hooks().NewSpectra) view_.Hooks().NewSpectra();
}

void WaveformPlots::RedrawSpectra() {
  // The grid comes before the curves, which are drawn over it.
  if (view_.Hooks().DrawFFTGrid) view_.Hooks().DrawFFTGrid();
  if (view_.Hooks().DrawSpectrum) view_.Hooks().DrawSpectrum();
}

// ---- Controls ----

void WaveformPlots::popTimeSpan_Change() {
  auto* popup = view_.control<QComboBox>(QStringLiteral("popTimeSpan"));
  DataStreamViewState& s = view_.State();
  TimeWindows w = WindowsOf(s);
  // Changes a copy of the windows; the Store that follows must come before the drawing calls,
  // which read the state again.
  ApplyTimeSpan(w, TimeSpanSeconds(popup != nullptr ? popup->currentText().toStdString() : std::string()));
  Store(s, w);
  pZoomGrid = DrawZoomGrid();
  DrawZoomCursor(pZoomGrid);
  FullWaveformRedraw();
}

void WaveformPlots::B_ZoomPlus_Action() {
  // The level labels depend on the zoom factor, so the grid layer has to be redrawn along with the
  // traces.
  view_.State().fZoomY = ZoomYIn(view_.State().fZoomY);
  FullWaveformRedraw();
}

void WaveformPlots::B_ZoomMinus_Action() {
  view_.State().fZoomY = ZoomYOut(view_.State().fZoomY);
  FullWaveformRedraw();
}

void WaveformPlots::CB_ShowCursors_Action() {
  auto* box = view_.control<QCheckBox>(QStringLiteral("CB_ShowCursors"));
  view_.State().flgShowTraceCursors = box != nullptr && box->isChecked() ? 1 : 0;
  // Drawing the cursors alone would not do: the trace layer carries the "Frame" labels only while
  // cursors are hidden, so it must be made again. The grid does not depend on the flag and is
  // kept.
  WaveformRefresh();
}

void WaveformPlots::CB_ShowPoints_Action() {
  auto* box = view_.control<QCheckBox>(QStringLiteral("CB_ShowPoints"));
  view_.State().flgShowSamplePoints = box != nullptr && box->isChecked() ? 1 : 0;
  FullWaveformRedraw();
}

// ---- The waveform canvas ----

bool WaveformPlots::CanvasWaveForm_MouseDown(int x, int y) {
  DataStreamViewState& s = view_.State();
  WaveformMouse m = WaveformMouseOf(s);
  // The press only records what the following drag will act on, so nothing is redrawn. The result
  // true is what lets eventFilter pass on the moves.
  WaveformPress(m, CursorsOf(s), WidthOf(waveCanvas_), HeightOf(waveCanvas_), x, y);
  Store(s, m);
  return true;
}

void WaveformPlots::CanvasWaveForm_MouseDrag(int x, int y) {
  DataStreamViewState& s = view_.State();
  WaveformMouse m = WaveformMouseOf(s);
  TraceCursors c = CursorsOf(s);
  TimeWindows w = WindowsOf(s);
  // One drag can change the mouse state, the cursors and the windows, so all three copies are
  // stored before any picture is drawn.
  const WaveformDragResult r = WaveformDrag(m, c, w, WidthOf(waveCanvas_), x, y);
  Store(s, m);
  Store(s, c);
  Store(s, w);
  if (r.Panned) {
    // A pan within the waveform window alone leaves the spectrum's data as they were, and the new
    // transform is saved.
    if (r.SpectrumMoved) NewSpectra();
    DrawZoomCursor(pZoomGrid);
    WaveformRefresh();
  }
  // Moving a cursor leaves the traces unchanged, so the composite is drawn again from the stored
  // pTrace.
  if (r.CursorMoved) DrawTraceCursors(pTrace);
}

void WaveformPlots::CanvasWaveForm_MouseUp(int, int) {
  WaveformMouse m = WaveformMouseOf(view_.State());
  WaveformRelease(m);
  Store(view_.State(), m);
}

// ---- The overview strip ----

void WaveformPlots::WindowsMovedByStrip() {
  // Moving the windows changes neither the strip's size nor the signal length, so the stored
  // background still fits; only brackets and labels are new.
  DrawZoomCursor(pZoomGrid);
  WaveformRefresh();
  NewSpectra();
}

bool WaveformPlots::CanvasZoom_MouseDown(int x, int) {
  DataStreamViewState& s = view_.State();
  StripMouse m = StripMouseOf(s);
  TimeWindows w = WindowsOf(s);
  // Unlike a press on the waveform, this one is also given the windows and can move them, hence
  // the redraw that follows without waiting for a drag.
  StripPress(m, w, StripGeometry{WidthOf(zoomCanvas_), HeightOf(zoomCanvas_)}, x);
  Store(s, m);
  Store(s, w);
  WindowsMovedByStrip();
  return true;
}

void WaveformPlots::CanvasZoom_MouseDrag(int x, int) {
  DataStreamViewState& s = view_.State();
  StripMouse m = StripMouseOf(s);
  TimeWindows w = WindowsOf(s);
  const bool moved = StripDrag(m, w, StripGeometry{WidthOf(zoomCanvas_), HeightOf(zoomCanvas_)}, x);
  Store(s, m);
  Store(s, w);
  // A drag that moved nothing skips the redraw and the new spectra.
  if (moved) WindowsMovedByStrip();
}

void WaveformPlots::CanvasZoom_MouseUp(int, int) {
  StripMouse m = StripMouseOf(view_.State());
  StripRelease(m);
  Store(view_.State(), m);
}

// ---- Channels ----

bool WaveformPlots::RectChannel_MouseDown(int channel) {
  // The check guards the index into TraceBold.
  if (channel < 0 || channel >= 8) return false;
  DataStreamViewState& s = view_.State();
  int64_t& bold = s.TraceBold[static_cast<size_t>(channel)];
  // Switches between 0 and 1: 1 - 0 = 1, then 1 - 1 = 0. This relies on the field holding no other
  // value.
  bold = 1 - bold;
  if (RectangleShape* swatch = view_.RectChannel(channel))
    swatch->SetBorderWidth(static_cast<int>(SwatchBorderWidth(bold)));
  FullWaveformRedraw();
  // Boldness changes only the look of the curves, so the spectra are redrawn and not calculated
  // anew.
  RedrawSpectra();
  return false;
}

void WaveformPlots::ChannelShown(int) {
  // The channel number is not needed: DrawTraces reads the enable flags of all channels from the
  // state.
  FullWaveformRedraw();
}

// ---- Mouse on the two canvases ----

bool WaveformPlots::eventFilter(QObject* watched, QEvent* event) {
  const bool wave = watched == waveCanvas_ && waveCanvas_ != nullptr;
  const bool zoom = watched == zoomCanvas_ && zoomCanvas_ != nullptr;
  if (!wave && !zoom) return QObject::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return QObject::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint at = mouse->position().toPoint();
  // Each canvas has its own flag, so a press on one cannot start a drag on the other.
  bool& tracking = wave ? waveTracking_ : zoomTracking_;
  if (type == QEvent::MouseButtonPress) {
    if (mouse->button() != Qt::LeftButton) return false;
    tracking = wave ? CanvasWaveForm_MouseDown(at.x(), at.y()) : CanvasZoom_MouseDown(at.x(), at.y());
  } else if (type == QEvent::MouseMove) {
    // A move counts only after an accepted press on this canvas and while the left button is still
    // down.
    if (!tracking || (mouse->buttons() & Qt::LeftButton) == 0) return false;
    if (wave)
      CanvasWaveForm_MouseDrag(at.x(), at.y());
    else
      CanvasZoom_MouseDrag(at.x(), at.y());
  } else {
    // Releasing another button during a drag does not end it.
    if (!tracking || mouse->button() != Qt::LeftButton) return false;
    tracking = false;
    if (wave)
      CanvasWaveForm_MouseUp(at.x(), at.y());
    else
      CanvasZoom_MouseUp(at.x(), at.y());
  }
  return false;  // the canvas keeps its own handling (the pointer readouts)
}

}  // namespace corvalis
