#include "core/events/event_insertion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

// Five comments "e0" to "e4", then a new CONFIGURE DATA PORT event (ten
// frames) as the sixth, last event.
class MoveNewEventBehindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::ResetSharedState();  // empty stream sets, templates
    for (int i = 0; i < 5; ++i) Messages.F_AddComment(w)->ParameterValue[0] = "e" + std::to_string(i);
    Messages.F_DataPortSetup(w);
    objects = Messages.EventList;
  }
  void TearDown() override { Messages.reset(); }

  // Comment text, or "NEW" for the CONFIGURE DATA PORT event.
  static std::vector<std::string> Order() {
    std::vector<std::string> order;
    for (const auto& event : Messages.EventList) {
      order.push_back(event->Name == "Comment" ? event->ParameterValue[0] : "NEW");
    }
    return order;
  }

  Window1State w;
  std::vector<std::shared_ptr<MsgEvent>> objects;
};

TEST_F(MoveNewEventBehindTest, MovesContentsAndKeepsObjects) {
  struct Case {
    int64_t selected;
    int64_t newIndex;
    std::vector<std::string> order;
  };
  const std::vector<std::string> unchanged{"e0", "e1", "e2", "e3", "e4", "NEW"};
  const Case cases[] = {
      {2, 3, {"e0", "e1", "e2", "NEW", "e3", "e4"}},
      {0, 1, {"e0", "NEW", "e1", "e2", "e3", "e4"}},
      {3, 4, {"e0", "e1", "e2", "e3", "NEW", "e4"}},
      {4, 5, unchanged},   // the last event before the new one: nothing moves
      {-1, 5, unchanged},  // nothing selected
      {5, 5, unchanged},   // the new event itself
      {99, 5, unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("selected " + std::to_string(c.selected));
    SetUp();
    w.flgScriptWasEdited = 0;

    EXPECT_EQ(MoveNewEventBehind(w, c.selected), c.newIndex);

    EXPECT_EQ(w.flgScriptWasEdited, 1);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Messages.EventItemCount, 6);
    EXPECT_EQ(Messages.EventList, objects);  // every object keeps its place

    const MsgEvent& moved = *Messages.EventList[static_cast<size_t>(c.newIndex)];
    EXPECT_EQ(moved.Name, "CONFIGURE DATA PORT");
    EXPECT_EQ(moved.Code, "5");
    EXPECT_EQ(moved.ParameterCount, 8);
    EXPECT_EQ(moved.FrameCount, 10);
    ASSERT_EQ(moved.Frames.size(), 10u);
    EXPECT_EQ(moved.Frames[0]->Name, "WRITE");
    for (size_t i = 0; i < Messages.EventList.size(); ++i) {
      const MsgEvent& event = *Messages.EventList[i];
      if (static_cast<int64_t>(i) == c.newIndex) continue;
      EXPECT_EQ(event.Code, "4");
      EXPECT_EQ(event.ParameterCount, 1);
      EXPECT_EQ(event.FrameCount, 0);
      EXPECT_TRUE(event.Frames.empty());
    }
  }
}

TEST_F(MoveNewEventBehindTest, EmptyListOnlyMarksEdited) {
  Messages.ClearEvents();
  w.flgScriptWasEdited = 0;
  EXPECT_EQ(MoveNewEventBehind(w, 0), -1);
  EXPECT_EQ(w.flgScriptWasEdited, 1);
  EXPECT_TRUE(Messages.EventList.empty());
}

// The main window's way: it moves each new event from the observer.
TEST_F(MoveNewEventBehindTest, ObserverPlacesNewEventBehindSelection) {
  int64_t placedAt = -2;
  Messages.OnEventAdded = [this, &placedAt](int64_t index) {
    EXPECT_EQ(index, Messages.EventItemCount - 1);
    placedAt = MoveNewEventBehind(w, 1);
  };
  const auto returned = Messages.F_Ping(w);
  Messages.OnEventAdded = nullptr;

  EXPECT_EQ(placedAt, 2);
  EXPECT_EQ(Messages.EventItemCount, 7);
  EXPECT_EQ(Messages.EventList[2]->Name, "PING");
  EXPECT_EQ(Messages.EventList[2]->Summary(), "SSP=0, BREQ=0, BREL=0");
  // The object returned by the builder stays last and now holds what was
  // shifted into the last place.
  EXPECT_EQ(returned, Messages.EventList.back());
  EXPECT_EQ(returned->Name, "CONFIGURE DATA PORT");
}

}  // namespace
}  // namespace corvalis
