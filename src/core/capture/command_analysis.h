// The command analysis of a loaded capture: one walk over its frames that
// sets the frames' error bits and counts what the bus carried, lists the
// frame shapes, ping-request delays, alerts and error frames, and rebuilds
// the captured slaves with their register histories, pages and enumeration.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "core/capture/zel_capture.h"

namespace corvalis {

// What the walk gives back when a failure ends it.
inline constexpr const char* kAnalyzeCmdError = "Error in AnalyzeCmd";

// A seam for the tests: BeforeFrame runs before the steps of every frame,
// and whatever it throws ends the walk there as a failure of that frame's
// steps would.
struct CommandWalkHooks {
  std::function<void(uint64_t frame)> BeforeFrame;
};

// Walks every frame of `capture` once, in capture order, with the options
// of the load's snapshot (capture.Options) and capture.iNRZIInit. Clears
// the counters, iShapes, the slave alerts and the enumeration buffers
// first; appends to CapturedDevices, iPREQdelay, iAlertID and iErrorID, which
// a new capture holds empty. Checks `stop` every 65,536 frames and returns
// at once when a stop is asked for.
//
// Returns "" when the walk ran to its end or was stopped, and
// kAnalyzeCmdError when a failure ended it at a frame: the frames after it
// are not walked, and what was done up to it stays. The caller shows the
// text on its own thread.
std::string AnalyzeCmd(ZelCapture& capture, std::stop_token stop = {}, const CommandWalkHooks& hooks = {});

}  // namespace corvalis
