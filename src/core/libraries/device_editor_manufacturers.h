// The manufacturer table: manufacturer IDs (the 16-bit code carried by bytes
// 1 and 2 of a device ID) with their names, read from the text resource
// "ManID.csv". The device library editor and the capture parser each keep a
// table of their own, filled and searched by these two functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvalis {

// Parallel arrays: entry i is ManufacturerID[i] with ManufacturerName[i], in
// the order of the records of the resource.
struct ManufacturerTable {
  std::vector<uint16_t> ManufacturerID;
  std::vector<std::string> ManufacturerName;
};

// Appends one entry per record of `text` to `table` (nothing is emptied
// first). A record ends with CR, LF or CR LF; text after the last line end is
// no record. Fields are split at ";": field 0 is the ID, whose first four
// characters (all of it when shorter) are read as hexadecimal digits; field 1
// is the name, taken unchanged; further fields are ignored. A record without
// ";" (an empty line too) or whose ID characters are not all hexadecimal
// digits is skipped.
void LoadManID(ManufacturerTable& table, std::string_view text);

// The name of the first entry whose ID equals `id`; "" when none has it.
std::string GetManufacturerName(const ManufacturerTable& table, uint16_t id);

// The manufacturer code of a device: SCP_DevID_1 as high byte, SCP_DevID_2 as
// low byte.
constexpr uint16_t ManufacturerCode(uint8_t devId1, uint8_t devId2) {
  return static_cast<uint16_t>(devId1 * 256 + devId2);
}

}  // namespace corvalis
