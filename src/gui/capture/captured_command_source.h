// The commands of a loaded capture as the event list's drop reads them: the capture parser lends
// its capture to the main window's event list, which turns dropped frames into events.
#pragma once

#include <memory>

#include "core/capture/zel_capture.h"
#include "gui/eventlist/event_list_editor.h"

namespace corvalis {

// The source of the commands of `capture`: its frames (0 to Frames.Size() - 1) and the command
// decoded from each. The source keeps the capture alive. A null capture gives an empty source,
// from which a drop takes nothing.
CapturedCommandSource CapturedCommandSourceOf(std::shared_ptr<const ZelCapture> capture);

}  // namespace corvalis
