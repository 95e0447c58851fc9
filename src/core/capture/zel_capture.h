// One loaded capture: its frames and everything the load and the analysis
// derive from them. A new object for every load.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/capture/access_log.h"
#include "core/capture/capture_streams.h"
#include "core/capture/command_register_index.h"
#include "core/capture/frame_store.h"
#include "core/model/device.h"

namespace corvalis {

// The parser options as a load takes them, once, when it starts: the window
// may change its own while the load runs.
struct ParserOptions {
  // The frame limit the reader keeps when none is given: 2,000,002 frames.
  static constexpr uint64_t kDefaultFrameLimit = 2000002;
  // The frame limit of the parser window's load: the frame store holds a
  // frame in a few dozen bytes, so 100,000,000 frames fit in a few GB.
  static constexpr uint64_t kParserFrameLimit = 100000000;

  int64_t flgCheckParity = 0;   // 1 = compute the parity from the captured bits
  int64_t flgCheckDynSync = 0;  // 1 = check the dynamic-sync sequence
  int64_t flgExtractCW = 0;     // 1 = take the control word from column 0 of the slots
  uint64_t iFrameLimit = kDefaultFrameLimit;  // the reader stops after this many frames
};

// Something the load met in the file that the window shows beside the
// capture: what happened and at which byte of the file.
struct LoadNote {
  std::string Text;
  uint64_t Offset = 0;
};

// The loaded capture. The load task builds it on its worker and is its only
// writer; the window reads it after the hand-over, and during the load only
// what the frame store allows (frames below Frames.CompleteCount()) and the
// three atomic progress values.
struct ZelCapture {
  FrameStore Frames;
  std::vector<std::shared_ptr<Device>> CapturedDevices;
  // The register lookups of the captured devices, by device index.
  std::vector<RegisterLookup> RegisterLookups;
  // The register accesses that the command analysis and the BRA register
  // extraction recorded; the histories of CapturedDevices read their entries
  // from it in place.
  AccessLog Accesses;

  // Event counters of the command analysis.
  int64_t iNbrOfPREQ = 0;
  int64_t iNbrOfParityError = 0;
  int64_t iNbrOfDynSyncError = 0;
  int64_t iNbrOfStaticSyncError = 0;
  int64_t iNbrOfAck = 0;
  int64_t iNbrOfNak = 0;
  int64_t iNbrOfRead = 0;
  int64_t iNbrOfWrite = 0;
  int64_t iNbrOfWriteNak = 0;
  int64_t iNbrOfReadNak = 0;
  int64_t iNbrOfPing = 0;
  int64_t iNbrOfPingNak = 0;
  int64_t iNbrOfSSP = 0;
  int64_t iNbrOfSSPError = 0;
  int64_t iNbrOfBank0Select = 0;
  int64_t iNbrOfShapeChange = 0;
  int64_t iNbrOfBank1Select = 0;
  int64_t iNbrOfWriteNore = 0;
  int64_t iNbrOfReadNore = 0;
  int64_t iNbrOfProtocolError = 0;
  int64_t iNbrOfPageChange = 0;
  // Entries 0..11 count the alerts of the slave status positions 0..11.
  std::vector<int64_t> iNbrOfSlaveAlert = std::vector<int64_t>(13, 0);

  std::vector<uint16_t> iShapes;      // distinct frame-shape codes, in order of appearance
  std::vector<uint32_t> iPREQdelay;   // frames from a ping request to the PING serving it
  std::vector<uint32_t> iAlertID;     // PING frames reporting an alert, once per alerting slave
  std::vector<uint32_t> iErrorID;     // frames that carry an error
  std::vector<int64_t> iErrorFrameID;  // with strError, element for element
  std::vector<std::string> strError;

  // Working buffers of the enumeration tracking.
  std::array<uint8_t, 6> TempDevID{};
  std::array<uint8_t, 6> flgAccessDevID{};
  std::array<uint32_t, 6> TempFrame{};

  // The streams of the captured ports: colours, stream count, notes.
  CaptureStreamState StreamState;
  // The frames whose SSP word is not 0, in increasing order; the walk keeps
  // it and the SSP check reads it.
  std::vector<uint32_t> SSPFrames;

  int64_t iNRZIInit = 0;  // NRZI start level chosen by the parity computation

  // Load progress, read by the window's timer while the load runs.
  std::atomic<int64_t> iZELFileSize{0};
  std::atomic<int64_t> iZELLoadPosition{0};
  std::atomic<int64_t> flgFileLoaded{0};

  ParserOptions Options;            // the options this load used
  std::filesystem::path SourceFile;  // the file it was read from
  std::vector<LoadNote> LoadNotes;
};

// The captured device at `slave` (an index of CapturedDevices), or null when
// the index names none.
inline const Device* CapturedDeviceAt(const ZelCapture& capture, int64_t slave) {
  if (slave < 0 || static_cast<uint64_t>(slave) >= capture.CapturedDevices.size()) return nullptr;
  return capture.CapturedDevices[static_cast<size_t>(slave)].get();
}
inline Device* CapturedDeviceAt(ZelCapture& capture, int64_t slave) {
  return const_cast<Device*>(CapturedDeviceAt(static_cast<const ZelCapture&>(capture), slave));
}

}  // namespace corvalis
