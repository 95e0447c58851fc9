// One run of the protocol checker: the simulated bus state that the walk
// keeps from event to event, the findings of the event being checked, and
// the checks of each event type. Internal to the checker.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/checker/loop_pairing.h"
#include "core/checker/targets.h"
#include "core/events/event_types.h"
#include "core/model/wide_count.h"

namespace corvalis {

struct MessagesModule;
struct Module1Module;
struct MsgEvent;
struct Window1State;

namespace checker {

// Raised when an event refers to something outside the bus model (a slave,
// port, bank or group row past the tables, a stream that the library does
// not hold). The walk records the text as an error of the event and goes on
// with the next event.
struct OutsideModel {
  std::string message;
};

using SlaveValues = std::array<int64_t, kCheckerSlaves>;
using BankTable = std::array<std::array<std::array<int64_t, kCheckerBanks>, kCheckerPorts>, kCheckerSlaves>;

// Texts of the SSP period check: the device form and the slave form.
enum class SSPText { Device, Slave };

// Range-checked table access.
inline size_t CheckedIndex(int64_t i, size_t size) {
  if (i < 0 || static_cast<uint64_t>(i) >= size) {
    throw OutsideModel{"Error: The event refers to an index " + std::to_string(i) +
                       " outside the tables of the bus model. "};
  }
  return static_cast<size_t>(i);
}
template <class T, size_t N>
T& At(std::array<T, N>& table, int64_t i) {
  return table[CheckedIndex(i, N)];
}
template <class T, size_t N>
const T& At(const std::array<T, N>& table, int64_t i) {
  return table[CheckedIndex(i, N)];
}

template <class T, size_t N, size_t M>
T& At(std::array<std::array<T, M>, N>& table, int64_t i, int64_t j) {
  return At(At(table, i), j);
}
template <class T, size_t N, size_t M, size_t L>
T& At(std::array<std::array<std::array<T, L>, M>, N>& table, int64_t i, int64_t j, int64_t k) {
  return At(At(At(table, i), j), k);
}

// Arithmetic that wraps like the register values instead of overflowing.
inline int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t WrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t WrapMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
inline int64_t ShiftLeft(int64_t a, int bits) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) << bits);
}
inline int64_t ShiftRight(int64_t a, int bits) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) >> bits);
}

// Parameter value `n` of an event as its leading integer ("15 - Broadcast"
// gives 15) and as a register number (decimal, "0x" or "&h" hexadecimal).
int64_t IntegerParameter(const MsgEvent& event, size_t n);
int64_t NumberParameter(const MsgEvent& event, size_t n);

struct CheckRun {
  CheckRun(const MessagesModule& messages, const Module1Module& module1, Window1State& window1);

  const MessagesModule& messages;
  const Module1Module& module1;
  Window1State& window1;

  // ---- Simulated bus state ----
  SlaveValues iSlaveFrameCtrl{};
  SlaveValues iSlaveBank{};
  BankTable iBankSampleCtrl{};
  SlavePortTable iPortInvertBank{};
  BankTable iBankChannelEn{};
  BankTable iBankHStart{};
  BankTable iBankHStop{};
  SlavePortTable iPortInterval{};
  SlavePortTable iPortChannelEn{};
  SlavePortTable iPortHStart{};
  SlavePortTable iPortHStop{};
  SlavePortTable iPortBank{};
  BankTable iBankStreamSet{};
  SlaveTableRows iSlaveTable{};
  SlavePortTable iPortKnown{};
  std::vector<int64_t> iSlaveTargets;
  std::vector<int64_t> iPortTargets;

  // ---- Scalars of the walk ----
  int64_t iBusBank = 0;
  int64_t iSSPPeriod = 0;
  int64_t flgSSPWarned = 0;
  int64_t iPortSSP = 0;
  int64_t flgInLoop = 0;
  int64_t flgFrameStartPending = 0;
  WideCount iLoopFrames = 0;  // wide: a loop's repeat counts may each reach the 64-bit limit
  int64_t iLoopBeginEvent = 0;
  // The Loop Begins not yet closed by a Loop End.
  LoopPairing loops;
  bool flgPDMEnabled = false;

  // ---- Findings of the event being checked ----
  int64_t iRowMarks = 0;  // bit 0 a warning, bit 1 an error
  std::string strRowMessage;

  void Error(const std::string& text);
  void Warning(const std::string& text);

  // ---- Shared checks ----
  // Builds iSlaveTargets from `address`; when it reaches nobody, the error
  // for an address below 12 (unless `reportUnassigned` is false), the group
  // warning for 12 and 13, nothing from 14 on. A negative address is no bus
  // address: an error, and an empty list.
  void TargetCheck(int64_t address, bool reportUnassigned = true);
  // iPortSSP := GetPortSSP of the port's live interval on the slave's frame
  // shape (0 for an interval below 1); then the error when the SSP period
  // does not fit. The usual form checks only a period of 1 or more; the
  // form of SET FRAME SHAPE (`frameShapeForm`) also rejects a negative
  // period. A period of 0 (no SSP) is never an error.
  void SSPPeriodCheck(int64_t slave, int64_t port, SSPText text, bool frameShapeForm = false);
  // The SSP period check, and the SSP warning with `warning` when it is not
  // null, of every active port of every slave.
  void CheckLivePorts(SSPText text, bool frameShapeForm, const char* warning);
  // The first assigned slave whose frame shape differs from the lowest
  // assigned slave's gives one error.
  void FrameShapeConsistencyCheck();
  // Slave `slave` now uses bank iSlaveBank(slave): every port takes up the
  // values of the bank it uses.
  void BankSwitch(int64_t slave);

  // ---- Event checks ----
  // The count parameters of an event of `kind` (Frame Start, Loop Begin,
  // RESET, Clock Pause, Set SSP) and, for a macro event, of its Set SSP and
  // Clock Pause frames: each text that is no count the generator can run is
  // an error naming the row (and the frame) and the parameter. True when the
  // event's own counts are all counts.
  bool CheckCounts(const MsgEvent& event, EventKind kind, bool macro, int64_t index);
  // The checks below take `counted`, what CheckCounts found for the event:
  // a count that is none adds no frames to a loop and gives no warning.
  void CheckFrameStart(const MsgEvent& event, bool counted);
  void CheckSetSSP(const MsgEvent& event, bool counted);
  void CheckReset(const MsgEvent& event, bool counted);
  void CheckActivateClockStop();
  void CountMacroFrames(const MsgEvent& event);
  void CountBusCommand();
  void CheckLoopBegin(int64_t index);
  void CheckLoopEnd(int64_t index);
  // After the last event: every Loop Begin left without its Loop End is an
  // error of its own row.
  void CheckUnclosedLoops();
  void CheckSetFrameShape(const MsgEvent& event);
  void CheckConfigureDataPort(const MsgEvent& event);
  void CheckConfigureChannels(const MsgEvent& event);
  void CheckPrepareChannels(const MsgEvent& event);
  void CheckDeviceEnumeration(const MsgEvent& event);
  void CheckSetPageAddress(const MsgEvent& event);
  void CheckPing(int64_t index);
  void CheckWrite(const MsgEvent& event);

 private:
  void WriteDeviceNumber(int64_t address, int64_t value);
  void WriteFrameControl(int64_t reg, int64_t value);
  void WriteDataPort(int64_t reg, int64_t value);
};

}  // namespace checker
}  // namespace corvalis
