// The GPI logic analyser window (GpiView, "GPI Logic Analyzer"): the GPI lines, the GPI byte and
// the register signals of the capture that the capture parser has loaded, frame by frame, with two
// cursors and their readouts, scrolling, dragging and zoom. The window reads the capture and
// never changes it; the capture parser opens it (GpiAnalyzerLink) and closes it before it loads
// another capture or closes itself. Its state is GpiViewState; the trace model, the pictures and
// the navigation are core (core/capture/gpi_*.h), the window draws their paint lists with
// QPainter and applies their results to its controls.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/capture/gpi_layout.h"
#include "core/capture/gpi_view_state.h"
#include "core/capture/zel_capture.h"
#include "gui/layout/paint_canvas.h"

class QMouseEvent;
class QScrollBar;

namespace corvalis {

class ControlTable;
struct Session;

// A canvas of the analyser that hands its presses, drags and releases to the window.
class GpiCanvas : public PaintCanvas {
  Q_OBJECT

 public:
  explicit GpiCanvas(QWidget* parent = nullptr);

  std::function<void(QMouseEvent* event)> OnPress;
  std::function<void(QMouseEvent* event)> OnDrag;  // moved with a button held
  std::function<void(QMouseEvent* event)> OnRelease;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class GpiView : public QWidget {
  Q_OBJECT

 public:
  // The window over `capture` (never null; it must not change while the window is open) with the
  // register signals and the search text of `session`.Module1; made, shown and opened. `closed`
  // runs on the close request (the parser clears its flgShowGPI). The session must outlive the
  // window.
  GpiView(Session& session, std::shared_ptr<const ZelCapture> capture, std::function<void()> closed,
          QWidget* parent = nullptr);
  ~GpiView() override;

  GpiViewState& State() { return state_; }
  const GpiViewState& State() const { return state_; }
  ControlTable& Controls() { return *controls_; }
  const ZelCapture& Capture() const { return *capture_; }
  // pGPIGrid and pGPITraces, the trace canvas's backdrop.
  const QImage& GridPicture() const { return pGPIGrid_; }
  const QImage& TracesPicture() const { return pGPITraces_; }
  // Closed and waiting to be deleted.
  bool IsClosed() const { return closed_; }

  // An opener of the capture parser: the view starts at `frame`, or at the last start frame that
  // the scroll range allows.
  void ShowFrom(int64_t frame);

  // ---- Handlers ----
  bool C_LogicAnalyzer_MouseDown(int x, int y, Qt::KeyboardModifiers keys);
  void C_LogicAnalyzer_MouseDrag(int x, int y);
  void C_LogicAnalyzer_MouseUp(int x, int y);
  void ScrollBarGPI_ValueChanged(int value);
  void B_ZoomIn_Action();
  void B_ZoomOut_Action();
  bool CanvasCursor_MouseDown(int x, int y);

  // ---- Operations ----
  // The trace model from the capture and the signal tables; iNbrOfTraces follows.
  void BuildTraces();
  void PopulateSignalList();
  QImage DrawLogicGrid();
  QImage DrawLogicTraces(const QImage& grid);
  void DrawCursorCanvas();
  void RefreshCursorInfo();
  // The full redraw (grid and traces) and the traces-only redraw over the kept grid.
  void RedrawAll();
  void RedrawTraces();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void Event_Open();
  void Event_Resized();
  void Event_CancelClose();
  void SetIcon();
  GpiPictureInput PictureInput() const;
  // The scroll bar's range to ScrollMaximum, without raising its handler.
  void ApplyScrollMaximum();
  // The scroll bar's value set as an opener, the legend or a drag asks; the view follows it.
  void MoveTo(int64_t start);

  Session& session_;
  std::shared_ptr<const ZelCapture> capture_;
  std::function<void()> closedHook_;
  GpiViewState state_;
  ControlTable* controls_ = nullptr;
  GpiCanvas* canvas_ = nullptr;
  GpiCanvas* cursorCanvas_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  QImage pGPIGrid_;
  QImage pGPITraces_;
  int64_t gridSpan_ = 0;  // iEndFrame - iStartFrame when the kept grid was drawn
  bool opened_ = false;
  bool closed_ = false;
};

// The open analyser, or nullptr.
GpiView* FindGpiView();

}  // namespace corvalis
