// A stream definition worked out from the register writes of the event list:
// the transport registers of one data port of one device, replayed bank by
// bank, with a snapshot of the active bank at every write to the frame-control
// register.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/stream.h"

namespace corvalis {

struct MessagesModule;

// Replays every WRITE of `messages`' event list whose device address is
// `slave` or 15 and returns the stream that data port `port` carries: the
// first snapshot of the last run of equal definitions, or a new Stream when
// no frame-control write found an enabled channel. `overrides` holds items
// "offset=value;" applied to the active bank at every bank switch (offsets
// 0x21, 0x23, 0x25, 0x26 and 0x27; others, items without "=" and a last item
// without ";" are passed over). Changes nothing.
Stream GetStreamInfo(const MessagesModule& messages, int64_t slave, int64_t port,
                     const std::string& overrides);

}  // namespace corvalis
