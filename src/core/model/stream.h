#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/capture_records.h"

namespace corvalis {

class BraBlockStore;

// Slot descriptor layout: one unsigned 32-bit word per bit slot of a frame,
// 0 for a slot that no stream uses.
namespace slot_descriptor {
inline constexpr uint32_t kCodeMask = 0x3Fu;     // bits 0 to 5: payload code
inline constexpr uint32_t kFirst = 0x40u;        // bit 6: first bit of a run
inline constexpr uint32_t kLast = 0x80u;         // bit 7: last bit of a run
inline constexpr uint32_t kIdShift = 8;          // bits 8 to 14: stream ID
inline constexpr uint32_t kIdMask = 0x7Fu;       // (7 bits)
inline constexpr uint32_t kCollision = 0x8000u;  // bit 15: slot was taken
inline constexpr uint32_t kWindowShift = 16;     // bits 16 to 31: window
}  // namespace slot_descriptor

// Payload codes of the payload map.
inline constexpr uint8_t kPayloadEmpty = 0;
inline constexpr uint8_t kPayloadFlowControl = 9;

// One data stream as a data port carries it in the frame: transport
// parameters, name, identifier and slot colour, the derived payload map and
// channel list, and the fields the capture side fills.
struct Stream {
  // Most positions of the payload map: enough for sample windows of up to
  // 65,536 bit slots.
  static constexpr std::size_t kBitMapEntries = 65537;
  static constexpr std::size_t kChannelEntries = 9;

  int64_t iSampleInterval = 1;
  int64_t iSampleLength = 1;
  int64_t iBlockGroupCount = 1;
  int64_t iBlockPackingMode = 0;  // 0 block per port, else block per channel
  int64_t iPortFlowMode = 0;      // 0 iso, 1 push, 2 pull, 3 async
  int64_t iPortEnable = 1;        // channel mask, bit n = channel n + 1
  int64_t iBlockOffset = 0;
  int64_t iSubBlockOffset = 0;
  int64_t iHStart = 1;
  int64_t iHStop = 1;
  double fSampleRate = 0;  // kHz
  uint8_t ID = 0;
  std::string Name;
  // Payload map: the code of each position that BuildPayloadDataBlock
  // placed (at most kBitMapEntries); every later position is empty.
  std::vector<uint8_t> iBitMap;
  int64_t iBitMapSize = 0;
  int64_t iNbrOfChannels = 0;
  std::array<int64_t, kChannelEntries> iChannels{};
  uint32_t SlotColor = 0xFFA0A0;
  int64_t iSimplifiedPort = 0;
  int64_t iDataType = 0;  // 0 audio, 1 BTP/BRA
  int64_t flgWasModified = 0;
  uint32_t iStartFrame = 0;
  uint32_t iEndFrame = 0;
  uint8_t iFrameCols = 0;
  uint16_t iFrameRows = 0;
  uint8_t PortNbr = 0;
  uint8_t flgNextInvertBank = 0;
  uint8_t iPortDataMode = 0;  // 0 normal, 1 PRBS, 2 static 0, 3 static 1
  std::vector<uint32_t> iFrameBits = std::vector<uint32_t>(2, 0);
  uint16_t iNbrOfFrames = 0;
  int64_t Enable = 0;
  int64_t Mode = 0;
  std::vector<std::shared_ptr<BRABlock>> BRABlocks;
  // The BRA blocks cut from a capture, in one compact store that never
  // changes once made (core/capture/bra_block_store.h); empty until the
  // stream's extraction completes. Read through BraBlockCount/BraBlockAt.
  std::shared_ptr<const BraBlockStore> CapturedBRABlocks;
  int64_t flgBRA = 0;
  int64_t flgPDM = 0;
  int64_t flgPCM = 0;
  std::vector<uint32_t> BRAIdle;
  std::vector<uint32_t> BRARead;
  std::vector<uint32_t> BRAWrite;
  std::vector<uint32_t> BRAWriteBad;
  std::vector<uint32_t> BRAReadBad;
  std::vector<uint32_t> iSamplesPCM;
  std::vector<uint32_t> iSamplesPDM;
  std::vector<uint8_t> iFlowPCM;
  int64_t iNbrOfBlock = 0;

  // Rebuilds iChannels, iNbrOfChannels, iBitMapSize and iBitMap from the
  // transport fields. Positions beyond kBitMapEntries are not stored;
  // iBitMapSize still tells the full payload size.
  void BuildPayloadDataBlock();

  // Code of payload map position `position`; kPayloadEmpty beyond the map.
  uint8_t MapAt(int64_t position) const;

  // Copies the definition of source into this stream (transport fields, name,
  // colour, frame and capture markers, the whole payload map and channel
  // list). Port number, frame bits, BRA data and samples stay as they were.
  void CopyFrom(const Stream& source);

  // Rebuilds the payload map and places this stream's slot descriptors into
  // frameWords (one word per bit slot, row after row, columns x rows slots).
  // Slots beyond the end of frameWords are never written. Returns frameWords.
  std::vector<uint32_t>& BuildChannel(std::vector<uint32_t>& frameWords, int64_t columns, int64_t rows);

  // Number of transport fields in which the two definitions differ; 0 means
  // the same stream definition.
  uint8_t Compare(const Stream& other) const;
};

// One stream-library set: the streams of one frame shape and bus frequency.
struct StreamCollection {
  std::vector<std::shared_ptr<Stream>> DataStream;
  int64_t iNumberOfStream = 0;
  int64_t iBusFrequency = 0;  // Hz
  int64_t iFrameRows = 0;     // row-control code, not a row count
  int64_t iFrameColumns = 0;  // column-control code, not a column count
  double fFrameRate = 0;
};

}  // namespace corvalis
