// The search panel over a shown main window: whatever moves the current hit (a click or a double
// click on a hit, the step buttons, the arrow keys of the hit list), the event it names becomes the
// event list's selection alone, so that Edit > Delete afterwards takes that event and no other.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "../eventlist/event_list_test_support.h"
#include "gui/tools/search_panel.h"

namespace corvalis {
namespace {

class SearchSelectsAloneTest : public EventListTest {
 protected:
  // Events WRITE, READ, WRITE, PING, WRITE, and Edit > Search for "WRITE": hits 0, 2 and 4.
  SearchPanel& SearchWrites() {
    OpenShown();
    for (EventKind kind : {EventKind::Write, EventKind::Read, EventKind::Write, EventKind::Ping, EventKind::Write})
      Press(kind);
    EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("EditSearch")));
    SearchPanel* panel = SearchPanelOf(window_.get());
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("T_Search"));
    field->setText(QStringLiteral("WRITE"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(Hits(*panel)->topLevelItemCount(), 3);
    return *panel;
  }
  static QTreeWidget* Hits(SearchPanel& panel) {
    return panel.findChild<QTreeWidget*>(QStringLiteral("SearchListbox"));
  }
  static QPoint HitPoint(SearchPanel& panel, int hit) {
    return Hits(panel)->visualItemRect(Hits(panel)->topLevelItem(hit)).center();
  }
  // The user clicks the READ event in the event list.
  void ClickRead() {
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, CellPoint(Row(1), 2));
    ASSERT_EQ(SelectedEventRows(), std::vector<int>{1});
  }
  std::vector<int> SelectedEventRows() {
    std::vector<int> selected;
    for (int r = 0; r < List()->topLevelItemCount(); ++r)
      if (Row(r)->isSelected()) selected.push_back(r);
    return selected;
  }
  std::vector<int> MarkedEventRows() {
    std::vector<int> marked;
    for (int r = 0; r < List()->topLevelItemCount(); ++r)
      if (Row(r)->data(2, kCellTagRole).toString() == QStringLiteral("s")) marked.push_back(r);
    return marked;
  }
};

TEST_F(SearchSelectsAloneTest, EveryMoveToAHitSelectsItsEventAlone) {
  SearchPanel& panel = SearchWrites();
  QTreeWidget* hits = Hits(panel);
  const auto button = [&panel](const char* name) {
    QTest::mouseClick(panel.findChild<QPushButton*>(QString::fromUtf8(name)), Qt::LeftButton);
  };
  const auto key = [hits](Qt::Key k) {
    hits->setFocus();
    QTest::keyClick(hits, k);
  };
  // Each move starts from the current hit the one before left, with READ clicked in the list.
  const struct {
    const char* move;
    std::function<void()> run;
    int current;  // the hit made current
    int row;      // the event list's row of its event
  } moves[] = {
      {"B_Next", [&] { button("B_Next"); }, 1, 2},
      {"B_Previous", [&] { button("B_Previous"); }, 0, 0},
      {"the down key", [&] { key(Qt::Key_Down); }, 1, 2},
      {"the up key", [&] { key(Qt::Key_Up); }, 0, 0},
      {"a click on the last hit",
       [&] { QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, HitPoint(panel, 2)); }, 2, 4},
      {"a double click on the middle hit",
       [&] { QTest::mouseDClick(hits->viewport(), Qt::LeftButton, {}, HitPoint(panel, 1)); }, 1, 2},
      {"a click on the current hit", [&] { QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, HitPoint(panel, 1)); },
       1, 2},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.move);
    ClickRead();
    m.run();
    EXPECT_EQ(panel.iSearchIndex(), m.current);
    EXPECT_EQ(SelectedEventRows(), std::vector<int>{m.row});
    EXPECT_EQ(MarkedEventRows(), std::vector<int>{m.row});
    // The list's current row goes with the selection, so that a shift-click extends from the hit.
    EXPECT_EQ(List()->currentItem(), Row(m.row));
  }
}

TEST_F(SearchSelectsAloneTest, DeleteAfterAClickOnAHitRemovesThatEventOnly) {
  for (const char* remove : {"Edit > Delete", "the Delete key"}) {
    SCOPED_TRACE(remove);
    SearchPanel& panel = SearchWrites();
    ClickRead();
    QTest::mouseClick(Hits(panel)->viewport(), Qt::LeftButton, {}, HitPoint(panel, 2));
    if (std::string(remove) == "Edit > Delete") {
      EXPECT_TRUE(window_->RunMenuCommand(QStringLiteral("EditClear")));
    } else {
      QTest::keyClick(List(), Qt::Key_Delete);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"WRITE", "READ", "WRITE", "PING"}));
    panel.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace corvalis
