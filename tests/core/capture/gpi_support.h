// Captures for the GPI analyser tests: frames with given GPI bytes and bus
// commands, made by the test ZEL writer, loaded and walked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "command_walk_support.h"
#include "core/capture/gpi_traces.h"
#include "core/capture/gpi_view_state.h"

namespace corvalis::test_gpi {

// `count` frames of PINGs with GPI byte 0, except the commands and GPI bytes
// given by frame.
inline std::unique_ptr<ZelCapture> Capture(size_t count, const std::map<size_t, uint64_t>& commands = {},
                                           const std::map<size_t, uint8_t>& gpi = {}) {
  std::vector<test_zel::ZelFrame> frames;
  frames.reserve(count);
  for (size_t f = 0; f < count; ++f) {
    const auto command = commands.find(f);
    frames.push_back(test_walk::Frame(command == commands.end() ? test_walk::Ping() : command->second));
    if (const auto byte = gpi.find(f); byte != gpi.end()) frames.back().GPI = byte->second;
  }
  return test_walk::Walked(frames);
}

// A capture of `count` frames whose GPI bytes are `bytes` repeated, not walked.
inline std::unique_ptr<ZelCapture> GpiCapture(const std::vector<uint8_t>& bytes, size_t count) {
  std::vector<test_zel::ZelFrame> frames(count, test_walk::Frame(test_walk::Ping()));
  for (size_t f = 0; f < count && !bytes.empty(); ++f) frames[f].GPI = bytes[f % bytes.size()];
  return test_walk::Loaded(frames);
}

}  // namespace corvalis::test_gpi
