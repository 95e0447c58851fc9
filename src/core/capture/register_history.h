// The access history of one register as the register tab lists it (a count
// row, a separator, then one text per access), and the reading of an access
// text back into the place it names: a frame, or a BRA block of a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/frame_store.h"
#include "core/capture/register_rows.h"
#include "core/model/capture_records.h"

namespace corvalis {

// The rows of a history list: the count row, the separator, then the
// accesses in recording order.
constexpr size_t kHistoryCountRow = 0;
constexpr size_t kHistorySeparatorRow = 1;
constexpr size_t kHistoryFirstAccessRow = 2;

// Number of accesses of one history (all of them, whatever the end frame).
size_t HistoryAccessCount(const ZELRegister& reg, RegisterHistory history);
// "Number of access : n".
std::string HistoryCountText(size_t count);

// A control-word access is suspicious when its frame's command has NAK set,
// or else has no ACK. A frame outside the capture counts as suspicious.
bool CWAccessSuspicious(const FrameStore& frames, uint32_t frame);

// The stream index (low 7 bits) and the block number (counted from 1) that a
// BRA block word names, and its suspicious mark.
int64_t BlockWordStream(uint32_t word);
int64_t BlockWordNumber(uint32_t word);
bool BlockWordSuspicious(uint32_t word);

// The text of access k of a history, e.g. "0x50 was written in frame 1234"
// or "0x07 was read in frame 880 (stream 1, BRA block 3)". `frames` serves
// the control-word NAK/ACK test. k past the history throws std::out_of_range.
std::string HistoryItemText(const ZELRegister& reg, RegisterHistory history, size_t k, const FrameStore& frames);

// What an access text names.
struct HistoryJump {
  enum class Kind { kNone, kFrame, kBRABlock };
  Kind kind = Kind::kNone;
  uint32_t Frame = 0;   // the access's frame (the frame view's frame)
  int64_t Stream = 0;   // BRA: stream index in data port 0, from 0
  int64_t Block = 0;    // BRA: block number, from 1
};

// Reads an access text back. The count row, a text without "frame", or a
// frame at or past `frameCount` give kNone (nothing moves).
HistoryJump ParseHistoryItem(const std::string& text, uint64_t frameCount);

// Slave and stream of a BRA stream selector entry
// ("Slave 2 (Ea=0x001122334455), Stream 1").
struct StreamEntryRef {
  uint8_t Slave = 0;
  int64_t Stream = 0;
};
StreamEntryRef ParseStreamEntry(const std::string& entry);

// Where a BRA jump goes on the BRA tab: the stream selector's entry and the
// block scroll bar's value (block number - 1).
struct BraJumpTarget {
  size_t Entry = 0;
  int64_t BlockScroll = 0;
};

// The BRA jump of `jump` for the slave that `slaveSelectorText` names:
// the first stream entry of that slave and stream; nullopt (the BRA tab
// stays as it is) when there is none or the block number is below 1.
std::optional<BraJumpTarget> PlanBraJump(const HistoryJump& jump, const std::string& slaveSelectorText,
                                         const std::vector<std::string>& streamEntries);

// Whether the block scroll value lies within a stream of `blockCount` blocks.
bool BraBlockWithin(const BraJumpTarget& target, uint64_t blockCount);

}  // namespace corvalis
