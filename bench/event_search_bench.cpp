// The event search over event lists of growing length: one search for two words costs time in
// proportion to the number of events.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/event_records.h"
#include "core/model/messages.h"
#include "core/tools/event_search.h"

namespace corvalis {
namespace {

struct SearchInput {
  MessagesModule messages;
  PlainEventRows rows;
};

// `count` events cycling through four kinds, one row each, every tenth marked "E".
std::unique_ptr<SearchInput> ListOf(int64_t count) {
  auto input = std::make_unique<SearchInput>();
  std::vector<std::shared_ptr<MsgEvent>> events;
  events.reserve(static_cast<size_t>(count));
  input->rows.Rows.reserve(static_cast<size_t>(count));
  const char* names[] = {"WRITE", "READ", "PING", "Comment"};
  for (int64_t i = 0; i < count; ++i) {
    auto event = std::make_shared<MsgEvent>();
    event->Name = names[i % 4];
    event->ParameterCount = 3;
    event->ParameterName.Set(0, "Device");
    event->ParameterValue[0] = std::to_string(i % 11);
    event->ParameterName.Set(1, "Register");
    event->ParameterValue[1] = "0x" + std::to_string(i % 97);
    event->ParameterName.Set(2, "Data");
    event->ParameterValue[2] = "0x" + std::to_string(i % 13);
    const std::string summary = "Dev " + event->ParameterValue[0] + ", Reg " + event->ParameterValue[1];
    input->rows.Rows.push_back({std::to_string(i), i % 10 == 0 ? "E" : "", event->Name, summary});
    events.push_back(std::move(event));
  }
  input->messages.SetEvents(std::move(events));
  return input;
}

void BM_SearchTwoWords(benchmark::State& state) {
  const std::unique_ptr<SearchInput> input = ListOf(state.range(0));
  SearchPanelState panel;
  for (auto _ : state) {
    SearchEvent(panel, input->messages, input->rows, "write 0x5");
    benchmark::DoNotOptimize(panel.iNumberOfFoundItems);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SearchTwoWords)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace corvalis
