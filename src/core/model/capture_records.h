#pragma once

#include <cstdint>
#include <vector>

// BRA and BRABlock: the packets of a BRA packet file and the blocks built
// from them or found in a capture.
#include "core/model/bra_records.h"

namespace corvalis {

// The access history of one register of one captured device. Entry k of
// CWReadValue and CWReadFrame describe the same access; the same pairing
// holds for the writes and for the BRA lists with their block words. Append
// through the Add... helpers, which keep the paired lists in step.
struct ZELRegister {
  // The register address; for an access made while the device's page is
  // above 1 to an address with bit 15 set, the paged address. For BRA
  // accesses the 32-bit address of the byte.
  uint32_t Address = 0;
  std::vector<uint8_t> CWReadValue;
  std::vector<uint32_t> CWReadFrame;
  std::vector<uint8_t> CWWriteValue;
  std::vector<uint32_t> CWWriteFrame;
  std::vector<uint8_t> BRAReadValue;
  std::vector<uint32_t> BRAReadFrame;
  std::vector<uint8_t> BRAWriteValue;
  std::vector<uint32_t> BRAWriteFrame;
  // Block word of each BRA access: block index * 256, + 128 for a
  // suspicious block, + the stream's index within data port 0 (low 7 bits).
  std::vector<uint32_t> BRAReadBlock;
  std::vector<uint32_t> BRAWriteBlock;
  // The full index of the block of each BRA access, beside its block word:
  // the word keeps only the low 24 bits of the index.
  std::vector<uint64_t> BRAReadBlockIndex;
  std::vector<uint64_t> BRAWriteBlockIndex;

  void AddCWRead(uint8_t value, uint32_t frame) {
    CWReadValue.push_back(value);
    CWReadFrame.push_back(frame);
  }
  void AddCWWrite(uint8_t value, uint32_t frame) {
    CWWriteValue.push_back(value);
    CWWriteFrame.push_back(frame);
  }
  // Without a full block index the word's bits 8..31 stand for it.
  void AddBRARead(uint8_t value, uint32_t frame, uint32_t block) { AddBRARead(value, frame, block, block >> 8); }
  void AddBRAWrite(uint8_t value, uint32_t frame, uint32_t block) { AddBRAWrite(value, frame, block, block >> 8); }
  void AddBRARead(uint8_t value, uint32_t frame, uint32_t block, uint64_t blockIndex) {
    BRAReadValue.push_back(value);
    BRAReadFrame.push_back(frame);
    BRAReadBlock.push_back(block);
    BRAReadBlockIndex.push_back(blockIndex);
  }
  void AddBRAWrite(uint8_t value, uint32_t frame, uint32_t block, uint64_t blockIndex) {
    BRAWriteValue.push_back(value);
    BRAWriteFrame.push_back(frame);
    BRAWriteBlock.push_back(block);
    BRAWriteBlockIndex.push_back(blockIndex);
  }
};

}  // namespace corvalis
