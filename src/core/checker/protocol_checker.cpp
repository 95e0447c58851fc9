// The walk of the protocol checker: one pass over the event list, each
// event's checks chosen from its kind code and its type, the marks and the
// finding lists written as it goes.
#include "core/checker/protocol_checker.h"

#include <memory>
#include <string>
#include <utility>

#include "core/checker/check_run.h"
#include "core/events/event_types.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// Kind codes of the event types.
constexpr int64_t kBusCommand = 1;
constexpr int64_t kFrameStart = 2;
constexpr int64_t kMacro = 5;
constexpr int64_t kSequencer = 6;
constexpr int64_t kSSP = 7;

// The checks of one event, in the order of the walk. An event can pass
// several steps (a macro is counted, then checked; a bus command is counted,
// then checked).
void CheckEvent(checker::CheckRun& run, const MsgEvent& event, int64_t index) {
  const int64_t code = LeadingInteger(event.Code);
  // Types are named without regard to letter case ("Set SSP" is SET SSP).
  const EventKind kind = EventKindOfFileName(event.Name);

  // The counts first: whether they are counts decides what the checks below count and warn of.
  const bool counted = run.CheckCounts(event, kind, code == kMacro, index);
  if (code == kFrameStart) run.CheckFrameStart(event, counted);
  if (code == kSSP && kind == EventKind::SetSSP) run.CheckSetSSP(event, counted);
  if (code == kSequencer && kind == EventKind::Reset) run.CheckReset(event, counted);
  if (code == kMacro) {
    run.CountMacroFrames(event);
    switch (kind) {
      case EventKind::ActivateClockStop:
        run.CheckActivateClockStop();
        break;
      case EventKind::SetFrameShape:
        run.CheckSetFrameShape(event);
        break;
      case EventKind::ConfigureDataPort:
        run.CheckConfigureDataPort(event);
        break;
      case EventKind::ConfigureChannels:
        run.CheckConfigureChannels(event);
        break;
      case EventKind::DeviceEnumeration:
        run.CheckDeviceEnumeration(event);
        break;
      case EventKind::SetPageAddress:
        run.CheckSetPageAddress(event);
        break;
      case EventKind::PrepareChannels:
        run.CheckPrepareChannels(event);
        break;
      default:
        break;
    }
  }
  if (code == kBusCommand) {
    run.CountBusCommand();
    if (kind == EventKind::Ping) run.CheckPing(index);
    if (kind == EventKind::Write) run.CheckWrite(event);
  }
  if (kind == EventKind::LoopBegin) run.CheckLoopBegin(index);
  if (kind == EventKind::LoopEnd) run.CheckLoopEnd(index);
}

const char* MarkOf(int64_t rowMarks) {
  if (rowMarks >= 2) return "E";
  if (rowMarks == 1) return "W";
  return "";
}

}  // namespace

void SpotErrors(Session& s) {
  const MessagesModule& messages = s.Messages;
  const Module1Module& module1 = s.Module1;
  Window1State& window1 = s.Window1;

  // Nothing of an earlier run survives: every mark and every entry goes.
  window1.iEventErrorID.clear();
  window1.strEventError.clear();
  window1.strEventMark.assign(messages.EventList.size(), std::string());

  auto run = std::make_unique<checker::CheckRun>(messages, module1, window1);
  const auto& list = messages.EventList;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& event = list[i];
    if (!event) continue;
    const auto index = static_cast<int64_t>(i);
    run->iRowMarks = 0;
    run->strRowMessage.clear();
    try {
      CheckEvent(*run, *event, index);
    } catch (const checker::OutsideModel& outside) {
      run->Error(outside.message);
    }
    window1.strEventMark[i] = MarkOf(run->iRowMarks);
    if (run->iRowMarks >= 1) {
      window1.iEventErrorID.push_back(index);
      window1.strEventError.push_back(std::move(run->strRowMessage));
    }
  }
  run->CheckUnclosedLoops();
}

const std::string& EventMark(const CheckerOutput& output, int64_t index) {
  static const std::string kNone;
  if (index < 0 || static_cast<size_t>(index) >= output.strEventMark.size()) return kNone;
  return output.strEventMark[static_cast<size_t>(index)];
}

bool SpotErrorsAfterInsert(Session& s) {
  if (s.Window1.flgSpotError != 1) return false;
  SpotErrors(s);
  return true;
}

SpotErrorBatch::SpotErrorBatch(Session& s) : s_(s) {
  s_.Window1.flgSpotError = 0;
}

SpotErrorBatch::~SpotErrorBatch() {
  Finish();
}

void SpotErrorBatch::Finish() {
  if (finished_) return;
  finished_ = true;
  s_.Window1.flgSpotError = 1;
  SpotErrors(s_);
}

}  // namespace corvalis
