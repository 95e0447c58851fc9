/*
 * Splits a 48-bit control word into its fields and formats its parameters as text. The op code
 * decides how the parameter entries are filled and how they are read back, so the text is right
 * only while both come from the same word.
 */
#include "core/capture/cmd_event.h"

#include "core/model/module1.h"

namespace corvalis {

namespace {

// Both bit positions are inclusive: 46 and 44 give a width of 3 and the mask 7.
uint32_t Field(uint64_t word, int high, int low) {
  const int width = high - low + 1;
  return static_cast<uint32_t>((word >> low) & ((uint64_t{1} << width) - 1));
}

}  // namespace

void CmdEvent::CopyFrom(const CmdEvent& source) {
  ACK = source.ACK;
  NAK = source.NAK;
  Parity = source.Parity;
  PREQ = source.PREQ;
  Code = source.Code;
  Type = source.Type;
  DynamicSync = source.DynamicSync;
  StaticSync = source.StaticSync;
  PHYSync = source.PHYSync;
  for (size_t k = 0; k < 4; ++k) ParameterData[k] = source.ParameterData[k];
}

void CmdEvent::Decode(uint64_t word) {
  // Must come first, since the branches below choose the parameter layout by it.
  Code = static_cast<uint8_t>(Field(word, 46, 44));
  PREQ = static_cast<uint8_t>(Field(word, 47, 47));
  StaticSync = static_cast<uint8_t>(Field(word, 23, 16));
  DynamicSync = static_cast<uint8_t>(Field(word, 6, 3));
  PHYSync = static_cast<uint8_t>(Field(word, 15, 15));
  Parity = static_cast<uint8_t>(Field(word, 2, 2));
  NAK = static_cast<uint8_t>(Field(word, 1, 1));
  ACK = static_cast<uint8_t>(Field(word, 0, 0));
  if (Code == kRead || Code == kWrite) {
    ParameterData[0] = Field(word, 43, 40);
    ParameterData[1] = Field(word, 39, 24);
    ParameterData[2] = Field(word, 14, 7);
  } else if (Code == kPing) {
    ParameterData[0] = Field(word, 42, 42);
    ParameterData[1] = Field(word, 41, 41);
    ParameterData[2] = Field(word, 40, 40);
    // Joins three separated bit ranges into one 24-bit value, because sync bits 23 to 15 lie
    // between the second and the third.
    ParameterData[3] = Field(word, 39, 32) * 65536 + Field(word, 31, 24) * 256 + Field(word, 14, 7);
  } else {
    ParameterData[0] = Field(word, 43, 24);
    ParameterData[1] = Field(word, 14, 7);
  }
}

std::string CmdEvent::SummaryCMD() const {
  if (Code == kRead || Code == kWrite) {
    return "(SA=" + std::to_string(ParameterData[0]) + ", RA=0x" + Module1Module::CHex16(ParameterData[1]) +
           ", D=0x" + Module1Module::CHex(ParameterData[2]) + ")";
  }
  if (Code == kPing) {
    std::string text = "(SSP=" + std::to_string(ParameterData[0]) + ", BREQ=" + std::to_string(ParameterData[1]) +
                       ", BREL=" + std::to_string(ParameterData[2]);
    // Two bits per device, highest first: a status word of 0x10 shows S2=1 and 0 for the others.
    // Device 0 follows separately to close the bracket.
    for (int n = 11; n >= 1; --n) {
      text += ", S" + std::to_string(n) + "=" + std::to_string((ParameterData[3] >> (2 * n)) & 3);
    }
    return text + ", S0=" + std::to_string(ParameterData[3] & 3) + ")";
  }
  return "(Reserved1=0x" + Module1Module::CHex32(ParameterData[0]) + ", Reserved2=0x" +
         Module1Module::CHex(ParameterData[1]) + ")";
}

}  // namespace corvalis
