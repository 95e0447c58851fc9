#include "core/events/stream_reference_refresh.h"

#include "core/events/event_types.h"
#include "core/events/stream_reference.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// The value index of the reference of an event of `kind`; -1 for an event
// that holds none the refresh visits.
int ReferenceValue(EventKind kind) {
  switch (kind) {
    case EventKind::StartStream:
    case EventKind::StopStream:
      return 0;
    case EventKind::ConfigureDataPort:
      return 4;
    default:
      return -1;
  }
}

// Number of decimal digits that follow the set letter.
int64_t IndexDigits(const std::string& reference) {
  int64_t digits = 0;
  while (static_cast<size_t>(1 + digits) < reference.size()) {
    const char c = reference[static_cast<size_t>(1 + digits)];
    if (c < '0' || c > '9') break;
    ++digits;
  }
  return digits;
}

void ResetChannelsKeepingState(MsgEvent& event) {
  for (size_t n = 1; n <= 8; ++n) {
    event.ParameterName.Set(n, Fmt("Channel %zu (Ch%zu)", n, n));
    event.ParameterValue[n] = LeadingInteger(event.ParameterValue[n]) == 0 ? "0 - Deactivate" : "1 - Activate";
    event.ParameterEdit[n] = 1;
  }
}

}  // namespace

void UpdateEventList(Session& s) {
  MessagesModule& messages = s.Messages;
  Module1Module& module1 = s.Module1;  // the refresh clears flgWasModified of a stream
  for (size_t i = 0; i < messages.EventList.size(); ++i) {
    const MsgEvent* event = messages.EventList[i].get();
    if (event == nullptr) continue;
    const EventKind kind = EventKindOfFileName(event->Name);
    const int value = ReferenceValue(kind);
    if (value < 0) continue;
    const std::string& reference = event->ParameterValue[static_cast<size_t>(value)];
    if (reference.empty() || Upper(reference) == "NONE") continue;
    const StreamReference resolved = ResolveStreamStrict(module1, reference);
    if (resolved.unresolved) continue;
    const std::shared_ptr<Stream> stream = ReferencedStream(module1, resolved);
    std::string refreshed = Left(reference, 1 + IndexDigits(reference)) + " - " + stream->Name;
    const bool reset = kind == EventKind::StartStream && stream->flgWasModified == 1;
    // An event that stays as it is stays the record it is.
    if (refreshed == reference && !reset) continue;
    MsgEvent* edited = messages.EditEvent(static_cast<int64_t>(i));
    edited->ParameterValue[static_cast<size_t>(value)] = std::move(refreshed);
    if (reset) {
      stream->flgWasModified = 0;
      ResetChannelsKeepingState(*edited);
    }
  }
}

}  // namespace corvalis
