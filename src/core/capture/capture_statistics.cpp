/*
 * Turns the counters left by the command analysis into label and value rows, section by section,
 * with an empty row between sections. It computes only three things itself: the detected slaves,
 * the total of streams and the summary of the ping-request delays. Rows are appended in display
 * order straight into the caller's list, so a null device or port record ends the rebuild with a
 * partly filled list.
 */
#include "core/capture/capture_statistics.h"

#include <algorithm>

namespace corvalis {

namespace {

void Section(std::vector<ListRow>& rows, const std::string& title) {
  ListRow row;
  row.Cells[0] = {title, true, CellAlign::kLeft, false};
  rows.push_back(row);
}

void Item(std::vector<ListRow>& rows, const std::string& label, const std::string& value) {
  ListRow row;
  row.Cells[0] = {label, false, CellAlign::kRight, false};
  row.Cells[1].Text = value;
  rows.push_back(row);
}

std::string N(int64_t value) {
  return std::to_string(value);
}

}  // namespace

// Delays of 1, 2 and 4 give an average of 7 / 3, cut to 2: "Min : 1, Avg : 2, Max : 4". The early
// return for an empty list also keeps the division from meeting a zero count.
std::string PREQDelayText(const std::vector<uint32_t>& delays) {
  if (delays.empty()) return {};
  int64_t minimum = 1000000000;
  int64_t maximum = 0;
  int64_t sum = 0;
  for (uint32_t delay : delays) {
    maximum = std::max<int64_t>(maximum, delay);
    minimum = std::min<int64_t>(minimum, delay);
    sum += delay;
  }
  const auto average = static_cast<int64_t>(static_cast<double>(sum) / static_cast<double>(delays.size()));
  return "Min : " + N(minimum) + ", Avg : " + N(average) + ", Max : " + N(maximum);
}

bool RefreshStatistics(const ZelCapture& c, std::vector<ListRow>& rows) {
  rows.clear();
  Section(rows, "General");
  Item(rows, "Frames", N(static_cast<int64_t>(c.Frames.Size())));
  int64_t slaves = 0;
  for (const std::shared_ptr<Device>& device : c.CapturedDevices) {
    // This check also covers the stream count further down, which dereferences the same device
    // pointers without testing them.
    if (!device) return false;
    // Group and broadcast addresses (12 to 15) get device records too, as does address 0, so the
    // size of the list would count too many.
    if (device->Address != 0 && device->Address < 12) ++slaves;
  }
  Item(rows, "Detected slaves", N(slaves));
  rows.emplace_back();

  Section(rows, "Commands");
  Item(rows, "PING", N(c.iNbrOfPing) + " (" + N(c.iNbrOfPingNak) + " got a NAK)");
  Item(rows, "READ",
       N(c.iNbrOfRead) + " (" + N(c.iNbrOfReadNak) + " got a NAK and " + N(c.iNbrOfReadNore) + " got a NORE)");
  Item(rows, "WRITE",
       N(c.iNbrOfWrite) + " (" + N(c.iNbrOfWriteNak) + " got a NAK and " + N(c.iNbrOfWriteNore) + " got a NORE)");
  rows.emplace_back();

  Section(rows, "Events");
  for (size_t k = 0; k < 12; ++k) {
    // at() throws when there are fewer than 12 counters; the analysis sizes the vector to at least
    // 13.
    Item(rows, "Slave " + std::to_string(k) + " alert", N(c.iNbrOfSlaveAlert.at(k)));
  }
  Item(rows, "SSP (PING or SCP_FrameCtrl)", N(c.iNbrOfSSP));
  Item(rows, "Ping Requests (PREQ)", N(c.iNbrOfPREQ));
  if (!c.iPREQdelay.empty()) Item(rows, "PREQ service delay", PREQDelayText(c.iPREQdelay));
  Item(rows, "Bank 0 selection", N(c.iNbrOfBank0Select));
  Item(rows, "Bank 1 selection", N(c.iNbrOfBank1Select));
  Item(rows, "Frame shape change",
       N(c.iNbrOfShapeChange) + " (" + N(static_cast<int64_t>(c.iShapes.size())) + " different shapes detected)");
  Item(rows, "Memory page change", N(c.iNbrOfPageChange));
  Item(rows, "Data port activation", "");
  int64_t streams = 0;
  for (const std::shared_ptr<Device>& device : c.CapturedDevices) {
    for (const std::shared_ptr<DataPort>& port : device->Ports) {
      if (!port) return false;
      streams += static_cast<int64_t>(port->Streams.size());
    }
  }
  // Fills in the row added before the loop, so no other row may be appended in between.
  rows.back().Cells[1].Text = N(streams);
  rows.emplace_back();

  Section(rows, "Errors");
  Item(rows, "Parity", N(c.iNbrOfParityError));
  Item(rows, "Dynamic Sync", N(c.iNbrOfDynSyncError));
  Item(rows, "Static Sync", N(c.iNbrOfStaticSyncError));
  Item(rows, "Misplaced SSP", N(c.iNbrOfSSPError));
  Item(rows, "Protocol", N(c.iNbrOfProtocolError));
  return true;
}

}  // namespace corvalis
