/*
 * Copies the fixed colour table into the caller's array and unpacks a channel mask into channel
 * indices.
 */
#include "core/streamview/channel_colours.h"

namespace corvalis {

void SetChannelColor(std::span<uint32_t> cChannelColor) {
  for (size_t c = 0; c < kChannelColours.size() && c < cChannelColor.size(); ++c)
    cChannelColor[c] = kChannelColours[c];
}

std::vector<int64_t> CarriedChannels(uint8_t iPortEnable) {
  std::vector<int64_t> channels;
  // Bit 0 is tested first, so mask 0x05 yields 0, 2 and mask 0 an empty list.
  for (int64_t c = 0; c < 8; ++c)
    if (((iPortEnable >> c) & 1) != 0) channels.push_back(c);
  return channels;
}

}  // namespace corvalis
