// Shared pieces of the device library tests: a recorder of the editor's
// prompts, the devices of the golden files, and a field-by-field comparison
// of devices.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/libraries/device_prompts.h"
#include "core/model/device.h"
#include "core/model/window1_state.h"

namespace corvalis::test_support {

// Records every message and question; answers the question with `answer`
// and the folder dialog with `folder`.
class PromptRecorder : public DeviceLibraryPrompts {
 public:
  // Texts pile up in call order, so a test can check the sequence as well as the wording.
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskToGoOn(const std::string& question) override {
    questions.push_back(question);
    // The answer is read at the time of the call, so a test that wants different answers must
    // change `answer` between the calls.
    return answer;
  }
  std::filesystem::path ChooseExportFolder() override {
    // The dialog carries no text to record, so this count is the trace that it was opened.
    // `folder` stays an empty path until a test sets it.
    ++folderDialogs;
    return folder;
  }

  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = true;
  int folderDialogs = 0;
  std::filesystem::path folder;
};

// 5 March 2017, the date of the golden files.
inline DateTime GoldenDate() {
  DateTime date;
  date.SetDate(2017, 3, 5);
  return date;
}

// The identifier goes in byte by byte, id[0] to SCP_DevID_0 up to id[5] to SCP_DevID_5. A braced
// list shorter than six fills the rest with zeros.
inline std::shared_ptr<Device> MakeDevice(const std::string& name, std::array<uint8_t, 6> id) {
  auto device = std::make_shared<Device>(name);
  device->SCP_DevID_0 = id[0];
  device->SCP_DevID_1 = id[1];
  device->SCP_DevID_2 = id[2];
  device->SCP_DevID_3 = id[3];
  device->SCP_DevID_4 = id[4];
  device->SCP_DevID_5 = id[5];
  return device;
}

inline std::shared_ptr<DataPort> MakePort(int64_t id, int64_t type, const std::string& name,
                                          const std::string& logo) {
  auto port = std::make_shared<DataPort>();
  port->ID = id;
  port->Type = type;
  port->Name = name;
  port->Logo = logo;
  return port;
}

// Start and end are stored unchecked, which lets FullDevice build the backward range 0x2000 to
// 0x1000.
inline std::shared_ptr<RegisterRange> MakeRange(uint32_t start, uint32_t end, const std::string& name,
                                                const std::string& logo) {
  auto range = std::make_shared<RegisterRange>();
  range->StartAddress = start;
  range->EndAddress = end;
  range->Name = name;
  range->Logo = logo;
  return range;
}

// Bit positions are kept as given: {"HI", 15, 7} is accepted with its start above its stop.
struct Field {
  std::string name;
  uint8_t start;
  uint8_t stop;
};

inline std::shared_ptr<Register> MakeRegister(uint32_t address, const std::string& rw,
                                              const std::string& name,
                                              const std::vector<Field>& fields = {}) {
  auto reg = std::make_shared<Register>();
  reg->Address = address;
  reg->RW = rw;
  reg->Name = name;
  // A field is spread over three parallel vectors, so the three pushes must stay together: index i
  // in each has to describe the same field.
  for (const Field& field : fields) {
    reg->BitFieldName.push_back(field.name);
    reg->BitFieldStartBit.push_back(field.start);
    reg->BitFieldStopBit.push_back(field.stop);
  }
  return reg;
}

// The device of tests/data/devices/Dev_2345_6789.xml.
inline std::shared_ptr<Device> FullDevice() {
  // The name holds <, &, > and quotes, characters that have a meaning of their own in XML.
  auto device = MakeDevice("Amp <L&R> \"main\"", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB});
  device->Logo = "/icons/amp.png";
  device->Manufacturer = "Qor Audio";
  auto out = MakePort(3, 1, "Out", "");
  // Entries 0, 2, 6, 8 and 9 are 1 here, and the same five have a nonzero preset on the next line.
  out->PortRegImpl = {1, 0, 1, 0, 0, 0, 1, 0, 1, 1};
  out->PortRegPreset = {0x0F, 0x00, 0xFF, 0, 0, 0, 0x10, 0, 0xA5, 0x77};  // entry 9 is never written
  device->Ports.push_back(out);
  device->Ports.push_back(MakePort(0, 2, "In", "/icons/in.png"));
  // The first three ranges meet at the 8-bit and 16-bit limits (0xFF/0x100, 0xFFFF/0x10000) and
  // end at the largest 32-bit address. The fourth runs backward and overlaps the second;
  // ExpectSameDevice wants it back in the same place with the same ends.
  device->Ranges.push_back(MakeRange(0, 0xFF, "Low", ""));
  device->Ranges.push_back(MakeRange(0x100, 0xFFFF, "Mid", "/icons/mid.png"));
  device->Ranges.push_back(MakeRange(0x10000, 0xFFFFFFFF, "High", ""));
  device->Ranges.push_back(MakeRange(0x2000, 0x1000, "Back", ""));
  // GAIN overlaps EN at bit 0, so fields need not be disjoint. The addresses below again sit on
  // both sides of the 16-bit limit, and the last register has empty strings and no fields.
  device->Registers.push_back(MakeRegister(0, "RW", "CTRL", {{"EN", 0, 0}, {"GAIN", 0, 7}, {"WIDE", 8, 15}}));
  device->Registers.push_back(MakeRegister(0xFFFF, "R", "STATUS"));
  device->Registers.push_back(MakeRegister(0x10000, "W", "EXT", {{"HI", 15, 7}}));
  device->Registers.push_back(MakeRegister(0xFFFFFFFF, "", ""));
  return device;
}

// Expects `actual` to equal `expected` in everything a device file holds
// (the manufacturer's name and port-register entry 9 excepted).
inline void ExpectSameDevice(const Device& expected, const Device& actual) {
  EXPECT_EQ(expected.Name, actual.Name);
  EXPECT_EQ(expected.Logo, actual.Logo);
  EXPECT_EQ(expected.SCP_DevID_0, actual.SCP_DevID_0);
  EXPECT_EQ(expected.SCP_DevID_1, actual.SCP_DevID_1);
  EXPECT_EQ(expected.SCP_DevID_2, actual.SCP_DevID_2);
  EXPECT_EQ(expected.SCP_DevID_3, actual.SCP_DevID_3);
  EXPECT_EQ(expected.SCP_DevID_4, actual.SCP_DevID_4);
  EXPECT_EQ(expected.SCP_DevID_5, actual.SCP_DevID_5);
  ASSERT_EQ(expected.Ports.size(), actual.Ports.size());
  for (size_t p = 0; p < expected.Ports.size(); ++p) {
    const DataPort& e = *expected.Ports[p];
    const DataPort& a = *actual.Ports[p];
    EXPECT_EQ(e.ID, a.ID);
    EXPECT_EQ(e.Type, a.Type);
    EXPECT_EQ(e.Name, a.Name);
    EXPECT_EQ(e.Logo, a.Logo);
    // The bound 9 leaves out entry 9, which FullDevice sets to 0x77 although it is never written.
    for (size_t k = 0; k < 9; ++k) {
      EXPECT_EQ(e.PortRegImpl[k], a.PortRegImpl[k]) << "port " << p << " register " << k;
      EXPECT_EQ(e.PortRegPreset[k], a.PortRegPreset[k]) << "port " << p << " register " << k;
    }
  }
  ASSERT_EQ(expected.Ranges.size(), actual.Ranges.size());
  for (size_t r = 0; r < expected.Ranges.size(); ++r) {
    EXPECT_EQ(expected.Ranges[r]->StartAddress, actual.Ranges[r]->StartAddress);
    EXPECT_EQ(expected.Ranges[r]->EndAddress, actual.Ranges[r]->EndAddress);
    EXPECT_EQ(expected.Ranges[r]->Name, actual.Ranges[r]->Name);
    EXPECT_EQ(expected.Ranges[r]->Logo, actual.Ranges[r]->Logo);
  }
  ASSERT_EQ(expected.Registers.size(), actual.Registers.size());
  for (size_t r = 0; r < expected.Registers.size(); ++r) {
    const Register& e = *expected.Registers[r];
    const Register& a = *actual.Registers[r];
    EXPECT_EQ(e.Address, a.Address);
    EXPECT_EQ(e.RW, a.RW);
    EXPECT_EQ(e.Name, a.Name);
    EXPECT_EQ(e.BitFieldName, a.BitFieldName);
    EXPECT_EQ(e.BitFieldStartBit, a.BitFieldStartBit);
    EXPECT_EQ(e.BitFieldStopBit, a.BitFieldStopBit);
  }
}

}  // namespace corvalis::test_support
