/*
 * Rebuilds a stream definition by replaying register writes in event order. Writes to the port's
 * registers only update a PortState with two banks; a write to 0x60 or 0x70 selects one bank and
 * turns its contents into a Stream snapshot. Each snapshot is compared with the one before it, and
 * the result is chosen from these once the list has been read. The replayed state lives for one
 * call, so the outcome depends only on the arguments.
 */
#include "core/libraries/stream_from_port_writes.h"

#include <array>
#include <optional>

#include "core/events/event_types.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr uint64_t kBroadcast = 15;

// Transport values of one register bank of the port.
struct BankValues {
  // The bank keeps register codes as written. The snapshot adds one to the group count and
  // interval codes, so a code of 0 there means a count or interval of 1.
  uint64_t channelMask = 0;
  int64_t channelCount = 0;
  int64_t groupCountCode = 0;
  uint64_t intervalCode = 0;
  uint64_t offset1 = 0;
  uint64_t offset2 = 0;
  int64_t hStart = 0;
  int64_t hStop = 0;
  int64_t packingMode = 0;
};

// The port's registers as the writes so far left them.
struct PortState {
  // Both banks start at zero, and a bank whose channel count is still zero produces no snapshot.
  std::array<BankValues, 2> bank{};
  int64_t flowMode = 0;
  int64_t dataMode = 0;
  int64_t nextInvertBank = 0;
  int64_t wordLengthCode = 0;

  // A write of `d` to register offset `offset` (RA AND 0x2F) of bank `b`.
  void Write(uint64_t offset, int64_t b, uint64_t d) {
    BankValues& v = bank[static_cast<size_t>(b & 1)];
    switch (offset) {
      case 0x02:
        flowMode = static_cast<int64_t>(d & 3);
        dataMode = static_cast<int64_t>((d >> 2) & 3);
        nextInvertBank = static_cast<int64_t>((d >> 4) & 1);
        break;
      case 0x03:
        wordLengthCode = static_cast<int64_t>(d & 0x3F);
        break;
      case 0x20:
        // The whole value is kept as the mask, but only bits 0 to 7 are counted: 0x05 gives two
        // channels.
        v.channelMask = d;
        v.channelCount = 0;
        for (int64_t bit = 0; bit < 8; ++bit)
          v.channelCount += static_cast<int64_t>(Module1Module::Bit_Test(d, bit));
        break;
      case 0x21:
        v.groupCountCode = static_cast<int64_t>(d & 3);
        break;
      case 0x22:
        // Each half of the interval code is replaced without touching the other, so the two writes
        // may come in either order: 0x3F here and 0x01 at 0x23 give 0x013F = 319, an interval of
        // 320.
        v.intervalCode = (v.intervalCode & 0xFF00u) + d;
        break;
      case 0x23:
        v.intervalCode = d * 256u + (v.intervalCode & 0xFFu);
        break;
      case 0x24:
        v.offset1 = d;
        break;
      case 0x25:
        v.offset2 = d;
        break;
      case 0x26:
        v.hStart = static_cast<int64_t>((d >> 4) & 0xF);
        v.hStop = static_cast<int64_t>(d & 0xF);
        break;
      case 0x27:
        v.packingMode = static_cast<int64_t>(d & 1);
        break;
      default:
        break;
    }
  }

  // The override items "offset=value;" on bank `b`: only the bank registers
  // that a preference file may override take effect.
  void ApplyOverrides(const std::string& text, int64_t b) {
    size_t start = 0;
    for (size_t end = text.find(';'); end != std::string::npos; end = text.find(';', start)) {
      const std::string item = text.substr(start, end - start);
      // The position moves on before the item is examined, so a skipped item cannot stall the
      // loop.
      start = end + 1;
      const size_t equals = item.find('=');
      if (equals == std::string::npos) continue;
      const uint64_t offset = Module1Module::StringValue(item.substr(0, equals));
      const uint64_t value = Module1Module::StringValue(item.substr(equals + 1));
      // The channel mask at 0x20 is not among these, so an override cannot empty a bank that the
      // caller has already found enabled. The values go into the bank itself and last until a
      // later write replaces them.
      if (offset == 0x21 || offset == 0x23 || offset == 0x25 || offset == 0x26 || offset == 0x27) {
        Write(offset, b, value);
      }
    }
  }
};

}  // namespace

Stream GetStreamInfo(const MessagesModule& messages, int64_t slave, int64_t port,
                     const std::string& overrides) {
  PortState state;
  std::optional<Stream> last;      // the latest snapshot
  std::optional<Stream> runStart;  // the first snapshot of the latest run of equal ones
  bool anyDifference = false;
  const std::string name = "Slave " + std::to_string(slave) + ", Port " + std::to_string(port);

  for (size_t i = 0; i < messages.EventList.size(); ++i) {
    const MsgEvent* event = messages.EventList[i].get();
    if (event == nullptr || EventKindOfFileName(event->Name) != EventKind::Write) continue;
    const int64_t da = LeadingInteger(event->ParameterValue[0]);
    const uint64_t ra = Module1Module::StringValue(event->ParameterValue[1]);
    const uint64_t d = Module1Module::StringValue(event->ParameterValue[2]);
    if (da != slave && da != static_cast<int64_t>(kBroadcast)) continue;

    // Setting bit 4 lets one test catch both 0x60 and 0x70. The first selects bank 0 and the
    // second bank 1, swapped while nextInvertBank is 1.
    if ((ra | 0x10u) == 0x70u) {
      const int64_t active = (ra == 0x70u ? 1 : 0) ^ state.nextInvertBank;
      if (state.bank[static_cast<size_t>(active)].channelCount == 0) continue;
      state.ApplyOverrides(overrides, active);
      const BankValues& v = state.bank[static_cast<size_t>(active)];
      Stream snapshot;
      snapshot.iPortFlowMode = state.flowMode;
      snapshot.iPortDataMode = static_cast<uint8_t>(state.dataMode);
      snapshot.iSampleLength = state.wordLengthCode + 1;
      snapshot.iPortEnable = static_cast<int64_t>(v.channelMask);
      snapshot.iNbrOfChannels = v.channelCount;
      snapshot.iSampleInterval = static_cast<int64_t>(v.intervalCode + 1u);
      snapshot.iHStart = v.hStart;
      snapshot.iHStop = v.hStop;
      snapshot.iBlockGroupCount = v.groupCountCode + 1;
      snapshot.iBlockPackingMode = v.packingMode;
      snapshot.fSampleRate = 0.0;
      if (v.packingMode == 0) {
        // In packing mode 0 the two offsets form one number: offset2 = 1 and offset1 = 4 give 260.
        // Otherwise they stay separate.
        snapshot.iBlockOffset = static_cast<int64_t>(v.offset2 * 256u + v.offset1);
        snapshot.iSubBlockOffset = 0;
      } else {
        snapshot.iBlockOffset = static_cast<int64_t>(v.offset1);
        snapshot.iSubBlockOffset = static_cast<int64_t>(v.offset2);
      }
      snapshot.iStartFrame = static_cast<uint32_t>(i);
      // The low three bits are the column code and the rest the row code: 0x1A gives column code 2
      // and row code 3.
      snapshot.iFrameCols = static_cast<uint8_t>(d & 7u);
      snapshot.iFrameRows = static_cast<uint16_t>(d >> 3);
      snapshot.Name = name;
      // For snapshots A, A, B, B, runStart ends at the first B. It is copied here, before the
      // snapshot is moved into last.
      if (!last || snapshot.Compare(*last) != 0) {
        if (last) anyDifference = true;
        runStart = snapshot;
      }
      last = std::move(snapshot);
      continue;
    }
    if (ra >= 0x100u && ra <= 0xFFEu) {
      // Address 0x130 splits into port 1, bank 1 and offset 0x20. A port field of 15 addresses
      // every port.
      const int64_t field = static_cast<int64_t>((ra >> 8) & 0xFu);
      if (field != port && field != 15) continue;
      state.Write(ra & 0x2Fu, static_cast<int64_t>((ra >> 4) & 1u), d);
    }
  }
  if (!last) return Stream{};
  // Equal snapshots throughout: the latest one; otherwise the first of the latest run.
  return anyDifference ? *runStart : *last;
}

}  // namespace corvalis
