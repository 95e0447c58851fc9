// Expansion of macro events into the register accesses they stand for.
#pragma once

#include <cstdint>

namespace corvalis {

struct Session;

// Rewrites the sub-frames of the macro event at `index` of
// s.Messages.EventList from its parameters, the stream library, the PCM clock
// settings and the message tables (for "Start Stream" only its visible
// parameter count). An event of any other kind stays unchanged. Register
// data is written masked to the register's eight bits. Throws
// std::out_of_range when the index lies outside the list, or when the event,
// a sub-frame or a stream-library set it needs is missing; values written
// before that point keep their new texts.
void SetMacroParameters(Session& s, int64_t index);

}  // namespace corvalis
