// Feeds arbitrary bytes to the device file reader as a file: it must never
// crash, hang or over-allocate, must change the library only on success, and
// what it reads must come back unchanged through the writer and the reader,
// or be refused by the writer only where it lies beyond one of the reader's
// limits. The first byte of the input is its mode, the rest is the file.
// Since a fuzzer's inputs stay about as small as its seeds, a mode of 0xF0 to
// 0xFF also grows the first device read, as the mode's low four bits say, to
// the reader's limits and just past them: to 256 or 257 data ports, to 256 or
// 257 bit fields in its last register, to a name that makes its device line
// one character shorter than the longest line the reader takes, that long, or
// one or two characters longer, and with its name as its manufacturer's, so
// that a comment holding record text is met. Every other mode reads the file
// alone; the target's mutator sets a grow mode on about one input in a
// thousand, so that the target runs at the reader's own speed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/fileio/line_reader.h"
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

// The modes that grow the first device read: kGrowMode and a choice of 0 to 15.
constexpr uint8_t kGrowMode = 0xF0;

bool Grows(uint8_t mode) {
  return (mode & 0xF0) == kGrowMode;
}

// Seeds: the device files of the tests' data, and names and comments that
// hold record text, quotes, "--" and escapes, each read as it is (mode 0);
// the last one also grown in each of the sixteen ways.
corvalis::fuzz::Seeds Seeds() {
  corvalis::fuzz::Seeds files = corvalis::fuzz::FixtureSeeds("tests/data/devices", ".xml");
  for (const auto& file : corvalis::fuzz::FixtureSeeds("tests/data/devices/read", ".xml"))
    files.push_back(file);
  files.push_back(corvalis::fuzz::TextSeed(
      "<!-- Device/Product Description -->\r\n"
      "<!-- Manufacturer : <Device Name=\"m\" /> <Range  \" -->\r\n"
      "<Device Name=\"&lt;Register Name=&quot;r&quot; &gt; &lt;BitField -- &amp; &lt;!-- \" DeviceID=\"0x0102\">\r\n"
      "    <Port ID=\"1\" Type=\"2\" Name=\"&quot;&quot;\" IconFile=\"&\" >\r\n"
      "    </Port>\r\n"
      "    <Register Address=\"0x10\" Attribute=\"RW\" Name=\"r\" >\r\n"
      "        <BitField Name=\"f\" StartBit=\"0\" StopBit=\"3\" /> <!-- 5\" -->\r\n"
      "    </Register>\r\n"
      "</Device>\r\n"));
  corvalis::fuzz::Seeds seeds;
  for (const auto& file : files) {
    seeds.push_back({0});
    seeds.back().insert(seeds.back().end(), file.begin(), file.end());
  }
  for (uint8_t choice = 0; choice < 16; ++choice) {
    seeds.push_back({static_cast<uint8_t>(kGrowMode | choice)});
    seeds.back().insert(seeds.back().end(), files.back().begin(), files.back().end());
  }
  return seeds;
}

// Whether `device` lies beyond one of the reader's limits: a count, or texts
// that make one line longer than the line reader takes once escaped (every
// line's fixed part is well below the margin taken here; a manufacturer's
// name may double in its comment, where each "--" is parted by a blank).
bool BeyondLimits(const corvalis::Device& device) {
  using namespace corvalis;
  constexpr size_t kRoom = TextLineReader::kMaxLineLength - 256;
  const auto escaped = [](const std::string& text) { return EscapeDeviceAttribute(text).size(); };
  if (static_cast<int64_t>(device.Ports.size()) > kMaxPortsPerDevice ||
      static_cast<int64_t>(device.Ranges.size()) > kMaxRangesPerDevice ||
      static_cast<int64_t>(device.Registers.size()) > kMaxRegistersPerDevice ||
      escaped(device.Name) + escaped(device.Logo) > kRoom || 2 * device.Manufacturer.size() > kRoom) {
    return true;
  }
  for (const auto& port : device.Ports)
    if (escaped(port->Name) + escaped(port->Logo) > kRoom) return true;
  for (const auto& range : device.Ranges)
    if (escaped(range->Name) + escaped(range->Logo) > kRoom) return true;
  for (const auto& reg : device.Registers) {
    if (static_cast<int64_t>(reg->BitFieldName.size()) > kMaxBitFieldsPerRegister ||
        escaped(reg->Name) + escaped(reg->RW) > kRoom) {
      return true;
    }
    for (const std::string& name : reg->BitFieldName)
      if (escaped(name) > kRoom) return true;
  }
  return false;
}

// Written, read and written again: the same file; or refused, and then only
// beyond a limit.
void CheckWrittenFileReadsBack(const corvalis::Device& device, const corvalis::DateTime& date) {
  using namespace corvalis;
  std::string text;
  try {
    text = DeviceFileText(device, date);
  } catch (const DeviceFileRefused& refused) {
    if (refused.reason.empty() || !BeyondLimits(device)) std::abort();
    return;
  }
  std::istringstream in(text);
  std::vector<std::shared_ptr<Device>> again;
  if (ReadDeviceXML(in, again) != FileResult::kOk || again.size() != 1) std::abort();
  // The reader leaves the manufacturer to the editor, which looks it up by the device ID.
  again[0]->Manufacturer = device.Manufacturer;
  if (DeviceFileText(*again[0], date) != text) std::abort();
}

// `device` grown to the reader's limits and past them as `choice` says.
corvalis::Device Grown(const corvalis::Device& device, uint8_t choice) {
  using namespace corvalis;
  Device grown = device;
  grown.Manufacturer = device.Name;
  if (!grown.Ports.empty()) {
    grown.Ports.resize(static_cast<size_t>(kMaxPortsPerDevice + (choice & 1)), grown.Ports.back());
  }
  if (!grown.Registers.empty() && !grown.Registers.back()->BitFieldName.empty()) {
    auto reg = std::make_shared<Register>(*grown.Registers.back());
    const auto fields = static_cast<size_t>(kMaxBitFieldsPerRegister + ((choice >> 1) & 1));
    reg->BitFieldName.resize(fields, reg->BitFieldName.back());
    reg->BitFieldStartBit.resize(fields, reg->BitFieldStartBit.back());
    reg->BitFieldStopBit.resize(fields, reg->BitFieldStopBit.back());
    grown.Registers.back() = reg;
  }
  // The name's characters over and over, then "x" to the exact length: the
  // device line's fixed part is 54 characters and the escaped icon path.
  const size_t fixed = 54 + EscapeDeviceAttribute(device.Logo).size();
  if (fixed + 2 >= TextLineReader::kMaxLineLength) return grown;
  const size_t target = TextLineReader::kMaxLineLength - fixed - 1 + ((choice >> 2) & 3);
  const std::string cycle = device.Name.empty() ? std::string("\"&") : device.Name;
  std::vector<size_t> lengths;
  for (const char c : cycle) lengths.push_back(EscapeDeviceAttribute(std::string_view(&c, 1)).size());
  std::string name;
  size_t length = 0;
  for (size_t i = 0; length + lengths[i % cycle.size()] <= target; ++i) {
    name += cycle[i % cycle.size()];
    length += lengths[i % cycle.size()];
  }
  name.append(target - length, 'x');
  grown.Name = name;
  return grown;
}

// Reads `size` bytes of `data` as a device file and checks what it reads;
// grows the first device when `mode` says so.
void ReadAndCheck(const uint8_t* data, size_t size, uint8_t mode) {
  using namespace corvalis;
  const fuzz::InputFile input("device_xml_fuzz", ".xml", data, size);
  if (!input.Written()) return;
  Module1Module module1;
  module1.Devices.push_back(std::make_shared<Device>("kept"));
  const std::vector<std::shared_ptr<Device>> before = module1.Devices;
  Silent prompts;
  const FileResult code = LoadDeviceXML(module1, input.Path(), true, prompts);
  if (code != FileResult::kOk) {
    if (module1.Devices != before) std::abort();
    return;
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
    CheckWrittenFileReadsBack(device, date);
  }
  if (Grows(mode) && module1.Devices.size() > 1) {
    CheckWrittenFileReadsBack(Grown(*module1.Devices[1], static_cast<uint8_t>(mode & 0x0F)), date);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".bin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ReadAndCheck(data + 1, size - 1, data[0]);
  return 0;
}

// libFuzzer's own mutation, for the file part (absent from the replay, which
// mutates nothing).
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) __attribute__((weak));

// A mutation changes the file and draws the mode anew: a grow mode for about
// one input in kGrowEvery, else 0. A grown input takes some hundred times as
// long as another; were the mode inherited, the grown inputs kept in the
// corpus and their mutations would take most of the runs.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  constexpr unsigned kGrowEvery = 1024;
  if (maxSize == 0) return 0;
  size_t fileSize = size == 0 ? 0 : size - 1;
  if (maxSize > 1) fileSize = LLVMFuzzerMutate(data + 1, fileSize, maxSize - 1);
  std::minstd_rand random(seed);
  const unsigned draw = static_cast<unsigned>(random());
  data[0] = draw % kGrowEvery == 0 ? static_cast<uint8_t>(kGrowMode | (random() & 0x0F)) : 0;
  return fileSize + 1;
}
