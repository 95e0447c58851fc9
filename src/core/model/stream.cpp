/*
 * Turns a stream's transport fields into a payload map, one code per payload position, and then
 * lays that map over the bit slots of a frame. BuildChannel rebuilds the map before it places
 * anything, so the slots follow the current fields. Several streams can be placed into one word
 * buffer in turn; each call sees the words left by earlier ones and marks the slots it takes over
 * as collisions.
 */
#include "core/model/stream.h"

#include <algorithm>
#include <limits>

#include "core/model/module1.h"

namespace corvalis {

namespace {

constexpr int64_t kMapEntries = static_cast<int64_t>(Stream::kBitMapEntries);
constexpr int64_t kLastMapIndex = kMapEntries - 1;

// Saturating arithmetic for sizes computed from fields that may hold anything.
int64_t SatMul(int64_t a, int64_t b) {
  int64_t result = 0;
  if (__builtin_mul_overflow(a, b, &result)) {
    // A product that overflows is never zero, so the signs of the factors alone tell which limit
    // to return.
    return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return result;
}

int64_t SatAdd(int64_t a, int64_t b) {
  int64_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) {
    // A sum overflows only when both operands have the same sign, so testing b is enough.
    return (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return result;
}

}  // namespace

// Positions on either side of the map read as empty, which lets BuildChannel probe neighbours and
// run past the payload without its own bounds checks.
uint8_t Stream::MapAt(int64_t position) const {
  if (position < 0 || position >= static_cast<int64_t>(iBitMap.size())) return kPayloadEmpty;
  return iBitMap[static_cast<std::size_t>(position)];
}

void Stream::BuildPayloadDataBlock() {
  iBitMap.clear();

  iNbrOfChannels = 0;
  // Packs the enabled channels to the front in rising order: mask 5 gives channels 1 and 3 and a
  // count of 2. Entries from iNbrOfChannels on may hold values from an earlier build and must not
  // be read.
  for (int64_t n = 0; n <= 7; ++n) {
    if (Module1Module::Bit_Test(static_cast<uint64_t>(iPortEnable), n) == 1) {
      iChannels[static_cast<std::size_t>(iNbrOfChannels)] = n + 1;
      ++iNbrOfChannels;
    }
  }

  // With length 16, sub-block offset 8 and two channels, the packed mode gives (16 + 8) * 2 = 48
  // positions; the other mode with two groups gives 16 * 2 * 2 = 64.
  if (iBlockPackingMode != 0) {
    iBitMapSize = SatMul(SatAdd(iSampleLength, iSubBlockOffset), iNbrOfChannels);
  } else {
    iBitMapSize = SatMul(SatMul(iSampleLength, iBlockGroupCount), iNbrOfChannels);
  }

  // The map holds the positions placed below, at most kBitMapEntries.
  iBitMap.reserve(static_cast<std::size_t>(std::clamp<int64_t>(iBitMapSize, 0, kMapEntries)));
  int64_t position = 0;
  // Places length positions of one code; false once the map is full.
  auto place = [&](uint8_t code, int64_t length) {
    // The end is capped at the map size, so a huge length or group count costs at most kMapEntries
    // steps: the loops below stop at the first false.
    const int64_t end = std::min(SatAdd(position, length), kMapEntries);
    if (end > position) iBitMap.resize(static_cast<std::size_t>(end), kPayloadEmpty);
    for (; position < end; ++position) {
      iBitMap[static_cast<std::size_t>(position)] = code;
    }
    return position < kMapEntries;
  };

  // The two flow-control positions lead the payload and count towards its size, even when no
  // channel is enabled.
  if (iPortFlowMode >= 1) {
    iBitMapSize = SatAdd(iBitMapSize, 2);
    place(kPayloadFlowControl, 2);
  }

  if (iSampleLength <= 0 || iNbrOfChannels == 0) {
    // Nothing but zero-filled sub-blocks would follow; the map is all 0.
    return;
  }

  if (iBlockPackingMode == 0) {
    for (int64_t g = 0; g < iBlockGroupCount; ++g) {
      for (int64_t k = 0; k < iNbrOfChannels; ++k) {
        const int64_t channel = iChannels[static_cast<std::size_t>(k)];
        // The low four bits carry the channel and the high four the group: channel 3 in group 1
        // gives 19. The largest code is 8 + 16 * 15 = 248, so it fits a byte.
        const auto code = static_cast<uint8_t>((channel + 16 * (g % 16)) % 256);
        if (!place(code, iSampleLength)) return;
      }
    }
  } else {
    for (int64_t k = 0; k < iNbrOfChannels; ++k) {
      const auto channel = static_cast<uint8_t>(iChannels[static_cast<std::size_t>(k)]);
      if (!place(channel, iSampleLength)) return;
      // The gap is stored as empty positions, which BuildChannel steps over without writing, so
      // the next channel starts that many slots later.
      if (iSubBlockOffset > 0 && !place(kPayloadEmpty, iSubBlockOffset)) return;
    }
  }
}

void Stream::CopyFrom(const Stream& source) {
  if (&source == this) return;
  iBlockGroupCount = source.iBlockGroupCount;
  iBlockOffset = source.iBlockOffset;
  iBlockPackingMode = source.iBlockPackingMode;
  ID = source.ID;
  iHStart = source.iHStart;
  iHStop = source.iHStop;
  iNbrOfChannels = source.iNbrOfChannels;
  iPortEnable = source.iPortEnable;
  iPortFlowMode = source.iPortFlowMode;
  iSampleInterval = source.iSampleInterval;
  iSampleLength = source.iSampleLength;
  fSampleRate = source.fSampleRate;
  iSubBlockOffset = source.iSubBlockOffset;
  Name = source.Name;
  SlotColor = source.SlotColor;
  iBitMapSize = source.iBitMapSize;
  iSimplifiedPort = source.iSimplifiedPort;
  iDataType = source.iDataType;
  iPortDataMode = source.iPortDataMode;
  iStartFrame = source.iStartFrame;
  iEndFrame = source.iEndFrame;
  iFrameCols = source.iFrameCols;
  iFrameRows = source.iFrameRows;
  Enable = source.Enable;
  Mode = source.Mode;
  // The whole payload map and channel list, so the copy never keeps stale
  // entries of its own.
  iBitMap = source.iBitMap;
  iChannels = source.iChannels;
}

std::vector<uint32_t>& Stream::BuildChannel(std::vector<uint32_t>& frameWords, int64_t columns,
                                            int64_t rows) {
  namespace sd = slot_descriptor;
  // Runs before the shape check, so the map is refreshed even when no slot can be placed.
  BuildPayloadDataBlock();
  if (columns <= 0 || rows <= 0) return frameWords;

  const auto slotCount =
      static_cast<int64_t>(std::min<std::size_t>(frameWords.size(), std::numeric_limits<int64_t>::max()));
  const uint32_t idBits = (static_cast<uint32_t>(ID) & sd::kIdMask) << sd::kIdShift;

  int64_t s = 0;
  // Starts at -1 because slot 0 opens a window at once, which makes the first one number 0.
  int64_t window = -1;
  int64_t p = 0;
  int64_t remainingOffset = 0;
  for (int64_t row = 0; row < rows; ++row) {
    for (int64_t c = 0; c < columns; ++c, ++s) {
      if (s >= slotCount) return frameWords;

      // The zero test comes first to avoid a division by zero; with interval 0 each slot opens its
      // own window. Slots are counted over all columns, including those outside iHStart to iHStop.
      if (iSampleInterval == 0 || s % iSampleInterval == 0) {
        remainingOffset = iBlockOffset;
        ++window;
        p = 0;
      }
      // Skipped columns use up neither offset nor payload, so the payload resumes in the next row.
      // With 8 columns, iHStart 1, iHStop 2, interval 16, offset 1 and length 3, slot 1 takes the
      // offset and slots 2, 9 and 10 carry positions 0 to 2.
      if (c < iHStart || c > iHStop) continue;

      if (remainingOffset > 0) {
        --remainingOffset;
        continue;
      }

      const uint8_t code = MapAt(p);
      if (code != 0) {
        const bool first = (p == 0) || MapAt(p - 1) != code;
        // At the last stored position no end is marked, since the payload may go on beyond the
        // map.
        const bool last = (p < kLastMapIndex) && MapAt(p + 1) != code;
        uint32_t& word = frameWords[static_cast<std::size_t>(s)];
        // A placed word is never 0, because each nonempty code has a nonzero low nibble. The
        // caller must therefore pass zeroed words for a new frame, or old contents count as
        // collisions. The new descriptor replaces the old one.
        const bool collision = word != 0;
        // The code keeps to its six bits: a group code above 63 (sample set
        // 4 and up) added whole would run into the flag and ID bits.
        word = (static_cast<uint32_t>(code) & sd::kCodeMask) | (first ? sd::kFirst : 0u) |
               (last ? sd::kLast : 0u) | idBits | (collision ? sd::kCollision : 0u) |
               (static_cast<uint32_t>(static_cast<uint64_t>(window) & 0xFFFFu) << sd::kWindowShift);
      }
      ++p;
    }
  }
  return frameWords;
}

// ID, name and colour do not count. iNbrOfChannels is a derived field, so both streams need an
// up-to-date payload build before they are compared.
uint8_t Stream::Compare(const Stream& other) const {
  const bool same[] = {
      iPortFlowMode == other.iPortFlowMode,
      iPortDataMode == other.iPortDataMode,
      iSampleLength == other.iSampleLength,
      iBlockPackingMode == other.iBlockPackingMode,
      iBlockGroupCount == other.iBlockGroupCount,
      iNbrOfChannels == other.iNbrOfChannels,
      iSampleInterval == other.iSampleInterval,
      iBlockOffset == other.iBlockOffset,
      iSubBlockOffset == other.iSubBlockOffset,
      iHStart == other.iHStart,
      iHStop == other.iHStop,
      fSampleRate == other.fSampleRate,  // NaN never equals
      iFrameCols == other.iFrameCols,
  };
  uint8_t differences = 0;
  for (bool equal : same) {
    if (!equal) ++differences;
  }
  return differences;
}

}  // namespace corvalis
