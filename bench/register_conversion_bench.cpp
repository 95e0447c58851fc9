// The conversion of an imported register list into events: register writes
// and reads, delays, a loop and a frame-control write per hundred rows, and
// one PDM and one generator stream row at the end, whose streams are worked
// out by replaying every write of the list. Includes the one checker run at
// the end. Should grow linearly with the number of rows.
#include <benchmark/benchmark.h>

#include <string>

#include "core/files/register_config_rows.h"
#include "core/files/startup.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"
#include "core/tools/register_conversion.h"

namespace {

using namespace corvalis;

RegisterConfigRows MakeRows(int64_t count) {
  RegisterConfigRows rows;
  rows.reserve(static_cast<size_t>(count));
  rows.push_back({"REG_WRITE", "0x0120", "0x0F", "3"});
  rows.push_back({"REG_WRITE", "0x0103", "0x00", "3"});
  for (int64_t i = static_cast<int64_t>(rows.size()); i < count - 2; ++i) {
    switch (i % 100) {
      case 0:
        rows.push_back({"REG_WRITE", "0x0060", "0x00", "3"});
        break;
      case 1:
        rows.push_back({"DELAY_US", "", "250", ""});
        break;
      case 2:
        rows.push_back({"LOOP", "", "2", ""});
        break;
      default:
        if (i % 2 == 0) {
          rows.push_back({"REG_WRITE", "0x0010", "0x" + std::to_string(i % 90 + 10), "3"});
        } else {
          rows.push_back({"REG_READ", "0x0011", "0x00", ""});
        }
        break;
    }
  }
  rows.push_back({"PDM IN", "", "1", "3"});
  rows.push_back({"TG STREAM", "", "1", "3"});
  return rows;
}

void BM_GenerateMessageList(benchmark::State& state) {
  const RegisterConfigRows rows = MakeRows(state.range(0));
  Session opened;
  InitSharedState(opened, ".");
  AddConnectorPortRows(opened.Messages);
  for (auto _ : state) {
    state.PauseTiming();
    Session s = DeepCopy(opened);
    state.ResumeTiming();
    const RegisterConversionResult result = GenerateMessageList(s, rows, 1);
    benchmark::DoNotOptimize(result.eventsMade);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateMessageList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
