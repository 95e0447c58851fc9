/*
 * Wraps a capture in two closures, one counting its complete frames and one decoding the command
 * of a frame; each holds the shared pointer, so the capture lives as long as either closure does.
 */
#include "gui/capture/captured_command_source.h"

#include <utility>

#include "core/capture/cmd_event.h"

namespace corvalis {

CapturedCommandSource CapturedCommandSourceOf(std::shared_ptr<const ZelCapture> capture) {
  if (!capture) return {};
  CapturedCommandSource source;
  source.frameCount = [capture] { return static_cast<int64_t>(capture->Frames.CompleteCount()); };
  source.command = [capture](int64_t frame) {
    CapturedCommand command;
    command.frame = frame;
    // The count is read again at each call, so the bound follows the capture: with 10 complete
    // frames, frame 9 is decoded and frame 10 gives the code 1.
    if (frame < 0 || static_cast<uint64_t>(frame) >= capture->Frames.CompleteCount()) {
      command.code = 1;  // no frame: a code that makes no event
      return command;
    }
    const CmdEvent event = capture->Frames.Command(static_cast<size_t>(frame));
    command.code = event.Code;
    command.deviceAddress = event.ParameterData[0];
    command.registerAddress = event.ParameterData[1];
    command.data = event.ParameterData[2];
    return command;
  };
  return source;
}

}  // namespace corvalis
