// The layout table of the finalize-script window.
#pragma once

#include <span>

#include "gui/layout/control_table.h"

namespace corvalis {

// Every control of the window in creation order (the tab panel first, the labels of the two first
// pages last), in the coordinates of the window's content area.
std::span<const ControlRecord> ScriptViewControls();

}  // namespace corvalis
