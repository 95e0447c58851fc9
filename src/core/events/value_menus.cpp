/*
 * Builds the lists of values offered for an event parameter, chosen by the parameter's name. Fixed
 * lists come from literal texts or small loops, while the stream and message lists are read from
 * the current library and tables at each call. An entry pairs its text with a flag that is true
 * for a value and false for a heading. An unknown name gives an empty list.
 */
#include "core/events/value_menus.h"

#include <array>
#include <utility>

#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {

namespace {

using Entries = std::vector<ValueMenuEntry>;

Entries Plain(std::initializer_list<const char*> texts) {
  Entries entries;
  for (const char* text : texts) entries.push_back({text, true});
  return entries;
}

// The position in the table is the code itself, so code 3 gives "3 - 64 rows". The 0 at position
// 15 holds the place of a reserved code and keeps the later row counts aligned; it is never shown.
Entries RowControls() {
  static constexpr std::array<int, 24> kRows = {48,  50,  60,  64,  75,  80,  125, 147, 96,  100, 120, 128,
                                                150, 160, 250, 0,   192, 200, 240, 256, 72,  144, 90,  180};
  Entries entries;
  for (int code = 0; code < 32; ++code) {
    // Codes 24 to 31 lie beyond the 24 table entries. Marking them reserved also keeps the lookup
    // below inside the array, since the conditional reads the table for other codes only.
    const bool reserved = code >= 24 || code == 15;
    entries.push_back({reserved ? Fmt("%d - Reserved", code)
                                : Fmt("%d - %d rows", code, kRows[static_cast<size_t>(code)]),
                       true});
  }
  return entries;
}

// The column count follows from the code as 2 x (code + 1): code 0 gives 2 columns and code 7
// gives 16.
Entries ColumnControls() {
  Entries entries;
  for (int code = 0; code < 8; ++code) entries.push_back({Fmt("%d - %d columns", code, 2 * (code + 1)), true});
  return entries;
}

Entries DataLanes() {
  Entries entries{{"0 - Primary Data Lane 0", true}};
  for (int lane = 1; lane <= 6; ++lane) entries.push_back({Fmt("%d - Secondary Data Lane %d", lane, lane), true});
  return entries;
}

Entries DataPorts() {
  Entries entries;
  for (int port = 0; port <= 14; ++port) entries.push_back({Fmt("%d - Data Port %d", port, port), true});
  entries.push_back({"15 - All Data Ports", true});
  return entries;
}

// The number at the start of each text matters: macro expansion reads device values by their
// leading number, and clock-stop expansion writes "15 - Broadcast" with this same spelling.
Entries DeviceAddresses() {
  Entries entries{{"0 - Not Enumerated", true}};
  for (int device = 1; device <= 11; ++device) entries.push_back({Fmt("%d - Device %d", device, device), true});
  for (const char* text : {"12 - Group 1 or Device 12", "13 - Group 2 or Device 13", "14 - Master", "15 - Broadcast"})
    entries.push_back({text, true});
  return entries;
}

// Each value is spelled the way the stream resolvers parse it: set letter, index within the set, "
// - " and name. The fourth stream of the second set appears as "B3 - " and its name, so a chosen
// text can be resolved again later.
Entries StreamMenu(const Module1Module& module1) {
  Entries entries;
  for (int set = 0; set < 4; ++set) {
    const auto& collection = module1.Streams[static_cast<size_t>(set)];
    // A missing or empty set is skipped before its heading is added, so no heading stands without
    // streams under it. The letters of later sets don't shift, because they come from the set
    // number.
    if (!collection || collection->iNumberOfStream <= 0) continue;
    entries.push_back({StreamSetLabel(module1, set), false});
    const char letter = static_cast<char>('A' + set);
    for (int64_t j = 0; j < collection->iNumberOfStream; ++j) {
      // A set is expected to hold its counted streams; a missing record shows no name.
      const auto index = static_cast<size_t>(j);
      const std::string name =
          index < collection->DataStream.size() && collection->DataStream[index] ? collection->DataStream[index]->Name
                                                                                  : std::string();
      entries.push_back({Fmt("%c%lld - %s", letter, static_cast<long long>(j), name.c_str()), true});
    }
  }
  return entries;
}

// Both the count and the table size bound the loop, so a count larger than the table doesn't read
// past its end. A count of zero or less adds no heading either.
void AddMessages(Entries& entries, const char* heading, const std::vector<std::string>& texts, int64_t count) {
  if (count <= 0) return;
  entries.push_back({heading, false});
  for (int64_t i = 0; i < count && static_cast<size_t>(i) < texts.size(); ++i)
    entries.push_back({texts[static_cast<size_t>(i)], true});
}

Entries MessageMenu(const MessageTables& messages) {
  Entries entries;
  // The counts are paired by position: the first belongs to strQorMsg and the second to
  // strUserMsg. A count that is absent is taken as 0, which leaves out its whole section.
  const int64_t maker = messages.iNbrMsg.size() > 0 ? messages.iNbrMsg[0] : 0;
  const int64_t user = messages.iNbrMsg.size() > 1 ? messages.iNbrMsg[1] : 0;
  AddMessages(entries, "--- Default debug messages ---", messages.strQorMsg, maker);
  AddMessages(entries, "--- User defined debug messages ---", messages.strUserMsg, user);
  return entries;
}

}  // namespace

// Cuts a parameter name before its bracketed part, together with the one character in front of the
// bracket. In "Channel 1 (Ch1)" the bracket is at position 11, so the first 9 characters remain,
// "Channel 1". A name without a bracket, or with one in its first two positions, is returned
// whole.
std::string LookupName(const std::string& parameterName) {
  const int64_t p = InStr(parameterName, "(");
  return p - 2 > 0 ? Left(parameterName, p - 2) : parameterName;
}

std::string StreamSetLabel(const Module1Module& module1, int set) {
  // A set number outside the collection throws std::out_of_range, whereas a null set is labelled
  // with zeros for frequency, rows and columns.
  const auto& collection = module1.Streams.at(static_cast<size_t>(set));
  const int64_t frequency = collection ? collection->iBusFrequency : 0;
  const int64_t rows = collection ? Module1Module::GetRows(collection->iFrameRows) : 0;
  const int64_t columns = collection ? Module1Module::GetColumns(collection->iFrameColumns) : 0;
  // The frequency becomes a double before the division, so its fraction survives: 12288000 is
  // shown as 12.288 MHz.
  return Fmt("Set %c - %.15g MHz, %lld x %lld", static_cast<char>('A' + set), static_cast<double>(frequency) / 1e6,
             static_cast<long long>(rows), static_cast<long long>(columns));
}

std::vector<ValueMenuEntry> BuildEventListMenu(const Module1Module& module1, const MessageTables& messages,
                                               const std::string& name) {
  // Letter case is ignored, but the rest must match a key exactly. A name that still carries a
  // bracketed suffix finds none of these keys, so LookupName has to be applied beforehand.
  const std::string key = Lower(name);
  Entries entries;
  if (key == "row control") {
    entries = RowControls();
  } else if (key == "column control") {
    entries = ColumnControls();
  } else if (key == "data lane") {
    entries = DataLanes();
  } else if (key == "data port") {
    entries = DataPorts();
  } else if (key == "parity") {
    entries = Plain({"Valid", "Invalid"});
  } else if (key == "dynamic sync") {
    entries = Plain({"Valid", "Invalid - 1 bit error", "Invalid - 2 bit errors"});
  } else if (key == "negative acknowledgment" || key == "positive acknowledgment" || key == "ping request" ||
             key == "bus request" || key == "bus release" || key == "stream sync point") {
    entries = Plain({"0 - No", "1 - Yes"});
  } else if (key == "select phy") {
    entries = Plain({"0 - Basic PHY", "1 - High PHY", "Repeat - previous value"});
  } else if (key == "device address") {
    entries = DeviceAddresses();
  } else if (key == "group id") {
    entries = Plain({"0 - None", "1 - Address 12", "2 - Address 13", "3 - Reserved"});
  } else if (key == "next invert bank") {
    entries = Plain({"0 - Current Bank", "1 - Invert Bank"});
  } else if (key == "port direction") {
    entries = Plain({"0 - Source or Undefined", "1 - Sink"});
  } else if (key == "select bank") {
    entries = Plain({"0 - Bank 0", "1 - Bank 1"});
  } else if (key == "output pin") {
    entries = Plain({"Trig Out 1", "Trig Out 2"});
  } else if (key == "repeat") {
    entries = Plain({"Infinite"});
  } else if (key == "pdm interface status") {
    entries = Plain({"0 - Disabled", "1 - Enabled"});
  } else if (key == "frame type") {
    entries = Plain({"0 - Normal", "1 - Stopping"});
  } else if (key == "clock stop mode") {
    entries = Plain({"0 - ClockStopMode0", "1 - ClockStopMode1"});
  } else if (key == "bus frequency divider") {
    entries = Plain({"1 - Nominal Frequency", "2 - Divide by 2", "3 - Divide by 3", "4 - Divide by 4"});
  } else if (key == "stream definition") {
    entries = StreamMenu(module1);
  } else if (key == "port data mode") {
    entries = Plain({"0 - Normal", "1 - PRBS_Test", "2 - Static_0", "3 - Static_1"});
  } else if (key == "message text") {
    entries = MessageMenu(messages);
  }
  // This test stands outside the chain because channel names carry a number and are matched by the
  // word they contain. The two texts equal those the stream refresh writes, and their leading 0 or
  // 1 is what the channel mask adds up.
  if (InStrNoCase(name, "Channel") > 0) {
    entries.push_back({"0 - Deactivate", true});
    entries.push_back({"1 - Activate", true});
  }
  return entries;
}

}  // namespace corvalis
