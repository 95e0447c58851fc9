// The pictures of the GPI logic analyser as paint lists: the grid of the
// trace view (label column, borders, frame lines, the more-signals mark), the
// traces with the frame numbers and the cursors drawn over it, and the
// legend of the two cursors; with the geometry they share (frame positions,
// the frames in view, the rows of the traces).
//
// The trace view: the label column takes x = 0 to 79, the trace area starts
// at x = 80 and is the picture's width - 100 pixels wide. fZoom is frames per
// pixel; frame f begins at x = trunc((f - iStartFrame) / fZoom + 80). Rows:
// GPI line n between y = 30 + 16n (level 1) and 42 + 16n (level 0); the GPI
// byte (trace 7) and register signal k (trace t = 8 + k) as value lines from
// y = 20t + 6 to 20t + 22 with their texts on baseline 20t + 19.
//
// The traces are drawn from the trace model's summaries: when several frames
// share a pixel column the column is one step, so a change inside it shows
// as a vertical line there (a one-frame pulse stays visible) and a drawing
// costs the width of the picture, not the frames in view.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/gpi_traces.h"
#include "core/capture/gpi_view_state.h"
#include "core/libraries/paint_op.h"
#include "core/model/module1.h"

namespace corvalis {

namespace gpi_layout {
inline constexpr int64_t kLabelRight = 75;   // names end here
inline constexpr int64_t kTraceLeft = 80;    // the trace area starts here
inline constexpr int64_t kAreaMargin = 100;  // label column and the free strip at the right
inline constexpr int64_t kTop = 16;          // frame, border and cursor lines from here to height - 16
inline constexpr int64_t kHeaderBaseline = 14;
inline constexpr double kFrameLineZoom = 0.25;  // frame lines only below this zoom

inline constexpr uint32_t kBackground = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kFrameLine = 0x707070;
inline constexpr uint32_t kBorder = 0xA0A0A0;
inline constexpr uint32_t kMoreSignals = 0xFF0000;
inline constexpr uint32_t kCursor1 = 0xFF0000;
inline constexpr uint32_t kCursor1Number = 0xFFD0D0;
inline constexpr uint32_t kCursor2 = 0xA0A0FF;
inline constexpr uint32_t kCursor2Number = 0xD0D0FF;

// The header strip above the traces: the frame numbers on baseline 14, the cursor marks from y = 16
// to 28. A mark is 12 pixels wide; two marks keep kMarkGap pixels apart, two texts kHeaderGap.
inline constexpr int64_t kMarkHalf = 6;
inline constexpr int64_t kMarkTop = 16;
inline constexpr int64_t kMarkBottom = 28;
inline constexpr int64_t kMarkGap = 2;
inline constexpr int64_t kHeaderGap = 4;
inline constexpr int64_t kFrameWordLeft = 4;  // "Frame", drawn with the grid

// Level line of GPI line n: y of level v (0 or 1).
constexpr int64_t BitLevelY(int64_t n, int64_t v) { return 42 + 16 * n - 12 * v; }
// Baseline of the name of trace t in the label column.
constexpr int64_t NameBaseline(int64_t t) { return t < 7 ? 40 + 16 * t : (t == 7 ? 159 : 20 * t + 19); }
// Value line of trace t (7 and up): top, bottom, and the baseline of its value texts.
constexpr int64_t ValueTop(int64_t t) { return 20 * t + 6; }
constexpr int64_t ValueBottom(int64_t t) { return 20 * t + 22; }
constexpr int64_t ValueBaseline(int64_t t) { return 20 * t + 19; }
// Whether the name of register trace t (8 and up), or the value line of trace
// t (7 and up), still fits in a picture of this height.
constexpr bool NameFits(int64_t t, int64_t height) { return 20 * t + 19 < height - 16; }
constexpr bool ValueLineFits(int64_t t, int64_t height) { return 20 * t + 22 < height - 13; }
}  // namespace gpi_layout

// Width in whole pixels (truncated) of a text in the picture's font.
using GpiTextWidth = std::function<int64_t(const std::string& text)>;

// What a drawing needs besides the window state and the trace model.
struct GpiPictureInput {
  int64_t Width = 0;   // the canvas C_LogicAnalyzer
  int64_t Height = 0;
  const ColorTable* Colours = nullptr;  // Module1.ColorSet; null: all white
  const std::vector<std::string>* Labels = nullptr;  // Module1.strGPILabel
  GpiTextWidth TextWidth;  // empty: every text 0 wide
};

// Where frame `frame` begins: trunc((frame - iStartFrame) / fZoom + 80).
int64_t FramePosition(const GpiViewState& state, int64_t frame);
// The frames in view: iEndFrame := trunc((width - 100) * fZoom + iStartFrame),
// at most `lastFrame` (-1 without frames). Returns it.
int64_t FramesInView(GpiViewState& state, int64_t width, int64_t lastFrame);
// Where the traces and the right border of the trace area end: at the end of the last frame in
// view (where frame iEndFrame + 1 would begin, at least one pixel right of where it begins), at
// most at the trace area's right edge (width - 20). The frames in view are drawn to their end, the
// capture's last frame included; a frame wider than the trace area fills it. iEndFrame must be
// worked out first.
int64_t TracesEnd(const GpiViewState& state, int64_t width);
// Where the header of the trace view puts a cursor: its line at the cursor's frame position and
// the middle of its mark, which stands beside the line when the other cursor's mark would touch it.
struct GpiCursorMark {
  int64_t Line = 0;
  int64_t Centre = 0;
  bool operator==(const GpiCursorMark&) const = default;
};

// A frame number of the header: its text, colour and left end on the baseline kHeaderBaseline.
struct GpiHeaderNumber {
  std::string Text;
  uint32_t Colour = 0;
  int64_t Left = 0;
  bool operator==(const GpiHeaderNumber&) const = default;
};

// The header of the trace view: the marks of the cursors in view and the frame numbers drawn.
struct GpiHeader {
  std::optional<GpiCursorMark> Cursor1;
  std::optional<GpiCursorMark> Cursor2;
  std::vector<GpiHeaderNumber> Numbers;  // in the order of importance
};

// The header for the view that `state` describes (iEndFrame worked out) on a canvas `in.Width`
// wide. The marks of two cursors closer than two half marks and kMarkGap move apart sideways,
// each by half the missing room (the one on the left, or cursor 1 when both share a column, to the
// left); cursor 1's triangle keeps its tip on its line, cursor 2's circle touches its line. The
// numbers, by importance: cursor 1's and cursor 2's frame, each centred on its mark; the first
// frame in view, centred on the left border; the last, centred on where its frame begins and moved
// left by (n - 5) / n of its width when its n characters are more than five. A frame is written
// once, in the colour of the first of these that names it. Each number is moved inside the canvas;
// one that would then come closer than kHeaderGap to "Frame" or to a more important number, or
// is wider than the canvas, is left out.
GpiHeader LayOutHeader(const GpiViewState& state, const GpiPictureInput& in);

// Colour of register signal k: colour-table entry k, from 257 on entry k mod 257.
uint32_t SignalColour(const ColorTable* colours, int64_t k);

// The grid picture (pGPIGrid) for the canvas, fZoom, iStartFrame and the
// traces: black field, names, the more-signals mark, frame lines below zoom
// 0.25, the borders (the right one at TracesEnd) and "Frame". Sets
// iEndFrame. Without frames the grid has the names, the left border and
// "Frame".
PaintList DrawLogicGrid(GpiViewState& state, const GpiTraces& traces, const GpiPictureInput& in);

// What goes over a copy of the grid (pGPITraces): the header (LayOutHeader:
// the frame numbers and the cursor marks), the cursor lines, the seven GPI
// lines and the value traces, which end at TracesEnd.
// Sets iEndFrame and ScrollMaximum (iStartFrame + the last frame - iEndFrame, the
// last start at which the view still ends within the capture; never below
// 0). Without frames it draws nothing and the scroll range is 0 to 0.
PaintList DrawLogicTraces(GpiViewState& state, const GpiTraces& traces, const GpiPictureInput& in);

// The legend of the cursor canvas (width x height, 16 x 58 in the layout):
// white, cursor 1's red triangle and line above, cursor 2's blue circle and
// line below.
PaintList DrawCursorCanvas(int64_t width, int64_t height);

}  // namespace corvalis
