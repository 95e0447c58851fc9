// The protocol checker over generated event lists of growing length: one
// run costs time in proportion to the number of events.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/checker/protocol_checker.h"
#include "core/events/event_types.h"
#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "core/model/stream.h"

namespace corvalis {
namespace {

using K = EventKind;

// Lets AddNewEvent build the event in the session, then takes it out of the session's list again
// and returns it detached. The shared pointer keeps it alive, and ListOf uses it as a pattern to
// copy.
std::shared_ptr<MsgEvent> Make(Session& s, K kind,
                               const std::vector<std::pair<size_t, std::string>>& values) {
  MessagesModule& messages = s.Messages;
  std::shared_ptr<MsgEvent> event = AddNewEvent(s, kind);
  // Relies on the new event being the last one in the list, at EventItemCount - 1.
  messages.RemoveEvent(messages.EventItemCount - 1);
  // Parameters not named in `values` keep what AddNewEvent gave them. at() checks the index, so a
  // wrong one throws.
  for (const auto& [index, value] : values) event->ParameterValue.at(index) = value;
  return event;
}

// A session whose event list holds `count` events: two enumerations, then a
// block of every checked event type (with findings of most kinds) repeated.
Session ListOf(int64_t count) {
  Session s;
  InitSharedState(s, ".");
  Module1Module& module1 = s.Module1;
  auto stream = std::make_shared<Stream>();
  stream->iSampleInterval = 288;
  module1.Streams[0]->DataStream.push_back(stream);
  // The count is a field of its own beside the DataStream vector, so it is set by hand to match
  // the one stream just added.
  module1.Streams[0]->iNumberOfStream = 1;

  // Order matters: LoopBegin stands before LoopEnd with a FrameStart and a Write between them. The
  // block has 20 entries, and the registered sizes are multiples of 20, so each list ends on a
  // whole block with no loop left open.
  const std::vector<std::shared_ptr<MsgEvent>> block = {
      Make(s, K::FrameStart, {{8, "1 - Yes"}}),
      Make(s, K::Write, {{0, "1"}, {1, "0x0120"}, {2, "0x01"}}),
      Make(s, K::Write, {{0, "15"}, {1, "0x0070"}, {2, "0x00"}}),
      Make(s, K::Ping, {}),
      Make(s, K::SetSSP, {{0, "4"}}),
      Make(s, K::ConfigureChannels, {{0, "15"}, {1, "2"}, {2, "0"}, {3, "1 - Activate"}}),
      Make(s, K::ConfigureDataPort, {{0, "1"}, {1, "2"}, {2, "0"}, {4, "A0 - s"}}),
      Make(s, K::SetFrameShape, {{0, "15"}, {1, "1"}, {4, "0"}}),
      Make(s, K::LoopBegin, {}),
      Make(s, K::FrameStart, {{0, "14"}}),
      Make(s, K::Write, {{0, "2"}, {1, "0x0226"}, {2, "0x25"}}),
      Make(s, K::LoopEnd, {}),
      Make(s, K::DeviceEnumeration, {{0, "2"}, {1, "1 - Address 12"}}),
      Make(s, K::Read, {}),
      Make(s, K::Comment, {{0, "text"}}),
      Make(s, K::SetPageAddress, {{0, "12"}}),
      Make(s, K::Write, {{0, "0"}, {1, "0x0046"}, {2, "0x03"}}),
      Make(s, K::Reset, {{0, "100"}}),
      Make(s, K::ActivateClockStop, {}),
      Make(s, K::PrepareChannels, {{0, "3"}}),
  };
  std::vector<std::shared_ptr<MsgEvent>> list;
  list.reserve(static_cast<size_t>(count));
  list.push_back(Make(s, K::DeviceEnumeration, {{0, "1"}}));
  list.push_back(Make(s, K::DeviceEnumeration, {{0, "2"}}));
  while (static_cast<int64_t>(list.size()) < count) {
    // The index comes from the list position, not from a separate counter. After the two
    // enumerations the first copy is therefore entry 2, the Write to 15, and position 20 starts
    // the block again with its first FrameStart.
    const auto& pattern = block[list.size() % block.size()];
    // Each position gets its own event object. Pushing the pattern's pointer would make one object
    // stand at 50,000 places in a list of a million.
    list.push_back(std::make_shared<MsgEvent>(*pattern));
  }
  MessagesModule& messages = s.Messages;
  messages.SetEvents(std::move(list));
  return s;
}

// The session is built once and checked again on every pass, so building the list is not measured.
void BM_SpotErrors(benchmark::State& state) {
  Session s = ListOf(state.range(0));
  for (auto _ : state) {
    SpotErrors(s);
    benchmark::DoNotOptimize(s.Window1.strEventError.data());
  }
  // Complexity(benchmark::oN) fits its line to this value, so it must be the event count of the
  // run.
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SpotErrors)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace corvalis
