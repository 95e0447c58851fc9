// The decoded control word of a captured frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvalis {

// One decoded 48-bit control word (bit 0 = ACK, bit 47 = PREQ, the first bit
// on the bus). Decode fills every field but Type, which the command analysis
// sets; ParameterData(4) is never written.
struct CmdEvent {
  // Op codes of bits 46..44; 1 and 4..7 have no meaning of their own.
  static constexpr uint8_t kPing = 0;
  static constexpr uint8_t kRead = 2;
  static constexpr uint8_t kWrite = 3;

  uint8_t PREQ = 0;
  uint8_t ACK = 0;
  uint8_t NAK = 0;
  uint8_t Parity = 0;
  uint8_t Code = 0;
  uint8_t DynamicSync = 0;
  uint8_t StaticSync = 0;
  uint8_t PHYSync = 0;
  uint8_t Type = 0;
  // READ/WRITE: device address, register address, data byte.
  // PING: SSP, BREQ, BREL, 24-bit device status word (device n in bits 2n+1..2n).
  // Other codes: bits 43..24, bits 14..7.
  std::array<uint32_t, 5> ParameterData{};

  CmdEvent() = default;

  // Copies every field and ParameterData(0..3) of `source`; entry 4 stays.
  void CopyFrom(const CmdEvent& source);
  // Fills the record from a control word. Type and the ParameterData entries
  // that the word's op code does not name keep their values.
  void Decode(uint64_t word);
  // The parameter text of the command, as the command lists show it.
  std::string SummaryCMD() const;
};

}  // namespace corvalis
