// The eight channel colours of the data stream viewer and the channel
// options that go with them: the highlight of a channel's swatch and which
// channels a stream carries.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace corvalis {

// Channel c (shown as "Ch " and c + 1) in 0xRRGGBB.
inline constexpr std::array<uint32_t, 8> kChannelColours = {
    0x80FF80,  // Ch 1, light green
    0xFFFF80,  // Ch 2, light yellow
    0xFFCCFF,  // Ch 3, light pink
    0x80FFFF,  // Ch 4, light cyan
    0xFFBE80,  // Ch 5, light orange
    0xFFF4E8,  // Ch 6, pale peach
    0xFFA0A0,  // Ch 7, light red
    0xE8FFBE,  // Ch 8, pale yellow-green
};

// Fills entries 0 to 7 of cChannelColor (as many as it holds) from the table; entry 8 is left alone.
void SetChannelColor(std::span<uint32_t> cChannelColor);

// Border width of a channel's swatch: 4 while highlighted, else 2.
inline int64_t SwatchBorderWidth(int64_t traceBold) {
  return traceBold == 1 ? 4 : 2;
}

// Channels 0 to 7 whose bit is set in the channel mask, ascending.
std::vector<int64_t> CarriedChannels(uint8_t iPortEnable);

}  // namespace corvalis
