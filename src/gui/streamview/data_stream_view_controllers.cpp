// The parts of the data stream viewer, one line each (see data_stream_view.h).
#include "gui/streamview/data_stream_view.h"
#include "gui/streamview/data_table_menu.h"
#include "gui/streamview/stream_export_actions.h"

namespace corvalis {

void InstallViewerControllers(DataStreamView& view) {
  InstallDataTableMenu(view);
  InstallStreamExports(view);
}

}  // namespace corvalis
