/*
 * Turns mouse, scroll bar and zoom input into changes of one shared GpiViewState, and formats the
 * readouts of the two cursors. A press arms the drag and stores its x in iXinit; later moves turn
 * the pixel distance into frames through fZoom, and the release disarms it. Cursor placing,
 * dragging and centring read iEndFrame or ScrollMaximum without working them out, so these must be
 * current from the last drawing of the view.
 */
#include "core/capture/gpi_navigation.h"

#include <algorithm>
#include <cmath>

#include "core/capture/gpi_layout.h"

namespace corvalis {

namespace {

int64_t Trunc(double value) { return static_cast<int64_t>(std::trunc(value)); }

std::string Group(uint64_t value) {
  std::string text = std::to_string(value);
  // Pads to three digits, 7 to "007"; the min keeps the unsigned subtraction from wrapping for a
  // longer text.
  return std::string(3 - std::min<size_t>(3, text.size()), '0') + text;
}

}  // namespace

int64_t FrameUnderPointer(const GpiViewState& state, int64_t x) {
  // The 0.5 picks the frame whose start is nearest: with iStartFrame 10 and fZoom 0.25, x = 86
  // gives 10 + 1.5 + 0.5 = 12.
  const int64_t frame = Trunc(static_cast<double>(state.iStartFrame) +
                              static_cast<double>(x - gpi_layout::kTraceLeft) * state.fZoom + 0.5);
  // With no frame in view the bounds are reversed, which std::clamp does not allow; here iEndFrame
  // then wins.
  return std::min(std::max(frame, state.iStartFrame), state.iEndFrame);
}

bool C_LogicAnalyzer_MouseDown(GpiViewState& state, int64_t x, int64_t y, bool shift, bool control, int64_t width,
                               int64_t height) {
  using namespace gpi_navigation;
  if (y > kDragMarginY && y < height - kDragMarginY && x < width - kDragMarginRight) {
    state.flgTraceMove = 1;
    state.iXinit = x;
  }
  if (state.iEndFrame < state.iStartFrame) return false;  // no frame in view
  const int64_t frame = FrameUnderPointer(state, x);
  bool changed = false;
  if (shift) {
    changed |= state.iCursor1Pos != frame;
    state.iCursor1Pos = frame;
  }
  if (control) {
    changed |= state.iCursor2Pos != frame;
    state.iCursor2Pos = frame;
  }
  return changed;
}

std::optional<int64_t> C_LogicAnalyzer_MouseDrag(GpiViewState& state, int64_t x) {
  if (state.flgTraceMove != 1) return std::nullopt;
  const int64_t frames = Trunc(static_cast<double>(x - state.iXinit) * state.fZoom);
  // iXinit stays as it is, so slow moves add up: at fZoom 0.25 the fourth one-pixel step makes a
  // frame.
  if (frames == 0) return std::nullopt;
  state.iStartFrame = std::clamp<int64_t>(state.iStartFrame - frames, 0, std::max<int64_t>(0, state.ScrollMaximum));
  state.iXinit = x;
  return state.iStartFrame;
}

void C_LogicAnalyzer_MouseUp(GpiViewState& state) { state.flgTraceMove = 0; }

void ScrollBarGPI_ValueChanged(GpiViewState& state, int64_t value, int64_t lastFrame) {
  state.iStartFrame = std::clamp<int64_t>(value, 0, std::max<int64_t>(0, lastFrame));
}

namespace {

// Whether a frame at `zoom` frames per pixel is wider than the trace area of a canvas `width` wide.
bool FrameWiderThanArea(double zoom, int64_t width) {
  return 1.0 / zoom > static_cast<double>(width - gpi_layout::kAreaMargin);
}

}  // namespace

bool B_ZoomIn_Action(GpiViewState& state, int64_t width) {
  const double zoom = state.fZoom * 0.5;
  if (zoom < gpi_navigation::kLeastZoom || FrameWiderThanArea(zoom, width)) return false;
  state.fZoom = zoom;
  return true;
}

bool B_ZoomOut_Action(GpiViewState& state, int64_t width, int64_t lastFrame) {
  // Below one frame per pixel zooming out is not limited. At width 1100 and fZoom 2 the area spans
  // 2000 frames, so a lastFrame of 2000 refuses and 2001 doubles.
  if (state.fZoom >= 1 && Trunc(static_cast<double>(width - gpi_layout::kAreaMargin) * state.fZoom) >= lastFrame)
    return false;
  state.fZoom *= 2;
  return true;
}

bool FitZoomToWidth(GpiViewState& state, int64_t width) {
  bool changed = false;
  // The bound of 1 also ends the loop on a canvas of 100 pixels or less, where no frame fits. At
  // width 400, 1/1024 doubles twice, to 256 pixels a frame.
  while (state.fZoom < 1 && FrameWiderThanArea(state.fZoom, width)) {
    state.fZoom *= 2;
    changed = true;
  }
  return changed;
}

std::optional<int64_t> CanvasCursor_MouseDown(const GpiViewState& state, int64_t y, int64_t height) {
  // Halved as a double, so in a height of 59 the row y = 29 still belongs to cursor 1.
  const int64_t cursor = static_cast<double>(y) < static_cast<double>(height) / 2 ? state.iCursor1Pos : state.iCursor2Pos;
  if (cursor < 0) return std::nullopt;
  const int64_t span = state.iEndFrame - state.iStartFrame;
  // Cursor 500 in a view of 100 to 300 gives 500 - 100 = 400.
  const int64_t value = Trunc(static_cast<double>(cursor) - static_cast<double>(span) / 2);
  return std::clamp<int64_t>(value, 0, std::max<int64_t>(0, state.ScrollMaximum));
}

std::string GpiTimeText(const std::string& prefix, uint64_t t) {
  return prefix + std::to_string(t / 1000000000) + "." + Group((t / 1000000) % 1000) + "." + Group((t / 1000) % 1000) +
         "." + Group(t % 1000) + " ns";
}

GpiReadouts RefreshCursorInfo(const GpiViewState& state, const FrameStore& frames) {
  const auto onFrame = [&](int64_t cursor) { return cursor >= 0 && static_cast<uint64_t>(cursor) < frames.Size(); };
  if (!onFrame(state.iCursor1Pos) || !onFrame(state.iCursor2Pos)) return {};
  const uint64_t t1 = frames.TimeStamp(static_cast<size_t>(state.iCursor1Pos));
  const uint64_t t2 = frames.TimeStamp(static_cast<size_t>(state.iCursor2Pos));
  GpiReadouts texts;
  texts.Cursor1 = "Frame " + std::to_string(state.iCursor1Pos) + "\n" + GpiTimeText("T=", t1);
  texts.Cursor2 = "Frame " + std::to_string(state.iCursor2Pos) + "\n" + GpiTimeText("T=", t2);
  const int64_t apart = state.iCursor2Pos > state.iCursor1Pos ? state.iCursor2Pos - state.iCursor1Pos
                                                              : state.iCursor1Pos - state.iCursor2Pos;
  // The literal is split because F is a hex digit and would otherwise be read as part of the
  // escape \xB2.
  texts.FrameDistance = "\xE2\x96\xB2" "Frame: " + std::to_string(apart);
  // The time stamps are unsigned, so the smaller is taken from the larger to avoid wrapping.
  texts.TimeDistance = GpiTimeText("\xE2\x96\xB2T=", t1 < t2 ? t2 - t1 : t1 - t2);
  return texts;
}

}  // namespace corvalis
