/*
 * Tests the two records of the event list, MsgEvent and the Frame objects it owns, and the summary
 * text both build from their parameters. Summary reads names and values up to ParameterCount,
 * while CopyFrom takes the entries beyond that count too. A copied event gets new Frame objects,
 * so later edits of either side stay apart. FrameCount has to follow the Frames vector through
 * AddFrame, RemoveFrame and CopyFrom.
 */
#include "core/model/event_records.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace corvalis {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Builds an event whose first entries are the given pairs and whose count matches them. The list
// must fit the event's fixed parameter arrays, since the index is not checked here. Names go in
// through Set, values by plain assignment.
MsgEvent EventWith(const Params& params) {
  MsgEvent event("TEST");
  for (size_t i = 0; i < params.size(); ++i) {
    event.ParameterName.Set(i, params[i].first);
    event.ParameterValue[i] = params[i].second;
  }
  event.ParameterCount = static_cast<int64_t>(params.size());
  return event;
}

// The expected texts follow one cut: the first hyphen goes, along with the character before it and
// everything after it. In "0 - 48 Rows" the hyphen is at index 2, which leaves one character, "0";
// in "1-2" it is at index 1, which leaves none. A hyphen at index 0 cuts nothing.
TEST(ParameterSummaryTest, Rule) {
  struct Case {
    Params params;
    std::string want;
  };
  const Case cases[] = {
      {{{"Device Address (DA)", "0 - Not Enumerated"},
        {"Register Address (RA)", "0x0000"},
        {"Register Data (D)", "0x00"}},
       "DA=0, RA=0x0000, D=0x00"},
      {{{"Repeat", "1"},
        {"Row Control (ROW)", "0 - 48 Rows"},
        {"Select PHY (PHY)", "Repeat - previous value"},
        {"Dynamic Sync (DS)", "Valid"}},
       "1, ROW=0, PHY=Repeat, DS=Valid"},
      {{{"Stream Definition (S)", "None"}, {"Data Lane (L)", "0 - Primary Data Lane 0"}}, "S=None, L=0"},
      {{{"Channel 1 (Ch1)", "Sine: 1kHz; -10dBFs"}}, "Ch1=Sine: 1kHz;"},
      {{}, ""},
      // A digit, a hyphen and more: cut to nothing, leaving the label alone.
      {{{"Value (V)", "1-2"}}, "V="},
      // A value that starts with "-" shows whole.
      {{{"Offset (O)", "-12"}, {"Text", "-- note"}}, "O=-12, -- note"},
      // A "(" without a later ")" gives no label and no "=".
      {{{"Broken (X", "5"}, {"Odd) (Y)", "6"}}, "5, Y=6"},
      {{{"Empty ()", "7"}}, "=7"},
  };
  for (const auto& c : cases) EXPECT_EQ(EventWith(c.params).Summary(), c.want);
}

TEST(ParameterSummaryTest, OnlyEntriesInUse) {
  // A Start Stream keeps its channel entries beyond the count.
  MsgEvent event = EventWith({{"Stream Definition (S)", "A0 - s"}, {"Channel 1 (Ch1)", "PRBS"}});
  event.ParameterCount = 1;
  EXPECT_EQ(event.Summary(), "S=A0");
  // A negative count is treated like zero, giving an empty summary.
  event.ParameterCount = -1;
  EXPECT_EQ(event.Summary(), "");
  event.ParameterCount = 99;  // never reads beyond the arrays
  // The unused entries are empty but still bring their separators: "S=A0, " is 6 characters,
  // "Ch1=PRBS, " 10 and the empty third entry ", " 2, which makes the 18 compared.
  EXPECT_EQ(event.Summary().substr(0, 18), "S=A0, Ch1=PRBS, , ");

  Frame frame("WRITE");
  frame.ParameterName[0] = "Device Address (DA)";
  frame.ParameterValue[0] = "3";
  frame.ParameterCount = 1;
  EXPECT_EQ(frame.Summary(), "DA=3");
}

Frame MakeFrame(const std::string& name, const std::string& value) {
  Frame frame(name);
  frame.ParameterName[0] = "Register Data (D)";
  frame.ParameterValue[0] = value;
  frame.ParameterEdit[0] = 1;
  frame.ParameterCount = 1;
  return frame;
}

TEST(FrameTest, CopyTakesEveryField) {
  Frame source = MakeFrame("WRITE", "0x12");
  // Entry 8 lies beyond the count of 1, so a copy that stopped at ParameterCount would miss it.
  source.ParameterName[8] = "extra";
  source.ParameterValue[8] = "v8";
  source.ParameterEdit[8] = 1;
  source.Editable = 0;

  Frame target;
  EXPECT_EQ(target.Name, "");
  EXPECT_EQ(target.Editable, 1);
  // The source has an empty value at index 5, and the copy must overwrite this text with it
  // instead of merging.
  target.ParameterValue[5] = "stale";
  target.CopyFrom(source);
  EXPECT_EQ(target.Name, "WRITE");
  EXPECT_EQ(target.ParameterCount, 1);
  EXPECT_EQ(target.Editable, 0);
  EXPECT_EQ(target.ParameterName, source.ParameterName);
  EXPECT_EQ(target.ParameterValue, source.ParameterValue);
  EXPECT_EQ(target.ParameterEdit, source.ParameterEdit);
}

TEST(MsgEventTest, CopyOwnsNewFrames) {
  MsgEvent source("SET FRAME SHAPE");
  source.Code = "5";
  source.ParameterName.Set(0, "Row Control (ROW)");
  source.ParameterValue[0] = "1 - 50 Rows";
  source.ParameterEdit[0] = 0;
  // Entry 11 is outside the count of 1 as well and has to survive the copy.
  source.ParameterName.Set(11, "forced");
  source.ParameterValue[11] = "1";
  source.ParameterCount = 1;
  source.AddFrame(std::make_shared<Frame>(MakeFrame("WRITE", "0x01")));
  source.AddFrame(std::make_shared<Frame>(MakeFrame("Set SSP", "0x02")));

  MsgEvent target("OLD");
  // The target starts with more frames than the source, so the copy has to shrink the list from 4
  // to 2 and not just overwrite its front.
  for (int i = 0; i < 4; ++i) target.AddFrame(std::make_shared<Frame>(MakeFrame("READ", "0xFF")));
  // Holding the old frame keeps its address in use, so a new frame cannot land on it and spoil the
  // comparison below.
  const auto oldFrame = target.Frames[0];
  ASSERT_EQ(target.FrameCount, 4);

  target.CopyFrom(source);
  EXPECT_EQ(target.Name, "SET FRAME SHAPE");
  EXPECT_EQ(target.Code, "5");
  EXPECT_EQ(target.ParameterCount, 1);
  EXPECT_EQ(target.ParameterValue, source.ParameterValue);
  EXPECT_EQ(target.ParameterName[11], "forced");
  ASSERT_EQ(target.FrameCount, 2);
  ASSERT_EQ(target.Frames.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(target.Frames[i], source.Frames[i]);
    EXPECT_NE(target.Frames[i], oldFrame);
    EXPECT_EQ(target.Frames[i]->Name, source.Frames[i]->Name);
    EXPECT_EQ(target.Frames[i]->ParameterValue, source.Frames[i]->ParameterValue);
  }

  // Editing the copy shows whether frames or values are still shared with the source.
  target.Frames[0]->ParameterValue[0] = "0x99";
  target.ParameterValue[0] = "2 - 60 Rows";
  EXPECT_EQ(source.Frames[0]->ParameterValue[0], "0x01");
  EXPECT_EQ(source.ParameterValue[0], "1 - 50 Rows");

  // A copy that cleared its own frames before reading the source would lose them in this call.
  target.CopyFrom(target);  // copying onto itself changes nothing
  EXPECT_EQ(target.FrameCount, 2);
  EXPECT_EQ(target.Frames[0]->ParameterValue[0], "0x99");
}

TEST(MsgEventTest, FrameCountFollowsFrames) {
  MsgEvent event("E");
  event.AddFrame(std::make_shared<Frame>("A"));
  event.AddFrame(std::make_shared<Frame>("B"));
  // Indexes outside the list, above or below, are ignored and leave the count at 2.
  event.RemoveFrame(5);
  event.RemoveFrame(-1);
  EXPECT_EQ(event.FrameCount, 2);
  // Removing the front entry moves B down to index 0.
  event.RemoveFrame(0);
  ASSERT_EQ(event.FrameCount, 1);
  EXPECT_EQ(event.Frames[0]->Name, "B");
}

}  // namespace
}  // namespace corvalis
