// The page controllers of the capture parser window, made in this order when the window is built,
// after its controls and before its opening. One line per controller (see parser_window.h).
#include <memory>

#include "gui/capture/bra_page.h"
#include "gui/capture/command_list_actions.h"
#include "gui/capture/command_lists.h"
#include "gui/capture/data_streams_page.h"
#include "gui/capture/frame_view.h"
#include "gui/capture/gpi_link.h"
#include "gui/capture/parser_window.h"
#include "gui/capture/port_list.h"
#include "gui/capture/registers_page.h"
#include "gui/capture/sample_extraction_job.h"
#include "gui/capture/slaves_stats_page.h"

namespace corvalis {

void InstallPageControllers(ZelParser& window) {
  static_cast<void>(window);
  window.AddController(std::make_unique<CommandLists>(window));
  window.AddController(std::make_unique<SampleExtractionJob>(window));
  window.AddController(std::make_unique<BraPage>(window));
  window.AddController(std::make_unique<CommandListActions>(window));
  window.AddController(std::make_unique<RegistersPage>(window));
  window.AddController(std::make_unique<SlavesStatsPage>(window));
  window.AddController(std::make_unique<DataStreamsPage>(window));
  window.AddController(std::make_unique<FrameContentPage>(window));
  window.AddController(std::make_unique<PortList>(window));
  window.AddController(std::make_unique<GpiAnalyzerLink>(window));
}

}  // namespace corvalis
