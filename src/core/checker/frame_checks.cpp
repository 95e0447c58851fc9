// Checks of raw frames, the SSP period, bus resets, the clock stop, loops and
// the frame shape.
#include <algorithm>
#include <string>

#include "core/checker/check_run.h"
#include "core/checker/count_rule.h"
#include "core/files/support_text_file.h"
#include "core/model/event_records.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis::checker {

namespace {

std::string Num(int64_t n) {
  return std::to_string(n);
}

// Upper makes the search ignore letter case, so "Invalid" anywhere in the text is enough.
bool ContainsInvalid(const std::string& text) {
  return Upper(text).find("INVALID") != std::string::npos;
}

// Parameters of a Frame Start.
constexpr size_t kRepeat = 0;
constexpr size_t kStaticSync = 4;
constexpr size_t kDynamicSync = 6;
constexpr size_t kParity = 7;
constexpr size_t kNak = 8;
constexpr size_t kRowForced = 10;
constexpr size_t kColumnForced = 11;

// Parameters of a SET FRAME SHAPE.
constexpr size_t kShapeAddress = 0;
constexpr size_t kShapeBank = 1;
constexpr size_t kShapeRow = 2;
constexpr size_t kShapeColumn = 3;
constexpr size_t kShapeSSPPeriod = 4;

}  // namespace

// Returns whether the event's own counts are all readable; CheckFrameStart, CheckSetSSP and
// CheckReset skip what depends on a good count when it is false. A bad count in a macro's frame is
// reported on the macro's row but does not change the result.
bool CheckRun::CheckCounts(const MsgEvent& event, EventKind kind, bool macro, int64_t index) {
  bool counted = true;
  for (const CountParameter& parameter : CountParametersOf(kind)) {
    const std::string& text = event.ParameterValue.at(parameter.index);
    if (ReadCount(parameter.kind, text)) continue;
    counted = false;
    Error("Error: " + CountNotRunText(RowPlace(index), parameter, text) + ". ");
  }
  if (!macro) return counted;
  // FrameCount is clamped at both ends: -1 gives 0 frames, and 5 with three entries in Frames
  // gives 3. Without the lower bound a negative value would become a huge size_t and the whole
  // list would be read.
  const size_t frames =
      std::min(event.Frames.size(), static_cast<size_t>(std::max<int64_t>(event.FrameCount, 0)));
  for (size_t j = 0; j < frames; ++j) {
    const auto& frame = event.Frames[j];
    if (!frame) continue;
    for (const CountParameter& parameter : CountParametersOf(EventKindOfFileName(frame->Name))) {
      const std::string& text = frame->ParameterValue.at(parameter.index);
      if (ReadCount(parameter.kind, text)) continue;
      Error("Error: " + CountNotRunText(CountFramePlace(frame->Name, RowPlace(index)), parameter, text) +
            ". ");
    }
  }
  return counted;
}

// Sets the pending flag that CountBusCommand consumes. In a loop, a repeat of 3 adds 3 frames
// here; an unreadable repeat adds none.
void CheckRun::CheckFrameStart(const MsgEvent& event, bool counted) {
  flgFrameStartPending = 1;
  if (flgInLoop == 1 && counted) {
    iLoopFrames += CountValue(CountKind::FrameRepeat, event.ParameterValue[kRepeat]);
  }
  if (IntegerParameter(event, kRowForced) == 1) Warning("Warning: Row control has forced value. ");
  if (IntegerParameter(event, kColumnForced) == 1) Warning("Warning: Column control has forced value. ");
  if (IntegerParameter(event, kNak) == 1) Warning("Warning: The command has a NAK response ");
  // A bad parity yields one finding: an error while flgPDMEnabled is off, otherwise the warning at
  // the end.
  const bool badParity = ContainsInvalid(event.ParameterValue[kParity]);
  if (badParity && !flgPDMEnabled) Error("Error: The parity bit has an erroneous value. ");
  if (ContainsInvalid(event.ParameterValue[kDynamicSync])) {
    Error("Error: The dynamic sync has an erroneous value. ");
  }
  if (NumberParameter(event, kStaticSync) != 0xB1) Error("Error: The static sync has an erroneous value. ");
  if (badParity && flgPDMEnabled) {
    Warning("Warning: Parity error insertion does not work when the PDM/PCM interface is enabled. ");
  }
}

// The period is stored even when its text is no count; CountValue then takes the leading digits,
// so "12x" gives 12. The port check is skipped in that case, because CheckCounts has already put
// an error on the row.
void CheckRun::CheckSetSSP(const MsgEvent& event, bool counted) {
  iSSPPeriod = CountValue(CountKind::SyncPeriod, event.ParameterValue[0]);
  flgSSPWarned = 0;
  if (!counted) return;
  CheckLivePorts(SSPText::Device, false,
                 "Warning: without SSP bits set, the analyzer data ports will not operate. ");
}

// An unreadable count already has its error and is not compared as well. 2047 cycles warn, 2048 do
// not.
void CheckRun::CheckReset(const MsgEvent& event, bool counted) {
  if (counted && CountValue(CountKind::ResetCycles, event.ParameterValue[0]) < 2048) {
    Warning("Warning: The bus reset must contain at least 2048 clock cycles to trigger a slave hard reset. ");
  }
}

// CheckEvent calls this before the macro's own check, and two of those checks take one frame off
// again.
void CheckRun::CountMacroFrames(const MsgEvent& event) {
  if (flgInLoop == 1) iLoopFrames += event.FrameCount;
}

// In a loop, a Frame Start with repeat 3 followed by two bus commands makes 4 frames: the first
// command only clears the flag, the second adds 1.
void CheckRun::CountBusCommand() {
  if (flgFrameStartPending == 1) {
    // The command travels in the frame of the Frame Start above it.
    flgFrameStartPending = 0;
  } else if (flgInLoop == 1) {
    iLoopFrames += 1;
  }
}

void CheckRun::CheckActivateClockStop() {
  // Corrects what CountMacroFrames has just added: a clock stop with a FrameCount of 4 lengthens
  // the loop by 3.
  if (flgInLoop == 1) iLoopFrames -= 1;
  if (window1.flgEnableAutoRestart == 0) {
    Warning("Warning: The script will be paused until an external event resumes operation. ");
  }
}

void CheckRun::CheckLoopBegin(int64_t index) {
  loops.Begin(index);
  // A Frame Start above the loop must not absorb the first bus command inside it, so that command
  // counts as a frame of the loop.
  flgFrameStartPending = 0;
  flgInLoop = 1;
  iLoopBeginEvent = index;
}

// Closes the pairing first, then checks the length, then clears the loop state so that frames
// outside a loop are not counted.
void CheckRun::CheckLoopEnd(int64_t index) {
  if (!loops.End()) Error("Error: " + LoopEndWithoutBeginText(RowPlace(index)) + ". ");
  // With 32 frames the rest is 2, and the message asks for 15 - 2 = 13 more, which makes 45.
  const auto rest = static_cast<int64_t>(iLoopFrames % 15);
  if (rest != 0) {
    // The finding belongs to the Loop Begin, a row the walk has already finished. Error reports on
    // the current row, so the entry and its line end are written directly.
    window1.iEventErrorID.push_back(iLoopBeginEvent);
    window1.strEventError.push_back("Error: A loop must have a multiple of 15 frames. Add " + Num(15 - rest) +
                                    " Frame(s) to the existing " + WideCountText(iLoopFrames) + " ones." +
                                    kPlatformLineEnd);
    if (iLoopBeginEvent >= 0 && static_cast<size_t>(iLoopBeginEvent) < window1.strEventMark.size()) {
      // Replaces the mark SpotErrors stored for that earlier row, even a "W".
      window1.strEventMark[static_cast<size_t>(iLoopBeginEvent)] = "E";
    }
  }
  flgInLoop = 0;
  flgFrameStartPending = 0;
  iLoopBeginEvent = 0;
  iLoopFrames = 0;
}

// Runs after the walk, since only then is it known which loops stay open. The row marks are
// already stored by now, so both lists and the mark are written directly.
void CheckRun::CheckUnclosedLoops() {
  for (const int64_t begin : loops.Unclosed()) {
    window1.iEventErrorID.push_back(begin);
    window1.strEventError.push_back("Error: " + LoopBeginWithoutEndText(RowPlace(begin)) + ". " + kPlatformLineEnd);
    if (begin >= 0 && static_cast<size_t>(begin) < window1.strEventMark.size()) {
      window1.strEventMark[static_cast<size_t>(begin)] = "E";
    }
  }
}

// Stores the bank and period first, then resolves the address, then applies the new shape slave by
// slave. A missing stream set throws OutsideModel, which ends the event there; slaves already
// handled keep their new shape.
void CheckRun::CheckSetFrameShape(const MsgEvent& event) {
  if (flgInLoop == 1) iLoopFrames -= 1;
  const int64_t address = IntegerParameter(event, kShapeAddress);
  iBusBank = IntegerParameter(event, kShapeBank);
  // The period becomes the SET FRAME SHAPE's Set SSP frame's: a count of that frame.
  iSSPPeriod = CountValue(CountKind::SyncPeriod, event.ParameterValue[kShapeSSPPeriod]);
  TargetCheck(address);

  // A bad bank is reported only when the address reaches a slave. Returning here keeps it from
  // being used as a table index below.
  if (!iSlaveTargets.empty() && (iBusBank < 0 || iBusBank >= kCheckerBanks)) {
    Error("Error: The bank " + Num(iBusBank) + " does not exist. ");
    return;
  }
  // Packs both codes into one value: row code 3 and column code 2 give 3 x 8 + 2 = 26.
  const int64_t frameCtrl =
      WrapAdd(WrapMul(IntegerParameter(event, kShapeRow), 8), IntegerParameter(event, kShapeColumn));
  for (const int64_t s : iSlaveTargets) {
    At(iSlaveBank, s) = iBusBank;
    At(iSlaveFrameCtrl, s) = frameCtrl;
    BankSwitch(s);
    for (int64_t p = 0; p < kCheckerPorts; ++p) {
      const int64_t bank = At(iPortBank, s, p);
      const int64_t set = At(iBankStreamSet, s, p, bank);
      // A port with a stream set must match the new shape exactly; one without a set (negative)
      // only has to end within the last column. For shape 26 that column is 5, so a stop of 5
      // passes and 6 is an error.
      if (set >= 0) {
        const auto& collection = At(module1.Streams, set);
        if (!collection) {
          throw OutsideModel{"Error: The stream-library set " + Num(set) + " does not exist. "};
        }
        if (WrapAdd(WrapMul(collection->iFrameRows, 8), collection->iFrameColumns) !=
            At(iSlaveFrameCtrl, s)) {
          Error("Error: Stream definition for Slave " + Num(s) + "/Port " + Num(p) +
                " is not compatible with new frame shape. ");
        }
      } else if (At(iPortHStop, s, p) > LastColumnIndex(At(iSlaveFrameCtrl, s))) {
        Error("Error: The subframe configuration of Slave " + Num(s) + "/Port " + Num(p) +
              " is not compatible with the new frame shape. ");
      }
    }
  }
  // Depends on the number of slaves reached, not on the kind of address: a group with a single
  // member also gets this check.
  if (iSlaveTargets.size() == 1) FrameShapeConsistencyCheck();
  flgSSPWarned = 0;
  CheckLivePorts(SSPText::Device, true,
                 "Warning: without SSP bits being set, the analyzer data ports will not operate. ");
}

}  // namespace corvalis::checker
