// The control table of the main window.
#pragma once

#include <span>

#include "gui/layout/control_table.h"

namespace corvalis {

// Every control of the main window in creation order (parents before children), in window
// coordinates of the window's content drawn at 932 x 676.
std::span<const ControlRecord> Window1Controls();

}  // namespace corvalis
