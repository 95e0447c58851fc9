/*
 * Lists the registers of one captured slave with values taken for an end frame, and opens the
 * access history of a cell. RefreshSlaveList fills the selector and picks its first entry,
 * PopDeviceAddress_Change switches the slave, and RefreshRegisterList notes capture and slave in
 * listedCapture_ and listedSlave_ before it resets the model. The models look registers up at each
 * call instead of copying them, so the noted capture and slave decide what is shown. A source row
 * is the register's index; the sort proxy sits between it and the view, so rows must be mapped
 * when crossing over.
 */
#include "gui/capture/registers_page.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/capture/command_lookup.h"
#include "core/capture/register_history.h"
#include "core/capture/register_mismatch.h"
#include "core/capture/register_selection.h"
#include "core/model/text.h"
#include "gui/layout/control_table.h"
#include "gui/shared/user_dialogs.h"
#include "gui/capture/popup_placement.h"

namespace corvalis {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Whether register `reg` can be listed: a record whose frame lists are not shorter than their
// value lists.
bool ListableRegister(const std::shared_ptr<ZELRegister>& reg) {
  if (!reg) return false;
  // The cast relies on the four histories being numbered 0 to 3.
  for (int h = 0; h < 4; ++h) {
    const auto history = static_cast<RegisterHistory>(h);
    if (HistoryFrames(*reg, history).size() < HistoryValues(*reg, history).size()) return false;
  }
  return true;
}

}  // namespace

// ---- RegisterListModel ---------------------------------------------------------------------------

RegisterListModel::RegisterListModel(std::function<const Device*()> slave, QObject* parent)
    : QAbstractTableModel(parent), slave_(std::move(slave)), headings_(RegisterHeadings()) {}

void RegisterListModel::Refresh(int rows, uint32_t endFrame) {
  // The reset makes the proxy and the view drop all they know of the old rows. The end frame is
  // kept as a copy, so the cells stay with the one of this refresh until the next.
  beginResetModel();
  rows_ = rows;
  endFrame_ = endFrame;
  endResetModel();
}

int RegisterListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RegisterListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kRegisterColumnCount;
}

QVariant RegisterListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) return {};
  const Device* device = slave_();
  const auto row = static_cast<size_t>(index.row());
  // The device is looked up anew for each cell, so its register list is checked again here: it may
  // be shorter than the row count taken at the refresh.
  if (device == nullptr || row >= device->CapturedRegisters.size()) return {};
  const std::shared_ptr<ZELRegister>& reg = device->CapturedRegisters[row];
  if (!reg) return {};
  // Each cell makes only its own text: a sort by "#" or "Address" reads no history.
  try {
    if (index.column() == kRegisterIndexColumn) return Q(RegisterIndexText(row));
    if (index.column() == kRegisterAddressColumn) return Q(RegisterAddressText(reg->Address));
    if (const auto history = HistoryOfColumn(index.column()))
      return Q(RegisterValueText(EndFrameValue(*reg, *history, endFrame_)));
  } catch (const std::out_of_range&) {
  }
  return {};
}

QVariant RegisterListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headings_.size())
    return {};
  return headings_[section];
}

bool RegisterListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
      section >= headings_.size())
    return false;
  headings_[section] = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

Qt::ItemFlags RegisterListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

bool RegisterListModel::removeRows(int row, int count, const QModelIndex& parent) {
  // Rows can go from the end alone, because a row number is also the register's index. Of 10 rows,
  // 3 from row 7 are accepted, while 2 from row 5 are refused. The device's registers are not
  // touched.
  if (parent.isValid() || row < 0 || count < 1 || row + count != rows_) return false;
  beginRemoveRows(parent, row, row + count - 1);
  rows_ = row;
  endRemoveRows();
  return true;
}

// ---- RegisterSortProxy ---------------------------------------------------------------------------

void RegisterSortProxy::sort(int column, Qt::SortOrder order) {
  // A true result means the order stays as it is. Column -1 skips the question and goes to the
  // base class, which restores the source order.
  if (column >= 0 && ListboxRegister_SortColumn(column)) return;
  QSortFilterProxyModel::sort(column, order);
}

// ---- RegisterHistoryModel ------------------------------------------------------------------------

RegisterHistoryModel::RegisterHistoryModel(std::function<const ZelCapture*()> capture, int64_t slave, size_t reg,
                                           RegisterHistory history, QObject* parent)
    : QAbstractListModel(parent), capture_(std::move(capture)), slave_(slave), reg_(reg), history_(history) {
  const ZELRegister* r = Register();
  const size_t accesses = r == nullptr ? 0 : HistoryAccessCount(*r, history_);
  // A list view counts rows in int: a history longer than that lists its first ones.
  const size_t limit = static_cast<size_t>(std::numeric_limits<int>::max()) - kHistoryFirstAccessRow;
  rows_ = static_cast<int>(kHistoryFirstAccessRow + std::min(accesses, limit));
}

// Found again at each call instead of kept as a pointer; null when the capture, the device or the
// register is not there, which the callers must handle.
const ZELRegister* RegisterHistoryModel::Register() const {
  const ZelCapture* capture = capture_();
  const Device* device = capture == nullptr ? nullptr : CapturedDeviceAt(*capture, slave_);
  if (device == nullptr || reg_ >= device->CapturedRegisters.size()) return nullptr;
  return device->CapturedRegisters[reg_].get();
}

int RegisterHistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant RegisterHistoryModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_ || index.column() != 0) return {};
  const auto row = static_cast<size_t>(index.row());
  const ZELRegister* reg = Register();
  if (row == kHistorySeparatorRow) return QStringLiteral("-");
  // The row count is fixed at construction, so a register that cannot be found still has rows to
  // fill: the count row then tells of 0 accesses and the access rows are empty.
  if (reg == nullptr) return row == kHistoryCountRow ? Q(HistoryCountText(0)) : QVariant();
  if (row == kHistoryCountRow) return Q(HistoryCountText(HistoryAccessCount(*reg, history_)));
  try {
    // Accesses are counted from 0, so the rows above the first one are subtracted.
    return Q(HistoryItemText(*reg, history_, row - kHistoryFirstAccessRow, capture_()->Frames));
  } catch (const std::out_of_range&) {
    return {};
  }
}

Qt::ItemFlags RegisterHistoryModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Neither enabled nor selectable, so the separator cannot be picked like an access.
  if (static_cast<size_t>(index.row()) == kHistorySeparatorRow) return Qt::ItemNeverHasChildren;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---- RegistersPage -------------------------------------------------------------------------------

RegistersPage::RegistersPage(ZelParser& window) : ParserPageController(window) {
  slaves_ = window.control<QComboBox>(QStringLiteral("PopDeviceAddress"));
  endFrame_ = window.control<QLineEdit>(QStringLiteral("T_RegEnd"));
  list_ = window.control<QTableView>(QStringLiteral("ListboxRegister"));
  mismatch_ = window.control<QComboBox>(QStringLiteral("PopRegisterMismatch"));
  mismatchBar_ = window.control<QScrollBar>(QStringLiteral("ScrollBarRegError"));
  mismatchLabel_ = window.control<QLabel>(QStringLiteral("L_RegError"));

  if (list_ != nullptr) {
    // The rows are those of the slave as of the last refresh, whatever capture the window holds
    // meanwhile: a load that has begun builds its own capture beside the one listed.
    auto listed = listedCapture_;
    // The lambda copies the two pointers, not what they point to, so a later assignment through
    // listedCapture_ or listedSlave_ reaches the model without a new one being built.
    auto slave = listedSlave_;
    model_ = new RegisterListModel(
        [listed, slave]() -> const Device* { return *listed ? CapturedDeviceAt(**listed, *slave) : nullptr; }, list_);
    proxy_ = new RegisterSortProxy(list_);
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(Qt::DisplayRole);
    proxy_->setSortCaseSensitivity(Qt::CaseSensitive);
    // The proxy sorts when sort() is called and does not reorder rows by itself when the source
    // changes.
    proxy_->setDynamicSortFilter(false);
    list_->setModel(proxy_);
    ApplyColumnWidths(list_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One fixed row height: the view lays out a long list without measuring its rows.
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
    list_->setDragEnabled(false);
    QHeaderView* header = list_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    // Sorting is driven by hand from the heading click, not by the view's own sorting, so that
    // ListboxRegister_SortColumn can turn a column down and the indicator can be put back.
    QObject::connect(header, &QHeaderView::sectionClicked, list_, [this, header](int column) {
      if (ListboxRegister_SortColumn(column)) {
        // The indicator stays where the last sort put it.
        const QSignalBlocker block(header);
        header->setSortIndicator(proxy_->sortColumn(), proxy_->sortOrder());
        return;
      }
      // A first click on a column sorts it ascending, a second descending, a third ascending
      // again; another column starts ascending.
      const Qt::SortOrder order = proxy_->sortColumn() == column && proxy_->sortOrder() == Qt::AscendingOrder
                                      ? Qt::DescendingOrder
                                      : Qt::AscendingOrder;
      proxy_->sort(column, order);
      header->setSortIndicatorShown(true);
      const QSignalBlocker block(header);
      header->setSortIndicator(column, order);
    });
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list_, &QWidget::customContextMenuRequested, list_, [this](const QPoint& pos) {
      // An item view reports this position in its viewport's coordinates, so both the cell and the
      // global point are taken from the viewport.
      OpenHistory(list_->indexAt(pos), list_->viewport()->mapToGlobal(pos));
    });
  }
  if (slaves_ != nullptr) {
    // The combo box raises activated for a choice by the user, not for setCurrentIndex, so code
    // that changes the entry must call the handler itself.
    QObject::connect(slaves_, &QComboBox::activated, slaves_, [this](int entry) { PopDeviceAddress_Change(entry); });
  }
  if (endFrame_ != nullptr) {
    // Unlike textEdited, textChanged also comes when the program sets the text;
    // PopDeviceAddress_Change and T_RegEnd_Return pass through this handler that way.
    QObject::connect(endFrame_, &QLineEdit::textChanged, endFrame_,
                     [this](const QString& text) { T_RegEnd_TextChange(text); });
    QObject::connect(endFrame_, &QLineEdit::returnPressed, endFrame_, [this] { T_RegEnd_Return(); });
  }
  if (mismatch_ != nullptr) {
    QObject::connect(mismatch_, &QComboBox::activated, mismatch_, [this](int mode) { PopRegisterMismatch_Change(mode); });
  }
  if (mismatchBar_ != nullptr) {
    QObject::connect(mismatchBar_, &QScrollBar::valueChanged, mismatchBar_,
                     [this](int value) { ScrollBarRegError_ValueChanged(value); });
  }

  ZelParserHooks& hooks = window.Hooks();
  hooks.RefreshRegisterList = [this] { RefreshRegisterList(); };
  hooks.RefreshSlaveList = [this] { RefreshSlaveList(); };
}

// The popup belongs to the list, not to this page, and its handlers call back into the page, so it
// must be closed first.
RegistersPage::~RegistersPage() { CloseHistory(); }

void RegistersPage::RefreshRegisterList() {
  if (model_ == nullptr) return;
  *listedCapture_ = window_.Capture();
  *listedSlave_ = window_.State().iRegSlaveID;
  const Device* device = CapturedDeviceAt(*window_.Capture(), window_.State().iRegSlaveID);
  // The rows come back in register order, whatever the list was sorted by.
  proxy_->sort(-1);
  list_->horizontalHeader()->setSortIndicatorShown(false);
  bool complete = device != nullptr;
  int rows = 0;
  if (device != nullptr) {
    for (const std::shared_ptr<ZELRegister>& reg : device->CapturedRegisters) {
      // Listing ends at the first register that fails, since skipping it would break the match of
      // row and index. If register 4 of 10 fails, rows 0 to 3 are shown and the message follows.
      if (!ListableRegister(reg)) {
        complete = false;
        break;
      }
      ++rows;
    }
  }
  // The model is reset before the message opens, so the list already shows the new state behind
  // it. With no such device it has no rows.
  model_->Refresh(rows, device != nullptr ? device->iRegEndFrame : 0);
  if (!complete) window_.Dialogs().ShowMessage(&window_, QStringLiteral("Error in RefreshRegisterList"));
}

void RegistersPage::RefreshSlaveList() {
  if (slaves_ == nullptr) return;
  {
    // Clearing and adding entries moves the current index, which must not reach handlers while the
    // selector is half filled.
    const QSignalBlocker block(slaves_);
    slaves_->clear();
    try {
      // The qualified name reaches the free function; a plain one would find this method. If it
      // throws, the selector stays empty and the method goes on to the part for no slaves.
      for (const SlaveEntry& entry : corvalis::RefreshSlaveList(Capture()))
        slaves_->addItem(Q(entry.Text), QVariant(static_cast<int>(entry.Address)));
    } catch (const std::exception&) {
      window_.Dialogs().ShowMessage(&window_, QStringLiteral("Error in RefreshSlaveList"));
    }
  }
  // A new capture's slaves start with no mismatch search.
  if (mismatch_ != nullptr) {
    const QSignalBlocker block(mismatch_);
    mismatch_->setCurrentIndex(0);
    mismatch_->setEnabled(false);
  }
  if (mismatchBar_ != nullptr) {
    // Resetting the bar may change its value, and the handler of that change would select a row of
    // the register list.
    const QSignalBlocker block(mismatchBar_);
    ShowMismatchBrowser(MismatchBrowser{});
  }
  // The load selects the first slave, which enables the search again.
  if (slaves_->count() > 0) {
    const QSignalBlocker block(slaves_);
    slaves_->setCurrentIndex(0);
    // Called directly because setting the index raises no activated signal. It also fills the end
    // frame and the register list, so nothing is left to do after it.
    PopDeviceAddress_Change(0);
    return;
  }
  window_.State().iRegSlaveID = -1;
  if (endFrame_ != nullptr) {
    // With no slave selected, the clearing must not run T_RegEnd_TextChange.
    const QSignalBlocker block(endFrame_);
    endFrame_->clear();
  }
  if (model_ == nullptr) return;
  *listedCapture_ = window_.Capture();
  *listedSlave_ = -1;
  model_->Refresh(0, 0);
}

void RegistersPage::PopDeviceAddress_Change(int entry) {
  if (slaves_ == nullptr || entry < 0 || entry >= slaves_->count()) return;
  const QVariant address = slaves_->itemData(entry);
  // Entries added by RefreshSlaveList carry their address as data; for one without it the address
  // is read from the entry's text.
  const uint8_t bus = address.isValid() ? static_cast<uint8_t>(address.toInt())
                                        : SlaveAddressOfEntry(slaves_->itemText(entry).toStdString());
  const std::optional<SlaveSelection> selection =
      corvalis::PopDeviceAddress_Change(Capture(), bus, window_.State().iRegSlaveID);
  // Without a selection the end frame, the mismatch box and the list keep what they show.
  if (!selection) return;
  // A text that differs raises textChanged, so T_RegEnd_TextChange runs before RefreshRegisterList
  // reads the device's end frame. The refresh must stay last.
  if (endFrame_ != nullptr) endFrame_->setText(Q(selection->EndFrameText));
  if (mismatch_ != nullptr) mismatch_->setEnabled(true);
  RefreshRegisterList();
}

void RegistersPage::T_RegEnd_TextChange(const QString& text) {
  // The rows are not rebuilt while the user types: the cells keep the end frame of the last
  // refresh until Return or another refresh.
  corvalis::T_RegEnd_TextChange(Capture(), window_.State().iRegSlaveID, text.toStdString());
}

void RegistersPage::T_RegEnd_Return() {
  if (endFrame_ == nullptr) return;
  const std::optional<std::string> shown =
      corvalis::T_RegEnd_Return(Capture(), window_.State().iRegSlaveID, endFrame_->text().toStdString());
  if (!shown) return;
  // An equal text is left alone, because setText would move the cursor to the end and clear the
  // undo history.
  if (endFrame_->text() != Q(*shown)) endFrame_->setText(Q(*shown));
  RefreshRegisterList();
}

void RegistersPage::PopRegisterMismatch_Change(int mode) {
  if (mismatchBar_ == nullptr || mismatchLabel_ == nullptr) return;
  // The bar and the label are themselves the store of the search's state, so it is read from them,
  // passed on and written back by ShowMismatchBrowser.
  MismatchBrowser current;
  current.Enabled = mismatchBar_->isEnabled();
  current.Maximum = mismatchBar_->maximum();
  current.Value = mismatchBar_->value();
  current.Label = mismatchLabel_->text().toStdString();
  const MismatchBrowser next =
      corvalis::PopRegisterMismatch_Change(Capture(), window_.State().iRegSlaveID, mode, current);
  const int before = mismatchBar_->value();
  ShowMismatchBrowser(next);
  // A value that stays where it was raises no change, so the row is selected here then.
  if (mismatchBar_->value() == before && next.Enabled) ScrollBarRegError_ValueChanged(mismatchBar_->value());
}

void RegistersPage::ShowMismatchBrowser(const MismatchBrowser& browser) {
  if (mismatchBar_ == nullptr || mismatchLabel_ == nullptr) return;
  mismatchBar_->setEnabled(browser.Enabled);
  // The maximum must come before the value, since setValue cuts to the range: with an old maximum
  // of 2, a value of 5 would end up as 2.
  mismatchBar_->setMaximum(static_cast<int>(browser.Maximum));
  SetFittedText(mismatchLabel_, Q(browser.Label));
  // The value last: its handling selects the register's row.
  mismatchBar_->setValue(static_cast<int>(browser.Value));
}

void RegistersPage::ScrollBarRegError_ValueChanged(int value) {
  const std::optional<MismatchStep> step =
      corvalis::ScrollBarRegError_ValueChanged(Capture(), window_.State().iRegSlaveID, value);
  // Without a step the label and the selected row stay as they are.
  if (!step) return;
  if (mismatchLabel_ != nullptr) SetFittedText(mismatchLabel_, Q(step->Label));
  SelectRegisterRow(step->Register);
}

void RegistersPage::SelectRegisterRow(uint32_t reg) {
  // The source row of a register is its index, which its "#" text names; the proxy gives where the
  // sort has put it.
  if (list_ == nullptr || static_cast<int64_t>(reg) >= model_->rowCount()) return;
  const QModelIndex row = proxy_->mapFromSource(model_->index(static_cast<int>(reg), 0));
  if (!row.isValid()) return;
  list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list_->scrollTo(row, QAbstractItemView::PositionAtTop);
}

// ---- Access history --------------------------------------------------------------------------------

void RegistersPage::OpenHistory(const QModelIndex& index, const QPoint& globalPos) {
  // One history is open at a time; the old one goes even when the new cell has none to show.
  CloseHistory();
  if (list_ == nullptr || !index.isValid()) return;
  const std::optional<RegisterHistory> history = HistoryOfColumn(index.column());
  if (!history) return;
  // The clicked row is the sorted one, while the history model needs the register's index, which
  // is the source row.
  const QModelIndex source = proxy_->mapToSource(index);
  if (!source.isValid()) return;
  const int64_t slave = *listedSlave_;
  // The popup's model holds this shared pointer through its lambda, so the capture lives as long
  // as the popup's model, even if a refresh lists another one meanwhile.
  std::shared_ptr<ZelCapture> capture = *listedCapture_;
  if (!capture || CapturedDeviceAt(*capture, slave) == nullptr) return;

  auto* popup = new QFrame(list_, Qt::Popup | Qt::FramelessWindowHint);
  popup->setObjectName(QStringLiteral("RegisterHistoryPopup"));
  popup->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(1, 1, 1, 1);
  historyList_ = new QListView(popup);
  historyList_->setObjectName(QStringLiteral("ListboxRegisterHistory"));
  historyList_->setUniformItemSizes(true);  // a long history is laid out without measuring each row
  historyList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  historyModel_ = new RegisterHistoryModel([capture] { return capture.get(); }, slave,
                                           static_cast<size_t>(source.row()), *history, historyList_);
  historyList_->setModel(historyModel_);
  layout->addWidget(historyList_);
  QObject::connect(historyList_, &QListView::clicked, historyList_,
                   [this](const QModelIndex& chosen) { ChooseHistoryRow(chosen.row()); });
  // One choice may raise both clicked and activated. The first closes the popup and clears
  // historyModel_, so the second returns at once in ChooseHistoryRow.
  QObject::connect(historyList_, &QListView::activated, historyList_,
                   [this](const QModelIndex& chosen) { ChooseHistoryRow(chosen.row()); });
  // As tall as the history, within the screen: a longer history scrolls in its list.
  const int rowHeight = std::max(historyList_->sizeHintForRow(0), historyList_->fontMetrics().height());
  // Counted in 64 bits, since 200 million rows of 20 pixels exceed an int, and cut to Qt's largest
  // widget size below. Ten such rows with both frames 1 wide give 200 + 2 * 3 + 2 = 208 pixels,
  // the 1 in the sum being the layout's margin.
  const qint64 wantedHeight = qint64{rowHeight} * historyModel_->rowCount() +
                             2 * (historyList_->frameWidth() + popup->frameWidth() + 1) + 2;
  PlacePopup(*popup, QSize(360, static_cast<int>(std::min<qint64>(wantedHeight, QWIDGETSIZE_MAX))), globalPos);
  historyPopup_ = popup;
  popup->show();
}

void RegistersPage::CloseHistory() {
  // Deleted later: the popup may be closing from inside its own list's click.
  if (!historyPopup_.isNull()) {
    historyPopup_->hide();
    historyPopup_->deleteLater();
    historyPopup_ = nullptr;
  }
  // Cleared at once although the widgets live on until the event loop deletes them, so a late
  // signal from the closed list finds no model.
  historyList_ = nullptr;
  historyModel_ = nullptr;
}

void RegistersPage::ChooseHistoryRow(int row) {
  if (historyModel_ == nullptr || row < 0 || row >= historyModel_->rowCount()) return;
  // The text must be read before CloseHistory, which clears historyModel_.
  const std::string text = historyModel_->index(row, 0).data().toString().toStdString();
  CloseHistory();
  const HistoryJump jump = ParseHistoryItem(text, window_.Capture()->Frames.CompleteCount());
  if (jump.kind == HistoryJump::Kind::kNone) return;
  // Set for a frame and for a BRA access alike, so the current frame changes even when no block
  // can be shown below.
  window_.State().iFrameID = jump.Frame;
  if (jump.kind == HistoryJump::Kind::kFrame) {
    JumpToFrame(jump.Frame);
    return;
  }
  // A BRA access: the BRA tab takes the slave of the selector, the stream and the block, and stays
  // as it is when it has no such stream or block.
  if (jump.Block < 1 || slaves_ == nullptr || !window_.Hooks().ShowBraBlock) return;
  const uint8_t bus = SlaveAddressOfEntry(slaves_->currentText().toStdString());
  const int8_t slave = GetSlaveID(*window_.Capture(), bus);
  if (slave < 0) return;
  window_.Hooks().ShowBraBlock(slave, jump.Stream, jump.Block);
}

void RegistersPage::JumpToFrame(uint32_t frame) {
  ZelParserHooks& hooks = window_.Hooks();
  if (auto* bar = window_.control<QScrollBar>(QStringLiteral("ScrollBarFull"))) bar->setValue(static_cast<int>(frame));
  // Written after the bar has moved, so that whatever its change handler stores on the spot is
  // replaced, and before the hooks, which may read them.
  window_.State().iFullFrameIndex = frame;
  window_.State().iFullSelected = frame;
  if (hooks.ShowFull) hooks.ShowFull();
  if (hooks.ShowFrame) hooks.ShowFrame(frame);
  // The filtered list selects the frame's row when it has one, beside the rows already selected.
  auto* filtered = window_.control<QTableView>(QStringLiteral("ListboxFiltered"));
  if (filtered == nullptr || filtered->model() == nullptr) return;
  const QAbstractItemModel* rows = filtered->model();
  for (int r = 0; r < rows->rowCount(); ++r) {
    const QModelIndex cell = rows->index(r, 0);
    const QString text = cell.data().toString().trimmed();
    // Rows are matched by the number their first cell starts with, not by position, because a
    // filtered list leaves frames out. Blank cells are passed over, and the search ends at the
    // first match.
    if (text.isEmpty() || LeadingInteger(text.toStdString()) != static_cast<int64_t>(frame)) continue;
    filtered->selectionModel()->select(cell, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    filtered->scrollTo(cell, QAbstractItemView::PositionAtTop);
    return;
  }
}

}  // namespace corvalis
