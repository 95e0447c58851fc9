// Rows of the event list (EventListbox): one top-level folder row per event of the event list
// (column 0 its number, column 1 the checker's mark, column 2 its name in bold, column 3 its
// summary; the event's index kept under kEventIndexRole, its identity under kEventIdentityRole)
// and, while the row is expanded, one child row per parameter and then one per frame.
#pragma once

#include <QString>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

struct MsgEvent;
struct MessagesModule;

// Cell tags of child rows are kept as item data under this role.
inline constexpr int kCellTagRole = 0x0100 + 1;  // Qt::UserRole + 1
// The index of an event row's event in the event list is kept under this role of column 0.
inline constexpr int kEventIndexRole = 0x0100 + 2;  // Qt::UserRole + 2

// The identity of an event row's event is kept under this role of column 0: a number given to each
// new event row, which no other row of the program gets, and which stays with the event while
// rows are added, removed and moved (a row made anew for a moved event takes it over).
inline constexpr int kEventIdentityRole = 0x0100 + 3;  // Qt::UserRole + 3

// The index of the event that top-level row `row` shows; -1 for any other row.
int64_t EventIndexOfRow(const QTreeWidgetItem* row);
// Makes `row` show the event at `index` (its data, not its text).
void SetEventIndexOfRow(QTreeWidgetItem* row, int64_t index);
// The identity of the event that top-level row `row` shows; 0 for any other row.
uint64_t EventIdentityOfRow(const QTreeWidgetItem* row);
// Gives `to`, a row made anew for the event of `from`, the identity of that event.
void CarryEventIdentity(const QTreeWidgetItem* from, QTreeWidgetItem* to);

// Sets the four columns, widths "64,24,218,*" (the last takes the rest), no heading, several rows
// selectable, vertical scroll bar only while needed, columns not resizable by the user.
void SetUpEventListbox(QTreeWidget* list);

// A new event row for `event`, the event at `index`, with `number` in column 0 and an identity of
// its own (not yet inserted in a list). A folder row shows a disclosure triangle and builds its
// child rows when it is expanded.
QTreeWidgetItem* MakeEventRow(const QString& number, int64_t index, const MsgEvent& event, bool folder);

// Builds the child rows of an event row from messages.EventList (an expansion of the row): the
// parameter rows (empty column 0, a check box there for the ROW and COL parameters of a
// "Frame Start", name in column 2, value in column 3, edit kind as the column-3 tag) and the frame
// rows (frame index as the column-0 tag, name in bold in column 2, summary in column 3). A row
// that shows no event gets none.
void BuildChildRows(QTreeWidgetItem* eventRow, const MessagesModule& messages);
// Throws the child rows away (a collapse of the row).
void RemoveChildRows(QTreeWidgetItem* eventRow);

// Removes every row and adds one collapsed folder row per event of messages.EventList.
void ShowAllEvents(QTreeWidget* list, const MessagesModule& messages);

// The first selected row in list order, or nullptr.
QTreeWidgetItem* FirstSelectedRow(QTreeWidget* list);

}  // namespace corvalis
