// The simulated bus state of one checker run, how findings are recorded, and
// the checks that several event types share.
#include "core/checker/check_run.h"

#include "core/files/support_text_file.h"
#include "core/model/event_records.h"
#include "core/model/module1.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis::checker {

namespace {

std::string Num(int64_t n) {
  return std::to_string(n);
}

}  // namespace

int64_t IntegerParameter(const MsgEvent& event, size_t n) {
  return LeadingInteger(event.ParameterValue.at(n));
}

int64_t NumberParameter(const MsgEvent& event, size_t n) {
  return static_cast<int64_t>(Window1State::StringValue(event.ParameterValue.at(n)));
}

CheckRun::CheckRun(const MessagesModule& messages_, const Module1Module& module1_, Window1State& window1_)
    : messages(messages_), module1(module1_), window1(window1_) {
  // Every slave starts on the boot frame shape. The boot-rows setting is a
  // menu position; a position outside the menu is taken as the code itself.
  int64_t bootRowCode = Module1Module::BootRowCode(window1.iBootRows);
  if (bootRowCode < 0) bootRowCode = window1.iBootRows;
  // The frame control value is the row code times 8 plus the column code: row code 2 with column
  // code 1 gives 17.
  const int64_t bootFrameCtrl = WrapAdd(WrapMul(bootRowCode, 8), window1.iBootCols);
  iSlaveFrameCtrl.fill(bootFrameCtrl);
  // No stream definition in banks 0 and 1; the third slot keeps 0.
  for (auto& slave : iBankStreamSet) {
    for (auto& port : slave) {
      port[0] = -1;
      port[1] = -1;
      port[2] = 0;
    }
  }
  flgPDMEnabled = window1.iPDMSetup > 0;
}

void CheckRun::Error(const std::string& text) {
  // Marks are OR-ed and texts appended, so one event can collect several findings; an error after
  // a warning leaves iRowMarks at 3.
  iRowMarks |= 2;
  strRowMessage += text;
  strRowMessage += kPlatformLineEnd;
}

void CheckRun::Warning(const std::string& text) {
  iRowMarks |= 1;
  strRowMessage += text;
  strRowMessage += kPlatformLineEnd;
}

void CheckRun::TargetCheck(int64_t address, bool reportUnassigned) {
  BuildSlaveTargets(address, iSlaveTable, iSlaveTargets);
  if (!iSlaveTargets.empty()) return;
  if (address < 0) {
    Error("Error: The device address " + Num(address) + " is not a bus address. ");
  } else if (address < 12) {
    if (reportUnassigned) {
      Error("Error: The slave address " + Num(address) +
            " has not been assigned in a regular enumeration sequence. ");
    }
  } else if (address < 14) {
    // Addresses 12 and 13 are groups 1 and 2, hence the offset of 11. From 14 on there is no
    // finding even when nobody is reached.
    Warning("Warning: The group " + Num(address - 11) + " does not contain any slaves. ");
  }
}

void CheckRun::SSPPeriodCheck(int64_t slave, int64_t port, SSPText text, bool frameShapeForm) {
  const int64_t interval = At(iPortInterval, slave, port);
  iPortSSP = GetPortSSP(interval, At(iSlaveFrameCtrl, slave));
  // With 0 there is no spacing to test against, and returning here also keeps the remainders below
  // from dividing by zero. iPortSSP is a member, so the value of the last port checked remains
  // after the call.
  if (iPortSSP == 0) return;
  bool fits = true;
  if (frameShapeForm) {
    // Periods below 0 do not fit either; 0 means no SSP.
    fits = iSSPPeriod == 0 || (iSSPPeriod > 0 && iSSPPeriod % iPortSSP == 0 && iSSPPeriod >= iPortSSP);
  } else if (iSSPPeriod >= 1) {
    // With iPortSSP 6, a period of 12 fits and 15 fails on the remainder. In this form a period
    // below 1 is not tested and counts as fitting.
    fits = iSSPPeriod % iPortSSP == 0 && iSSPPeriod >= iPortSSP;
  }
  if (fits) return;
  const char* head = text == SSPText::Device ? "Error: The SSP Period is incompatible with Device "
                                             : "Error: The SSP Period is incompatible with Slave ";
  Error(head + Num(slave) + "/Port " + Num(port) + " configuration (should be N x " + Num(iPortSSP) + "). ");
}

void CheckRun::CheckLivePorts(SSPText text, bool frameShapeForm, const char* warning) {
  for (int64_t s = 0; s < kCheckerSlaves; ++s) {
    for (int64_t p = 0; p < kCheckerPorts; ++p) {
      if (At(iPortChannelEn, s, p) < 1 || At(iPortInterval, s, p) < 1) continue;
      SSPPeriodCheck(s, p, text, frameShapeForm);
      // flgSSPWarned is kept across ports and calls, so the warning is not repeated while the flag
      // stays set. It needs a period of 0, which SSPPeriodCheck never rejects, so a port gives at
      // most one of the two findings.
      if (warning != nullptr && iSSPPeriod == 0 && flgSSPWarned == 0) {
        flgSSPWarned = 1;
        Warning(warning);
      }
    }
  }
}

void CheckRun::FrameShapeConsistencyCheck() {
  bool haveReference = false;
  int64_t reference = 0;
  for (int64_t s = 0; s < kCheckerSlaves; ++s) {
    if (At(iSlaveTable, 0, s) != 1) continue;
    if (!haveReference) {
      haveReference = true;
      // The lowest assigned slave sets the reference. With frame controls 17, 17 and 20 on three
      // assigned slaves, the third gives the error, and the return keeps later slaves from
      // repeating it.
      reference = At(iSlaveFrameCtrl, s);
    } else if (At(iSlaveFrameCtrl, s) != reference) {
      Error("Error: Slaves are configured with different frame shapes. ");
      return;
    }
  }
}

void CheckRun::BankSwitch(int64_t slave) {
  const int64_t slaveBank = At(iSlaveBank, slave);
  for (int64_t p = 0; p < kCheckerPorts; ++p) {
    // The port's invert value is XOR-ed onto the slave's bank: with the slave on bank 1, a port
    // with invert 1 uses bank 0 and a port with invert 0 uses bank 1. iSlaveBank must therefore be
    // up to date before the call.
    const int64_t bank = slaveBank ^ At(iPortInvertBank, slave, p);
    if (bank < 0 || bank >= kCheckerBanks) {
      // The port keeps the values it used before.
      Error("Error: Slave " + Num(slave) + "/Port " + Num(p) + " would use bank " + Num(bank) +
            ", which does not exist. ");
      continue;
    }
    At(iPortBank, slave, p) = bank;
    At(iPortChannelEn, slave, p) = At(iBankChannelEn, slave, p, bank);
    // The bank table holds the interval less one, so a stored 63 becomes an interval of 64.
    // CheckLivePorts skips ports whose interval is below 1.
    At(iPortInterval, slave, p) = WrapAdd(At(iBankSampleCtrl, slave, p, bank), 1);
    At(iPortHStart, slave, p) = At(iBankHStart, slave, p, bank);
    At(iPortHStop, slave, p) = At(iBankHStop, slave, p, bank);
  }
}

}  // namespace corvalis::checker
