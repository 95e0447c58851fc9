// Writing and reading a device file of many registers, four bit fields each:
// both should grow linearly with the register count.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/libraries/device_file.h"
#include "core/model/device.h"
#include "core/model/module1.h"
#include "core/model/window1_state.h"

namespace {

using namespace corvalis;

// Builds a device with one empty port and `count` registers at consecutive addresses from 0, so no
// address or name occurs twice.
Device ManyRegisters(int64_t count) {
  Device device("Bench");
  auto port = std::make_shared<DataPort>();
  device.Ports.push_back(port);
  for (int64_t i = 0; i < count; ++i) {
    auto reg = std::make_shared<Register>();
    reg->Address = static_cast<uint32_t>(i);
    reg->RW = "RW";
    reg->Name = "REG_" + std::to_string(i);
    for (uint8_t f = 0; f < 4; ++f) {
      // The three bit field vectors run in parallel: entry f of each describes the same field, so
      // they must grow together. Field f covers bits 2f to 2f + 1; the four fill bits 0 to 7
      // without gap or overlap.
      reg->BitFieldName.push_back("FIELD_" + std::to_string(f));
      reg->BitFieldStartBit.push_back(static_cast<uint8_t>(2 * f));
      reg->BitFieldStopBit.push_back(static_cast<uint8_t>(2 * f + 1));
    }
    device.Registers.push_back(reg);
  }
  return device;
}

// A fixed date rather than the clock's, so the date put into the file is the same in every run.
DateTime Today() {
  DateTime date;
  date.SetDate(2017, 3, 5);
  return date;
}

void BM_DeviceFileWrite(benchmark::State& state) {
  const Device device = ManyRegisters(state.range(0));
  for (auto _ : state) {
    std::string text = DeviceFileText(device, Today());
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DeviceFileWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DeviceFileRead(benchmark::State& state) {
  // The input is the writer's own output, made once outside the loop.
  const std::string text = DeviceFileText(ManyRegisters(state.range(0)), Today());
  for (auto _ : state) {
    // A stream is used up by reading, so each pass needs a new one. Its copy of the text and the
    // release of the devices count towards the measured time.
    std::istringstream in(text);
    std::vector<std::shared_ptr<Device>> devices;
    if (ReadDeviceXML(in, devices) != FileResult::kOk) state.SkipWithError("not read");
    benchmark::DoNotOptimize(devices);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DeviceFileRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Answers the library's prompts without a user, so that a run does not wait for input. Messages
// are dropped, which leaves the returned FileResult as the sign of a failure.
class Silent : public DeviceLibraryPrompts {
 public:
  void ShowMessage(const std::string&) override {}
  // Declines every question.
  bool AskToGoOn(const std::string&) override { return false; }
  std::filesystem::path ChooseExportFolder() override { return {}; }
};

// The export and the import of the device through a file.
void BM_DeviceFileSaveAndLoad(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "corvalis_device_bench";
  fs::create_directories(folder);
  Module1Module library;
  library.Devices.push_back(std::make_shared<Device>(ManyRegisters(state.range(0))));
  Silent prompts;
  for (auto _ : state) {
    if (SaveDeviceXML(library, folder, Today(), true, prompts) != FileResult::kOk)
      state.SkipWithError("not saved");
    // A new module for each pass, so that devices do not pile up from one load to the next.
    Module1Module read;
    // Reads back the file just saved, so the path built here must match the one SaveDeviceXML
    // chose in `folder`.
    if (LoadDeviceXML(read, folder / DeviceFileName(*library.Devices[0]), true, prompts) != FileResult::kOk) {
      state.SkipWithError("not loaded");
    }
    benchmark::DoNotOptimize(read.Devices);
  }
  // A register counts once per pass although it is both written and read, so this rate covers the
  // whole round trip.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_DeviceFileSaveAndLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
