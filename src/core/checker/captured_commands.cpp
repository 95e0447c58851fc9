/*
 * Turns captured bus commands into events of the event list, and converts frame numbers to and
 * from the text of a drag. ParseCapturedFrames reads what CapturedFramesText writes and drops
 * entries that do not fit the capture. DropCapturedCommands maps each command to an event kind,
 * fills in its values and moves the event into place, all inside one SpotErrorBatch that is
 * finished after the last insertion.
 */
#include "core/checker/captured_commands.h"

#include "core/checker/protocol_checker.h"
#include "core/events/event_insertion.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

std::optional<EventKind> EventKindOfCapturedCommand(const CapturedCommand& command) {
  switch (command.code) {
    case 0:
      return EventKind::Ping;
    case 2:
      return EventKind::Read;
    case 3:
      return EventKind::Write;
    default:
      return std::nullopt;
  }
}

void SetCapturedValues(MsgEvent& event, const CapturedCommand& command) {
  switch (command.code) {
    case 0:
      for (size_t i = 0; i < 3; ++i) event.ParameterValue[i] = "0 - No";
      break;
    case 2:
    case 3:
      event.ParameterValue[0] = Fmt("%u", static_cast<unsigned>(command.deviceAddress));
      event.ParameterValue[1] = "0x" + Module1Module::CHex16(command.registerAddress & 0xFFFFu);
      event.ParameterValue[2] = command.code == 2 ? "0x00" : "0x" + Module1Module::CHex(command.data & 0xFFu);
      break;
    default:
      break;
  }
}

std::string CapturedFramesText(std::span<const int64_t> frames) {
  std::string text = "FI:";
  for (int64_t frame : frames) text += Fmt("%lld\r\n", static_cast<long long>(frame));
  return text;
}

std::vector<int64_t> ParseCapturedFrames(const std::string& text, int64_t frameCount) {
  std::vector<int64_t> frames;
  if (Left(text, 3) != "FI:") return frames;
  std::string line;
  auto take = [&] {
    const std::string field = Trim(line);
    line.clear();
    // Eighteen digits are at most 999999999999999999, which fits int64_t, so the conversion below
    // cannot overflow. The empty field also covers the gap between '\r' and '\n', since each of
    // them ends a line.
    if (field.empty() || field.size() > 18) return;
    for (char c : field)
      if (c < '0' || c > '9') return;
    const int64_t frame = LeadingInteger(field);
    if (frame >= 0 && frame < frameCount) frames.push_back(frame);
  };
  for (size_t i = 3; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      take();
    } else {
      line += c;
    }
  }
  take();
  return frames;
}

std::vector<int64_t> DropCapturedCommands(Session& s, std::span<const CapturedCommand> commands,
                                          int64_t selectedEvent) {
  std::vector<int64_t> created;
  SpotErrorBatch batch(s);
  int64_t behind = selectedEvent;
  for (const CapturedCommand& command : commands) {
    const std::optional<EventKind> kind = EventKindOfCapturedCommand(command);
    if (!kind) continue;
    SetCapturedValues(*AddNewEvent(s, *kind), command);
    const int64_t index = MoveNewEventBehind(s, behind);
    SpotErrorsAfterInsert(s);
    created.push_back(index);
    // Each new event becomes the anchor of the next; a fixed anchor would reverse the order of the
    // commands. A start of -1 stays -1, so every event is appended.
    if (behind >= 0) behind = index;
  }
  batch.Finish();
  return created;
}

}  // namespace corvalis
