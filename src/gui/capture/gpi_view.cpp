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
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/capture/gpi_navigation.h"
#include "core/model/session.h"
#include "gui/capture/gpi_view_layout.h"
#include "gui/layout/control_table.h"
#include "gui/layout/paint_ops.h"
#include "gui/shared/application_icon.h"

namespace corvalis {

namespace {

constexpr int kControlFontPixels = 11;

int ToBar(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, INT_MAX)); }

QImage Picture(int width, int height) {
  QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  picture.fill(Qt::black);
  return picture;
}

}  // namespace

// ---- GpiCanvas ----

GpiCanvas::GpiCanvas(QWidget* parent) : PaintCanvas(parent) {}

void GpiCanvas::mousePressEvent(QMouseEvent* event) {
  if (OnPress) OnPress(event);
  event->accept();
}

void GpiCanvas::mouseMoveEvent(QMouseEvent* event) {
  PaintCanvas::mouseMoveEvent(event);
  if (event->buttons() != Qt::NoButton && OnDrag) OnDrag(event);
}

void GpiCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (OnRelease) OnRelease(event);
  event->accept();
}

// ---- GpiView ----

GpiView::GpiView(Session& session, std::shared_ptr<const ZelCapture> capture, std::function<void()> closed,
                 QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), capture_(std::move(capture)), closedHook_(std::move(closed)) {
  if (!capture_) capture_ = std::make_shared<ZelCapture>();
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("GpiView"));
  setWindowTitle(QStringLiteral("GPI Logic Analyzer"));
  QFont font = this->font();
  font.setPixelSize(kControlFontPixels);
  setFont(font);
  setMinimumSize(kGpiViewMinimumWidth, kGpiViewMinimumHeight);
  setMaximumSize(32000, 32000);
  resize(kGpiViewWidth, kGpiViewHeight);
  CreateControls();
  show();
  Event_Open();
  opened_ = true;
}

GpiView::~GpiView() {
  if (!closed_) Event_CancelClose();
}

void GpiView::CreateControls() {
  controls_ = new ControlTable(this, QSize(kGpiViewWidth, kGpiViewHeight));
  for (const ControlRecord& record : GpiViewControls()) {
    if (record.kind != ControlKind::Custom) {
      controls_->Create(record);
      continue;
    }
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
  if (auto* box = controls_->Get<QCheckBox>(QStringLiteral("CB_Transition"))) box->setChecked(true);
  for (const char* name : {"Label9", "Label1", "Label11"}) {
    if (auto* label = controls_->Get<QLabel>(QString::fromUtf8(name))) label->setAttribute(Qt::WA_TranslucentBackground);
  }
  for (const char* name : {"L_Cursor1", "L_Cursor2", "L_DF", "L_DT"}) {
    if (auto* label = controls_->Get<QLabel>(QString::fromUtf8(name))) label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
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
  const int64_t last = capture_->Frames.Size() == 0 ? -1 : static_cast<int64_t>(capture_->Frames.Size()) - 1;
  {
    const QSignalBlocker blocker(scrollBar_);
    scrollBar_->setMaximum(ToBar(last));
    scrollBar_->setMinimum(0);
    scrollBar_->setValue(0);
  }
  DrawCursorCanvas();
  PopulateSignalList();
  if (auto* field = controls_->Get<QLineEdit>(QStringLiteral("T_GPISearchValue")))
    field->setText(QString::fromStdString(session_.Module1.strGPISearchText));
  // No cursor on a capture without frames.
  if (last >= 0) {
    state_.iCursor1Pos = 0;
    state_.iCursor2Pos = last;
  }
  RefreshCursorInfo();
  BuildTraces();
  RedrawAll();
}

void GpiView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (opened_ && !closed_) Event_Resized();
}

void GpiView::Event_Resized() { RedrawAll(); }

void GpiView::closeEvent(QCloseEvent* event) {
  if (!closed_) Event_CancelClose();
  event->accept();
}

void GpiView::Event_CancelClose() {
  closed_ = true;
  if (closedHook_) closedHook_();
}

// ---- Trace model and signal list ----

void GpiView::BuildTraces() {
  state_.LogicTraces = corvalis::BuildTraces(*capture_, GpiSignalsOf(session_.Module1));
  state_.iNbrOfTraces = state_.LogicTraces->TraceCount();
}

void GpiView::PopulateSignalList() {
  auto* list = controls_->Get<QTreeWidget>(QStringLiteral("ListboxSignal"));
  if (list == nullptr) return;
  list->clear();
  for (const std::array<std::string, 5>& row : SignalListRows(session_.Module1)) {
    QStringList cells;
    for (const std::string& cell : row) cells << QString::fromStdString(cell);
    list->addTopLevelItem(new QTreeWidgetItem(cells));
  }
}

// ---- Pictures ----

GpiPictureInput GpiView::PictureInput() const {
  GpiPictureInput in;
  in.Width = canvas_->width();
  in.Height = canvas_->height();
  in.Colours = &session_.Module1.ColorSet;
  in.Labels = &session_.Module1.strGPILabel;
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

QImage GpiView::DrawLogicTraces(const QImage& grid) {
  const GpiPictureInput in = PictureInput();
  QImage picture = Picture(static_cast<int>(in.Width), static_cast<int>(in.Height));
  {
    QPainter painter(&picture);
    painter.drawImage(0, 0, grid);
    ReplayPaintOps(painter, corvalis::DrawLogicTraces(state_, *state_.LogicTraces, in), font());
  }
  ApplyScrollMaximum();
  return picture;
}

void GpiView::RedrawAll() {
  pGPIGrid_ = DrawLogicGrid();
  gridSpan_ = state_.iEndFrame - state_.iStartFrame;
  pGPITraces_ = DrawLogicTraces(pGPIGrid_);
  canvas_->SetBackdrop(pGPITraces_);
  canvas_->update();
}

void GpiView::RedrawTraces() {
  // The kept grid holds the right border and the frame lines of a span of frames; a view that
  // ends at the capture's last frame may show another span after a scroll.
  GpiViewState probe = state_;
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
  const QSignalBlocker blocker(scrollBar_);
  scrollBar_->setMaximum(ToBar(state_.ScrollMaximum));
}

void GpiView::DrawCursorCanvas() {
  QImage legend = Picture(cursorCanvas_->width(), cursorCanvas_->height());
  QPainter painter(&legend);
  painter.setRenderHint(QPainter::Antialiasing);
  ReplayPaintOps(painter, corvalis::DrawCursorCanvas(cursorCanvas_->width(), cursorCanvas_->height()), font());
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

bool GpiView::C_LogicAnalyzer_MouseDown(int x, int y, Qt::KeyboardModifiers keys) {
  if (corvalis::C_LogicAnalyzer_MouseDown(state_, x, y, keys.testFlag(Qt::ShiftModifier),
                                          keys.testFlag(Qt::ControlModifier), canvas_->width(), canvas_->height())) {
    RedrawTraces();
    RefreshCursorInfo();
  }
  return true;
}

void GpiView::C_LogicAnalyzer_MouseDrag(int x, int) {
  if (const std::optional<int64_t> start = corvalis::C_LogicAnalyzer_MouseDrag(state_, x)) MoveTo(*start);
}

void GpiView::C_LogicAnalyzer_MouseUp(int, int) { corvalis::C_LogicAnalyzer_MouseUp(state_); }

void GpiView::ScrollBarGPI_ValueChanged(int value) {
  corvalis::ScrollBarGPI_ValueChanged(state_, value, state_.LogicTraces ? state_.LogicTraces->LastFrame() : -1);
  if (!state_.LogicTraces) return;
  RedrawTraces();
  canvas_->repaint();
}

void GpiView::B_ZoomIn_Action() {
  if (corvalis::B_ZoomIn_Action(state_)) RedrawAll();
}

void GpiView::B_ZoomOut_Action() {
  if (corvalis::B_ZoomOut_Action(state_, canvas_->width(), state_.LogicTraces->LastFrame())) RedrawAll();
}

bool GpiView::CanvasCursor_MouseDown(int, int y) {
  if (const std::optional<int64_t> start = corvalis::CanvasCursor_MouseDown(state_, y, cursorCanvas_->height()))
    MoveTo(*start);
  return true;
}

// ---- The open analyser ----

GpiView* FindGpiView() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* view = qobject_cast<GpiView*>(widget); view != nullptr && !view->IsClosed()) return view;
  }
  return nullptr;
}

}  // namespace corvalis
