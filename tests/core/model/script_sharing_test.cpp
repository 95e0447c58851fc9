// A copy of a script shares its entries with the script it copies until one of the two changes
// them: the live state, a window and a task's snapshot hold one script, and a change made through
// one copy never reaches another.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/event_records.h"
#include "core/model/script.h"

namespace corvalis {
namespace {

std::shared_ptr<MsgEvent> Named(const std::string& name) {
  auto record = std::make_shared<MsgEvent>(name);
  record->Code = "4";
  return record;
}

TEST(ScriptSharing, CopiesShareUntilOneChangesAndNeverSeeTheOthersChanges) {
  Script live({Named("first"), Named("second")});
  const Script shown = live;
  EXPECT_TRUE(shown.SharesEntriesWith(live));

  // Growing, changing an entry, clearing: each through the live script only.
  live.push_back(Named("third"));
  EXPECT_FALSE(shown.SharesEntriesWith(live));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(live.size(), 3u);
  Script again = live;
  again.Entry(0).flags = kScriptRepeatOne;
  EXPECT_EQ(live.Entry(0).flags, 0);
  EXPECT_EQ(again.Value(0, 0), "1");
  live.clear();
  EXPECT_TRUE(live.empty());
  EXPECT_EQ(again.size(), 3u);
  EXPECT_EQ(shown.Name(1), "second");
  EXPECT_EQ(again.Name(2), "third");

  // A moved-from script is an empty one that can be filled again.
  Script moved = std::move(again);
  EXPECT_EQ(moved.size(), 3u);
  again.push_back(Named("anew"));  // NOLINT(bugprone-use-after-move): a moved-from script is empty
  EXPECT_EQ(again.size(), 1u);
  EXPECT_EQ(again.Name(0), "anew");
  EXPECT_EQ(moved.Name(0), "first");
}

}  // namespace
}  // namespace corvalis
