// Expansion of macro events into the register accesses they stand for.
#pragma once

#include <cstdint>

namespace corvalis {

struct Session;
struct Stream;

// Rewrites the sub-frames of the macro event at `index` of
// s.Messages.EventList from its parameters, the stream library, the PCM clock
// settings and the message tables (for "Start Stream" only its visible
// parameter count). An event of any other kind stays unchanged. Register
// data is written masked to the register's eight bits. Throws
// std::out_of_range when the index lies outside the list, or when the event,
// a sub-frame or a stream-library set it needs is missing; values written
// before that point keep their new texts.
void SetMacroParameters(Session& s, int64_t index);

// The two sample-control register bytes that CONFIGURE DATA PORT programs for
// `stream`: its sample interval per block group, less one, low byte and high
// byte. Both 0 for a stream without block groups or without an interval.
struct SampleCtrlBytes {
  int64_t low = 0;
  int64_t high = 0;
};
SampleCtrlBytes ProgrammedSampleCtrl(const Stream& stream);

}  // namespace corvalis
