// The page controllers of the capture parser window, made in this order when the window is built,
// after its controls and before its opening. One line per controller (see parser_window.h).
#include <memory>

#include "gui/capture/parser_window.h"

namespace corvalis {

void InstallPageControllers(ZelParser& window) {
  static_cast<void>(window);
  // window.AddController(std::make_unique<CommandLists>(window));
}

}  // namespace corvalis
