// Rows of the event list (EventListbox): one top-level folder row per event of Messages.EventList
// (column 0 its number, column 1 the checker's mark, column 2 its name in bold, column 3 its
// summary) and, while the row is expanded, one child row per parameter and then one per frame.
#pragma once

#include <QString>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

struct MsgEvent;

// Cell tags of child rows are kept as item data under this role.
inline constexpr int kCellTagRole = 0x0100 + 1;  // Qt::UserRole + 1

// Sets the four columns, widths "64,24,218,*" (the last takes the rest), no heading, several rows
// selectable, vertical scroll bar only while needed, columns not resizable by the user.
void SetUpEventListbox(QTreeWidget* list);

// A new event row for `event` with `number` in column 0 (not yet inserted in a list). A folder row
// shows a disclosure triangle and builds its child rows when it is expanded.
QTreeWidgetItem* MakeEventRow(const QString& number, const MsgEvent& event, bool folder);

// Builds the child rows of an event row from Messages.EventList (an expansion of the row): the
// parameter rows (empty column 0, a check box there for the ROW and COL parameters of a
// "Frame Start", name in column 2, value in column 3, edit kind as the column-3 tag) and the frame
// rows (frame index as the column-0 tag, name in bold in column 2, summary in column 3). A row
// without a number in column 0 gets none.
void BuildChildRows(QTreeWidgetItem* eventRow);
// Throws the child rows away (a collapse of the row).
void RemoveChildRows(QTreeWidgetItem* eventRow);

// Removes every row and adds one collapsed folder row per event of Messages.EventList.
void ShowAllEvents(QTreeWidget* list);

// The first selected row in list order, or nullptr.
QTreeWidgetItem* FirstSelectedRow(QTreeWidget* list);

}  // namespace corvalis
