/*
 * Fills the tree of captured streams and passes a changed check box on. The constructor sets up
 * the list and installs the RefreshPortList hook; calling it runs Refresh, which has the rows
 * built from the window's capture and hands them to FillPortList. Each row carries its stream's
 * three indices in data roles. PortStreamOfRow reads them back when a box changes, and the frame
 * is shown again if StreamCheckChanged returns true.
 */
#include "gui/capture/port_list.h"

#include <QColor>
#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <exception>

#include "gui/shared/user_dialogs.h"

namespace corvalis {
namespace {

constexpr int kSwatchColumn = 0;
constexpr int kEnColumn = 1;
constexpr const char* kPortListError = "Error in RefreshPortList";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Indices are stored as 64-bit numbers but handed on as signed bytes: 127 passes, while 128
// becomes -1 instead of wrapping to -128.
int8_t ByteIndex(qlonglong index) { return index >= 0 && index <= 127 ? static_cast<int8_t>(index) : int8_t{-1}; }

}  // namespace

void FillPortList(QTreeWidget& list, const std::vector<PortListRow>& rows) {
  // Without this, clearing the list and its selection would reach the list's handlers as if the
  // user had acted.
  const QSignalBlocker blocker(list);
  list.clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const PortListRow& row : rows) {
    auto* item = new QTreeWidgetItem(QStringList{QString(), QString(), Q(row.Marker), Q(row.Slv), Q(row.DP),
                                                 Q(row.Number), Q(row.Description)});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
    item->setCheckState(kEnColumn, row.Enabled ? Qt::Checked : Qt::Unchecked);
    // The mask keeps the low 24 bits, and fromRgb makes the colour opaque.
    item->setData(kSwatchColumn, kPortSwatchRole, QColor::fromRgb(row.SlotColor & 0xFFFFFFu));
    item->setData(kSwatchColumn, kPortSlaveRole, static_cast<qlonglong>(row.Slave));
    item->setData(kSwatchColumn, kPortPortRole, static_cast<qlonglong>(row.Port));
    item->setData(kSwatchColumn, kPortStreamRole, static_cast<qlonglong>(row.StreamIndex));
    items.push_back(item);
  }
  list.addTopLevelItems(items);
  list.clearSelection();
  list.setCurrentItem(nullptr);
}

std::optional<PortStreamRef> PortStreamOfRow(const QTreeWidget& list, int row) {
  const QTreeWidgetItem* item = row >= 0 ? list.topLevelItem(row) : nullptr;
  if (item == nullptr) return std::nullopt;
  auto index = [item](int role) {
    const QVariant value = item->data(kSwatchColumn, role);
    return value.isValid() ? ByteIndex(value.toLongLong()) : int8_t{-1};
  };
  return PortStreamRef{index(kPortSlaveRole), index(kPortPortRole), index(kPortStreamRole)};
}

void PortSwatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const QVariant swatch = index.data(kPortSwatchRole);
  if (!swatch.isValid()) return;
  const QRect cell = option.rect;
  // A cell 40 wide and 20 high gives a box of 32 by 14.
  const QRect box(cell.left() + 3, cell.top() + 2, cell.width() - 8, cell.height() - 6);
  if (box.width() > 0 && box.height() > 0) painter->fillRect(box, swatch.value<QColor>());
}

PortList::PortList(ZelParser& window) : QObject(&window), ParserPageController(window) {
  list_ = window.control<QTreeWidget>(QStringLiteral("ListboxDataPort"));
  if (list_ != nullptr) {
    list_->setItemDelegateForColumn(kSwatchColumn, new PortSwatchDelegate(list_));
    // The rows keep the order of the rebuild: a click on a heading sorts nothing.
    list_->setSortingEnabled(false);
    list_->header()->setSectionsClickable(false);
    list_->setRootIsDecorated(false);
    list_->setDragEnabled(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
      // The signal comes for data of other columns too; just the check box matters here.
      if (column != kEnColumn) return;
      ListboxDataPort_CellAction(list_->indexOfTopLevelItem(item), item->checkState(kEnColumn) == Qt::Checked);
    });
  }
  window.Hooks().RefreshPortList = [this] { Refresh(); };
}

void PortList::Refresh() {
  std::vector<PortListRow> rows;
  bool failed = false;
  try {
    // The rows stay empty when there is no capture or the rebuild throws, so the old rows go in
    // both cases, before the message opens.
    if (window_.Capture()) rows = RefreshPortList(*window_.Capture());
  } catch (const std::exception&) {
    failed = true;
  }
  if (list_ != nullptr) FillPortList(*list_, rows);
  if (failed) window_.Dialogs().ShowMessage(&window_, QString::fromLatin1(kPortListError));
}

void PortList::ListboxDataPort_CellAction(int row, bool checked) {
  if (list_ == nullptr) return;
  const std::optional<PortStreamRef> ref = PortStreamOfRow(*list_, row);
  // A row outside the list or a false result stops here, with no redraw.
  if (!ref || !StreamCheckChanged(window_.State(), *ref, checked)) return;
  if (window_.Hooks().ShowFrame) window_.Hooks().ShowFrame(window_.State().iFrameID);
}

}  // namespace corvalis
