/*
 * Cuts a remote-command line at its commas into sender, numeric code and raw arguments, with the
 * code read as decimal only.
 */
#include "core/remote/remote_command_line.h"

#include "core/model/text.h"

namespace corvalis {

double RemoteCodeValue(const std::string& field) {
  // Only a decimal number counts: the shared number reader would also take
  // "&h" hexadecimal.
  const std::string start = LTrim(field);
  if (!start.empty() && start[0] == '&') return 0;
  return Val(field);
}

RemoteCommandLine SplitRemoteCommand(const std::string& line) {
  RemoteCommandLine command;
  const size_t first = line.find(',');
  if (first == std::string::npos) {
    command.code = RemoteCodeValue(line);
    return command;
  }
  command.sender = line.substr(0, first);
  const size_t second = line.find(',', first + 1);
  if (second == std::string::npos) {
    command.code = RemoteCodeValue(line.substr(first + 1));
    return command;
  }
  // For "pc,12,a" the commas are at 2 and 5, so the length 5 - 2 - 1 takes just "12".
  command.code = RemoteCodeValue(line.substr(first + 1, second - first - 1));
  size_t start = second + 1;
  for (size_t k = 0; k < kRemoteArguments; ++k) {
    const size_t comma = line.find(',', start);
    if (comma == std::string::npos) {
      // After a trailing comma, start equals the line's length, which substr accepts and answers
      // with an empty text.
      command.args[k] = line.substr(start);
      break;
    }
    command.args[k] = line.substr(start, comma - start);
    start = comma + 1;
  }
  return command;
}

}  // namespace corvalis
