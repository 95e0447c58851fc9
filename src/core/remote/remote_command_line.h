// One line of the remote-command interface: "sender,code,a0,a1,...,a10".
// The sender field is never read; the code selects the command; a0 to a10
// are its arguments, taken exactly as they stand (no trimming, no quoting).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace corvalis {

// Arguments a line can carry (a0 to a10); fields past a10 are dropped.
inline constexpr size_t kRemoteArguments = 11;

struct RemoteCommandLine {
  std::string sender;
  // The numeric value of the code field: the decimal number at its start
  // (blanks before it skipped, text after it ignored); 0 for a field that
  // does not start with a number.
  double code = 0;
  // a0 to a10; an argument that the line does not reach is empty.
  std::array<std::string, kRemoteArguments> args;
};

// Splits a command line (without its line end):
// - no comma: the whole line is the code;
// - otherwise the sender is the text before the first comma and the code
//   the text up to the next comma (or the end of the line);
// - the text after the second comma is cut at every comma into a0, a1, ...
//   (a trailing comma gives an empty last argument).
RemoteCommandLine SplitRemoteCommand(const std::string& line);

// The value of a code field: the decimal number at the start of `field`
// ("4", "4.0", "4 " and "4abc" give 4, "4.5" gives 4.5, "abc", "" and a
// hexadecimal "&h4" give 0).
double RemoteCodeValue(const std::string& field);

}  // namespace corvalis
