// Writer-made capture files for the capture benchmarks: a block of frames,
// given the set-ups every block carries (port set-ups of slaves 1 and 2,
// channel enables of both banks, a bank switch of one slave and a broadcast
// one, each marking the next frame, and a PING with its SSP bit), written
// again and again with time stamps 3906 ns apart running on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "../tests/core/capture/zel_writer.h"
#include "core/capture/zel_format.h"

namespace corvalis::zel_bench {

// Puts the block's set-ups into `frames` (at least 3001 frames).
inline void AddBlockSetUps(std::vector<test_zel::ZelFrame>& frames) {
  const std::vector<std::pair<uint64_t, std::vector<uint64_t>>> setups = {
      {16, {1, 0x0122, 63}}, {17, {1, 0x0126, 0x11}}, {18, {1, 0x0132, 31}}, {19, {1, 0x0120, 1}},
      {20, {1, 0x0130, 3}},  {21, {2, 0x0222, 95}},   {22, {2, 0x0220, 3}},  {23, {2, 0x0202, 0x10}},
      {1500, {1, 0x70, 0}},  {3000, {15, 0x60, 0}},
  };
  for (const auto& [n, a] : setups) frames[n].Cmd = test_zel::Access(3, a[0], a[1], a[2]) | 1;
  frames[2048].Cmd = uint64_t{1} << 42;
}

// Writes `count` frames to `path`: the block `frames` over and over.
inline void WriteRepeatedBlock(const std::filesystem::path& path, const std::vector<test_zel::ZelFrame>& frames,
                               uint64_t count) {
  const std::vector<uint8_t> block = test_zel::WriteZel(frames);
  const uint64_t blockFrames = frames.size();
  const size_t recordSize = block.size() / blockFrames;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<uint8_t> chunk = block;
  for (uint64_t done = 0; done < count; done += blockFrames) {
    const uint64_t frameCount = std::min<uint64_t>(blockFrames, count - done);
    for (uint64_t k = 0; k < frameCount; ++k) {
      const uint64_t time = (done + k) * 3906;
      test_zel::PutU32(chunk, k * recordSize + zel::kMilliseconds, static_cast<uint32_t>(time / 1000000));
      test_zel::PutU32(chunk, k * recordSize + zel::kNanoseconds, static_cast<uint32_t>(time % 1000000));
    }
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(frameCount * recordSize));
  }
}

}  // namespace corvalis::zel_bench
