/*
 * Builds scripts from short tokens, runs the passes AnalyzeScript, SetSSP and InsertPing over
 * them, and compares the result as tokens again or as a list of frame shapes. The settings of the
 * passes come from Window1 and the session script lives in Messages, both reached through the
 * shared-state fixture. Some tests call the overloads that work on a given script, others those
 * that take the session and change its list. The last test runs the whole chain in order:
 * GenerateScript fills the list from the events, then shapes, sync points and PING frames are
 * worked into it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../test_support.h"
#include "core/generation/script_expansion.h"
#include "script_test_support.h"

namespace corvalis {
namespace {

using script_test::Render;

// Base of the parameterized suites below as well, so they share the token helpers and the session
// state. The tokens read here are close to what Render writes, but not equal: "F" comes back as
// "F1" and "U" as "USER DEFINED".
class ScriptPassTest : public test_support::SharedStateTest {
 protected:
  // A script from tokens: "F" Frame Start ("F!" with ACK "1", "F3" with Repeat
  // 3), "W" WRITE, "R" READ, "P" PING, "U" USER DEFINED, "C" comment, "S4"
  // Set SSP of period 4, "CP" Clock Pause.
  ScriptEntries Script(const std::string& tokens) { return Records(tokens); }

  // The records of a script from tokens, to change before they become a
  // script (a script's records are not changed through it).
  std::vector<std::shared_ptr<MsgEvent>> Records(const std::string& tokens) {
    std::vector<std::shared_ptr<MsgEvent>> script;
    std::istringstream in(tokens);
    std::string token;
    while (in >> token) {
      std::shared_ptr<MsgEvent> e;
      // Frame and Set SSP tokens are known by their first letter because a number may follow; the
      // others must match as a whole.
      if (token[0] == 'F') {
        // A copy of the session's template, so changing the entry in a test leaves the template as
        // it was.
        e = std::make_shared<MsgEvent>(*Messages.DumFrame);
        // The mark has to come off before the Repeat is read: "F3!" sets ACK to "1", becomes "F3",
        // and then gives Repeat "3". Left in place, it would end up in the Repeat.
        if (token.back() == '!') {
          e->ParameterValue[9] = "1";
          token.pop_back();
        }
        // A bare "F" keeps the Repeat of the template, which the expected texts show as 1.
        if (token.size() > 1) e->ParameterValue[0] = token.substr(1);
      } else if (token == "P") {
        e = std::make_shared<MsgEvent>(*Messages.DumPing);
      } else if (token == "W" || token == "R" || token == "U") {
        e = std::make_shared<MsgEvent>(token == "W" ? "WRITE" : token == "R" ? "READ" : "USER DEFINED");
        e->Code = "1";
        e->ParameterCount = 3;
        e->ParameterValue[0] = "1 - Device 1";
        // An address that does not switch the frame shape, so a plain "W" is neutral until
        // SetWrite gives it another one.
        e->ParameterValue[1] = "0x0010";
        e->ParameterValue[2] = "0x00";
      } else if (token == "C") {
        e = std::make_shared<MsgEvent>("Comment");
        e->Code = "4";
      } else if (token == "CP") {
        e = std::make_shared<MsgEvent>("Clock Pause");
        e->Code = "6";
      } else if (token[0] == 'S') {
        e = std::make_shared<MsgEvent>("Set SSP");
        e->Code = "7";
        // The period is taken as text without a check, which lets "Sx" make a Set SSP whose period
        // is not a number.
        e->ParameterValue[0] = token.substr(1);
      } else {
        // ADD_FAILURE does not stop the test; the bad token is skipped and the rest of the script
        // is still built.
        ADD_FAILURE() << "unknown token " << token;
        continue;
      }
      script.push_back(e);
    }
    return script;
  }

  // Frame Start entries of a script: "ROW | COL".
  static std::vector<std::string> Shapes(const ScriptEntries& script) {
    // Frame Starts put in by InsertPing are listed too, in script order, so expected lists must
    // include them.
    std::vector<std::string> shapes;
    for (const auto& e : script) {
      if (e->Name == "Frame Start") shapes.push_back(e->ParameterValue[1] + " | " + e->ParameterValue[2]);
    }
    return shapes;
  }

  static void SetWrite(MsgEvent& e, const std::string& device, const std::string& address,
                       const std::string& data) {
    e.ParameterValue[0] = device;
    e.ParameterValue[1] = address;
    e.ParameterValue[2] = data;
  }
};

// ---- Frame-shape pass ----

TEST_F(ScriptPassTest, FrameStartsTakeTheBootShape) {
  struct Case {
    int64_t bootRows, bootCols;
    const char* shape;
  };
  // The boot row setting is a position, not the row code itself: 14 gives code 14, but 15 gives
  // code 16 and 22 gives code 23. A position of 30 falls back to the first entry, 48 rows.
  for (const Case& c :
       {Case{0, 0, "0 - 48 rows | 0 - 2 columns"}, Case{14, 7, "14 - 250 rows | 7 - 16 columns"},
        Case{15, 1, "16 - 192 rows | 1 - 4 columns"}, Case{22, 2, "23 - 180 rows | 2 - 6 columns"},
        Case{30, 0, "0 - 48 rows | 0 - 2 columns"}}) {
    ScriptEntries script = Script("F W F P C F");
    Window1.iBootRows = c.bootRows;
    Window1.iBootCols = c.bootCols;
    AnalyzeScript(script, Window1);
    EXPECT_EQ(Shapes(script), std::vector<std::string>(3, c.shape)) << c.bootRows;
  }
  // A script without entries must pass through and stay empty.
  ScriptEntries empty;
  AnalyzeScript(empty, Window1);
  EXPECT_TRUE(empty.empty());
}

// The data byte holds the row code in its upper five bits and the column code in the lower three:
// 0x51 is 10 x 8 + 1, so row code 10 and column code 1, and 0x78 is 15 x 8 + 0. The write counts
// only at address 0x0060 or 0x0070, for a device number other than 0, in a frame with valid parity
// (in any letter case) and no NAK.
TEST_F(ScriptPassTest, FrameControlWritesChangeTheFollowingFrames) {
  struct Case {
    const char* device;
    const char* address;
    const char* data;
    const char* parity;
    const char* nak;
    const char* after;
  };
  const char* boot = "0 - 48 rows | 0 - 2 columns";
  for (const Case& c :
       {Case{"15 - Broadcast", "0x0060", "0x51", "Valid", "0 - No", "10 - 120 rows | 1 - 4 columns"},
        Case{"15 - Broadcast", "0x0070", "0x51", "valid", "0 - No", "10 - 120 rows | 1 - 4 columns"},
        Case{"3 - Device 3", "0x0060", "0x78", "Valid", "0 - No", "15 - 48 rows | 0 - 2 columns"},
        Case{"15 - Broadcast", "0x0061", "0x51", "Valid", "0 - No", boot},
        Case{"0 - Not Enumerated", "0x0060", "0x51", "Valid", "0 - No", boot},
        Case{"Device", "0x0060", "0x51", "Valid", "0 - No", boot},
        Case{"15 - Broadcast", "0x0060", "0x51", "Invalid", "0 - No", boot},
        Case{"15 - Broadcast", "0x0060", "0x51", "Valid", "1 - Yes", boot}}) {
    auto records = Records("F W F P");
    // Parity and NAK belong to the frame that carries the write, while the new shape is expected
    // on the frame after it.
    records[0]->ParameterValue[7] = c.parity;
    records[0]->ParameterValue[8] = c.nak;
    SetWrite(*records[1], c.device, c.address, c.data);
    ScriptEntries script = records;
    AnalyzeScript(script, Window1);
    EXPECT_EQ(Shapes(script), (std::vector<std::string>{boot, c.after})) << c.address << ' ' << c.parity;
  }
  // A later write in a frame with valid parity and no NAK takes effect again.
  auto records = Records("F W F W F");
  // The first write is lost with its frame, so the second frame keeps the boot shape. The second
  // write counts: 0x0A is 1 x 8 + 2, row code 1 and column code 2.
  records[0]->ParameterValue[7] = "Invalid";
  SetWrite(*records[1], "15 - Broadcast", "0x0060", "0x51");
  SetWrite(*records[3], "15 - Broadcast", "0x0060", "0x0A");
  ScriptEntries script = records;
  AnalyzeScript(script, Window1);
  EXPECT_EQ(Shapes(script), (std::vector<std::string>{boot, boot, "1 - 50 rows | 2 - 6 columns"}));
}

// Parameters 10 and 11 force the row and the column separately. The second frame keeps its own 64
// rows but takes the written 4 columns, and the third takes the written 120 rows, so a forced
// value holds for its own frame only and does not replace the shape being tracked.
TEST_F(ScriptPassTest, ForcedRowOrColumnStaysAsTheUserSetIt) {
  auto records = Records("F W F W F P");
  SetWrite(*records[1], "15 - Broadcast", "0x0060", "0x51");
  records[2]->ParameterValue[1] = "3 - 64 Rows";
  records[2]->ParameterValue[10] = "1";
  records[4]->ParameterValue[2] = "5 - 12 Columns";
  records[4]->ParameterValue[11] = "1";
  ScriptEntries script = records;
  AnalyzeScript(script, Window1);
  EXPECT_EQ(Shapes(script),
            (std::vector<std::string>{"0 - 48 rows | 0 - 2 columns", "3 - 64 Rows | 1 - 4 columns",
                                      "10 - 120 rows | 5 - 12 Columns"}));
}

// With the flag set, a frame loses its ACK when its command is a PING, even if a comment, Set SSP
// or Clock Pause stands between them. A frame with a WRITE or with no command keeps it. With the
// flag at 0 nothing is changed.
TEST_F(ScriptPassTest, PingFramesLoseTheAcknowledgmentWhenAllFramesAreAcknowledged) {
  ScriptEntries script = Script("F! C P F! W F! S0 CP P F!");
  Window1.flgAckAllFrames = 1;
  AnalyzeScript(script, Window1);
  EXPECT_EQ(Render(script), "F1 C P F1! W F1 S0 CP P F1!");
  script = Script("F! C P F! W");
  Window1.flgAckAllFrames = 0;
  AnalyzeScript(script, Window1);
  EXPECT_EQ(Render(script), "F1! C P F1! W");
}

// ---- Stream sync points ----

struct SspCase {
  const char* script;
  const char* marked;
};

class ScriptSyncPoints : public ScriptPassTest, public ::testing::WithParamInterface<SspCase> {};

TEST_P(ScriptSyncPoints, Marks) {
  ScriptEntries script = Script(GetParam().script);
  SetSSP(script);
  EXPECT_EQ(Render(script), GetParam().marked);
  SetSSP(script);  // a second run changes nothing
  EXPECT_EQ(Render(script), GetParam().marked);
}

// Frames are counted from the Set SSP on, and the PING of each frame that completes a period is
// marked. A due frame without a PING is passed over: in the second case the eighth frame carries a
// WRITE, and the PING of the ninth stays unmarked. A new period restarts the count, so S3 after
// two further frames marks the third frame behind it, not the first. Comments do not disturb the
// count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSyncPoints,
    ::testing::Values(SspCase{"S4 F P F P F P F P F P F P F P F P F P F P",
                              "S4 F1 P F1 P F1 P F1 P* F1 P F1 P F1 P F1 P* F1 P F1 P"},
                      SspCase{"S4 F P F P F P F P F P F P F P F W F P F P",
                              "S4 F1 P F1 P F1 P F1 P* F1 P F1 P F1 P F1 W F1 P F1 P"},
                      SspCase{"S1 F P F P C F P", "S1 F1 P* F1 P* C F1 P*"},
                      SspCase{"S4 F P F P F P F P F P F P S3 F P F P F P F P F P F P",
                              "S4 F1 P F1 P F1 P F1 P* F1 P F1 P S3 F1 P F1 P F1 P* F1 P F1 P F1 P*"},
                      SspCase{"F P F P F P F P", "F1 P F1 P F1 P F1 P"},
                      SspCase{"Sx F P F P", "Sx F1 P F1 P"},
                      // A period of 0 ends the marking at once.
                      SspCase{"S2 F P F S0 P F P", "S2 F1 P F1 S0 P F1 P"},
                      // A Set SSP of a new period leaves a due frame due.
                      SspCase{"S2 F P F S3 P F P", "S2 F1 P F1 S3 P* F1 P"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The session overload works on Messages.ScriptList in place, with the same result as on a plain
// script.
TEST_F(ScriptPassTest, SyncPointsOfTheSessionScript) {
  Messages.SetScript(Script("S1 F P"));
  SetSSP(s);
  EXPECT_EQ(Render(Messages.ScriptList), "S1 F1 P*");
}

// ---- PING insertion ----

struct PingCase {
  int64_t interval;
  const char* script;
  const char* inserted;
};

class ScriptPingInsertion : public ScriptPassTest, public ::testing::WithParamInterface<PingCase> {};

TEST_P(ScriptPingInsertion, Inserts) {
  Window1.iInsertPing = GetParam().interval;
  Messages.SetScript(Script(GetParam().script));
  InsertPing(s);
  EXPECT_EQ(Render(Messages.ScriptList), GetParam().inserted);
  // The list grows here, so the separately stored count has to follow it.
  EXPECT_EQ(Messages.ScriptListCount, static_cast<int64_t>(Messages.ScriptList.size()));
}

// An interval of n puts a PING frame after n - 1 command frames: with 3, two commands pass, then
// the PING comes. A PING already in the script restarts the count, and a comment does not add to
// it. The PING frame goes in front of a following Frame Start, so none is added behind the last
// command.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptPingInsertion,
    ::testing::Values(
        PingCase{2, "F W F W F W", "F1 W F1 P F1 W F1 P F1 W"},
        PingCase{3, "F W F W F W F W F W", "F1 W F1 W F1 P F1 W F1 W F1 P F1 W"},
        PingCase{3, "F W F R F P F W F W F W", "F1 W F1 R F1 P F1 W F1 W F1 P F1 W"},
        PingCase{2, "F W F U F W", "F1 W F1 USER DEFINED F1 P F1 W"}, PingCase{3, "F W C F W", "F1 W C F1 W"},
        // Nothing while a period is in force; at once when it goes back to 0.
        PingCase{2, "S4 F W F W F W S0 F W", "S4 F1 W F1 W F1 P F1 W S0 F1 P F1 W"},
        PingCase{2, "S4 F W F W F W F W", "S4 F1 W F1 W F1 W F1 W"},
        // An interval below 2 counts as 2.
        PingCase{1, "F W F W", "F1 W F1 P F1 W"}, PingCase{0, "F W F W", "F1 W F1 P F1 W"},
        PingCase{-7, "F W F W", "F1 W F1 P F1 W"},
        // The inserted frame is one frame without acknowledgment.
        PingCase{2, "F3! W F! W", "F3! W F1 P F1! W"},
        // Commands before any Frame Start: the first Frame Start gets a template frame before it.
        PingCase{2, "W W F W", "W W F1 P F1 W"}, PingCase{2, "W W", "W W"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// With no earlier Frame Start to copy, the inserted frame comes from the template and takes its
// shape from the boot settings, here row 10 and column 1.
TEST_F(ScriptPassTest, TemplateFrameCarriesTheBootShape) {
  Window1.iBootRows = 10;
  Window1.iBootCols = 1;
  Window1.iInsertPing = 2;
  const ScriptEntries script = InsertPing(Script("W W F W"), Window1);
  ASSERT_EQ(Render(script), "W W F1 P F1 W");
  EXPECT_EQ(script[2]->ParameterValue[1], "10 - 120 rows");
  EXPECT_EQ(script[2]->ParameterValue[2], "1 - 4 columns");
  EXPECT_EQ(script[2]->Code, "2");
}

// Only the first Frame Start gets the unusual row and parameter 4, so finding them in the inserted
// frame proves that it copies the frame before it, not the one after it or the template.
TEST_F(ScriptPassTest, InsertedFrameCopiesThePreviousFrameStart) {
  Window1.iInsertPing = 2;
  auto records = Records("F W F W");
  records[0]->ParameterValue[1] = "10 - 120 rows";
  records[0]->ParameterValue[4] = "0xB2";
  const ScriptEntries source = records;
  const ScriptEntries script = InsertPing(source, Window1);
  ASSERT_EQ(script.size(), 6u);
  // The inserted entry must be a record of its own; sharing the pointer would let a change to one
  // frame alter the other.
  EXPECT_NE(script[2], source[0]);
  EXPECT_EQ(script[2]->ParameterValue[1], "10 - 120 rows");
  EXPECT_EQ(script[2]->ParameterValue[4], "0xB2");
  EXPECT_EQ(script[3]->Name, "PING");
  EXPECT_EQ(script[3]->Code, "1");
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(script[3]->ParameterValue[i], "0 - No");
}

TEST_F(ScriptPassTest, InsertedFrameAfterAFrameControlWriteHasTheWrittenShape) {
  // The bus runs in the written shape from the frame after the write on, so
  // a PING frame put there takes it; a write that is not taken changes nothing.
  const std::string boot = "0 - 48 rows | 0 - 2 columns";
  const std::string written = "10 - 120 rows | 1 - 4 columns";
  struct Case {
    const char* nak;
    const char* address;
    std::string after;
  };
  for (const Case& c : {Case{"0 - No", "0x0060", written}, Case{"0 - No", "0x0070", written},
                        Case{"1 - Yes", "0x0060", boot}, Case{"0 - No", "0x0061", boot}}) {
    Window1.iInsertPing = 2;
    auto records = Records("F W F W F W");
    records[0]->ParameterValue[8] = c.nak;
    SetWrite(*records[1], "15 - Broadcast", c.address, "0x51");
    ScriptEntries script = records;
    // The shapes are set first, so the original frames already carry the written shape. The first
    // inserted frame copies the frame before the switch, and InsertPing must still give it the new
    // one.
    AnalyzeScript(script, Window1);
    script = InsertPing(script, Window1);
    ASSERT_EQ(Render(script), "F1 W F1 P F1 W F1 P F1 W") << c.address;
    EXPECT_EQ(Shapes(script), (std::vector<std::string>{boot, c.after, c.after, c.after, c.after}))
        << c.nak << ' ' << c.address;
  }
}

TEST_F(ScriptPassTest, InsertedFrameAfterAPeriodEndsSeesTheShapeWrittenSince) {
  // The end of a sync period lets the insertion run at the Set SSP entry; the
  // next PING frame is then a copy of the one inserted there (of a frame with
  // NAK), while a frame since has switched the shape.
  Window1.iInsertPing = 2;
  // Entry 1 is the first Frame Start and entry 4 the second WRITE. At S0 a PING is due and goes in
  // front of the latest Frame Start, ahead of that WRITE, so it keeps the boot shape. The next
  // PING frame comes after the WRITE and takes the written shape, although the frame it copies has
  // NAK set.
  auto records = Records("S4 F W F W S0 F W");
  records[1]->ParameterValue[8] = "1 - Yes";
  SetWrite(*records[4], "15 - Broadcast", "0x0060", "0x51");
  ScriptEntries script = records;
  AnalyzeScript(script, Window1);
  script = InsertPing(script, Window1);
  ASSERT_EQ(Render(script), "S4 F1 W F1 P F1 W S0 F1 P F1 W");
  const std::string boot = "0 - 48 rows | 0 - 2 columns";
  const std::string written = "10 - 120 rows | 1 - 4 columns";
  EXPECT_EQ(Shapes(script), (std::vector<std::string>{boot, boot, boot, written, written}));
}

// The five commands after FS1 each get a frame, with a PING frame after every two. Behind SSP2,
// FS3 with its WRITE becomes two PING frames and the WRITE frame. The second PING there completes
// the period of 2 and is marked; the fourth frame is due as well but holds the WRITE. Only the
// PING frames have lost their ACK.
TEST_F(ScriptPassTest, WholeChainOnAnExpandedScript) {
  script_test::AddEvents(s, "FS1 W W W W R SSP2 FS1 PING FS3 W");
  Window1.flgAckAllFrames = 1;
  Window1.iInsertPing = 3;
  GenerateScript(s);
  AnalyzeScript(s);
  SetSSP(s);
  InsertPing(s);
  EXPECT_EQ(Render(Messages.ScriptList), "F1! W F1! W F1 P F1! W F1! W F1 P F1! R S2 F1 P F1 P* F1 P F1! W");
  EXPECT_EQ(Messages.ScriptListCount, static_cast<int64_t>(Messages.ScriptList.size()));
}

}  // namespace
}  // namespace corvalis
