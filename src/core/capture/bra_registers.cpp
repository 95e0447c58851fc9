/*
 * Turns the blocks of a device's streams into single-byte register accesses and files them in the
 * capture's access log. CollectBRARegisters only reads its arguments and returns a list, while
 * ApplyBRARegisters changes the capture, so the two can run at different times.
 * ExtractBRARegisters does both in a row for data port 0 and needs the streams' blocks to have
 * been cut before, since it reads the stores they already hold.
 */
#include "core/capture/bra_registers.h"

#include <cstddef>
#include <vector>

#include "core/bra/bra_blocks.h"
#include "core/capture/access_log.h"
#include "core/capture/command_lookup.h"
#include "core/capture/zel_capture.h"

namespace corvalis {

namespace {
constexpr uint64_t kProgressBlocks = 4096;
}

uint32_t BraBlockWord(uint64_t blockIndex, bool suspicious, uint64_t streamIndex) {
  // Block 5 of stream 2, suspicious, gives 5 * 256 + 128 + 2 = 1410. The cast drops block index
  // bits from 24 up, but each access also carries its full index.
  return static_cast<uint32_t>(blockIndex * 256 + (suspicious ? 128u : 0u) + (streamIndex & 0x7F));
}

bool BraBlockReaches(uint8_t number, uint8_t address, uint8_t group) {
  // Group 1 answers to 12 and group 2 to 13. Group 0 would give 11, which the lower bound keeps
  // from matching as a group.
  return number == 15 || number == address || (number >= 12 && number == group + 11);
}

std::vector<BraRegisterAccess> CollectBRARegisters(uint8_t address, uint8_t group,
                                                   std::span<const std::shared_ptr<const BraBlockStore>> streams,
                                                   std::stop_token stop, const BraWalkProgress& progress) {
  std::vector<BraRegisterAccess> accesses;
  uint64_t walked = 0;
  for (size_t j = 0; j < streams.size(); ++j) {
    // A missing store is skipped but still uses up its j, so the stream index in the word stays
    // the position in the port.
    if (!streams[j]) continue;
    const BraBlockStore& store = *streams[j];
    const size_t count = store.Size();
    for (size_t k = 0; k < count; ++k) {
      // Idle blocks count too, and the count runs on across streams. A stop returns the accesses
      // found so far, so the caller must ask the token itself before using the list.
      if (++walked % kProgressBlocks == 0) {
        if (stop.stop_requested()) return accesses;
        if (progress) progress(walked);
      }
      const BraBlockView block = store.At(k);
      const std::array<uint8_t, 6>& header = block.Header();
      if ((header[0] & 0xC0) == 0) continue;
      if (!BraBlockReaches(static_cast<uint8_t>((header[0] >> 2) & 0x0F), address, group)) continue;
      if (block.DataBytes.empty()) continue;
      // With a wrong header CRC the register address cannot be relied on, so the block is dropped;
      // faults in its data only mark it suspicious.
      if (GetCRC(header) != block.HeaderCRC()) continue;
      const bool write = (header[0] & 0x02) != 0;
      const uint64_t start = uint64_t{header[2]} << 24 | uint64_t{header[3]} << 16 | uint64_t{header[4]} << 8 | header[5];
      // Stricter than BraResponseGood: 0x48 passes there but is suspicious here. The footer
      // response is not looked at.
      const bool suspicious = block.HeaderResponse() != 0x08 || GetCRC(block.DataBytes) != block.DataCRC();
      const uint32_t word = BraBlockWord(k, suspicious, j);
      for (size_t m = 0; m < block.DataBytes.size(); ++m) {
        const uint64_t registerAddress = start + m;
        // The sum is 64 bits wide so that it can pass the top: a block of 4 bytes at 0xFFFFFFFE
        // yields two accesses instead of wrapping to address 0.
        if (registerAddress > 0xFFFFFFFFull) break;
        accesses.push_back(BraRegisterAccess{k, static_cast<uint32_t>(registerAddress), block.Frame(), word,
                                             block.DataBytes[m], write});
      }
    }
    if (progress) progress(walked);
  }
  return accesses;
}

bool ApplyBRARegisters(ZelCapture& capture, int8_t slave, std::span<const BraRegisterAccess> accesses) {
  if (slave < 0 || static_cast<size_t>(slave) >= capture.CapturedDevices.size() ||
      !capture.CapturedDevices[static_cast<size_t>(slave)]) {
    return false;
  }
  Device& device = *capture.CapturedDevices[static_cast<size_t>(slave)];
  // The accesses go to the capture's access log, which hands each history
  // its run when all are in. Consecutive bytes of a block go to consecutive
  // addresses: remember the history of the last address met to spare most
  // lookups of a run.
  AccessLogBuilder log;
  log.Reserve(accesses.size(), true);
  std::vector<uint32_t> idOf;  // log id + 1 by index in CapturedRegisters, 0 for none yet
  uint32_t lastId = 0;
  uint32_t lastAddress = 0;
  bool any = false;
  for (const BraRegisterAccess& access : accesses) {
    // The any flag is needed because 0 is a real address and would otherwise match the initial
    // lastAddress.
    if (!any || access.Address != lastAddress) {
      const auto index = static_cast<size_t>(FindOrAddRegister(capture, slave, access.Address));
      // FindOrAddRegister may have added a register, so the table grows to the present register
      // count.
      if (idOf.size() <= index) idOf.resize(device.CapturedRegisters.size(), 0);
      if (idOf[index] == 0) idOf[index] = log.AddHistory(slave, device.CapturedRegisters[index].get()) + 1;
      lastId = idOf[index] - 1;
      lastAddress = access.Address;
      any = true;
    }
    log.AddBRA(lastId, access.Write, access.Value, access.Frame, access.Word, access.BlockIndex);
  }
  log.Finish(capture.Accesses);
  // Set even when there were no accesses, so that ExtractBRARegisters does not walk the blocks
  // again.
  device.flgBRAExtracted = 1;
  if (!accesses.empty()) {
    device.flgRegBRADone = 0;
    device.flgRegAllDone = 0;
  }
  return true;
}

void ExtractBRARegisters(ZelCapture& capture, int8_t slave, const BraWalkProgress& progress) {
  if (slave < 0 || static_cast<size_t>(slave) >= capture.CapturedDevices.size() ||
      !capture.CapturedDevices[static_cast<size_t>(slave)]) {
    return;
  }
  Device& device = *capture.CapturedDevices[static_cast<size_t>(slave)];
  // A second run would log every access twice.
  if (device.flgBRAExtracted != 0) return;
  const int8_t port = GetDataPortID(capture, slave, 0);
  std::vector<std::shared_ptr<const BraBlockStore>> streams;
  if (port >= 0 && device.Ports[static_cast<size_t>(port)]) {
    for (const auto& stream : device.Ports[static_cast<size_t>(port)]->Streams) {
      // Null entries keep the stream positions that CollectBRARegisters writes into each word.
      streams.push_back(stream ? stream->CapturedBRABlocks : nullptr);
    }
  }
  // The default stop token never asks for a stop, so this list is whole.
  const std::vector<BraRegisterAccess> accesses = CollectBRARegisters(device.Address, device.Group, streams, {}, progress);
  ApplyBRARegisters(capture, slave, accesses);
}

}  // namespace corvalis
