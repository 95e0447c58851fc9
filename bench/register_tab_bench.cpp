// The register tab of the capture parser: the register list's rows over a
// slave with many registers and long histories, the register export, and a
// row of a very long access history. Counters: registers per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/capture/register_compare.h"
#include "core/capture/register_export.h"
#include "core/capture/register_history.h"
#include "core/capture/register_rows.h"

namespace corvalis {
namespace {

// A slave whose registers each have `accesses` accesses, shared out over the
// four histories in rising frames.
std::shared_ptr<Device> Slave(int64_t registers, int64_t accesses) {
  auto device = std::make_shared<Device>();
  device->Address = 3;
  device->CapturedRegisters.reserve(static_cast<size_t>(registers));
  uint32_t frame = 0;
  for (int64_t r = 0; r < registers; ++r) {
    auto reg = std::make_shared<ZELRegister>();
    reg->Address = static_cast<uint32_t>(r * 3);
    for (int64_t a = 0; a < accesses; ++a) {
      const auto value = static_cast<uint8_t>(a);
      switch (a % 4) {
        case 0: reg->AddCWWrite(value, frame); break;
        case 1: reg->AddCWRead(value, frame); break;
        case 2: reg->AddBRAWrite(value, frame, 0x101); break;
        default: reg->AddBRARead(value, frame, 0x101); break;
      }
      frame += 7;
    }
    device->CapturedRegisters.push_back(reg);
  }
  device->iRegEndFrame = frame;
  return device;
}

void Rate(benchmark::State& state, int64_t registers) {
  state.counters["registers/s"] = benchmark::Counter(
      static_cast<double>(registers) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Every row of the register list, as a refresh formats them, with the end
// frame at the last frame (one step a cell) and half-way (the walk back
// passes the later half of each history).
void BM_RegisterListRows(benchmark::State& state) {
  const int64_t registers = state.range(0);
  const auto device = Slave(registers, 1000);
  if (state.range(1) == 1) device->iRegEndFrame /= 2;
  for (auto _ : state) {
    size_t bytes = 0;
    for (size_t i = 0; i < device->CapturedRegisters.size(); ++i) bytes += RegisterRow(*device, i).Cells[2].size();
    benchmark::DoNotOptimize(bytes);
  }
  Rate(state, registers);
}
BENCHMARK(BM_RegisterListRows)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// The mismatch comparison of every register (mode 3: control words and BRA),
// rebuilt at every iteration, end frame at the last frame and half-way.
void BM_CompareRegValues(benchmark::State& state) {
  const int64_t registers = state.range(0);
  const auto device = Slave(registers, 1000);
  if (state.range(1) == 1) device->iRegEndFrame /= 2;
  for (auto _ : state) {
    device->flgRegCWDone = device->flgRegBRADone = device->flgRegAllDone = 0;
    CompareRegValues(*device, 3);
    benchmark::DoNotOptimize(device->iRegAll.size());
  }
  Rate(state, registers);
}
BENCHMARK(BM_CompareRegValues)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// The export's text and the file written through the replacing writer.
void BM_RegisterExport(benchmark::State& state) {
  const int64_t registers = state.range(0);
  ZelCapture capture;
  capture.CapturedDevices.push_back(Slave(registers, 100));
  const auto file = std::filesystem::temp_directory_path() / ("register_bench_" + std::to_string(getpid()) + ".csv");
  for (auto _ : state) {
    if (FileSaveRegisters(file, capture, 0) != FileResult::kOk) state.SkipWithError("export failed");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
  Rate(state, registers);
}
BENCHMARK(BM_RegisterExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One row of a history of 10 million accesses, as the history list shows a
// row: the cost does not depend on the history's length.
void BM_HistoryRow(benchmark::State& state) {
  ZELRegister reg;
  const auto count = static_cast<uint32_t>(state.range(0));
  for (uint32_t k = 0; k < count; ++k) reg.AddBRARead(static_cast<uint8_t>(k), k, (k << 8) | 1);
  FrameStore frames;
  uint32_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HistoryItemText(reg, RegisterHistory::kBRARead, k, frames));
    k = (k + 7919) % count;
  }
}
BENCHMARK(BM_HistoryRow)->Arg(1000)->Arg(10000000);

}  // namespace
}  // namespace corvalis
