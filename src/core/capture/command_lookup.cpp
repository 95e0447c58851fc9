/*
 * Finds captured slaves, registers and ports by address, and records group and broadcast accesses
 * in the slaves they reach. Register searches use one RegisterLookup per device, a cache over
 * CapturedRegisters: FindOrAddRegister extends it, while GetRegisterID merely consults it and
 * scans the list where the cache cannot answer. An index found in the cache is checked against the
 * history itself before it is returned. The write and read forms of the group access share
 * RecordInMembers.
 */
#include "core/capture/command_lookup.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

#include "core/model/module1.h"

namespace corvalis {

namespace {

constexpr size_t kMaxSlaveIndex = std::numeric_limits<int8_t>::max();

Device& SlaveAt(const ZelCapture& capture, int8_t slave) {
  if (slave < 0 || static_cast<size_t>(slave) >= capture.CapturedDevices.size() ||
      !capture.CapturedDevices[static_cast<size_t>(slave)]) {
    throw std::out_of_range("no captured device at this slave index");
  }
  return *capture.CapturedDevices[static_cast<size_t>(slave)];
}

// True when `lookup` was made for `device` (the same object, never a later
// one that took the place of a destroyed device).
bool Owns(const RegisterLookup& lookup, const std::shared_ptr<Device>& device) {
  // Compares by ownership, not by address, so a new device placed where a destroyed one stood is
  // still told apart. An Owner that has been reset matches no captured device.
  return !lookup.Owner.owner_before(device) && !device.owner_before(lookup.Owner);
}

int64_t ScanRegisters(const Device& device, uint32_t address, size_t from) {
  const auto& registers = device.CapturedRegisters;
  for (size_t k = from; k < registers.size(); ++k) {
    if (registers[k] && registers[k]->Address == address) return static_cast<int64_t>(k);
  }
  return -1;
}

// The device's lookup brought up to date with its histories: started afresh
// when it belongs to another device or covers more than the device holds,
// then extended over the histories appended since.
RegisterLookup& UpdatedLookup(ZelCapture& capture, int8_t slave) {
  // The caller must have checked `slave` with SlaveAt, since the device is dereferenced below
  // without a test.
  const size_t s = static_cast<size_t>(slave);
  // The resize may move the lookups, so a reference obtained earlier for another slave must not be
  // kept across this call.
  if (capture.RegisterLookups.size() <= s) capture.RegisterLookups.resize(s + 1);
  RegisterLookup& lookup = capture.RegisterLookups[s];
  const std::shared_ptr<Device>& device = capture.CapturedDevices[s];
  const auto& registers = device->CapturedRegisters;
  if (!Owns(lookup, device) || lookup.Covered > registers.size()) {
    lookup.Owner = device;
    lookup.Covered = 0;
    lookup.Index.Clear();
  }
  // A null entry is counted as covered although nothing is indexed for it.
  for (; lookup.Covered < registers.size(); ++lookup.Covered) {
    // Insert keeps the first history of an address.
    if (registers[lookup.Covered]) {
      lookup.Index.Insert(registers[lookup.Covered]->Address, static_cast<int64_t>(lookup.Covered));
    }
  }
  return lookup;
}

// Confirms an index taken from the lookup against the list as it is now, because the address of a
// history can have changed since it was indexed.
bool Holds(const Device& device, int64_t index, uint32_t address) {
  return index >= 0 && static_cast<size_t>(index) < device.CapturedRegisters.size() &&
         device.CapturedRegisters[static_cast<size_t>(index)] &&
         device.CapturedRegisters[static_cast<size_t>(index)]->Address == address;
}

enum class MemberAccess { kRead, kWrite };

void RecordInMembers(ZelCapture& capture, MemberAccess kind, uint8_t address, uint32_t frame, uint32_t registerAddress,
                     uint8_t data) {
  if (address < 12 || address > 15) return;
  for (uint8_t k = 1; k <= 11; ++k) {
    const int8_t s = GetSlaveID(capture, k);
    if (s < 0) continue;
    Device& slave = *capture.CapturedDevices[static_cast<size_t>(s)];
    // Group 1 is reached at 12, group 2 at 13 and group 3 at 14; address 15 skips the group test.
    if (address != 15 && slave.Group + 11 != address) continue;
    // The page is the slave's own, so one access can be recorded under different addresses in
    // different slaves. A missing history is created.
    const int64_t r = FindOrAddRegister(capture, s, PagedRegisterAddress(registerAddress, slave.Page));
    ZELRegister& history = *slave.CapturedRegisters[static_cast<size_t>(r)];
    if (kind == MemberAccess::kWrite) {
      history.AddCWWrite(data, frame);
    } else {
      history.AddCWRead(data, frame);
    }
  }
}

}  // namespace

uint8_t GetNextDynamicSync(uint8_t value, const std::array<uint8_t, 15>& table) {
  for (size_t k = 0; k < table.size(); ++k) {
    // The modulo closes the cycle: 7, the last entry of kDynamicSync, is followed by 15.
    if (table[k] == value) return table[(k + 1) % table.size()];
  }
  return table[1];
}

uint32_t PagedRegisterAddress(uint32_t address, uint16_t page) {
  if (Module1Module::Bit_Test(address, 15) != 0 && page > 1) {
    // Page 2 and address 0x8012 give 0x10000 + 0x12 = 0x10012.
    return (uint32_t{page} << 15) + (address & 0x7FFF);
  }
  return address;
}

int8_t GetSlaveID(const ZelCapture& capture, uint8_t address) {
  const auto& devices = capture.CapturedDevices;
  const size_t count = std::min(devices.size(), kMaxSlaveIndex + 1);
  for (size_t k = 0; k < count; ++k) {
    if (devices[k] && devices[k]->Address == address) return static_cast<int8_t>(k);
  }
  return -1;
}

int64_t GetRegisterID(const ZelCapture& capture, int8_t slave, uint32_t address) {
  const Device& device = SlaveAt(capture, slave);
  const size_t s = static_cast<size_t>(slave);
  // No lookup exists for this slave yet, and a const capture cannot be given one, so the list is
  // searched directly.
  if (s >= capture.RegisterLookups.size()) return ScanRegisters(device, address, 0);
  const RegisterLookup& lookup = capture.RegisterLookups[s];
  if (!Owns(lookup, capture.CapturedDevices[s]) || lookup.Covered > device.CapturedRegisters.size()) {
    return ScanRegisters(device, address, 0);
  }
  const int64_t found = lookup.Index.Find(address);
  // A miss is taken to speak for the first Covered entries; the histories appended since are
  // searched one by one.
  if (found < 0) return ScanRegisters(device, address, lookup.Covered);
  if (Holds(device, found, address)) return found;
  return ScanRegisters(device, address, 0);  // a history changed its address under the lookup
}

int8_t GetDataPortID(const ZelCapture& capture, int8_t slave, uint8_t port) {
  if (slave < 0) return -1;
  const Device& device = SlaveAt(capture, slave);
  const size_t count = std::min(device.Ports.size(), kMaxSlaveIndex + 1);
  for (size_t k = 0; k < count; ++k) {
    if (device.Ports[k] && device.Ports[k]->Number == port) return static_cast<int8_t>(k);
  }
  return -1;
}

int8_t FindOrAddSlave(ZelCapture& capture, uint8_t address) {
  const int8_t found = GetSlaveID(capture, address);
  if (found >= 0) return found;
  // A 129th device would get index 128, which an int8_t cannot hold.
  if (capture.CapturedDevices.size() > kMaxSlaveIndex) {
    throw std::length_error("no slave index left for another captured device");
  }
  auto device = std::make_shared<Device>();
  device->Address = address;
  capture.CapturedDevices.push_back(std::move(device));
  return static_cast<int8_t>(capture.CapturedDevices.size() - 1);
}

int64_t FindOrAddRegister(ZelCapture& capture, int8_t slave, uint32_t address) {
  Device& device = SlaveAt(capture, slave);
  // This call leaves Covered equal to the number of histories, so no separate scan for newly
  // appended ones is needed, unlike in GetRegisterID.
  RegisterLookup* lookup = &UpdatedLookup(capture, slave);
  int64_t found = lookup->Index.Find(address);
  if (found >= 0 && !Holds(device, found, address)) {
    // A history changed its address under the lookup: index the device afresh.
    lookup->Owner.reset();
    // With Owner empty the ownership test fails, so UpdatedLookup clears the index and builds it
    // again from entry 0.
    lookup = &UpdatedLookup(capture, slave);
    found = lookup->Index.Find(address);
  }
  if (found >= 0) return found;
  auto history = std::make_shared<ZELRegister>();
  history->Address = address;
  device.CapturedRegisters.push_back(std::move(history));
  const auto index = static_cast<int64_t>(device.CapturedRegisters.size() - 1);
  // Index and Covered move on together, so the next UpdatedLookup finds nothing left to add for
  // this history.
  lookup->Index.Insert(address, index);
  lookup->Covered = device.CapturedRegisters.size();
  return index;
}

void CWWriteMultipleSlaves(ZelCapture& capture, uint8_t address, uint32_t frame, uint32_t registerAddress,
                           uint8_t data) {
  RecordInMembers(capture, MemberAccess::kWrite, address, frame, registerAddress, data);
}

void CWReadMultipleSlaves(ZelCapture& capture, uint8_t address, uint32_t frame, uint32_t registerAddress,
                          uint8_t data) {
  RecordInMembers(capture, MemberAccess::kRead, address, frame, registerAddress, data);
}

}  // namespace corvalis
