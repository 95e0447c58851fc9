// Hand-made BRA blocks and captured devices for the BRA tests: blocks whose
// CRCs come from the engine's GetCRC, stores of them, and a capture holding
// one device with a data port 0 of given streams.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/bra/bra_blocks.h"
#include "core/capture/bra_block_store.h"
#include "core/capture/zel_capture.h"

namespace corvalis::bra_test {

// Header byte 0: marker 3, device number, write bit, bit 8 of the count.
inline uint8_t Byte0(uint8_t device, bool write, uint8_t marker = 3, uint16_t count = 0) {
  return static_cast<uint8_t>(marker << 6 | (device & 0x0F) << 2 | (write ? 2 : 0) | ((count >> 8) & 1));
}

// An active block with good CRCs and both responses 0x08 unless changed.
inline BRABlock Block(uint8_t byte0, uint32_t start, std::vector<uint8_t> data, int64_t frame = 0) {
  BRABlock b;
  const auto count = static_cast<uint16_t>(data.size());
  b.Header = {byte0, static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(start >> 24),
              static_cast<uint8_t>(start >> 16), static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start)};
  b.HeaderCRC = GetCRC(b.Header);
  b.HeaderResponse = 0x08;
  b.DataBytes = std::move(data);
  b.DataCRC = GetCRC(b.DataBytes);
  b.FooterResponse = 0x08;
  b.Frame = frame;
  return b;
}

inline BRABlock Write(uint8_t device, uint32_t start, std::vector<uint8_t> data, int64_t frame = 0) {
  return Block(Byte0(device, true), start, std::move(data), frame);
}
inline BRABlock Read(uint8_t device, uint32_t start, std::vector<uint8_t> data, int64_t frame = 0) {
  return Block(Byte0(device, false), start, std::move(data), frame);
}

inline std::shared_ptr<BraBlockStore> Store(const std::vector<BRABlock>& blocks) {
  auto store = std::make_shared<BraBlockStore>();
  for (const auto& b : blocks) store->Append(b);
  return store;
}

// A capture with one device (address, group) whose first port is numbered
// `portNumber` and carries one stream per entry of `streams`.
inline std::unique_ptr<ZelCapture> Capture(uint8_t address, uint8_t group,
                                           const std::vector<std::vector<BRABlock>>& streams,
                                           uint8_t portNumber = 0) {
  auto capture = std::make_unique<ZelCapture>();
  auto device = std::make_shared<Device>();
  device->Address = address;
  device->Group = group;
  auto port = std::make_shared<DataPort>();
  port->Number = portNumber;
  for (const auto& blocks : streams) {
    auto stream = std::make_shared<Stream>();
    stream->CapturedBRABlocks = Store(blocks);
    stream->flgBRA = 1;
    port->Streams.push_back(stream);
  }
  device->Ports.push_back(port);
  capture->CapturedDevices.push_back(device);
  return capture;
}

}  // namespace corvalis::bra_test
