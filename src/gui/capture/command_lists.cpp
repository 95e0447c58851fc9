/*
 * Fills the full and the filtered command list from models that decode cells on request, and
 * controls the loading of a capture. LoadTarget saves the present state in previous_, puts an
 * empty capture in loading_ and starts the task; its posts arrive in TaskLoadZel_UpdateUI while
 * the timer examines finished frames and extends iFilteredID. The update post takes in the rest,
 * and HandOver makes loading_ the window's capture; a killed or failed load goes through Restore
 * instead. While loading_ is set, lists and hooks show that capture. Scrolling goes through
 * iFullFrameIndex, the frame in the first row of the full list.
 */
#include "gui/capture/command_lists.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <any>
#include <set>

#include "core/capture/command_list_rows.h"
#include "core/model/session.h"
#include "gui/shared/user_dialogs.h"
#include "gui/eventlist/captured_drag.h"
#include "gui/task_pump.h"

namespace corvalis {

// ---- Models ----------------------------------------------------------------------------------

CommandListModel::CommandListModel(ListedViewSource source, QObject* parent)
    : QAbstractTableModel(parent), source_(std::move(source)) {}

int CommandListModel::columnCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no child columns, as Qt's model
  // rules ask.
  return parent.isValid() ? 0 : kCommandListColumnCount;
}

// The model cannot see the font of its view, so PrepareView passes it in; until then data() uses
// the default font in bold.
void CommandListModel::SetFont(const QFont& font) {
  bold_ = font;
  bold_.setBold(true);
  hasFont_ = true;
}

QVariant CommandListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ForegroundRole: {
      // The colour depends on the text of the cell, so both roles decode the frame. Nothing is
      // cached, which lets the models follow a change of capture with no more than a change
      // signal.
      const std::optional<uint64_t> frame = FrameOfRow(index.row());
      bool shortened = false;
      const std::string text = frame ? CommandListCell(View(), *frame, column, &shortened) : std::string();
      // This can happen many times in one repaint, once for each cell whose record is found
      // missing.
      if (shortened && OnFileShortened) OnFileShortened();
      if (role == Qt::DisplayRole) return QString::fromStdString(text);
      if (const std::optional<uint32_t> color = CommandListTextColor(column, text)) return QColor::fromRgb(*color);
      return {};
    }
    case Qt::FontRole:
      if (CommandListCellBold(column)) {
        if (hasFont_) return bold_;
        QFont font;
        font.setBold(true);
        return font;
      }
      return {};
    default:
      return {};
  }
}

QVariant CommandListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const QStringList headings = CommandListHeadings();
  return section >= 0 && section < headings.size() ? QVariant(headings[section]) : QVariant();
}

// A negative last column stands for the last one. An empty model returns early, because there is
// no row rows - 1 to name in the signal.
void CommandListModel::CellsChanged(int firstColumn, int lastColumn) {
  const int rows = rowCount();
  if (rows == 0) return;
  if (lastColumn < 0) lastColumn = kCommandListColumnCount - 1;
  emit dataChanged(index(0, firstColumn), index(rows - 1, lastColumn));
}

int FullListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// The model has only as many rows as fit into the view. Scrolling moves first_ and not the rows,
// so a row can lie past the last frame and then has none.
std::optional<uint64_t> FullListModel::FrameOfRow(int row) const {
  if (row < 0 || row >= rows_) return std::nullopt;
  return FullListFrame(first_, row, View().FrameCount);
}

void FullListModel::SetRowCount(int rows) {
  // A reset also drops the selection, so ShowFull has to follow where a frame is selected, as it
  // does in Restore.
  beginResetModel();
  rows_ = std::max(0, rows);
  endResetModel();
}

void FullListModel::SetFirstFrame(int64_t first) {
  first_ = std::max<int64_t>(0, first);
  // Only the cells are announced as changed: the selection stays on its row number until ShowFull
  // moves it to the row of the selected frame.
  CellsChanged();
}

int FilteredListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(frames_.size());
}

std::optional<uint64_t> FilteredListModel::FrameOfRow(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= frames_.size()) return std::nullopt;
  const uint64_t frame = frames_[static_cast<size_t>(row)];
  // A row names its frame even when the view cannot read it yet; its cells are then blank.
  return frame;
}

Qt::ItemFlags FilteredListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Rows can be dragged out but there is no drop flag, and with copy as the only drag action a
  // drag never removes a row here.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList FilteredListModel::mimeTypes() const { return {QString::fromLatin1(kCapturedFramesMimeType)}; }

Qt::DropActions FilteredListModel::supportedDragActions() const { return Qt::CopyAction; }

QMimeData* FilteredListModel::mimeData(const QModelIndexList& indexes) const {
  // Qt passes one index for each selected cell. The set reduces them to rows in ascending order:
  // cells in rows 5, 2 and 5 give rows 2 and 5.
  std::set<int> rows;
  for (const QModelIndex& index : indexes) {
    if (index.isValid()) rows.insert(index.row());
  }
  std::vector<int64_t> frames;
  for (int row : rows) {
    if (const std::optional<uint64_t> frame = FrameOfRow(row)) frames.push_back(static_cast<int64_t>(*frame));
  }
  // With null data Qt starts no drag at all.
  if (frames.empty()) return nullptr;
  return MakeCapturedFramesMimeData(frames);
}

void FilteredListModel::SetFrames(std::vector<uint32_t> frames) {
  beginResetModel();
  frames_ = std::move(frames);
  endResetModel();
}

// The range must not point into frames_, which grows here. beginInsertRows wants the last new row
// included, so 3 frames added to 10 rows announce rows 10 to 12. Inserting instead of resetting
// keeps the selection and the scroll position.
void FilteredListModel::Append(const uint32_t* first, const uint32_t* last) {
  if (first == last) return;
  const int start = static_cast<int>(frames_.size());
  beginInsertRows(QModelIndex(), start, start + static_cast<int>(last - first) - 1);
  frames_.insert(frames_.end(), first, last);
  endInsertRows();
}

void FilteredListModel::RefreshMarks() {
  // Covers all columns from kErr to kSSP in the enumeration's order, so a column moved out of that
  // range would no longer be redrawn here.
  CellsChanged(static_cast<int>(CommandListColumn::kErr), static_cast<int>(CommandListColumn::kSSP));
}

// ---- Controller ------------------------------------------------------------------------------

namespace {

void ClearList(QWidget* list) {
  // A QTreeWidget is an item view as well, so it has to be tested first to be emptied with
  // clear(). A null list fails both casts and nothing happens.
  if (auto* tree = qobject_cast<QTreeWidget*>(list)) {
    tree->clear();
  } else if (auto* view = qobject_cast<QAbstractItemView*>(list); view != nullptr && view->model() != nullptr) {
    view->model()->removeRows(0, view->model()->rowCount());
  }
}

void PrepareView(QTableView* view, CommandListModel* model) {
  // setModel creates a new selection model and leaves the old one to the caller, hence the delete.
  // Anything connected to the selection model has to be connected after this.
  QItemSelectionModel* old = view->selectionModel();
  view->setModel(model);
  delete old;
  model->SetFont(view->font());
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The style's minimum height could be larger than kRowHeight and would win over it, so the
  // minimum is lowered first.
  view->verticalHeader()->setMinimumSectionSize(1);
  view->verticalHeader()->setDefaultSectionSize(CommandLists::kRowHeight);
  view->horizontalHeader()->setSectionsClickable(false);  // a heading click never sorts
  view->setSortingEnabled(false);
  // The narrow columns ("0x00", bold "WRITE") show their text whole rather than elided.
  view->setTextElideMode(Qt::ElideNone);
  ApplyColumnWidths(view);
}

}  // namespace

CommandLists::CommandLists(ZelParser& window) : QObject(&window), ParserPageController(window) {
  fullView_ = window.control<QTableView>(QStringLiteral("ListboxFull"));
  filteredView_ = window.control<QTableView>(QStringLiteral("ListboxFiltered"));
  bar_ = window.control<QScrollBar>(QStringLiteral("ScrollBarFull"));
  // The models ask this source again for each cell, so they switch between loading_ and the
  // window's capture without being told.
  const ListedViewSource source = [this] { return ListedView(); };
  full_ = new FullListModel(source, this);
  filtered_ = new FilteredListModel(source, this);
  for (CommandListModel* model : {static_cast<CommandListModel*>(full_), static_cast<CommandListModel*>(filtered_)})
    model->OnFileShortened = [this] { window_.TellCaptureShortened(ListedCapture()); };

  if (fullView_ != nullptr) {
    PrepareView(fullView_, full_);
    fullView_->setAutoScroll(false);  // the list never scrolls itself: ScrollBarFull does
    fullView_->installEventFilter(this);
    // Wheel events arrive at the viewport and key presses at the view itself, so both are watched.
    fullView_->viewport()->installEventFilter(this);
    connect(fullView_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { ListboxFull_CellClick(index.row()); });
  }
  if (filteredView_ != nullptr) {
    PrepareView(filteredView_, filtered_);
    filteredView_->installEventFilter(this);
    connect(filteredView_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { ListboxFiltered_CellClick(index.row()); });
  }
  if (bar_ != nullptr) connect(bar_, &QScrollBar::valueChanged, this, &CommandLists::ScrollBarFull_ValueChanged);
  connect(&window.TaskLoadZel(), &TaskPump::UpdateUI, this, &CommandLists::TaskLoadZel_UpdateUI);
  connect(&window.TaskLoadZel(), &TaskPump::Finished, this, [this] { LoadEnded(false, {}); });
  connect(&window.TaskLoadZel(), &TaskPump::Killed, this, [this] { LoadEnded(true, {}); });
  connect(&window.TaskLoadZel(), &TaskPump::Failed, this, [this](const QString& message) {
    // LoadEnded takes an empty text as "no failure", so a failure without a message must be given
    // some text.
    LoadEnded(false, message.isEmpty() ? QStringLiteral("unknown failure") : message);
  });

  ZelParserHooks& hooks = window.Hooks();
  hooks.InitFullList = [this] { InitFullList(); };
  hooks.ShowFull = [this] { ShowFull(); };
  hooks.RefreshFiltered = [this] { RefreshFiltered(); };
  hooks.Timer1Action = [this] { Timer1_Action(); };
  hooks.ShowFiltered = [this](const std::vector<uint32_t>& frames) { ShowFiltered(frames); };
  hooks.ListedCapture = [this] { return ListedCapture(); };
  hooks.FilteredRows = [this] { return filtered_->Frames(); };
  hooks.OpenZELCapture = [this] { OpenZELCapture(); };
  hooks.OpenLastCapture = [this] { OpenLastCapture(); };
}

CommandLists::~CommandLists() = default;

void CommandLists::Closing() { closed_ = true; }

CaptureView CommandLists::ListedView() const {
  // The posted count can trail behind the worker; the smaller of the two keeps the lists to frames
  // that are complete.
  if (loading_) return CaptureView{loading_.get(), std::min(progress_.Complete, loading_->Frames.CompleteCount()), false};
  return HandedOver(*window_.State().Capture);
}

std::shared_ptr<ZelCapture> CommandLists::ListedCapture() const { return loading_ ? loading_ : window_.State().Capture; }

// ---- Full list ----

void CommandLists::InitFullList() {
  if (fullView_ == nullptr) return;
  const int rowHeight = fullView_->verticalHeader()->defaultSectionSize();
  // The number of rows follows from the height of the view, so this has to run again after the
  // height changes.
  full_->SetRowCount(static_cast<int>(FullListRowCount(fullView_->height(), rowHeight)));
}

void CommandLists::ShowFull() {
  ZelParserState& state = window_.State();
  full_->SetFirstFrame(state.iFullFrameIndex);
  if (fullView_ == nullptr) return;
  QItemSelectionModel* selection = fullView_->selectionModel();
  selection->clearSelection();
  // With frame 100 in the first row, selected frame 103 marks row 3. Frame 99 gives -1 and marks
  // nothing, but iFullSelected is kept, so the mark returns when the frame is scrolled into view.
  const int64_t row = state.iFullSelected - state.iFullFrameIndex;
  if (state.iFullSelected >= 0 && row >= 0 && row < full_->rowCount() && full_->FrameOfRow(static_cast<int>(row)))
    selection->select(full_->index(static_cast<int>(row), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CommandLists::SetFirstFrame(int64_t first) {
  first = std::max<int64_t>(0, first);
  if (bar_ != nullptr) {
    // Without the blocker, setting the value would call ScrollBarFull_ValueChanged and draw the
    // list twice.
    const QSignalBlocker blocker(bar_);
    // EndStep fits the bar to the capture only when all frames are examined. Until then the
    // maximum can be too small and setValue would cut the frame down to it.
    if (first > bar_->maximum()) bar_->setMaximum(static_cast<int>(first));
    bar_->setValue(static_cast<int>(first));
  }
  window_.State().iFullFrameIndex = first;
  ShowFull();
}

void CommandLists::ScrollBarFull_ValueChanged(int value) {
  window_.State().iFullFrameIndex = value;
  ShowFull();
}

// A positive number moves towards later frames; a capture without frames leaves the position
// alone.
void CommandLists::ListboxFull_MouseWheel(int frames) {
  const uint64_t count = ListedView().FrameCount;
  if (count == 0) return;
  SetFirstFrame(FullListIndexAfterWheel(window_.State().iFullFrameIndex, frames, count));
}

void CommandLists::ShowInFrameView(uint64_t frame) {
  // The frame view draws the capture taken over; frames of a capture still loading are not drawn.
  if (loading_) return;
  // This is also the frame at which the GPI item of the context menu opens the analyser.
  window_.State().iFrameID = static_cast<uint32_t>(frame);
  if (window_.Hooks().ShowFrame) window_.Hooks().ShowFrame(static_cast<uint32_t>(frame));
}

void CommandLists::ListboxFull_CellClick(int row) {
  const std::optional<uint64_t> frame = full_->FrameOfRow(row);
  // A click on a blank row below the last frame changes neither the selected frame nor the frame
  // view.
  if (!frame) return;
  ZelParserState& state = window_.State();
  state.iFullSelected = static_cast<int64_t>(*frame);
  state.flgShowBitSlot = 0;
  ShowInFrameView(*frame);
}

int CommandLists::SelectedRow(QTableView* view) const {
  // No selection gives -1, so Down starts at row 0 and Up arrives at -2, which both key handlers
  // treat as above the top. selectedRows promises no order, hence the search for the lowest.
  int lowest = -1;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
    if (lowest < 0 || index.row() < lowest) lowest = index.row();
  }
  return lowest;
}

void CommandLists::SelectOnly(QTableView* view, int row) {
  QItemSelectionModel* selection = view->selectionModel();
  const QModelIndex index = view->model()->index(row, 0);
  // Moves the current index together with the selection, so that Qt's own keyboard handling goes
  // on from this row.
  selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// True means the key is used up: eventFilter then keeps it from the table, which would otherwise
// move its own current cell as well.
bool CommandLists::ListboxFull_KeyDown(int key) {
  ZelParserState& state = window_.State();
  if (key == Qt::Key_Escape) {
    state.iFullSelected = -1;
    fullView_->selectionModel()->clearSelection();
    return true;
  }
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  state.flgShowBitSlot = 0;
  const int rows = full_->rowCount();
  if (rows == 0) return true;
  int r = SelectedRow(fullView_) + (key == Qt::Key_Up ? -1 : 1);
  const uint64_t count = ListedView().FrameCount;
  // Past an edge the list scrolls by one frame and the mark stays on the edge row: with 20 rows
  // from frame 100, Down on row 19 puts frame 101 first and selects row 19, now frame 120.
  if (r < 0) {
    SetFirstFrame(std::max<int64_t>(state.iFullFrameIndex - 1, 0));
    r = 0;
  } else if (r >= rows) {
    // The last frame may come up to the first row but no further, the same limit EndStep gives the
    // scroll bar.
    SetFirstFrame(count == 0 ? 0 : std::min<int64_t>(state.iFullFrameIndex + 1, static_cast<int64_t>(count) - 1));
    r = rows - 1;
  }
  // Has to follow the scroll, because ShowFull clears the selection and marks the frame selected
  // before.
  SelectOnly(fullView_, r);
  const std::optional<uint64_t> frame = full_->FrameOfRow(r);
  // On a blank row only the mark moves; iFullSelected and the frame view keep the last real frame.
  if (!frame) return true;
  state.iFullSelected = static_cast<int64_t>(*frame);
  ShowInFrameView(*frame);
  return true;
}

// ---- Filtered list ----

void CommandLists::ShowFiltered(const std::vector<uint32_t>& frames) {
  const ZelParserState& state = window_.State();
  // The address test spares comparing long lists. Search hits equal to the selection count as the
  // selection too, so Examine goes on appending to them.
  showsSelection_ = &frames == &state.iFilteredID || frames == state.iFilteredID;
  filtered_->SetFrames(frames);
}

void CommandLists::RefreshFiltered() { filtered_->RefreshMarks(); }

void CommandLists::ShowFrameOfRow(uint64_t frame) {
  ZelParserState& state = window_.State();
  // Set before SetFirstFrame, whose ShowFull looks up this value: the frame becomes the first row
  // of the full list and is marked there.
  state.iFullSelected = static_cast<int64_t>(frame);
  SetFirstFrame(static_cast<int64_t>(frame));
  state.flgShowBitSlot = 0;
  ShowInFrameView(frame);
}

void CommandLists::ListboxFiltered_CellClick(int row) {
  if (const std::optional<uint64_t> frame = filtered_->FrameOfRow(row)) ShowFrameOfRow(*frame);
}

bool CommandLists::ListboxFiltered_KeyDown(int key) {
  if (key == Qt::Key_Escape) {
    filteredView_->selectionModel()->clearSelection();
    return true;
  }
  if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
  window_.State().flgShowBitSlot = 0;
  const int rows = filtered_->rowCount();
  if (rows == 0) return true;
  // The selection stops at both ends: with nothing selected, Up gives -2 and lands on row 0, and
  // Down on the last row stays there.
  const int r = std::clamp(SelectedRow(filteredView_) + (key == Qt::Key_Up ? -1 : 1), 0, rows - 1);
  SelectOnly(filteredView_, r);
  filteredView_->scrollTo(filtered_->index(r, 0));
  if (const std::optional<uint64_t> frame = filtered_->FrameOfRow(r)) ShowFrameOfRow(*frame);
  return true;
}

bool CommandLists::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == fullView_ && ListboxFull_KeyDown(key)) return true;
    if (watched == filteredView_ && ListboxFiltered_KeyDown(key)) return true;
  } else if (event->type() == QEvent::Wheel && fullView_ != nullptr && watched == fullView_->viewport()) {
    // Whole notches only, each moving the system's wheel lines; a later frame for a turn towards
    // the user.
    wheelRest_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
    // Fine wheels send parts of a notch, which add up: three steps of 50 make 150, one notch with
    // 30 kept. Division rounds towards zero, so -150 likewise gives -1 and keeps -30.
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0) ListboxFull_MouseWheel(-notches * QApplication::wheelScrollLines());
    // Used up even without a whole notch, so the table never scrolls by itself.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// ---- Load progress and the filtered selection ----

void CommandLists::Timer1_Action() { Examine(kTickFrames); }

// Takes in at most `limit` more frames, so one timer tick holds up the window only briefly. After
// EndStep has set flgFileDecoded it does nothing until the next load clears the flag.
void CommandLists::Examine(uint64_t limit) {
  ZelParserState& state = window_.State();
  const std::shared_ptr<ZelCapture> capture = ListedCapture();
  if (!capture || state.flgFileDecoded != 0) return;
  LoadProgressPost p = progress_;
  if (!loading_) {
    // A capture taken over (or given to the window whole) reads its own progress.
    p.Position = capture->iZELLoadPosition.load();
    p.FileSize = capture->iZELFileSize.load();
    p.Complete = capture->Frames.CompleteCount();
    p.Loaded = capture->flgFileLoaded.load() == 1;
  }
  // Every frame examined (at once for a capture without frames): once the file has been read, the
  // end step sets the full list to the capture, whether it has frames or not.
  if (state.iLastUsedFrame >= static_cast<int64_t>(p.Complete)) {
    if (p.Loaded) EndStep(p.Complete);
    return;
  }
  // With iLastUsedFrame at 0 or above, passing the test before means at least one complete frame,
  // so the subtraction does not wrap.
  const uint64_t lastFrame = p.Complete - 1;
  const LoadProgress bars = LoadProgressOf(p.FileSize, p.Position, static_cast<int64_t>(lastFrame), state.iLastUsedFrame);
  if (auto* bar = window_.control<QProgressBar>(QStringLiteral("ProgressBarImport"))) {
    bar->setMaximum(static_cast<int>(bars.ImportMaximum));
    bar->setValue(static_cast<int>(bars.ImportValue));
  }
  if (auto* bar = window_.control<QProgressBar>(QStringLiteral("ProgressBarRefresh"))) {
    bar->setMaximum(static_cast<int>(bars.RefreshMaximum));
    bar->setValue(static_cast<int>(bars.RefreshValue));
  }
  // Every complete frame is examined, the last one included once the file has been read.
  const uint64_t start = static_cast<uint64_t>(std::max<int64_t>(state.iLastUsedFrame, 0));
  // Compared as a difference so that a limit of UINT64_MAX cannot overflow: from frame 5 of 12
  // complete ones a limit of 4 ends at 9, and UINT64_MAX ends at 12.
  const uint64_t end = p.Complete - start > limit ? start + limit : p.Complete;
  // Everything from this index on was added by the call below. An index is kept rather than a
  // pointer, because a growing vector can move its storage.
  const size_t before = state.iFilteredID.size();
  ExamineFrames(capture->Frames, end, state.iCWOld, state.iLastUsedFrame, state.iFilteredID);
  // The rows follow only while the list shows the filtered selection (not search results).
  if (showsSelection_)
    filtered_->Append(state.iFilteredID.data() + before, state.iFilteredID.data() + state.iFilteredID.size());
}

void CommandLists::EndStep(uint64_t frames) {
  ZelParserState& state = window_.State();
  if (bar_ != nullptr) {
    // The last frame can be scrolled into the first row; without frames nothing scrolls.
    const uint64_t lastFrame = frames == 0 ? 0 : frames - 1;
    const QSignalBlocker blocker(bar_);
    // The scroll bar counts in int, so the last frame is capped at what an int can hold.
    bar_->setMaximum(static_cast<int>(std::min<uint64_t>(lastFrame, INT32_MAX)));
    bar_->setValue(0);
  }
  state.iFullFrameIndex = 0;
  ShowFull();
  // From here on Examine returns at once, so this step runs once for each load.
  state.flgFileDecoded = 1;
  window_.Event_EnableMenuItems();
}

// ---- Opening and loading ----

void CommandLists::CloseCompanions() {
  ZelParserState& state = window_.State();
  // The flag tells whether the companion is open; the hook may be unset, in which case nothing is
  // called.
  if (state.flgShowDataStream != 0 && window_.Hooks().CloseDataStreamViewer) window_.Hooks().CloseDataStreamViewer();
  if (state.flgShowGPI != 0 && window_.Hooks().CloseGpiAnalyzer) window_.Hooks().CloseGpiAnalyzer();
}

void CommandLists::OpenZELCapture() {
  const QString chosen = window_.Dialogs().GetOpenFileName(&window_, QStringLiteral("ZEL capture"), QStringLiteral("zel"));
  window_.State().TargetZelFile = std::filesystem::path(chosen.toStdString());
  // Companions close only after a file has been chosen, so cancelling the dialog leaves them and
  // the lists as they are.
  if (chosen.isEmpty()) return;
  CloseCompanions();
  LoadTarget();
}

void CommandLists::OpenLastCapture() {
  ZelParserState& state = window_.State();
  state.TargetZelFile = window_.LastCaptureFile();
  std::error_code ec;
  // This overload does not throw: a path that cannot be examined counts as a missing file.
  if (!std::filesystem::exists(state.TargetZelFile, ec)) return;
  CloseCompanions();
  LoadTarget();
}

void CommandLists::LoadTarget() {
  TaskPump& pump = window_.TaskLoadZel();
  Task& task = pump.GetTask();
  // A running load is stopped and its last events taken in first (it gives back its previous
  // capture), so that none of them is taken for the new load's.
  superseding_ = true;
  if (task.IsRunning()) task.Kill();
  task.Join();
  // Delivers the queued events here and now. The end of the killed load reaches LoadEnded, which
  // puts previous_ back, and superseding_ keeps it from showing the message about a stopped load.
  pump.Drain();
  superseding_ = false;
  // A running sample extraction reads the capture about to be replaced: it stops first.
  if (window_.Hooks().StopSampleExtraction) window_.Hooks().StopSampleExtraction();
  // The capture about to be replaced gives no more commands to the event list.
  window_.LendCapturedCommands(nullptr);

  ZelParserState& state = window_.State();
  Session& session = window_.GetSession();
  // Has to be filled before the fields below are cleared. The window's capture is not part of it,
  // because State().Capture stays untouched until HandOver.
  previous_ = Previous{state.iFilteredID, state.iSearchResults, filtered_->Frames(), showsSelection_,
                       state.flgFileDecoded, state.iLastUsedFrame, state.iCWOld, state.iFullFrameIndex,
                       state.iFullSelected, bar_ != nullptr ? bar_->maximum() : 100};
  state.iFilteredID.clear();
  state.iSearchResults.clear();
  state.flgFileDecoded = 0;
  state.iLastUsedFrame = 0;
  // Keeps the last control word of the old capture from being carried into the first frame of the
  // new one.
  state.iCWOld = kNoControlWord;
  state.iFullSelected = -1;  // no row of the capture before stays selected
  filtered_->SetFrames({});
  showsSelection_ = true;
  handedOver_ = false;
  pagesCleared_ = false;
  progress_ = {};
  loading_ = std::make_shared<ZelCapture>();
  // loading_ is already set and has no complete frames yet, so this draws the full list blank.
  ShowFull();

  LoadRequest request;
  request.File = state.TargetZelFile;
  request.Options = LoadOptions(state);
  request.ColorSet = session.Module1.ColorSet;
  request.Capture = loading_;
  // The closure copies the request with its own pointer to the capture, so the worker's target
  // stays alive even if loading_ is dropped before the job ends.
  task.OnRun = [&task, request](std::stop_token stop) { TaskLoadZel_Run(task, request, std::move(stop)); };
  pump.Run();
}

void CommandLists::TaskLoadZel_UpdateUI(const Dictionary& args) {
  auto* import = window_.control<QProgressBar>(QStringLiteral("ProgressBarImport"));
  auto* refresh = window_.control<QProgressBar>(QStringLiteral("ProgressBarRefresh"));
  auto* label = window_.control<QLabel>(QStringLiteral("L_ProgressImport"));
  // The repaints draw at once, because the work that follows on this thread keeps the event loop
  // from doing it.
  const auto stage = [&](int value, const QString& caption) {
    if (import != nullptr) {
      import->setMaximum(6);
      import->setValue(value);
      import->repaint();
    }
    if (label != nullptr) {
      label->setText(caption);
      label->repaint();
    }
  };
  // One post can carry several keys. The progress is taken first, so that Examine further down
  // works with the newest counts.
  if (auto found = args.find(kLoadKeyProgress); found != args.end()) {
    if (const auto* p = std::any_cast<LoadProgressPost>(&found->second)) progress_ = *p;
  }
  if (args.count(kLoadKeyLoadZel) != 0) {
    // Remembers that the pages no longer show the old capture, so that Restore knows to fill them
    // again.
    pagesCleared_ = true;
    if (window_.Hooks().ClearBRAControls) window_.Hooks().ClearBRAControls();
    stage(0, QStringLiteral("Load ZEL capture..."));
    if (refresh != nullptr) {
      refresh->setMaximum(100);
      refresh->setValue(0);
      refresh->setVisible(true);
    }
    if (import != nullptr) import->setVisible(true);
    if (label != nullptr) label->setVisible(true);
    for (const char* name : {"ListboxDataPort", "ListboxRegister", "ListboxStats", "ListboxDataBytes"})
      ClearList(window_.control<QWidget>(QString::fromUtf8(name)));
    InitFullList();
  }
  if (auto found = args.find(kLoadKeyError); found != args.end()) {
    if (const auto* text = std::any_cast<std::string>(&found->second)) Report(QString::fromStdString(*text));
  }
  // An error post only shows its text, while this one ends the load and brings back the lists
  // saved before it.
  if (auto found = args.find(kLoadKeyFailed); found != args.end()) {
    const auto* text = std::any_cast<std::string>(&found->second);
    Restore(text != nullptr ? QString::fromStdString(*text) : QString());
  }
  // After Restore there is no loading_ any more, so a load already given up is not handed over.
  if (args.count(kLoadKeyUpdate) != 0 && loading_) {
    // The timer takes in the frames it has not seen yet, then the window takes the capture over.
    Examine(UINT64_MAX);
    // The first call takes in the remaining frames. The second finds none left and runs EndStep,
    // provided the last progress post said that the file is loaded.
    Examine(UINT64_MAX);
    stage(3, QStringLiteral("Update Controls..."));
    HandOver();
  }
  if (args.count(kLoadKeyFinished) != 0) {
    stage(6, QStringLiteral("Finished"));
    // Without a hand-over the window still holds the previous capture, whose notes do not belong
    // to this load.
    const std::string notes = handedOver_ ? LoadNotesText(*window_.State().Capture) : std::string();
    if (!notes.empty()) Report(QString::fromStdString(notes));
  }
  if (args.count(kLoadKeyHide) != 0) HideProgress();
}

void CommandLists::HandOver() {
  ZelParserState& state = window_.State();
  Session& session = window_.GetSession();
  // loading_ has to be empty before the frame is shown below, since ShowInFrameView returns early
  // while it is set. From here on ListedCapture gives the window's capture, which is replaced a
  // few lines further down.
  std::shared_ptr<ZelCapture> capture = std::move(loading_);
  loading_.reset();
  // The stream colours the capture took become the program's marks.
  for (size_t i = 0; i <= 255; ++i) session.Module1.ColorUsed[i] = capture->StreamState.ColorUsed[i];
  state.Capture = capture;
  handedOver_ = true;
  window_.LendCapturedCommands(capture);
  window_.CapturedStreamsChanged();

  RefreshPages();
  // Frame 0, or for a capture without frames the empty frame view.
  ShowInFrameView(0);
  if (auto* pop = window_.control<QComboBox>(QStringLiteral("PopDeviceAddress")); pop != nullptr && pop->count() > 0)
    pop->setCurrentIndex(0);
  // The rows stay as they are, but their cells are now read through the handed-over view, so the
  // marks can change.
  RefreshFiltered();
  ShowFull();
}

void CommandLists::RefreshPages() {
  const ZelParserHooks& hooks = window_.Hooks();
  // Pointers spare copying the function objects; a hook that nobody has set is skipped.
  for (const auto* refresh : {&hooks.RefreshPortList, &hooks.RefreshDP0List, &hooks.RefreshSlaveList,
                              &hooks.RefreshSlaveListBox, &hooks.RefreshStreamDef, &hooks.RefreshStatistics}) {
    if (*refresh) (*refresh)();
  }
}

void CommandLists::Restore(const QString& message) {
  // Without a capture in loading_ there is nothing to give back. This makes the call at the end of
  // a successful load do nothing, and likewise a second call after a failure.
  if (!loading_) return;
  loading_.reset();
  ZelParserState& state = window_.State();
  state.iFilteredID = std::move(previous_.iFilteredID);
  state.iSearchResults = std::move(previous_.iSearchResults);
  state.flgFileDecoded = previous_.flgFileDecoded;
  state.iLastUsedFrame = previous_.iLastUsedFrame;
  state.iCWOld = previous_.iCWOld;
  state.iFullFrameIndex = previous_.iFullFrameIndex;
  state.iFullSelected = previous_.iFullSelected;
  // The shown rows were saved apart from both state lists, because the filtered list may have held
  // the hits of a search.
  filtered_->SetFrames(std::move(previous_.shown));
  showsSelection_ = previous_.showsSelection;
  // The capture kept is the one whose rows the filtered list shows again.
  if (state.flgFileDecoded != 0) window_.LendCapturedCommands(state.Capture);
  if (bar_ != nullptr) {
    const QSignalBlocker blocker(bar_);
    // The maximum goes back before the value, which would otherwise be cut down to the limit left
    // by the stopped load.
    bar_->setMaximum(previous_.barMaximum);
    bar_->setValue(static_cast<int>(std::min<int64_t>(state.iFullFrameIndex, previous_.barMaximum)));
  }
  previous_ = {};
  InitFullList();
  ShowFull();
  // If the load ended before its first stage the pages still show the old capture and need no
  // refilling.
  if (pagesCleared_) RefreshPages();
  pagesCleared_ = false;
  if (!message.isEmpty()) Report(message);
}

void CommandLists::LoadEnded(bool killed, const QString& failure) {
  if (closed_) return;
  // A failure is reported even when there is nothing left to restore, for example after the
  // hand-over.
  if (!failure.isEmpty()) {
    HideProgress();
    Restore({});
    Report(QStringLiteral("Error in TaskLoadZel\n") + failure);
    return;
  }
  if (killed) {
    HideProgress();
    // Read before Restore lets go of loading_, since the position is part of the message.
    const int64_t offset = loading_ ? loading_->iZELLoadPosition.load() : 0;
    // Nothing is said when the capture was already handed over or when a newer load replaced this
    // one.
    const bool tell = loading_ != nullptr && !superseding_;
    const std::filesystem::path file = window_.State().TargetZelFile;
    Restore(tell ? QString::fromStdString(LoadStoppedText(file, offset)) : QString());
    return;
  }
  // Ended without a hand-over: no file to read, or a failure already reported.
  Restore({});
}

void CommandLists::HideProgress() {
  for (const char* name : {"ProgressBarImport", "L_ProgressImport", "ProgressBarRefresh"}) {
    if (auto* widget = window_.control<QWidget>(QString::fromUtf8(name))) widget->setVisible(false);
  }
  // Only the value returns to 0; the range stays as the last stage left it, and the progress of
  // searches and exports is scaled to that range.
  if (auto* import = window_.control<QProgressBar>(QStringLiteral("ProgressBarImport"))) {
    import->setValue(0);
    import->repaint();
  }
  if (auto* label = window_.control<QLabel>(QStringLiteral("L_ProgressImport"))) {
    label->setText(QString());
    label->repaint();
  }
}

// The window is the context object of the timer, so a message still waiting when the window is
// destroyed is dropped. The text is copied because the caller's string may be gone by then.
void CommandLists::Report(const QString& text) {
  // Shown once the task's events have been taken in, never from inside their delivery.
  QTimer::singleShot(0, &window_, [window = &window_, text] { window->Dialogs().ShowMessage(window, text); });
}

}  // namespace corvalis
