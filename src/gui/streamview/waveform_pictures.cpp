/*
 * Turns the viewer state into pictures. Each Draw function that returns a picture starts from a
 * black one, copies the layer below if it is given one, and paints its own part on top. Positions,
 * labels and curve segments come from the core functions, which get the same W x H geometry, while
 * the helpers here convert them to Qt's types. Two functions also write to the state: DrawTraces
 * sets iShowBlockID, and DrawTraceCursors stores the cursor positions it has composed.
 */
#include "gui/streamview/waveform_pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "core/streamview/axis_labels.h"
#include "core/streamview/overview_strip.h"
#include "core/streamview/waveform_cursors.h"
#include "core/streamview/waveform_plot.h"
#include "core/streamview/waveform_state.h"

namespace corvalis {

namespace {

// At least 1 x 1, because a QImage without pixels is null and cannot be painted on; a canvas that
// is missing or not yet laid out gives 0.
QImage NewPicture(int W, int H) {
  QImage picture(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
  picture.fill(Qt::black);
  return picture;
}

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

// Clamps to 2^24 either way, so a far-off coordinate stays far off on its own side instead of
// wrapping. 5,000,000,000 becomes 16,777,216, where a bare cast would give 705,032,704.
int I(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, -(1 << 24), 1 << 24));
}

void Line(QPainter& p, uint32_t colour, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  p.setPen(QPen(PlotColour(colour), 1));
  p.drawLine(I(x0), I(y0), I(x1), I(y1));
}

// y is the baseline of the text, not its top.
void TextAt(QPainter& p, uint32_t colour, int64_t x, int64_t y, const QString& text) {
  p.setPen(PlotColour(colour));
  p.drawText(I(x), I(y), text);
}

// Leaves the pen switched off, so whatever is drawn next has to set its own; the brush is reset to
// keep later outlines unfilled.
void FillPolygon(QPainter& p, uint32_t colour, const QPolygon& polygon) {
  p.setPen(Qt::NoPen);
  p.setBrush(PlotColour(colour));
  p.drawPolygon(polygon);
  p.setBrush(Qt::NoBrush);
}

// The labels placed on an axis, drawn, each recorded in `drawn` when given.
void DrawLabels(QPainter& p, uint32_t colour, const std::vector<PlacedText>& placed,
                std::vector<DrawnLabel>* drawn) {
  // Measured in the painter's present font, so a caller that wants another font must set it before
  // this call.
  const LabelMeasure measure = MeasureIn(p.font());
  // The caller's list is reused from picture to picture and must hold this picture's labels alone.
  if (drawn != nullptr) drawn->clear();
  for (const PlacedText& label : placed) {
    TextAt(p, colour, label.X, label.Y, Text(label.Text));
    if (drawn != nullptr) drawn->push_back(DrawnBox(label, measure));
  }
}

}  // namespace

QFont PlotGridFont() {
  QFont font(QStringLiteral("Arial"));
  // Pixels rather than points, so the text height does not change with the screen's resolution.
  font.setPixelSize(10);
  font.setBold(true);
  return font;
}

LabelMeasure MeasureIn(const QFont& font) {
  // The metrics are captured by value, so the measure may outlive the font passed in. The ink box
  // is relative to the baseline with y downwards, hence the minus sign for the ascent. Rounding up
  // keeps the ink inside: a top of -7.2 and a bottom of 1.5 give 8 and 2.
  return [metrics = QFontMetricsF(font)](const std::string& text) {
    const QString q = QString::fromStdString(text);
    const QRectF ink = metrics.tightBoundingRect(q);
    return LabelSize{static_cast<int64_t>(std::ceil(metrics.horizontalAdvance(q))),
                     static_cast<int64_t>(std::ceil(-ink.top())),
                     static_cast<int64_t>(std::ceil(ink.bottom()))};
  };
}

DrawnLabel DrawnBox(const PlacedText& label, const LabelMeasure& measure) {
  const LabelSize size = measure(label.Text);
  // A baseline at 100 with ascent 8 and descent 2 gives a box from row 92, 10 rows high.
  return {Text(label.Text), I(label.X), I(size.Width), I(label.Y - size.Ascent),
          I(size.Ascent + size.Descent)};
}

QImage DrawTraceGrid(int W, int H, double fZoomY, std::vector<DrawnLabel>* levelLabels) {
  QImage picture = NewPicture(W, H);
  QPainter p(&picture);
  const WaveformGeometry g{W, H};
  p.setPen(QPen(PlotColour(0xA0A0A0), 1));
  p.drawRect(QRect(I(g.Left()), I(g.Top()), I(g.Right() - g.Left()), I(g.Bottom() - g.Top())));
  const QFont font = PlotGridFont();
  p.setFont(font);
  Line(p, 0xD0D0D0, g.Left(), g.CentreY(), g.Right(), g.CentreY());
  const std::vector<LevelLine> levels = TraceLevelLines(g, fZoomY);
  // Each level has two lines, one on either side of the centre line.
  for (const LevelLine& level : levels)
    for (int64_t y : {level.LowerY, level.UpperY}) Line(p, 0x808080, 35, y, g.Right(), y);
  DrawLabels(p, 0xFFFFFF, TraceLevelLabels(g, levels, MeasureIn(font)), levelLabels);
  return picture;
}

QImage DrawTraces(const QImage& grid, int W, int H, DataStreamViewState& s,
                  std::vector<DrawnLabel>* timeLabels) {
  QImage picture = NewPicture(W, H);
  QPainter p(&picture);
  if (!grid.isNull()) p.drawImage(QPoint(0, 0), grid);
  const WaveformGeometry g{W, H};
  // Nothing below reads this; it is kept in the state for other users.
  s.iShowBlockID = TraceShowBlockID(s.fSampleRate, s.fTstartTrace);

  const std::vector<TimeGridLine> timeGrid = TraceTimeGrid(g, s.fTstartTrace, s.fTraceDuration);
  for (const TimeGridLine& line : timeGrid) {
    if (!line.Major) {
      // Minor lines end six pixels above the major ones at the bottom, which sets the major ones
      // apart by length as well as by brightness.
      Line(p, 0x404040, line.X, H - 31, line.X, 31);
    } else {
      Line(p, 0x808080, line.X, H - 25, line.X, 31);
    }
  }
  DrawLabels(p, 0xFFFFFF, TraceTimeLabels(g, timeGrid, MeasureIn(p.font())), timeLabels);

  if (s.flgShowTraceCursors == 0) {
    const FrameNumbers frames =
        TraceFrameNumbers(s.iStartFrame, s.fTstartTrace, s.fTraceDuration, s.fFrameDuration);
    TextAt(p, 0xFFFFFF, 38, 12, "Frame");
    if (frames.First) TextAt(p, 0xFFFFFF, 38, 24, QString::number(*frames.First));
    TextAt(p, 0xFFFFFF, W - 55, 12, "Frame");
    if (frames.Last) {
      const QString last = QString::number(*frames.Last);
      const int width = static_cast<int>(QFontMetricsF(p.font()).horizontalAdvance(last));
      // Aligned to the right at W - 23: in a picture 800 wide, a number 30 wide starts at 747 and
      // ends at 777.
      TextAt(p, 0xFFFFFF, W - 23 - width, 24, last);
    }
  }

  const StreamSamples& samples = *s.Samples;
  // The smaller of the two counts keeps sample indices inside the set that is read. Without a
  // window the picture keeps its grid and labels but gets no traces.
  const auto window = TraceSampleWindow(g, s.fTstartTrace, s.fTraceDuration, s.fZoomY, s.fGraphFreq,
                                        std::min(s.iNbrOfValidSamples, samples.iNbrOfValidSamples));
  if (window) {
    p.save();
    // The clip is set before the shift and so is given in picture coordinates; the path
    // coordinates that follow are relative to the plot area's corner.
    p.setClipRect(QRect(I(g.Left()), I(g.Top()), I(g.TraceWidth()), I(g.TraceHeight())));
    p.translate(I(g.Left()), I(g.Top()));
    for (const TraceChannel& shown :
         ShownTraceChannels(s.iPortEnable, s.iTraceEnable, samples.iNbrOfChannels)) {
      // Two indices are in play: the channel selects colour and boldness, the column selects the
      // sample data and its pyramid. Mixing them up would draw one channel's data in another's
      // colour.
      const size_t c = static_cast<size_t>(shown.Channel);
      const uint32_t colour = c < s.cChannelColor.size() ? s.cChannelColor[c] : 0;
      const bool bold = c < s.TraceBold.size() && s.TraceBold[c] == 1;
      const int64_t column = shown.Column;
      // A column without a pyramid passes null, and the path builder still has the sample reader
      // below.
      const MinMaxPyramid* pyramid = static_cast<size_t>(column) < samples.Pyramids.size()
                                         ? &samples.Pyramids[static_cast<size_t>(column)]
                                         : nullptr;
      const TracePath path =
          BuildTracePath(*window, g.TraceWidth(), s.flgShowSamplePoints == 1, pyramid,
                         [&samples, column](int64_t k) { return samples.Sample(column, k); });
      QVector<QLine> lines;
      lines.reserve(static_cast<int>(path.Segments.size()));
      for (const PlotSegment& seg : path.Segments)
        lines.push_back(QLine(I(seg.X0), I(seg.Y0), I(seg.X1), I(seg.Y1)));
      p.setPen(QPen(PlotColour(colour), bold ? 3 : 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      p.drawLines(lines);
      for (const PlotMark& mark : path.Marks)
        p.fillRect(QRect(I(mark.X), I(mark.Y), I(mark.W), I(mark.H)), PlotColour(colour));
    }
    p.restore();
  }
  return picture;
}

QImage DrawTraceCursors(const QImage& trace, int W, int H, DataStreamViewState& s) {
  QImage picture = NewPicture(W, H);
  QPainter p(&picture);
  if (!trace.isNull()) p.drawImage(QPoint(0, 0), trace);
  const WaveformGeometry g{W, H};
  TraceCursors cursors = CursorsOf(s);
  // The composition works on a copy of the cursors and may move them into the plot; storing the
  // copy makes the next drag start from the positions on screen.
  const CursorOverlay o = ComposeTraceCursors(cursors, g, CursorReadoutsOf(s));
  Store(s, cursors);

  const QFontMetricsF metrics(p.font());
  auto timeCursor = [&](const TimeCursorReadout& c, uint32_t colour) {
    Line(p, colour, c.X, 28, c.X, H - 29);
    FillPolygon(p, colour, QPolygon({QPoint(I(c.X), 28), QPoint(I(c.X - 6), 20), QPoint(I(c.X + 6), 20)}));
    TextAt(p, colour, c.X - 10, 15, Text(c.TimeText));
    const QString frame = Text(c.FrameText);
    const int width = static_cast<int>(metrics.horizontalAdvance(frame));
    // A black patch hides the time labels of the trace layer under the frame number. It covers
    // rows H - 25 to H - 2, and so both baselines below; an empty number gets no patch.
    if (width > 0) p.fillRect(QRect(I(c.X - 10), H - 25, width, 24), Qt::black);
    TextAt(p, colour, c.X - 10, H - 15, "Frame");
    if (!frame.isEmpty()) TextAt(p, colour, c.X - 10, H - 3, frame);
  };
  timeCursor(o.X1, kCursorX1Colour);
  timeCursor(o.X2, kCursorX2Colour);

  Line(p, kCursorY1Colour, 40, o.Y1, W - 23, o.Y1);
  FillPolygon(p, kCursorY1Colour,
              QPolygon({QPoint(W - 23, I(o.Y1)), QPoint(W - 15, I(o.Y1 - 6)), QPoint(W - 15, I(o.Y1 + 6))}));
  TextAt(p, kCursorY1Colour, W - 65, o.Y1 - 2, Text(o.LevelText));

  // Each arrow head stands 8 pixels inside its end. With ends at 100 and 200 the shaft runs from
  // 108 to 192, and the head strokes reach back to 114 and 186.
  if (o.Arrow) {
    const int64_t a = o.ArrowLeft;
    const int64_t b = o.ArrowRight;
    Line(p, kCursorDifferenceColour, a + 8, 21, a + 14, 18);
    Line(p, kCursorDifferenceColour, a + 8, 21, a + 14, 24);
    Line(p, kCursorDifferenceColour, b - 8, 21, b - 14, 18);
    Line(p, kCursorDifferenceColour, b - 8, 21, b - 14, 24);
    Line(p, kCursorDifferenceColour, a + 8, 21, b - 8, 21);
  }
  if (o.DifferenceTexts) {
    TextAt(p, kCursorDifferenceColour, o.DifferenceX, 17, Text(o.DurationText));
    if (!o.FrequencyText.empty())
      TextAt(p, kCursorDifferenceColour, o.DifferenceX, 43, Text(o.FrequencyText));
  }
  return picture;
}

QImage DrawZoomGrid(int W, int H, double fDuration) {
  QImage picture = NewPicture(W, H);
  QPainter p(&picture);
  const StripGeometry g{W, H};
  const int64_t m = g.AxisY();
  Line(p, 0xFFFFFF, g.AxisLeft(), m, g.AxisRight(), m);
  TextAt(p, 0xFFFFFF, g.TitleX(), g.TitleY(), "Time (ms)");
  // The ticks get no numbers here: which numbers fit depends on the brackets, so DrawZoomCursor
  // adds them.
  for (const StripTick& tick : StripTicks(g, fDuration)) Line(p, 0xFFFFFF, tick.X, m - 5, tick.X, m + 5);
  return picture;
}

QImage DrawZoomCursor(const QImage& background, int W, int H, const TimeWindows& w,
                      std::vector<DrawnLabel>* tickLabels) {
  QImage picture = NewPicture(W, H);
  QPainter p(&picture);
  if (!background.isNull()) p.drawImage(QPoint(0, 0), background);
  const StripGeometry g{W, H};
  const StripBrackets b = StripBracketPositions(g, w);
  // The labels move with the brackets, which they keep clear of.
  DrawLabels(p, 0xFFFFFF, StripTickLabels(g, StripTicks(g, w.fDuration), b, MeasureIn(p.font())), tickLabels);
  // Without brackets the strip still shows its background and tick labels.
  if (!b.Shown) return picture;
  auto bracket = [&](uint32_t colour, int64_t open, int64_t close, int64_t top, int64_t bottom) {
    p.setPen(QPen(PlotColour(colour), 2, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(I(open), I(top), I(open), I(bottom));
    p.drawLine(I(open), I(top), I(open + 3), I(top));
    p.drawLine(I(open), I(bottom), I(open + 3), I(bottom));
    p.drawLine(I(close), I(top), I(close), I(bottom));
    p.drawLine(I(close), I(top), I(close - 4), I(top));
    p.drawLine(I(close), I(bottom), I(close - 4), I(bottom));
  };
  // The waveform bracket is 6 pixels shorter at both ends, so the two stay apart when their
  // windows coincide. In a strip 60 high, the spectrum's runs from 10 to 50 and the waveform's
  // from 16 to 44.
  bracket(kStripSpectrumColour, b.SpectrumStart, b.SpectrumEnd, 10, H - 10);
  bracket(kStripWaveformColour, b.WaveformStart, b.WaveformEnd, 16, H - 16);
  return picture;
}

}  // namespace corvalis
