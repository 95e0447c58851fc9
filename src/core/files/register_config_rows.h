// One row of the Register Configuration List: what the register configuration
// import writes and the conversion to events reads. All four cells are plain
// text, kept as the import wrote them.
#pragma once

#include <string>
#include <vector>

namespace corvalis {

struct RegisterConfigRow {
  std::string Command;     // "REG_WRITE", "REG_READ", "LOOP", "BOOT", "ENUM", a stream kind, ...
  std::string RegAddress;  // register address, or the register writes of a stream row
  std::string RegData;     // register data, or the data port of a stream row
  std::string SlvAddr;     // slave address; empty stands for the window's default slave
};

using RegisterConfigRows = std::vector<RegisterConfigRow>;

}  // namespace corvalis
