/*
 * Checks how rows of a register configuration become events in the message list, together with the
 * streams and port rows they imply. Tests build rows with R, pass them to GenerateMessageList with
 * the session, and read back the events, the settings and the returned result. The first tests
 * cover the walk over the rows: loops, delays, enumeration and register access. The later ones
 * cover stream rows, which depend on the register writes in the same list and insert events among
 * those already made. New events go behind existing ones, so tests note the list size first where
 * they run several conversions.
 */
#include "core/tools/register_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../test_support.h"
#include "core/events/event_types.h"
#include "core/files/startup.h"
#include "core/libraries/stream_library_form.h"
#include "core/libraries/stream_library_list.h"
#include "core/model/content.h"
#include "core/model/event_records.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

using Rows = RegisterConfigRows;
// An event as the list shows it: name and summary.
using Shown = std::pair<std::string, std::string>;
using ShownList = std::vector<Shown>;

// The order is command, register address, register data, slave address. A loop count or a delay
// goes in the data cell, so it stands third after an empty address. Stream rows use the same cells
// for their port and slave.
RegisterConfigRow R(std::string command, std::string ra = "", std::string rd = "", std::string slv = "") {
  return {std::move(command), std::move(ra), std::move(rd), std::move(slv)};
}

// Works on a session with an event list and the two connector port rows. The conversion changes
// that session in place, so the tests read Messages, Window1 and Module1 after the call.
class RegisterConversionTest : public test_support::SharedStateTest {
 protected:
  void SetUp() override {
    // The stream tests address the port rows by position, 0 for input and 1 for output, so they
    // are added only if the session has none; a second pair would upset the counts of rows.
    if (Messages.ChannelContent.empty()) AddConnectorPortRows(Messages);
  }

  // An event already in the list before the conversion.
  MsgEvent& Existing(EventKind kind, std::vector<std::string> values) {
    // Overwrites the leading parameter values of a new event and leaves the rest at what
    // AddNewEvent gave it. With no values the event stays as created.
    MsgEvent& e = *AddNewEvent(s, kind);
    for (size_t i = 0; i < values.size(); ++i) e.ParameterValue[i] = values[i];
    return e;
  }

  // Starts at a given index so that a test can leave out the events that were there before its own
  // conversion.
  ShownList ShownFrom(size_t first) const {
    ShownList shown;
    for (size_t i = first; i < Messages.EventList.size(); ++i) {
      shown.emplace_back(Messages.EventList[i]->Name, Messages.EventList[i]->Summary());
    }
    return shown;
  }

  const MsgEvent& Event(size_t i) const { return *Messages.EventList.at(i); }

  // The Frame Start repeat made by a single delay row.
  std::string DelayRepeat(const RegisterConfigRow& row) {
    const size_t first = Messages.EventList.size();
    EXPECT_TRUE(GenerateMessageList(s, {row}, 1).ok);
    return Event(first + 1).ParameterValue[0];
  }
};

// ---- The walk ----

TEST_F(RegisterConversionTest, EmptyListMakesNoEventAndChecksOnce) {
  Existing(EventKind::Ping, {});
  Window1.flgSpotError = 0;
  // Two marks for a list of one event are plainly out of date. Their number dropping to one is how
  // the test sees that the list was checked again even though no row was converted.
  Window1.strEventMark = {"stale", "stale"};
  const RegisterConversionResult result = GenerateMessageList(s, {}, 1);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(result.eventsMade, 0);
  EXPECT_EQ(Messages.EventItemCount, 1);
  EXPECT_EQ(Window1.flgSpotError, 1);
  EXPECT_EQ(Window1.strEventMark.size(), 1u);  // the checker ran over the list
  EXPECT_FALSE(result.pdmModeChanged || result.streamListChanged || result.libraryChanged);
  EXPECT_EQ(result.lastPlacedEvent, -1);
}

// Commands are read without regard to case or to blanks around them, and an unknown one such as
// NONSENSE makes no event. The event that was there before keeps its place at the front.
TEST_F(RegisterConversionTest, RowsBecomeEventsAtTheEnd) {
  Existing(EventKind::Ping, {});
  Window1.flgScriptWasEdited = 0;
  const Rows rows = {
      R(" loop ", "", "3"), R("LOOP", "", "-1"), R("Loop", "", " -1"),
      R("LOOP", "", "0"),   R("BOOT", "", "4"),  R("NONSENSE", "1", "2", "3"),
  };
  const RegisterConversionResult result = GenerateMessageList(s, rows, 1);
  ASSERT_TRUE(result.ok);
  // A loop becomes a comment, Loop Begin, Frame Start and Loop End. The Frame Start covers 15
  // frames, so a count of 3 gives 3 x 15 = 45 in the comment. "-1" is taken as endless, but " -1"
  // with a leading blank is reported as negative, and its summary shows no count.
  const ShownList expected = {
      {"Comment", "The script will stop after 45 frames"},
      {"Loop Begin", "CNT=3"},
      {"Frame Start", "15, ROW=0, COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0"},
      {"Loop End", ""},
      {"Comment", "The script will never stop"},
      {"Loop Begin", "CNT=Infinite"},
      {"Frame Start", "15, ROW=0, COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0"},
      {"Loop End", ""},
      {"Comment", "Row 3 (LOOP): the loop count is negative, so the loop cannot run."},
      {"Loop Begin", "CNT="},
      {"Frame Start", "15, ROW=0, COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0"},
      {"Loop End", ""},
      {"Comment", "The script will stop after 0 frames"},
      {"Loop Begin", "CNT=0"},
      {"Frame Start", "15, ROW=0, COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0"},
      {"Loop End", ""},
      {"RESET", "NBC=2048"},
      {"Frame Start", "4, ROW=0, COL=0, PREQ=0, SS=0xB1, PHY=Repeat, DS=Valid, P=Valid, NAK=0, ACK=0"},
  };
  EXPECT_EQ(ShownFrom(1), expected);
  // Four loops of four events and two events for BOOT make 18; the existing PING is not counted.
  EXPECT_EQ(result.eventsMade, 18);
  // The summary hides the unusable count, but the parameter still holds the cell exactly as it was
  // written.
  EXPECT_EQ(Event(10).ParameterValue[0], " -1");
  EXPECT_EQ(Event(0).Name, "PING");
  EXPECT_EQ(Window1.flgScriptWasEdited, 1);
  EXPECT_EQ(Window1.strEventMark.size(), Messages.EventList.size());
}

// The slave address goes both into the event's own parameter and into the register writes among
// its frames. There the decimal cell "5" turns into "0x05", so changing the parameter alone would
// leave the frames behind.
TEST_F(RegisterConversionTest, EnumerationSetsTheAddressAndItsRegisterWrites) {
  ASSERT_TRUE(GenerateMessageList(s, {R(" enum ", "", "", "5")}, 1).ok);
  ASSERT_EQ(Messages.EventItemCount, 1);
  const MsgEvent& e = Event(0);
  EXPECT_EQ(e.Name, "DEVICE ENUMERATION");
  EXPECT_EQ(e.ParameterValue[0], "5");
  EXPECT_EQ(e.ParameterValue[1], "0 - None");
  ASSERT_GE(e.Frames.size(), 7u);
  EXPECT_EQ(e.Frames[6]->ParameterValue[1], "0x0046");
  EXPECT_EQ(e.Frames[6]->ParameterValue[2], "0x05");
}

// A delay becomes a comment, a Frame Start repeated long enough, and a PING. The repeat is the
// delay divided by the frame period, rounded down, plus one. With 3.90625 us per frame, 10 ms
// gives 2560 + 1 = 2561, and 100 us gives 25 + 1 = 26.
TEST_F(RegisterConversionTest, DelaysMakeCommentFrameStartAndPing) {
  ASSERT_TRUE(GenerateMessageList(s, {R("DELAY_MS", "", "0x0A"), R("delay_us", "", "100")}, 1).ok);
  ASSERT_EQ(Messages.EventItemCount, 6);
  EXPECT_EQ(Event(0).ParameterValue[0], "Delay of about 10 ms.");
  EXPECT_EQ(Event(1).ParameterValue[0], "2561");
  EXPECT_EQ(Event(2).Name, "PING");
  EXPECT_EQ(Event(2).Summary(), "SSP=0, BREQ=0, BREL=0");
  EXPECT_EQ(Event(3).ParameterValue[0], "Delay of about 100 us.");
  EXPECT_EQ(Event(4).ParameterValue[0], "26");
}

// Frame counts of delays at the frame period in force.
TEST_F(RegisterConversionTest, FramePeriodTable) {
  // The list in "before" holds events present ahead of the conversion, and "rows" is what gets
  // converted. Only the former can set the period, as the REG_WRITE case shows.
  struct Case {
    const char* what;
    std::vector<std::pair<EventKind, std::vector<std::string>>> before;
    int64_t bootRows;  // position in the boot-rows menu
    int64_t bootFrequency;
    RegisterConfigRows rows;
    std::string repeat;  // of the last delay's Frame Start
  };
  // The base period is 48 x 2 bits at two bits per clock: 96 / (2 x 12288000) s = 3.90625 us. A
  // frame of 64 x 6 or 192 x 2 bits lasts four times as long, 15.625 us, so 100 us needs 6 + 1 = 7
  // frames. The data 0x1A is 3 x 8 + 2, the same codes 3 and 2 that SET FRAME SHAPE uses for 64
  // rows and 6 columns.
  const std::vector<Case> cases = {
      {"1 ms at 3.90625 us", {}, 0, 12288000, {R("DELAY_MS", "", "1")}, "257"},
      {"2 ms", {}, 0, 12288000, {R("DELAY_MS", "", "2")}, "513"},
      {"100 us", {}, 0, 12288000, {R("DELAY_US", "", "100")}, "26"},
      {"0 us", {}, 0, 12288000, {R("DELAY_US", "", "0")}, "1"},
      {"a negative delay is no delay: -5 us", {}, 0, 12288000, {R("DELAY_US", "", "-5")}, "1"},
      {"a negative delay is no delay: -2 ms", {}, 0, 12288000, {R("DELAY_MS", "", "-2")}, "1"},
      {"WRITE to 0x70 with 0x1A: 64 x 6",
       {{EventKind::Write, {"1", "0x0070", "0x1A"}}},
       0,
       12288000,
       {R("DELAY_US", "", "100")},
       "7"},
      {"SET FRAME SHAPE after the WRITE wins",
       {{EventKind::Write, {"1", "0x0070", "0x1A"}},
        {EventKind::SetFrameShape, {"15 - Broadcast", "0 - Bank 0", "0 - 48 rows", "0 - 2 columns"}}},
       0,
       12288000,
       {R("DELAY_US", "", "100")},
       "26"},
      {"a WRITE to another register is passed over",
       {{EventKind::SetFrameShape, {"15", "0", "3 - 64 rows", "2 - 6 columns"}},
        {EventKind::Write, {"1", "0x0071", "0x00"}},
        {EventKind::FrameStart, {"1"}}},
       0,
       12288000,
       {R("DELAY_US", "", "100")},
       "7"},
      {"a REG_WRITE row to 0x70 does not change the period",
       {},
       0,
       12288000,
       {R("REG_WRITE", "0x0070", "0x1A"), R("DELAY_US", "", "100")},
       "26"},
      {"boot rows are a menu position: 192 rows", {}, 15, 12288000, {R("DELAY_US", "", "100")}, "7"},
      {"a deciding shape without columns falls back to the boot shape",
       {{EventKind::SetFrameShape, {"15", "0", "3", "8"}}},
       0,
       12288000,
       {R("DELAY_US", "", "100")},
       "26"},
      {"no bus frequency: one frame", {}, 0, 0, {R("DELAY_MS", "", "5")}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The shape is taken from events already in the list, so a case run on the list of the one
    // before would inherit its frame period.
    Session fresh = test_support::OpenedSession();
    s = std::move(fresh);
    for (const auto& [kind, values] : c.before) Existing(kind, values);
    // The boot shape is set after the earlier events are in place and is what counts when no event
    // decides the shape. A frequency of 0 leaves no period to divide by, and the repeat then falls
    // back to 1.
    Window1.iBootRows = c.bootRows;
    Window1.iBootFrequency = c.bootFrequency;
    ASSERT_TRUE(GenerateMessageList(s, c.rows, 1).ok);
    EXPECT_EQ(Messages.EventList.back()->Name, "PING");
    // A delay ends with Frame Start and PING, so the repeat stands in the second event from the
    // end, however many events came before.
    EXPECT_EQ(Event(Messages.EventList.size() - 2).ParameterValue[0], c.repeat);
  }
}

// Both cells go beyond what the delay can hold in microseconds. The first exceeds the largest
// signed 64-bit value itself. The second fits as a number, but not once multiplied by 1000, so its
// comment shows that largest value divided by 1000.
TEST_F(RegisterConversionTest, CountsBeyond64BitsAreClampedAndNoted) {
  const RegisterConfigRows rows = {R("DELAY_US", "", "0xFFFFFFFFFFFFFFFF"),
                                   R("DELAY_MS", "", "0x7FFFFFFFFFFFFFFF")};
  ASSERT_TRUE(GenerateMessageList(s, rows, 1).ok);
  ASSERT_EQ(Messages.EventItemCount, 6);
  EXPECT_EQ(Event(0).ParameterValue[0],
            "Delay of about 9223372036854775807 us. (clamped to the largest count)");
  EXPECT_EQ(Event(3).ParameterValue[0], "Delay of about 9223372036854775 ms. (clamped to the largest count)");
  // A period so short that the frame count overflows: the count is clamped.
  Window1.iBootFrequency = 1000000000000000000;
  // This cell fits exactly, so the note in the comment comes from the frame count. These are
  // events 6 to 8, because the list still holds the six made above.
  ASSERT_TRUE(GenerateMessageList(s, {R("DELAY_US", "", "0x7FFFFFFFFFFFFFFF")}, 1).ok);
  EXPECT_EQ(Event(7).ParameterValue[0], "9223372036854775807");
  EXPECT_EQ(Event(6).ParameterValue[0],
            "Delay of about 9223372036854775807 us. (clamped to the largest count)");
}

// How the cells of loop and delay rows are read: a loop count is a count in decimal or hexadecimal
// digits from 0 to the largest 64-bit count, and its comment counts the frames exactly; any other
// count is said at its row, and the loop is still made with the cell as it stands. A hexadecimal
// cell keeps its sign, and a value beyond 64 bits is neither cut nor wrapped.
TEST_F(RegisterConversionTest, CellReadingTable) {
  // The messages carry the row's position counted from 1. Each case converts a single row, so the
  // position is 1 throughout.
  const std::string negative = "Row 1 (LOOP): the loop count is negative, so the loop cannot run.";
  const std::string notACount =
      "Row 1 (LOOP): the loop count is not a count in decimal or hexadecimal digits, so the loop cannot run.";
  const std::string beyond =
      "Row 1 (LOOP): the loop count is beyond 9223372036854775807, the largest a loop can run, so the loop "
      "cannot run.";
  const std::string clampedUs = "Delay of about 9223372036854775807 us. (clamped to the largest count)";
  struct Case {
    RegisterConfigRow row;
    std::string comment;
    std::string second;  // the Loop Begin count, or the delay's Frame Start repeat
  };
  // Loop comments give count x 15, and the product may pass 64 bits: the largest count gives
  // 138350580552821637105. Clamped delays come to about 2361183241434822607 frames; the expected
  // figure ends in 656 because a double of that size can hold only multiples of 512. A delay cell
  // may have blanks around it, whereas a loop cell with blanks is no count.
  const std::vector<Case> cases = {
      {R("LOOP", "", "5"), "The script will stop after 75 frames", "5"},
      // The cell goes into the Loop Begin as it stands, so the comment takes it as the checker does.
      {R("LOOP", "", " 7 "), notACount, " 7 "},
      {R("LOOP", "", "Infinite"), "The script will never stop", "Infinite"},
      {R("LOOP", "", "0x10"), "The script will stop after 240 frames", "0x10"},
      {R("LOOP", "", "0XfF"), "The script will stop after 3825 frames", "0XfF"},
      {R("LOOP", "", "9223372036854775807"), "The script will stop after 138350580552821637105 frames",
       "9223372036854775807"},
      {R("LOOP", "", "0x7FFFFFFFFFFFFFFF"), "The script will stop after 138350580552821637105 frames",
       "0x7FFFFFFFFFFFFFFF"},
      {R("LOOP", "", "-1"), "The script will never stop", "Infinite"},
      {R("LOOP", "", "-5"), negative, "-5"},
      {R("LOOP", "", " -1"), negative, " -1"},
      {R("LOOP", "", "-0x10"), negative, "-0x10"},
      {R("LOOP", "", "abc"), notACount, "abc"},
      {R("LOOP", "", "5abc"), notACount, "5abc"},
      {R("LOOP", "", ""), notACount, ""},
      {R("LOOP", "", "0x"), notACount, "0x"},
      {R("LOOP", "", "&h10"), notACount, "&h10"},
      {R("LOOP", "", "9223372036854775808"), beyond, "9223372036854775808"},
      {R("LOOP", "", "99999999999999999999"), beyond, "99999999999999999999"},
      {R("LOOP", "", "0x8000000000000000"), beyond, "0x8000000000000000"},
      {R("LOOP", "", "0x10000000000000000"), beyond, "0x10000000000000000"},
      {R("DELAY_US", "", "0x10"), "Delay of about 16 us.", "5"},
      {R("DELAY_US", "", "-0x10"), "Delay of about 0 us.", "1"},
      {R("DELAY_US", "", " -0x10"), "Delay of about 0 us.", "1"},
      {R("DELAY_MS", "", "-0x2"), "Delay of about 0 ms.", "1"},
      {R("DELAY_US", "", "-99999999999999999999"), "Delay of about 0 us.", "1"},
      {R("DELAY_US", "", "0x10000000000000000"), clampedUs, "2361183241434822656"},
      {R("DELAY_US", "", "0x10000000000000010"), clampedUs, "2361183241434822656"},
      {R("DELAY_US", "", "99999999999999999999"), clampedUs, "2361183241434822656"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.Command + " " + c.row.RegData);
    // The list keeps growing from case to case, so the events of this row are found relative to
    // its size before the call.
    const size_t first = Messages.EventList.size();
    const RegisterConversionResult result = GenerateMessageList(s, {c.row}, 1);
    EXPECT_TRUE(result.ok) << result.failure;
    ASSERT_GE(Messages.EventList.size(), first + 2);
    EXPECT_EQ(Event(first).ParameterValue[0], c.comment);
    EXPECT_EQ(Event(first + 1).ParameterValue[0], c.second);
    if (c.row.Command == "LOOP") {
      // An unusable count is reported but does not drop the loop, so all four events are expected
      // for the faulty cells too.
      EXPECT_EQ(Messages.EventList.size(), first + 4) << "the loop is made";
    }
  }
}

// ---- Register writes and reads ----

TEST_F(RegisterConversionTest, RegisterRowTable) {
  // "popup" is the slave used when a row has an empty slave cell, and "broadcast" is the check box
  // that sends frame-control writes to address 15.
  struct Case {
    const char* what;
    RegisterConfigRow row;
    int64_t popup;
    int64_t broadcast;
    ShownList expected;
  };
  // A write to 0x0060 or 0x0070 is followed by a Set SSP, and goes to 15 if the box is set, even
  // where the row names slave 3. The address is compared by value: "112" equals 0x70 and counts,
  // while "70" is decimal and does not. The event still shows the cell as written. Reads of the
  // same addresses are left alone.
  const std::vector<Case> cases = {
      {"empty Slv Addr, popup at its first item",
       R("REG_WRITE", "0x0010", "0x05"),
       1,
       1,
       {{"WRITE", "DA=1, RA=0x0010, D=0x05"}}},
      {"0x0070, slave 3, box cleared",
       R("REG_WRITE", "0x0070", "0x1A", "3"),
       1,
       0,
       {{"WRITE", "DA=3, RA=0x0070, D=0x1A"}, {"Set SSP", "P=1"}}},
      {"0x0070, box set, default slave 0",
       R("REG_WRITE", "0x0070", "0x1A"),
       0,
       1,
       {{"WRITE", "DA=15, RA=0x0070, D=0x1A"}, {"Set SSP", "P=1"}}},
      {"112 acts as 0x70",
       R("REG_WRITE", "112", "0x1A", "3"),
       1,
       1,
       {{"WRITE", "DA=15, RA=112, D=0x1A"}, {"Set SSP", "P=1"}}},
      {"70 is seventy", R("REG_WRITE", "70", "0x1A", "3"), 1, 1, {{"WRITE", "DA=3, RA=70, D=0x1A"}}},
      {"summary of a frame-control write",
       R(" Reg_Write ", "0x0060", "0x2C", "3"),
       1,
       1,
       {{"WRITE", "DA=15, RA=0x0060, D=0x2C"}, {"Set SSP", "P=1"}}},
      {"lower case", R("reg_write", "0x0012", "0x01", "4"), 1, 1, {{"WRITE", "DA=4, RA=0x0012, D=0x01"}}},
      {"empty Reg Data stays empty",
       R("REG_WRITE", "0x0012", "", "4"),
       1,
       1,
       {{"WRITE", "DA=4, RA=0x0012, D="}}},
      {"empty Reg Address: value 0", R("REG_WRITE", "", "0x01", "4"), 1, 1, {{"WRITE", "DA=4, RA=, D=0x01"}}},
      {"a read of 0x0060 keeps its address",
       R("REG_READ", "0x0060", "0x00"),
       2,
       1,
       {{"READ", "DA=2, RA=0x0060, CD=0x00"}}},
      {"read with slave and empty data",
       R(" reg_read", "0x0100", "", "7"),
       2,
       1,
       {{"READ", "DA=7, RA=0x0100, CD="}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t first = Messages.EventList.size();
    // The box is part of the session and stays set between cases, so it is assigned anew each
    // time.
    Module1.flgUseBroadcastAddress = c.broadcast;
    ASSERT_TRUE(GenerateMessageList(s, {c.row}, c.popup).ok);
    EXPECT_EQ(ShownFrom(first), c.expected);
  }
}

// Only a cell that is truly empty takes the popup's slave. Two blanks are not empty and go into
// the event unchanged, for writes and reads alike.
TEST_F(RegisterConversionTest, SlaveAddressOfBlanksIsKept) {
  ASSERT_TRUE(
      GenerateMessageList(s, {R("REG_WRITE", "0x0012", "0x01", "  "), R("REG_READ", "0x12", "1", "  ")}, 4)
          .ok);
  EXPECT_EQ(Event(0).ParameterValue[0], "  ");
  EXPECT_EQ(Event(1).ParameterValue[0], "  ");
}

// ---- Streams ----

// Rows that program port 1 of slave 3 (four channels, 1-bit samples) and
// port 2 (eight channels) and start them at frame-control writes.
class StreamStepTest : public RegisterConversionTest {
 protected:
  // Port `port` of slave 3: channel mask, word length code and sample
  // interval code in bank `bank`.
  static Rows Port(int port, int bank, const std::string& mask, const std::string& wordLength,
                   const std::string& interval = "0x00") {
    // The address is made of the port digit, a digit for the bank and the register's last digit.
    // Port 1 in bank 0 gives 0x120 for the channel mask and 0x122 for the interval; bank 1 gives
    // 0x130 and 0x132. The word length at 0x103 has no bank.
    const std::string p = std::to_string(port);
    const std::string b = bank == 0 ? "2" : "3";
    return {R("REG_WRITE", "0x" + p + b + "0", mask, "3"), R("REG_WRITE", "0x" + p + "03", wordLength, "3"),
            R("REG_WRITE", "0x" + p + b + "2", interval, "3")};
  }
  // The order of rows matters, since a stream takes its settings from writes that come before its
  // start.
  static void Add(Rows& rows, const Rows& more) { rows.insert(rows.end(), more.begin(), more.end()); }

  const Content& Row(size_t k) const { return *Messages.ChannelContent.at(k); }
  // The eight channel switches follow two leading parameters, hence indices 2 to 9; the first of
  // those two names the stream.
  std::vector<std::string> Channels(size_t k) const {
    std::vector<std::string> values;
    for (size_t i = 2; i <= 9; ++i) values.push_back(Row(k).ParameterValue[i]);
    return values;
  }
  // Lists all events by name, so that a test sees where an inserted event landed and not just that
  // it exists.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : Messages.EventList) names.push_back(e->Name);
    return names;
  }
};

const std::string kOn = "1 - Active";
const std::string kOff = "0 - Deactivate";

// PCM rows are accepted but have no effect: no event, no stream and no change of mode, whatever
// the case of the command.
TEST_F(StreamStepTest, PcmRowsOnlyChangeNothing) {
  // The copy has to be deep because events and port rows are held through shared pointers. With a
  // plain copy, a changed port row would change in "before" as well and the comparison could not
  // fail.
  const Session before = DeepCopy(s);
  const RegisterConversionResult result =
      GenerateMessageList(s, {R("PCM IN", "", "1", "3"), R("pcm out", "", "2", "3")}, 1);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.eventsMade, 0);
  EXPECT_FALSE(result.pdmModeChanged || result.streamListChanged || result.libraryChanged);
  EXPECT_EQ(Window1.iPDMSetup, before.Window1.iPDMSetup);
  EXPECT_EQ(Row(0).ParameterValue, before.Messages.ChannelContent[0]->ParameterValue);
  EXPECT_EQ(Row(1).ParameterValue, before.Messages.ChannelContent[1]->ParameterValue);
  for (size_t j = 0; j < 4; ++j) EXPECT_TRUE(Module1.Streams[j]->DataStream.empty());
}

// Input and output together share the eight channels: input is marked on 1 to 4 and output on 5 to
// 8, even though the output port's mask 0xFF names eight. The write to 0x0060 starts the ports set
// up in bank 0, the one to 0x0070 those in bank 1, which is why the two ports use different banks.
TEST_F(StreamStepTest, PdmInAndOutShareTheConnector) {
  Rows rows = Port(1, 0, "0x0F", "0x00");
  rows.push_back(R("REG_WRITE", "0x0060", "0x00", "3"));  // input starts: event 3
  Add(rows, Port(2, 1, "0xFF", "0x00"));
  rows.push_back(R("REG_WRITE", "0x0070", "0x00", "3"));  // output starts: event 8
  rows.push_back(R("PDM IN", "", "2", "3"));              // overwritten by the next one
  rows.push_back(R("PDM IN", "", "1", "3"));
  rows.push_back(R("PDM OUT", "", "2", "3"));
  const RegisterConversionResult result = GenerateMessageList(s, rows, 1);
  ASSERT_TRUE(result.ok);
  // The mode is 1 for input alone, 2 for both and 3 for output alone, as this test and the ones
  // after it show.
  EXPECT_EQ(Window1.iPDMSetup, 2);
  EXPECT_TRUE(result.pdmModeChanged);
  EXPECT_TRUE(result.libraryChanged);
  // The letter names the stream set and the digit the position within it, so A0 and A1 show both
  // streams in the first set.
  EXPECT_EQ(Row(0).ParameterValue[0], "A0 - Slave 3, Port 1");
  EXPECT_EQ(Channels(0), (std::vector<std::string>{kOn, kOn, kOn, kOn, kOff, kOff, kOff, kOff}));
  EXPECT_EQ(Row(1).ParameterValue[0], "A1 - Slave 3, Port 2");
  EXPECT_EQ(Channels(1), (std::vector<std::string>{kOff, kOff, kOff, kOff, kOn, kOn, kOn, kOn}));
  // One PDM Enable is made for the pair, directly behind the write that starts the input. It
  // pushes the later events down by one, so the output's write, event 8 when it was made, ends up
  // at index 9.
  const std::vector<std::string> expected = {"WRITE", "WRITE", "WRITE", "WRITE", "PDM Enable", "Set SSP",
                                             "WRITE", "WRITE", "WRITE", "WRITE", "Set SSP"};
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(result.lastPlacedEvent, 4);
  EXPECT_EQ(Module1.Streams[0]->iNumberOfStream, 2);
}

// With no input to share with, the output's channels are marked from the first on. The mask 0x3F
// has six bits set, so six channels are on.
TEST_F(StreamStepTest, PdmOutputAloneMarksFromChannelOne) {
  Rows rows = Port(2, 0, "0x3F", "0x00");
  rows.push_back(R("REG_WRITE", "0x0060", "0x00", "3"));
  rows.push_back(R("PDM OUT", "", "2", "3"));
  ASSERT_TRUE(GenerateMessageList(s, rows, 1).ok);
  EXPECT_EQ(Window1.iPDMSetup, 3);
  EXPECT_EQ(Channels(1), (std::vector<std::string>{kOn, kOn, kOn, kOn, kOn, kOn, kOff, kOff}));
}

// The register writes belong to slave 3 while the PDM rows name slave 5, so no write starts a
// stream for them.
TEST_F(StreamStepTest, PdmSlaveWithoutFrameControlWrite) {
  Rows rows = {R("REG_WRITE", "0x0010", "0x01", "3"), R("REG_WRITE", "0x0011", "0x01", "3"),
               R("PDM IN", "", "1", "5"), R("PDM OUT", "", "1", "5")};
  ASSERT_TRUE(GenerateMessageList(s, rows, 1).ok);
  // The stream's description stays empty and no input channel is marked, while the output row
  // still gets channels 5 to 8. The PDM Enable lands behind the first event.
  EXPECT_EQ(Row(0).ParameterValue[0], "A0 - ");
  EXPECT_EQ(Channels(0), std::vector<std::string>(8, kOff));
  EXPECT_EQ(Channels(1), (std::vector<std::string>{kOff, kOff, kOff, kOff, kOn, kOn, kOn, kOn}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"WRITE", "PDM Enable", "WRITE"}));
}

// A stream row's slave and port keep the sign of a hexadecimal cell as of a decimal one: -0x3 is
// no slave 3 and -0x1 no port 1.
TEST_F(StreamStepTest, NegativeHexadecimalSlaveOrPortIsNotThePositiveOne) {
  struct Case {
    const char* port;
    const char* slave;
    std::string row;  // the input port row's stream
  };
  // Only the first pair matches the port that was set up. If the sign of "-0x3" were lost, that
  // row would find the stream of slave 3 and show its name.
  const std::vector<Case> cases = {
      {"1", "3", "A0 - Slave 3, Port 1"},
      {"1", "-3", "A0 - "},
      {"1", "-0x3", "A0 - "},
      {"-1", "3", "A0 - "},
      {"-0x1", "3", "A0 - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slave) + " " + c.port);
    // Starts from a new session because the event list and the streams of the previous case would
    // otherwise take part in the search. The port rows have to be added again, as they were in
    // SetUp.
    s = test_support::OpenedSession();
    AddConnectorPortRows(Messages);
    Rows rows = Port(1, 0, "0x0F", "0x00");
    rows.push_back(R("REG_WRITE", "0x0060", "0x00", "3"));
    rows.push_back(R("PDM IN", "", c.port, c.slave));
    ASSERT_TRUE(GenerateMessageList(s, rows, 1).ok);
    EXPECT_EQ(Row(0).ParameterValue[0], c.row);
  }
}

// The word length code 0x0F stands for samples wider than one bit, which a PDM row cannot take up.
TEST_F(StreamStepTest, PdmStreamOfWiderSamplesIsLeftOut) {
  Rows rows = Port(1, 0, "0x0F", "0x0F");
  rows.push_back(R("REG_WRITE", "0x0060", "0x00", "3"));
  rows.push_back(R("PDM IN", "", "1", "3"));
  const RegisterConversionResult result = GenerateMessageList(s, rows, 1);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(Window1.iPDMSetup, 1);  // the mode is set whatever becomes of the stream
  EXPECT_FALSE(result.libraryChanged);
  EXPECT_EQ(Row(0).ParameterValue[0], "None");
  // Four writes and one Set SSP: no PDM Enable was inserted, in line with the stream being left
  // out.
  EXPECT_EQ(Names().size(), 5u);
}

// A generator stream gets a content row of its own behind the two port rows and leaves the PDM
// mode alone. Its parameters are two leading ones and a feed for each channel in the mask, so 0x0F
// gives 2 + 4 = 6.
TEST_F(StreamStepTest, GeneratorStreamOfFourChannels) {
  Rows rows = Port(1, 0, "0x0F", "0x0F", "0x03");
  rows.push_back(R("REG_WRITE", "0x0060", "0x00", "3"));
  rows.push_back(R("TG STREAM", "", "1", "3"));
  const int64_t streamsBefore = Messages.iStreamCount;
  const RegisterConversionResult result = GenerateMessageList(s, rows, 1);
  ASSERT_TRUE(result.ok);
  EXPECT_FALSE(result.pdmModeChanged);
  ASSERT_EQ(Messages.ChannelContent.size(), 3u);
  EXPECT_EQ(Messages.iStreamCount, streamsBefore + 1);
  const Content& row = Row(2);
  EXPECT_EQ(row.Name, "Set TG Stream");
  EXPECT_EQ(row.ParameterCount, 6);
  EXPECT_EQ(row.ParameterValue[0], "A0 - Slave 3, Port 1");
  for (size_t c = 0; c < 4; ++c) {
    const std::string n = std::to_string(c + 1);
    EXPECT_EQ(row.ParameterName[c + 2], "Channel " + n + " feed (Ch" + n + ")");
    EXPECT_EQ(row.ParameterValue[c + 2], "Sine: 1kHz; -10dBFs");
  }
  // Start Stream stands at index 4, between the starting write at 3 and that write's Set SSP,
  // which moves from 4 to 5.
  const MsgEvent& start = Event(4);
  EXPECT_EQ(start.Name, "Start Stream");
  EXPECT_EQ(start.ParameterValue[0], "A0 - Slave 3, Port 1");
  EXPECT_EQ(start.ParameterCount, 5);
  EXPECT_EQ(Event(5).Name, "Set SSP");
  // The interval register holds one less than the interval, so the code 0x03 gives 4.
  EXPECT_EQ(Module1.Streams[0]->DataStream[0]->iSampleInterval, 4);
}

// A stream's start is inserted directly behind the write that starts it. What happens when two
// streams share that write therefore depends on the order in which they are placed.
TEST_F(StreamStepTest, GeneratorStreamsFollowTheirOwnWrites) {
  struct Case {
    const char* what;
    bool oneWrite;
    std::vector<std::string> definitions;  // of the Start Stream events, in list order
    std::vector<size_t> at;                // their indices
  };
  // With a write each, the first start goes to 4 and the second to 10, after the first insertion
  // has moved everything down by one. With one write at index 6 both go to 7, and the later one
  // pushes the earlier to 8.
  const std::vector<Case> cases = {
      {"different writes", false, {"A0 - Slave 3, Port 1", "A1 - Slave 3, Port 2"}, {4, 10}},
      {"one write: the later stream first", true, {"A1 - Slave 3, Port 2", "A0 - Slave 3, Port 1"}, {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s = test_support::OpenedSession();
    AddConnectorPortRows(Messages);
    Rows rows = Port(1, 0, "0x03", "0x0F");
    if (!c.oneWrite) rows.push_back(R("REG_WRITE", "0x0060", "0x00", "3"));
    Add(rows, Port(2, c.oneWrite ? 0 : 1, "0x01", "0x0F"));
    rows.push_back(R("REG_WRITE", c.oneWrite ? "0x0060" : "0x0070", "0x00", "3"));
    rows.push_back(R("TG STREAM", "", "1", "3"));
    rows.push_back(R("TG STREAM", "", "2", "3"));
    ASSERT_TRUE(GenerateMessageList(s, rows, 1).ok);
    std::vector<std::string> definitions;
    std::vector<size_t> at;
    for (size_t i = 0; i < Messages.EventList.size(); ++i) {
      if (Event(i).Name != "Start Stream") continue;
      definitions.push_back(Event(i).ParameterValue[0]);
      at.push_back(i);
    }
    EXPECT_EQ(definitions, c.definitions);
    EXPECT_EQ(at, c.at);
    EXPECT_EQ(Messages.ChannelContent.size(), 4u);
  }
}

// Both streams start at the write with index 6. The PDM Enable is placed first and then moved down
// by the Start Stream, so the order ends up opposite to that of the rows.
TEST_F(StreamStepTest, PdmAndGeneratorAtOneWrite) {
  Rows rows = Port(1, 0, "0x03", "0x00");
  Add(rows, Port(2, 0, "0x03", "0x0F"));
  rows.push_back(R("REG_WRITE", "0x0060", "0x00", "3"));
  rows.push_back(R("PDM IN", "", "1", "3"));
  rows.push_back(R("TG STREAM", "", "2", "3"));
  const RegisterConversionResult result = GenerateMessageList(s, rows, 1);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(Event(6).Name, "WRITE");
  EXPECT_EQ(Event(7).Name, "Start Stream");
  EXPECT_EQ(Event(8).Name, "PDM Enable");
  EXPECT_EQ(Event(9).Name, "Set SSP");
  // The reported position is that of the last insertion, here the Start Stream, and not the
  // highest index among the inserted events.
  EXPECT_EQ(result.lastPlacedEvent, 7);
}

TEST_F(StreamStepTest, GeneratorStreamWithoutLibraryEntryMakesNothing) {
  // All four sets are given a frame shape that does not fit and hold a stream, so none can take
  // the new one. The stream counter has to be set along with the list, as it is a field of its
  // own.
  for (size_t j = 0; j < 4; ++j) {
    Module1.Streams[j]->iFrameRows = 5;
    Module1.Streams[j]->DataStream.push_back(std::make_shared<Stream>());
    Module1.Streams[j]->iNumberOfStream = 1;
  }
  Rows rows = Port(1, 0, "0x03", "0x0F");
  rows.push_back(R("REG_WRITE", "0x0060", "0x00", "3"));
  rows.push_back(R("TG STREAM", "", "1", "3"));
  const RegisterConversionResult result = GenerateMessageList(s, rows, 1);
  ASSERT_TRUE(result.ok);
  EXPECT_FALSE(result.libraryChanged);
  EXPECT_FALSE(result.streamListChanged);
  // Without a library entry nothing is left half done: no generator row is added to the two port
  // rows, and the five events are the writes and their Set SSP.
  EXPECT_EQ(Messages.ChannelContent.size(), 2u);
  EXPECT_EQ(Names().size(), 5u);
}

// The editor form is passed as an optional last argument. When the stream goes into a different
// set from the one shown, the form has to move there, or it would go on showing a list that does
// not hold the new stream.
TEST_F(StreamStepTest, OpenEditorFollowsTheStreamAndStaysOpen) {
  Module1.Streams[0]->iFrameRows = 5;  // set A of another shape, holding a stream
  Module1.Streams[0]->DataStream.push_back(std::make_shared<Stream>());
  Module1.Streams[0]->iNumberOfStream = 1;
  StreamLibraryForm form;
  // Opens the form on set A, index 0, so that the later index 1 can come only from the conversion.
  RefreshStreamList(form, s, 0);
  Rows rows = Port(1, 0, "0x03", "0x0F");
  rows.push_back(R("REG_WRITE", "0x0060", "0x00", "3"));
  rows.push_back(R("TG STREAM", "", "1", "3"));
  const RegisterConversionResult result = GenerateMessageList(s, rows, 1, &form);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.editorSet, 1);
  EXPECT_EQ(form.iSetIndex, 1);
  ASSERT_EQ(form.ListRows.size(), 1u);
  EXPECT_EQ(form.ListRows[0].description, "Slave 3, Port 1");
  // Set A is taken by a stream of another shape, so the new one becomes the first entry of set B,
  // which the name shows as "B0".
  EXPECT_EQ(Row(2).ParameterValue[0], "B0 - Slave 3, Port 1");
}

}  // namespace
}  // namespace corvalis
