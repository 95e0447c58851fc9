/*
 * Turns the events of the model into rows of a four-column tree and reads them back. A top-level
 * row stands for one event and keeps two values in column 0: the event's index in EventList,
 * through which the model is looked up, and an identity number drawn when the row is made. Child
 * rows for parameters and frames are built from the model on request. The index must therefore
 * match the model before child rows are built, while the identity does not depend on position.
 */
#include "gui/eventlist/event_list_rows.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/events/event_types.h"
#include "core/model/messages.h"

namespace corvalis {

namespace {

void SetBold(QTreeWidgetItem* row, int column) {
  QFont font = row->font(column);
  font.setBold(true);
  row->setFont(column, font);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The event of an event row, or nullptr.
const MsgEvent* EventOfRow(const MessagesModule& messages, const QTreeWidgetItem* row) {
  const int64_t index = EventIndexOfRow(row);
  if (index < 0 || index >= static_cast<int64_t>(messages.EventList.size())) return nullptr;
  return messages.EventList[static_cast<size_t>(index)].get();
}

}  // namespace

void SetUpEventListbox(QTreeWidget* list) {
  list->setColumnCount(4);
  list->setHeaderHidden(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setRootIsDecorated(true);
  list->setUniformRowHeights(true);
  QHeaderView* header = list->header();
  header->setStretchLastSection(true);
  header->setSectionsMovable(false);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setMinimumSectionSize(1);
  // Columns 0 to 2 keep these widths; the last one stretches over the rest, so no horizontal
  // scroll bar is needed.
  const int widths[3] = {64, 24, 218};
  for (int column = 0; column < 3; ++column) list->setColumnWidth(column, widths[column]);
}

// Gives -1 for null, for a child row and for a row without a stored index.
int64_t EventIndexOfRow(const QTreeWidgetItem* row) {
  if (row == nullptr || row->parent() != nullptr) return -1;
  const QVariant index = row->data(0, kEventIndexRole);
  return index.isValid() ? index.toLongLong() : -1;
}

void SetEventIndexOfRow(QTreeWidgetItem* row, int64_t index) {
  row->setData(0, kEventIndexRole, QVariant::fromValue<qlonglong>(index));
}

// 0 means no identity: MakeEventRow increments its counter before use, so the first row gets 1.
uint64_t EventIdentityOfRow(const QTreeWidgetItem* row) {
  if (row == nullptr || row->parent() != nullptr) return 0;
  return row->data(0, kEventIdentityRole).toULongLong();
}

void CarryEventIdentity(const QTreeWidgetItem* from, QTreeWidgetItem* to) {
  if (from == nullptr || to == nullptr) return;
  to->setData(0, kEventIdentityRole, from->data(0, kEventIdentityRole));
}

// The caller owns the returned row until it is added to a list. With `folder` the expand arrow
// shows although no child rows exist yet.
QTreeWidgetItem* MakeEventRow(const QString& number, int64_t index, const MsgEvent& event, bool folder) {
  // Event rows are made on the user-interface thread only.
  static uint64_t lastIdentity = 0;
  auto* row = new QTreeWidgetItem();
  row->setText(0, number);
  SetEventIndexOfRow(row, index);
  row->setData(0, kEventIdentityRole, QVariant::fromValue<qulonglong>(++lastIdentity));
  row->setText(2, Text(event.Name));
  SetBold(row, 2);
  row->setText(3, Text(event.Summary()));
  row->setChildIndicatorPolicy(folder ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  return row;
}

void BuildChildRows(QTreeWidgetItem* eventRow, const MessagesModule& messages) {
  RemoveChildRows(eventRow);
  const MsgEvent* event = EventOfRow(messages, eventRow);
  if (event == nullptr) return;
  const bool frameStart = EventKindOf(event->Name) == EventKind::FrameStart;
  // Keeps the loop inside the parameter arrays when the count exceeds them; a negative count gives
  // no rows.
  const int64_t parameters = std::min<int64_t>(event->ParameterCount, MsgEvent::kParameterEntries);
  for (int64_t i = 0; i < parameters; ++i) {
    auto* row = new QTreeWidgetItem(eventRow);
    const auto p = static_cast<size_t>(i);
    if (frameStart && (i == 1 || i == 2)) {
      // The flag for parameter 1 is read from entry 10, that for parameter 2 from entry 11.
      const bool forced = p + 9 < MsgEvent::kParameterEntries && event->ParameterValue[p + 9] == "1";
      row->setCheckState(0, forced ? Qt::Checked : Qt::Unchecked);
    }
    row->setText(2, Text(event->ParameterName[p]));
    row->setText(3, Text(event->ParameterValue[p]));
    row->setData(3, kCellTagRole, QString::number(event->ParameterEdit[p]));
  }
  for (size_t j = 0; j < event->Frames.size(); ++j) {
    const auto& frame = event->Frames[j];
    auto* row = new QTreeWidgetItem(eventRow);
    row->setData(0, kCellTagRole, QString::number(j));
    // A null frame still gets a row, with empty texts.
    row->setText(2, frame ? Text(frame->Name) : QString());
    SetBold(row, 2);
    row->setText(3, frame ? Text(frame->Summary()) : QString());
  }
}

void RemoveChildRows(QTreeWidgetItem* eventRow) {
  // takeChildren only detaches the rows, so they must be deleted here.
  qDeleteAll(eventRow->takeChildren());
}

void ShowAllEvents(QTreeWidget* list, const MessagesModule& messages) {
  list->clear();
  for (size_t i = 0; i < messages.EventList.size(); ++i) {
    // Skipped entries still use up an index: if entry 1 is null, the rows are numbered 0 and 2.
    if (!messages.EventList[i]) continue;
    const auto index = static_cast<int64_t>(i);
    list->addTopLevelItem(MakeEventRow(QString::number(index), index, *messages.EventList[i], true));
  }
}

QTreeWidgetItem* FirstSelectedRow(QTreeWidget* list) {
  // Goes in tree order, not the order of selection, and can return a child row.
  for (QTreeWidgetItemIterator it(list, QTreeWidgetItemIterator::Selected); *it; ++it) return *it;
  return nullptr;
}

}  // namespace corvalis
