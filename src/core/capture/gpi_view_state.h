// The state of the GPI logic analyser window (GpiView): the properties that
// its trace model, drawing, cursor readouts, navigation and search read and
// write, with their values when a window is made. A closed window takes its
// state with it; the next one starts from these values again. The register
// signals and the search text live in Module1, not here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/capture/gpi_traces.h"

namespace corvalis {

struct GpiViewState {
  // The traces of every frame: traces 0 to 6 the GPI lines, 7 the GPI byte,
  // 8 + k register signal k. Built when the window opens and again when the
  // signal list changes; never null once built.
  std::shared_ptr<const GpiTraces> LogicTraces;
  double fZoom = 1.0;         // frames per pixel of the trace view
  int64_t iStartFrame = 0;    // frame at the left edge of the trace view
  int64_t iNbrOfTraces = 7;   // traces in LogicTraces (8 + signals once built)
  int64_t iEndFrame = 0;      // last frame visible in the trace view
  int64_t iSelectedRow = 0;   // signal-list cell last clicked
  int64_t iSelectedCol = 0;
  std::vector<uint32_t> iGPISearchResults;  // frames of the last search, ascending
  int64_t iGPISearchMode = 1;               // 1 while "Transition only" is checked
  int64_t iSearchFrame = 0;                 // frame the running search has reached
  int64_t iSearchFrameID = 0;               // index in iGPISearchResults of the result shown
  int64_t flgTraceMove = 0;                 // 1 while a drag of the trace view is armed
  int64_t iXinit = 0;                       // pointer x at which the drag last moved the view
  int64_t iCursor1Pos = -1;                 // frame of cursor 1; -1 none
  int64_t iCursor2Pos = -1;                 // frame of cursor 2; -1 none
  int64_t iValReg = -1;                     // register last chosen from the signal list's menu

  // The scroll bar ScrollBarGPI as the drawing leaves it: minimum 0, this
  // maximum; its value is iStartFrame.
  int64_t ScrollMaximum = 100;
};

}  // namespace corvalis
