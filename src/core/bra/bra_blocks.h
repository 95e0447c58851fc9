// BRA blocks: the CRC-8 of the bus standard, the capacity of a library stream
// frame by frame, the device that the event list configures for a stream, and
// the cutting of the packets of a packet file into blocks sized to that
// stream's capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace corvalis {

struct MessagesModule;
struct Module1Module;

// CRC-8 of BRA blocks: polynomial 0x4D, initial value 0xFF, bytes in order,
// most significant bit first, no reflection, no final XOR. An empty array
// gives 0xFF.
uint8_t GetCRC(std::span<const uint8_t> data);

enum class CapacityStatus {
  kOk,
  kNoSuchStream,   // no set 0..3 with a stream record at that index
  kNoPeriod,       // a sample interval of 0 or below, or a frame of no slots
  kPeriodTooLong,  // the repeat period holds more than kMaxCapacitySlots slots
};

// Most bit slots over a stream's repeat period that the capacity measures.
inline constexpr int64_t kMaxCapacitySlots = int64_t{1} << 26;

struct StreamCapacity {
  CapacityStatus status = CapacityStatus::kOk;
  // Largest count x 65536 + smallest count; 0 unless status is kOk.
  uint32_t value = 0;
};

// Counts, for each frame of the repeat period of stream `index` of library
// set `set` (N = interval / gcd(frame slots, interval) frames), the bit slots
// that the stream owns, into module1.iCapacity (N entries). On any status but
// kOk, iCapacity is left empty.
StreamCapacity GetStreamCapacity(Module1Module& module1, int64_t set, int64_t index);

// Device address of the first CONFIGURE DATA PORT event of the event list
// whose stream definition names `streamName` (letter case ignored): the
// leading number of its device-address parameter; 0 when there is none.
int64_t GetSlaveAddress(const MessagesModule& messages, const std::string& streamName);

enum class BRABuildResult {
  kOk,
  kInvalidStream,     // no stream of that name in the library (nothing changed)
  kNoCapacity,        // the stream has no defined repeat period (see CapacityStatus)
  kNoRoom,            // a data packet, but no frame of the stream has room for a data byte
  kNoBlocksPerRun,    // a data packet with NV = 0
  kNoBlockSize,       // a data packet with BytesPerBlock = 0
  kInvalidBlockSize,  // a data packet with BytesPerBlock below -1
  kTooManyBlocks,     // more than kMaxBRABlocks blocks
};

// Most blocks of one build.
inline constexpr size_t kMaxBRABlocks = size_t{1} << 20;

// Cuts the packets of module1.BRAPacket into blocks for the library stream
// `streamName` (set letter A to D, then the stream's number: "A0") and puts
// them into module1.BRABlocks, one block per frame from the start of the
// transaction. Refills module1.iCapacity for that stream. The device address
// does not enter the blocks: each block carries its packet's SID.
//
// On any result but kOk, BRABlocks keeps the blocks of the previous build;
// kInvalidStream also leaves iCapacity as it was.
BRABuildResult BuildBRABlocks(Module1Module& module1, const std::string& streamName, uint8_t deviceAddress);

}  // namespace corvalis
