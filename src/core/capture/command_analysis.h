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
// What closing the streams at the end of the walk gives back on a failure.
inline constexpr const char* kCheckStreamEndsError = "Error in CheckStreamEnds";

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
//
// Along the way it follows the data-port registers and the frame-control
// writes and builds the ports' streams; as its last step it ends the streams
// still open at the frame count (CheckStreamEnds), whose failure text it
// then returns, and moves the stream notes into LoadNotes.
std::string AnalyzeCmd(ZelCapture& capture, std::stop_token stop = {}, const CommandWalkHooks& hooks = {});

// Gives every open stream of every captured port the frame count as its end
// frame. Returns "" or kCheckStreamEndsError; the ports already done stay so.
std::string CheckStreamEnds(ZelCapture& capture);

// Rebuilds capture.SSPFrames from the frames' SSP words (the walk keeps it
// as it goes; this is for SSP words set otherwise).
void IndexSSPMarks(ZelCapture& capture);

// Judges every SSP mark of a slave against each stream of the slave that
// covers the frame: a mark a whole number of periods after the stream's
// reference frame is in place, any other is counted in iNbrOfSSPError,
// flagged (Error, CommentCode bit 9) and listed in strError/iErrorFrameID,
// and becomes the new reference. Reads the marks from capture.SSPFrames;
// end frames past the frame count count as the frame count.
void AnalyzeSSP(ZelCapture& capture);

}  // namespace corvalis
