// Feeds arbitrary bytes to the device file reader as a file: it must never
// crash, hang or over-allocate, must change the library only on success, and
// what it reads must come back unchanged through the writer and the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/libraries/device_file.h"
#include "core/model/device.h"
#include "core/model/module1.h"
#include "core/model/window1_state.h"
#include "input_file.h"
#include "seed_corpus.h"

namespace {

class Silent : public corvalis::DeviceLibraryPrompts {
 public:
  void ShowMessage(const std::string&) override {}
  bool AskToGoOn(const std::string&) override { return false; }
  std::filesystem::path ChooseExportFolder() override { return {}; }
};

// Seeds: the device files of the tests' data.
corvalis::fuzz::Seeds Seeds() {
  corvalis::fuzz::Seeds seeds = corvalis::fuzz::FixtureSeeds("tests/data/devices", ".xml");
  for (const auto& seed : corvalis::fuzz::FixtureSeeds("tests/data/devices/read", ".xml"))
    seeds.push_back(seed);
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".xml");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvalis;
  const fuzz::InputFile input("device_xml_fuzz", ".xml", data, size);
  if (!input.Written()) return 0;
  Module1Module module1;
  module1.Devices.push_back(std::make_shared<Device>("kept"));
  const std::vector<std::shared_ptr<Device>> before = module1.Devices;
  Silent prompts;
  const FileResult code = LoadDeviceXML(module1, input.Path(), true, prompts);
  if (code != FileResult::kOk) {
    if (module1.Devices != before) std::abort();
    return 0;
  }
  if (module1.Devices.size() < 1 || module1.Devices[0] != before[0]) std::abort();
  if (static_cast<int64_t>(module1.Devices.size()) - 1 > kMaxDevicesPerFile) std::abort();
  DateTime date;
  date.SetDate(2017, 3, 5);
  for (size_t i = 1; i < module1.Devices.size(); ++i) {
    const Device& device = *module1.Devices[i];
    if (static_cast<int64_t>(device.Ports.size()) > kMaxPortsPerDevice) std::abort();
    if (static_cast<int64_t>(device.Ranges.size()) > kMaxRangesPerDevice) std::abort();
    if (static_cast<int64_t>(device.Registers.size()) > kMaxRegistersPerDevice) std::abort();
    for (const auto& reg : device.Registers) {
      const size_t fields = reg->BitFieldName.size();
      if (static_cast<int64_t>(fields) > kMaxBitFieldsPerRegister) std::abort();
      if (reg->BitFieldStartBit.size() != fields || reg->BitFieldStopBit.size() != fields) std::abort();
    }
    // Written, read and written again: the same file.
    const std::string text = DeviceFileText(device, date);
    std::istringstream in(text);
    std::vector<std::shared_ptr<Device>> again;
    if (ReadDeviceXML(in, again) != FileResult::kOk || again.size() != 1) std::abort();
    if (DeviceFileText(*again[0], date) != text) std::abort();
  }
  return 0;
}
