// Register accesses carried by the BRA blocks of a captured device's data
// port 0: every data byte of a block addressed to the device is one read or
// write of the register at the block's start address plus the byte's
// position. The walk is pure and collects the accesses aside; they are
// appended to the device's histories in one step when the walk completes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

#include "core/capture/bra_block_store.h"

namespace corvalis {

struct ZelCapture;

// One register access found in a block.
struct BraRegisterAccess {
  uint64_t BlockIndex = 0;  // full index of the block in its stream
  uint32_t Address = 0;     // register address
  uint32_t Frame = 0;       // the block's frame
  uint32_t Word = 0;        // block word: index * 256 + suspicious * 128 + (stream AND 0x7F), modulo 2^32
  uint8_t Value = 0;
  bool Write = false;
};

// Block word of an access: the low 32 bits of k * 256 + mark * 128 +
// (stream AND 0x7F).
uint32_t BraBlockWord(uint64_t blockIndex, bool suspicious, uint64_t streamIndex);

// True when a block of device number `number` (bits 5..2 of header byte 0)
// reaches the device of bus address `address` and group `group`: 15 always,
// its own address, or 12..14 when it equals group + 11.
bool BraBlockReaches(uint8_t number, uint8_t address, uint8_t group);

// Progress of the walk: blocks walked so far (called between blocks now and
// then and after every stream). It may throw to end the walk.
using BraWalkProgress = std::function<void(uint64_t blocksDone)>;

// The accesses of the blocks of `streams` (entry j: the blocks of stream j
// of data port 0, or null) in stream, block and byte order. A block with a
// wrong header CRC is left out; a header response other than 0x08 or a
// wrong data CRC marks its accesses suspicious. Bytes whose address would
// pass 0xFFFFFFFF are left out. Returns what was found before a stop.
std::vector<BraRegisterAccess> CollectBRARegisters(uint8_t address, uint8_t group,
                                                   std::span<const std::shared_ptr<const BraBlockStore>> streams,
                                                   std::stop_token stop = {}, const BraWalkProgress& progress = {});

// Appends collected accesses to the histories of captured device `slave`
// (histories found through the device's address index, new ones appended in
// order of first meeting), sets flgBRAExtracted and, when anything was
// added, clears flgRegBRADone and flgRegAllDone. A slave index naming no
// device changes nothing (false).
bool ApplyBRARegisters(ZelCapture& capture, int8_t slave, std::span<const BraRegisterAccess> accesses);

// The whole operation on the blocks the device's data-port-0 streams hold,
// once per device: nothing when flgBRAExtracted is set; a device without a
// port numbered 0 only gets its flag. All or nothing: when the walk throws
// (a progress callback may), the device is left as it was.
void ExtractBRARegisters(ZelCapture& capture, int8_t slave, const BraWalkProgress& progress = {});

}  // namespace corvalis
