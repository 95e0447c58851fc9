// Captures for the GPI analyser benchmarks: `count` frames whose records
// are bare 40-byte headers in memory (shape 48 x 2, a GPI byte that changes
// every few frames, time stamps 3906 ns apart), and slave 1 with four
// registers, each accessed every 97 frames (reads and writes taking turns).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/capture/command_lookup.h"
#include "core/capture/gpi_traces.h"
#include "core/capture/zel_capture.h"
#include "core/capture/zel_format.h"

namespace corvalis::gpi_bench {

inline std::shared_ptr<ZelCapture> MakeCapture(uint64_t count) {
  auto capture = std::make_shared<ZelCapture>();
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * zel::kHeaderSize, 0);
  for (uint64_t k = 0; k < count; ++k) {
    uint8_t* h = bytes.data() + k * zel::kHeaderSize;
    h[zel::kRecordType] = zel::kFrameRecord;
    h[zel::kFrameKind] = zel::kFrameToKeep;
    h[zel::kColumns] = 2;
    h[zel::kRows] = 48;
    h[zel::kGPI] = static_cast<uint8_t>((k / 7) ^ (k / 1000));
  }
  capture->Frames.AttachFile(MappedFile::FromBytes(std::move(bytes)));
  FrameRecord record;
  for (uint64_t k = 0; k < count; ++k) {
    record.Offset = k * zel::kHeaderSize;
    record.TimeStamp = k * 3906;
    capture->Frames.Append(record);
  }
  capture->Frames.Publish(count);
  capture->flgFileLoaded = 1;
  const int8_t slave = FindOrAddSlave(*capture, 1);
  for (uint32_t r = 0; r < 4; ++r) {
    ZELRegister& history = *CapturedDeviceAt(*capture, slave)->CapturedRegisters[static_cast<size_t>(
        FindOrAddRegister(*capture, slave, 0x40 + r))];
    for (uint64_t f = 13 * r; f < count; f += 97) {
      if ((f / 97) % 2 == 0) {
        history.AddCWWrite(static_cast<uint8_t>(f * 31), static_cast<uint32_t>(f));
      } else {
        history.AddCWRead(static_cast<uint8_t>(f * 17), static_cast<uint32_t>(f));
      }
    }
  }
  return capture;
}

inline std::vector<GpiSignal> FourSignals() {
  return {{1, 0x40, 0xFF}, {1, 0x41, 0x0F}, {1, 0x42, 0x30}, {1, 0x43, 0x81}};
}

}  // namespace corvalis::gpi_bench
