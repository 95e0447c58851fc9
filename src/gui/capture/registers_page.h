// The "Registers" page of the capture parser window: the slave selector PopDeviceAddress, the
// end-frame field T_RegEnd, the register list ListboxRegister (a table model over the slave's
// captured registers, each row formatted when it is shown, behind a proxy that sorts "#" and
// "Address" by their text only), the access-history popup of a value cell with its jumps, and the
// mismatch browser PopRegisterMismatch / ScrollBarRegError / L_RegError.
#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/capture/register_mismatch.h"
#include "core/capture/register_rows.h"
#include "core/capture/zel_capture.h"
#include "gui/capture/parser_window.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QScrollBar;
class QTableView;

namespace corvalis {

// The register list: one row per register of the slave the window selects, in CapturedRegisters
// order. Rows are counted when the list is refreshed; each cell's text is made when asked for.
class RegisterListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // `slave`: the device whose registers are listed, looked up anew on every call (nullptr: none).
  explicit RegisterListModel(std::function<const Device*()> slave, QObject* parent = nullptr);

  // Lists the first `rows` registers of the slave with their values as of `endFrame` (the rows are
  // rebuilt; texts are made when shown). The end frame is kept: one typed but not confirmed does
  // not change the list.
  void Refresh(int rows, uint32_t endFrame);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                     int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Drops the last rows (a row names its register by its index, so only a tail can go): the load
  // empties the list this way when it begins.
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

 private:
  std::function<const Device*()> slave_;
  int rows_ = 0;
  uint32_t endFrame_ = 0;
  QStringList headings_;
};

// Sorts the register list by the text of "#" or "Address"; a sort asked for any other column
// leaves the rows as they are.
class RegisterSortProxy : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
};

// The access history of one register: the count row, the separator row, then one row per access
// in recording order, each text made when it is shown.
class RegisterHistoryModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The history of register `reg` of `slave` (both looked up anew on every call through `capture`).
  RegisterHistoryModel(std::function<const ZelCapture*()> capture, int64_t slave, size_t reg,
                       RegisterHistory history, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const ZELRegister* Register() const;

  std::function<const ZelCapture*()> capture_;
  int64_t slave_;
  size_t reg_;
  RegisterHistory history_;
  int rows_ = 0;
};

class RegistersPage : public ParserPageController {
 public:
  explicit RegistersPage(ZelParser& window);
  ~RegistersPage() override;

  // Hooks: RefreshRegisterList, RefreshSlaveList.
  void RefreshRegisterList();
  // The selector refilled after a load. The first slave is chosen; with none, nothing of the
  // capture before stays: no slave, an empty end frame and list, the mismatch browser as the window
  // opens it.
  void RefreshSlaveList();

  void PopDeviceAddress_Change(int entry);
  void T_RegEnd_TextChange(const QString& text);
  void T_RegEnd_Return();
  void PopRegisterMismatch_Change(int mode);
  void ScrollBarRegError_ValueChanged(int value);

  // Opens the history popup of the cell at `index` of the list view (proxy index); nothing for the
  // "#" and "Address" columns or a position on no row.
  void OpenHistory(const QModelIndex& index, const QPoint& globalPos);
  // The jump of history row `row` of the open popup; closes the popup.
  void ChooseHistoryRow(int row);

 private:
  ZelCapture& Capture() { return *window_.Capture(); }
  void SelectRegisterRow(uint32_t reg);
  void ShowMismatchBrowser(const MismatchBrowser& browser);
  void JumpToFrame(uint32_t frame);
  void CloseHistory();

  QComboBox* slaves_ = nullptr;
  QLineEdit* endFrame_ = nullptr;
  QTableView* list_ = nullptr;
  QComboBox* mismatch_ = nullptr;
  QScrollBar* mismatchBar_ = nullptr;
  QLabel* mismatchLabel_ = nullptr;
  RegisterListModel* model_ = nullptr;
  RegisterSortProxy* proxy_ = nullptr;
  // The capture and slave index the list shows, as of its last refresh.
  std::shared_ptr<std::shared_ptr<ZelCapture>> listedCapture_ = std::make_shared<std::shared_ptr<ZelCapture>>();
  std::shared_ptr<int64_t> listedSlave_ = std::make_shared<int64_t>(-1);
  QPointer<QFrame> historyPopup_;
  QListView* historyList_ = nullptr;
  RegisterHistoryModel* historyModel_ = nullptr;
};

}  // namespace corvalis
