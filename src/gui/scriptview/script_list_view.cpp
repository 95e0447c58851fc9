/*
 * Maps a flat table onto a script whose entries open in place, then draws and steers that table.
 * PlaceOf turns a row into an entry and child index by walking the sorted open entries, and RowOf
 * goes the other way, so the cost grows with the open entries and not with the script. Clicks and
 * keys end in SetOpen, which announces row changes to Qt; painting then asks data for texts and
 * colours. SetScriptModel has to supply the model first, since the delegate and the input handlers
 * fall back to plain table behaviour while the view's pointer is null.
 */
#include "gui/scriptview/script_list_view.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "core/events/event_list_colours.h"
#include "core/generation/script_build.h"
#include "core/generation/script_listing.h"
#include "core/model/event_records.h"
#include "gui/shared/colours.h"

namespace corvalis {

namespace {

// Data draws with this font and the view measures row height and number width with it, so a new
// size set here reaches all of them.
QFont CellFont(bool bold) {
  QFont font = QApplication::font();
  font.setPixelSize(13);
  font.setBold(bold);
  return font;
}

// Rows kept formatted: a few screens' worth.
constexpr int kCachedRows = 2048;

// The number column: the arrow of an entry row in its left part, the number after it.
class NumberDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The delegate's parent has to be the view, because the model is reached through it.
    auto* view = qobject_cast<const ScriptListView*>(parent());
    const ScriptListModel* model = view ? view->ScriptModel() : nullptr;
    if (model == nullptr) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    // The whole cell's background (or selection) first, then the arrow, then the number.
    QStyleOptionViewItem back = cell;
    // Without its text this pass leaves room for the arrow; a focus frame, if there is one, comes
    // with the last pass around the number.
    back.text.clear();
    back.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &back, painter, cell.widget);
    const ScriptListModel::Place place = model->PlaceOf(index.row());
    if (place.child < 0) {
      QStyleOption arrow;
      arrow.rect = QRect(cell.rect.left(), cell.rect.top(), ScriptListView::kArrowWidth, cell.rect.height());
      arrow.palette = cell.palette;
      // State_Children is set for every entry, since its rows are only worked out when SetOpen
      // reads the record.
      arrow.state = QStyle::State_Item | QStyle::State_Children | QStyle::State_Enabled;
      if (model->IsOpen(place.entry)) arrow.state |= QStyle::State_Open;
      style->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, cell.widget);
    }
    QStyleOptionViewItem text = cell;
    text.rect.setLeft(cell.rect.left() + ScriptListView::kArrowWidth);
    text.backgroundBrush = Qt::NoBrush;
    style->drawControl(QStyle::CE_ItemViewItem, &text, painter, cell.widget);
  }
};

}  // namespace

// ---- Model ----

ScriptListModel::ScriptListModel(std::shared_ptr<const ScriptBuild> build, QObject* parent)
    : QAbstractTableModel(parent), build_(std::move(build)), rows_(kCachedRows) {}

// Without a build the count is 0, so the range check in SetOpen turns every entry away before
// build_ is read.
int64_t ScriptListModel::EntryCount() const {
  return build_ ? static_cast<int64_t>(build_->script.size()) : 0;
}

// A flat table has no rows below a valid parent. Ten entries with one opened to 3 children give 13
// rows; Qt counts rows in int, hence the upper bound.
int ScriptListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  int64_t rows = EntryCount();
  for (const OpenEntry& open : open_) rows += static_cast<int64_t>(open.children.size());
  return static_cast<int>(std::min<int64_t>(rows, INT32_MAX));
}

int ScriptListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 4;
}

// Needs open_ sorted by entry. With entry 2 open and holding 3 children, row 2 is the entry
// itself, rows 3 to 5 are its children 0 to 2, and row 6 becomes 6 - 3 = entry 3. The row is not
// checked here: one past the end yields an entry beyond EntryCount, which data rejects.
ScriptListModel::Place ScriptListModel::PlaceOf(int row) const {
  int64_t before = 0;  // child rows above the entry looked at
  for (const OpenEntry& open : open_) {
    const int64_t entryRow = open.entry + before;
    // Later open entries lie further down still, so the child rows counted so far are final.
    if (row <= entryRow) break;
    const auto children = static_cast<int64_t>(open.children.size());
    if (row <= entryRow + children) return Place{open.entry, row - entryRow - 1};
    before += children;
  }
  return Place{row - before, -1};
}

// Inverse of PlaceOf for entry rows. Only children of earlier entries count, so with entry 2 open
// on 3 children, entry 2 stays at row 2 and entry 3 lies at row 6.
int ScriptListModel::RowOf(int64_t entry) const {
  int64_t row = entry;
  for (const OpenEntry& open : open_) {
    if (open.entry >= entry) break;
    row += static_cast<int64_t>(open.children.size());
  }
  return static_cast<int>(std::min<int64_t>(row, INT32_MAX));
}

// The binary search relies on the order of open_; the iterator holds only until SetOpen next
// changes that vector.
std::vector<ScriptListModel::OpenEntry>::const_iterator ScriptListModel::FindOpen(int64_t entry) const {
  const auto at = std::lower_bound(open_.begin(), open_.end(), entry,
                                   [](const OpenEntry& open, int64_t e) { return open.entry < e; });
  return at != open_.end() && at->entry == entry ? at : open_.end();
}

bool ScriptListModel::IsOpen(int64_t entry) const {
  return FindOpen(entry) != open_.end();
}

// Asking for the state an entry already has does nothing. The entry's own row depends on earlier
// entries alone, so the row taken before the change is still right after it.
void ScriptListModel::SetOpen(int64_t entry, bool open) {
  if (entry < 0 || entry >= EntryCount() || IsOpen(entry) == open) return;
  const int row = RowOf(entry);
  if (!open) {
    const auto at = FindOpen(entry);
    const auto children = static_cast<int>(at->children.size());
    // Qt wants the range, both ends included, before the data changes and the end call after it.
    // Closing an entry at row 2 with 3 children removes rows 3 to 5; with no children the range
    // would be empty, so nothing is announced.
    if (children > 0) beginRemoveRows(QModelIndex(), row + 1, row + children);
    open_.erase(open_.begin() + (at - open_.begin()));
    if (children > 0) endRemoveRows();
    // The arrow in the number cell has turned, and no row signal covers that cell.
    const QModelIndex number = index(row, 0);
    emit dataChanged(number, number);
    return;
  }
  // The entry's parameters, then its frames, from the record the entry shows.
  OpenEntry opened;
  opened.entry = entry;
  // An entry without a record still opens, with no rows below it.
  if (const Script::Record record = build_->script[static_cast<size_t>(entry)]) {
    const MsgEvent& e = *record;
    // The record's count and the length of its name array are separate values, so the smaller one
    // bounds the loop: a count of 5 with 3 names gives 3 rows.
    const auto parameters = std::min<int64_t>(e.ParameterCount, static_cast<int64_t>(e.ParameterName.size()));
    for (int64_t l = 0; l < parameters; ++l) {
      opened.children.push_back({QString::fromStdString(e.ParameterName[static_cast<size_t>(l)]),
                                 QString::fromStdString(e.ParameterValue[static_cast<size_t>(l)]), false});
    }
    const auto frames = std::min<int64_t>(e.FrameCount, static_cast<int64_t>(e.Frames.size()));
    for (int64_t h = 0; h < frames; ++h) {
      // A null frame keeps an empty row, so later frames hold their positions.
      const std::shared_ptr<Frame>& frame = e.Frames[static_cast<size_t>(h)];
      opened.children.push_back({frame ? QString::fromStdString(frame->Name) : QString(),
                                 frame ? QString::fromStdString(frame->Summary()) : QString(), true});
    }
  }
  // Inserting at this position keeps open_ sorted, which PlaceOf, RowOf and FindOpen depend on.
  const auto at = std::lower_bound(open_.begin(), open_.end(), entry,
                                   [](const OpenEntry& o, int64_t e) { return o.entry < e; });
  const auto children = static_cast<int>(opened.children.size());
  if (children > 0) beginInsertRows(QModelIndex(), row + 1, row + children);
  open_.insert(at, std::move(opened));
  if (children > 0) endInsertRows();
  const QModelIndex number = index(row, 0);
  emit dataChanged(number, number);
}

// Needs a build and an entry in range, both checked by data. The cache owns the row and may delete
// it at a later insert, so callers copy the strings at once and do not keep the reference.
const ScriptListModel::EntryRow& ScriptListModel::RowTexts(int64_t entry) const {
  if (EntryRow* cached = rows_.object(entry)) return *cached;
  auto* row = new EntryRow;
  if (const Script::Record record = build_->script[static_cast<size_t>(entry)]) {
    row->name = QString::fromStdString(record->Name);
    row->summary = QString::fromStdString(record->Summary());
  }
  // Each row has the default cost of 1, so the cache limit is a number of rows and the new row
  // always fits.
  rows_.insert(entry, row);
  return *row;
}

QVariant ScriptListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || build_ == nullptr) return QVariant();
  const Place place = PlaceOf(index.row());
  if (place.entry < 0 || place.entry >= EntryCount()) return QVariant();
  const int column = index.column();
  QString name;
  QString value;
  bool bold = true;
  if (place.child < 0) {
    const EntryRow& row = RowTexts(place.entry);
    name = row.name;
    value = row.summary;
  } else {
    const auto open = FindOpen(place.entry);
    if (open == open_.end() || place.child >= static_cast<int64_t>(open->children.size())) return QVariant();
    const ChildRow& child = open->children[static_cast<size_t>(place.child)];
    name = child.name;
    value = child.value;
    bold = child.bold;
  }
  switch (role) {
    case Qt::DisplayRole:
      if (column == 0) return place.child < 0 ? QString::number(place.entry) : QString();
      if (column == 2) return name;
      if (column == 3) return value;
      return QString();
    case Qt::BackgroundRole:
      return QBrush(ColourOf(ScriptRowBackground(name.toStdString())));
    case Qt::ForegroundRole: {
      // Index columns in black, white on the dark loop rows where black does not read; the name's
      // own colour in the name and summary columns.
      const std::string text = name.toStdString();
      if (column < 2) return QBrush(ColourOf(ReadableOn(list_colour::kBlack, ScriptRowBackground(text))));
      return QBrush(ColourOf(ScriptRowTextColour(text)));
    }
    case Qt::FontRole:
      return CellFont(column == 2 && bold);
    default:
      return QVariant();
  }
}

// ---- View ----

ScriptListView::ScriptListView(QWidget* parent) : QTableView(parent) {
  setShowGrid(false);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setDragEnabled(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The view is passed as parent both to own the delegate and to let its paint find the model.
  setItemDelegateForColumn(0, new NumberDelegate(this));
  // Every row as high as the 13-pixel text needs: the view then places rows by arithmetic.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(QFontMetrics(CellFont(true)).height() + 4);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

// The model must not be null, as its entry count is read for the column width.
void ScriptListView::SetScriptModel(ScriptListModel* model) {
  model_ = model;
  setModel(model);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Column 3 can be given its own mode only now, because the header has no sections until a model
  // is set.
  horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  // The number of the last entry is read whole.
  const int64_t last = std::max<int64_t>(0, model->EntryCount() - 1);
  const QFontMetrics metrics(CellFont(false));
  // A number 50 pixels wide gives 20 + 50 + 12 = 82; one of 24 pixels gives 56 and is raised to
  // 64. An empty script is measured as 0.
  const int numberWidth = kArrowWidth + metrics.horizontalAdvance(QString::number(last)) + 12;
  setColumnWidth(0, std::max(64, numberWidth));
  setColumnWidth(1, 36);
  setColumnWidth(2, 218);
}

void ScriptListView::ToggleRow(int row) {
  if (model_ == nullptr || row < 0 || row >= model_->rowCount()) return;
  const ScriptListModel::Place place = model_->PlaceOf(row);
  const bool open = !model_->IsOpen(place.entry);
  model_->SetOpen(place.entry, open);
  if (!open && place.child >= 0) {
    // The child row went with its entry: the entry's row is the current one.
    const int at = model_->RowOf(place.entry);
    setCurrentIndex(model_->index(at, 0));
  }
}

// Only a left press on an entry's arrow toggles; with the column at 0, x = 12 does and x = 25
// merely selects.
void ScriptListView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  if (model_ != nullptr && at.isValid() && at.column() == 0 && event->button() == Qt::LeftButton &&
      event->position().x() - columnViewportPosition(0) < kArrowWidth && model_->PlaceOf(at.row()).child < 0) {
    ToggleRow(at.row());
    // Children come and go below the entry, so its row number still holds after the toggle.
    selectRow(at.row());
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

// Qt delivers the second of two quick presses as a double click, so two fast clicks on the arrow
// toggle twice.
void ScriptListView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  if (model_ != nullptr && at.isValid() && event->button() == Qt::LeftButton &&
      model_->PlaceOf(at.row()).child < 0) {
    ToggleRow(at.row());
    event->accept();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void ScriptListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (model_ != nullptr && current.isValid()) {
    const ScriptListModel::Place place = model_->PlaceOf(current.row());
    const int key = event->key();
    if ((key == Qt::Key_Right || key == Qt::Key_Plus) && place.child < 0 && !model_->IsOpen(place.entry)) {
      model_->SetOpen(place.entry, true);
      event->accept();
      return;
    }
    // The question goes to the entry, so Left also closes it from one of its child rows. On a
    // closed entry the key passes to the table.
    if ((key == Qt::Key_Left || key == Qt::Key_Minus) && model_->IsOpen(place.entry)) {
      model_->SetOpen(place.entry, false);
      // The current row may have been a child that is now gone, so the row is worked out again
      // from the entry.
      selectRow(model_->RowOf(place.entry));
      event->accept();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

}  // namespace corvalis
