// An event inserted behind the selected one becomes the event list's selection alone, also when the
// user had more than one row selected: a delete right after takes the new event and no other.
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "event_list_test_support.h"

namespace corvalis {
namespace {

class InsertSelectsAloneTest : public EventListTest {
 protected:
  std::vector<int> SelectedEventRows() {
    std::vector<int> selected;
    for (int r = 0; r < List()->topLevelItemCount(); ++r)
      if (Row(r)->isSelected()) selected.push_back(r);
    return selected;
  }
};

TEST_F(InsertSelectsAloneTest, TheNewEventReplacesASelectionOfSeveralRows) {
  OpenShown();
  for (EventKind kind : {EventKind::Write, EventKind::Read, EventKind::Ping}) Press(kind);
  // WRITE clicked, PING added with Ctrl.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(0), 2));
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier, CellPoint(Row(2), 2));
  ASSERT_EQ(SelectedEventRows(), (std::vector<int>{0, 2}));

  Press(EventKind::Ping);
  EXPECT_EQ(Names(), (std::vector<std::string>{"WRITE", "PING", "READ", "PING"}));
  EXPECT_EQ(SelectedEventRows(), std::vector<int>{1});
  EXPECT_EQ(List()->currentItem(), Row(1));

  EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("EditClear")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"WRITE", "READ", "PING"}));
}

}  // namespace
}  // namespace corvalis
