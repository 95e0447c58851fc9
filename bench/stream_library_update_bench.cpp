// Update of a library stream in the stream library editor against the length
// of the event list: one re-expansion per event, so the time grows linearly.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/events/event_types.h"
#include "core/events/macro_expansion.h"
#include "core/libraries/stream_library_add.h"
#include "core/libraries/stream_library_bus.h"
#include "core/libraries/stream_library_list.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"

namespace {

using namespace corvalis;

// Events of the list in turn: Start Stream, CONFIGURE DATA PORT and Stop
// Stream on the updated stream, and a WRITE.
void BM_UpdateStream(benchmark::State& state) {
  Session s;
  InitSharedState(s, ".");
  DefaultBusFrequencies(s);
  StreamLibraryForm form;
  RefreshStreamList(form, s, 0);
  StreamLibraryCalls calls;
  B_Add_Action(form, s, calls);
  const auto events = state.range(0);
  for (int64_t i = 0; i < events; ++i) {
    switch (i % 4) {
      case 0:
        AddNewEvent(s, EventKind::StartStream)->ParameterValue[0] = "A0 - Stream 0";
        break;
      case 1:
        AddNewEvent(s, EventKind::ConfigureDataPort)->ParameterValue[4] = "A0 - Stream 0";
        break;
      case 2:
        AddNewEvent(s, EventKind::StopStream)->ParameterValue[0] = "A0 - Stream 0";
        break;
      default:
        AddNewEvent(s, EventKind::Write);
        break;
    }
  }
  calls.SetMacroParameters = [&s](int64_t i) { SetMacroParameters(s, i); };
  for (auto _ : state) {
    ListDataStream_CellClick(form, s.Module1, 0, 0);
    benchmark::DoNotOptimize(B_Add_Action(form, s, calls));
  }
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_UpdateStream)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
