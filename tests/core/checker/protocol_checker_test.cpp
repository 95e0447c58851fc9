/*
 * Runs the protocol checker over small scripts and compares its marks and messages with expected
 * ones. A Case holds its script as Ev values; Build turns them into events of a newly opened
 * session, SpotErrors leaves its findings in Window1, and Marks, Entries and Expected bring both
 * sides into the same form. Setup has to run before Build and SpotErrors, because it provides the
 * stream library and the settings that the checker reads. The tests behind the case tables call
 * the target and granularity functions directly, then check that runs do not influence one another
 * and that a batch of insertions postpones the checker.
 */
#include "core/checker/protocol_checker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../test_support.h"
#include "core/checker/targets.h"
#include "core/events/event_types.h"
#include "core/files/support_text_file.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

using K = EventKind;

// ---- Events of a case ----

// One event: its type, the parameter values that differ from the builder's
// defaults, and optionally another frame count or another name.
struct Ev {
  K kind;
  // Pairs of a parameter index and its text. Build writes them with at(), so an index the event
  // does not have throws instead of writing past the parameters.
  std::vector<std::pair<size_t, std::string>> values{};
  // A negative count keeps the frame count the event was created with; 0 is a real value and is
  // applied.
  int64_t frames = -1;
  std::string name{};
};

Ev Of(K kind, std::vector<std::pair<size_t, std::string>> values = {}) {
  return {kind, std::move(values)};
}
Ev Write(const std::string& address, const std::string& reg, const std::string& data) {
  return {K::Write, {{0, address}, {1, reg}, {2, data}}};
}
// A WRITE to address 14, which reaches nobody and gives no message: a plain
// bus frame.
Ev Idle() {
  return Write("14", "0x0000", "0x00");
}
// The cases show which index drives which finding: 0 is the repeat, 4 the static sync, 6 the
// dynamic sync, 7 the parity, 8 the NAK, 9 the forced ACK, 10 the row control and 11 the column
// control. Parameters left out keep the builder's defaults, which give no finding.
Ev FrameStart(std::vector<std::pair<size_t, std::string>> values = {}) {
  return {K::FrameStart, std::move(values)};
}
// The checker goes by the number at the start of a value: "3 - Reserved" is group 3, and a bare
// "4" typed by hand is read as group 4.
Ev Enum(const std::string& address, const std::string& group = "0 - None") {
  return {K::DeviceEnumeration, {{0, address}, {1, group}}};
}
// Row and column are codes, not sizes: row "0" is 48 rows, column "0" is 2 columns and column "1"
// is 4 columns. Texts with a description, such as "1 - 4 columns", work as well.
Ev Shape(const std::string& address, const std::string& bank, const std::string& row,
         const std::string& column, const std::string& ssp) {
  return {K::SetFrameShape, {{0, address}, {1, bank}, {2, row}, {3, column}, {4, ssp}}};
}
// Index 3 is left out and keeps the builder's default. In the stream text the letter selects the
// set and the digits behind it the position in that set, so "A10 - s" is the eleventh stream of
// set A. The text behind the dash need not match the stream's name.
Ev DataPort(const std::string& address, const std::string& port, const std::string& bank,
            const std::string& stream, const std::string& invert = "0 - Current Bank") {
  return {K::ConfigureDataPort, {{0, address}, {1, port}, {2, bank}, {4, stream}, {5, invert}}};
}
// CONFIGURE CHANNELS with channel 1 set to `channel1`, the others deactivated.
Ev Channels(const std::string& address, const std::string& port, const std::string& bank,
            const std::string& channel1 = "1 - Activate") {
  return {K::ConfigureChannels, {{0, address}, {1, port}, {2, bank}, {3, channel1}}};
}
Ev SetSSP(const std::string& period) {
  return {K::SetSSP, {{0, period}}};
}
Ev PageAddress(const std::string& address) {
  return {K::SetPageAddress, {{0, address}}};
}
// Works on its own copy of the event, so it can wrap Of(...) directly inside a case table.
Ev Frames(Ev event, int64_t frames) {
  event.frames = frames;
  return event;
}

// ---- Message texts ----

std::string NotAssigned(int n) {
  // Whole texts are compared, so the blank at the end counts. Not every message has one:
  // ChannelsActivated and LoopError end without it.
  return "Error: The slave address " + std::to_string(n) +
         " has not been assigned in a regular enumeration sequence. ";
}
std::string EmptyGroup(int n) {
  return "Warning: The group " + std::to_string(n) + " does not contain any slaves. ";
}
std::string AlreadyAssigned(int n) {
  return "Error: The Slave address " + std::to_string(n) + " has already been assigned. ";
}
// Here n is the number of frames after which the port's sample interval and the frame line up
// again. An interval of 288 bits in frames of 48 x 2 = 96 bits gives 3, so SSP periods 3 and 6 fit
// while 1, 2, 4 and 5 do not.
std::string DeviceSSP(int slave, int port, int n) {
  return "Error: The SSP Period is incompatible with Device " + std::to_string(slave) + "/Port " +
         std::to_string(port) + " configuration (should be N x " + std::to_string(n) + "). ";
}
// Same finding as DeviceSSP, but in the wording the cases expect when a WRITE to a data-port
// register causes it. A bank switch by a WRITE to SCP_FrameCtrl still gives the DeviceSSP wording.
std::string SlaveSSP(int slave, int port, int n) {
  return "Error: The SSP Period is incompatible with Slave " + std::to_string(slave) + "/Port " +
         std::to_string(port) + " configuration (should be N x " + std::to_string(n) + "). ";
}
// Expected from CONFIGURE CHANNELS on the bank in use. Enabling channels by a raw register WRITE
// gives PortActivated instead.
std::string ChannelsActivated(int slave, int port) {
  return "Warning: The channels of Slave " + std::to_string(slave) + "/Port " + std::to_string(port) +
         " have been activated outside a bank switch.";
}
// The caller passes both numbers, and add must bring existing up to the next multiple of 15: 14
// frames need 1, 16 need 14, 3 need 12. A count beyond int cannot go through here, which is why
// NumbersPast64Bits spells out its message.
std::string LoopError(int add, int existing) {
  return "Error: A loop must have a multiple of 15 frames. Add " + std::to_string(add) +
         " Frame(s) to the existing " + std::to_string(existing) + " ones.";
}
std::string PortActivated(int slave, int port) {
  return "Warning: Slave " + std::to_string(slave) + "/Port " + std::to_string(port) +
         " is activated oustside a bank switch. ";
}
// Expected whenever the write reaches a single slave, even if it was sent to the broadcast address
// and just one slave is enumerated.
std::string FrameCtrlOnly(int slave) {
  return "Warning: SCP_FrameCtrl written in Slave " + std::to_string(slave) + " only. ";
}

const std::string kRowForced = "Warning: Row control has forced value. ";
const std::string kColumnForced = "Warning: Column control has forced value. ";
const std::string kNak = "Warning: The command has a NAK response ";
const std::string kParity = "Error: The parity bit has an erroneous value. ";
// Replaces kParity while Window1.iPDMSetup is 1: the same invalid parity then gives a warning and
// the mark W instead of an error and E.
const std::string kParityPdm =
    "Warning: Parity error insertion does not work when the PDM/PCM interface is enabled. ";
const std::string kDynamicSync = "Error: The dynamic sync has an erroneous value. ";
const std::string kStaticSync = "Error: The static sync has an erroneous value. ";
const std::string kSSPWarning = "Warning: without SSP bits set, the analyzer data ports will not operate. ";
// The wording from SET FRAME SHAPE differs slightly from the one SET SSP gives in kSSPWarning, so
// the two constants cannot be merged.
const std::string kShapeSSPWarning =
    "Warning: without SSP bits being set, the analyzer data ports will not operate. ";
const std::string kReset =
    "Warning: The bus reset must contain at least 2048 clock cycles to trigger a slave hard reset. ";
// Shared by two causes: ACTIVATE CLOCK STOP and a WRITE of 0x02 to register 0x0044. Both stay
// quiet once AutoRestart has set its flag.
const std::string kPaused = "Warning: The script will be paused until an external event resumes operation. ";
const std::string kIllegalAddress = "Error: The Slave address has an illegal value. ";
const std::string kIllegalGroup = "Error: The Slave group has an illegal value. ";
const std::string kDifferentShapes = "Error: Slaves are configured with different frame shapes. ";
const std::string kForcedAck = "Error: The PING command has a forced ACK response. ";

// ---- Stream library ----

// Appends a stream to set `set` (0 to 3 for A to D).
void AddStream(Session& s, size_t set, int64_t interval, int64_t hStart, int64_t hStop,
               int64_t blockGroups = 1) {
  Module1Module& module1 = s.Module1;
  auto stream = std::make_shared<Stream>();
  stream->iSampleInterval = interval;
  stream->iHStart = hStart;
  stream->iHStop = hStop;
  stream->iBlockGroupCount = blockGroups;
  // The name follows from the interval, for example "S288". The cases still select streams by set
  // and position, as in "A0 - s".
  stream->Name = "S" + std::to_string(interval);
  auto& collection = *module1.Streams[set];
  collection.DataStream.push_back(stream);
  // The collection keeps its count apart from the vector, so the count has to follow each
  // insertion for the two to agree.
  collection.iNumberOfStream = static_cast<int64_t>(collection.DataStream.size());
}

// Takes the same codes as Shape, not sizes: rows 0 and columns 1 describe a stream made for 48
// rows x 4 columns. The checker compares them with the shape being set.
void SetShape(Session& s, size_t set, int64_t rows, int64_t columns) {
  Module1Module& module1 = s.Module1;
  module1.Streams[set]->iFrameRows = rows;
  module1.Streams[set]->iFrameColumns = columns;
}

// ---- Cases ----

// The findings of one event with problems, as one entry of the lists.
struct Entry {
  // Row of the event in the script, counted from 0.
  int64_t index;
  // Messages of the row in the order the checker finds them. Expected joins them into one text, so
  // a different order fails the case.
  std::vector<std::string> messages;
};

struct Case {
  std::string name;
  std::vector<Ev> events;
  // One character per event: '.' no mark, 'W' or 'E'.
  std::string marks;
  // In the order in which the checker reports, which need not be the order of the rows. A loop's
  // length is known at its Loop End, so in NumbersPast64Bits the entry of row 4 comes before the
  // one of the Loop Begin in row 1.
  std::vector<Entry> entries;
  // Left empty by cases that run on the settings of a newly opened session; the test calls it only
  // when it is set.
  std::function<void(Session&)> setup{};
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct. It has to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Appends to whatever the list already holds, so a test can call it several times. Each event is
// first created with the builder's defaults and then overwritten where the Ev names a value.
void Build(Session& s, const std::vector<Ev>& events) {
  for (const Ev& ev : events) {
    const std::shared_ptr<MsgEvent> event = AddNewEvent(s, ev.kind);
    for (const auto& [index, value] : ev.values) event->ParameterValue.at(index) = value;
    if (ev.frames >= 0) event->FrameCount = ev.frames;
    // Changes the name while the kind stays as created, which lets a case check how the checker
    // treats another spelling.
    if (!ev.name.empty()) event->Name = ev.name;
  }
}

// Writes a dot for an event without a mark, so that the position in the string equals the row
// number. ".W.E" means a warning in row 1 and an error in row 3.
std::string Marks(const CheckerOutput& output) {
  std::string marks;
  for (const std::string& mark : output.strEventMark) marks += mark.empty() ? "." : mark;
  return marks;
}

// Pairs the two parallel lists by position. at() throws when there are fewer texts than rows;
// surplus texts would go unnoticed here, so the case test compares the sizes as well.
std::vector<std::pair<int64_t, std::string>> Entries(const CheckerOutput& output) {
  std::vector<std::pair<int64_t, std::string>> entries;
  for (size_t k = 0; k < output.iEventErrorID.size(); ++k) {
    entries.emplace_back(output.iEventErrorID[k], output.strEventError.at(k));
  }
  return entries;
}

// The checker keeps one text per row, with its messages separated by the platform's line end. A
// row with two findings therefore becomes one pair, not two.
std::vector<std::pair<int64_t, std::string>> Expected(const std::vector<Entry>& entries) {
  std::vector<std::pair<int64_t, std::string>> expected;
  for (const Entry& entry : entries) {
    expected.emplace_back(entry.index, test_support::JoinLines(entry.messages, kPlatformLineEnd));
  }
  return expected;
}

class CheckerCaseTest : public ::testing::TestWithParam<Case> {};

TEST_P(CheckerCaseTest, MarksAndMessages) {
  const Case& c = GetParam();
  Session s = test_support::OpenedSession();
  // Runs while the event list is still empty, so a setup can change streams and Window1 settings
  // but cannot reach the rows of its case.
  if (c.setup) c.setup(s);
  Build(s, c.events);
  SpotErrors(s);
  const Window1State& window1 = s.Window1;
  EXPECT_EQ(Marks(window1), c.marks);
  EXPECT_EQ(window1.iEventErrorID.size(), window1.strEventError.size());
  EXPECT_EQ(Entries(window1), Expected(c.entries));
}

// Becomes the last part of the test's name. GoogleTest accepts letters, digits and underscores
// there and wants names to be unique within a table, so a new case needs a name of that form.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// Slave 1 assigned, every port of it on bank 0 with a live interval of 1
// (after a broadcast frame shape), ports 1 and 2 active.
std::vector<Ev> TwoActivePorts() {
  // The broadcast shape asks for SSP 0 without drawing a warning, because no port is active yet.
  // Both CONFIGURE CHANNELS then hit the bank in use, so rows 2 and 3 carry ChannelsActivated in
  // every case that starts with these events.
  return {Enum("1"), Shape("15", "0", "0", "0", "0"), Channels("1", "1", "0"), Channels("1", "2", "0")};
}

// Slave 1 assigned; port 1 configured in bank 0 from stream A0 and activated
// there; the broadcast frame shape that follows makes the stream's interval
// live (48 rows x 2 columns).
std::vector<Ev> LivePort(const std::string& shapeSSP) {
  // The order matters: the port is already active when the frame shape in row 3 arrives, so that
  // row is where the SSP period is checked against the stream's interval. Row 2 carries the
  // activation warning in all cases built on this.
  return {Enum("1"), DataPort("1", "1", "0", "A0 - stream"), Channels("1", "1", "0"),
          Shape("15", "0", "0", "0", shapeSSP)};
}

auto Interval(int64_t interval, int64_t blockGroups = 1) {
  // Captures by value, because the returned function outlives the arguments. The stream becomes
  // the next one of set A, normally A0, and its start and stop column of 1 fits the narrowest
  // shape of 2 columns.
  return [=](Session& s) { AddStream(s, 0, interval, 1, 1, blockGroups); };
}

void AutoRestart(Session& s) {
  s.Window1.flgEnableAutoRestart = 1;
}

// Frame counting in a loop follows one special rule: the first command behind a Frame Start shares
// its frames. A repeat of 14 and one WRITE are 14 frames, and a second WRITE makes it 15. In
// NumbersPast64Bits the first WRITE is shared too, so the second one brings 9223372036854775807 to
// ...808; that leaves 8 when divided by 15, hence "Add 7". Zero frames count as a multiple of 15,
// so an empty loop is accepted.
const std::vector<Case>& FrameAndLoopCases() {
  // An event with several findings gets one mark, and an error outweighs warnings: two warnings
  // and a wrong static sync give E. The order of messages is fixed by the checker, not by the
  // order of values in the Ev: row control comes before NAK although the case may name them the
  // other way round.
  static const std::vector<Case> cases = {
      {"EmptyList", {}, "", {}},
      {"UncheckedTypes", {Of(K::Read), Of(K::Comment), Of(K::StartStream), Of(K::ClockPause)}, "....", {}},
      // ---- Frame Start ----
      {"FrameStartDefaults", {FrameStart()}, ".", {}},
      {"FrameStartStaticSync177", {FrameStart({{4, "177"}})}, ".", {}},
      {"FrameStartStaticSyncB2", {FrameStart({{4, "0xB2"}})}, "E", {{0, {kStaticSync}}}},
      {"FrameStartNakAndForcedFlags",
       {FrameStart({{8, "1 - Yes"}, {10, "1"}, {11, "1"}})},
       "W",
       {{0, {kRowForced, kColumnForced, kNak}}}},
      {"FrameStartTwoWarningsOneError",
       {FrameStart({{10, "1"}, {8, "1 - Yes"}, {4, "0xB0"}})},
       "E",
       {{0, {kRowForced, kNak, kStaticSync}}}},
      {"FrameStartParityInvalid", {FrameStart({{7, "invalid"}})}, "E", {{0, {kParity}}}},
      {"FrameStartParityInvalidWithPdm",
       {FrameStart({{7, "Invalid"}})},
       "W",
       {{0, {kParityPdm}}},
       [](Session& s) { s.Window1.iPDMSetup = 1; }},
      {"FrameStartAllErrors",
       {FrameStart({{7, "INVALID"}, {6, "Invalid"}, {4, "0"}})},
       "E",
       {{0, {kParity, kDynamicSync, kStaticSync}}}},
      // ---- RESET, clock stop ----
      {"Reset2047", {Of(K::Reset, {{0, "2047"}})}, "W", {{0, {kReset}}}},
      {"Reset2048", {Of(K::Reset, {{0, "2048"}})}, ".", {}},
      {"Reset0x800", {Of(K::Reset, {{0, "0x800"}})}, ".", {}},
      {"Reset0x7FF", {Of(K::Reset, {{0, "0x7FF"}})}, "W", {{0, {kReset}}}},
      {"ClockStopPauses", {Of(K::ActivateClockStop)}, "W", {{0, {kPaused}}}},
      {"ClockStopAutoRestart", {Of(K::ActivateClockStop)}, ".", {}, AutoRestart},
      // ---- SET SSP ----
      {"SetSSPZeroTwoActivePorts",
       [] {
         // An initializer list cannot extend the vector of a helper, so a lambda called on the
         // spot builds the events. SSP 0 gives its warning once for the event, although two ports
         // are active.
         auto events = TwoActivePorts();
         events.push_back(SetSSP("0"));
         return events;
       }(),
       "..WWW",
       {{2, {ChannelsActivated(1, 1)}}, {3, {ChannelsActivated(1, 2)}}, {4, {kSSPWarning}}}},
      {"SetSSPLowerCaseName",
       [] {
         auto events = TwoActivePorts();
         Ev lower = SetSSP("0");
         // Just the name differs from the case before. The same findings are expected, so the
         // spelling of the name in lower case must make no difference to the checker.
         lower.name = "set ssp";
         events.push_back(lower);
         return events;
       }(),
       "..WWW",
       {{2, {ChannelsActivated(1, 1)}}, {3, {ChannelsActivated(1, 2)}}, {4, {kSSPWarning}}}},
      {"SetSSPPeriodDoesNotFit",
       {Enum("1"), DataPort("1", "1", "0", "A0 - s"), Channels("1", "1", "0"),
        Shape("15", "0", "0", "0", "3"), SetSSP("4")},
       "..W.E",
       {{2, {ChannelsActivated(1, 1)}}, {4, {DeviceSSP(1, 1, 3)}}},
       Interval(288)},
      // ---- Loops ----
      {"LoopRepeat15", {Of(K::LoopBegin), FrameStart({{0, "15"}}), Of(K::LoopEnd)}, "...", {}},
      {"LoopRepeat14",
       {Of(K::LoopBegin), FrameStart({{0, "14"}}), Of(K::LoopEnd)},
       "E..",
       {{0, {LoopError(1, 14)}}}},
      // A hexadecimal repeat counts the frames it stands for.
      {"LoopRepeat0xF", {Of(K::LoopBegin), FrameStart({{0, "0xF"}}), Of(K::LoopEnd)}, "...", {}},
      {"LoopRepeat0x10",
       {Of(K::LoopBegin), FrameStart({{0, "0x10"}}), Of(K::LoopEnd)},
       "E..",
       {{0, {LoopError(14, 16)}}}},
      {"LoopRepeat14AndWrite",
       {Of(K::LoopBegin), FrameStart({{0, "14"}}), Idle(), Of(K::LoopEnd)},
       "E...",
       {{0, {LoopError(1, 14)}}}},
      {"LoopRepeat14AndTwoWrites",
       {Of(K::LoopBegin), FrameStart({{0, "14"}}), Idle(), Idle(), Of(K::LoopEnd)},
       ".....",
       {}},
      {"LoopThreeWrites",
       {Of(K::LoopBegin), Idle(), Idle(), Idle(), Of(K::LoopEnd)},
       "E....",
       {{0, {LoopError(12, 3)}}}},
      {"LoopMacroAndClockStop",
       {Of(K::LoopBegin), Frames(Of(K::PrepareClockStop), 4), Frames(Of(K::ActivateClockStop), 3),
        Of(K::LoopEnd)},
       "E...",
       {{0, {LoopError(9, 6)}}},
       AutoRestart},
      {"LoopFrameShapeAndThirteenWrites",
       [] {
         // SET FRAME SHAPE counts as one frame here: 1 + 13 = 14, so one is missing. Address 14
         // reaches nobody, which keeps the event free of findings of its own.
         std::vector<Ev> events = {Of(K::LoopBegin), Shape("14", "0", "0", "0", "0")};
         for (int k = 0; k < 13; ++k) events.push_back(Idle());
         events.push_back(Of(K::LoopEnd));
         return events;
       }(),
       "E...............",
       {{0, {LoopError(1, 14)}}}},
      // Numbers past 64 bits: the loop's count goes on past the largest
      // repeat count without wrapping.
      {"NumbersPast64Bits",
       {Enum("1"), Of(K::LoopBegin), FrameStart({{0, "9223372036854775807"}}),
        Write("1", "0x0123", "0xFFFFFFFFFFFFFFFF"), Write("1", "0x0126", "0xFFFFFFFFFFFFFFFF"), Of(K::LoopEnd)},
       ".E..E.",
       {{4, {"Error: The subframe configuration of Slave 1/Port 1 is not compatible with the frame shape. "}},
        {1,
         {"Error: A loop must have a multiple of 15 frames. Add 7 Frame(s) to the existing "
          "9223372036854775808 ones."}}}},
      // A repeat past the largest count is no count: an error of its row,
      // and no frames for its loop.
      {"RepeatPast64Bits",
       {Of(K::LoopBegin), FrameStart({{0, "99999999999999999999"}}), Idle(), Of(K::LoopEnd)},
       ".E..",
       {{1,
         {"Error: The Repeat of row 1 is \"99999999999999999999\", not a count the generator can run (it takes a "
          "whole number from 0 to 9223372036854775807, decimal or hexadecimal after 0x). "}}}},
      {"EmptyLoop", {Of(K::LoopBegin), Of(K::LoopEnd)}, "..", {}},
      // Loops nest; a Loop End without an open loop and a Loop Begin without
      // its Loop End are errors of their own rows.
      {"LoopEndWithoutBegin",
       {Idle(), Of(K::LoopEnd)},
       ".E",
       {{1, {"Error: The Loop End of row 1 has no Loop Begin before it. "}}}},
      {"LoopBeginWithoutEnd",
       {Of(K::LoopBegin), Of(K::LoopBegin), Of(K::LoopEnd)},
       "E..",
       {{0, {"Error: The Loop Begin of row 0 has no Loop End after it. "}}}},
      {"NestedLoops", {Of(K::LoopBegin), Of(K::LoopBegin), Of(K::LoopEnd), Of(K::LoopEnd)}, "....", {}},
      // The loop's own entry comes before the entries of the events behind
      // its Loop End, and the Loop Begin keeps a problem of its own.
      {"LoopErrorBesideOtherFindings",
       {Of(K::Reset, {{0, "1"}}), Of(K::LoopBegin), Idle(), Of(K::LoopEnd), Of(K::Reset, {{0, "1"}})},
       "WE..W",
       {{0, {kReset}}, {1, {LoopError(14, 1)}}, {4, {kReset}}}},
  };
  return cases;
}

// A new shape is compared with three things: the shape each stream was made for, the columns used
// by each port, and the shape of the other slaves. HStop 3 needs 4 columns, since the last index
// of 2 columns is 1. Slaves still count as different after one of two has been set, so the first
// SET FRAME SHAPE is marked and the one that brings the second slave in line is not.
const std::vector<Case>& FrameShapeCases() {
  // Row and column combine into one code, row x 8 + column. A typed column of 9 in row 0 therefore
  // equals row 1, column 1, and ShapeTypedColumnCarries expects no finding once slave 2 is set to
  // that pair. An SSP period of 0 means none and gives a warning, while -2 is an error even for a
  // port with a granularity of 1.
  static const std::vector<Case> cases = {
      {"ShapeDefaultsBeforeEnumeration", {Of(K::SetFrameShape)}, ".", {}},
      {"ShapeToUnassignedSlave", {Shape("2", "0", "0", "0", "0")}, "E", {{0, {NotAssigned(2)}}}},
      {"ShapeToEmptyGroup2", {Shape("13", "0", "0", "0", "0")}, "W", {{0, {EmptyGroup(2)}}}},
      {"ShapeStreamOfAnotherShape",
       {Enum("1"), DataPort("1", "3", "1", "B0 - s"), Shape("1", "1", "0", "0", "0")},
       "..E",
       {{2, {"Error: Stream definition for Slave 1/Port 3 is not compatible with new frame shape. "}}},
       [](Session& s) {
         AddStream(s, 1, 48, 1, 1);
         // Made for column code 1, while the case sets column code 0 in the same bank. The next
         // case sets column 1 and stays quiet, which shows that the shape causes the error.
         SetShape(s, 1, 0, 1);
       }},
      {"ShapeStreamOfTheSameShape",
       {Enum("1"), DataPort("1", "3", "1", "B0 - s"), Shape("1", "1", "0", "1", "0")},
       "...",
       {},
       [](Session& s) {
         AddStream(s, 1, 48, 1, 1);
         SetShape(s, 1, 0, 1);
       }},
      {"ShapeInvertedBankUsesTheOtherBank",
       {Enum("1"), DataPort("1", "3", "1", "B0 - s", "1 - Invert Bank"), Shape("1", "0", "0", "0", "0")},
       "..E",
       {{2, {"Error: Stream definition for Slave 1/Port 3 is not compatible with new frame shape. "}}},
       [](Session& s) {
         // The port is configured in bank 1 with the bank inverted, so its stream is checked
         // against a shape written to bank 0. The next case writes the same shape to bank 1 and
         // expects nothing.
         AddStream(s, 1, 48, 1, 1);
         SetShape(s, 1, 0, 1);
       }},
      {"ShapeInvertedBankLeavesTheStreamBank",
       {Enum("1"), DataPort("1", "3", "1", "B0 - s", "1 - Invert Bank"), Shape("1", "1", "0", "0", "0")},
       "...",
       {},
       [](Session& s) {
         AddStream(s, 1, 48, 1, 1);
         SetShape(s, 1, 0, 1);
       }},
      // HStop 3 written into bank 1, which no port uses yet.
      {"ShapeSubframeTooWide",
       {Enum("1"), Write("1", "0x0136", "0x03"), Shape("1", "1", "0", "0 - 2 columns", "0")},
       "..E",
       {{2,
         {"Error: The subframe configuration of Slave 1/Port 1 is not compatible with the new frame "
          "shape. "}}}},
      {"ShapeSubframeFits",
       {Enum("1"), Write("1", "0x0136", "0x03"), Shape("1", "1", "0", "1 - 4 columns", "0")},
       "...",
       {}},
      {"ShapeDiffersAcrossTwoSlaves",
       {Enum("1"), Enum("2"), Shape("2", "0", "1", "1", "0")},
       "..E",
       {{2, {kDifferentShapes}}}},
      {"ShapeAlignsTwoSlaves",
       {Enum("1"), Enum("2"), Shape("2", "0", "1", "1", "0"), Shape("1", "0", "1", "1", "0")},
       "..E.",
       {{2, {kDifferentShapes}}}},
      {"ShapeThreeSlavesOneError",
       {Enum("1"), Enum("2"), Enum("3"), Shape("2", "0", "1", "1", "0"), Shape("3", "0", "2", "1", "0")},
       "...EE",
       {{3, {kDifferentShapes}}, {4, {kDifferentShapes}}}},
      {"ShapeBroadcastToTwoSlaves",
       {Enum("1"), Enum("2"), Shape("2", "0", "1", "1", "0"), Shape("15", "0", "2", "1", "0")},
       "..E.",
       {{2, {kDifferentShapes}}}},
      {"ShapeTypedColumnCarries",
       {Enum("1"), Enum("2"), Shape("1", "0", "0", "9", "0"), Shape("2", "0", "1", "1", "0")},
       "..E.",
       {{2, {kDifferentShapes}}}},
      // ---- SSP period against live ports ----
      {"ShapeInterval48NoSSP",
       LivePort("0"),
       "..WW",
       {{2, {ChannelsActivated(1, 1)}}, {3, {kShapeSSPWarning}}},
       Interval(48)},
      {"ShapeInterval48SSP4", LivePort("4"), "..W.", {{2, {ChannelsActivated(1, 1)}}}, Interval(48)},
      {"ShapeInterval288SSP1",
       LivePort("1"),
       "..WE",
       {{2, {ChannelsActivated(1, 1)}}, {3, {DeviceSSP(1, 1, 3)}}},
       Interval(288)},
      {"ShapeInterval288SSP2",
       LivePort("2"),
       "..WE",
       {{2, {ChannelsActivated(1, 1)}}, {3, {DeviceSSP(1, 1, 3)}}},
       Interval(288)},
      {"ShapeInterval288SSP3", LivePort("3"), "..W.", {{2, {ChannelsActivated(1, 1)}}}, Interval(288)},
      {"ShapeInterval288SSP4",
       LivePort("4"),
       "..WE",
       {{2, {ChannelsActivated(1, 1)}}, {3, {DeviceSSP(1, 1, 3)}}},
       Interval(288)},
      {"ShapeInterval288SSP5",
       LivePort("5"),
       "..WE",
       {{2, {ChannelsActivated(1, 1)}}, {3, {DeviceSSP(1, 1, 3)}}},
       Interval(288)},
      {"ShapeInterval288SSP6", LivePort("6"), "..W.", {{2, {ChannelsActivated(1, 1)}}}, Interval(288)},
      // An SSP period of 0 means no SSP: the warning alone, once.
      {"ShapeNoSSPTwoActivePorts",
       [] {
         // The two active ports exist before the second broadcast shape arrives, so this SSP of 0
         // does draw the warning that the shape in row 1 did not.
         auto events = TwoActivePorts();
         events.push_back(Shape("15", "0", "0", "0", "0"));
         return events;
       }(),
       "..WWW",
       {{2, {ChannelsActivated(1, 1)}}, {3, {ChannelsActivated(1, 2)}}, {4, {kShapeSSPWarning}}}},
      {"ShapeNegativeSSP",
       {Enum("1"), Shape("15", "0", "0", "0", "0"), Channels("1", "1", "0"),
        Shape("15", "0", "0", "0", "-2")},
       "..WE",
       {{2, {ChannelsActivated(1, 1)}}, {3, {DeviceSSP(1, 1, 1)}}}},
      // ---- Boot frame shape ----
      // Menu position 15 is row code 16: a slave set to row code 16 keeps the
      // shape of the slaves that still run on the boot shape.
      {"BootRowsPastFifteen",
       {Enum("1"), Enum("2"), Shape("1", "0", "16", "0", "0")},
       "...",
       {},
       [](Session& s) { s.Window1.iBootRows = 15; }},
      {"BootRowsPastFifteenDiffers",
       {Enum("1"), Enum("2"), Shape("1", "0", "15", "0", "0")},
       "..E",
       {{2, {kDifferentShapes}}},
       [](Session& s) { s.Window1.iBootRows = 15; }},
      {"BootColumns",
       {Enum("1"), Enum("2"), Shape("1", "0", "0", "3", "0")},
       "...",
       {},
       [](Session& s) { s.Window1.iBootCols = 3; }},
  };
  return cases;
}

// A new script runs in bank 0, so activating a port there warns while bank 1 stays quiet. The SSP
// period is checked when a stream goes to an active port in the live bank: 288 bits want a
// multiple of 3, so SetSSP("4") fails and "6" passes. Without active channels, in the other bank,
// or without an SSP, the same stream gives no finding.
const std::vector<Case>& PortCases() {
  // Checks come in a fixed order. A stream text that does not start with a capital A to D is
  // passed over before the address is looked at, so it is quiet even for unassigned slave 4. An
  // unassigned slave then hides a stream missing from the library. The RESET behind several faulty
  // rows proves that the run goes on after them. Port 15 stands for the known ports of the slave
  // and for 15 itself, with one warning for each in a single entry.
  static const std::vector<Case> cases = {
      // ---- CONFIGURE DATA PORT ----
      {"DataPortDefaults", {Of(K::ConfigureDataPort)}, ".", {}},
      {"DataPortLowerCaseStream", {DataPort("4", "1", "0", "a0 - s")}, ".", {}, Interval(48)},
      {"DataPortSetE", {DataPort("4", "1", "0", "E0 - s")}, ".", {}, Interval(48)},
      {"DataPortUnassignedSlave",
       {DataPort("4", "1", "0", "B0 - s")},
       "E",
       {{0, {NotAssigned(4)}}},
       [](Session& s) { AddStream(s, 1, 48, 1, 1); }},
      {"DataPortOtherBankStaysQuiet",
       {Enum("1"), Channels("1", "2", "0"), SetSSP("4"), DataPort("1", "2", "1", "A0 - s")},
       ".W..",
       {{1, {ChannelsActivated(1, 2)}}},
       Interval(288)},
      {"DataPortLiveBankSSPDoesNotFit",
       {Enum("1"), Channels("1", "2", "0"), SetSSP("4"), DataPort("1", "2", "0", "A0 - s")},
       ".W.E",
       {{1, {ChannelsActivated(1, 2)}}, {3, {DeviceSSP(1, 2, 3)}}},
       Interval(288)},
      {"DataPortLiveBankSSPFits",
       {Enum("1"), Channels("1", "2", "0"), SetSSP("6"), DataPort("1", "2", "0", "A0 - s")},
       ".W..",
       {{1, {ChannelsActivated(1, 2)}}},
       Interval(288)},
      {"DataPortLiveBankNoSSP",
       {Enum("1"), Channels("1", "2", "0"), DataPort("1", "2", "0", "A0 - s")},
       ".W.",
       {{1, {ChannelsActivated(1, 2)}}},
       Interval(48)},
      {"DataPortInactivePortNoCheck",
       {Enum("1"), SetSSP("4"), DataPort("1", "2", "0", "A0 - s")},
       "...",
       {},
       Interval(288)},
      // The interval of a stream of two block groups is programmed as half
      // the stream's interval: 576 / 2 = 288, a granularity of 3 frames.
      {"DataPortBlockGroupsHalveTheInterval",
       {Enum("1"), Channels("1", "2", "0"), SetSSP("3"), DataPort("1", "2", "0", "A0 - s")},
       ".W..",
       {{1, {ChannelsActivated(1, 2)}}},
       Interval(576, 2)},
      {"DataPortOneBlockGroup",
       {Enum("1"), Channels("1", "2", "0"), SetSSP("3"), DataPort("1", "2", "0", "A0 - s")},
       ".W.E",
       {{1, {ChannelsActivated(1, 2)}}, {3, {DeviceSSP(1, 2, 6)}}},
       Interval(576, 1)},
      {"DataPortTwoDigitStreamIndex",
       {Enum("1"), Channels("1", "2", "0"), SetSSP("4"), DataPort("1", "2", "0", "A10 - s")},
       ".W.E",
       {{1, {ChannelsActivated(1, 2)}}, {3, {DeviceSSP(1, 2, 3)}}},
       [](Session& s) {
         // Ten streams with an interval of 48 fill A0 to A9, so the one with 288 becomes A10. If
         // just the first digit were read, A1 would be taken; its granularity of 1 fits SSP 4 and
         // the expected error would be absent.
         for (int k = 0; k < 10; ++k) AddStream(s, 0, 48, 1, 1);
         AddStream(s, 0, 288, 1, 1);
       }},
      {"DataPortStreamGone",
       {Enum("1"), DataPort("1", "2", "0", "A5 - gone"), Of(K::Read), Of(K::Reset, {{0, "0"}})},
       ".E.W",
       {{1, {"Error: The stream A5 is not in the stream library. "}}, {3, {kReset}}},
       Interval(48)},
      {"DataPortStreamGoneUnassigned",
       {DataPort("3", "2", "0", "A5 - gone")},
       "E",
       {{0, {NotAssigned(3)}}},
       Interval(48)},
      {"DataPortTypedPort16",
       {Enum("1"), DataPort("1", "16", "0", "A0 - s"), Of(K::Reset, {{0, "0"}})},
       ".EW",
       {{1, {"Error: The data port 16 does not exist. "}}, {2, {kReset}}},
       Interval(48)},
      {"DataPortTypedBank3",
       {Enum("1"), DataPort("1", "2", "3", "A0 - s")},
       ".E",
       {{1, {"Error: The bank 3 does not exist. "}}},
       Interval(48)},
      {"DataPortAllPorts",
       {Enum("1"), DataPort("1", "2", "0", "A0 - s"), DataPort("1", "5", "0", "A0 - s"),
        Channels("1", "15", "0")},
       "...W",
       {{3, {ChannelsActivated(1, 2), ChannelsActivated(1, 5), ChannelsActivated(1, 15)}}},
       Interval(48)},
      // A next-invert-bank of 3 sends the port to bank 3 at the next switch.
      {"DataPortInvertBankOutsideTheModel",
       {Enum("1"), DataPort("1", "2", "0", "A0 - s", "3"), Shape("1", "0", "0", "0", "0"),
        Of(K::Reset, {{0, "0"}})},
       "..EW",
       {{2, {"Error: Slave 1/Port 2 would use bank 3, which does not exist. "}}, {3, {kReset}}},
       Interval(48)},
      // ---- CONFIGURE CHANNELS ----
      {"ChannelsUnassignedSlave", {Channels("3", "1", "0")}, "E", {{0, {NotAssigned(3)}}}},
      {"ChannelsEmptyGroup1", {Channels("12", "1", "0")}, "W", {{0, {EmptyGroup(1)}}}},
      {"ChannelsEmptyGroup2", {Channels("13", "1", "0")}, "W", {{0, {EmptyGroup(2)}}}},
      {"ChannelsAddress14", {Channels("14", "1", "0")}, ".", {}},
      {"ChannelsBroadcastNobody", {Channels("15", "1", "0")}, ".", {}},
      {"ChannelsBankInUse", {Enum("1"), Channels("1", "1", "0")}, ".W", {{1, {ChannelsActivated(1, 1)}}}},
      {"ChannelsOtherBank", {Enum("1"), Channels("1", "1", "1")}, "..", {}},
      {"ChannelsAllDeactivated", {Enum("1"), Channels("1", "1", "0", "0 - Deactivate")}, "..", {}},
      {"ChannelsBroadcastTwoSlaves",
       {Enum("2"), Enum("4"), Enum("0"), Channels("15", "1", "0")},
       "...W",
       {{3, {ChannelsActivated(2, 1), ChannelsActivated(4, 1)}}}},
      {"ChannelsTypedPort16",
       {Enum("1"), Channels("1", "16", "0")},
       ".E",
       {{1, {"Error: The data port 16 does not exist. "}}}},
      {"ChannelsTypedBank3",
       {Enum("1"), Channels("1", "1", "3")},
       ".E",
       {{1, {"Error: The bank 3 does not exist. "}}}},
      {"ChannelsBank2", {Enum("1"), Channels("1", "1", "2")}, "..", {}},
      // ---- PREPARE CHANNELS ----
      {"PrepareUnassigned", {Of(K::PrepareChannels, {{0, "7"}})}, "E", {{0, {NotAssigned(7)}}}},
      {"PrepareAssigned", {Enum("7"), Of(K::PrepareChannels, {{0, "7"}, {3, "1 - Activate"}})}, "..", {}},
  };
  return cases;
}

// Addresses 1 to 11 name single slaves, 12 and 13 the members of groups 1 and 2, and 15 all
// assigned slaves except slave 0. An empty group gives a warning, whereas 14 and a broadcast that
// finds nobody stay quiet. The SET PAGE ADDRESS behind an enumeration probes its effect: a slave
// enumerated with illegal group 3 is still assigned, and a second enumeration is an error but
// still adds the slave to the new group.
const std::vector<Case>& SlaveCases() {
  // For a PING the checker looks backwards for a Frame Start with a forced ACK. Comments, SET SSP
  // and Frame Starts without the ACK are passed over; a WRITE, a Loop Begin, a RESET or a macro
  // such as SEND MESSAGE ends the search. The ACK value must be 1, so a typed 2 does not count as
  // forced.
  static const std::vector<Case> cases = {
      // ---- DEVICE ENUMERATION ----
      {"EnumThenPageAddress", {Enum("3"), PageAddress("3")}, "..", {}},
      {"EnumTwice", {Enum("3"), Enum("3"), PageAddress("3")}, ".E.", {{1, {AlreadyAssigned(3)}}}},
      {"EnumAddress12", {Enum("12")}, "E", {{0, {kIllegalAddress}}}},
      {"EnumAddress12Group3", {Enum("12", "3 - Reserved")}, "E", {{0, {kIllegalAddress, kIllegalGroup}}}},
      {"EnumGroup1Reached",
       {Enum("5", "1 - Address 12"), Channels("12", "1", "0", "0 - Deactivate")},
       "..",
       {}},
      {"EnumBothGroups",
       {Enum("5", "1 - Address 12"), Enum("5", "2 - Address 13"), PageAddress("12"), PageAddress("13")},
       ".E..",
       {{1, {AlreadyAssigned(5)}}}},
      {"EnumGroup3", {Enum("6", "3 - Reserved"), PageAddress("6")}, "E.", {{0, {kIllegalGroup}}}},
      {"EnumAddress0", {Enum("0"), PageAddress("0")}, "..", {}},
      {"EnumAddress0NotBroadcast",
       {Enum("0"), PageAddress("15"), PageAddress("12")},
       "..W",
       {{2, {EmptyGroup(1)}}}},
      {"EnumTypedGroup4", {Enum("5", "4"), PageAddress("5")}, "E.", {{0, {kIllegalGroup}}}},
      {"EnumAddress12Group4", {Enum("12", "4")}, "E", {{0, {kIllegalAddress, kIllegalGroup}}}},
      {"EnumNegativeAddress",
       {Enum("-1"), PageAddress("-1")},
       "EE",
       {{0, {kIllegalAddress}}, {1, {"Error: The device address -1 is not a bus address. "}}}},
      // ---- SET PAGE ADDRESS ----
      {"PageAddressUnassigned", {PageAddress("4")}, "E", {{0, {NotAssigned(4)}}}},
      {"PageAddressEmptyGroup2", {PageAddress("13")}, "W", {{0, {EmptyGroup(2)}}}},
      {"PageAddress14", {PageAddress("14")}, ".", {}},
      // ---- PING ----
      {"PingForcedAckThroughComment",
       {FrameStart({{9, "1 - Yes"}}), Of(K::Comment), Of(K::Ping)},
       "..E",
       {{2, {kForcedAck}}}},
      {"PingAfterWrite", {FrameStart({{9, "1 - Yes"}}), Idle(), Of(K::Ping)}, "...", {}},
      {"PingPassesFrameStartWithoutAck",
       {FrameStart({{9, "1 - Yes"}}), FrameStart({{9, "0 - No"}}), Of(K::Ping)},
       "..E",
       {{2, {kForcedAck}}}},
      {"PingPassesSetSSP",
       {FrameStart({{9, "1 - Yes"}}), SetSSP("0"), Of(K::Ping)},
       "..E",
       {{2, {kForcedAck}}}},
      {"PingStopsAtLoopBegin",
       {FrameStart({{9, "1 - Yes"}}), Of(K::LoopBegin), Of(K::Ping)},
       ".E.",
       {{1, {"Error: The Loop Begin of row 1 has no Loop End after it. "}}}},
      {"PingStopsAtReset", {FrameStart({{9, "1 - Yes"}}), Of(K::Reset), Of(K::Ping)}, "...", {}},
      {"PingStopsAtMacro", {FrameStart({{9, "1 - Yes"}}), Of(K::SendMessage), Of(K::Ping)}, "...", {}},
      {"PingFirst", {Of(K::Ping)}, ".", {}},
      {"PingAckTyped2", {FrameStart({{9, "2"}}), Of(K::Ping)}, "..", {}},
  };
  return cases;
}

// In SCP_DevNumber the low four bits are the new number and the bits above them the group: 0x17
// moves slave 5 to number 7 in group 1, and 0x3C has both an illegal group 3 and an illegal
// address 12. The group is reported first here, unlike in DEVICE ENUMERATION. A slave may be given
// its own number again, but not the number of another slave.
const std::vector<Case>& WriteCases() {
  // Data-port registers carry the port in the second hex digit and the bank in the third: 0x0120
  // is port 1 in bank 0, 0x0130 the same port in bank 1, and 0x0F20 addresses port 15, meaning the
  // known ports. The interval is stored less one over two registers: 0x1F in 0x0122 and 0x01 in
  // 0x0123 make 0x011F + 1 = 288, a granularity of 3. In 0x0126 the high digit is HStart and the
  // low one HStop, so 0x25 exceeds the last column index 3 of a 4-column frame and 0x23 fits.
  static const std::vector<Case> cases = {
      {"WriteUnassigned", {Write("0 - Not Enumerated", "0x0010", "0x00")}, "E", {{0, {NotAssigned(0)}}}},
      {"WriteEmptyGroup", {Write("12", "0x0010", "0x00")}, "W", {{0, {EmptyGroup(1)}}}},
      {"WriteOtherRegister", {Enum("1"), Write("1", "0x0010", "0xFF")}, "..", {}},
      // ---- SCP_DevNumber ----
      // Enumerating by hand through address 0 is no fault.
      {"RawEnumeration", {Write("0", "0x0046", "0x03"), PageAddress("3")}, "..", {}},
      {"DevNumber35", {Write("0", "0x0046", "0x35"), PageAddress("5")}, "E.", {{0, {kIllegalGroup}}}},
      {"DevNumber0C",
       {Write("0", "0x0046", "0x3C"), PageAddress("12")},
       "EW",
       {{0, {kIllegalGroup, kIllegalAddress}}, {1, {EmptyGroup(1)}}}},
      {"DevNumber0CNoGroup", {Write("0", "0x0046", "0x0C")}, "E", {{0, {kIllegalAddress}}}},
      {"DevNumberTakenThroughAddress0",
       {Enum("3"), Write("0", "0x0046", "0x03")},
       ".E",
       {{1, {AlreadyAssigned(3)}}}},
      {"DevNumberOwnNumber", {Enum("5"), Write("5", "0x0046", "0x05")}, "..", {}},
      {"DevNumberTaken",
       {Enum("5"), Enum("3"), Write("3", "0x0046", "0x05"), PageAddress("3")},
       "..E.",
       {{2, {AlreadyAssigned(5)}}}},
      {"DevNumber17MovesSlaveAndGroup",
       {Enum("5", "1 - Address 12"), Write("5", "0x0046", "0x17"), PageAddress("5"), PageAddress("7"),
        Channels("12", "1", "0")},
       "..E.W",
       {{2, {NotAssigned(5)}}, {4, {ChannelsActivated(7, 1)}}}},
      {"DevNumber27KeepsOldGroup1",
       {Enum("5", "1 - Address 12"), Write("5", "0x0046", "0x27"), Channels("13", "1", "0"),
        Channels("12", "1", "0")},
       "..WW",
       {{2, {ChannelsActivated(7, 1)}}, {3, {ChannelsActivated(5, 1)}}}},
      {"DevNumberThroughGroupAddress",
       {Enum("1", "2 - Address 13"), Write("13", "0x0046", "0x04"), Of(K::Reset, {{0, "0"}}),
        PageAddress("4")},
       ".EWE",
       {{1, {"Error: SCP_DevNumber can only be written to a single slave address, not to 13. "}},
        {2, {kReset}},
        {3, {NotAssigned(4)}}}},
      {"DevNumberThroughBroadcastNobody",
       {Write("15", "0x0046", "0x04")},
       "E",
       {{0, {"Error: SCP_DevNumber can only be written to a single slave address, not to 15. "}}}},
      // ---- SCP_FrameCtrl ----
      {"FrameCtrlBroadcastOneSlave",
       {Enum("1"), Write("15", "0x0060", "0x00")},
       ".W",
       {{1, {FrameCtrlOnly(1)}}}},
      {"FrameCtrlSingleSlaveDiffers",
       {Enum("1"), Enum("2"), Write("2", "0x0070", "0x09")},
       "..E",
       {{2, {FrameCtrlOnly(2), kDifferentShapes}}}},
      {"FrameCtrlBroadcastTwoSlaves", {Enum("1"), Enum("2"), Write("15", "0x0070", "0x09")}, "...", {}},
      {"FrameCtrlUnassigned", {Write("3", "0x0060", "0x00")}, "E", {{0, {NotAssigned(3)}}}},
      // Channels enabled in bank 1 become live with the switch to bank 1,
      // without a warning; then the SSP period is checked against them.
      {"FrameCtrlSwitchMakesBankLive",
       {Enum("1"), Enum("2"), SetSSP("4"), Write("1", "0x0130", "0x01"), Write("1", "0x0132", "0x1F"),
        Write("1", "0x0133", "0x01"), Write("15", "0x0070", "0x00")},
       "......E",
       {{6, {DeviceSSP(1, 1, 3)}}}},
      // ---- SCP_Ctrl ----
      {"CtrlClockStopNow", {Enum("1"), Write("1", "0x0044", "0x02")}, ".W", {{1, {kPaused}}}},
      {"CtrlClockStopAutoRestart", {Enum("1"), Write("1", "0x0044", "0x02")}, "..", {}, AutoRestart},
      {"CtrlOtherBit", {Enum("1"), Write("1", "0x0044", "0x01")}, "..", {}},
      // ---- Data-port registers ----
      {"DataPortRegisterNotModelled", {Enum("1"), Write("1", "0x0105", "0xFF")}, "..", {}},
      {"DataPortRegisterUnassigned", {Write("2", "0x0120", "0x01")}, "E", {{0, {NotAssigned(2)}}}},
      {"ChannelEnBankInUse", {Enum("1"), Write("1", "0x0120", "0x01")}, ".W", {{1, {PortActivated(1, 1)}}}},
      {"ChannelEnOtherBank", {Enum("1"), Write("1", "0x0130", "0x01")}, "..", {}},
      {"ChannelEnZero", {Enum("1"), Write("1", "0x0120", "0x00")}, "..", {}},
      {"ChannelEnSSPCheck",
       {Enum("1"), Shape("15", "0", "0", "0", "4"), Write("1", "0x0122", "0x1F"),
        Write("1", "0x0123", "0x01"), Write("1", "0x0120", "0x01")},
       "...EE",
       {{3, {SlaveSSP(1, 1, 3)}}, {4, {PortActivated(1, 1), SlaveSSP(1, 1, 3)}}}},
      {"SampleCtrlInactivePort", {Enum("1"), Write("1", "0x0122", "0x0F")}, "..", {}},
      {"SampleCtrlActivePort",
       {Enum("1"), Write("1", "0x0120", "0x01"), Write("1", "0x0122", "0x0F")},
       ".WW",
       {{1, {PortActivated(1, 1)}},
        {2, {"Error: Slave 1/Port 1 interval is modified while the port is active. "}}}},
      {"HCtrlTooWide",
       {Enum("1"), Write("1", "0x0126", "0x25")},
       ".E",
       {{1,
         {"Error: The subframe configuration of Slave 1/Port 1 is not compatible with the frame shape. "}}},
       [](Session& s) { s.Window1.iBootCols = 1; }},
      {"HCtrlFits",
       {Enum("1"), Write("1", "0x0126", "0x23")},
       "..",
       {},
       [](Session& s) { s.Window1.iBootCols = 1; }},
      {"HCtrlOtherBank", {Enum("1"), Write("1", "0x0136", "0x25")}, "..", {}},
      {"HCtrlActivePort",
       {Enum("1"), Write("1", "0x0120", "0x01"), Write("1", "0x0126", "0x11")},
       ".WW",
       {{1, {PortActivated(1, 1)}},
        {2, {"Error: Slave 1/Port 1 Hstart/Hstop is modified while the port is active. "}}}},
      {"Port15ReachesKnownPorts",
       {Enum("1"), Write("1", "0x0305", "0x00"), Write("1", "0x0F20", "0x01")},
       "..W",
       {{2, {PortActivated(1, 3), PortActivated(1, 15)}}}},
      {"GroupWriteReachesMembers",
       {Enum("4", "1 - Address 12"), Enum("2", "1 - Address 12"), Write("12", "0x0220", "0x01")},
       "..W",
       {{2, {PortActivated(2, 2), PortActivated(4, 2)}}}},
      {"Register0FFFNotADataPort",
       {Enum("1"), Write("1", "0x0FFF", "0x00"), Write("1", "0x0F20", "0x01")},
       "..W",
       {{2, {PortActivated(1, 15)}}}},
  };
  return cases;
}

// The first argument becomes the prefix of the test names, as in
// FramesAndLoops/CheckerCaseTest.MarksAndMessages/Reset2047, which can be used to filter for one
// case. The tables use the message strings above, which are defined earlier in this file and so
// are initialized by the time a table is built.
INSTANTIATE_TEST_SUITE_P(FramesAndLoops, CheckerCaseTest, ::testing::ValuesIn(FrameAndLoopCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(FrameShape, CheckerCaseTest, ::testing::ValuesIn(FrameShapeCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Ports, CheckerCaseTest, ::testing::ValuesIn(PortCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Slaves, CheckerCaseTest, ::testing::ValuesIn(SlaveCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Writes, CheckerCaseTest, ::testing::ValuesIn(WriteCases()), CaseName);

// ---- Targets and granularity ----

TEST(CheckerTargetsTest, SlaveTargets) {
  // Row 0 of the table holds the assigned slaves and row 1 the members of group 1; the column is
  // the slave number. The braces clear the rest, so group 2 has no members.
  SlaveTableRows table{};
  table[0][0] = 1;
  table[0][3] = 1;
  table[0][7] = 1;
  table[1][7] = 1;
  // Slave 0 is marked as assigned too, yet the broadcast leaves it out. It can still be reached by
  // its own address, as the check for address 0 shows.
  EXPECT_EQ(BuildSlaveTargets(15, table), (std::vector<int64_t>{3, 7}));
  EXPECT_EQ(BuildSlaveTargets(3, table), (std::vector<int64_t>{3}));
  EXPECT_EQ(BuildSlaveTargets(0, table), (std::vector<int64_t>{0}));
  EXPECT_EQ(BuildSlaveTargets(5, table), (std::vector<int64_t>{}));
  EXPECT_EQ(BuildSlaveTargets(12, table), (std::vector<int64_t>{7}));
  EXPECT_EQ(BuildSlaveTargets(13, table), (std::vector<int64_t>{}));
  EXPECT_EQ(BuildSlaveTargets(14, table), (std::vector<int64_t>{}));
  // Numbers outside 0 to 15 must give an empty list and must not be used as an index into the
  // table.
  EXPECT_EQ(BuildSlaveTargets(16, table), (std::vector<int64_t>{}));
  EXPECT_EQ(BuildSlaveTargets(-1, table), (std::vector<int64_t>{}));
}

TEST(CheckerTargetsTest, PortTargets) {
  SlavePortTable known{};
  // A single port is returned even though the table does not know it yet; port 15 in the next
  // check expands to known ports and finds none.
  EXPECT_EQ(BuildPortTargets(2, 3, known), (std::vector<int64_t>{3}));
  EXPECT_EQ(BuildPortTargets(2, 15, known), (std::vector<int64_t>{}));
  known[2][5] = 1;
  known[2][1] = 1;
  known[2][15] = 1;
  // Belongs to slave 3 and must not turn up among the ports of slave 2.
  known[3][4] = 1;
  EXPECT_EQ(BuildPortTargets(2, 15, known), (std::vector<int64_t>{1, 5, 15}));
  // 12 is a group address, not a slave with ports of its own. The caller has to resolve groups to
  // slaves first.
  EXPECT_EQ(BuildPortTargets(12, 15, known), (std::vector<int64_t>{}));
}

TEST(CheckerTargetsTest, PortSSP) {
  // The result is the number of frames until interval and frame end together, their least common
  // multiple divided by the frame size. Shape 0 is 48 x 2 = 96 bits: 64 and 96 meet at 192, which
  // is 2 frames. With 192 rows x 2 columns = 384 bits, 256 meets it at 768, again 2 frames.
  EXPECT_EQ(GetPortSSP(64, 0), 2);
  EXPECT_EQ(GetPortSSP(96, 0), 1);
  EXPECT_EQ(GetPortSSP(1, 0), 1);
  EXPECT_EQ(GetPortSSP(288, 0), 3);
  EXPECT_EQ(GetPortSSP(48, 0), 1);
  // 48 rows x 4 columns.
  EXPECT_EQ(GetPortSSP(64, 1), 1);
  // Row code 16: 192 rows x 2 columns.
  EXPECT_EQ(GetPortSSP(256, 16 * 8), 2);
  // Zero and negative intervals have no granularity. They give 0 and must not reach a division or
  // a search for a common multiple.
  EXPECT_EQ(GetPortSSP(0, 0), 0);
  EXPECT_EQ(GetPortSSP(-5, 0), 0);
  // The lowest three bits of the shape code are the column code, and the columns double with each
  // step from 2. Code 9 is row 1, column 1: 4 columns, so the last index is 3.
  EXPECT_EQ(LastColumnIndex(0), 1);
  EXPECT_EQ(LastColumnIndex(7), 15);
  EXPECT_EQ(LastColumnIndex(9), 3);
}

// ---- Runs ----

class CheckerRunTest : public test_support::SharedStateTest {};

// A run starts from nothing: marks and entries of the run before go, also
// when the list has become shorter.
TEST_F(CheckerRunTest, RunReplacesEverythingOfTheRunBefore) {
  Build(s, {Of(K::Reset, {{0, "1"}}), PageAddress("3"), FrameStart({{4, "0"}})});
  SpotErrors(s);
  EXPECT_EQ(Marks(Window1), "WEE");
  EXPECT_EQ(Window1.iEventErrorID, (std::vector<int64_t>{0, 1, 2}));

  // Address 14 reaches nobody, so the error of row 1 has to vanish while the findings of rows 0
  // and 2 stay.
  Messages.EventList[1]->ParameterValue[0] = "14";
  SpotErrors(s);
  EXPECT_EQ(Marks(Window1), "W.E");
  EXPECT_EQ(Window1.iEventErrorID, (std::vector<int64_t>{0, 2}));

  // The higher row goes first, because removing row 0 would shift the others. What remains is the
  // event with address 14, which has no finding.
  Messages.RemoveEvent(2);
  Messages.RemoveEvent(0);
  // Entries planted by hand that no event accounts for. They must be gone after the run, so the
  // checker has to clear both lists itself and not just replace the entries of rows it visits.
  Window1.iEventErrorID.push_back(9);
  Window1.strEventError.push_back("stale");
  SpotErrors(s);
  EXPECT_EQ(Marks(Window1), ".");
  EXPECT_TRUE(Window1.iEventErrorID.empty());
  EXPECT_TRUE(Window1.strEventError.empty());
  EXPECT_EQ(EventMark(Window1, 0), "");
  // Rows behind the end and negative rows read as unmarked, so a caller may ask for a row without
  // checking the range.
  EXPECT_EQ(EventMark(Window1, 5), "");
  EXPECT_EQ(EventMark(Window1, -1), "");
}

TEST_F(CheckerRunTest, StateOfOneRunDoesNotReachTheNext) {
  Build(s, {Enum("3"), PageAddress("3")});
  SpotErrors(s);
  EXPECT_EQ(Marks(Window1), "..");
  // Without the enumeration slave 3 is unknown again. If the table of assigned slaves outlived the
  // first run, the SET PAGE ADDRESS would stay unmarked.
  Messages.RemoveEvent(0);
  SpotErrors(s);
  EXPECT_EQ(Marks(Window1), "E");
}

TEST_F(CheckerRunTest, ChecksChangeNoEvent) {
  Build(s, {Enum("1"), Shape("1", "0", "0", "0", "0"), Write("1", "0x0120", "0x01"), Of(K::Ping)});
  // The event list holds pointers. A copy that shared the events would be compared with itself and
  // hide any change made by the checker.
  const Session before = DeepCopy(s);
  SpotErrors(s);
  // Stops the test when the sizes differ, since the loop uses the same index for both lists.
  ASSERT_EQ(Messages.EventList.size(), before.Messages.EventList.size());
  for (size_t i = 0; i < Messages.EventList.size(); ++i) {
    EXPECT_EQ(Messages.EventList[i]->ParameterValue, before.Messages.EventList[i]->ParameterValue);
    EXPECT_EQ(Messages.EventList[i]->FrameCount, before.Messages.EventList[i]->FrameCount);
  }
}

TEST_F(CheckerRunTest, MissingEventRecordIsPassedOver) {
  Build(s, {Of(K::Reset, {{0, "1"}})});
  // A null record still takes up row 1. It gets an empty mark, so the RESET behind it keeps its
  // own row 2 in the marks.
  Messages.AddEvent(nullptr);
  Build(s, {Of(K::Reset, {{0, "1"}})});
  SpotErrors(s);
  EXPECT_EQ(Marks(Window1), "W.W");
}

// ---- Batch insertions ----

TEST_F(CheckerRunTest, SingleInsertionRunsTheCheckerWhileTheFlagIsSet) {
  Build(s, {PageAddress("3")});
  // Returns whether the checker ran. It depends on flgSpotError, which is set in a newly opened
  // session.
  EXPECT_TRUE(SpotErrorsAfterInsert(s));
  EXPECT_EQ(Marks(Window1), "E");
  Window1.flgSpotError = 0;
  Build(s, {PageAddress("4")});
  EXPECT_FALSE(SpotErrorsAfterInsert(s));
  // Two events but still one mark: with the flag at 0 the results of the last run are left
  // untouched, the new row included.
  EXPECT_EQ(Marks(Window1), "E");
}

TEST_F(CheckerRunTest, BatchRunsTheCheckerOnceAtTheEnd) {
  {
    // Creating the batch clears flgSpotError, and that alone makes SpotErrorsAfterInsert skip the
    // checker for the insertions below.
    SpotErrorBatch batch(s);
    EXPECT_EQ(Window1.flgSpotError, 0);
    Build(s, {PageAddress("3")});
    EXPECT_FALSE(SpotErrorsAfterInsert(s));
    Build(s, {PageAddress("4")});
    EXPECT_FALSE(SpotErrorsAfterInsert(s));
    EXPECT_TRUE(Window1.strEventMark.empty());
    // Sets the flag again and runs the checker once over both inserted rows.
    batch.Finish();
    EXPECT_EQ(Window1.flgSpotError, 1);
    EXPECT_EQ(Marks(Window1), "EE");
    // Added after Finish to expose a second run: if leaving the scope ran the checker again, this
    // unassigned address would turn the marks into "EEE".
    Build(s, {PageAddress("5")});
  }
  // Finished already: leaving the scope runs nothing more.
  EXPECT_EQ(Marks(Window1), "EE");
}

TEST_F(CheckerRunTest, BatchLeftEarlyStillRestoresTheFlagAndChecks) {
  try {
    SpotErrorBatch batch(s);
    Build(s, {PageAddress("3")});
    // Leaves the scope without Finish. The destructor of the batch runs during unwinding, before
    // the handler, and has to restore the flag and run the checker, so that the rows inserted so
    // far are marked.
    throw std::runtime_error("import failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Window1.flgSpotError, 1);
  EXPECT_EQ(Marks(Window1), "E");
}

}  // namespace
}  // namespace corvalis
