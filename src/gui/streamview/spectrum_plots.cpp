/*
 * Draws the spectrum and bit-usage plots into images that the event filter copies to their
 * canvases. The spectrum is built in layers: DrawFFTGrid makes the grid, CalcAllFFT or DrawAllFFT
 * paints the curves on a copy of it, and DrawFFTCanvas cuts out the visible part, adds the label
 * strips and repaints. Grid size, offsets and mouse flags live in the viewer's shared state;
 * handlers change them and then rerun the layers that depend on them. SpectrumPlotsPart offers the
 * same steps to the rest of the viewer as hooks.
 */
#include "gui/streamview/spectrum_plots.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <bit>
#include <cmath>

#include "core/model/text.h"
#include "core/streamview/bit_usage_plot.h"
#include "core/streamview/spectrum_plot.h"
#include "gui/layout/paint_ops.h"

namespace corvalis {
namespace {

// At least 1 x 1, because a QImage without width or height is null and cannot be painted on. The
// fill is needed since a new QImage has undefined pixels.
QImage BlackPicture(int64_t width, int64_t height) {
  QImage picture(static_cast<int>(std::max<int64_t>(1, width)),
                 static_cast<int>(std::max<int64_t>(1, height)), QImage::Format_RGB32);
  picture.fill(Qt::black);
  return picture;
}

// A curve in its channel colour. A highlighted curve takes a 3 x 3 pen that covers the pixels
// right of and below each point, as the plot's pens always do.
void PaintCurve(QPainter& painter, const std::vector<PlotSegment>& lines, uint32_t colour, bool bold) {
  painter.save();
  const QColor qColour = QColor::fromRgb(colour & 0xFFFFFFu);
  if (bold) {
    painter.setPen(QPen(qColour, 3, Qt::SolidLine, Qt::SquareCap));
    // Qt centres a pen on its line: at x = 10 a width of 3 covers 9 to 11, and the shift makes it
    // 10 to 12. The restore below undoes it for the next curve.
    painter.translate(1, 1);
  } else {
    painter.setPen(QPen(qColour, 1));
  }
  for (const PlotSegment& s : lines) {
    painter.drawLine(QPoint(static_cast<int>(s.X1), static_cast<int>(s.Y1)),
                     QPoint(static_cast<int>(s.X2), static_cast<int>(s.Y2)));
  }
  painter.restore();
}

void Outline(QPainter& painter, int64_t x, int64_t y, int64_t width, int64_t height, uint32_t colour) {
  ReplayPaintOps(painter, {ShapeOp(PaintKind::kOutline, colour, {x, y, width, height})}, painter.font());
}

// The spectrum's grid size and offsets held in the viewer's state.
SpectrumView ViewOf(const DataStreamViewState& s) {
  return {s.iFFTGridWidth, s.iFFTGridHeight, s.iFFTXoffset, s.iFFTYoffset};
}

void SetView(DataStreamViewState& s, const SpectrumView& view) {
  s.iFFTGridWidth = view.Width;
  s.iFFTGridHeight = view.Height;
  s.iFFTXoffset = view.XOffset;
  s.iFFTYoffset = view.YOffset;
}

}  // namespace

// Finds its controls by object name. A control that is not found stays null, hence the null checks
// in the methods. With connectPopup false the size list is not connected here, and
// PopFFTSize_Change has to be called from outside, as SpectrumPlotsPart arranges through its hook.
SpectrumPlots::SpectrumPlots(QWidget* window, DataStreamViewState& state, bool connectPopup) : state_(state) {
  canvasFFT_ = window->findChild<QWidget*>(QStringLiteral("CanvasFFT"));
  canvasBitUsage_ = window->findChild<QWidget*>(QStringLiteral("CanvasBitUsage"));
  xScaleLog_ = window->findChild<QAbstractButton*>(QStringLiteral("CB_XScaleLog"));
  average_ = window->findChild<QAbstractButton*>(QStringLiteral("CB_Average"));
  fftSize_ = window->findChild<QComboBox*>(QStringLiteral("PopFFTSize"));
  timeSpan_ = window->findChild<QComboBox*>(QStringLiteral("popTimeSpan"));
  freq_ = window->findChild<QLabel*>(QStringLiteral("L_Freq"));
  amplitude_ = window->findChild<QLabel*>(QStringLiteral("L_Amplitude"));
  if (canvasFFT_) {
    // Without tracking, Qt reports moves only while a button is held, and the frequency and level
    // readout would not follow the pointer.
    canvasFFT_->setMouseTracking(true);
    canvasFFT_->installEventFilter(this);
  }
  if (canvasBitUsage_) canvasBitUsage_->installEventFilter(this);
  if (xScaleLog_) connect(xScaleLog_, &QAbstractButton::toggled, this, [this] { CB_XScaleLog_Action(); });
  if (average_) connect(average_, &QAbstractButton::toggled, this, [this] { CB_Average_Action(); });
  if (fftSize_ && connectPopup) {
    connect(fftSize_, &QComboBox::currentIndexChanged, this, [this](int index) {
      // The index is -1 when the list is emptied or has no selection, and there is no size to read
      // then.
      if (index >= 0) PopFFTSize_Change();
    });
  }
}

// Packs the first eight trace switches into a mask with bit c for channel c: channels 0 and 2
// switched on give 1 + 4 = 5.
int64_t SpectrumPlots::ShownChannels() const {
  int64_t mask = 0;
  for (int c = 0; c < 8 && c < static_cast<int>(state_.iTraceEnable.size()); ++c) {
    if (state_.iTraceEnable[static_cast<size_t>(c)] != 0) mask |= int64_t{1} << c;
  }
  return mask;
}

int64_t SpectrumPlots::CanvasWidth() const {
  return canvasFFT_ ? canvasFFT_->width() : 1;
}
int64_t SpectrumPlots::CanvasHeight() const {
  return canvasFFT_ ? canvasFFT_->height() : 1;
}

// ---- Drawing ----------------------------------------------------------------------------------

QImage SpectrumPlots::DrawFFTGrid(int64_t mode, double rate, int64_t width, int64_t height) {
  // Kept as a member besides being drawn, because DrawFFTStrips places the axis labels from it.
  // The grid therefore has to be built before the canvas is composed.
  grid_ = BuildSpectrumGrid(mode != 0, rate, width, height);
  QImage layer = BlackPicture(width, height);
  {
    QPainter painter(&layer);
    ReplayPaintOps(painter, grid_.Layer, PlotGridFont());
  }
  return layer;
}

// Draws the two axis strips for the part of the layer that the offsets bring into view. Grid size
// comes from the state, but the offsets are those of the caller, so labels and layer agree only if
// DrawFFTCanvas passes both the same pair.
void SpectrumPlots::DrawFFTStrips(int64_t xOffset, int64_t yOffset) {
  const QFont font = PlotGridFont();  // bold, as the labels are drawn
  const LabelMeasure measure = MeasureIn(font);
  const int64_t plotW = std::max<int64_t>(1, CanvasWidth() - kSpectrumPlotMargin);
  const int64_t plotH = std::max<int64_t>(1, CanvasHeight() - kSpectrumPlotMargin);
  const SpectrumView view{state_.iFFTGridWidth, state_.iFFTGridHeight, xOffset, yOffset};
  const SpectrumStrips strips = PlaceSpectrumLabels(grid_, view, plotW, plotH, measure);
  QImage xAxis = BlackPicture(plotW, kSpectrumStripSize);
  QImage yAxis = BlackPicture(kSpectrumStripSize, plotH);
  {
    QPainter painter(&xAxis);
    ReplayPaintOps(painter, strips.Frequency, font);
  }
  {
    QPainter painter(&yAxis);
    ReplayPaintOps(painter, strips.Level, font);
  }
  pFFTXaxis = xAxis;
  pFFTYaxis = yAxis;
  // Keeps the drawn labels with their measured boxes, replacing those of the previous call.
  auto record = [&measure](const PaintList& ops, std::vector<DrawnLabel>& drawn) {
    drawn.clear();
    for (const PaintOp& op : ops) drawn.push_back(DrawnBox({0, op.text, op.x1, op.y1}, measure));
  };
  record(strips.Frequency, FrequencyLabels);
  record(strips.Level, LevelLabels);
}

// Paints the curves from the levels already stored, without a new transform. That is enough when
// only size or scale changes, as in Regrid.
QImage SpectrumPlots::DrawAllFFT(const QImage& grid) {
  // A deep copy, so that pFFTGrid stays free of curves and can serve for the next picture.
  QImage picture = grid.isNull() ? BlackPicture(1, 1) : grid.copy();
  QPainter painter(&picture);
  const SpectrumState& spectra = state_.Spectrum;
  const bool logarithmic = state_.iFFTGridMode != 0;
  for (const ShownTrace& shown : ShownTraces(state_.iPortEnable, ShownChannels())) {
    const int64_t count = StoredSpectrumLevels(spectra.fTracesFFT, shown.Trace, spectra.iNbrOfFFTPts,
                                               spectra.flgDoAverage != 0, freqScratch_, levelScratch_);
    // The trace selects the stored column, while the channel selects boldness and colour. An entry
    // missing from those lists means a thin curve or black.
    const size_t c = static_cast<size_t>(shown.Channel);
    const bool bold = c < state_.TraceBold.size() && state_.TraceBold[c] == 1;
    const auto lines = SpectrumCurve(logarithmic, bold, picture.width(), picture.height(), freqScratch_,
                                     levelScratch_, state_.fGraphFreq, count);
    PaintCurve(painter, lines, c < state_.cChannelColor.size() ? state_.cChannelColor[c] : 0, bold);
  }
  return picture;
}

// Transforms the current samples and paints the curves as it goes; without samples the result is
// the bare grid.
QImage SpectrumPlots::CalcAllFFT(const QImage& grid) {
  QImage picture = grid.isNull() ? BlackPicture(1, 1) : grid.copy();
  if (state_.iNbrOfValidSamples < 1) return picture;
  SpectrumState& spectra = state_.Spectrum;
  // The table holds a column per carried channel and the rows of the chosen size.
  const int64_t carried = std::popcount(static_cast<unsigned>(state_.iPortEnable));
  // The table only grows here: going from 1024 to 4096 points raises the rows to 4096, and going
  // back leaves them. Sizes that are no power of two or exceed kMaxFFTPoints do not resize it.
  if (IsPowerOfTwo(spectra.iNbrOfFFTPts) && spectra.iNbrOfFFTPts <= kMaxFFTPoints &&
      (spectra.fTracesFFT.Rows() < spectra.iNbrOfFFTPts || spectra.fTracesFFT.Traces() < carried)) {
    spectra.fTracesFFT.Dimension(std::max(spectra.fTracesFFT.Rows(), spectra.iNbrOfFFTPts),
                                 std::max<int64_t>(spectra.fTracesFFT.Traces(), kViewerChannelEntries));
  }
  QPainter painter(&picture);
  const bool logarithmic = state_.iFFTGridMode != 0;
  // The qualified name is needed, as the member function of the same name hides the free one
  // inside this class.
  const SpectrumRun run = ::corvalis::CalcAllFFT(
      Fft, spectra, state_.fGraphFreq, state_.iNbrOfValidSamples, state_.iPortEnable, ShownChannels(),
      [this](int64_t trace, int64_t index) { return state_.fTraces(index, trace); },
      [&](int channel, int64_t) {
        // Runs once for a channel while Fft still holds its result, so the curve must be painted
        // here and not after the run. Half the points are drawn, since the spectrum of real
        // samples mirrors itself above that: 4096 points give 2048 levels.
        const size_t c = static_cast<size_t>(channel);
        const bool bold = c < state_.TraceBold.size() && state_.TraceBold[c] == 1;
        const auto lines = SpectrumCurve(logarithmic, bold, picture.width(), picture.height(), Fft.FFT_X,
                                         Fft.FFT_Amp, state_.fGraphFreq, spectra.iNbrOfFFTPts / 2);
        PaintCurve(painter, lines, c < state_.cChannelColor.size() ? state_.cChannelColor[c] : 0, bold);
      });
  // Shows the weight the average has reached; with averaging off the caption is left alone.
  if (spectra.flgDoAverage == 1 && run.AverageWeight > 0 && average_) {
    average_->setText(QString::fromStdString(AverageCaption(true, run.AverageWeight)));
  }
  return picture;
}

void SpectrumPlots::DrawFFTCanvas(const QImage& traces, int64_t xOffset, int64_t yOffset) {
  const int64_t w = CanvasWidth();
  const int64_t h = CanvasHeight();
  QImage picture = BlackPicture(w, h);
  {
    QPainter painter(&picture);
    const int plotW = static_cast<int>(w - kSpectrumPlotMargin);
    const int plotH = static_cast<int>(h - kSpectrumPlotMargin);
    const int ox = static_cast<int>(xOffset);
    const int oy = static_cast<int>(yOffset);
    painter.save();
    // Set before the translation, so it is in canvas coordinates. It keeps a layer larger than the
    // plot from running into the label margins.
    painter.setClipRect(kSpectrumPlotLeft, kSpectrumPlotTop, plotW, plotH);
    painter.translate(kSpectrumPlotLeft, kSpectrumPlotTop);
    // A negative offset moves the layer left or up: with xOffset -100, its column 100 lies on the
    // plot's left edge.
    painter.drawImage(ox, oy, traces);
    Outline(painter, 0, 0, plotW, plotH, kSpectrumFrame);
    painter.restore();
    // The strips hold the labels of the part of the layer in sight.
    DrawFFTStrips(xOffset, yOffset);
    painter.drawImage(kSpectrumPlotLeft, static_cast<int>(h - 30), pFFTXaxis);
    painter.drawImage(0, kSpectrumPlotTop, pFFTYaxis);
    if (state_.flgFFTZoom == 1) {
      // The rectangle is in canvas coordinates like the mouse points, so it is drawn after the
      // restore, on top of the rest.
      const PlotRect r =
          ZoomRectangleOutline(state_.iXinit, state_.iYinit, state_.iFFTXRectZoom, state_.iFFTYRectZoom);
      Outline(painter, r.Left, r.Top, r.Width, r.Height, kSpectrumFrame);
    }
  }
  // Stored before the repaint, because repaint() paints at once and the event filter reads PictFFT
  // while it runs.
  PictFFT = picture;
  if (canvasFFT_) canvasFFT_->repaint();
}

void SpectrumPlots::DrawBitUsage() {
  if (!canvasBitUsage_) return;
  BitUsageInput input;
  // The viewer's own stream, not whatever the capture parser has selected since.
  input.PortEnable = state_.iPortEnable;
  input.ChannelCount = state_.iNbrOfChannels;
  input.Usage = state_.iSampleBitUsage;
  input.Peak = state_.fValMax;
  // Copies no more colours than both sides hold; entries beyond the list keep their initial value.
  for (size_t c = 0; c < 8 && c < state_.cChannelColor.size(); ++c)
    input.Colours[c] = state_.cChannelColor[c];
  const int64_t w = canvasBitUsage_->width();
  const int64_t h = canvasBitUsage_->height();
  QImage picture = BlackPicture(w, h);
  {
    QPainter painter(&picture);
    // One font serves for measuring and drawing, so the places computed for the labels fit the
    // text.
    const QFont font = canvasBitUsage_->font();
    ReplayPaintOps(painter, BuildBitUsagePlot(input, w, h, MeasureIn(font)), font);
  }
  pBitUsage = picture;
  canvasBitUsage_->repaint();
}

// ---- Sequences ----------------------------------------------------------------------------------

void SpectrumPlots::Regrid() {
  pFFTGrid = DrawFFTGrid(state_.iFFTGridMode, state_.fGraphFreq, state_.iFFTGridWidth, state_.iFFTGridHeight);
  pFFTTraces = DrawAllFFT(pFFTGrid);
}

// Limits the offsets by the size of pFFTTraces, so it must run after Regrid; before it, the old
// layer's size would count.
void SpectrumPlots::Clamp() {
  state_.iFFTXoffset = ClampSpectrumOffset(state_.iFFTXoffset, CanvasWidth(), pFFTTraces.width());
  state_.iFFTYoffset = ClampSpectrumOffset(state_.iFFTYoffset, CanvasHeight(), pFFTTraces.height());
}

void SpectrumPlots::Recompose() {
  DrawFFTCanvas(pFFTTraces, state_.iFFTXoffset, state_.iFFTYoffset);
}

void SpectrumPlots::FullSpectrumRedraw() {
  Regrid();
  Recompose();
}

// Like FullSpectrumRedraw, but the spectra are computed from the samples instead of taken from the
// table.
void SpectrumPlots::NewGridNewSpectra() {
  pFFTGrid = DrawFFTGrid(state_.iFFTGridMode, state_.fGraphFreq, state_.iFFTGridWidth, state_.iFFTGridHeight);
  pFFTTraces = CalcAllFFT(pFFTGrid);
  Recompose();
}

// Reuses the existing grid, so a change of scale, rate or size has to go through a method that
// draws the grid anew.
void SpectrumPlots::NewSpectra() {
  if (pFFTGrid.isNull()) {
    pFFTGrid =
        DrawFFTGrid(state_.iFFTGridMode, state_.fGraphFreq, state_.iFFTGridWidth, state_.iFFTGridHeight);
  }
  pFFTTraces = CalcAllFFT(pFFTGrid);
  Recompose();
}

void SpectrumPlots::FitSpectrumToCanvas() {
  const SpectrumView fit = FitSpectrumView(CanvasWidth(), CanvasHeight());
  state_.iFFTGridWidth = fit.Width;
  state_.iFFTGridHeight = fit.Height;
  // The layer now matches the view, so an earlier shift would move it out of place.
  state_.iFFTXoffset = 0;
  state_.iFFTYoffset = 0;
  FullSpectrumRedraw();
}

// ---- Handlers -----------------------------------------------------------------------------------

bool SpectrumPlots::CanvasFFT_MouseDown(int x, int y, bool zoom) {
  // A press starts either a zoom or a drag, so exactly one of the two flags is set.
  state_.flgFFTZoom = zoom ? 1 : 0;
  state_.flgFFTDrag = zoom ? 0 : 1;
  if (canvasFFT_) canvasFFT_->setCursor(zoom ? Qt::CrossCursor : Qt::OpenHandCursor);
  state_.iXinit = x;
  state_.iYinit = y;
  return true;
}

void SpectrumPlots::CanvasFFT_MouseDrag(int x, int y) {
  // Moves by the distance since the last event: from 100 to 110 adds 10, and 110 becomes the next
  // starting point. Keeping the first point would count the same distance again.
  if (state_.flgFFTDrag == 1 && (x != state_.iXinit || y != state_.iYinit)) {
    state_.iFFTXoffset += x - state_.iXinit;
    state_.iFFTYoffset += y - state_.iYinit;
    Clamp();
    Recompose();
    state_.iXinit = x;
    state_.iYinit = y;
  }
  // Here the starting point stays, as it is the fixed corner of the rectangle, and only the
  // opposite corner follows the pointer.
  if (state_.flgFFTZoom == 1) {
    state_.iFFTXRectZoom = x;
    state_.iFFTYRectZoom = y;
    Recompose();
  }
}

void SpectrumPlots::CanvasFFT_MouseUp(int, int) {
  if (state_.flgFFTZoom == 1) {
    // Cleared before the redraw, as DrawFFTCanvas draws the rectangle while the flag is 1.
    state_.flgFFTZoom = 0;
    const SpectrumView view = ViewOf(state_);
    const auto zoomed =
        RectangleZoomSpectrum(view, pFFTTraces.width(), pFFTTraces.height(), state_.iXinit, state_.iYinit,
                              state_.iFFTXRectZoom, state_.iFFTYRectZoom, CanvasWidth(), CanvasHeight());
    if (zoomed) {
      SetView(state_, *zoomed);
      // The new layer has to exist before Clamp can measure it, and the offsets have to be limited
      // before Recompose uses them.
      Regrid();
      Clamp();
    }
    Recompose();  // also takes the rectangle away when there was nothing to zoom to
  }
  state_.flgFFTDrag = 0;
  if (canvasFFT_) canvasFFT_->unsetCursor();
}

bool SpectrumPlots::CanvasFFT_MouseWheel(int x, int y, int, int deltaY) {
  const SpectrumView view = ViewOf(state_);
  const auto next = WheelZoomSpectrum(view, x, y, deltaY, CanvasWidth(), CanvasHeight());
  // An empty result means no change of view, so nothing is redrawn.
  if (next) {
    SetView(state_, *next);
    Regrid();
    Clamp();
    Recompose();
  }
  return false;
}

void SpectrumPlots::CanvasFFT_MouseMove(int x, int y) {
  const bool logarithmic = xScaleLog_ ? xScaleLog_->isChecked() : state_.iFFTGridMode != 0;
  // Before the first spectrum the layer size is passed as 0 x 0. The offsets are passed too, since
  // the same canvas point means another frequency once the layer is shifted.
  const SpectrumReadout readout =
      SpectrumReadoutAt(x, y, CanvasWidth(), CanvasHeight(), pFFTTraces.isNull() ? 0 : pFFTTraces.width(),
                        pFFTTraces.isNull() ? 0 : pFFTTraces.height(), state_.iFFTXoffset, state_.iFFTYoffset,
                        logarithmic, state_.fGraphFreq);
  if (freq_) freq_->setText(QString::fromStdString(readout.Freq));
  if (amplitude_) amplitude_->setText(QString::fromStdString(readout.Level));
}

void SpectrumPlots::CB_XScaleLog_Action() {
  state_.iFFTGridMode = xScaleLog_ && xScaleLog_->isChecked() ? 1 : 0;
  // The scale changes but not the layer's size, so the offsets hold without Clamp.
  Regrid();
  Recompose();
}

void SpectrumPlots::CB_Average_Action() {
  const bool on = average_ && average_->isChecked();
  state_.Spectrum.flgDoAverage = on ? 1 : 0;
  if (average_) average_->setText(QString::fromStdString(AverageCaption(on, 1)));
  // Starts the average over, and must precede the new spectra, which are computed from this state.
  // Their run may then replace the caption set above.
  state_.Spectrum.iAverage = 1;
  NewGridNewSpectra();
}

// Carries a new choice of size through the spectrum, the list of time spans and the waveform. The
// span list depends on the spectrum's duration, so the size is settled first; the waveform depends
// on the span, so it is redrawn last.
void SpectrumPlots::PopFFTSize_Change() {
  if (!fftSize_) return;
  SpectrumState& spectra = state_.Spectrum;
  spectra.iAverage = 1;
  const bool pcm = state_.flgPCM == 1;
  // No size when there are too few samples for a spectrum: the spectrum keeps what it has, but the
  // plots still take the stream's length, its axes and a time span.
  const auto n =
      ChosenFFTSize(fftSize_->currentText().toStdString(), state_.iNbrOfSamples, pcm, state_.iPdmMode);
  if (n) {
    spectra.iNbrOfFFTPts = *n;
    spectra.fFFTDuration = FFTDurationOf(*n, state_.fGraphFreq);
  }

  const std::vector<std::string> spans = TimeSpanEntries(spectra.fFFTDuration, pcm);
  const int64_t selected = TimeSpanSelection(static_cast<int64_t>(spans.size()), pcm, state_.iPdmMode);
  if (timeSpan_) {
    // The list is rebuilt whole before anything reads it; the waveform is redrawn once below.
    const QSignalBlocker blocker(timeSpan_);
    timeSpan_->clear();
    for (const std::string& span : spans) timeSpan_->addItem(QString::fromStdString(span));
    timeSpan_->setCurrentIndex(static_cast<int>(selected));
  }
  // A negative selection means no entry, which would be an invalid index into spans; the former
  // duration and start then stay. An entry with the number 50 gives 50 / 1000 = 0.05.
  if (selected >= 0) {
    state_.fTraceDuration = Val(spans[static_cast<size_t>(selected)]) / 1000.0;
    state_.fTstartTrace = spectra.fTstartFFT;
  }
  if (n) {
    // The window must be computed for the new size before NewSpectra runs the transforms with the
    // same Fft object.
    Fft.ComputeWindow(*n, "Qor");
    NewSpectra();
  } else {
    // The grid with its axes at the stream's rate, and whatever spectra are stored.
    if (pFFTGrid.isNull()) {
      pFFTGrid =
          DrawFFTGrid(state_.iFFTGridMode, state_.fGraphFreq, state_.iFFTGridWidth, state_.iFFTGridHeight);
    }
    pFFTTraces = DrawAllFFT(pFFTGrid);
    Recompose();
  }
  if (OnFullWaveformRedraw) OnFullWaveformRedraw();
}

// ---- The viewer's part --------------------------------------------------------------------------

SpectrumPlotsPart::SpectrumPlotsPart(DataStreamView& view)
    : DataStreamViewController(view), plots_(new SpectrumPlots(&view, view.State(), false)) {
  // The viewer becomes the parent and deletes the plots. The lambdas below capture the plots and
  // the window, not this part.
  plots_->setParent(&view);
  SpectrumPlots* plots = plots_;
  DataStreamView* window = &view;
  // The hook is looked up at the time of the call, so a DrawWaveform installed later is found as
  // well.
  plots->OnFullWaveformRedraw = [window] {
    if (window->Hooks().DrawWaveform) window->Hooks().DrawWaveform();
  };
  DataStreamViewHooks& hooks = view.Hooks();
  hooks.DrawFFTGrid = [plots, window] {
    const DataStreamViewState& s = window->State();
    plots->pFFTGrid = plots->DrawFFTGrid(s.iFFTGridMode, s.fGraphFreq, s.iFFTGridWidth, s.iFFTGridHeight);
  };
  hooks.DrawSpectrum = [plots] {
    plots->pFFTTraces = plots->DrawAllFFT(plots->pFFTGrid);
    plots->Recompose();
  };
  hooks.NewSpectra = [plots] { plots->NewSpectra(); };
  hooks.DrawBitUsage = [plots] { plots->DrawBitUsage(); };
  hooks.PopFFTSize_Change = [plots] { plots->PopFFTSize_Change(); };
  // Showing or hiding a channel computes the shown channels' spectra again.
  hooks.ChannelShown = [plots, earlier = hooks.ChannelShown](int channel) {
    if (earlier) earlier(channel);
    plots->NewGridNewSpectra();
  };
}

// ---- Events -------------------------------------------------------------------------------------

bool SpectrumPlots::eventFilter(QObject* watched, QEvent* event) {
  // Painting on a widget is allowed only during its paint event, which is why the picture is
  // copied here. Returning true keeps the canvas from painting over it; without a picture the
  // canvas paints itself.
  if (watched == canvasBitUsage_ && event->type() == QEvent::Paint) {
    if (pBitUsage.isNull()) return false;
    QPainter painter(canvasBitUsage_);
    painter.drawImage(0, 0, pBitUsage);
    return true;
  }
  if (watched != canvasFFT_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Paint: {
      if (PictFFT.isNull()) return false;
      QPainter painter(canvasFFT_);
      painter.drawImage(0, 0, PictFFT);
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      const QPoint p = mouse->position().toPoint();
      // Many Linux desktops keep Alt+drag for moving windows; Ctrl opens the rectangle too.
      const bool zoom = (mouse->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != 0;
      return CanvasFFT_MouseDown(p.x(), p.y(), zoom);
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint p = mouse->position().toPoint();
      // A move event names no single button, so the held ones are tested: with the left one down
      // it is a drag, otherwise only the readout changes.
      if (mouse->buttons() & Qt::LeftButton) {
        CanvasFFT_MouseDrag(p.x(), p.y());
      } else {
        CanvasFFT_MouseMove(p.x(), p.y());
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      const QPoint p = mouse->position().toPoint();
      CanvasFFT_MouseUp(p.x(), p.y());
      return true;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const QPoint p = wheel->position().toPoint();
      // A turn away from the user zooms in: the plot's negative delta.
      CanvasFFT_MouseWheel(p.x(), p.y(), -wheel->angleDelta().x(), -wheel->angleDelta().y());
      // The turn is consumed although CanvasFFT_MouseWheel returns false; its result is not used.
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace corvalis
