/*
 * Presents a vector of register rows as a flat, read-only table for Qt views. Append and Clear
 * wrap their changes in the begin and end calls by which attached views stay in step, and data()
 * picks the text of a column through Cell. Cell and kHeadings must keep the same column order.
 */
#include "gui/registers/register_list_model.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace corvalis {

namespace {

const char* const kHeadings[RegisterConfigListModel::kColumns] = {"Command", "Reg Address", "Reg Data", "Slv Addr"};

// The default branch serves column 3; data() has checked the range before it calls.
const std::string& Cell(const RegisterConfigRow& row, int column) {
  switch (column) {
    case 0:
      return row.Command;
    case 1:
      return row.RegAddress;
    case 2:
      return row.RegData;
    default:
      return row.SlvAddr;
  }
}

}  // namespace

RegisterConfigListModel::RegisterConfigListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RegisterConfigListModel::Append(const RegisterConfigRows& rows) {
  // A view counts its rows in int: rows beyond that are not taken.
  constexpr size_t kMostRows = static_cast<size_t>(std::numeric_limits<int>::max());
  // The inner minimum keeps the unsigned subtraction from wrapping below zero.
  const size_t room = kMostRows - std::min(kMostRows, rows_.size());
  const size_t count = std::min(room, rows.size());
  // An empty insertion must stop here, as its last row would lie before its first.
  if (count == 0) return;
  const int first = static_cast<int>(rows_.size());
  // Both ends are inclusive: with 3 rows held and 2 to add, the new rows are 3 to 4.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(count) - 1);
  rows_.insert(rows_.end(), rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count));
  endInsertRows();
}

void RegisterConfigListModel::Clear() {
  // An empty model skips the reset, which would make views drop their selection for nothing.
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int RegisterConfigListModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent reports none.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RegisterConfigListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant RegisterConfigListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() < 0 ||
      static_cast<size_t>(index.row()) >= rows_.size() || index.column() < 0 || index.column() >= kColumns)
    return {};
  return QString::fromStdString(Cell(rows_[static_cast<size_t>(index.row())], index.column()));
}

QVariant RegisterConfigListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
    return {};
  return QString::fromUtf8(kHeadings[section]);
}

Qt::ItemFlags RegisterConfigListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace corvalis
