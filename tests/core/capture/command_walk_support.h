// Captures for the command analysis tests: frames made by the test ZEL
// writer, loaded by the reader and walked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/capture/command_analysis.h"
#include "core/capture/zel_reader.h"
#include "zel_writer.h"

namespace corvalis::test_walk {

using test_zel::ZelFrame;

constexpr uint64_t kAck = 1;
constexpr uint64_t kNak = 2;
constexpr uint64_t kPreq = uint64_t{1} << 47;

inline uint64_t Read(uint64_t address, uint64_t reg, uint64_t data, uint64_t extra = kAck) {
  return test_zel::Access(2, address, reg, data) | extra;
}
inline uint64_t Write(uint64_t address, uint64_t reg, uint64_t data, uint64_t extra = kAck) {
  return test_zel::Access(3, address, reg, data) | extra;
}
// A PING whose status word gives device s the two bits 2s+1..2s.
inline uint64_t Ping(uint32_t status = 0, bool ssp = false, uint64_t extra = 0) {
  return (uint64_t{ssp ? 1u : 0u} << 42) | (uint64_t{status & 0xFF} << 7) | (uint64_t{(status >> 8) & 0xFF} << 24) |
         (uint64_t{(status >> 16) & 0xFF} << 32) | extra;
}

inline ZelFrame Frame(uint64_t cmd, uint16_t rows = 48, uint8_t columns = 2) {
  ZelFrame frame;
  frame.Cmd = cmd;
  frame.Rows = rows;
  frame.Columns = columns;
  return frame;
}

inline std::vector<ZelFrame> Frames(const std::vector<uint64_t>& commands) {
  std::vector<ZelFrame> frames;
  for (uint64_t cmd : commands) frames.push_back(Frame(cmd));
  return frames;
}

// A capture file at `path` of one frame per command (0 bytes for none).
inline void WriteCaptureFile(const std::filesystem::path& path, const std::vector<uint64_t>& commands) {
  const std::vector<uint8_t> bytes = test_zel::WriteZel(Frames(commands));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A capture read from the writer's bytes, not yet walked.
inline std::unique_ptr<ZelCapture> Loaded(const std::vector<ZelFrame>& frames, const ParserOptions& options = {}) {
  auto capture = std::make_unique<ZelCapture>();
  capture->Options = options;
  FileLoadZelRev2(*capture, MappedFile::FromBytes(test_zel::WriteZel(frames)));
  return capture;
}

// The same, walked; the walk must succeed.
inline std::unique_ptr<ZelCapture> Walked(const std::vector<ZelFrame>& frames, const ParserOptions& options = {}) {
  auto capture = Loaded(frames, options);
  const std::string result = AnalyzeCmd(*capture);
  if (!result.empty()) throw std::runtime_error(result);
  return capture;
}

inline std::unique_ptr<ZelCapture> Walked(const std::vector<uint64_t>& commands) { return Walked(Frames(commands)); }

inline const Device& Slave(const ZelCapture& capture, uint8_t address) {
  for (const auto& device : capture.CapturedDevices) {
    if (device->Address == address) return *device;
  }
  throw std::runtime_error("no captured device " + std::to_string(address));
}

// The history of `reg` in the captured device of `address`, or null.
inline const ZELRegister* History(const ZelCapture& capture, uint8_t address, uint32_t reg) {
  for (const auto& history : Slave(capture, address).CapturedRegisters) {
    if (history->Address == reg) return history.get();
  }
  return nullptr;
}

inline std::vector<uint8_t> Addresses(const ZelCapture& capture) {
  std::vector<uint8_t> out;
  for (const auto& device : capture.CapturedDevices) out.push_back(device->Address);
  return out;
}

}  // namespace corvalis::test_walk
