// The parts of the data stream viewer, one line each (see data_stream_view.h).
#include "gui/streamview/data_stream_view.h"
#include "gui/streamview/data_table_menu.h"
#include "gui/streamview/spectrum_plots.h"
#include "gui/streamview/stream_export_actions.h"
#include "gui/streamview/waveform_plots.h"

namespace corvalis {

void InstallViewerControllers(DataStreamView& view) {
  view.AddController(std::make_unique<WaveformPlots>(view));
  view.AddController(std::make_unique<SpectrumPlotsPart>(view));
  InstallDataTableMenu(view);
  InstallStreamExports(view);
}

}  // namespace corvalis
