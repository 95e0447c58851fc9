#include "core/generation/script_expansion.h"

#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/events/macro_expansion.h"
#include "script_test_support.h"

namespace corvalis {
namespace {

using script_test::AddEvents;
using script_test::Refusal;
using script_test::Render;

// The Frame Start entries of a script.
int64_t FramesOf(const Script& script) {
  int64_t frames = 0;
  for (size_t i = 0; i < script.size(); ++i) frames += script.HasRecord(i) && script.Name(i) == "Frame Start";
  return frames;
}

class ScriptExpansionTest : public test_support::SharedStateTest {
 protected:
  std::string Expand(const std::string& tokens, int64_t ackAll = 0) {
    AddEvents(s, tokens);
    Window1.flgAckAllFrames = ackAll;
    GenerateScript(s);
    EXPECT_EQ(Messages.ScriptListCount, static_cast<int64_t>(Messages.ScriptList.size()));
    ExpectCountedAsMade();
    return Render(Messages.ScriptList);
  }

  // The count of the expansion is what the expansion made of the list.
  void ExpectCountedAsMade() {
    const ExpansionCount count = CountExpansion(s);
    EXPECT_EQ(count.entries, Messages.ScriptListCount);
    EXPECT_EQ(count.frames, FramesOf(Messages.ScriptList));
  }
};

TEST_F(ScriptExpansionTest, WorkedExample) {
  AddEvents(s, "SSP4 FS3 W R LB PING LE SS R C FS2");
  Window1.flgAckAllFrames = 1;
  GenerateScript(s);
  EXPECT_EQ(Messages.ScriptListCount, 21);
  EXPECT_EQ(Render(Messages.ScriptList), "S4 F1! P F1! P F1! W F1! R LB F1! P LE F1! SS R C F1! P F1! P");
  const std::vector<std::string> codes = {"7", "2", "1", "2", "1", "2", "1", "2", "1", "6", "2",
                                          "1", "6", "2", "3", "1", "4", "2", "1", "2", "1"};
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(Messages.ScriptList[i]->Code, codes[i]) << i;
}

TEST_F(ScriptExpansionTest, WorkedExampleWithoutSyncPeriod) {
  EXPECT_EQ(Expand("FS3 W R LB PING LE SS R C FS2", 1), "F3! W F1! R LB F1! P LE F1! SS R C F2! P");
}

struct WalkCase {
  const char* events;
  int64_t ackAll;
  const char* script;
};

class ScriptWalk : public ScriptExpansionTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ScriptWalk, Expands) {
  EXPECT_EQ(Expand(GetParam().events, GetParam().ackAll), GetParam().script) << GetParam().events;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptWalk,
    ::testing::Values(
        WalkCase{"", 0, ""}, WalkCase{"FS1", 0, "F1 P"},  // a list ending with a Frame Start
        WalkCase{"LE SS", 0, "LE F1 SS P"},               // ... or with a generator command after Loop End
        WalkCase{"FS1 W", 0, "F1 W"},                     // ... or with a bus command
        WalkCase{"FS1 W W", 0, "F1 W F1 W"},              // two commands after one Frame Start
        WalkCase{"W", 1, "F1! W"},                        // a command before any Frame Start
        WalkCase{"W", 0, "F1 W"}, WalkCase{"FS1 FS1", 0, "F1 P F1 P"},  // Frame Start after Frame Start
        WalkCase{"SSP4 FS1 FS0 FS5 W", 0, "S4 F1 P F1 P F1 P F1 P F1 P F1 P F1 W"},
        // A hexadecimal repeat is the number it stands for, as in the checker and the size line.
        WalkCase{"SSP4 FS0x3 FS0X2 W", 0, "S4 F1 P F1 P F1 P F1 P F1 W"},
        // A repeat that is no count is not unrolled: it stays as written, for the XML writer to refuse.
        WalkCase{"SSP4 FS-2 W", 0, "S4 F-2 W"},
        WalkCase{"SSP4 SSP0 FS3 W", 0, "S4 S0 F3 W"},           // period 0 stops the unrolling
        WalkCase{"SSPx FS3 SSP2 FSy W", 0, "Sx F3 S2 P Fy W"},  // a period without a number reads as 0
        WalkCase{"FS1 LB W LE", 0, "F1 P LB F1 W LE"},          // Loop Begin fills the open frame
        WalkCase{"FS1 W LE SS", 0, "F1 W LE F1 SS P"},          // Loop End closes a full frame, no PING
        WalkCase{"FS1 W RST SS", 0, "F1 W RESET F1 SS P"}, WalkCase{"FS1 W CP SS", 0, "F1 W CP F1 SS P"},
        WalkCase{"FS1 RST", 0, "F1 P RESET"},
        WalkCase{"FS1 W SS W", 0, "F1 W SS F1 W"},  // a generator command joins the command's frame
        WalkCase{"FS1 C SSP0 W", 0, "F1 C S0 W"},   // comments and Set SSP do not stop the command
        WalkCase{"UD PING", 0, "F1 USER DEFINED F1 P"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ScriptExpansionTest, FrameStartKeepsItsOwnAcknowledgmentUnlessAllAreAcknowledged) {
  AddEvents(s, "FS2 W");
  Messages.EventList[0]->ParameterValue[9] = "1 - Yes";
  GenerateScript(s);
  EXPECT_EQ(Render(Messages.ScriptList), "F2?1 - Yes W");
  Messages.EventList[0]->ParameterValue[9] = "0 - No";
  Window1.flgAckAllFrames = 1;
  GenerateScript(s);
  EXPECT_EQ(Render(Messages.ScriptList), "F2! W");
}

TEST_F(ScriptExpansionTest, ExpansionLeavesTheListInPlaceAndACopyNamesItsOwnRecords) {
  AddEvents(s, "FS1 W");
  Messages.EventList[1]->AddFrame(std::make_shared<Frame>("x"));
  Messages.SetScript({std::make_shared<MsgEvent>("old"), std::make_shared<MsgEvent>("old")});
  const Session before = DeepCopy(s);
  const ScriptEntries script = ExpandScript(s);
  ASSERT_EQ(script.size(), 2u);
  ASSERT_EQ(script[1]->FrameCount, 1);
  EXPECT_EQ(script[1]->Frames[0]->Name, "x");
  EXPECT_EQ(Messages.EventList[0]->ParameterValue[0], "1");
  EXPECT_EQ(Messages.EventList[1]->FrameCount, 1);
  EXPECT_EQ(Messages.ScriptListCount, 2);  // the expansion alone leaves the script in place
  EXPECT_EQ(Messages.ScriptList[0]->Name, "old");
  GenerateScript(s);
  EXPECT_EQ(Render(Messages.ScriptList), "F1 W");
  EXPECT_EQ(Messages.ScriptListCount, 2);
  EXPECT_EQ(Messages.DumPing->ParameterValue[0], before.Messages.DumPing->ParameterValue[0]);

  // A deep copy's script takes its texts from the copy's records, not from the original's.
  Session copy = DeepCopy(s);
  copy.Messages.EventList[1]->ParameterValue[1] = "0x0042";
  EXPECT_EQ(copy.Messages.ScriptList[1]->ParameterValue[1], "0x0042");
  EXPECT_NE(Messages.ScriptList[1]->ParameterValue[1], "0x0042");
}

TEST_F(ScriptExpansionTest, SnapshotExpandsLikeTheOriginal) {
  AddEvents(s, "SSP2 FS3 W SS R");
  Window1.flgAckAllFrames = 1;
  const Session snapshot = DeepCopy(s);
  AddEvents(s, "W W");  // the user keeps editing
  EXPECT_EQ(Render(ExpandScript(snapshot)), "S2 F1! P F1! P F1! W SS F1! R");
}

TEST_F(ScriptExpansionTest, StopRequestEndsTheWalk) {
  AddEvents(s, "SSP4 FS100000 W");
  std::stop_source stop;
  stop.request_stop();
  EXPECT_LT(ExpandScript(s, stop.get_token()).size(), 10u);
}

// The frame bound, counted before a frame is made: the frames of the list, of its macros and of the
// unrolled repeat together reach kMaxScriptFrames and are counted so; one frame more and the repeat is
// refused, by the count and by the expansion alike, without the memory of its frames.
TEST_F(ScriptExpansionTest, AnUnrollPastTheFrameBoundIsRefusedBeforeAFrameIsMade) {
  AddEvents(s, "FS1 W");                           // 1 frame, 2 entries
  AddNewEvent(s, EventKind::DeviceEnumeration);  // 7 frames, 16 entries with its comments
  AddEvents(s, "SSP4 FS1 W");
  std::string& repeat = Messages.EventList.at(4)->ParameterValue[0];
  const int64_t atBound = kMaxScriptFrames - 8;
  repeat = std::to_string(atBound);
  EXPECT_EQ(Refusal(s, true), "");
  const ExpansionCount count = CountExpansion(s);
  EXPECT_EQ(count.frames, kMaxScriptFrames);
  EXPECT_EQ(count.entries, 2 + 16 + 1 + (2 * atBound - 1) + 1);

  const struct {
    std::string repeat;
    std::string times;
  } past[] = {{std::to_string(atBound + 1), std::to_string(atBound + 1)},
              {"0x8000000", "134217728"},
              {"9223372036854775807", "9223372036854775807"}};
  for (const auto& p : past) {
    SCOPED_TRACE(p.repeat);
    repeat = p.repeat;
    const std::string why = "The Frame Start of row 4 repeats " + p.times + " times, more frames than a script can hold";
    EXPECT_EQ(Refusal(s, true), why);
    EXPECT_EQ(Refusal(s, false), why);
  }

  // Without a sync-point period the repeat is one frame of its count, whatever the count.
  Messages.EventList.at(3)->ParameterValue[0] = "0";
  EXPECT_EQ(CountExpansion(s).frames, 1 + 7 + 1);
}

// ---- Macro events ----

class ScriptMacroTest : public ScriptExpansionTest {
 protected:
  std::shared_ptr<MsgEvent> Macro(EventKind kind) { return AddNewEvent(s, kind); }
  std::string Text(size_t entry) const { return Messages.ScriptList.at(entry)->ParameterValue[0]; }
};

TEST_F(ScriptMacroTest, SingleWriteMacroAfterAFullFrame) {
  AddEvents(s, "FS1 W");
  auto gear = Macro(EventKind::ChangeClockGear);
  ASSERT_EQ(gear->Summary(), "CG=1");
  Window1.flgAckAllFrames = 1;
  GenerateScript(s);
  EXPECT_EQ(Render(Messages.ScriptList), "F1! W C F1! W C");
  EXPECT_EQ(Text(2), "Begin Macro CHANGE CLOCK GEAR(CG=1)");
  EXPECT_EQ(Text(5), "End of Macro CHANGE CLOCK GEAR");
  const auto commentRecord = Messages.ScriptList[2];
  const MsgEvent& comment = *commentRecord;
  EXPECT_EQ(comment.Code, "4");
  EXPECT_EQ(comment.ParameterCount, 1);
  EXPECT_EQ(comment.ParameterName[0], "Text");
  const auto commandRecord = Messages.ScriptList[4];
  const MsgEvent& command = *commandRecord;
  const Frame& sub = *gear->Frames[0];
  EXPECT_EQ(command.Code, "1");
  EXPECT_EQ(command.Name, sub.Name);
  EXPECT_EQ(command.FrameCount, 0);
  EXPECT_EQ(command.ParameterCount, sub.ParameterCount);
  for (size_t i = 0; i < Frame::kParameterEntries; ++i) {
    EXPECT_EQ(command.ParameterName[i], sub.ParameterName[i]);
    EXPECT_EQ(command.ParameterValue[i], sub.ParameterValue[i]);
    EXPECT_EQ(command.ParameterEdit[i], sub.ParameterEdit[i]);
  }
  // Parameter places beyond the sub-frame's count are not copied.
  gear->Frames[0]->ParameterCount = 1;
  GenerateScript(s);
  EXPECT_EQ(Messages.ScriptList[4]->ParameterCount, 1);
  EXPECT_EQ(Messages.ScriptList[4]->ParameterValue[1], "");
  Window1.flgAckAllFrames = 0;
  GenerateScript(s);
  EXPECT_EQ(Render(Messages.ScriptList), "F1 W C F1 W C");
}

TEST_F(ScriptMacroTest, MacroAfterAnEmptyFrameClosesItWithAPing) {
  AddEvents(s, "FS1");
  Macro(EventKind::ChangeClockGear);
  AddEvents(s, "W");
  GenerateScript(s);
  EXPECT_EQ(Render(Messages.ScriptList), "F1 P C F1 W C F1 W");
}

TEST_F(ScriptMacroTest, SetFrameShapeSetsTheSyncPeriod) {
  for (const auto& [period, script] : std::vector<std::pair<std::string, std::string>>{
           {"4", "C F1 W S4 C F1 P F1 P F1 P"}, {"0", "C F1 W S0 C F3 P"}}) {
    Messages.ClearEvents();
    auto shape = Macro(EventKind::SetFrameShape);
    shape->ParameterValue[4] = period;
    SetMacroParameters(s, 0);
    AddEvents(s, "FS3");
    GenerateScript(s);
    ExpectCountedAsMade();
    EXPECT_EQ(Render(Messages.ScriptList), script) << period;
    EXPECT_EQ(Messages.ScriptList[3]->Code, "7");
  }
}

TEST_F(ScriptMacroTest, ClockPauseSubFrameLeavesTheFrameOpen) {
  Macro(EventKind::ActivateClockStop);
  AddEvents(s, "SS CP SS");
  GenerateScript(s);
  ExpectCountedAsMade();
  EXPECT_EQ(Render(Messages.ScriptList), "C F1 W CP C SS CP F1 SS P");
  EXPECT_EQ(Messages.ScriptList[3]->Code, "6");
}

TEST_F(ScriptMacroTest, EveryCommandSubFrameGetsItsOwnFrame) {
  Macro(EventKind::DeviceEnumeration);
  GenerateScript(s);
  ExpectCountedAsMade();
  EXPECT_EQ(Render(Messages.ScriptList), "C F1 R F1 R F1 R F1 R F1 R F1 R F1 W C");
}

TEST_F(ScriptMacroTest, MacroWithoutSubFramesAddsOnlyItsComments) {
  AddEvents(s, "FS1");
  auto gear = Macro(EventKind::ChangeClockGear);
  gear->RemoveFrame(0);
  AddEvents(s, "SS");
  GenerateScript(s);
  // The frame counts as full after the PING, so the generator command joins it.
  EXPECT_EQ(Render(Messages.ScriptList), "F1 P C C SS");
}

TEST_F(ScriptMacroTest, BeginCommentFollowsTheParametersOfTheMoment) {
  auto gear = Macro(EventKind::ChangeClockGear);
  gear->ParameterValue[0] = "2 - Half Frequency";
  GenerateScript(s);
  EXPECT_EQ(Text(0), "Begin Macro CHANGE CLOCK GEAR(CG=2)");
  gear->ParameterCount = 0;
  GenerateScript(s);
  EXPECT_EQ(Text(0), "Begin Macro CHANGE CLOCK GEAR()");
}

}  // namespace
}  // namespace corvalis
