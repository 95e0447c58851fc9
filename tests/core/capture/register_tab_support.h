// Captured slaves built by hand for the register, slave and statistics tab
// tests: devices with addresses, IDs and register histories, and frames
// that carry only a control word.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/capture/zel_capture.h"

namespace corvalis::test_regtab {

inline Device& AddDevice(ZelCapture& capture, uint8_t address, std::array<uint8_t, 6> id = {}, uint8_t group = 0) {
  auto device = std::make_shared<Device>();
  device->Address = address;
  device->SCP_DevID_0 = id[0];
  device->SCP_DevID_1 = id[1];
  device->SCP_DevID_2 = id[2];
  device->SCP_DevID_3 = id[3];
  device->SCP_DevID_4 = id[4];
  device->SCP_DevID_5 = id[5];
  device->Group = group;
  capture.CapturedDevices.push_back(device);
  return *device;
}

inline ZELRegister& AddRegister(Device& device, uint32_t address) {
  auto reg = std::make_shared<ZELRegister>();
  reg->Address = address;
  device.CapturedRegisters.push_back(reg);
  return *reg;
}

// Appends `count` frames whose control word is `cmd`.
inline void AddFrames(ZelCapture& capture, uint64_t count, uint64_t cmd = 1) {
  for (uint64_t i = 0; i < count; ++i) {
    FrameRecord record;
    record.iCmd = cmd;
    capture.Frames.Append(record);
  }
  capture.Frames.Publish(capture.Frames.Size());
}

}  // namespace corvalis::test_regtab
