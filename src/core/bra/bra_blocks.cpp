/*
 * Turns the module's BRA packets into a list of blocks, one per frame, for a chosen stream. The
 * stream's slots are first counted frame by frame over the period after which its pattern repeats;
 * these counts, kept in the module, then limit the data bytes of each block. One builder takes the
 * packets in order, so the place in the period carries over from one packet to the next. The
 * finished list replaces the module's blocks only when no packet failed.
 */
#include "core/bra/bra_blocks.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/model/bra_records.h"
#include "core/events/event_types.h"
#include "core/events/stream_reference.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// Bytes of a block besides its data: six header bytes, header CRC, header
// response, data CRC and footer response.
constexpr int64_t kBlockOverhead = 10;

// Set and stream index of a stream name: the set letter (upper case A to D)
// and the number that follows it.
struct StreamName {
  // Stays -1 for an empty name, which StreamOf then refuses.
  int64_t set = -1;
  int64_t index = 0;
};

StreamName ParseStreamName(const std::string& name) {
  StreamName parsed;
  if (name.empty()) return parsed;
  // 65 is the code of 'A', so "B3" gives set 1; a lower case 'a' gives 32, which StreamOf refuses.
  parsed.set = static_cast<int64_t>(static_cast<unsigned char>(name[0])) - 65;
  parsed.index = StreamReferenceIndex(name);
  return parsed;
}

// The stream that a parsed name designates, or null.
std::shared_ptr<Stream> StreamOf(const Module1Module& module1, const StreamName& name) {
  if (name.set < 0 || name.set > 3) return nullptr;
  const auto& collection = module1.Streams[static_cast<size_t>(name.set)];
  if (!collection || name.index < 0 || name.index >= collection->iNumberOfStream) return nullptr;
  // The stated number of streams and the vector's size are checked separately, since the index
  // must be within both.
  if (name.index >= static_cast<int64_t>(collection->DataStream.size())) return nullptr;
  return collection->DataStream[static_cast<size_t>(name.index)];
}

// Whether a stream definition ("A0 - name", "None") names the stream `name`:
// the same set letter, letter case ignored, and the same number.
bool NamesStream(const std::string& definition, const std::string& name) {
  // A digit must follow the set letter, so "None" matches no stream.
  auto isDigit = [](const std::string& text) { return text.size() >= 2 && text[1] >= '0' && text[1] <= '9'; };
  if (definition.empty() || name.empty() || !isDigit(definition) || !isDigit(name)) return false;
  if (Upper(Left(definition, 1)) != Upper(Left(name, 1))) return false;
  return StreamReferenceIndex(definition) == StreamReferenceIndex(name);
}

class BlockBuilder {
 public:
  // Keeps a reference: the capacities must outlive the builder, stay unchanged and hold at least
  // one frame, because Append takes the frame modulo their number.
  BlockBuilder(const std::vector<uint16_t>& capacity) : capacity_(capacity) {}

  // Appends the blocks of one packet: NV idle ones for IDLE, otherwise runs of NV data blocks with
  // NI idle blocks between them until NB bytes are placed. With NV = 2 and NI = 1 the order is
  // data, data, idle, data, data.
  BRABuildResult Packet(const BRA& packet) {
    const std::string command = Upper(packet.Cmd);
    if (command == "IDLE") {
      for (uint32_t n = 0; n < packet.NV; ++n) {
        if (!Append()) return BRABuildResult::kTooManyBlocks;
      }
      return BRABuildResult::kOk;
    }
    if (packet.NB == 0) return BRABuildResult::kOk;
    if (packet.NV == 0) return BRABuildResult::kNoBlocksPerRun;
    if (packet.BytesPerBlock == 0) return BRABuildResult::kNoBlockSize;
    if (packet.BytesPerBlock < -1) return BRABuildResult::kInvalidBlockSize;
    // If no frame could hold a data byte, the loop below would only add idle blocks up to the
    // limit. One byte needs 88 slots: 88 / 8 - 10 = 1.
    if (MaxRoom() < 1) return BRABuildResult::kNoRoom;

    const bool write = command == "WRITE";
    const bool automatic = packet.BytesPerBlock == -1;
    int64_t size = packet.BytesPerBlock;
    uint64_t remaining = packet.NB;
    uint32_t address = packet.iStartAddress;
    size_t position = 0;
    uint32_t v = 0;
    uint32_t u = 0;
    while (remaining != 0) {
      // Must be read before Append, which moves on to the next frame.
      const int64_t room = Room();
      BRABlock* block = Append();
      if (block == nullptr) return BRABuildResult::kTooManyBlocks;
      if (v < packet.NV) {
        if (room >= 1) {
          // A fixed size shrinks for the rest of the packet: size 16 with rooms of 16, 12 and 16
          // gives blocks of 16, 12 and 12 bytes. An automatic size follows each frame's own room
          // instead.
          if (!automatic && room < size) size = room;
          uint64_t count = static_cast<uint64_t>(automatic ? room : size);
          if (remaining < count) count = remaining;
          Fill(*block, packet, write, count, address, position);
          position += count;
          address += static_cast<uint32_t>(count);
          remaining -= count;
          // A frame without room keeps its idle block and does not count towards the run.
          ++v;
        }
        if (packet.NI == 0 && v >= packet.NV) v = 0;
      } else {
        ++u;
        if (u >= packet.NI) {
          u = 0;
          v = 0;
        }
      }
    }
    return BRABuildResult::kOk;
  }

  std::vector<std::shared_ptr<BRABlock>> TakeBlocks() { return std::move(blocks_); }

 private:
  int64_t RoomOf(uint16_t slots) const { return static_cast<int64_t>(slots / 8) - kBlockOverhead; }
  int64_t Room() const { return RoomOf(capacity_[frame_]); }
  int64_t MaxRoom() const {
    int64_t best = RoomOf(0);
    for (const uint16_t slots : capacity_) best = std::max(best, RoomOf(slots));
    return best;
  }

  // Appends an idle block in the next frame; null beyond kMaxBRABlocks.
  BRABlock* Append() {
    if (blocks_.size() >= kMaxBRABlocks) return nullptr;
    blocks_.push_back(std::make_shared<BRABlock>());
    frame_ = (frame_ + 1) % capacity_.size();
    return blocks_.back().get();
  }

  // Makes an idle block active. For a write with SID 2 and 300 bytes, header byte 0 is 0xC0 + 8 +
  // 2 + 1 = 0xCB and byte 1 is 0x2C, the low eight bits of 300.
  static void Fill(BRABlock& block, const BRA& packet, bool write, uint64_t count, uint32_t address,
                   size_t position) {
    block.Header[0] =
        static_cast<uint8_t>((0xC0u + 4u * packet.SID + (write ? 2u : 0u) + ((count >> 8) & 1u)) & 0xFFu);
    block.Header[1] = static_cast<uint8_t>(count & 0xFF);
    block.Header[2] = static_cast<uint8_t>((address >> 24) & 0xFF);
    block.Header[3] = static_cast<uint8_t>((address >> 16) & 0xFF);
    block.Header[4] = static_cast<uint8_t>((address >> 8) & 0xFF);
    block.Header[5] = static_cast<uint8_t>(address & 0xFF);
    // Covers the header bytes, so they must all be set before it.
    block.HeaderCRC = GetCRC(block.Header);
    block.HeaderResponse = 0;
    // A packet holds its NB bytes once closed; a byte it lacks is sent as 0.
    block.DataBytes.assign(static_cast<size_t>(count), 0);
    for (size_t m = 0; m < count && position + m < packet.RegValue.size(); ++m) {
      block.DataBytes[m] = packet.RegValue[position + m];
    }
    block.DataCRC = write ? GetCRC(block.DataBytes) : 0;
    block.FooterResponse = write ? 0 : 8;
  }

  const std::vector<uint16_t>& capacity_;
  std::vector<std::shared_ptr<BRABlock>> blocks_;
  size_t frame_ = 0;  // frame of the next block, within the repeat period
};

}  // namespace

// CRC with polynomial 0x4D, start value 0xFF and the most significant bit first. Empty data gives
// 0xFF, the single byte 0xFF gives 0.
uint8_t GetCRC(std::span<const uint8_t> data) {
  uint8_t c = 0xFF;
  for (const uint8_t byte : data) {
    for (int b = 7; b >= 0; --b) {
      const bool f = (((c >> 7) ^ (byte >> b)) & 1) != 0;
      c = static_cast<uint8_t>(c << 1);
      if (f) c ^= 0x4D;
    }
  }
  return c;
}

StreamCapacity GetStreamCapacity(Module1Module& module1, int64_t set, int64_t index) {
  StreamCapacity result;
  // Cleared first, so a failure leaves no capacities of an earlier stream behind.
  module1.iCapacity.clear();
  const std::shared_ptr<Stream> stream = StreamOf(module1, StreamName{set, index});
  if (!stream) {
    result.status = CapacityStatus::kNoSuchStream;
    return result;
  }
  const StreamCollection& collection = *module1.Streams[static_cast<size_t>(set)];
  const int64_t rows = Module1Module::GetRows(collection.iFrameRows);
  const int64_t columns = Module1Module::GetColumns(collection.iFrameColumns);
  const int64_t frameSlots = rows * columns;
  const int64_t interval = stream->iSampleInterval;
  if (frameSlots <= 0 || interval <= 0) {
    result.status = CapacityStatus::kNoPeriod;
    return result;
  }
  // The fewest whole frames that are also whole sample intervals: 96 slots and an interval of 64
  // have the divisor 32, so 64 / 32 = 2 frames, or 192 slots, hold three intervals.
  const int64_t frames = interval / Module1Module::PGCD(frameSlots, interval);
  // Dividing the limit avoids a product that could overflow.
  if (frames > kMaxCapacitySlots / frameSlots) {
    result.status = CapacityStatus::kPeriodTooLong;
    return result;
  }

  std::vector<uint32_t> map(static_cast<size_t>(frames * frameSlots), 0);
  // The frames are laid under each other as one tall frame; slots left at 0 are not counted below.
  stream->BuildChannel(map, columns, frames * rows);

  module1.iCapacity.assign(static_cast<size_t>(frames), 0);
  int64_t most = 0;
  int64_t least = frameSlots;
  for (int64_t k = 0; k < frames; ++k) {
    const auto begin = map.begin() + k * frameSlots;
    const auto count = std::count_if(begin, begin + frameSlots, [](uint32_t slot) { return slot != 0; });
    module1.iCapacity[static_cast<size_t>(k)] = static_cast<uint16_t>(count);
    most = std::max<int64_t>(most, count);
    least = std::min<int64_t>(least, count);
  }
  // The largest count goes in the upper 16 bits and the smallest in the lower: 96 and 80 give 96 *
  // 65536 + 80 = 6291536.
  result.value = static_cast<uint32_t>(most) * 65536u + static_cast<uint32_t>(least);
  return result;
}

// Takes the first data port event in list order whose parameter 4 names the stream and reads the
// address from its parameter 0; 0 when none matches.
int64_t GetSlaveAddress(const MessagesModule& messages, const std::string& streamName) {
  for (const auto& event : messages.EventList) {
    if (!event || EventKindOfFileName(event->Name) != EventKind::ConfigureDataPort) continue;
    if (NamesStream(event->ParameterValue[4], streamName)) return LeadingInteger(event->ParameterValue[0]);
  }
  return 0;
}

BRABuildResult BuildBRABlocks(Module1Module& module1, const std::string& streamName,
                              uint8_t /*deviceAddress*/) {
  const StreamName name = ParseStreamName(streamName);
  if (!StreamOf(module1, name)) return BRABuildResult::kInvalidStream;
  // Also refills the module's capacities, which the builder reads next; they stay changed even if
  // a packet fails later.
  if (GetStreamCapacity(module1, name.set, name.index).status != CapacityStatus::kOk) {
    return BRABuildResult::kNoCapacity;
  }

  BlockBuilder builder(module1.iCapacity);
  for (const auto& packet : module1.BRAPacket) {
    if (!packet) continue;
    const BRABuildResult result = builder.Packet(*packet);
    if (result != BRABuildResult::kOk) return result;
  }
  // Without packets this stores an empty list.
  module1.BRABlocks = builder.TakeBlocks();
  return BRABuildResult::kOk;
}

}  // namespace corvalis
