#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/capture_records.h"
#include "core/model/stream.h"

namespace corvalis {

// One data port of a device: library description and, on the capture side,
// the last register bytes written to it and the streams found on it.
struct DataPort {
  static constexpr std::size_t kRegisterBytes = 65;
  static constexpr std::size_t kPortRegisters = 10;

  // Index of a port register in the PortRegPreset, PortRegImpl and PortRegEdited
  // arrays of a data port.
  enum PortRegisterIndex : std::size_t {
    DPn_ChannelEn = 0,
    DPn_BlockCtrl2 = 1,
    DPn_SampleCtrl1 = 2,
    DPn_SampleCtrl2 = 3,
    DPn_OffsetCtrl1 = 4,
    DPn_OffsetCtrl2 = 5,
    DPn_HCtrl = 6,
    DPn_BlockCtrl3 = 7,
    DPn_LaneCtrl = 8,
    NoPortRegister = 9,  // stands for no register and stays 0
  };

  std::string Name;
  int64_t ID = 0;
  std::string Logo;
  std::vector<std::shared_ptr<Stream>> Streams;
  uint8_t Bank = 0;  // 0 or 1; bank-1 copies lie 0x10 above bank 0
  uint8_t Number = 0;
  // Last value written to each port register, by offset in the port's block.
  std::array<uint8_t, kRegisterBytes> Register{};
  int64_t Type = 0;  // 0 Full, 1 Reduced, 2 Simplified
  std::array<uint8_t, kPortRegisters> PortRegPreset{};
  std::array<uint8_t, kPortRegisters> PortRegImpl{};
  std::array<uint8_t, kPortRegisters> PortRegEdited{};
};

// One register of a device with its bit fields; entry k of the three
// bit-field arrays describes bit field k.
struct Register {
  uint32_t Address = 0;
  std::string Name;
  std::vector<std::string> BitFieldName;
  std::string RW;
  std::vector<uint8_t> BitFieldStartBit;
  std::vector<uint8_t> BitFieldStopBit;
};

// A named range of register addresses, both ends inclusive.
struct RegisterRange {
  uint32_t StartAddress = 0;
  uint32_t EndAddress = 0;
  std::string Name;
  std::string Logo;
};

// A device of the device library, or the state of a device seen in a capture.
struct Device {
  Device() = default;
  explicit Device(const std::string& name) { Constructor(name); }

  // Stores the name; every other field keeps its value on creation.
  void Constructor(const std::string& name);

  std::string Name;
  std::string Logo;
  std::vector<std::shared_ptr<DataPort>> Ports;
  std::vector<std::shared_ptr<Register>> Registers;
  uint8_t SCP_DevID_0 = 0;
  uint8_t SCP_DevID_1 = 0;
  uint8_t SCP_DevID_2 = 0;
  uint8_t SCP_DevID_3 = 0;
  uint8_t SCP_DevID_4 = 0;
  uint8_t SCP_DevID_5 = 0;
  std::string Manufacturer;
  std::vector<std::shared_ptr<RegisterRange>> Ranges;
  uint8_t Address = 0;
  std::vector<std::shared_ptr<ZELRegister>> CapturedRegisters;
  uint8_t Group = 0;
  uint8_t Bank = 0;
  uint16_t Page = 0;
  int64_t flgBRAExtracted = 0;
  std::vector<uint32_t> iRegAll;
  std::vector<uint32_t> iRegBRA;
  std::vector<uint32_t> iRegCW;
  int64_t flgRegAllDone = 0;
  int64_t flgRegBRADone = 0;
  int64_t flgRegCWDone = 0;
  uint32_t iRegEndFrame = 0;
  int64_t iRegSearch = 0;
};

}  // namespace corvalis
