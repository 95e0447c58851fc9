// The list of captured ports and streams on the "Data Streams" page, ListboxDataPort: one row per
// captured stream, built from the core's port-list rows (core/capture/port_list_rows.h), with the
// stream's colour swatch in column 0 and its "En" check box in column 1. The list's other
// handlers (click, keys, context menu) are the data-stream page's.
//
// A row names its stream by indices kept in data roles of its column 0 (device in
// CapturedDevices, port in the device's Ports, stream in the port's Streams): PortStreamOfRow.
#pragma once

#include <QObject>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

#include "core/capture/port_list_rows.h"
#include "gui/capture/parser_window.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

// Data roles of column 0 of a row: the swatch colour (a QColor) and the stream's three indices.
inline constexpr int kPortSwatchRole = Qt::UserRole + 1;
inline constexpr int kPortSlaveRole = Qt::UserRole + 2;
inline constexpr int kPortPortRole = Qt::UserRole + 3;
inline constexpr int kPortStreamRole = Qt::UserRole + 4;

// The rows of the list replaced by `rows`, none selected; the list's signals are blocked meanwhile.
void FillPortList(QTreeWidget& list, const std::vector<PortListRow>& rows);

// The stream a row of the list names (each index -1 when it does not fit a signed byte);
// nullopt outside the rows.
std::optional<PortStreamRef> PortStreamOfRow(const QTreeWidget& list, int row);

// Paints the swatch of column 0: the stream's colour in the cell less 3 pixels left, 2 above,
// 5 right and 4 below. A row without a colour gets none.
class PortSwatchDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class PortList : public QObject, public ParserPageController {
  Q_OBJECT

 public:
  explicit PortList(ZelParser& window);

  // RefreshPortList: the rows rebuilt from the capture, none selected; "Error in RefreshPortList"
  // when the rebuild fails.
  void Refresh();
  // The "En" box of `row` changed (the list calls it for a change made by the user).
  void ListboxDataPort_CellAction(int row, bool checked);

 private:
  QTreeWidget* list_ = nullptr;
};

}  // namespace corvalis
