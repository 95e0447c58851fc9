/*
 * Decides which parameter texts of an event are counts the generator can run, and words the
 * message for those that are not. CountParametersOf gives the counts of an event kind, ReadCount
 * applies the rule of each CountKind through the strict parser Number, and CountNotRunText
 * explains a refusal. The accepted forms are stated both in ReadCount and in CountRangeText, so a
 * change to one needs the same change in the other.
 */
#include "core/checker/count_rule.h"

#include <limits>

#include "core/model/text.h"

namespace corvalis {

namespace {

// Number calculates in uint64_t; this limit keeps its final cast to int64_t exact.
constexpr uint64_t kLargestCount = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

constexpr CountParameter kFrameStart[] = {{0, CountKind::FrameRepeat, "Repeat"}};
constexpr CountParameter kLoopBegin[] = {{0, CountKind::LoopRepeat, "Repeat (CNT)"}};
constexpr CountParameter kReset[] = {{0, CountKind::ResetCycles, "Number of clock cycles (NBC)"}};
constexpr CountParameter kClockPause[] = {{0, CountKind::RestartDelay, "Restart Delay in frames (RD)"},
                                          {1, CountKind::StoppingFrame, "Stopping Frame (SF)"}};
constexpr CountParameter kSetSSP[] = {{0, CountKind::SyncPeriod, "Period (P)"}};

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value;
}

// The whole of `digits` as a number of `base`, at most `largest`.
std::optional<int64_t> Number(std::string_view digits, int base, uint64_t largest) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    const auto d = static_cast<uint64_t>(digit);
    // The limit is tested before the multiplication so that value never wraps, and d > largest
    // comes first because largest - d could wrap. With largest 1 and base 10, "1" passes, "2"
    // fails on d, and "10" fails because 1 > (1 - 0) / 10 = 0.
    if (d > largest || value > (largest - d) / static_cast<uint64_t>(base)) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + d;
  }
  return static_cast<int64_t>(value);
}

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// A decimal number, or a hexadecimal one after one of the given prefixes.
std::optional<int64_t> CountNumber(std::string_view text, bool hexAfter0x, bool hexAfterAmpH) {
  // A bare "0x" leaves no digits, which Number refuses. Without the flag the text is read as
  // decimal and fails at the x.
  if (hexAfter0x && (StartsWith(text, "0x") || StartsWith(text, "0X")))
    return Number(text.substr(2), 16, kLargestCount);
  if (hexAfterAmpH && (StartsWith(text, "&h") || StartsWith(text, "&H"))) {
    return Number(text.substr(2), 16, kLargestCount);
  }
  return Number(text, 10, kLargestCount);
}

}  // namespace

// The spans refer to the constant tables above, which last for the whole program; a kind without
// counts gets an empty span.
std::span<const CountParameter> CountParametersOf(EventKind kind) {
  switch (kind) {
    case EventKind::FrameStart:
      return kFrameStart;
    case EventKind::LoopBegin:
      return kLoopBegin;
    case EventKind::Reset:
      return kReset;
    case EventKind::ClockPause:
      return kClockPause;
    case EventKind::SetSSP:
      return kSetSSP;
    default:
      return {};
  }
}

std::optional<int64_t> ReadCount(CountKind kind, std::string_view text) {
  switch (kind) {
    case CountKind::FrameRepeat:
    case CountKind::ResetCycles:
      return CountNumber(text, true, false);
    case CountKind::LoopRepeat:
      // The match is exact, and the result is the same 0 that the text "0" gives.
      if (text == "Infinite") return 0;
      return CountNumber(text, true, false);
    case CountKind::RestartDelay:
      // Empty is no delay: ACTIVATE CLOCK STOP keeps its delay hidden and
      // event-list files do not save it, so its Clock Pause frame has an
      // empty one in every list read from a file.
      if (text.empty()) return 0;
      return CountNumber(text, true, true);
    case CountKind::SyncPeriod:
      return CountNumber(text, false, false);
    case CountKind::StoppingFrame: {
      const size_t dash = text.find(" - ");
      // Without " - " find returns npos and substr takes the whole text, so "1" and "1 - Yes" both
      // give 1. The words after the dash are not examined.
      return Number(text.substr(0, dash), 10, 1);
    }
  }
  return std::nullopt;
}

int64_t CountValue(CountKind kind, const std::string& text) {
  if (const std::optional<int64_t> count = ReadCount(kind, text)) return *count;
  // A refused text still gives a number here, so "5 frames" yields 5 where ReadCount yields
  // nothing; only ReadCount tells whether the count is valid.
  return LeadingInteger(text);
}

std::string CountRangeText(CountKind kind) {
  const std::string whole = "a whole number from 0 to " + std::to_string(kLargestCount);
  switch (kind) {
    case CountKind::FrameRepeat:
    case CountKind::ResetCycles:
      return whole + ", decimal or hexadecimal after 0x";
    case CountKind::LoopRepeat:
      return whole + ", decimal or hexadecimal after 0x, or \"Infinite\"";
    case CountKind::RestartDelay:
      return whole + ", decimal or hexadecimal after 0x or &h, or empty for 0";
    case CountKind::SyncPeriod:
      return whole + " in decimal";
    case CountKind::StoppingFrame:
      return "0 or 1, as \"0 - No\" or \"1 - Yes\"";
  }
  return whole;
}

std::string CountNotRunText(const std::string& place, const CountParameter& parameter,
                            const std::string& text) {
  // A control character is shown as "\xNN": the text goes to message boxes and the log.
  std::string shown;
  for (const char c : text) {
    // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass for a
    // control character. A line feed, 0x0A, becomes \x0A: the high four bits give 0 and the low
    // four give A.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return "The " + std::string(parameter.name) + " of " + place + " is \"" + shown +
         "\", not a count the generator can run (it takes " + CountRangeText(parameter.kind) + ")";
}

std::string CountFramePlace(const std::string& frameName, const std::string& place) {
  return "the " + frameName + " frame of " + place;
}

}  // namespace corvalis
