// The main window's controls follow a resize by their lock edges; the window has a least size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include "gui/layout/tab_panel.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

// Each test opens the window, requests a content size and compares widget rectangles with fixed
// numbers. Open() has to come first, since the helpers here work on the window it leaves in
// window_. The tests check the content size again after a request, because a failed ASSERT in
// SetContentSize returns only from that helper and the test would carry on.
class Window1ResizeTest : public Window1Test {
 protected:
  // Shows the window and sets the size of its content.
  void SetContentSize(int width, int height) {
    Window1& window = *window_;
    if (!window.isVisible()) {
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    const QSize content = window.centralWidget()->size();
    // Resizes the outer window by the content's shortfall, so whatever the window holds around its
    // central widget keeps its share. Content of 932x676 asked to be 1032x676 adds QSize(100, 0).
    window.resize(window.size() + QSize(width - content.width(), height - content.height()));
    // Delivers pending layout and resize events, so that rectangles read next are the new ones.
    QApplication::processEvents();
  }

  QRect Place(const char* name) { return InWindow(Find<QWidget>(name)); }
};

TEST_F(Window1ResizeTest, WiderWindowWidensTheListsAndMovesTheGenerationButtons) {
  Open();
  SetContentSize(Window1::kDesignWidth, Window1::kDesignHeight);
  ASSERT_EQ(window_->centralWidget()->size(), QSize(932, 676));
  EXPECT_EQ(Place("TabPanel2"), QRect(20, 9, 892, 561));
  EXPECT_EQ(Place("B_SendToTG"), QRect(707, 596, 90, 44));

  // The 100 extra pixels go to widths (the tab panel's 892 becomes 992) or to left edges
  // (B_SendToTG's 707 becomes 807).
  SetContentSize(1032, 676);
  ASSERT_EQ(window_->centralWidget()->size(), QSize(1032, 676));
  EXPECT_EQ(Place("TabPanel2"), QRect(20, 9, 992, 561));
  EXPECT_EQ(Place("EventListbox"), QRect(251, 115, 749, 396));
  EXPECT_EQ(Place("T_EventComment"), QRect(251, 514, 749, 36));
  EXPECT_EQ(Place("GroupBox4"), QRect(20, 574, 991, 82));
  EXPECT_EQ(Place("B_SendToTG"), QRect(807, 596, 90, 44));
  EXPECT_EQ(Place("B_Finalize"), QRect(909, 596, 90, 44));
  // Buttons, groups and the left-locked settings keep their places.
  EXPECT_EQ(Place("B_Reset"), QRect(251, 52, 100, 24));
  EXPECT_EQ(Place("B_SendMessage"), QRect(50, 511, 174, 24));
  EXPECT_EQ(Place("GroupBox3"), QRect(35, 204, 204, 346));
  EXPECT_EQ(Place("CB_EnableVCD"), QRect(539, 601, 138, 20));
}

TEST_F(Window1ResizeTest, TallerWindowMovesOnlyThePostProcessingGroup) {
  Open();
  // The group's top moves by the 100 pixels gained, 574 to 674, and the controls over it move
  // along.
  SetContentSize(932, 776);
  ASSERT_EQ(window_->centralWidget()->size(), QSize(932, 776));
  EXPECT_EQ(Place("TabPanel2"), QRect(20, 9, 892, 561));
  EXPECT_EQ(Place("EventListbox"), QRect(251, 115, 649, 396));
  EXPECT_EQ(Place("T_EventComment"), QRect(251, 514, 649, 36));
  EXPECT_EQ(Place("GroupBox4"), QRect(20, 674, 891, 82));
  EXPECT_EQ(Place("CB_PingInsert"), QRect(29, 701, 210, 20));
  EXPECT_EQ(Place("T_RestartDelay"), QRect(244, 725, 43, 20));
  EXPECT_EQ(Place("B_Finalize"), QRect(809, 696, 90, 44));
}

TEST_F(Window1ResizeTest, WindowCannotShrinkBelowItsLeastSize) {
  Open();
  // 32 pixels under the design height, so the group's top goes from 574 to 542.
  SetContentSize(932, 644);
  ASSERT_EQ(window_->centralWidget()->size(), QSize(932, 644));
  // The group then lies 28 pixels over the tab panel's bottom edge.
  EXPECT_EQ(Place("GroupBox4"), QRect(20, 542, 891, 82));
  EXPECT_EQ(Place("TabPanel2"), QRect(20, 9, 892, 561));

  SetContentSize(600, 400);
  const QSize content = window_->centralWidget()->size();
  EXPECT_GE(content.width(), 932);
  EXPECT_GE(content.height(), 644);
  // The right lock holds at whatever width the window settled on: 932 - 809 = 123, as is 1032 -
  // 909.
  EXPECT_EQ(Place("B_Finalize").left(), content.width() - 123);
}

}  // namespace
}  // namespace corvalis
