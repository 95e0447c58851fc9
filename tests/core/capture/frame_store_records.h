// Randomised frame records for the frame store's tests: stretches of
// regular records (one size, steady time steps with jitter) broken by skipped
// records, shape changes, gaps in time, steps back, offsets anywhere below
// the 48-bit limit and records without a shape, with bus frequencies that
// mostly hold for a while and sometimes change frame by frame.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "core/capture/frame_store.h"

namespace corvalis::test_store {

struct Frames {
  std::vector<FrameRecord> Records;
  std::vector<uint32_t> Hz;  // the frequency each frame is given
};

inline Frames RandomFrames(uint64_t seed, size_t count) {
  std::mt19937_64 rng(seed);
  auto below = [&](uint64_t n) { return n == 0 ? 0 : rng() % n; };
  Frames out;
  out.Records.reserve(count);
  out.Hz.reserve(count);
  uint64_t offset = below(1000);
  uint64_t time = rng();  // anywhere, so that some chunks wrap around 2^64
  uint16_t rows = 48;
  uint8_t columns = 2;
  uint64_t period = 20833;
  uint32_t hz = 12288000;
  size_t stretch = 0;  // frames left in the current kind of stretch
  int kind = 0;
  while (out.Records.size() < count) {
    if (stretch == 0) {
      stretch = 1 + below(below(4) == 0 ? 20 : 3000);
      kind = static_cast<int>(below(8));
      period = below(4) == 0 ? below(1u << 20) : 20833;
    }
    --stretch;
    // What breaks the pattern before this record.
    switch (kind) {
      case 1:  // records that are not kept lie between these
        if (below(3) == 0) offset += 40 + below(5000);
        break;
      case 2:  // shapes that change
        if (below(5) == 0) {
          rows = static_cast<uint16_t>(1 + below(64));
          columns = static_cast<uint8_t>(1 + below(16));
        }
        break;
      case 3:  // gaps in time and steps back
        if (below(50) == 0) time += (uint64_t{1} << 32) + below(uint64_t{1} << 40);
        if (below(50) == 0) time -= below(1000000);
        break;
      case 4:  // offsets anywhere
        if (below(2) == 0) offset = below(FrameStore::kMaxOffset / 2);
        break;
      case 5:  // frequencies that change every frame
        hz = static_cast<uint32_t>(rng());
        break;
      default:
        break;
    }
    if (below(200) == 0) hz = below(4) == 0 ? 0 : static_cast<uint32_t>(rng());
    FrameRecord r;
    r.Offset = offset;
    r.TimeStamp = time;
    r.iCmd = rng() & 0xFFFFFFFFFFFFull;
    r.ParityCheck = static_cast<uint8_t>(below(2));
    r.DSyncCheck = static_cast<uint8_t>(below(2));
    r.SSyncCheck = static_cast<uint8_t>(below(2));
    r.GPICleared = below(2) == 0;
    const uint64_t size = 40 + uint64_t{rows} * columns;
    // Records without a shape step on by a size the store is not told.
    r.ShapeKnown = kind != 6;
    if (r.ShapeKnown) {
      r.Rows = rows;
      r.Columns = columns;
      r.End = offset + size;
    }
    out.Records.push_back(r);
    out.Hz.push_back(hz);
    offset += kind == 6 ? 136 + below(2) * 7 : size;
    time += period + below(2);
  }
  return out;
}

}  // namespace corvalis::test_store
