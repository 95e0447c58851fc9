// Checks of a register WRITE: the device number, the frame control of both
// banks, the control register and the data-port registers.
#include <string>

#include "core/checker/check_run.h"
#include "core/model/event_records.h"
#include "core/model/module1.h"
#include "core/model/window1_state.h"

namespace corvalis::checker {

namespace {

// Decodes one write event and keeps a picture of what the slaves now hold, reporting where the
// write does not fit it. CheckWrite runs TargetCheck on the address first, then hands the value to
// one handler chosen by the register. WriteDeviceNumber works on iSlaveTable with the address
// itself, while the frame control and data-port handlers loop over iSlaveTargets. Data-port values
// go into per-bank arrays (iBank...) and reach the live per-port arrays (iPort...) only when the
// written bank is the one in use.
std::string Num(int64_t n) {
  return std::to_string(n);
}

// Registers of the control port.
constexpr int64_t kDevNumber = 0x0046;
constexpr int64_t kFrameCtrl0 = 0x0060;
constexpr int64_t kFrameCtrl1 = 0x0070;
constexpr int64_t kCtrl = 0x0044;
// The data-port registers: port n x 0x100 + offset.
constexpr int64_t kFirstDataPortRegister = 0x0100;
// Shifted right by 8, this range gives ports 1 to 15; 0x0FFF is left out.
constexpr int64_t kLastDataPortRegister = 0x0FFE;
constexpr int64_t kPortCtrl = 0x02;
constexpr int64_t kChannelEn = 0x20;
constexpr int64_t kSampleCtrl1 = 0x22;
constexpr int64_t kSampleCtrl2 = 0x23;
constexpr int64_t kHCtrl = 0x26;

}  // namespace

void CheckRun::CheckWrite(const MsgEvent& event) {
  const int64_t address = IntegerParameter(event, 0);
  const int64_t reg = NumberParameter(event, 1);
  const int64_t value = NumberParameter(event, 2);
  // Enumerating by hand writes the device number of the unnumbered slave at
  // address 0, which no enumeration has assigned: that is not a fault.
  TargetCheck(address, !(reg == kDevNumber && address == 0));
  if (reg == kDevNumber) {
    WriteDeviceNumber(address, value);
  } else if (reg == kFrameCtrl0 || reg == kFrameCtrl1) {
    WriteFrameControl(reg, value);
  } else if (reg == kCtrl) {
    // Only bit 1 counts, so 0x02 and 0x03 both warn, and only while flgEnableAutoRestart is 0.
    if (Module1Module::Bit_Test(static_cast<uint64_t>(value), 1) == 1 && window1.flgEnableAutoRestart == 0) {
      Warning("Warning: The script will be paused until an external event resumes operation. ");
    }
  } else if (reg >= kFirstDataPortRegister && reg <= kLastDataPortRegister) {
    WriteDataPort(reg, value);
  }
}

void CheckRun::WriteDeviceNumber(int64_t address, int64_t value) {
  // Bits 0 to 3 are the number and bits 4 to 5 the group: 0x25 gives number 5 in group 2.
  const int64_t number = value & 0x0F;
  const int64_t group = ShiftRight(value, 4) & 3;
  if (group == 3) Error("Error: The Slave group has an illegal value. ");
  // Must return here, because the number indexes iSlaveTable from the next line on.
  if (number >= kCheckerSlaves) {
    Error("Error: The Slave address has an illegal value. ");
    return;
  }
  // Row 0 of the table marks each taken number whatever its group; the row of the group is set in
  // addition.
  if (At(iSlaveTable, 0, number) != 0) {
    // An assigned slave given its own number again changes nothing and is
    // no fault; any other write of a taken number is.
    if (address == 0 || address != number) {
      Error("Error: The Slave address " + Num(number) + " has already been assigned. ");
    }
    return;
  }
  if (address == 0) {
    At(iSlaveTable, 0, number) = 1;
    At(iSlaveTable, group, number) = 1;
    return;
  }
  // The address becomes a table index below, so one outside the table has to end here.
  if (address < 0 || address >= kCheckerSlaves) {
    Error("Error: SCP_DevNumber can only be written to a single slave address, not to " + Num(address) +
          ". ");
    return;
  }
  At(iSlaveTable, 0, number) = 1;
  At(iSlaveTable, 0, address) = 0;
  At(iSlaveTable, group, number) = 1;
  At(iSlaveTable, group, address) = 0;
}

void CheckRun::WriteFrameControl(int64_t reg, int64_t value) {
  iBusBank = reg == kFrameCtrl0 ? 0 : 1;
  for (const int64_t s : iSlaveTargets) {
    At(iSlaveBank, s) = iBusBank;
    // Kept per slave because WriteDataPort later derives the last column index from it.
    At(iSlaveFrameCtrl, s) = value;
    BankSwitch(s);
  }
  // With a single target the other slaves were not written, so their frame shapes may now differ.
  // The size test also keeps front() off an empty list.
  if (iSlaveTargets.size() == 1) {
    Warning("Warning: SCP_FrameCtrl written in Slave " + Num(iSlaveTargets.front()) + " only. ");
    FrameShapeConsistencyCheck();
  }
  CheckLivePorts(SSPText::Device, false, nullptr);
}

void CheckRun::WriteDataPort(int64_t reg, int64_t value) {
  const int64_t port = ShiftRight(reg, 8);
  // Mask 0x2F drops bit 4, which folds the bank 1 registers onto those of bank 0: 0x0332 gives
  // port 3, offset 0x22, bank 1, and 0x0322 the same port and offset in bank 0.
  const int64_t offset = reg & 0x2F;
  const int64_t bank = (reg & 0xF0) >= 0x30 ? 1 : 0;

  // Done before the early return, so a write to a register not followed here still makes the port
  // known.
  for (const int64_t s : iSlaveTargets) At(iPortKnown, s, port) = 1;
  if (offset != kPortCtrl && offset != kChannelEn && offset != kSampleCtrl1 && offset != kSampleCtrl2 &&
      offset != kHCtrl) {
    return;
  }

  for (const int64_t s : iSlaveTargets) {
    BuildPortTargets(s, port, iPortKnown, iPortTargets);
    for (const int64_t p : iPortTargets) {
      At(iPortKnown, s, p) = 1;
      // A write to the bank not in use is stored for that bank, and the live values stay as they
      // are.
      const bool inUse = At(iPortBank, s, p) == bank;
      const bool active = At(iPortChannelEn, s, p) >= 1;
      if (offset == kPortCtrl) {
        At(iPortInvertBank, s, p) = ShiftRight(value & 0x10, 4);
      } else if (offset == kChannelEn) {
        At(iBankChannelEn, s, p, bank) = value;
        if (!inUse) continue;
        if (value >= 1) {
          Warning("Warning: Slave " + Num(s) + "/Port " + Num(p) + " is activated oustside a bank switch. ");
        }
        At(iPortChannelEn, s, p) = value;
        if (At(iPortInterval, s, p) >= 1) SSPPeriodCheck(s, p, SSPText::Slave);
      } else if (offset == kSampleCtrl1 || offset == kSampleCtrl2) {
        int64_t& sampleCtrl = At(iBankSampleCtrl, s, p, bank);
        if (offset == kSampleCtrl1) {
          // SampleCtrl1 replaces the low byte and SampleCtrl2 the high byte; the other half is
          // kept.
          sampleCtrl = WrapAdd(sampleCtrl & 0xFF00, value);
        } else {
          sampleCtrl = ShiftLeft(value, 8) | (sampleCtrl & 0xFF);
        }
        if (!inUse) continue;
        // Reported as a warning although the text says "Error".
        if (active) {
          Warning("Error: Slave " + Num(s) + "/Port " + Num(p) +
                  " interval is modified while the port is active. ");
        }
        // The registers hold the interval less one: high byte 0x01 and low byte 0x1F make 0x011F =
        // 287, an interval of 288.
        At(iPortInterval, s, p) = WrapAdd(sampleCtrl, 1);
        SSPPeriodCheck(s, p, SSPText::Slave);
      } else {
        // The high four bits are the start column and the low four the stop column: 0x1A gives 1
        // and 10.
        At(iBankHStart, s, p, bank) = value / 16;
        At(iBankHStop, s, p, bank) = value & 0x0F;
        if (!inUse) continue;
        if (active) {
          Warning("Error: Slave " + Num(s) + "/Port " + Num(p) +
                  " Hstart/Hstop is modified while the port is active. ");
        }
        At(iPortHStart, s, p) = At(iBankHStart, s, p, bank);
        At(iPortHStop, s, p) = At(iBankHStop, s, p, bank);
        if (LastColumnIndex(At(iSlaveFrameCtrl, s)) < At(iPortHStop, s, p)) {
          Error("Error: The subframe configuration of Slave " + Num(s) + "/Port " + Num(p) +
                " is not compatible with the frame shape. ");
        }
      }
    }
  }
}

}  // namespace corvalis::checker
