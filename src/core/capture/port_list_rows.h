// The list of captured ports and streams on the "Data Streams" page
// (ListboxDataPort): one row per stream of every data port of every captured
// slave, and what its "En" check box does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/capture/parser_state.h"
#include "core/capture/zel_capture.h"
#include "core/model/stream.h"

namespace corvalis {

// The description of a data-port-0 stream whose capacity cannot be measured
// (no repeat period: a sample interval of 0, or no frame shape).
inline constexpr const char* kBraNoCapacity = "BRA : no repeat period";

// The seven headings: " ", "En", " ", "Slv", "DP", "#", "Description".
std::vector<std::string> PortListHeadings();

// One row. The cells are texts as shown; the indices name the stream
// (device in CapturedDevices, port in its Ports, stream in the port's
// Streams) for the window's data role.
struct PortListRow {
  uint32_t SlotColor = 0;  // the swatch of column 0
  bool Enabled = false;    // column 1, "En"
  std::string Marker;      // column 2: "M" defined by hand, "A" found by the analysis
  std::string Slv;         // column 3: the slave's bus address
  std::string DP;          // column 4: the data-port number
  std::string Number;      // column 5: the stream's index in its port
  std::string Description; // column 6
  int64_t Slave = 0;
  int64_t Port = 0;
  int64_t StreamIndex = 0;
  bool operator==(const PortListRow&) const = default;
};

// "Audio : " channels " channels, " bits " bit / " rate " kHz".
std::string AudioDescription(const Stream& stream);
// "BRA : " (sum of count / 8) / entries - 10 " data bytes/frame";
// kBraNoCapacity for no counts.
std::string BraDescription(const std::vector<uint16_t>& capacity);

// RefreshPortList: the rows, device by device, port by port, stream by
// stream, in array order; every listed stream's Name becomes its
// description. A stream of port 0 without a repeat period is listed with
// kBraNoCapacity and the rebuild goes on. After a rebuild no row is selected.
std::vector<PortListRow> RefreshPortList(ZelCapture& capture);

// A row's stream as the texts of its "Slv", "DP" and "#" cells name it: the
// slave index by GetSlaveID, the port index by GetDataPortID (-1 each when
// missing), the stream index as the low byte of the number, signed.
struct PortStreamRef {
  int8_t Slave = -1;
  int8_t Port = -1;
  int8_t StreamIndex = -1;
  bool operator==(const PortStreamRef&) const = default;
};
PortStreamRef ResolvePortRow(const ZelCapture& capture, const std::string& slv, const std::string& dp,
                             const std::string& number);

// The stream a reference names, or null when there is none.
Stream* StreamOf(const ZelCapture& capture, const PortStreamRef& ref);

// The "En" check box of a row changed: the stream's Enable becomes 1 when
// checked, else 0, and it becomes the chosen stream (iAxSlaveID, iAxPortID,
// iAxStreamID). True when the stream exists: the window then runs the frame
// view refresh for iFrameID. False: nothing changed.
bool StreamCheckChanged(ZelParserState& state, const PortStreamRef& ref, bool checked);

}  // namespace corvalis
