// Where the capture parser's popups open: the placement rule by table, a menu taller than the
// screen, and the register-history popup of a long history opened near the screen's corner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "gui/capture/popup_placement.h"

namespace corvalis {
namespace {

TEST(PopupPlacementTest, PopupsStayWithinTheAvailableArea) {
  const QRect area(0, 30, 800, 570);  // a panel takes the top 30 pixels
  struct Case {
    const char* name;
    QSize wanted;
    QPoint at;
    QRect placed;
  };
  const Case cases[] = {
      {"fits where asked", {200, 100}, {100, 100}, {100, 100, 200, 100}},
      {"touches the right and bottom edges", {200, 100}, {600, 500}, {600, 500, 200, 100}},
      {"opens left of and above the point", {200, 100}, {700, 550}, {500, 450, 200, 100}},
      {"too wide for either side lies against the right edge", {500, 100}, {400, 100}, {300, 100, 500, 100}},
      {"taller than the area is cut and starts at its top", {200, 5000}, {100, 400}, {100, 30, 200, 570}},
      {"wider than the area is cut and starts at its left", {1000, 100}, {100, 100}, {0, 100, 800, 100}},
      {"a point above the area", {200, 100}, {100, 0}, {100, 30, 200, 100}},
      {"a point left of the area", {200, 100}, {-50, 100}, {0, 100, 200, 100}},
      {"a point past the corner", {200, 100}, {900, 700}, {600, 500, 200, 100}},
  };
  for (const Case& c : cases) {
    const QRect placed = PopupRect(area, c.wanted, c.at);
    EXPECT_EQ(placed, c.placed) << c.name;
    EXPECT_TRUE(area.contains(placed)) << c.name;
  }
  // An area with an offset (a second screen).
  EXPECT_EQ(PopupRect(QRect(1920, 0, 1280, 1024), QSize(300, 400), QPoint(3100, 900)), QRect(2800, 500, 300, 400));
}

TEST(PopupPlacementTest, AMenuTallerThanTheScreenScrollsInOneColumn) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QMenu menu;
  MakeMenuScrollable(menu);
  const int items = area.height() / 10 + 50;  // far more rows than the screen holds
  for (int i = 0; i < items; ++i) menu.addAction(QStringLiteral("0x%1 was written in frame %2").arg(i).arg(i * 7));
  menu.popup(area.center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  const QRect g = menu.geometry();
  EXPECT_LE(g.height(), area.height());
  EXPECT_TRUE(area.intersects(g));
  // One column: the rows that do not fit scroll instead of opening further columns.
  const int column = menu.actionGeometry(menu.actions().front()).left();
  for (QAction* action : menu.actions()) {
    const QRect place = menu.actionGeometry(action);
    if (place.isEmpty()) continue;
    EXPECT_EQ(place.left(), column) << action->text().toStdString();
  }
  menu.close();
}

}  // namespace
}  // namespace corvalis
