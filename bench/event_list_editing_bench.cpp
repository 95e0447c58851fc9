// The editing rules of the event list over long lists: inserting behind the first event, deleting
// one event and half the events, moving an event from the front to the back, and a full run of the
// protocol checker. Each costs time in proportion to the number of events.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/checker/protocol_checker.h"
#include "core/events/event_editing.h"
#include "core/events/event_insertion.h"
#include "core/events/event_types.h"
#include "core/model/messages.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"

namespace corvalis {
namespace {

// A session whose event list holds `count` events: a frame start, writes, reads, pings and a
// frame-shape macro, repeated.
Session ListOf(int64_t count) {
  Session s;
  InitSharedState(s, ".");
  const EventKind block[] = {EventKind::FrameStart, EventKind::Write, EventKind::Read, EventKind::Ping,
                             EventKind::SetFrameShape, EventKind::Write, EventKind::Comment};
  for (int64_t i = 0; i < count; ++i) {
    auto event = AddNewEvent(s, block[i % 7]);
    if (event->Name == "WRITE") event->ParameterValue[0] = "15";
  }
  return s;
}

void BM_InsertBehindFirst(benchmark::State& state) {
  Session s = ListOf(state.range(0));
  MessagesModule& messages = s.Messages;
  const MsgEvent extra = *messages.EventList[1];
  for (auto _ : state) {
    AppendEventCopy(messages, extra);
    benchmark::DoNotOptimize(MoveNewEventBehind(s, 0));
    messages.RemoveEvent(messages.EventItemCount - 1);  // the last event goes: the size stays
  }
  state.SetComplexityN(state.range(0));
}

void BM_DeleteOne(benchmark::State& state) {
  Session s = ListOf(state.range(0));
  MessagesModule& messages = s.Messages;
  const MsgEvent extra = *messages.EventList[1];
  const std::vector<int64_t> second = {1};
  for (auto _ : state) {
    benchmark::DoNotOptimize(DeleteEvents(s, second));
    AppendEventCopy(messages, extra);
  }
  state.SetComplexityN(state.range(0));
}

void BM_DeleteHalf(benchmark::State& state) {
  const int64_t count = state.range(0);
  const Session original = ListOf(count);
  std::vector<int64_t> everyOther;
  for (int64_t i = 0; i < count; i += 2) everyOther.push_back(i);
  for (auto _ : state) {
    state.PauseTiming();
    Session s = DeepCopy(original);
    state.ResumeTiming();
    benchmark::DoNotOptimize(DeleteEvents(s, everyOther));
    state.PauseTiming();
    s = Session();
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
}

void BM_MoveFrontToBack(benchmark::State& state) {
  Session s = ListOf(state.range(0));
  const int64_t last = s.Messages.EventItemCount - 1;
  for (auto _ : state) benchmark::DoNotOptimize(MoveEvent(s, 0, last));
  state.SetComplexityN(state.range(0));
}

void BM_CheckerRun(benchmark::State& state) {
  Session s = ListOf(state.range(0));
  for (auto _ : state) {
    SpotErrors(s);
    benchmark::DoNotOptimize(s.Window1.strEventMark.data());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_InsertBehindFirst)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DeleteOne)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DeleteHalf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MoveFrontToBack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_CheckerRun)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace corvalis
