// The parts of the data stream viewer, one line each (see data_stream_view.h).
#include "gui/streamview/data_stream_view.h"

namespace corvalis {

void InstallViewerControllers(DataStreamView& view) {
  (void)view;
}

}  // namespace corvalis
