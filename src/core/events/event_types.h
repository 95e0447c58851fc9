// The 26 event types of the event list, as one table: each type's name, kind
// code, builder, insert button, parameters with their defaults, template
// frames and whether the macro expansion runs on a new event. The builders,
// the insert buttons, the expansion dispatch and the reader's upgrades all
// work from this table and from an event's kind, resolved once from its name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace corvalis {

struct Frame;
class ParameterNames;
struct MessagesModule;
struct MsgEvent;
struct Session;

enum class EventKind {
  Write,
  Read,
  Ping,
  UserDefined,
  Comment,
  FrameStart,
  LoopBegin,
  LoopEnd,
  Reset,
  ClockPause,
  SetSSP,
  DataLineError,
  StartStream,
  StopStream,
  PDMEnable,
  SetFrameShape,
  ConfigureDataPort,
  DeviceEnumeration,
  PrepareChannels,
  ConfigureChannels,
  SendMessage,
  SetPageAddress,
  PrepareClockStop,
  ActivateClockStop,
  SetPcmoClock,
  ChangeClockGear,
  Unknown,  // a name that no event type has
};

// The template frame that a new event's frame is copied from.
enum class TemplateFrame { Write, Read, SSP, Pause };

struct EventParameter {
  std::string name;
  std::string value;
  int64_t edit = 1;  // 1 typed value, 0 chosen from a list
};

struct EventType {
  EventKind kind = EventKind::Unknown;
  std::string name;          // the event's Name
  std::string builder;       // name of its builder ("F_Write")
  std::string insertButton;  // name of its insert button ("B_WriteFrame")
  std::string code;          // kind code
  int64_t parameterCount = 0;
  // Written from index 0 upward; may reach beyond parameterCount.
  std::vector<EventParameter> parameters{};
  // One new frame per entry, a copy of that template.
  std::vector<TemplateFrame> frames{};
  // Runs the macro expansion on the new event before it is shown.
  bool expand = false;
};

// Every event type, in the order of EventKind.
std::span<const EventType> EventTypes();
// The type of a kind; Unknown has none (std::out_of_range).
const EventType& EventTypeOf(EventKind kind);

// The parameter names of a new event of `kind`, one value per kind that the
// events share; every name empty for Unknown.
const ParameterNames& ParameterNamesOf(EventKind kind);

// The kind of an event name, compared exactly; Unknown for any other name.
EventKind EventKindOf(const std::string& name);
// The kind of an event name read from a file: letter case ignored.
EventKind EventKindOfFileName(const std::string& name);

// The template frame `which` of `messages` (built at start-up);
// std::out_of_range when it has not been built.
const Frame& TemplateOf(const MessagesModule& messages, TemplateFrame which);

// The event builder: appends a new event of `kind` to s.Messages.EventList
// with the type's name, kind code, parameters, defaults and edit kinds, and
// its frames as new copies of the template frames; runs the macro expansion
// on it where the type asks for it; keeps EventItemCount in step. Returns
// the new event, the last of the list (its index is EventItemCount - 1); the
// caller shows and places it. Should the macro expansion throw (a
// stream-library set missing), the new event is taken out again and the
// exception passes on.
std::shared_ptr<MsgEvent> AddNewEvent(Session& s, EventKind kind);

}  // namespace corvalis
