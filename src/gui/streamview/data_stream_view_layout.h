// The control table of the data stream viewer window: the tab panel with the data-block table and
// the plots on the right, the stream information and the channel options with the test and
// activity controls on the left. Records come in creation order, parents first; coordinates are
// those of the window's content drawn at 824 x 720, also inside the tab pages and group boxes.
#pragma once

#include <cstdint>
#include <span>

#include "gui/layout/control_table.h"

namespace corvalis {

inline constexpr int kDataStreamViewWidth = 824;
inline constexpr int kDataStreamViewHeight = 720;

// Pages of TabPanelSignal.
enum SignalPage { kPageDataBlocks = 0, kPageWaveforms = 1 };

// The channel swatches at creation: fills of channels 1 to 8 and the two border colours.
inline constexpr uint32_t kSwatchFills[8] = {0x80FF80, 0xFFFF80, 0xFFCCFF, 0x80FFFF,
                                             0xFFBE7D, 0xFFF4E8, 0xFF9F9F, 0xE6FFBF};
inline constexpr uint32_t kSwatchLight = 0xC0C0C0;
inline constexpr uint32_t kSwatchDark = 0x616161;
inline constexpr int kSwatchBorder = 2;

// The 56 controls (RectChannel(0) to (7), CB_Channel(0) to (7) and the two swatches are of kind
// Custom: the window makes them and adopts them).
std::span<const ControlRecord> DataStreamViewControls();
std::span<const ControlSettings> DataStreamViewSettings();

}  // namespace corvalis
