// Finding the captured slaves, their register histories and data ports, the
// group and broadcast accesses that reach several slaves at once, and the
// dynamic-sync cycle of the control word.
#pragma once

#include <array>
#include <cstdint>

#include "core/capture/zel_capture.h"

namespace corvalis {

// The dynamic-sync cycle of the control word: each value is the previous one
// shifted left by one bit (low four bits kept) with bit 3 XOR bit 2 of the
// previous value in bit 0. The capture parser copies it into its state.
constexpr std::array<uint8_t, 15> kDynamicSync = {15, 14, 12, 8, 1, 2, 4, 9, 3, 6, 13, 10, 5, 11, 7};

// The value that must follow `value` in the cycle `table`; a value the table
// does not hold gives entry 1 (14 with kDynamicSync).
uint8_t GetNextDynamicSync(uint8_t value, const std::array<uint8_t, 15>& table = kDynamicSync);

// The register address under which an access is recorded in a device of
// page `page`: with bit 15 set and a page above 1, page * 0x8000 + (address
// AND 0x7FFF); otherwise the address as carried.
uint32_t PagedRegisterAddress(uint32_t address, uint16_t page);

// Index in CapturedDevices of the first device with this bus address, or -1.
// Only the first 128 devices can be named by a slave index.
int8_t GetSlaveID(const ZelCapture& capture, uint8_t address);

// Index in the device's CapturedRegisters of the history with this address,
// or -1. Finds every history, however many the device holds. A slave index
// outside CapturedDevices (-1 included) throws std::out_of_range.
int64_t GetRegisterID(const ZelCapture& capture, int8_t slave, uint32_t address);

// Index in the device's Ports of the first port with this number, or -1;
// -1 for a negative slave index without looking. A slave index at or past
// the end of CapturedDevices throws std::out_of_range.
int8_t GetDataPortID(const ZelCapture& capture, int8_t slave, uint8_t port);

// The captured device of a bus address, appended (empty name, Page 0,
// Group 0) when there is none yet.
int8_t FindOrAddSlave(ZelCapture& capture, uint8_t address);

// The history of a register address in a captured device, appended with that
// Address when there is none yet. Keeps the device's RegisterLookup in step.
int64_t FindOrAddRegister(ZelCapture& capture, int8_t slave, uint32_t address);

// A WRITE (or READ) of a group or broadcast address (12..15), recorded in
// every captured slave at 1..11 that the address reaches, under each
// slave's own paged register address: `data` and `frame` are appended to the
// history's CWWriteValue/CWWriteFrame (CWReadValue/CWReadFrame). Creates no
// device and counts nothing. Other addresses reach nobody.
void CWWriteMultipleSlaves(ZelCapture& capture, uint8_t address, uint32_t frame, uint32_t registerAddress,
                           uint8_t data);
void CWReadMultipleSlaves(ZelCapture& capture, uint8_t address, uint32_t frame, uint32_t registerAddress,
                          uint8_t data);

}  // namespace corvalis
