/*
 * Checks how captured bus commands become script events and how a list of frame numbers survives
 * its way through text and back. The fixture tests drop CapturedCommand values into the shared
 * session s, then read the new rows from Messages and the checker's results from Window1. The
 * mapping test opens a new session for each case, so every drop there meets an empty list. The
 * frame text test needs no session and calls the two text functions directly.
 */
#include "core/checker/captured_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../test_support.h"
#include "core/model/event_records.h"

namespace corvalis {
namespace {

class CapturedCommandsTest : public test_support::SharedStateTest {
 protected:
  // at() throws on a row that is not there; a negative index becomes a huge size_t and throws as
  // well.
  MsgEvent& Event(int64_t index) { return *Messages.EventList.at(static_cast<size_t>(index)); }
  std::vector<std::string> Values(int64_t index) {
    return {Event(index).ParameterValue[0], Event(index).ParameterValue[1], Event(index).ParameterValue[2]};
  }
};

CapturedCommand Command(uint8_t code, uint32_t device, uint32_t reg, uint32_t data) {
  CapturedCommand command;
  command.code = code;
  command.deviceAddress = device;
  command.registerAddress = reg;
  command.data = data;
  return command;
}

TEST_F(CapturedCommandsTest, MappingOfEveryCode) {
  struct Case {
    CapturedCommand command;
    const char* name;  // nullptr: passed over
    std::vector<std::string> values;
    const char* summary;
  };
  const std::vector<Case> cases = {
      {Command(3, 5, 0x12, 0x5), "WRITE", {"5", "0x0012", "0x05"}, "DA=5, RA=0x0012, D=0x05"},
      {Command(2, 15, 0xABCD, 0x77), "READ", {"15", "0xABCD", "0x00"}, "DA=15, RA=0xABCD, CD=0x00"},
      {Command(0, 3, 0, 0xFF), "PING", {"0 - No", "0 - No", "0 - No"}, "SSP=0, BREQ=0, BREL=0"},
      {Command(1, 1, 1, 1), nullptr, {}, nullptr},
      {Command(4, 1, 1, 1), nullptr, {}, nullptr},
      {Command(7, 1, 1, 1), nullptr, {}, nullptr},
  };
  for (const Case& c : cases) {
    s = test_support::OpenedSession();
    const std::vector<CapturedCommand> one = {c.command};
    // With -1 as the selected row and an empty list, the new event must become row 0.
    const std::vector<int64_t> created = DropCapturedCommands(s, one, -1);
    if (c.name == nullptr) {
      EXPECT_TRUE(created.empty()) << int(c.command.code);
      EXPECT_EQ(Messages.EventItemCount, 0);
      EXPECT_FALSE(EventKindOfCapturedCommand(c.command).has_value());
      continue;
    }
    ASSERT_EQ(created, std::vector<int64_t>{0}) << c.name;
    EXPECT_EQ(Event(0).Name, c.name);
    EXPECT_EQ(Values(0), c.values) << c.name;
    EXPECT_EQ(Event(0).Summary(), c.summary);
  }
}

TEST_F(CapturedCommandsTest, OrderBehindTheSelectedEventAndOneCheckerRun) {
  for (int i = 0; i < 3; ++i) AddNewEvent(s, EventKind::Comment);
  // Cleared after the setup insertions, so that the 1 read at the end can come from the drop
  // alone.
  Window1.flgScriptWasEdited = 0;
  const std::vector<CapturedCommand> commands = {Command(3, 1, 2, 3), Command(1, 0, 0, 0), Command(2, 4, 5, 6)};
  // The middle command has code 1 and is passed over without leaving a gap: WRITE and READ take
  // rows 1 and 2, and the two comments behind row 0 move to rows 3 and 4.
  EXPECT_EQ(DropCapturedCommands(s, commands, 0), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(Event(1).Name, "WRITE");
  EXPECT_EQ(Event(2).Name, "READ");
  EXPECT_EQ(Event(3).Name, "Comment");
  EXPECT_EQ(Event(4).Name, "Comment");
  EXPECT_EQ(Window1.flgSpotError, 1);
  EXPECT_EQ(Window1.strEventMark.size(), 5u);  // the checker ran over the whole list at the end
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
}

TEST_F(CapturedCommandsTest, DropWithoutCommandsRunsTheCheckerAndMarksNothing) {
  AddNewEvent(s, EventKind::Comment);
  Window1.flgScriptWasEdited = 0;
  EXPECT_TRUE(DropCapturedCommands(s, std::vector<CapturedCommand>{}, -1).empty());
  EXPECT_EQ(Window1.flgScriptWasEdited, 0);
  EXPECT_EQ(Window1.strEventMark.size(), 1u);
}

TEST(CapturedFramesTextTest, RoundTripAndBoundsCheck) {
  const std::vector<int64_t> frames = {0, 17, 4};
  const std::string text = CapturedFramesText(frames);
  EXPECT_EQ(text, "FI:0\r\n17\r\n4\r\n");
  EXPECT_EQ(ParseCapturedFrames(text, 18), frames);
  // The second argument is an exclusive upper bound: 17 is kept below 18 but dropped below 17,
  // without losing the 4 behind it.
  EXPECT_EQ(ParseCapturedFrames(text, 17), (std::vector<int64_t>{0, 4}));
  EXPECT_TRUE(ParseCapturedFrames(text, 0).empty());
  EXPECT_TRUE(ParseCapturedFrames("XX:1\r\n", 10).empty());
  EXPECT_TRUE(ParseCapturedFrames("", 10).empty());
  // Bad lines are skipped one by one: a negative number, letters, trailing letters, a number too
  // large for 64 bits and an empty line. Bare line feeds and a last line without a line end are
  // accepted.
  EXPECT_EQ(ParseCapturedFrames("FI:3\n-1\nx\n2a\n99999999999999999999999\n\n5", 10), (std::vector<int64_t>{3, 5}));
}

}  // namespace
}  // namespace corvalis
