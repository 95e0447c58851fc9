// libFuzzer target of the event-list file reader: the input becomes a file,
// which is loaded into a fresh main-window state. The first byte chooses
// normal or append mode and whether automator tags are replaced.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/files/event_list_reader.h"
#include "core/model/device.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/startup_state.h"
#include "core/model/window1_state.h"

namespace {

std::filesystem::path InputPath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("event_list_load_fuzz_" + std::to_string(getpid()) + ".lst");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvalis;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);

  Messages.reset();
  Module1.reset();
  InitSharedState(".");
  Module1.strAutomator[0] = {"%DA1", "3", ""};
  Module1.strAutomator[1] = {"%cg", "%DA1 - x", ""};
  // A project that a failed load must leave as it is.
  Module1.Devices.push_back(std::make_shared<Device>("kept"));
  Messages.AddEvent(std::make_shared<MsgEvent>("Comment"));
  Window1State w;
  w.flgAutomatorReplace = (mode & 2) != 0 ? 1 : 0;
  const EventListLoadResult result = FileLoad(w, InputPath(), (mode & 1) != 0 ? 1 : 0);
  if (result.code != 0 && result.code != -1 && result.code != -2) __builtin_trap();
  if (result.code != 0) {
    if (Module1.Devices.size() != 1 || Messages.EventList.size() != 1 || Messages.EventItemCount != 1 ||
        Messages.iStreamCount != 0 || w.iSWLevel != 1800 || !w.FileToSave.empty()) {
      __builtin_trap();
    }
  } else if (Messages.EventItemCount != static_cast<int64_t>(Messages.EventList.size()) ||
             Messages.iStreamCount != static_cast<int64_t>(Messages.ChannelContent.size())) {
    __builtin_trap();
  }
  return 0;
}
