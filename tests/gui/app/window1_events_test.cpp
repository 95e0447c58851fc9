// The insert buttons add their events to the event list and show them as rows; every window keeps
// its own events.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/checker/protocol_checker.h"
#include "core/events/event_types.h"
#include "core/model/messages.h"
#include "gui/eventlist/event_list_rows.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

// Clicks the insert button of `kind`: the button that the event-type table names for it.
void ClickInsert(Window1& window, EventKind kind) {
  const std::string& name = EventTypeOf(kind).insertButton;
  auto* button = window.findChild<QPushButton*>(QString::fromStdString(name));
  if (button == nullptr) {
    // A missing button is recorded as a failure and the click skipped, so the null pointer is not
    // used. The calling test carries on.
    ADD_FAILURE() << "no insert button " << name;
    return;
  }
  button->click();
}

// Expands `row` and checks that its parameter rows show those of `event`, then collapses it.
void ExpectRowShowsParametersOf(QTreeWidgetItem* row, const MsgEvent& event) {
  // Child rows exist only while a row is expanded, so this has to come before any child is read.
  row->setExpanded(true);
  const int parameters = static_cast<int>(event.ParameterCount);
  // At least, not exactly: frame rows can follow the parameter rows, as they do for SET FRAME
  // SHAPE. A failed ASSERT leaves only this helper, with the row still expanded.
  ASSERT_GE(row->childCount(), parameters);
  for (int i = 0; i < parameters; ++i) {
    const auto p = static_cast<size_t>(i);
    EXPECT_EQ(row->child(i)->text(2), QString::fromStdString(event.ParameterName[p])) << i;
    EXPECT_EQ(row->child(i)->text(3), QString::fromStdString(event.ParameterValue[p])) << i;
  }
  row->setExpanded(false);
}

// The top-level rows' event indices, in list order.
std::vector<int64_t> RowIndices(QTreeWidget* list) {
  // The index comes from EventIndexOfRow, not from the number shown in column 0, so the tests can
  // check the two separately.
  std::vector<int64_t> indices;
  for (int i = 0; i < list->topLevelItemCount(); ++i) indices.push_back(EventIndexOfRow(list->topLevelItem(i)));
  return indices;
}

// Consecutive(3) gives 0, 1, 2. Consecutive(0) gives an empty list, which ExpectShows needs for a
// window without events.
std::vector<int64_t> Consecutive(int64_t count) {
  std::vector<int64_t> indices;
  for (int64_t i = 0; i < count; ++i) indices.push_back(i);
  return indices;
}

// What one insert button must produce. The names are spelled out here instead of being taken from
// EventTypes(), so a change in the program's table shows up as a mismatch.
struct ButtonEvent {
  EventKind kind;
  const char* button;
  const char* event;
  const char* summary;  // nullptr: whatever the event's summary reads
};

// The order is the click order: entry n must become row n. An empty summary differs from nullptr:
// Comment and Loop End must show an empty text, while nullptr skips the fixed-text check.
const ButtonEvent kButtonEvents[] = {
    {EventKind::Write, "B_WriteFrame", "WRITE", "DA=0, RA=0x0000, D=0x00"},
    {EventKind::Read, "B_ReadFrame", "READ", "DA=0, RA=0x0000, CD=0x00"},
    {EventKind::Ping, "B_PingFrame", "PING", "SSP=0, BREQ=0, BREL=0"},
    {EventKind::UserDefined, "B_UserFrame", "USER DEFINED", "CODE=1, RSV1=0, RSV2=0"},
    {EventKind::Comment, "B_COMMENT", "Comment", ""},
    {EventKind::Reset, "B_Reset", "RESET", nullptr},
    {EventKind::LoopBegin, "B_LoopBegin", "Loop Begin", nullptr},
    {EventKind::LoopEnd, "B_LoopEnd", "Loop End", ""},
    {EventKind::FrameStart, "B_FrameStart", "Frame Start", nullptr},
    {EventKind::StartStream, "B_StartStream", "Start Stream", nullptr},
    {EventKind::StopStream, "B_StopStream", "Stop Stream", nullptr},
    {EventKind::SetSSP, "B_SetSSP", "Set SSP", nullptr},
    {EventKind::ClockPause, "B_ClockPause", "Clock Pause", nullptr},
    {EventKind::PDMEnable, "B_SetPDM", "PDM Enable", nullptr},
    {EventKind::DataLineError, "B_DataLineError", "Data Line Error", nullptr},
    {EventKind::DeviceEnumeration, "B_DeviceEnum", "DEVICE ENUMERATION", nullptr},
    {EventKind::SetFrameShape, "B_SetFrameShape", "SET FRAME SHAPE", nullptr},
    {EventKind::SetPageAddress, "B_SetPageAddress", "SET PAGE ADDRESS", nullptr},
    {EventKind::PrepareChannels, "B_PrepareChannels", "PREPARE CHANNELS", nullptr},
    {EventKind::ConfigureDataPort, "B_ConfigDataPort", "CONFIGURE DATA PORT", nullptr},
    {EventKind::ConfigureChannels, "B_ConfigureChannels", "CONFIGURE CHANNELS", nullptr},
    {EventKind::SetPcmoClock, "B_SetPcmoClk", "SET PCMO CLOCK", nullptr},
    {EventKind::PrepareClockStop, "B_PrepareClockStop", "PREPARE CLOCK STOP", nullptr},
    {EventKind::ActivateClockStop, "B_ActivateClockStop1", "ACTIVATE CLOCK STOP", nullptr},
    {EventKind::ChangeClockGear, "B_ChangeClockGear", "CHANGE CLOCK GEAR", nullptr},
    {EventKind::SendMessage, "B_SendMessage", "SEND MESSAGE", nullptr},
};

TEST_F(Window1Test, EveryEventTypeHasOneInsertButton) {
  Window1& window = Open();
  std::set<EventKind> kinds;
  for (const ButtonEvent& c : kButtonEvents) kinds.insert(c.kind);
  // A kind listed twice would make the set smaller than the table.
  EXPECT_EQ(kinds.size(), std::size(kButtonEvents));
  ASSERT_EQ(EventTypes().size(), std::size(kButtonEvents));
  for (const EventType& type : EventTypes()) {
    SCOPED_TRACE(type.name);
    EXPECT_EQ(kinds.count(type.kind), 1u);
    // findChildren counts the matches, so two buttons sharing a name fail as well as a missing
    // one; findChild would just return the first.
    EXPECT_EQ(window.findChildren<QPushButton*>(QString::fromStdString(type.insertButton)).size(), 1);
  }
}

TEST_F(Window1Test, EachInsertButtonAppendsItsEventAsANewRow) {
  Window1& window = Open();
  const MessagesModule& messages = window.GetSession().Messages;
  QTreeWidget* list = window.EventListbox();
  int count = 0;
  for (const ButtonEvent& c : kButtonEvents) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(EventTypeOf(c.kind).insertButton, c.button);
    ClickInsert(window, c.kind);
    ++count;
    // These two are ASSERTs because the code below takes the last event and row count - 1, which
    // must exist.
    ASSERT_EQ(static_cast<int>(messages.EventList.size()), count);
    ASSERT_EQ(list->topLevelItemCount(), count);
    const MsgEvent& event = *messages.EventList.back();
    EXPECT_EQ(event.Name, c.event);
    QTreeWidgetItem* row = list->topLevelItem(count - 1);
    EXPECT_EQ(row->text(0), QString::number(count - 1));
    EXPECT_EQ(EventIndexOfRow(row), count - 1);
    // Column 1 shows the checker's mark of the event, which the insertion has just run.
    EXPECT_EQ(row->text(1), QString::fromStdString(EventMark(window.GetSession().Window1, count - 1)));
    EXPECT_EQ(row->text(2), c.event);
    EXPECT_TRUE(row->font(2).bold());
    EXPECT_EQ(row->text(3), QString::fromStdString(event.Summary()));
    // The comparison above only shows that the row agrees with Summary(). The fixed text also
    // catches a change in Summary() itself.
    if (c.summary != nullptr) {
      EXPECT_EQ(row->text(3), c.summary);
    }
    EXPECT_FALSE(row->isExpanded());
    // ShowIndicator draws the expand arrow even for a row without children, which is needed
    // because the child rows are not built until the row is expanded. Loop End is the one event
    // that must not have it.
    const bool folder = c.kind != EventKind::LoopEnd;
    EXPECT_EQ(row->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator, folder);
  }
  EXPECT_EQ(messages.EventItemCount, count);
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);
}

TEST_F(Window1Test, NewEventGoesBehindTheSelectedEvent) {
  Window1& window = Open();
  const MessagesModule& messages = window.GetSession().Messages;
  QTreeWidget* list = window.EventListbox();
  for (int i = 0; i < 5; ++i) ClickInsert(window, EventKind::Write);
  // With row 2 selected, the new event must land at index 3, and the old rows 3 and 4 move to 4
  // and 5.
  QTreeWidgetItem* selected = list->topLevelItem(2);
  selected->setExpanded(true);
  selected->setSelected(true);

  ClickInsert(window, EventKind::Ping);
  ASSERT_EQ(messages.EventList.size(), 6u);
  ASSERT_EQ(list->topLevelItemCount(), 6);
  EXPECT_EQ(messages.EventList[3]->Name, "PING");
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list->topLevelItem(i)->text(0), QString::number(i));
    EXPECT_EQ(list->topLevelItem(i)->text(2), i == 3 ? "PING" : "WRITE");
  }
  // The rows keep the indices of the events they show, the moved ones included.
  EXPECT_EQ(RowIndices(list), Consecutive(6));
  // The insertion collapses the row that was selected and hands the selection to the new row, so a
  // further insertion would go behind the new event.
  EXPECT_FALSE(selected->isExpanded());
  EXPECT_FALSE(selected->isSelected());
  QTreeWidgetItem* inserted = list->topLevelItem(3);
  EXPECT_TRUE(inserted->isSelected());
  EXPECT_EQ(inserted->text(3), "SSP=0, BREQ=0, BREL=0");

  // Expanding a row builds the parameter rows of the event at its index, whatever column 0 reads:
  // the inserted row was made with "*" there.
  ExpectRowShowsParametersOf(inserted, *messages.EventList[3]);
  // This row showed event 3 before the insertion. Had its stored index not moved to 4, expanding
  // it would show the parameters of PING.
  ExpectRowShowsParametersOf(list->topLevelItem(4), *messages.EventList[4]);
  inserted->setText(0, QStringLiteral("*"));
  ExpectRowShowsParametersOf(inserted, *messages.EventList[3]);
  inserted->setText(0, QStringLiteral("3"));

  // With a parameter row selected the new event stays last.
  list->clearSelection();
  // The row must be expanded first, or there is no child(1) to select.
  list->topLevelItem(0)->setExpanded(true);
  list->topLevelItem(0)->child(1)->setSelected(true);
  ClickInsert(window, EventKind::Read);
  EXPECT_EQ(messages.EventList.back()->Name, "READ");
  EXPECT_EQ(list->topLevelItem(6)->text(2), "READ");
  // A selected parameter row keeps its selection, unlike a selected event row, which passes it to
  // the new event.
  EXPECT_TRUE(list->topLevelItem(0)->child(1)->isSelected());
  EXPECT_EQ(RowIndices(list), Consecutive(7));
  ExpectRowShowsParametersOf(list->topLevelItem(6), *messages.EventList[6]);

  // Behind the first event: every later row moves one place down with its index.
  list->clearSelection();
  list->topLevelItem(0)->setExpanded(false);
  list->topLevelItem(0)->setSelected(true);
  ClickInsert(window, EventKind::Comment);
  ASSERT_EQ(list->topLevelItemCount(), 8);
  EXPECT_EQ(RowIndices(list), Consecutive(8));
  // Comment takes index 1, so PING moves from 3 to 4 and READ from 6 to 7.
  const char* const names[] = {"WRITE", "Comment", "WRITE", "WRITE", "PING", "WRITE", "WRITE", "READ"};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    QTreeWidgetItem* row = list->topLevelItem(i);
    EXPECT_EQ(row->text(0), QString::number(i));
    EXPECT_EQ(row->text(2), names[i]);
    EXPECT_EQ(messages.EventList[static_cast<size_t>(i)]->Name, names[i]);
  }
  EXPECT_TRUE(list->topLevelItem(1)->isSelected());
  ExpectRowShowsParametersOf(list->topLevelItem(4), *messages.EventList[4]);
  ExpectRowShowsParametersOf(list->topLevelItem(1), *messages.EventList[1]);
}

// The row at the top of the list's visible area.
QTreeWidgetItem* TopVisibleRow(QTreeWidget* list) {
  // itemAt takes viewport coordinates, so y = 1 falls in the first row on view however far the
  // list is scrolled. It gives nullptr where no row is drawn.
  return list->itemAt(QPoint(list->viewport()->width() / 2, 1));
}

TEST_F(Window1Test, InsertingScrollsTheSelectedRowToTheThirdVisibleRow) {
  Window1& window = Open();
  QTreeWidget* list = window.EventListbox();
  for (int i = 0; i < 60; ++i) ClickInsert(window, EventKind::Write);
  // Nothing selected: the last row shows.
  EXPECT_NE(TopVisibleRow(list), list->topLevelItem(0));
  // visualItemRect is in viewport coordinates too, and contains() asks for the whole rectangle, so
  // a last row that is partly cut off fails.
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->topLevelItem(59))));

  // Rows are counted as shown: the expanded event above the selection shows its child rows.
  list->topLevelItem(24)->setExpanded(true);
  list->topLevelItem(25)->setSelected(true);
  ClickInsert(window, EventKind::Ping);
  ASSERT_TRUE(list->topLevelItem(26)->isSelected());
  // The new row 26 is third on view, so row 25 is second and the last child row of 24, child(2),
  // is at the top. Counting events alone would put row 24 itself there.
  EXPECT_EQ(TopVisibleRow(list), list->topLevelItem(24)->child(2));

  // A child row selected: the new event stays last and the child row is the third visible row.
  list->clearSelection();
  list->topLevelItem(24)->setExpanded(false);
  list->topLevelItem(10)->setExpanded(true);
  list->topLevelItem(10)->child(1)->setSelected(true);
  ClickInsert(window, EventKind::Read);
  // 60 WRITE events and the PING fill indices 0 to 60, so READ is at 61.
  EXPECT_EQ(list->topLevelItem(61)->text(2), "READ");
  // Counting up from child(1) as the third row, child(0) is second and row 10 itself is at the
  // top.
  EXPECT_EQ(TopVisibleRow(list), list->topLevelItem(10));
}

TEST_F(Window1Test, ExpandingAnEventShowsItsParametersThenItsFrames) {
  Window1& window = Open();
  QTreeWidget* list = window.EventListbox();
  // This event has both kinds of child row: 5 parameters followed by 2 frames make the 7 rows
  // expected below.
  ClickInsert(window, EventKind::SetFrameShape);
  ClickInsert(window, EventKind::FrameStart);
  const MsgEvent& shape = *window.GetSession().Messages.EventList[0];

  QTreeWidgetItem* row = list->topLevelItem(0);
  row->setExpanded(true);
  ASSERT_EQ(row->childCount(), 7);
  for (int i = 0; i < 5; ++i) {
    QTreeWidgetItem* parameter = row->child(i);
    EXPECT_EQ(parameter->text(0), "");
    EXPECT_EQ(parameter->text(2), QString::fromStdString(shape.ParameterName[static_cast<size_t>(i)]));
    EXPECT_EQ(parameter->text(3), QString::fromStdString(shape.ParameterValue[static_cast<size_t>(i)]));
    // The tag on the value cell carries the parameter's ParameterEdit entry, compared here as
    // text.
    EXPECT_EQ(parameter->data(3, kCellTagRole).toString(),
              QString::number(shape.ParameterEdit[static_cast<size_t>(i)]));
  }
  for (int j = 0; j < 2; ++j) {
    // Frame rows start behind the 5 parameters, but their tag counts from 0 within the event:
    // child 5 is frame 0 and child 6 is frame 1.
    QTreeWidgetItem* frame = row->child(5 + j);
    EXPECT_EQ(frame->data(0, kCellTagRole).toString(), QString::number(j));
    EXPECT_EQ(frame->text(2), QString::fromStdString(shape.Frames[static_cast<size_t>(j)]->Name));
    EXPECT_TRUE(frame->font(2).bold());
    EXPECT_EQ(frame->text(3), QString::fromStdString(shape.Frames[static_cast<size_t>(j)]->Summary()));
  }
  row->setExpanded(false);
  // Collapsing removes the child rows, so child pointers taken earlier must not be used after
  // this.
  EXPECT_EQ(row->childCount(), 0);

  // Only the ROW and COL rows of a Frame Start carry a check box.
  QTreeWidgetItem* frameStart = list->topLevelItem(1);
  frameStart->setExpanded(true);
  ASSERT_EQ(frameStart->childCount(), 10);
  for (int i = 0; i < 10; ++i) {
    const QVariant check = frameStart->child(i)->data(0, Qt::CheckStateRole);
    // Qt draws a check box only when this role holds a value. An invalid QVariant therefore means
    // no box, whereas an unticked box would still be valid.
    EXPECT_EQ(check.isValid(), i == 1 || i == 2) << i;
  }

  EXPECT_TRUE(window.RunMenuCommand("EditColapseAll"));
  EXPECT_FALSE(frameStart->isExpanded());
  EXPECT_TRUE(window.RunMenuCommand("EditExpendAll"));
  EXPECT_TRUE(row->isExpanded());
  EXPECT_TRUE(frameStart->isExpanded());
}

// The event names of a window's event list and of its rows.
struct Shown {
  std::vector<std::string> events;
  std::vector<std::string> rows;
};

// Reads the session and the list widget separately, and copies the names as strings, so the result
// stays usable after the window changes or goes.
Shown ShownBy(Window1& window) {
  Shown shown;
  for (const auto& event : window.GetSession().Messages.EventList) shown.events.push_back(event->Name);
  QTreeWidget* list = window.EventListbox();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    shown.rows.push_back(list->topLevelItem(i)->text(2).toStdString());
  return shown;
}

// Requires the session, the visible rows and the stored row indices to agree. A row with the right
// name but a stale index fails on the last check.
void ExpectShows(Window1& window, const std::vector<std::string>& names) {
  const Shown shown = ShownBy(window);
  EXPECT_EQ(shown.events, names);
  EXPECT_EQ(shown.rows, names);
  EXPECT_EQ(RowIndices(window.EventListbox()), Consecutive(static_cast<int64_t>(names.size())));
}

TEST_F(Window1Test, TwoWindowsEachKeepTheirOwnEvents) {
  // Folder and dialogs are declared outside the loop so that they outlive the windows made in both
  // rounds.
  QTemporaryDir otherHome;
  ASSERT_TRUE(otherHome.isValid());
  RecordingDialogs otherDialogs;
  // Either window may go first: the older one or the newer one.
  for (const bool closeNewer : {true, false}) {
    SCOPED_TRACE(closeNewer ? "the newer window goes" : "the older window goes");
    auto older = std::make_unique<Window1>(home_.path(), &dialogs_);
    auto newer = std::make_unique<Window1>(otherHome.path(), &otherDialogs);
    ASSERT_NE(&older->GetSession(), &newer->GetSession());
    EXPECT_TRUE(older->GetSession().Module1.ManIDLoader);
    EXPECT_TRUE(newer->GetSession().Module1.ManIDLoader);

    ClickInsert(*older, EventKind::Write);
    ExpectShows(*older, {"WRITE"});
    ExpectShows(*newer, {});
    EXPECT_EQ(older->State().flgScriptWasEdited, 1);
    EXPECT_EQ(newer->State().flgScriptWasEdited, 0);

    ClickInsert(*newer, EventKind::Ping);
    ClickInsert(*newer, EventKind::Read);
    ExpectShows(*older, {"WRITE"});
    ExpectShows(*newer, {"PING", "READ"});
    EXPECT_EQ(older->GetSession().Messages.EventItemCount, 1);
    EXPECT_EQ(newer->GetSession().Messages.EventItemCount, 2);

    // A selection in one window places only that window's new events.
    ClickInsert(*older, EventKind::Write);
    // The selection is made in the older window while the next insertion is in the newer one.
    // Comment must go last there; the selection then takes effect for the older window's PING,
    // which lands at index 1.
    older->EventListbox()->topLevelItem(0)->setSelected(true);
    ClickInsert(*newer, EventKind::Comment);
    ExpectShows(*older, {"WRITE", "WRITE"});
    ExpectShows(*newer, {"PING", "READ", "Comment"});
    EXPECT_TRUE(older->EventListbox()->topLevelItem(0)->isSelected());
    ClickInsert(*older, EventKind::Ping);
    ExpectShows(*older, {"WRITE", "PING", "WRITE"});
    ExpectShows(*newer, {"PING", "READ", "Comment"});

    // Each window expands its rows from its own events.
    ExpectRowShowsParametersOf(older->EventListbox()->topLevelItem(0), *older->GetSession().Messages.EventList[0]);
    ExpectRowShowsParametersOf(newer->EventListbox()->topLevelItem(0), *newer->GetSession().Messages.EventList[0]);
    EXPECT_EQ(newer->EventListbox()->topLevelItem(0)->text(3), "SSP=0, BREQ=0, BREL=0");

    // The window left behind still takes new events.
    std::unique_ptr<Window1>& gone = closeNewer ? newer : older;
    std::unique_ptr<Window1>& left = closeNewer ? older : newer;
    const Shown before = ShownBy(*left);
    // Without this, RESET could go behind a selected event instead of last. When the older window
    // is left, its PING at index 1 is still selected from the insertion above, and RESET would
    // land at index 2.
    left->EventListbox()->clearSelection();
    gone.reset();
    ClickInsert(*left, EventKind::Reset);
    std::vector<std::string> expected = before.events;
    expected.push_back("RESET");
    ExpectShows(*left, expected);
    QTreeWidget* list = left->EventListbox();
    // Expanding after the other window is gone shows that the rows are built from this window's
    // own session, not from anything the destroyed one held.
    ExpectRowShowsParametersOf(list->topLevelItem(list->topLevelItemCount() - 1),
                               *left->GetSession().Messages.EventList.back());
  }
}

}  // namespace
}  // namespace corvalis
