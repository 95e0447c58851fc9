// Records of the BRA engine: one packet of a BRA packet file and one BRA
// block built from it (or found in a capture). Plain values, so a copy of a
// record shares nothing with the original.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace corvalis {

// One packet of a BRA packet file, with the defaults of a new record; the
// packet reader sets every field.
struct BRA {
  std::vector<uint8_t> RegValue;  // the packet's data bytes; the first NB are sent
  std::string Cmd = "W";          // "IDLE", "WRITE" or "READ" (letter case ignored)
  uint32_t NB = 1;                // data bytes to transfer
  uint32_t NV = 1;                // data blocks in one run; idle blocks of an IDLE packet
  uint32_t NI = 0;                // idle blocks after each run of NV data blocks
  int64_t BytesPerBlock = 0;      // most data bytes in one block; -1 = as many as fit (AUTO)
  uint8_t SID = 0;                // device number in every block header of the packet
  uint32_t iStartAddress = 0;     // register address of the first data byte
};

// One BRA block: six header bytes, header CRC, header response, data bytes,
// data CRC and footer response. An all-zero header marks an idle block.
struct BRABlock {
  std::array<uint8_t, 6> Header{};
  uint8_t HeaderCRC = 0xFF;
  uint8_t HeaderResponse = 0;
  std::vector<uint8_t> DataBytes;
  uint8_t DataCRC = 0xFF;
  uint8_t FooterResponse = 0;
  int64_t Frame = 0;  // frame of a capture in which the block was found; 0 for built blocks
};

}  // namespace corvalis
