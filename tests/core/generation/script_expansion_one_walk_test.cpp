// The expansion makes and counts its entries in one walk: unrolled repeats
// anywhere in a long list come out as they are counted, and the frame bound
// counts the frames of every repeat unrolled before it.
#include <gtest/gtest.h>

#include <string>

#include "../test_support.h"
#include "core/generation/script_expansion.h"
#include "script_test_support.h"

namespace corvalis {
namespace {

using script_test::AddEvents;
using script_test::Refusal;
using script_test::Render;

class ScriptExpansionOneWalkTest : public test_support::SharedStateTest {};

// Many short repeats after and between other events: each is unrolled where it
// stands, and the count says what the expansion made.
TEST_F(ScriptExpansionOneWalkTest, ManyShortUnrollsInALongList) {
  std::string events = "W C";
  std::string expected = "F1 W C";
  AddEvents(s, "W C");
  for (int i = 0; i < 3000; ++i) {
    AddEvents(s, i == 0 ? "SSP2 FS3 W C" : "FS3 W C");
    if (i == 0) expected += " S2";
    expected += " F1 P F1 P F1 W C";
  }
  const ScriptEntries script = ExpandScript(s);
  EXPECT_EQ(Render(script), expected);
  const ExpansionCount count = CountExpansion(s);
  EXPECT_EQ(count.entries, static_cast<int64_t>(script.size()));
  EXPECT_EQ(count.frames, 1 + 3000 * 3);
}

// A second repeat is refused when it and the frames that the first unrolled
// pass the bound, by the count and by the expansion alike; one frame fewer
// and it is counted up to the bound.
TEST_F(ScriptExpansionOneWalkTest, TheBoundCountsTheFramesOfEarlierRepeats) {
  AddEvents(s, "SSP4 FS1000 W FS1 W");
  std::string& second = Messages.EventList.at(3)->ParameterValue[0];
  const int64_t fits = kMaxScriptFrames - 1000;
  second = std::to_string(fits);
  EXPECT_EQ(CountExpansion(s).frames, kMaxScriptFrames);

  second = std::to_string(fits + 1);
  const std::string why = "The Frame Start of row 3 repeats " + std::to_string(fits + 1) +
                          " times, more frames than a script can hold";
  EXPECT_EQ(Refusal(s, true), why);
  EXPECT_EQ(Refusal(s, false), why);
}

}  // namespace
}  // namespace corvalis
