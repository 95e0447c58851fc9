// The control table of the GPI logic analyser window (GpiView). Records come in creation order,
// parents first; coordinates are those of the window drawn at 668 x 512. The controls on the tab
// "Signals" keep their places on the page and move with the tab panel.
#pragma once

#include <span>

#include "gui/layout/control_table.h"

namespace corvalis {

inline constexpr int kGpiViewWidth = 668;
inline constexpr int kGpiViewHeight = 512;
inline constexpr int kGpiViewMinimumWidth = 668;
inline constexpr int kGpiViewMinimumHeight = 480;

std::span<const ControlRecord> GpiViewControls();
std::span<const ControlSettings> GpiViewSettings();

}  // namespace corvalis
