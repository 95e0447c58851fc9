// Reader of BRA packet files: a line-based text file in an XML-like form that
// lists packets (target device, start address, command, byte count, block
// grouping, bytes per block) with their data bytes, written inline in value
// lists or taken from value files (binary or text).
//
// Keywords are found as substrings of a line, letter case ignored; attribute
// values stand in double quotes on the opening line of a packet:
//
//   <BRA START="0x20" SID="3" NB="6" CMD="Write">
//     <VALUELIST>
//       0x11
//       34   // a comment
//     </VALUELIST>
//     <VALUEFILE FILE="more.bin"/>
//   </BRA>
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/fileio/file_result.h"

namespace corvalis {

struct Module1Module;

// Most data bytes of one packet (the NB attribute, or the values read when it
// is absent), and most data bytes of a whole packet file.
inline constexpr uint32_t kMaxBRAPacketBytes = 1u << 24;
inline constexpr uint64_t kMaxBRAFileBytes = uint64_t{1} << 26;
// Most packets of one packet file (the packet number is 16 bits wide).
inline constexpr size_t kMaxBRAPackets = 65536;
// Highest device number that a block header can carry.
inline constexpr uint32_t kMaxBRASid = 15;

// Reads the packet file into module1.BRAPacket, one packet per "<BRA" element
// in file order, replacing the packets of an earlier file. The file is read
// into a staging list first: on any result but kOk, BRAPacket keeps what it
// held.
//
// Results: kOk; kFileNotFound when no file is given or it does not exist;
// kInvalidFormat for a line holding a control character (below 0x20, tab
// aside), a CMD other than WRITE, READ or IDLE, a SID above 15, an
// attribute value without its double quotes, an NB or a packet above
// kMaxBRAPacketBytes, more than kMaxBRAFileBytes bytes or kMaxBRAPackets packets,
// a line longer than the line reader takes, or a value file that does not
// exist, is not a plain file or holds too much; a system error when the
// packet file or a value file cannot be opened or read.
//
// A packet that the file never closes is closed at the next opening line or at
// the end of the file. Relative value-file names are taken from the packet
// file's folder.
//
// When `faultLine` is given it receives the 1-based number of the line at
// which the reading failed, 0 when no line is to blame (a missing file, or a
// packet that the end of the file closes beyond the limits).
FileResult LoadBRAPackets(Module1Module& module1, const std::filesystem::path& file,
                          int64_t* faultLine = nullptr);

// Appends one byte per line of a text value file (the low 8 bits of its
// decimal or "&h" hexadecimal number; a line beginning with "//" adds
// nothing, text from "//" on is a comment). kFileNotFound when the file does
// not exist, kInvalidFormat when it is no plain file or adds more than
// maxValues bytes, a system error when it cannot be read.
FileResult LoadTextValues(const std::filesystem::path& name, std::vector<uint8_t>& values, size_t maxValues);

// Appends every byte of a binary value file; results as LoadTextValues.
FileResult LoadBinaryValues(const std::filesystem::path& name, std::vector<uint8_t>& values,
                            size_t maxValues);

}  // namespace corvalis
