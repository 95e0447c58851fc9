// The control tables of the "Check for Updates" and "About" windows.
#pragma once

#include <span>

#include "gui/layout/control_table.h"

namespace corvalis {

// In window coordinates of the content drawn at 515 x 422. `Separator1` is a label drawn as a
// horizontal line; the buttons are push buttons without a picture.
std::span<const ControlRecord> CheckUpdateControls();

// In window coordinates of the content drawn at 253 x 362. `Canvas1` is a label that shows the logo.
std::span<const ControlRecord> AboutControls();

}  // namespace corvalis
