// Navigation and cursor readouts of the GPI logic analyser: placing the
// cursors with the mouse, dragging the trace view, the scroll bar, the zoom
// buttons, bringing a cursor into view from the legend, and the texts of the
// four readout labels. The window applies the results to its scroll bar and
// draws what they say has changed (gpi_layout.h).
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "core/capture/frame_store.h"
#include "core/capture/gpi_view_state.h"

namespace corvalis {

namespace gpi_navigation {
inline constexpr double kLeastZoom = 1.0 / 1024;  // frames per pixel: a frame at most 1024 pixels wide
inline constexpr int64_t kDragMarginY = 30;       // the drag zone leaves out 30 pixels at top and bottom
inline constexpr int64_t kDragMarginRight = 25;   // and 25 at the right
}  // namespace gpi_navigation

// The frame under canvas x: iStartFrame + (x - 80) * fZoom + 0.5, truncated,
// kept within iStartFrame .. iEndFrame.
int64_t FrameUnderPointer(const GpiViewState& state, int64_t x);

// A press on the trace canvas (width x height) at (x, y): inside the drag
// zone (30 < y < height - 30, x < width - 25) the drag is armed at x; with
// Shift cursor 1, with Control cursor 2 goes to the frame under the pointer.
// True when a cursor moved (the traces and the readouts are then redrawn).
// Without frames no cursor is placed.
bool C_LogicAnalyzer_MouseDown(GpiViewState& state, int64_t x, int64_t y, bool shift, bool control, int64_t width,
                               int64_t height);
// The pointer moved to x with the button held: while the drag is armed and
// the move amounts to a whole frame ((x - iXinit) * fZoom, truncated), the
// start frame moves that many frames the other way, within 0 and
// ScrollMaximum, and iXinit := x. Returns the new start frame (the value for
// the scroll bar), or nothing when the view stays.
std::optional<int64_t> C_LogicAnalyzer_MouseDrag(GpiViewState& state, int64_t x);
// The button was released: the drag is disarmed.
void C_LogicAnalyzer_MouseUp(GpiViewState& state);

// The scroll bar's value became `value`: iStartFrame := value, kept within
// 0 and the last frame (0 without frames).
void ScrollBarGPI_ValueChanged(GpiViewState& state, int64_t value, int64_t lastFrame);

// "+": fZoom halves, down to 1/1024 frames per pixel and as long as a whole
// frame still fits in the trace area of a canvas `width` pixels wide
// (width - 100). False when it was there already (nothing changes).
bool B_ZoomIn_Action(GpiViewState& state, int64_t width);
// "-": fZoom doubles; from one frame a pixel on, only while the whole capture
// (frames 0 to lastFrame) does not fit yet in a trace area `width` - 100
// pixels wide. False when nothing changes.
bool B_ZoomOut_Action(GpiViewState& state, int64_t width, int64_t lastFrame);
// A canvas now `width` pixels wide: while a frame is wider than its trace
// area, fZoom doubles, so that a whole frame stays in view. True when it
// changed.
bool FitZoomToWidth(GpiViewState& state, int64_t width);

// A click on the cursor legend (height pixels high) at y: cursor 1 above half
// the height, cursor 2 below. The start frame that puts that cursor in the
// middle of the view (cursor - span / 2, kept within 0 and ScrollMaximum),
// for the scroll bar; nothing when that cursor is not on a frame.
std::optional<int64_t> CanvasCursor_MouseDown(const GpiViewState& state, int64_t y, int64_t height);

// The latest time stamp that a capture can record: its frame records hold whole milliseconds and
// the nanoseconds added to them, each an unsigned 32-bit field. The readouts are sized for its text,
// which is the widest time that they show (T=4294971.589.967.295 ns).
inline constexpr uint64_t kLatestTimeStamp = uint64_t{UINT32_MAX} * 1000000 + UINT32_MAX;

// A time in nanoseconds as `prefix`, seconds, then milliseconds, microseconds
// and nanoseconds in three-digit groups joined by ".", and " ns":
// T=1.234.567.890 ns.
std::string GpiTimeText(const std::string& prefix, uint64_t nanoseconds);

// The captions of L_Cursor1, L_Cursor2, L_DF and L_DT.
struct GpiReadouts {
  std::string Cursor1;
  std::string Cursor2;
  std::string FrameDistance;
  std::string TimeDistance;
  bool operator==(const GpiReadouts&) const = default;
};
// "Frame " and the cursor's frame, a line end and the "T=" time of that
// frame, for each cursor; "▲Frame: " and the frames between them, "▲T=" and
// the time between them. While a cursor is on no frame of `frames` (a
// capture without frames) all four are empty.
GpiReadouts RefreshCursorInfo(const GpiViewState& state, const FrameStore& frames);

}  // namespace corvalis
