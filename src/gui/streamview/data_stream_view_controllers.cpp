// The parts of the data stream viewer, one line each (see data_stream_view.h).
#include "gui/streamview/data_stream_view.h"
#include "gui/streamview/waveform_plots.h"

namespace corvalis {

void InstallViewerControllers(DataStreamView& view) {
  view.AddController(std::make_unique<WaveformPlots>(view));
}

}  // namespace corvalis
