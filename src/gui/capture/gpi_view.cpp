/*
 * Shows the GPI signals of a capture as logic traces, with an editable signal list, two cursors
 * and a pattern search in the background. Input handlers let core functions change the view state
 * or the session's signal tables, and then pick the smallest refresh that will do: traces over the
 * kept grid, a full redraw, or a rebuild of the trace model. Moves to another start frame pass
 * through MoveTo and the scroll bar's handler. The search runs on a worker task; its hits are
 * stored on arrival and shown by the next timer tick. A rebuild stops a running search before it
 * replaces the traces.
 */
#include "gui/capture/gpi_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QDropEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/capture/gpi_navigation.h"
#include "core/capture/gpi_search.h"
#include "core/capture/zel_reader.h"
#include "core/model/session.h"
#include "gui/capture/gpi_view_layout.h"
#include "gui/layout/control_table.h"
#include "gui/layout/paint_ops.h"
#include "gui/shared/application_icon.h"
#include "gui/shared/user_dialogs.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

constexpr int kControlFontPixels = 11;

// Frame numbers are 64-bit but a scroll bar holds an int: -1, the last frame of an empty capture,
// becomes 0, and 3000000000 becomes 2147483647.
int ToBar(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, INT_MAX)); }

// At least one pixel each way, since a canvas squeezed to zero width would give a null image that
// no painter can be started on.
QImage Picture(int width, int height) {
  QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  picture.fill(Qt::black);
  return picture;
}

}  // namespace

// ---- GpiCanvas ----

GpiCanvas::GpiCanvas(QWidget* parent) : PaintCanvas(parent) {}

// Accepting the press keeps it from travelling on to the parent widget.
void GpiCanvas::mousePressEvent(QMouseEvent* event) {
  if (OnPress) OnPress(event);
  event->accept();
}

// The base class handles every move first; the drag callback runs only while a button is held.
void GpiCanvas::mouseMoveEvent(QMouseEvent* event) {
  PaintCanvas::mouseMoveEvent(event);
  if (event->buttons() != Qt::NoButton && OnDrag) OnDrag(event);
}

void GpiCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (OnRelease) OnRelease(event);
  event->accept();
}

// ---- The signal list ----

// The signal list ends with a row's height of empty list below its last row, which scrolls with
// the rows: a signal is added by a press there, so the area is always there to press, however many
// signals the list holds. The list lays out its rows and sets its scroll range; the range is then
// widened by what that room needs.
class GpiSignalList : public QTreeWidget {
 public:
  // Qt may also set the range outside updateGeometries, so the room is restored after each range
  // change.
  explicit GpiSignalList(QWidget* parent) : QTreeWidget(parent) {
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &GpiSignalList::KeepRoomBelowRows);
  }

 protected:
  void updateGeometries() override {
    QTreeWidget::updateGeometries();
    KeepRoomBelowRows();
  }

 private:
  void KeepRoomBelowRows() {
    const int count = topLevelItemCount();
    if (count == 0) return;  // the whole list is empty
    // At least 1, because the height is a divisor below.
    const int row = std::max(sizeHintForRow(0), 1);
    const int room = viewport()->height();
    // With 20 rows of 18 pixels in a viewport of 200, scrolling by rows gives 20 - 182 / 18 = 10:
    // rows 10 to 19 take 180 pixels and leave 20 empty. Scrolling by pixels gives 360 + 18 - 200 =
    // 178.
    QScrollBar* bar = verticalScrollBar();
    // The last start at which one row's height stays empty below the last row, in rows or in
    // pixels as the list scrolls.
    const int wanted = verticalScrollMode() == QAbstractItemView::ScrollPerItem
                           ? count - std::max(room - row, 0) / row
                           : count * row + row - room;
    if (wanted > bar->maximum()) bar->setMaximum(wanted);  // raises this once more, which then keeps it
  }
};

// ---- The signal list's in-place editor ----

// Cells are edited in a line of their own; a committed text goes to the window's commit handler
// (which writes the cell), an editor closed without a commit abandons the edit.
class GpiSignalDelegate : public QStyledItemDelegate {
 public:
  explicit GpiSignalDelegate(GpiView& view) : QStyledItemDelegate(&view), view_(view) {
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
      // A late close of an older editor must not wipe the row and column recorded for a newer one.
      if (editor != view_.editor_.data()) return;
      // A register chosen from the menu for an edit that is abandoned is forgotten with it; the cell
      // shows what the table holds (the choice is stored already).
      if (!committed_ && view_.editorColumn_ == 1) {
        view_.state_.iValReg = -1;
        const std::vector<int64_t>& registers = view_.session_.Module1.iGPIReg;
        const int row = view_.editorRow_;
        if (QTreeWidgetItem* item = view_.List()->topLevelItem(row); item != nullptr && row >= 0 &&
                                                                    static_cast<size_t>(row) < registers.size())
          item->setText(1, QString::fromStdString(RegisterCellText(registers[static_cast<size_t>(row)])));
      }
      // ListboxSignal_ContextualMenuAction reads these three to decide whether a choice goes into
      // an open editor, so they must not outlast it.
      view_.editor_ = nullptr;
      view_.editorRow_ = -1;
      view_.editorColumn_ = -1;
    });
  }

  // Records the editor with its row and column in the view, which lets the menu handler find out
  // that this very cell is being edited.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("SignalCellEditor"));
    editor->setFrame(false);
    view_.editor_ = editor;
    view_.editorRow_ = index.row();
    view_.editorColumn_ = index.column();
    // Cleared for each new editor; left over from an earlier commit, it would keep an abandoned
    // register edit from being undone.
    committed_ = false;
    // The Register cell is filled by typing or by choosing from the captured registers: a right
    // click on its editor gives the list's menu for the cell, the editor staying open for the choice.
    if (index.column() == 1) {
      editor->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(editor, &QWidget::customContextMenuRequested, editor, [this, editor](const QPoint& at) {
        // The menu builder looks up the row and column in the coordinates of the list's viewport,
        // so the click is mapped from the editor to there.
        QWidget* rows = view_.List()->viewport();
        if (QMenu* menu = view_.ListboxSignal_ConstructContextualMenu(editor->mapTo(rows, at)))
          menu->popup(editor->mapToGlobal(at));
      });
    }
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(index.data().toString());
  }
  // The model is not written here. The commit handler stores the text in the session's tables and
  // puts into the cell what the core makes of it.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    // Qt commits an editor's data before it closes the editor, so the closeEditor handler already
    // sees this flag.
    committed_ = true;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
      view_.ListboxSignal_CellAction(index.row(), index.column(), line->text());
  }

 private:
  GpiView& view_;
  // Tells a committed edit from an abandoned one. It is mutable because Qt declares the delegate
  // calls that set it const.
  mutable bool committed_ = false;
};

// ---- GpiView ----

GpiView::GpiView(Session& session, std::shared_ptr<const ZelCapture> capture, std::function<void()> closed,
                 UserDialogs* dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      capture_(std::move(capture)),
      closedHook_(std::move(closed)),
      dialogs_(dialogs) {
  // An absent capture is replaced by an empty one, so the code below can dereference capture_
  // without testing it.
  if (!capture_) capture_ = std::make_shared<ZelCapture>();
  // The window frees itself after closing, so a pointer kept elsewhere has to be a guarded one.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("GpiView"));
  setWindowTitle(QStringLiteral("GPI Logic Analyzer"));
  QFont font = this->font();
  font.setPixelSize(kControlFontPixels);
  setFont(font);
  setMinimumSize(kGpiViewMinimumWidth, kGpiViewMinimumHeight);
  setMaximumSize(32000, 32000);
  resize(kGpiViewWidth, kGpiViewHeight);
  // The controls come first, because the two connect steps look them up by name.
  CreateControls();
  ConnectSignalList();
  ConnectSearch();
  // Shown before Event_Open, so that the canvases have their laid-out sizes when the first
  // pictures are drawn to fit them.
  show();
  Event_Open();
  // Set last: show() can already send resize events, and a redraw at that point would dereference
  // traces that do not exist yet.
  opened_ = true;
}

// A window destroyed without a close event still stops its search and calls the closing hook here.
// The pump is then released while the view's other members still exist.
GpiView::~GpiView() {
  if (!closed_) Event_CancelClose();
  threadSearch_.reset();
}

void GpiView::CreateControls() {
  controls_ = new ControlTable(this, QSize(kGpiViewWidth, kGpiViewHeight));
  for (const ControlRecord& record : GpiViewControls()) {
    if (record.kind != ControlKind::Custom) {
      controls_->Create(record);
      continue;
    }
    if (QString::fromUtf8(record.name) == QLatin1String("ListboxSignal")) {
      controls_->Adopt(record, new GpiSignalList(this));
      continue;
    }
    // Any custom control other than the list becomes a canvas, and one not named C_LogicAnalyzer
    // is taken as the cursor canvas. A third canvas in the table would therefore replace
    // cursorCanvas_.
    auto* canvas = new GpiCanvas(this);
    controls_->Adopt(record, canvas);
    if (QString::fromUtf8(record.name) == QLatin1String("C_LogicAnalyzer")) {
      canvas_ = canvas;
    } else {
      cursorCanvas_ = canvas;
    }
  }
  ApplySettings(*controls_, GpiViewSettings());

  // The trace canvas: double-buffered, never erased, no keyboard focus.
  canvas_->setAttribute(Qt::WA_OpaquePaintEvent);
  canvas_->OnPress = [this](QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    C_LogicAnalyzer_MouseDown(at.x(), at.y(), event->modifiers());
  };
  canvas_->OnDrag = [this](QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    C_LogicAnalyzer_MouseDrag(at.x(), at.y());
  };
  canvas_->OnRelease = [this](QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    C_LogicAnalyzer_MouseUp(at.x(), at.y());
  };
  cursorCanvas_->OnPress = [this](QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    CanvasCursor_MouseDown(at.x(), at.y());
  };

  scrollBar_ = controls_->Get<QScrollBar>(QStringLiteral("ScrollBarGPI"));
  scrollBar_->setFocusPolicy(Qt::StrongFocus);
  connect(scrollBar_, &QScrollBar::valueChanged, this, &GpiView::ScrollBarGPI_ValueChanged);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_ZoomIn")), &QPushButton::clicked, this,
          &GpiView::B_ZoomIn_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_ZoomOut")), &QPushButton::clicked, this,
          &GpiView::B_ZoomOut_Action);

  if (auto* separator = controls_->Get<QFrame>(QStringLiteral("Separator1")))
    separator->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  // Ticked before ConnectSearch binds the toggle, so CB_Transition_Action does not run for it; the
  // search mode in state_ starts from its own initial value.
  if (auto* box = controls_->Get<QCheckBox>(QStringLiteral("CB_Transition"))) box->setChecked(true);
  for (const char* name : {"Label9", "Label1", "Label11"}) {
    if (auto* label = controls_->Get<QLabel>(QString::fromUtf8(name))) label->setAttribute(Qt::WA_TranslucentBackground);
  }
  for (const char* name : {"L_Cursor1", "L_Cursor2", "L_DF", "L_DT"}) {
    if (auto* label = controls_->Get<QLabel>(QString::fromUtf8(name))) label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  // The time readouts at their widest: the latest time stamp that a capture can record, shown as
  // recorded (and the distance from time 0 to it).
  const auto fitTimes = [this](const char* name, const char* prefix) {
    if (auto* label = controls_->Get<QLabel>(QString::fromUtf8(name)))
      FitCaptionFont(label, {label->text(), QString::fromStdString(GpiTimeText(prefix, kLatestTimeStamp))});
  };
  fitTimes("L_Cursor1", "T=");
  fitTimes("L_Cursor2", "T=");
  fitTimes("L_DT", "\xE2\x96\xB2T=");
  // The signal list: one row at a time, never sorted by a heading click.
  if (auto* list = controls_->Get<QTreeWidget>(QStringLiteral("ListboxSignal"))) {
    list->setRootIsDecorated(false);
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHeaderLabels({QStringLiteral("Slv"), QStringLiteral("Register"), QStringLiteral("Mask"),
                           QStringLiteral("Label"), QStringLiteral("Search")});
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    list->header()->setSectionsMovable(false);
  }
}

void GpiView::SetIcon() { SetApplicationIcon(this, ProgramIcon()); }

void GpiView::Event_Open() {
  SetIcon();
  // With 10 frames this is 9; with none it is -1, which also keeps the cursors from being set
  // below.
  const int64_t last = capture_->Frames.Size() == 0 ? -1 : static_cast<int64_t>(capture_->Frames.Size()) - 1;
  {
    // Blocked, because there are no traces to draw from yet.
    const QSignalBlocker blocker(scrollBar_);
    scrollBar_->setMaximum(ToBar(last));
    scrollBar_->setMinimum(0);
    scrollBar_->setValue(0);
  }
  DrawCursorCanvas();
  PopulateSignalList();
  // The field's change signal is already connected at this point; it writes the same text back
  // into the session.
  if (auto* field = controls_->Get<QLineEdit>(QStringLiteral("T_GPISearchValue")))
    field->setText(QString::fromStdString(session_.Module1.strGPISearchText));
  // No cursor on a capture without frames.
  if (last >= 0) {
    // The cursors start at the two ends of the capture: with 10 frames, at 0 and 9.
    state_.iCursor1Pos = 0;
    state_.iCursor2Pos = last;
  }
  RefreshCursorInfo();
  // The traces must exist before RedrawAll, which dereferences them.
  BuildTraces();
  RedrawAll();
}

void GpiView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (opened_ && !closed_) Event_Resized();
}

void GpiView::Event_Resized() {
  // A frame wider than the narrowed trace area: the zoom goes out until a whole frame fits.
  FitZoomToWidth(state_, canvas_->width());
  RedrawAll();
}

void GpiView::closeEvent(QCloseEvent* event) {
  if (!closed_) Event_CancelClose();
  event->accept();
}

// Runs once per window, from the close event or from the destructor, whichever comes first. Both
// test closed_, so it is set before anything else happens.
void GpiView::Event_CancelClose() {
  closed_ = true;
  // Nothing of a running search outlives the window.
  StopSearch();
  if (timer1_ != nullptr) timer1_->stop();
  // Called after the search and the timer have stopped, so whoever is told finds no work of this
  // window still running.
  if (closedHook_) closedHook_();
}

// ---- Trace model and signal list ----

void GpiView::BuildTraces() {
  // Signals come from the session's tables as they are now, so a change to the tables shows only
  // after this has run again.
  state_.LogicTraces = corvalis::BuildTraces(*capture_, GpiSignalsOf(session_.Module1));
  state_.iNbrOfTraces = state_.LogicTraces->TraceCount();
  // The traces end where the capture file lost its records: the user is told why, naming the file.
  if (state_.LogicTraces->FileShortened() && !shortenedTold_ && dialogs_ != nullptr) {
    // Told once per window, although every later rebuild meets the same shortened file.
    shortenedTold_ = true;
    const QString text = QString::fromStdString(CaptureShortenedText(capture_->SourceFile));
    // Put off to the event loop, so the dialog does not hold up the rebuild before its redraw. The
    // window may have closed by then, hence the test.
    QTimer::singleShot(0, this, [this, text] {
      if (!closed_) dialogs_->ShowMessage(this, text);
    });
  }
}

// Fills the list afresh from the session's tables, so list row and table index agree. Clearing
// also loses the selection, which a caller has to set again if it needs it.
void GpiView::PopulateSignalList() {
  auto* list = controls_->Get<QTreeWidget>(QStringLiteral("ListboxSignal"));
  if (list == nullptr) return;
  list->clear();
  for (const std::array<std::string, 5>& row : SignalListRows(session_.Module1)) {
    QStringList cells;
    for (const std::string& cell : row) cells << QString::fromStdString(cell);
    auto* item = new QTreeWidgetItem(cells);
    // The drop flag is left out, so no row takes another as its child; rows can only be dropped
    // between each other.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    list->addTopLevelItem(item);
  }
}

// ---- Pictures ----

GpiPictureInput GpiView::PictureInput() const {
  GpiPictureInput in;
  in.Width = canvas_->width();
  in.Height = canvas_->height();
  // Colours and labels are passed as pointers into the session, so the input is meant for
  // immediate use and not for keeping.
  in.Colours = &session_.Module1.ColorSet;
  in.Labels = &session_.Module1.strGPILabel;
  // Measured in the same font that ReplayPaintOps is given, so the widths fit the text as drawn.
  // Fractions are cut off: 17.8 pixels count as 17.
  const QFontMetricsF metrics(font());
  in.TextWidth = [metrics](const std::string& text) {
    return static_cast<int64_t>(std::trunc(metrics.horizontalAdvance(QString::fromStdString(text))));
  };
  return in;
}

QImage GpiView::DrawLogicGrid() {
  const GpiPictureInput in = PictureInput();
  QImage grid = Picture(static_cast<int>(in.Width), static_cast<int>(in.Height));
  QPainter painter(&grid);
  ReplayPaintOps(painter, corvalis::DrawLogicGrid(state_, *state_.LogicTraces, in), font());
  return grid;
}

// Draws over a copy of the grid, which stays clean and can be used again after a scroll.
QImage GpiView::DrawLogicTraces(const QImage& grid) {
  const GpiPictureInput in = PictureInput();
  QImage picture = Picture(static_cast<int>(in.Width), static_cast<int>(in.Height));
  {
    // The inner block ends the painter before the picture is handed on.
    QPainter painter(&picture);
    painter.drawImage(0, 0, grid);
    ReplayPaintOps(painter, corvalis::DrawLogicTraces(state_, *state_.LogicTraces, in), font());
  }
  // The range is read from state_ after the core has drawn, so every redraw of the traces also
  // renews the bar's maximum.
  ApplyScrollMaximum();
  return picture;
}

// Needed whenever the zoom, the canvas size or the signals change, because the kept grid no longer
// fits then.
void GpiView::RedrawAll() {
  pGPIGrid_ = DrawLogicGrid();
  // Remembers how many frames the new grid spans; RedrawTraces compares it with the span it is
  // about to show.
  gridSpan_ = state_.iEndFrame - state_.iStartFrame;
  pGPITraces_ = DrawLogicTraces(pGPIGrid_);
  canvas_->SetBackdrop(pGPITraces_);
  canvas_->update();
}

void GpiView::RedrawTraces() {
  // The kept grid holds the right border and the frame lines of a span of frames; a view that
  // ends at the capture's last frame may show another span after a scroll.
  GpiViewState probe = state_;
  // Tried on a copy, so the question does not alter the real state. If the kept grid spans 40
  // frames and the new view would span 25, the grid is drawn again as well.
  FramesInView(probe, canvas_->width(), state_.LogicTraces->LastFrame());
  if (probe.iEndFrame - probe.iStartFrame != gridSpan_ || pGPIGrid_.size() != canvas_->size()) {
    RedrawAll();
    return;
  }
  pGPITraces_ = DrawLogicTraces(pGPIGrid_);
  canvas_->SetBackdrop(pGPITraces_);
  canvas_->update();
}

void GpiView::ApplyScrollMaximum() {
  // A lowered maximum can cut the bar's value. The signal would then run ScrollBarGPI_ValueChanged
  // and start another redraw from inside the one that called this.
  const QSignalBlocker blocker(scrollBar_);
  scrollBar_->setMaximum(ToBar(state_.ScrollMaximum));
}

void GpiView::DrawCursorCanvas() {
  QImage legend = Picture(cursorCanvas_->width(), cursorCanvas_->height());
  QPainter painter(&legend);
  painter.setRenderHint(QPainter::Antialiasing);
  ReplayPaintOps(painter, corvalis::DrawCursorCanvas(cursorCanvas_->width(), cursorCanvas_->height()), font());
  // The painter has to be finished before the image is passed on as the backdrop.
  painter.end();
  cursorCanvas_->SetBackdrop(legend);
  cursorCanvas_->update();
}

void GpiView::RefreshCursorInfo() {
  const GpiReadouts texts = corvalis::RefreshCursorInfo(state_, capture_->Frames);
  const auto set = [this](const char* name, const std::string& text) {
    if (auto* label = controls_->Get<QLabel>(QString::fromUtf8(name))) label->setText(QString::fromStdString(text));
  };
  set("L_Cursor1", texts.Cursor1);
  set("L_Cursor2", texts.Cursor2);
  set("L_DF", texts.FrameDistance);
  set("L_DT", texts.TimeDistance);
}

// ---- Navigation ----

void GpiView::MoveTo(int64_t start) {
  {
    // Blocked, and the handler called by hand below, because setValue sends no signal when the
    // value stays the same. Either way there is exactly one redraw. With a maximum of 90, a
    // request for 95 leaves the bar, and so the view, at 90.
    const QSignalBlocker blocker(scrollBar_);
    scrollBar_->setValue(ToBar(start));
  }
  // The view follows the value that the scroll bar took (its range may have cut it).
  ScrollBarGPI_ValueChanged(scrollBar_->value());
}

void GpiView::ShowFrom(int64_t frame) {
  state_.iStartFrame = frame;
  MoveTo(frame);
}

// The modifier keys reach the core as two flags. When it reports no change, neither the traces nor
// the readouts are renewed.
bool GpiView::C_LogicAnalyzer_MouseDown(int x, int y, Qt::KeyboardModifiers keys) {
  if (corvalis::C_LogicAnalyzer_MouseDown(state_, x, y, keys.testFlag(Qt::ShiftModifier),
                                          keys.testFlag(Qt::ControlModifier), canvas_->width(), canvas_->height())) {
    RedrawTraces();
    RefreshCursorInfo();
  }
  return true;
}

// The core returns a start frame only when the drag should move the view; otherwise nothing is
// redrawn.
void GpiView::C_LogicAnalyzer_MouseDrag(int x, int) {
  if (const std::optional<int64_t> start = corvalis::C_LogicAnalyzer_MouseDrag(state_, x)) MoveTo(*start);
}

void GpiView::C_LogicAnalyzer_MouseUp(int, int) { corvalis::C_LogicAnalyzer_MouseUp(state_); }

void GpiView::ScrollBarGPI_ValueChanged(int value) {
  // Without traces the last frame is given as -1, and the handler ends after updating the state.
  corvalis::ScrollBarGPI_ValueChanged(state_, value, state_.LogicTraces ? state_.LogicTraces->LastFrame() : -1);
  if (!state_.LogicTraces) return;
  RedrawTraces();
  // Painted at once, so the traces follow the bar while it is being dragged.
  canvas_->repaint();
}

// A zoom step changes the frame spacing, so the grid has to be drawn again too. At the end of the
// zoom range the core reports no change and nothing happens.
void GpiView::B_ZoomIn_Action() {
  if (corvalis::B_ZoomIn_Action(state_, canvas_->width())) RedrawAll();
}

void GpiView::B_ZoomOut_Action() {
  if (corvalis::B_ZoomOut_Action(state_, canvas_->width(), state_.LogicTraces->LastFrame())) RedrawAll();
}

bool GpiView::CanvasCursor_MouseDown(int, int y) {
  if (const std::optional<int64_t> start = corvalis::CanvasCursor_MouseDown(state_, y, cursorCanvas_->height()))
    MoveTo(*start);
  return true;
}

// ---- Signal list ----

QTreeWidget* GpiView::List() const { return controls_->Get<QTreeWidget>(QStringLiteral("ListboxSignal")); }

void GpiView::ConnectSignalList() {
  QTreeWidget* list = List();
  list->setItemDelegate(new GpiSignalDelegate(*this));
  // Qt itself starts no edit; ListboxSignal_CellClick opens the editor, which limits editing to
  // the columns it allows.
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  list->setDragEnabled(true);
  list->setAcceptDrops(true);
  list->viewport()->setAcceptDrops(true);
  list->setDropIndicatorShown(true);
  list->setDragDropMode(QAbstractItemView::InternalMove);
  // Two filters are needed: key presses arrive at the list itself, mouse presses and drops at its
  // viewport.
  list->installEventFilter(this);
  list->viewport()->installEventFilter(this);
  connect(list, &QTreeWidget::itemClicked, this, [this, list](QTreeWidgetItem* item, int column) {
    ListboxSignal_CellClick(list->indexOfTopLevelItem(item), column);
  });
  connect(list, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (QMenu* menu = ListboxSignal_ConstructContextualMenu(at)) menu->popup(List()->viewport()->mapToGlobal(at));
  });
}

bool GpiView::eventFilter(QObject* watched, QEvent* event) {
  QTreeWidget* list = List();
  if (list != nullptr && watched == list->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      // The handler counts y from the top of the header, the viewport from below it: with a header
      // of 20, a press at 30 is passed on as 50.
      ListboxSignal_MouseDown(at.x(), at.y() + list->header()->height());
    } else if (event->type() == QEvent::Drop) {
      // The list does not move the row itself: the tables move and the list is filled again.
      auto* drop = static_cast<QDropEvent*>(event);
      const QPoint at = drop->position().toPoint();
      const QList<QTreeWidgetItem*> selected = list->selectedItems();
      const int from = selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
      int before = list->topLevelItemCount();  // the row the dragged one goes in front of
      if (QTreeWidgetItem* item = list->itemAt(at)) {
        const QRect place = list->visualItemRect(item);
        // A drop on the upper half of row 2 goes in front of it, one on the lower half in front of
        // row 3.
        before = list->indexOfTopLevelItem(item) + (at.y() > place.center().y() ? 1 : 0);
      }
      // Taking the row out shifts those after it up by one: row 1 dropped in front of row 3 ends
      // at position 2, while row 3 dropped in front of row 1 ends at 1.
      if (from >= 0) ListboxSignal_DragReorderRows(before > from ? before - 1 : before);
      // After a drag that ends as a move, Qt removes the dragged row itself. Reporting no action
      // prevents that, as the list has already been filled again.
      drop->setDropAction(Qt::IgnoreAction);
      drop->accept();
      return true;
    }
  } else if (list != nullptr && watched == list && event->type() == QEvent::KeyPress) {
    // The key is handled before the list sees it, and the event then continues to the list as
    // usual.
    ListboxSignal_KeyDown(static_cast<QKeyEvent*>(event)->key());
  }
  return QWidget::eventFilter(watched, event);
}

void GpiView::ListboxSignal_CellClick(int row, int column) {
  state_.iSelectedRow = row;
  state_.iSelectedCol = column;
  QTreeWidget* list = List();
  QTreeWidgetItem* item = list->topLevelItem(row);
  // Column 0, Slv, opens no editor on a click; columns 1 to 4 do.
  if (item != nullptr && column >= 1 && column <= 4) list->editItem(item, column);
}

bool GpiView::ListboxSignal_MouseDown(int x, int y) {
  QTreeWidget* list = List();
  const bool onRow = list->itemAt(QPoint(x, y - list->header()->height())) != nullptr;
  // The core decides from the position and from onRow whether a signal is added to the tables; if
  // not, the list stays as it is.
  if (!corvalis::ListboxSignal_MouseDown(session_.Module1, x, y, onRow)) return false;
  // The new row; its trace comes with the next rebuild.
  const auto rows = SignalListRows(session_.Module1);
  QStringList cells;
  // The last table row is the signal just added, and it goes to the end of the list, so the
  // indices still agree. B_Search_Action notices the trace it lacks by comparing counts.
  for (const std::string& cell : rows.back()) cells << QString::fromStdString(cell);
  auto* item = new QTreeWidgetItem(cells);
  // The same flags as in PopulateSignalList, so that an added row can be edited and dragged like
  // the rest.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
  list->addTopLevelItem(item);
  // The new row comes into view with the empty list below it, where the next one is added.
  list->scrollToBottom();
  return false;
}

void GpiView::ListboxSignal_CellAction(int row, int column, const QString& text) {
  // The core also gets the register remembered from the menu. If it returns a cell text, that
  // replaces what was typed; otherwise the typed text stays.
  const GpiCellCommit commit =
      corvalis::ListboxSignal_CellAction(session_.Module1, state_.iValReg, row, column, text.toStdString());
  if (QTreeWidgetItem* item = List()->topLevelItem(row))
    item->setText(column, commit.CellText ? QString::fromStdString(*commit.CellText) : text);
  Apply(commit.Change);
}

bool GpiView::ListboxSignal_KeyDown(int key) {
  QTreeWidget* list = List();
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return false;
    const int row = list->indexOfTopLevelItem(selected.front());
    // The tables go first: if the core refuses, the list row must remain, or list and tables would
    // no longer match.
    if (!DeleteSignal(session_.Module1, row)) return false;
    // Taking an item out of the list passes its ownership to the caller, so it is deleted here.
    delete list->takeTopLevelItem(row);
    RebuildAndRedraw();
  } else if (key == Qt::Key_Escape) {
    list->clearSelection();
    StopSearch();
  }
  return false;
}

// The position counts with the moved row already taken out, as the drop handler works it out. When
// the core refuses the move, nothing is redrawn.
bool GpiView::ListboxSignal_DragReorderRows(int position) {
  QTreeWidget* list = List();
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return true;
  const int from = list->indexOfTopLevelItem(selected.front());
  if (!MoveSignal(session_.Module1, from, position)) return true;
  PopulateSignalList();
  // Refilling the list dropped the selection, so the moved row is selected again at its new place.
  if (QTreeWidgetItem* moved = list->topLevelItem(position)) moved->setSelected(true);
  RebuildAndRedraw();
  return true;
}

QMenu* GpiView::ListboxSignal_ConstructContextualMenu(const QPoint& at) {
  QTreeWidget* list = List();
  // Only one signal menu is open at a time; closing the old one also deletes it.
  if (signalMenu_) signalMenu_->close();
  QTreeWidgetItem* item = list->itemAt(at);
  // Row and column are stored for the moment an entry is chosen, since the action handler gets
  // only the entry's text. A click below the rows gives row -1.
  state_.iSelectedRow = item != nullptr ? list->indexOfTopLevelItem(item) : -1;
  state_.iSelectedCol = list->header()->logicalIndexAt(at.x());
  const std::vector<std::string> entries = corvalis::ListboxSignal_ConstructContextualMenu(
      *capture_, session_.Module1, state_.iSelectedRow, state_.iSelectedCol,
      item != nullptr ? item->text(0).toStdString() : std::string());
  if (entries.empty()) return nullptr;
  auto* menu = new QMenu(list);
  menu->setObjectName(QStringLiteral("SignalListMenu"));
  // popup() returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const std::string& entry : entries) {
    const QString text = QString::fromStdString(entry);
    connect(menu->addAction(text), &QAction::triggered, this, [this, text] { ListboxSignal_ContextualMenuAction(text); });
  }
  signalMenu_ = menu;
  return menu;
}

void GpiView::ListboxSignal_ContextualMenuAction(const QString& entry) {
  const int row = static_cast<int>(state_.iSelectedRow);
  const int column = static_cast<int>(state_.iSelectedCol);
  // True only if the menu was opened for the Register cell that is being edited. The choice then
  // goes into the editor and reaches the cell only on commit.
  const bool editorOpen = !editor_.isNull() && editorRow_ == row && editorColumn_ == 1 && column == 1;
  const GpiMenuChoice choice = corvalis::ListboxSignal_ContextualMenuAction(
      session_.Module1, state_.iValReg, row, column, entry.toStdString(), editorOpen);
  if (choice.Text) {
    const QString text = QString::fromStdString(*choice.Text);
    if (editorOpen) {
      editor_->setText(text);
    } else if (QTreeWidgetItem* item = List()->topLevelItem(row)) {
      item->setText(column, text);
    }
  }
  Apply(choice.Change);
}

void GpiView::RebuildAndRedraw() {
  // Stopped first, because its hits would belong to the traces and criteria that are about to be
  // replaced.
  StopSearch();
  BuildTraces();
  RedrawAll();
}

// A rebuild includes the redraw; any other value of change leaves the pictures alone.
void GpiView::Apply(GpiListChange change) {
  if (change == GpiListChange::kRebuild) {
    RebuildAndRedraw();
  } else if (change == GpiListChange::kRedraw) {
    RedrawAll();
  }
}

// ---- Search ----

void GpiView::ConnectSearch() {
  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  // The first tick, one second after opening, hides the result controls if there are no hits and
  // then stops the timer. B_Search_Action starts it again.
  timer1_->setInterval(1000);
  connect(timer1_, &QTimer::timeout, this, &GpiView::Timer1_Action);
  timer1_->start();
  threadSearch_ = std::make_unique<TaskPump>(this);
  threadSearch_->setObjectName(QStringLiteral("ThreadSearch"));
  connect(threadSearch_.get(), &TaskPump::UpdateUI, this, [this](const Dictionary& args) {
    const auto hits = args.find("hits");
    const auto generation = args.find("generation");
    if (hits == args.end() || generation == args.end()) return;
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // a message that does not fit is dropped.
    const auto* found = std::any_cast<std::vector<uint32_t>>(&hits->second);
    const auto* number = std::any_cast<uint64_t>(&generation->second);
    if (found != nullptr && number != nullptr) SearchHits(*found, *number);
  });
  // The hits come before the job's end in the pump's queue: once the end is handed over, so are they.
  const auto ended = [this] { searching_ = false; };
  connect(threadSearch_.get(), &TaskPump::Finished, this, ended);
  connect(threadSearch_.get(), &TaskPump::Killed, this, ended);
  connect(threadSearch_.get(), &TaskPump::Failed, this, ended);
  connect(controls_->Get<QLineEdit>(QStringLiteral("T_GPISearchValue")), &QLineEdit::textChanged, this,
          &GpiView::T_GPISearchValue_TextChange);
  connect(controls_->Get<QCheckBox>(QStringLiteral("CB_Transition")), &QCheckBox::toggled, this,
          &GpiView::CB_Transition_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Search")), &QPushButton::clicked, this,
          &GpiView::B_Search_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_SearchNext")), &QPushButton::clicked, this,
          &GpiView::B_SearchNext_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_SearchPrev")), &QPushButton::clicked, this,
          &GpiView::B_SearchPrev_Action);
}

// Stored in the session at each change, so an analyser opened later starts with the same text.
void GpiView::T_GPISearchValue_TextChange() {
  session_.Module1.strGPISearchText = controls_->Get<QLineEdit>(QStringLiteral("T_GPISearchValue"))->text().toStdString();
}

void GpiView::CB_Transition_Action() {
  state_.iGPISearchMode = controls_->Get<QCheckBox>(QStringLiteral("CB_Transition"))->isChecked() ? 1 : 0;
}

bool GpiView::SearchRunning() const { return searching_; }

void GpiView::B_Search_Action() {
  Module1Module& m = session_.Module1;
  m.strGPISearchText = controls_->Get<QLineEdit>(QStringLiteral("T_GPISearchValue"))->text().toStdString();
  const int64_t last = state_.LogicTraces ? state_.LogicTraces->LastFrame() : -1;
  auto* bar = controls_->Get<QProgressBar>(QStringLiteral("ProgressBarSearch"));
  // The bar takes an int, so a very large frame count is cut to INT_MAX, here and where the
  // progress is set.
  bar->setMaximum(static_cast<int>(std::min<int64_t>(SearchProgressMaximum(last), INT_MAX)));
  bar->setValue(0);
  bar->setVisible(true);
  // From now on the timer looks at the progress every 50 ms.
  timer1_->setInterval(50);
  timer1_->start();
  // One search at a time: the running one goes on with what it started with.
  if (SearchRunning()) return;
  // Signals added since the last rebuild have no trace yet.
  if (state_.LogicTraces->TraceCount() != GpiTraces::kGpiTraces + static_cast<int64_t>(m.iGPISlave.size()))
    RebuildAndRedraw();
  const std::vector<GpiCriterion> criteria = CompileCriteria(m);
  // Numbers this search. If search 5 is stopped, the counter moves on to 6, and hits that still
  // arrive with the number 5 are dropped in SearchHits.
  const uint64_t generation = ++searchGeneration_;
  pendingHits_.reset();
  searchReached_->store(0);
  Task& task = threadSearch_->GetTask();
  // Criteria, mode and number are copied into the job, so an edit made meanwhile does not change a
  // running search.
  task.OnRun = [&task, traces = state_.LogicTraces, criteria, transitionOnly = state_.iGPISearchMode == 1,
                reached = searchReached_, generation](std::stop_token stop) {
    std::vector<uint32_t> hits = SearchPatterns(*traces, criteria, transitionOnly, reached.get(), stop);
    // A stopped search may have covered only part of the frames, so it reports nothing.
    if (!stop.stop_requested()) task.UpdateUI({{"hits", std::move(hits)}, {"generation", generation}});
  };
  // Stays false if the job did not start; the next tick then ends the progress display.
  searching_ = threadSearch_->Run();
}

void GpiView::SearchHits(const std::vector<uint32_t>& hits, uint64_t generation) {
  // Only kept here. The next tick of Timer1_Action makes them the current results and shows the
  // first one.
  if (generation == searchGeneration_) pendingHits_ = hits;
}

void GpiView::StopSearch() {
  ++searchGeneration_;  // whatever a stopped search still reports is dropped
  pendingHits_.reset();
  // Kill asks the worker to stop, Join waits until it has, and Drain then deals with what the pump
  // still holds. The number was raised above beforehand, so hits delivered during this are
  // ignored.
  if (threadSearch_ && (searching_ || threadSearch_->GetTask().IsRunning())) {
    threadSearch_->Kill();
    threadSearch_->GetTask().Join();
    threadSearch_->Drain();
  }
  // Cleared by hand as well, so the state does not depend on an end signal arriving.
  searching_ = false;
}

void GpiView::Timer1_Action() {
  auto* bar = controls_->Get<QProgressBar>(QStringLiteral("ProgressBarSearch"));
  if (SearchRunning()) {
    bar->setValue(static_cast<int>(std::min<int64_t>(SearchProgressValue(searchReached_->load()), INT_MAX)));
    return;
  }
  // Without new hits, as after a stopped search, earlier results remain and keep their buttons
  // visible.
  bool show = !state_.iGPISearchResults.empty();
  if (pendingHits_) {
    state_.iGPISearchResults = std::move(*pendingHits_);
    pendingHits_.reset();
    // New results start at their first hit.
    state_.iSearchFrameID = 0;
    show = !state_.iGPISearchResults.empty();
    if (show) ShowHit();
  }
  for (const char* name : {"L_SearchID", "B_SearchPrev", "B_SearchNext"})
    controls_->Control(QString::fromUtf8(name))->setVisible(show);
  // Reached only when no search runs: the display is complete, and the timer rests until the next
  // search.
  bar->setVisible(false);
  timer1_->stop();
}

void GpiView::ShowHit() {
  const std::vector<uint32_t>& hits = state_.iGPISearchResults;
  if (hits.empty()) return;
  // Stepping ends at either side and does not wrap: with 5 hits, Next at index 4 gives 5 and is
  // set back to 4, and Prev at 0 gives -1 and is set back to 0.
  state_.iSearchFrameID = std::clamp<int64_t>(state_.iSearchFrameID, 0, static_cast<int64_t>(hits.size()) - 1);
  SetFittedText(controls_->Get<QLabel>(QStringLiteral("L_SearchID")),
                QString::fromStdString(SearchHitText(hits, state_.iSearchFrameID)));
  state_.iStartFrame = hits[static_cast<size_t>(state_.iSearchFrameID)];
  MoveTo(state_.iStartFrame);
}

void GpiView::B_SearchNext_Action() {
  ++state_.iSearchFrameID;
  ShowHit();
}

void GpiView::B_SearchPrev_Action() {
  --state_.iSearchFrameID;
  ShowHit();
}

void GpiView::keyPressEvent(QKeyEvent* event) {
  // Lets Escape stop the search when the focus is outside the signal list, whose own key handler
  // does the same.
  if (event->key() == Qt::Key_Escape) StopSearch();
  QWidget::keyPressEvent(event);
}

// ---- The open analyser ----

GpiView* FindGpiView() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // A closed analyser can still be among the top-level widgets until Qt deletes it, so it is
    // passed over.
    if (auto* view = qobject_cast<GpiView*>(widget); view != nullptr && !view->IsClosed()) return view;
  }
  return nullptr;
}

}  // namespace corvalis
