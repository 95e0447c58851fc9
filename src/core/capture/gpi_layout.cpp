/*
 * Computes the picture of the GPI traces as lists of paint operations: names and borders in
 * DrawLogicGrid, then header numbers, cursors and signal lines in DrawLogicTraces. Both first call
 * FramesInView, which stores iEndFrame in the view state; TracesEnd and LayOutHeader read it and
 * give wrong results if it is stale. FramePosition is the one mapping from frame to pixel, so
 * grid, cursors and traces line up. fZoom counts frames per pixel and must be above 0.
 */
#include "core/capture/gpi_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace corvalis {

using namespace gpi_layout;

namespace {

int64_t Trunc(double value) { return static_cast<int64_t>(std::trunc(value)); }

// Without a measuring function each text counts as 0 wide: right-aligned names then start at the
// alignment edge.
int64_t WidthOf(const GpiPictureInput& in, const std::string& text) { return in.TextWidth ? in.TextWidth(text) : 0; }

// Colours repeat once the table is used up: with 8 entries, n = 9 takes entry 1. n must not be
// negative.
uint32_t Entry(const ColorTable* colours, int64_t n) {
  return colours == nullptr ? kWhite : (*colours)[static_cast<size_t>(n % static_cast<int64_t>(colours->size()))];
}

// The frames of the view as steps of the drawing: one frame each while a
// frame is at least a pixel wide, otherwise the frames that begin in one
// pixel column. Calls visit(first, last, x) in order for frames first..last
// of the range from..to, all beginning at x.
template <class Visit>
void ForEachStep(const GpiViewState& state, int64_t from, int64_t to, Visit&& visit) {
  if (from > to) return;
  if (state.fZoom <= 1.0) {
    for (int64_t f = from; f <= to; ++f) visit(f, f, FramePosition(state, f));
    return;
  }
  int64_t first = from;
  while (first <= to) {
    // With fZoom 2.5 and iStartFrame 100, frames 100 to 102 share column kTraceLeft: ceil(1 * 2.5)
    // = 3 makes 103 the next step. From there ceil(2 * 2.5) = 5 leads to 105.
    const int64_t x = FramePosition(state, first);
    // The first frame that begins right of x.
    int64_t next = state.iStartFrame + Trunc(std::ceil(static_cast<double>(x + 1 - kTraceLeft) * state.fZoom));
    // The estimate can be off through floating-point rounding. This line makes sure of progress,
    // and the two loops after it move next until it agrees with FramePosition, so no frame is
    // skipped or visited twice.
    if (next <= first) next = first + 1;
    while (next > first + 1 && FramePosition(state, next - 1) > x) --next;
    while (FramePosition(state, next) <= x) ++next;
    // The range can end in the middle of a column, so the last step may hold only part of its
    // frames.
    const int64_t last = std::min(next - 1, to);
    visit(first, last, x);
    first = last + 1;
  }
}

void DrawBit(std::vector<PaintOp>& ops, const GpiViewState& state, const GpiTraces& traces, int64_t n,
             uint32_t colour, int64_t xe) {
  const int64_t start = state.iStartFrame;
  // v and x0 describe the horizontal run still open: its level and where it began. Each change
  // closes that run and opens another, and the line after the loop closes the last one at xe.
  uint8_t v = traces.LogicTraces(start, n);
  int64_t x0 = kTraceLeft;
  ForEachStep(state, start, state.iEndFrame, [&](int64_t first, int64_t last, int64_t x) {
    // The step changes the level when its frames and the one before it differ.
    if (traces.Constant(n, first == start ? start : first - 1, last)) return;
    const int64_t y = BitLevelY(n, v);
    ops.push_back(LineOp(colour, x0, y, x, y));
    // The edge spans both levels whatever the direction, so a column in which the bit toggles
    // several times still shows one full edge. The next run takes the level of the column's last
    // frame.
    ops.push_back(LineOp(colour, x, BitLevelY(n, 0), x, BitLevelY(n, 1)));
    x0 = x;
    v = traces.LogicTraces(last, n);
  });
  ops.push_back(LineOp(colour, x0, BitLevelY(n, v), xe, BitLevelY(n, v)));
}

void DrawValues(std::vector<PaintOp>& ops, const GpiViewState& state, const GpiTraces& traces, int64_t t,
                uint32_t colour, int64_t xe) {
  const int64_t start = state.iStartFrame;
  const int64_t top = ValueTop(t);
  const int64_t bottom = ValueBottom(t);
  uint8_t v = traces.LogicTraces(start, t);
  int64_t x0 = kTraceLeft;
  const auto run = [&](int64_t x) {
    ops.push_back(LineOp(colour, x0, bottom, x, bottom));
    // A value of 0 gets the bottom line only, so it looks like a low level, while any other value
    // is drawn as a box.
    if (v != 0) ops.push_back(LineOp(colour, x0, top, x, top));
  };
  const auto valueText = [&](int64_t x) {
    // A run of 20 pixels or less stays without text, as the digits would not fit; one of 21 gets
    // its value 4 pixels in from its start.
    if (x - x0 > 20) ops.push_back(TextOp(colour, x0 + 4, ValueBaseline(t), Module1Module::CHex(v)));
  };
  // A change is drawn only at a frame that begins left of the end: the value of a frame that
  // begins on the right edge is not shown.
  const int64_t lastShown = FramePosition(state, state.iEndFrame) < xe ? state.iEndFrame : state.iEndFrame - 1;
  // If the only frame in view begins at the right edge, lastShown is below start and no step is
  // visited; the closing calls then draw one run with the first value.
  ForEachStep(state, start, lastShown, [&](int64_t first, int64_t last, int64_t x) {
    if (traces.Constant(t, first == start ? start : first - 1, last)) return;
    // run and valueText use the x0 and v of the run that ends here, so both must come before the
    // two are updated.
    run(x);
    ops.push_back(LineOp(colour, x, bottom, x, top));
    valueText(x);
    x0 = x;
    v = traces.LogicTraces(last, t);
  });
  run(xe);
  valueText(xe);
}

}  // namespace

// Fractions are cut off: at fZoom 0.25 the third frame after the start lies 12 pixels right of
// kTraceLeft, and at fZoom 2.5 the fourth lies at 1.6, drawn at 1.
int64_t FramePosition(const GpiViewState& state, int64_t frame) {
  return Trunc(static_cast<double>(frame - state.iStartFrame) / state.fZoom + static_cast<double>(kTraceLeft));
}

int64_t FramesInView(GpiViewState& state, int64_t width, int64_t lastFrame) {
  // With 800 pixels between the margins, fZoom 0.5 and start 10, the end is 800 * 0.5 + 10 = 410.
  // That frame begins exactly on the right edge, the case DrawValues leaves out.
  state.iEndFrame = Trunc(static_cast<double>(width - kAreaMargin) * state.fZoom + static_cast<double>(state.iStartFrame));
  if (lastFrame < state.iEndFrame) state.iEndFrame = lastFrame;
  return state.iEndFrame;
}

int64_t TracesEnd(const GpiViewState& state, int64_t width) {
  // A last frame that shares its pixel column with the frame before it still gets that column.
  const int64_t end = std::max(FramePosition(state, state.iEndFrame + 1), FramePosition(state, state.iEndFrame) + 1);
  // The end is the right side of the last frame, but never past the drawing area, since that frame
  // may be only partly in view.
  return std::min(end, width - kAreaMargin + kTraceLeft);
}

GpiHeader LayOutHeader(const GpiViewState& state, const GpiPictureInput& in) {
  GpiHeader header;
  const int64_t start = state.iStartFrame;
  const int64_t end = state.iEndFrame;
  const auto inView = [&](int64_t frame) { return start <= frame && frame <= end; };
  const auto markOf = [&](int64_t frame) -> std::optional<GpiCursorMark> {
    if (!inView(frame)) return std::nullopt;
    const int64_t x = FramePosition(state, frame);
    return GpiCursorMark{x, x};
  };
  header.Cursor1 = markOf(state.iCursor1Pos);
  header.Cursor2 = markOf(state.iCursor2Pos);
  if (header.Cursor1 && header.Cursor2) {
    GpiCursorMark& one = *header.Cursor1;
    GpiCursorMark& two = *header.Cursor2;
    // How many pixels the two marks lack to stand side by side with kMarkGap between them; zero or
    // less means they are already clear.
    const int64_t missing = 2 * kMarkHalf + kMarkGap - std::abs(two.Line - one.Line);
    if (missing > 0) {
      GpiCursorMark& left = one.Line <= two.Line ? one : two;
      GpiCursorMark& right = one.Line <= two.Line ? two : one;
      // The halves add up to the whole even when it is odd: 7 missing pixels move the left mark by
      // 3 and the right one by 4. Only Centre moves; Line stays on the frame.
      left.Centre -= missing / 2;
      right.Centre += missing - missing / 2;
    }
  }

  // The numbers wanted, by importance, each at most once.
  std::vector<GpiHeaderNumber> wanted;
  std::vector<int64_t> written;
  const auto want = [&](int64_t frame, uint32_t colour, double centre, double shift) {
    // The first request wins, so a cursor standing on the start or end frame keeps its own colour
    // for that number.
    if (std::find(written.begin(), written.end(), frame) != written.end()) return;
    written.push_back(frame);
    std::string text = std::to_string(frame);
    const int64_t left = Trunc(centre - shift - static_cast<double>(WidthOf(in, text)) / 2);
    wanted.push_back({std::move(text), colour, left});
  };
  if (header.Cursor1) want(state.iCursor1Pos, kCursor1Number, static_cast<double>(header.Cursor1->Centre), 0);
  if (header.Cursor2) want(state.iCursor2Pos, kCursor2Number, static_cast<double>(header.Cursor2->Centre), 0);
  want(start, kWhite, static_cast<double>(kTraceLeft), 0);
  const auto n = static_cast<int64_t>(std::to_string(end).size());
  const int64_t endWidth = WidthOf(in, std::to_string(end));
  // Long end numbers are moved left by the width of the digits beyond five: 7 digits 70 pixels
  // wide move by 2 * 70 / 7 = 20, on top of the half width used for centring.
  want(end, kWhite, static_cast<double>(FramePosition(state, end)),
       n > 5 ? static_cast<double>(Trunc(static_cast<double>((n - 5) * endWidth) / static_cast<double>(n))) : 0);

  // Placed in that order, each clear of "Frame" and of those placed before it.
  struct Span {
    int64_t Left;
    int64_t Right;
  };
  std::vector<Span> taken{{kFrameWordLeft, kFrameWordLeft + WidthOf(in, "Frame")}};
  for (GpiHeaderNumber& number : wanted) {
    const int64_t width = WidthOf(in, number.Text);
    // Needed before the clamp, whose upper bound would otherwise be below 0, which std::clamp does
    // not allow.
    if (width > in.Width) continue;
    number.Left = std::clamp<int64_t>(number.Left, 0, in.Width - width);
    const Span span{number.Left, number.Left + width};
    const bool clear = std::all_of(taken.begin(), taken.end(), [&](const Span& other) {
      return span.Right + kHeaderGap <= other.Left || other.Right + kHeaderGap <= span.Left;
    });
    // A number without room is dropped and takes no space, so a less important one may still be
    // placed there.
    if (!clear) continue;
    taken.push_back(span);
    header.Numbers.push_back(std::move(number));
  }
  return header;
}

uint32_t SignalColour(const ColorTable* colours, int64_t k) { return Entry(colours, k); }

PaintList DrawLogicGrid(GpiViewState& state, const GpiTraces& traces, const GpiPictureInput& in) {
  PaintList ops;
  const int64_t w = in.Width;
  const int64_t h = in.Height;
  ops.push_back(ShapeOp(PaintKind::kFill, kBackground, {0, 0, w, h}));
  for (int64_t n = 0; n < 7; ++n) {
    const std::string name = "GPI" + std::to_string(n);
    ops.push_back(TextOp(Entry(in.Colours, n), kLabelRight - WidthOf(in, name), NameBaseline(n), name));
  }
  ops.push_back(TextOp(kWhite, kLabelRight - WidthOf(in, "GPI[6:0]"), NameBaseline(7), "GPI[6:0]"));
  bool stopped = false;
  for (int64_t t = GpiTraces::kGpiTraces; t < traces.TraceCount(); ++t) {
    // The first name that does not fit ends the list, and the triangle below then marks that more
    // signals follow.
    if (!NameFits(t, h)) {
      stopped = true;
      break;
    }
    const size_t k = static_cast<size_t>(t - GpiTraces::kGpiTraces);
    const std::string label = in.Labels != nullptr && k < in.Labels->size() ? (*in.Labels)[k] : std::string();
    ops.push_back(TextOp(SignalColour(in.Colours, t - GpiTraces::kGpiTraces),
                         kLabelRight - WidthOf(in, label), NameBaseline(t), label));
  }
  if (stopped) ops.push_back(TriangleOp(kMoreSignals, 4, h - 20, 10, h - 10, 16, h - 20));
  // Called even without frames, and before TracesEnd, which needs the new iEndFrame.
  const int64_t end = FramesInView(state, w, traces.LastFrame());
  const bool frames = traces.FrameCount() > 0;
  if (frames && state.fZoom < kFrameLineZoom) {
    for (int64_t f = state.iStartFrame; f <= end; ++f) {
      const int64_t x = FramePosition(state, f);
      ops.push_back(LineOp(kFrameLine, x, kTop, x, h - kTop));
    }
  }
  ops.push_back(LineOp(kBorder, kTraceLeft, kTop, kTraceLeft, h - kTop));
  if (frames) {
    const int64_t xe = TracesEnd(state, w);
    ops.push_back(LineOp(kBorder, xe, kTop, xe, h - kTop));
  }
  ops.push_back(TextOp(kWhite, kFrameWordLeft, kHeaderBaseline, "Frame"));
  return ops;
}

PaintList DrawLogicTraces(GpiViewState& state, const GpiTraces& traces, const GpiPictureInput& in) {
  PaintList ops;
  const int64_t h = in.Height;
  const int64_t last = traces.LastFrame();
  const int64_t end = FramesInView(state, in.Width, last);
  // The start frame at which the last frame reaches the end of the view: start 100, end 300 and
  // last 999 give 799, and 799 + 200 is 999 again.
  state.ScrollMaximum = std::max<int64_t>(0, state.iStartFrame + last - end);
  if (traces.FrameCount() == 0) {
    state.ScrollMaximum = 0;
    return ops;
  }
  const int64_t xe = TracesEnd(state, in.Width);

  const GpiHeader header = LayOutHeader(state, in);
  for (const GpiHeaderNumber& number : header.Numbers)
    ops.push_back(TextOp(number.Colour, number.Left, kHeaderBaseline, number.Text));
  if (header.Cursor1) {
    const GpiCursorMark& m = *header.Cursor1;
    // The base follows the shifted Centre while the tip stays on Line, so a mark moved aside still
    // points at its frame.
    ops.push_back(TriangleOp(kCursor1, m.Centre - kMarkHalf, kMarkTop, m.Line, kMarkBottom, m.Centre + kMarkHalf,
                             kMarkTop));
    ops.push_back(LineOp(kCursor1, m.Line, kTop, m.Line, h - kTop));
  }
  if (header.Cursor2) {
    const GpiCursorMark& m = *header.Cursor2;
    ops.push_back(ShapeOp(PaintKind::kEllipse, kCursor2,
                          {m.Centre - kMarkHalf, kMarkTop, 2 * kMarkHalf, kMarkBottom - kMarkTop}));
    ops.push_back(LineOp(kCursor2, m.Line, kTop, m.Line, h - kTop));
  }

  for (int64_t bit = 0; bit < 7; ++bit) DrawBit(ops, state, traces, bit, Entry(in.Colours, bit), xe);
  for (int64_t t = 7; t < traces.TraceCount(); ++t) {
    // The height is tested for each trace on its own, by a rule other than that of the names in
    // DrawLogicGrid.
    if (!ValueLineFits(t, h)) continue;
    // The same choice as for the names in the grid, so a trace and its label share one colour.
    const uint32_t colour = t == 7 ? kWhite : SignalColour(in.Colours, t - GpiTraces::kGpiTraces);
    DrawValues(ops, state, traces, t, colour, xe);
  }
  return ops;
}

// A fixed legend of the two cursor marks, each with a short stem. The size affects only the white
// background; the shapes do not scale.
PaintList DrawCursorCanvas(int64_t width, int64_t height) {
  PaintList ops;
  ops.push_back(ShapeOp(PaintKind::kFill, 0xFFFFFF, {0, 0, width, height}));
  ops.push_back(TriangleOp(0xFF0000, 0, 4, 6, 16, 12, 4));
  ops.push_back(LineOp(0xFF0000, 6, 16, 6, 22));
  ops.push_back(ShapeOp(PaintKind::kEllipse, 0x0000FF, {0, 32, 12, 12}));
  ops.push_back(LineOp(0x0000FF, 6, 44, 6, 50));
  return ops;
}

}  // namespace corvalis
