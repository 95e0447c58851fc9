/*
 * Checks how controls keep their place when their surroundings change size. The first test treats
 * LockedRect as pure arithmetic on rectangles; the second lets a ControlTable build real widgets
 * from records, checks their parents and properties, then enlarges the shown content and compares
 * positions in window coordinates.
 */
#include "gui/layout/control_table.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "gui/layout/tab_panel.h"

namespace corvalis {
namespace {

using lock::kBottom;
using lock::kLeft;
using lock::kRight;
using lock::kTop;

TEST(LockedRect, EachEdgeCombinationFollowsItsParent) {
  const QRect parentDesign(10, 20, 200, 100);
  const QRect parentNow(10, 20, 250, 140);  // 50 wider, 40 taller
  const QRect design(30, 40, 60, 20);
  struct Case {
    unsigned locks;
    QRect expected;
  };
  // Growth is 50 across and 40 down. A right lock alone shifts x from 30 to 80, while left and
  // right together stretch the width from 60 to 110. Vertically, y goes from 40 to 80 or the
  // height from 20 to 60. Without locks the result equals left and top.
  const Case cases[] = {
      {0, QRect(30, 40, 60, 20)},
      {kLeft | kTop, QRect(30, 40, 60, 20)},
      {kLeft | kRight, QRect(30, 40, 110, 20)},
      {kRight, QRect(80, 40, 60, 20)},
      {kRight | kTop, QRect(80, 40, 60, 20)},
      {kBottom, QRect(30, 80, 60, 20)},
      {kTop | kBottom, QRect(30, 40, 60, 60)},
      {kLeft | kTop | kRight | kBottom, QRect(30, 40, 110, 60)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LockedRect(design, c.locks, parentDesign, parentNow), c.expected) << c.locks;

  // A parent that moved carries its children along.
  EXPECT_EQ(LockedRect(design, kLeft | kTop, parentDesign, QRect(15, 60, 200, 100)), QRect(35, 80, 60, 20));
  // A parent narrower than designed never gives a negative width.
  EXPECT_EQ(LockedRect(design, kLeft | kRight, parentDesign, QRect(10, 20, 50, 100)).width(), 0);
}

TEST(ControlTable, PlacesControlsInWindowCoordinatesInsideGroupsAndPages) {
  QWidget content;
  content.resize(400, 300);
  // The design size equals the current size, so the controls first appear exactly at their
  // recorded places.
  ControlTable table(&content, QSize(400, 300));
  const ControlRecord records[] = {
      {"Panel", ControlKind::TabPanel, "", -1, 10, 10, 380, 200, kLeft | kTop | kRight, "One\nTwo", {}},
      {"Group", ControlKind::GroupBox, "Panel", 1, 20, 60, 150, 100, kLeft | kTop, "Group", {}},
      {"B_Inner", ControlKind::BevelButton, "Group", -1, 30, 90, 100, 24, kLeft | kTop, "Inner", {true, 11}},
      {"B_Right", ControlKind::BevelButton, "Panel", 0, 300, 60, 80, 24, kRight | kTop, "Right", {}},
      {"Bottom", ControlKind::CheckBox, "", -1, 10, 260, 100, 20, kLeft | kBottom, "Bottom", {}, false},
  };
  table.CreateAll(records);

  auto* panel = table.Get<TabPanel>("Panel");
  ASSERT_NE(panel, nullptr);
  auto* inner = table.Get<QPushButton>("B_Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->objectName(), "B_Inner");
  EXPECT_EQ(inner->parentWidget(), table.Control("Group"));
  EXPECT_EQ(table.Control("Group")->parentWidget(), panel->Page(1));
  EXPECT_EQ(table.Control("B_Right")->parentWidget(), panel->Page(0));
  EXPECT_EQ(inner->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(inner->font().bold());
  EXPECT_EQ(inner->font().pixelSize(), 11);
  EXPECT_FALSE(table.Control("Bottom")->isEnabled());

  // Maps through all parents up to content, which makes nested controls comparable with their
  // records.
  auto inWindow = [&](const char* name) {
    QWidget* widget = table.Control(name);
    return QRect(widget->mapTo(&content, QPoint(0, 0)), widget->size());
  };
  EXPECT_EQ(inWindow("B_Inner"), QRect(30, 90, 100, 24));
  EXPECT_EQ(inWindow("B_Right"), QRect(300, 60, 80, 24));

  content.show();
  // Qt holds back resize events for hidden widgets, so the content must be showing before it is
  // resized.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
  content.resize(500, 360);
  // The content grew by 100 and 60: the panel widens from 380 to 480, B_Right moves from 300 to
  // 400 and Bottom from 260 to 320.
  EXPECT_EQ(table.WindowRect("Panel"), QRect(10, 10, 480, 200));
  EXPECT_EQ(inWindow("Panel"), QRect(10, 10, 480, 200));
  EXPECT_EQ(inWindow("B_Right"), QRect(400, 60, 80, 24));
  EXPECT_EQ(inWindow("B_Inner"), QRect(30, 90, 100, 24));
  EXPECT_EQ(inWindow("Bottom"), QRect(10, 320, 100, 20));
  EXPECT_EQ(table.Control("Missing"), nullptr);
}

}  // namespace
}  // namespace corvalis
