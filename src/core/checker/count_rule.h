// The counts that the frame-level events and Frame Start hand to the traffic
// generator, and which texts are counts it can run. The protocol checker marks
// a count parameter that is none; the XML script writer refuses to build a
// script from it. Every reader of these counts (the checker, the script
// expansion and its size line, the script writer, the register conversion)
// takes them through this one rule, so a count means one number everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/events/event_types.h"

namespace corvalis {

// What a count parameter holds, and so which texts it takes:
// - FrameRepeat, LoopRepeat, ResetCycles go into the script as they are
//   written: a decimal number, or a hexadecimal one after "0x"; a Loop
//   Begin's repeat may also be "Infinite".
// - RestartDelay goes into the script as its number: decimal, or hexadecimal
//   after "0x" or "&h"; the empty text is 0.
// - SyncPeriod is read by the script expansion as a decimal number: only
//   decimal digits.
// - StoppingFrame is a choice, 0 or 1, alone or followed by " - " and its
//   meaning ("1 - Yes").
// Every count runs from 0 to the largest signed 64-bit number; the stopping
// frame from 0 to 1. No sign, blank or other character is part of a count.
enum class CountKind : uint8_t {
  FrameRepeat,
  LoopRepeat,
  ResetCycles,
  RestartDelay,
  SyncPeriod,
  StoppingFrame
};

struct CountParameter {
  size_t index;  // its place among the event's parameters
  CountKind kind;
  const char* name;  // the parameter's name, as the event builders give it
};

// The count parameters of an event (or script entry, or macro frame) of
// `kind`: Frame Start, Loop Begin, RESET, Clock Pause and Set SSP have them;
// every other kind has none.
std::span<const CountParameter> CountParametersOf(EventKind kind);

// The number that `text` stands for as a count of `kind` (0 for "Infinite");
// nothing when the generator cannot run it.
std::optional<int64_t> ReadCount(CountKind kind, std::string_view text);

// The number that a count parameter's text stands for, for every reader that
// needs it as a number: a count gives its number (as ReadCount). A text that
// is no count (the checker marks it, the script writer refuses it) is read by
// its leading decimal digits, as the other number parameters of an event are.
int64_t CountValue(CountKind kind, const std::string& text);

// What a count of `kind` may be, for a message: "a whole number from 0 to
// 9223372036854775807, decimal or hexadecimal after 0x".
std::string CountRangeText(CountKind kind);

// "The Repeat (CNT) of row 4 is "-5", not a count the generator can run (it
// takes ...)"; `place` is where the event stands (RowPlace, or
// CountFramePlace for a frame of a macro event).
std::string CountNotRunText(const std::string& place, const CountParameter& parameter,
                            const std::string& text);

// "the Set SSP frame of row 3": a frame of the macro event at `place`.
std::string CountFramePlace(const std::string& frameName, const std::string& place);

}  // namespace corvalis
