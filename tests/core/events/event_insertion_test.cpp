#include "core/events/event_insertion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

// Five comments "e0" to "e4", then a new CONFIGURE DATA PORT event (ten
// frames) as the sixth, last event.
class MoveNewEventBehindTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }

  // A new state holding the six events.
  void Build() {
    s = test_support::OpenedSession();  // empty stream sets, templates
    for (int i = 0; i < 5; ++i)
      AddNewEvent(s, EventKind::Comment)->ParameterValue[0] = "e" + std::to_string(i);
    AddNewEvent(s, EventKind::ConfigureDataPort);
    objects = s.Messages.EventList;
  }

  // Comment text, or "NEW" for the CONFIGURE DATA PORT event.
  std::vector<std::string> Order() const {
    std::vector<std::string> order;
    for (const auto& event : s.Messages.EventList) {
      order.push_back(event->Name == "Comment" ? event->ParameterValue[0] : "NEW");
    }
    return order;
  }

  Session s;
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
    Build();
    s.Window1.flgScriptWasEdited = 0;

    EXPECT_EQ(MoveNewEventBehind(s, c.selected), c.newIndex);

    EXPECT_EQ(s.Window1.flgScriptWasEdited, 1);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(s.Messages.EventItemCount, 6);
    EXPECT_EQ(s.Messages.EventList, objects);  // every object keeps its place

    const MsgEvent& moved = *s.Messages.EventList[static_cast<size_t>(c.newIndex)];
    EXPECT_EQ(moved.Name, "CONFIGURE DATA PORT");
    EXPECT_EQ(moved.Code, "5");
    EXPECT_EQ(moved.ParameterCount, 8);
    EXPECT_EQ(moved.FrameCount, 10);
    ASSERT_EQ(moved.Frames.size(), 10u);
    EXPECT_EQ(moved.Frames[0]->Name, "WRITE");
    for (size_t i = 0; i < s.Messages.EventList.size(); ++i) {
      const MsgEvent& event = *s.Messages.EventList[i];
      if (static_cast<int64_t>(i) == c.newIndex) continue;
      EXPECT_EQ(event.Code, "4");
      EXPECT_EQ(event.ParameterCount, 1);
      EXPECT_EQ(event.FrameCount, 0);
      EXPECT_TRUE(event.Frames.empty());
    }
  }
}

TEST_F(MoveNewEventBehindTest, EmptyListOnlyMarksEdited) {
  s.Messages.ClearEvents();
  s.Window1.flgScriptWasEdited = 0;
  EXPECT_EQ(MoveNewEventBehind(s, 0), -1);
  EXPECT_EQ(s.Window1.flgScriptWasEdited, 1);
  EXPECT_TRUE(s.Messages.EventList.empty());
}

// The main window's way: it places each event that a builder returns.
TEST_F(MoveNewEventBehindTest, NewEventPlacedBehindSelection) {
  const auto returned = AddNewEvent(s, EventKind::Ping);
  ASSERT_EQ(returned, s.Messages.EventList.back());
  EXPECT_EQ(s.Messages.EventItemCount, 7);
  const int64_t placedAt = MoveNewEventBehind(s, 1);

  EXPECT_EQ(placedAt, 2);
  EXPECT_EQ(s.Messages.EventItemCount, 7);
  EXPECT_EQ(s.Messages.EventList[2]->Name, "PING");
  EXPECT_EQ(s.Messages.EventList[2]->Summary(), "SSP=0, BREQ=0, BREL=0");
  // The object returned by the builder stays last and now holds what was
  // shifted into the last place.
  EXPECT_EQ(returned, s.Messages.EventList.back());
  EXPECT_EQ(returned->Name, "CONFIGURE DATA PORT");
}

// Two states: placing an event in one leaves the other as it was.
TEST_F(MoveNewEventBehindTest, OtherStateUntouched) {
  Session other = test_support::OpenedSession();
  AddNewEvent(other, EventKind::Comment)->ParameterValue[0] = "o0";
  AddNewEvent(other, EventKind::Write);
  EXPECT_EQ(MoveNewEventBehind(s, 0), 1);
  EXPECT_EQ(other.Window1.flgScriptWasEdited, 0);
  ASSERT_EQ(other.Messages.EventItemCount, 2);
  EXPECT_EQ(other.Messages.EventList[0]->ParameterValue[0], "o0");
  EXPECT_EQ(other.Messages.EventList[1]->Name, "WRITE");
}

}  // namespace
}  // namespace corvalis
