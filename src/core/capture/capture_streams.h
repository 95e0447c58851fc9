// The streams of the captured data ports: rebuilt from a port's registers
// whenever new transport parameters take effect, and closed at the end of
// the capture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/model/device.h"

namespace corvalis {

// What the stream building of one capture shares between its ports: the
// slot colours it has taken, the number of streams opened and the notes it
// leaves for the load.
struct CaptureStreamState {
  // Most streams one capture opens; past it no stream is opened.
  static constexpr uint64_t kMaxStreams = 10000;
  // Longest slot pattern mapped: frames of one period, and slots in all.
  static constexpr uint64_t kMaxPatternFrames = 65535;
  static constexpr uint64_t kMaxPatternSlots = 4194304;

  // The colour table the load works with (the window's, copied when the load
  // starts) and the colours this capture has taken, all free at the start.
  // At the hand-over the window copies ColorUsed into its own marks.
  std::array<uint32_t, 257> ColorSet{};
  std::array<int64_t, 257> ColorUsed{};
  uint64_t StreamsOpened = 0;
  bool LimitNoted = false;
  // Texts for the load notes, with the start frame each concerns.
  std::vector<std::pair<std::string, uint32_t>> Notes;

  // The next free colour of entries 0..255, grey when all are taken.
  uint32_t TakeSlotColor();
};

// Grey, the colour handed out once the table is used up.
inline constexpr uint32_t kSlotColorGrey = 0x808080;

// Builds a stream from the registers of the port's current bank, to start
// at `startFrame` with the given frame shape and bus frequency (Hz). When it
// equals the port's open last stream, that one runs on; otherwise the open
// last stream ends at `startFrame`, and the new stream is appended when it
// enables a channel (and the capture is below its stream limit).
void CreateStream(DataPort& port, uint32_t startFrame, uint8_t columns, uint16_t rows, uint32_t busFrequency,
                  int64_t mode, CaptureStreamState& state);

// Gives every open stream of the port the end frame `endFrame`.
void TerminateStreams(DataPort& port, uint32_t endFrame);

}  // namespace corvalis
