/*
 * Fills the two lists from rows computed by core functions and serves the related window hooks.
 * The constructor looks up both list widgets, makes them read-only and registers the hooks; each
 * refresh then computes its rows from the current capture and hands them to FillCaptureList().
 * Formats travel as item data: the fill sets kBottomLineRole, and BottomLineDelegate reads it when
 * painting. LoadManID() stores the manufacturer table in the window state, where the next slave
 * list refresh picks it up, so a changed table shows only after that refresh.
 */
#include "gui/capture/slaves_stats_page.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <filesystem>

#include "core/capture/capture_statistics.h"
#include "core/capture/register_export.h"
#include "core/capture/slave_rows.h"
#include "core/libraries/device_editor_manufacturers.h"
#include "core/model/session.h"
#include "gui/shared/user_dialogs.h"

namespace corvalis {

namespace {

// Draws a cell as usual and, when the cell asks for it, a thin solid line along its bottom.
class BottomLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The base class paints first, since its background would otherwise cover the line.
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(kBottomLineRole).toBool()) return;
    // The view uses the same painter for the following cells, so the pen must not leak into them.
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Text), 1));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }
};

// kDefault ends up as left and vertically centred, the same as kLeft. FillCaptureList() does not
// ask for it and leaves such cells without an alignment of their own.
Qt::Alignment AlignmentOf(CellAlign align) {
  switch (align) {
    case CellAlign::kLeft:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case CellAlign::kRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlign::kDefault:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

void PrepareList(QTreeWidget* list) {
  if (list == nullptr) return;
  // The list is passed as parent because a view does not take ownership of its delegate.
  list->setItemDelegate(new BottomLineDelegate(list));
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setDragEnabled(false);
  list->setSortingEnabled(false);
  list->setContextMenuPolicy(Qt::NoContextMenu);
}

}  // namespace

void FillCaptureList(QTreeWidget* list, const std::vector<ListRow>& rows) {
  if (list == nullptr) return;
  // Painting is off until the rows are in, so the emptied list is not shown in between.
  list->setUpdatesEnabled(false);
  list->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const ListRow& row : rows) {
    auto* item = new QTreeWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
    // Exactly two cells are read from each row, one per column.
    for (int c = 0; c < 2; ++c) {
      const ListCell& cell = row.Cells[static_cast<size_t>(c)];
      item->setText(c, QString::fromStdString(cell.Text));
      if (cell.Bold) {
        // Starts from the list's font, so a bold cell keeps its family and size. It is a copy:
        // changing the list's font later does not reach it until the next fill.
        QFont font = list->font();
        font.setBold(true);
        item->setFont(c, font);
      }
      if (cell.Align != CellAlign::kDefault) item->setTextAlignment(c, AlignmentOf(cell.Align));
      if (cell.BottomLine) item->setData(c, kBottomLineRole, true);
    }
    items.append(item);
  }
  // The list takes ownership of the items here; the next clear() deletes them.
  list->addTopLevelItems(items);
  list->setUpdatesEnabled(true);
}

SlavesStatsPage::SlavesStatsPage(ZelParser& window) : ParserPageController(window) {
  slaves_ = window.control<QTreeWidget>(QStringLiteral("ListboxSlaves"));
  stats_ = window.control<QTreeWidget>(QStringLiteral("ListboxStats"));
  PrepareList(slaves_);
  PrepareList(stats_);
  ZelParserHooks& hooks = window.Hooks();
  // The hooks hold a plain pointer to this page, so none may be called after the page is gone.
  hooks.RefreshSlaveListBox = [this] { RefreshSlaveListBox(); };
  hooks.RefreshStatistics = [this] { RefreshStatistics(); };
  hooks.LoadManID = [this] { LoadManID(); };
  hooks.ExportRegisterList = [this] { ExportRegisterList(); };
}

void SlavesStatsPage::RefreshSlaveListBox() {
  ZelParserState& state = window_.State();
  const ManufacturerTable table{state.ManufacturerID, state.ManufacturerName};
  std::vector<ListRow> rows;
  // The qualifier is needed: inside the class the plain name would find this method, not the
  // function that builds the rows.
  const bool complete = corvalis::RefreshSlaveListBox(*window_.Capture(), table, rows);
  // The rows are shown even when the call reports a problem, so the user sees what was gathered
  // before the message appears.
  FillCaptureList(slaves_, rows);
  if (!complete) window_.Dialogs().ShowMessage(&window_, QStringLiteral("Error in RefreshSlaveListBox"));
}

void SlavesStatsPage::RefreshStatistics() {
  std::vector<ListRow> rows;
  const bool complete = corvalis::RefreshStatistics(*window_.Capture(), rows);
  FillCaptureList(stats_, rows);
  if (!complete) window_.Dialogs().ShowMessage(&window_, QStringLiteral("Error in RefreshStatistics"));
}

void SlavesStatsPage::LoadManID() {
  ManufacturerTable table;
  Module1Module& module1 = window_.GetSession().Module1;
  // Works on an empty local table; the state's two lists are then replaced together rather than
  // added to.
  corvalis::LoadManID(table, module1.ManID());
  ZelParserState& state = window_.State();
  state.ManufacturerID = std::move(table.ManufacturerID);
  state.ManufacturerName = std::move(table.ManufacturerName);
}

void SlavesStatsPage::ExportRegisterList() {
  const QString chosen = window_.Dialogs().GetSaveFileName(&window_, QStringLiteral("Register List"),
                                                           QStringLiteral("csv;txt"), QStringLiteral("RegisterList.csv"));
  // An empty name means the dialog was cancelled: nothing is written and no message appears.
  if (chosen.isEmpty()) return;
  const FileResult result =
      FileSaveRegisters(std::filesystem::path(chosen.toStdString()), *window_.Capture(), window_.State().iRegSlaveID);
  if (CaptureExportCode(result) < 0) {
    window_.Dialogs().ShowMessage(
        &window_, QStringLiteral("The file is unavailble for write transactions.  Check if it is not Read-Only or "
                                 "locked by another application."));
  }
}

}  // namespace corvalis
