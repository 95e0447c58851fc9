/*
 * Fixes the start values of the device model and who owns its records. A Device holds its ports,
 * registers, ranges and captured registers through shared pointers, and a DataPort holds its
 * streams the same way. The tests read new objects, rename a filled device, and drop the last
 * outside reference to see which records go with it.
 */
#include "core/model/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace corvalis {
namespace {

template <typename Array>
bool AllZero(const Array& values) {
  // An empty range also gives true here, so the callers check the array size separately. The
  // generic lambda lets one helper serve arrays of different element types.
  return std::all_of(values.begin(), values.end(), [](auto v) { return v == 0; });
}

TEST(DeviceTest, NewDeviceIsEmptyWithCaptureFlagsClear) {
  const Device device;
  EXPECT_EQ(device.Name, "");
  EXPECT_EQ(device.Logo, "");
  EXPECT_EQ(device.Manufacturer, "");
  EXPECT_TRUE(device.Ports.empty());
  EXPECT_TRUE(device.Registers.empty());
  EXPECT_TRUE(device.Ranges.empty());
  EXPECT_TRUE(device.CapturedRegisters.empty());
  EXPECT_TRUE(device.iRegAll.empty() && device.iRegBRA.empty() && device.iRegCW.empty());
  // A bitwise OR is 0 only when each operand is 0, so one comparison covers all six ID fields.
  EXPECT_EQ(device.SCP_DevID_0 | device.SCP_DevID_1 | device.SCP_DevID_2 | device.SCP_DevID_3 |
                device.SCP_DevID_4 | device.SCP_DevID_5,
            0);
  EXPECT_EQ(device.Address | device.Group | device.Bank | device.Page, 0);
  EXPECT_EQ(device.flgBRAExtracted, 0);
  EXPECT_EQ(device.flgRegAllDone, 0);
  EXPECT_EQ(device.flgRegBRADone, 0);
  EXPECT_EQ(device.flgRegCWDone, 0);
  EXPECT_EQ(device.iRegEndFrame, 0u);
  EXPECT_EQ(device.iRegSearch, 0);
}

TEST(DeviceTest, ConstructorStoresOnlyTheName) {
  const auto made = std::make_shared<Device>("SDCA Amp");
  EXPECT_EQ(made->Name, "SDCA Amp");
  EXPECT_TRUE(made->Ports.empty());

  Device device;
  device.Logo = "amp.png";
  device.SCP_DevID_3 = 0x42;
  device.Ports.push_back(std::make_shared<DataPort>());
  // Constructor can be called on a device that is already filled: it replaces the name and leaves
  // logo, IDs and ports alone.
  device.Constructor("Codec");
  EXPECT_EQ(device.Name, "Codec");
  EXPECT_EQ(device.Logo, "amp.png");
  EXPECT_EQ(device.SCP_DevID_3, 0x42);
  EXPECT_EQ(device.Ports.size(), 1u);
}

TEST(DeviceTest, NewDataPortHasAllRegisterEntriesAtZeroAndNoStreams) {
  const DataPort port;
  EXPECT_EQ(port.Register.size(), 65u);
  EXPECT_TRUE(AllZero(port.Register));
  // The loop goes over pointers, which avoids copying the three arrays.
  for (const auto* regs : {&port.PortRegPreset, &port.PortRegImpl, &port.PortRegEdited}) {
    EXPECT_EQ(regs->size(), 10u);
    EXPECT_TRUE(AllZero(*regs));
  }
  EXPECT_TRUE(port.Streams.empty());
  EXPECT_EQ(port.Name, "");
  EXPECT_EQ(port.Logo, "");
  EXPECT_EQ(port.ID, 0);
  EXPECT_EQ(port.Type, 0);
  EXPECT_EQ(port.Bank | port.Number, 0);
  // The index shared by the three port-register arrays.
  EXPECT_EQ(DataPort::DPn_ChannelEn, 0u);
  EXPECT_EQ(DataPort::DPn_LaneCtrl, 8u);
  // NoPortRegister is the last valid index of a port-register array, not one past its end, so
  // indexing with it stays in bounds.
  EXPECT_EQ(DataPort::NoPortRegister, DataPort::kPortRegisters - 1);
  // The bank-1 copy of the last banked register (offset 0x28 + 0x10) fits.
  EXPECT_LT(0x38u, port.Register.size());
}

TEST(DeviceTest, NewRegisterAndRangeAreEmpty) {
  const Register reg;
  EXPECT_EQ(reg.Address, 0u);
  EXPECT_EQ(reg.Name, "");
  EXPECT_EQ(reg.RW, "");
  EXPECT_TRUE(reg.BitFieldName.empty());
  EXPECT_TRUE(reg.BitFieldStartBit.empty());
  EXPECT_TRUE(reg.BitFieldStopBit.empty());

  const RegisterRange range;
  EXPECT_EQ(range.StartAddress, 0u);
  EXPECT_EQ(range.EndAddress, 0u);
  EXPECT_EQ(range.Name, "");
  EXPECT_EQ(range.Logo, "");
}

TEST(DeviceTest, ReleasingADeviceReleasesWhatOnlyItHolds) {
  auto device = std::make_shared<Device>("Mic");
  auto port = std::make_shared<DataPort>();
  auto stream = std::make_shared<Stream>();
  // The stream now has two holders, the local pointer and the port, while the register created
  // below is held by the device alone.
  port->Streams.push_back(stream);
  device->Ports.push_back(port);
  device->Registers.push_back(std::make_shared<Register>());
  device->CapturedRegisters.push_back(std::make_shared<ZELRegister>());
  // Weak pointers watch the records without keeping them alive; a shared pointer here would make
  // the expiry checks below fail.
  const std::weak_ptr<DataPort> weakPort = port;
  const std::weak_ptr<Register> weakRegister = device->Registers.front();
  // Without this reset the local pointer would keep the port alive after the device is gone.
  port.reset();

  device.reset();
  EXPECT_TRUE(weakPort.expired());
  EXPECT_TRUE(weakRegister.expired());
  // The stream is still held here, so it outlives its port.
  EXPECT_EQ(stream.use_count(), 1);
}

}  // namespace
}  // namespace corvalis
