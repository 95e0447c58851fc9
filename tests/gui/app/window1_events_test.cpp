// The insert buttons add their events to the event list and show them as rows.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "core/model/messages.h"
#include "gui/eventlist/event_list_rows.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

struct ButtonEvent {
  const char* button;
  const char* event;
  const char* summary;  // nullptr: whatever the event's summary reads
};

const ButtonEvent kButtonEvents[] = {
    {"B_WriteFrame", "WRITE", "DA=0, RA=0x0000, D=0x00"},
    {"B_ReadFrame", "READ", "DA=0, RA=0x0000, CD=0x00"},
    {"B_PingFrame", "PING", "SSP=0, BREQ=0, BREL=0"},
    {"B_UserFrame", "USER DEFINED", "CODE=1, RSV1=0, RSV2=0"},
    {"B_COMMENT", "Comment", ""},
    {"B_Reset", "RESET", nullptr},
    {"B_LoopBegin", "Loop Begin", nullptr},
    {"B_LoopEnd", "Loop End", ""},
    {"B_FrameStart", "Frame Start", nullptr},
    {"B_StartStream", "Start Stream", nullptr},
    {"B_StopStream", "Stop Stream", nullptr},
    {"B_SetSSP", "Set SSP", nullptr},
    {"B_ClockPause", "Clock Pause", nullptr},
    {"B_SetPDM", "PDM Enable", nullptr},
    {"B_DataLineError", "Data Line Error", nullptr},
    {"B_DeviceEnum", "DEVICE ENUMERATION", nullptr},
    {"B_SetFrameShape", "SET FRAME SHAPE", nullptr},
    {"B_SetPageAddress", "SET PAGE ADDRESS", nullptr},
    {"B_PrepareChannels", "PREPARE CHANNELS", nullptr},
    {"B_ConfigDataPort", "CONFIGURE DATA PORT", nullptr},
    {"B_ConfigureChannels", "CONFIGURE CHANNELS", nullptr},
    {"B_SetPcmoClk", "SET PCMO CLOCK", nullptr},
    {"B_PrepareClockStop", "PREPARE CLOCK STOP", nullptr},
    {"B_ActivateClockStop1", "ACTIVATE CLOCK STOP", nullptr},
    {"B_ChangeClockGear", "CHANGE CLOCK GEAR", nullptr},
    {"B_SendMessage", "SEND MESSAGE", nullptr},
};

TEST_F(Window1Test, EachInsertButtonAppendsItsEventAsANewRow) {
  Window1& window = Open();
  QTreeWidget* list = window.EventListbox();
  int count = 0;
  for (const ButtonEvent& c : kButtonEvents) {
    SCOPED_TRACE(c.button);
    Find<QPushButton>(c.button)->click();
    ++count;
    ASSERT_EQ(static_cast<int>(Messages.EventList.size()), count);
    ASSERT_EQ(list->topLevelItemCount(), count);
    const MsgEvent& event = *Messages.EventList.back();
    EXPECT_EQ(event.Name, c.event);
    QTreeWidgetItem* row = list->topLevelItem(count - 1);
    EXPECT_EQ(row->text(0), QString::number(count - 1));
    EXPECT_EQ(row->text(1), "");
    EXPECT_EQ(row->text(2), c.event);
    EXPECT_TRUE(row->font(2).bold());
    EXPECT_EQ(row->text(3), QString::fromStdString(event.Summary()));
    if (c.summary != nullptr) {
      EXPECT_EQ(row->text(3), c.summary);
    }
    EXPECT_FALSE(row->isExpanded());
    const bool folder = std::string(c.event) != "Loop End";
    EXPECT_EQ(row->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator, folder);
  }
  EXPECT_EQ(Messages.EventItemCount, count);
  EXPECT_EQ(window.State().flgScriptWasEdited, 1);
}

TEST_F(Window1Test, NewEventGoesBehindTheSelectedEvent) {
  Window1& window = Open();
  QTreeWidget* list = window.EventListbox();
  for (int i = 0; i < 5; ++i) Find<QPushButton>("B_WriteFrame")->click();
  QTreeWidgetItem* selected = list->topLevelItem(2);
  selected->setExpanded(true);
  selected->setSelected(true);

  Find<QPushButton>("B_PingFrame")->click();
  ASSERT_EQ(Messages.EventList.size(), 6u);
  ASSERT_EQ(list->topLevelItemCount(), 6);
  EXPECT_EQ(Messages.EventList[3]->Name, "PING");
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list->topLevelItem(i)->text(0), QString::number(i));
    EXPECT_EQ(list->topLevelItem(i)->text(2), i == 3 ? "PING" : "WRITE");
  }
  EXPECT_FALSE(selected->isExpanded());
  EXPECT_FALSE(selected->isSelected());
  EXPECT_TRUE(list->topLevelItem(3)->isSelected());
  EXPECT_EQ(list->topLevelItem(3)->text(3), "SSP=0, BREQ=0, BREL=0");

  // With a parameter row selected the new event stays last.
  list->clearSelection();
  list->topLevelItem(0)->setExpanded(true);
  list->topLevelItem(0)->child(1)->setSelected(true);
  Find<QPushButton>("B_ReadFrame")->click();
  EXPECT_EQ(Messages.EventList.back()->Name, "READ");
  EXPECT_EQ(list->topLevelItem(6)->text(2), "READ");
  EXPECT_TRUE(list->topLevelItem(0)->child(1)->isSelected());
}

// The row at the top of the list's visible area.
QTreeWidgetItem* TopVisibleRow(QTreeWidget* list) {
  return list->itemAt(QPoint(list->viewport()->width() / 2, 1));
}

TEST_F(Window1Test, InsertingScrollsTheSelectedRowToTheThirdVisibleRow) {
  Window1& window = Open();
  QTreeWidget* list = window.EventListbox();
  for (int i = 0; i < 60; ++i) Find<QPushButton>("B_WriteFrame")->click();
  // Nothing selected: the last row shows.
  EXPECT_NE(TopVisibleRow(list), list->topLevelItem(0));
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->topLevelItem(59))));

  // Rows are counted as shown: the expanded event above the selection shows its child rows.
  list->topLevelItem(24)->setExpanded(true);
  list->topLevelItem(25)->setSelected(true);
  Find<QPushButton>("B_PingFrame")->click();
  ASSERT_TRUE(list->topLevelItem(26)->isSelected());
  EXPECT_EQ(TopVisibleRow(list), list->topLevelItem(24)->child(2));

  // A child row selected: the new event stays last and the child row is the third visible row.
  list->clearSelection();
  list->topLevelItem(24)->setExpanded(false);
  list->topLevelItem(10)->setExpanded(true);
  list->topLevelItem(10)->child(1)->setSelected(true);
  Find<QPushButton>("B_ReadFrame")->click();
  EXPECT_EQ(list->topLevelItem(61)->text(2), "READ");
  EXPECT_EQ(TopVisibleRow(list), list->topLevelItem(10));
}

TEST_F(Window1Test, ExpandingAnEventShowsItsParametersThenItsFrames) {
  Window1& window = Open();
  QTreeWidget* list = window.EventListbox();
  Find<QPushButton>("B_SetFrameShape")->click();
  Find<QPushButton>("B_FrameStart")->click();
  const MsgEvent& shape = *Messages.EventList[0];

  QTreeWidgetItem* row = list->topLevelItem(0);
  row->setExpanded(true);
  ASSERT_EQ(row->childCount(), 7);
  for (int i = 0; i < 5; ++i) {
    QTreeWidgetItem* parameter = row->child(i);
    EXPECT_EQ(parameter->text(0), "");
    EXPECT_EQ(parameter->text(2), QString::fromStdString(shape.ParameterName[static_cast<size_t>(i)]));
    EXPECT_EQ(parameter->text(3), QString::fromStdString(shape.ParameterValue[static_cast<size_t>(i)]));
    EXPECT_EQ(parameter->data(3, kCellTagRole).toString(),
              QString::number(shape.ParameterEdit[static_cast<size_t>(i)]));
  }
  for (int j = 0; j < 2; ++j) {
    QTreeWidgetItem* frame = row->child(5 + j);
    EXPECT_EQ(frame->data(0, kCellTagRole).toString(), QString::number(j));
    EXPECT_EQ(frame->text(2), QString::fromStdString(shape.Frames[static_cast<size_t>(j)]->Name));
    EXPECT_TRUE(frame->font(2).bold());
    EXPECT_EQ(frame->text(3), QString::fromStdString(shape.Frames[static_cast<size_t>(j)]->Summary()));
  }
  row->setExpanded(false);
  EXPECT_EQ(row->childCount(), 0);

  // Only the ROW and COL rows of a Frame Start carry a check box.
  QTreeWidgetItem* frameStart = list->topLevelItem(1);
  frameStart->setExpanded(true);
  ASSERT_EQ(frameStart->childCount(), 10);
  for (int i = 0; i < 10; ++i) {
    const QVariant check = frameStart->child(i)->data(0, Qt::CheckStateRole);
    EXPECT_EQ(check.isValid(), i == 1 || i == 2) << i;
  }

  EXPECT_TRUE(window.RunMenuCommand("EditColapseAll"));
  EXPECT_FALSE(frameStart->isExpanded());
  EXPECT_TRUE(window.RunMenuCommand("EditExpendAll"));
  EXPECT_TRUE(row->isExpanded());
  EXPECT_TRUE(frameStart->isExpanded());
}

}  // namespace
}  // namespace corvalis
