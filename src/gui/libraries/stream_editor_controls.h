// The layout of the stream library editor window: its size and every control with its place, lock
// edges and initial state, as a control table. Controls that the table cannot make (the frame
// canvas, the frame scroll bar and the library-set selector) are Custom records whose widgets the
// window makes and hands to ControlTable::Adopt().
#pragma once

#include <span>

#include "gui/layout/control_table.h"

namespace corvalis {

inline constexpr int kStreamEditorWidth = 780;
inline constexpr int kStreamEditorHeight = 711;
// Width of each segment of the library-set selector.
inline constexpr int kSetSegmentWidth = 77;

// Readout style: bold, red text (&cEB0B16).
inline constexpr unsigned kReadoutColour = 0xEB0B16;
// Colour of the span readout.
inline constexpr unsigned kSpanColour = 0x0000FF;

// The controls in the order of creation.
std::span<const ControlRecord> StreamEditorControlTable();

}  // namespace corvalis
