// libFuzzer target of the event-list file reader: the input becomes a file,
// which is loaded into a fresh program state. The first byte chooses
// normal or append mode and whether automator tags are replaced.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/files/event_list_reader.h"
#include "core/model/device.h"
#include "core/model/event_records.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "input_file.h"
#include "seed_corpus.h"

namespace {

// Seeds: the event lists of the tests' data, each loaded anew (mode 0) and appended with the
// automator tags replaced (mode 3).
corvalis::fuzz::Seeds Seeds() {
  corvalis::fuzz::Seeds lists = corvalis::fuzz::FixtureSeeds("tests/data/lst", ".lst");
  for (const auto& list : corvalis::fuzz::FixtureSeeds("tests/data/lst/saved", ".lst")) lists.push_back(list);
  corvalis::fuzz::Seeds seeds;
  for (const uint8_t mode : {0, 3}) {
    for (const auto& list : lists) {
      seeds.push_back({mode});
      seeds.back().insert(seeds.back().end(), list.begin(), list.end());
    }
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".bin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvalis;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const fuzz::InputFile input("event_list_load_fuzz", ".lst", data + 1, size - 1);
  if (!input.Written()) return 0;

  Session s;
  InitSharedState(s, ".");
  s.Module1.strAutomator[0] = {"%DA1", "3", ""};
  s.Module1.strAutomator[1] = {"%cg", "%DA1 - x", ""};
  // A project that a failed load must leave as it is.
  s.Module1.Devices.push_back(std::make_shared<Device>("kept"));
  s.Messages.AddEvent(std::make_shared<MsgEvent>("Comment"));
  s.Window1.flgAutomatorReplace = (mode & 2) != 0 ? 1 : 0;
  const EventListLoadResult result = FileLoad(s, input.Path(), (mode & 1) != 0 ? 1 : 0);
  // A file gives a revision or format failure at worst; any other result is a fault of the reader.
  if (result.code != FileResult::kOk && result.code != FileResult::kRevisionNotSupported &&
      result.code != FileResult::kInvalidFormat) {
    __builtin_trap();
  }
  const MessagesModule& messages = s.Messages;
  const Window1State& w = s.Window1;
  if (result.code != FileResult::kOk) {
    if (s.Module1.Devices.size() != 1 || messages.EventList.size() != 1 || messages.EventItemCount != 1 ||
        messages.iStreamCount != 0 || w.iSWLevel != 1800 || !w.FileToSave.empty()) {
      __builtin_trap();
    }
  } else if (messages.EventItemCount != static_cast<int64_t>(messages.EventList.size()) ||
             messages.iStreamCount != static_cast<int64_t>(messages.ChannelContent.size())) {
    __builtin_trap();
  }
  return 0;
}
