// The rows of the Register Configuration List as a table model: four text columns "Command",
// "Reg Address", "Reg Data" and "Slv Addr" over the core row vector that the model owns. The rows
// are only ever appended (by an import) or read (by the conversion).
#pragma once

#include <QAbstractTableModel>

#include "core/files/register_config_rows.h"

namespace corvalis {

class RegisterConfigListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumns = 4;

  explicit RegisterConfigListModel(QObject* parent = nullptr);

  const RegisterConfigRows& Rows() const { return rows_; }
  // Appends `rows` behind the rows held.
  void Append(const RegisterConfigRows& rows);
  // Deletes every row.
  void Clear();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  RegisterConfigRows rows_;
};

}  // namespace corvalis
