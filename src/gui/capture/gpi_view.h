// The GPI logic analyser window (GpiView, "GPI Logic Analyzer"): the GPI lines, the GPI byte and
// the register signals of the capture that the capture parser has loaded, frame by frame, with two
// cursors and their readouts, scrolling, dragging and zoom. The window reads the capture and
// never changes it; the capture parser opens it (GpiAnalyzerLink) and closes it before it loads
// another capture or closes itself. Its state is GpiViewState; the trace model, the pictures and
// the navigation are core (core/capture/gpi_*.h), the window draws their paint lists with
// QPainter and applies their results to its controls.
#pragma once

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/capture/gpi_layout.h"
#include "core/capture/gpi_signal_list.h"
#include "core/capture/gpi_view_state.h"
#include "core/capture/zel_capture.h"
#include "gui/layout/paint_canvas.h"

class QMouseEvent;
class QScrollBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

class ControlTable;
class TaskPump;
class UserDialogs;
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
  // runs on the close request (the parser clears its flgShowGPI). `dialogs` (not owned; none: no
  // report) tells the user that the capture file has been shortened since the load, once, when
  // the trace model finds it so. The session must outlive the window.
  GpiView(Session& session, std::shared_ptr<const ZelCapture> capture, std::function<void()> closed,
          UserDialogs* dialogs = nullptr, QWidget* parent = nullptr);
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
  // The signal list (x, y relative to the list's rows; the heading row lies above them).
  void ListboxSignal_CellClick(int row, int column);
  bool ListboxSignal_MouseDown(int x, int y);
  void ListboxSignal_CellAction(int row, int column, const QString& text);
  bool ListboxSignal_KeyDown(int key);
  // The dragged (selected) row moves to index `position`.
  bool ListboxSignal_DragReorderRows(int position);
  // The context menu for a click at `at` (the list's rows); nullptr when it has no entry.
  QMenu* ListboxSignal_ConstructContextualMenu(const QPoint& at);
  void ListboxSignal_ContextualMenuAction(const QString& entry);
  // The search.
  void T_GPISearchValue_TextChange();
  void CB_Transition_Action();
  void B_Search_Action();
  void B_SearchNext_Action();
  void B_SearchPrev_Action();
  void Timer1_Action();
  // Stops a running search and waits for it; what it found is dropped.
  void StopSearch();
  // From the start of a search until its end has been handed over to this thread, the hits with it.
  bool SearchRunning() const;
  QTimer& Timer1() { return *timer1_; }
  TaskPump& ThreadSearch() { return *threadSearch_; }
  QMenu* LastSignalMenu() const { return signalMenu_.data(); }

  // ---- Operations ----
  // The trace model from the capture and the signal tables; iNbrOfTraces follows. A model that
  // ends early on a shortened capture file is reported (once).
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
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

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
  // Rebuild and redraw after a change of the signals (a running search stops first).
  void RebuildAndRedraw();
  void Apply(GpiListChange change);
  QTreeWidget* List() const;
  void ShowHit();
  void SearchHits(const std::vector<uint32_t>& hits, uint64_t generation);
  void ConnectSignalList();
  void ConnectSearch();

  Session& session_;
  std::shared_ptr<const ZelCapture> capture_;
  std::function<void()> closedHook_;
  UserDialogs* dialogs_ = nullptr;
  bool shortenedTold_ = false;  // the capture file was found shortened and the user told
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
  bool filling_ = false;  // the window writes the list's cells
  // The in-place editor open on the signal list, its cell, and whether its text was committed.
  QPointer<QLineEdit> editor_;
  int editorRow_ = -1;
  int editorColumn_ = -1;
  QPointer<QMenu> signalMenu_;
  QTimer* timer1_ = nullptr;
  // The running search: the frame it has reached, its number, and its hits once it ended.
  std::shared_ptr<std::atomic<int64_t>> searchReached_ = std::make_shared<std::atomic<int64_t>>(0);
  uint64_t searchGeneration_ = 0;
  // A search has started and its end (after its hits) has not been handed over yet.
  bool searching_ = false;
  std::optional<std::vector<uint32_t>> pendingHits_;
  // Declared last: it stops and joins its job before anything the job reads goes.
  std::unique_ptr<TaskPump> threadSearch_;

  friend class GpiSignalDelegate;
};

// The open analyser, or nullptr.
GpiView* FindGpiView();

}  // namespace corvalis
