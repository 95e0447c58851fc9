// Checks of DEVICE ENUMERATION, SET PAGE ADDRESS and PING.
#include <string>

#include "core/checker/check_run.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/text.h"

namespace corvalis::checker {

namespace {

// Parameter 9 of a Frame Start: "Positive Acknowledgment (ACK)".
constexpr size_t kFrameStartAck = 9;

}  // namespace

// The address and group are judged separately, so one event can earn both errors. A duplicate
// address is reported but still processed, and its earlier group flags stay set. Group 3 is stored
// in its row and yet reported as illegal.
void CheckRun::CheckDeviceEnumeration(const MsgEvent& event) {
  const int64_t address = IntegerParameter(event, 0);
  const int64_t group = IntegerParameter(event, 1);
  if (address < 0 || address >= kCheckerSlaves) {
    Error("Error: The Slave address has an illegal value. ");
  } else {
    if (At(iSlaveTable, 0, address) == 1) {
      Error("Error: The Slave address " + std::to_string(address) + " has already been assigned. ");
    }
    At(iSlaveTable, 0, address) = 1;
    // Group ids 0 to 3 have a row; 0 writes the assigned flag again.
    if (group >= 0 && group < kCheckerGroupRows) At(iSlaveTable, group, address) = 1;
  }
  if (group < 0 || group > 2) Error("Error: The Slave group has an illegal value. ");
}

void CheckRun::CheckSetPageAddress(const MsgEvent& event) {
  TargetCheck(IntegerParameter(event, 0));
}

// Searches upward from the row before the PING. A bus command, macro or sequencer row (codes 1, 5,
// 6) ends the search; other rows, including a Frame Start without a forced ACK, are passed over.
void CheckRun::CheckPing(int64_t index) {
  const auto& list = messages.EventList;
  const int64_t last = static_cast<int64_t>(list.size()) - 1;
  // An index past the list starts at its last row; index 0 starts at -1, so nothing is read.
  for (int64_t i = (index <= last ? index : last + 1) - 1; i >= 0; --i) {
    const auto& earlier = list[static_cast<size_t>(i)];
    if (!earlier) continue;
    const int64_t code = LeadingInteger(earlier->Code);
    if (code == 2) {
      if (IntegerParameter(*earlier, kFrameStartAck) == 1) {
        Error("Error: The PING command has a forced ACK response. ");
        return;
      }
    } else if (code == 1 || code == 5 || code == 6) {
      return;
    }
  }
}

}  // namespace corvalis::checker
