/*
 * Turns the captured tree of devices, ports and streams into list rows and leads a row back to its
 * stream. RefreshPortList walks the tree and fills the rows; ResolvePortRow turns a row's cell
 * texts into indices, StreamOf checks these against the capture, and StreamCheckChanged applies
 * the check box to the stream found. Rows hold copies of texts and flags, so a changed stream
 * shows up in them after another rebuild.
 */
#include "core/capture/port_list_rows.h"

#include "core/capture/command_lookup.h"
#include "core/capture/stream_capacity.h"
#include "core/model/rate_text.h"
#include "core/model/text.h"

namespace corvalis {

std::vector<std::string> PortListHeadings() { return {" ", "En", " ", "Slv", "DP", "#", "Description"}; }

std::string AudioDescription(const Stream& stream) {
  return "Audio : " + std::to_string(stream.iNbrOfChannels) + " channels, " +
         std::to_string(stream.iSampleLength) + " bit / " + RateText(stream.fSampleRate) + " kHz";
}

std::string BraDescription(const std::vector<uint16_t>& capacity) {
  // Without this return the division below would be 0 by 0.
  if (capacity.empty()) return kBraNoCapacity;
  int64_t bytes = 0;
  // The division drops the remainder per entry, before the sum: counts 100 and 108 give 12 + 13 =
  // 25, and the figure is 25 / 2 - 10 = 2.5.
  for (uint16_t count : capacity) bytes += count / 8;
  const double figure = static_cast<double>(bytes) / static_cast<double>(capacity.size()) - 10.0;
  return "BRA : " + RateText(figure) + " data bytes/frame";
}

std::vector<PortListRow> RefreshPortList(ZelCapture& capture) {
  std::vector<PortListRow> rows;
  const auto& devices = capture.CapturedDevices;
  for (size_t d = 0; d < devices.size(); ++d) {
    if (!devices[d]) continue;
    const Device& device = *devices[d];
    for (size_t p = 0; p < device.Ports.size(); ++p) {
      if (!device.Ports[p]) continue;
      const DataPort& port = *device.Ports[p];
      for (size_t s = 0; s < port.Streams.size(); ++s) {
        if (!port.Streams[s]) continue;
        Stream& stream = *port.Streams[s];
        PortListRow row;
        row.Description = port.Number == 0 ? BraDescription(CapturedStreamCapacity(stream)) : AudioDescription(stream);
        row.SlotColor = stream.SlotColor;
        row.Enabled = stream.Enable == 1;
        row.Marker = stream.Mode == 1 ? "M" : "A";
        row.Slv = std::to_string(device.Address);
        row.DP = std::to_string(port.Number);
        // The array index, not a running count: null streams are skipped but keep their number, so
        // the text still leads back to the right slot.
        row.Number = std::to_string(s);
        row.Slave = static_cast<int64_t>(d);
        row.Port = static_cast<int64_t>(p);
        row.StreamIndex = static_cast<int64_t>(s);
        stream.Name = row.Description;
        rows.push_back(std::move(row));
      }
    }
  }
  return rows;
}

PortStreamRef ResolvePortRow(const ZelCapture& capture, const std::string& slv, const std::string& dp,
                             const std::string& number) {
  PortStreamRef ref;
  ref.Slave = GetSlaveID(capture, static_cast<uint8_t>(LeadingInteger(slv)));
  // The slave has to be resolved first because this lookup needs its index.
  ref.Port = GetDataPortID(capture, ref.Slave, static_cast<uint8_t>(LeadingInteger(dp)));
  // A number of 200 becomes -56 here, which StreamOf rejects as negative.
  ref.StreamIndex = static_cast<int8_t>(static_cast<uint8_t>(LeadingInteger(number)));
  return ref;
}

Stream* StreamOf(const ZelCapture& capture, const PortStreamRef& ref) {
  if (ref.Slave < 0 || ref.Port < 0 || ref.StreamIndex < 0) return nullptr;
  const auto d = static_cast<size_t>(ref.Slave);
  const auto p = static_cast<size_t>(ref.Port);
  const auto s = static_cast<size_t>(ref.StreamIndex);
  if (d >= capture.CapturedDevices.size() || !capture.CapturedDevices[d]) return nullptr;
  const Device& device = *capture.CapturedDevices[d];
  if (p >= device.Ports.size() || !device.Ports[p]) return nullptr;
  const DataPort& port = *device.Ports[p];
  if (s >= port.Streams.size()) return nullptr;
  return port.Streams[s].get();
}

bool StreamCheckChanged(ZelParserState& state, const PortStreamRef& ref, bool checked) {
  if (!state.Capture) return false;
  Stream* stream = StreamOf(*state.Capture, ref);
  // The lookup comes before any write, so an unknown reference leaves the earlier selection in
  // place.
  if (stream == nullptr) return false;
  stream->Enable = checked ? 1 : 0;
  state.iAxSlaveID = ref.Slave;
  state.iAxPortID = ref.Port;
  state.iAxStreamID = ref.StreamIndex;
  return true;
}

}  // namespace corvalis
