// The state of the capture parser window: the loaded capture and everything
// the window, its command lists, its analyzer pages and its companion windows
// keep about it. The window owns one of these for as long as it is open; a
// closed window takes its state with it and the next one starts from the
// defaults below.
//
// What a load produces (frames, captured devices, counters, error and alert
// lists, the load progress and the frame walk's working buffers) lives in the
// ZelCapture that `Capture` holds: a load builds a new one, so counters,
// shapes and alerts start from zero without anyone resetting them. The rest
// of the window's state is here; StartLoad says which of it a load resets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/capture/zel_capture.h"
#include "core/model/stream.h"

namespace corvalis {

struct ZelParserState {
  // ---- The loaded capture ----
  // The capture file chosen last; the load reads it and the command-list
  // exports name it in their first line. Empty: none.
  std::filesystem::path TargetZelFile;
  // The capture shown: Frames, CapturedDevices, the counters iNbrOf...,
  // iNbrOfSlaveAlert, iShapes, iPREQdelay, iErrorID, iAlertID, strError,
  // iErrorFrameID, TempDevID, flgAccessDevID, TempFrame, iNRZIInit and the
  // load progress iZELFileSize, iZELLoadPosition, flgFileLoaded. Never null:
  // a new window holds an empty capture.
  std::shared_ptr<ZelCapture> Capture = std::make_shared<ZelCapture>();
  // 1 once the load-progress timer has taken every frame of a completely
  // read capture into the filtered list.
  int64_t flgFileDecoded = 0;

  // ---- Root tables, filled by the window's opening (FillParserTables) ----
  std::vector<uint32_t> RootFrequency = std::vector<uint32_t>(11, 0);
  std::vector<uint8_t> DynamicSync = std::vector<uint8_t>(15, 0);

  // ---- Command lists and search ----
  std::vector<uint32_t> iFilteredID;     // frames of the filtered list, in list order
  std::vector<uint32_t> iSearchResults;  // frames found by the last keyword search
  uint64_t iCW = 0;                      // control word the progress timer examines
  uint64_t iCWOld = ~uint64_t{0};        // the one examined before; all ones before the first
  int64_t iLastUsedFrame = 0;            // first frame the progress timer has not examined
  int64_t iFullFrameIndex = 0;           // frame in the first visible row of the full list
  int64_t iFullSelected = -1;            // frame selected in the full list; -1 none

  // ---- Frame view ----
  // (The three pictures pFrameSlots, pFrameChannels and pFrame are held by
  // the frame view of the window: pictures are not core data.)
  uint32_t iFrameID = 0;             // frame shown on the "Frame Content" page
  int64_t HSize = 0;                 // width of one bit-slot cell in pixels
  int64_t YScroll = 0;               // vertical scroll offset of the frame picture
  int64_t flgFrameScrollable = 0;    // 1 when the picture is taller than the canvas
  int64_t iShowRow = 0;              // bit slot under the mouse
  int64_t iShowCol = 0;
  int64_t iShowRowOld = -1;          // bit slot highlighted before; -1 none
  int64_t iShowColOld = -1;
  int64_t flgShowBitSlot = 0;        // 1 while a bit slot is highlighted
  // Owners per bit slot (row, column), the owners themselves (row, column,
  // owner) and the slots of the highlighted data block (row, column).
  std::vector<std::vector<uint8_t>> iBitUsage = std::vector<std::vector<uint8_t>>(2, std::vector<uint8_t>(2, 0));
  std::vector<std::vector<std::vector<uint16_t>>> iBitOwner = std::vector<std::vector<std::vector<uint16_t>>>(
      2, std::vector<std::vector<uint16_t>>(2, std::vector<uint16_t>(2, 0)));
  std::vector<std::vector<uint8_t>> iShowMask = std::vector<std::vector<uint8_t>>(2, std::vector<uint8_t>(2, 0));

  // ---- Highlight of a data block, asked for by the data stream viewer ----
  int64_t flgShowBlockInFrame = 0;
  int64_t iShowFrameID = 0;
  int64_t iShowEndFrameID = 0;
  int64_t iShowBlockID = 0;
  int64_t iShowChannelID = 0;  // -1: every channel
  int64_t iShowBGC = 0;

  // ---- Selections of the analyzer pages ----
  int8_t iRegSlaveID = 0;     // slave of the "Registers" page
  int8_t iBraSlaveID = -1;    // data-port-0 stream of the "BRA Blocks" page; -1 none
  int8_t iBraPortID = -1;
  int8_t iBraStreamID = -1;
  uint8_t iBraShow = 0;       // category of BRA blocks shown
  int8_t iAxSlaveID = -1;     // stream chosen in the data-stream list; -1 none
  int8_t iAxPortID = -1;
  int8_t iAxStreamID = -1;
  // The stream being defined by hand on the "Data Streams" page; the opening
  // stores a new empty one.
  std::shared_ptr<Stream> dumManualStream;
  int64_t iDumSlaveAddr = 0;
  int64_t iDumPortNbr = 0;
  int64_t iFrameUpdate = 0;   // frame the sample extraction has reached
  int64_t iFrameMaximum = 0;  // last frame of the sample extraction

  // ---- Parser options (the "Analyzer Options" window; never stored) ----
  int64_t flgCheckParity = 0;
  int64_t flgCheckDynSync = 0;
  int64_t flgExtractCW = 0;
  // The most frames a load reads; a larger file ends with the note "Frame
  // limit reached".
  uint64_t iFrameLimit = ParserOptions::kParserFrameLimit;

  // ---- Companion windows ----
  int64_t flgShowDataStream = 0;  // 1 while the data stream viewer is open on this capture
  int64_t flgShowGPI = 0;         // 1 while the GPI logic analyser is open

  // ---- Manufacturer table, element for element ----
  std::vector<uint16_t> ManufacturerID;
  std::vector<std::string> ManufacturerName;
};

// The 11 root bus frequencies in Hz, in the order the frequency snapping
// consults them.
inline constexpr uint32_t kRootFrequencies[11] = {24576000, 22579200, 19200000, 15360000, 16384000, 16400000,
                                                  20000000, 24000000, 25000000, 26000000, 27000000};

// The tables that the window's opening prepares: RootFrequency (11 entries),
// a new empty dumManualStream and DynamicSync (the 15-value sequence).
void FillParserTables(ZelParserState& state);

// A load begins with `capture` (the new, still empty capture it fills): the
// capture is taken in and the command-list state that belongs to the old
// capture goes: iFilteredID and iSearchResults emptied, flgFileDecoded 0,
// iLastUsedFrame 0, iCWOld all ones. Everything else (the file name, the
// frame view, the page selections, the options, the highlight fields, the
// companion flags and the tables) keeps its value. A null capture stands for
// an empty one.
void StartLoad(ZelParserState& state, std::shared_ptr<ZelCapture> capture);

// The options a load takes when it starts, with the window's frame limit.
ParserOptions LoadOptions(const ZelParserState& state);

}  // namespace corvalis
