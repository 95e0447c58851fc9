// Device description files: one device of the device library per file,
// named "Dev_" + manufacturer ID + "_" + part ID + ".xml", in a line-oriented
// XML-like form (every element on one line of its own with all its
// attributes). Written with CR LF line ends in UTF-8; read with CR, LF or
// CR LF, line by line by keywords, without an XML parser.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/libraries/device_prompts.h"

namespace corvalis {

struct DateTime;
struct Device;
struct Module1Module;

// First line of every device description file.
inline constexpr std::string_view kDeviceDescriptionComment = "<!-- Device/Product Description -->";

// Limits of the reader: a file beyond any of them is refused as invalid.
inline constexpr int64_t kMaxDevicesPerFile = 1000;
inline constexpr int64_t kMaxPortsPerDevice = 256;
inline constexpr int64_t kMaxRangesPerDevice = 65536;
inline constexpr int64_t kMaxRegistersPerDevice = 1048576;
inline constexpr int64_t kMaxBitFieldsPerRegister = 256;

// Names of the nine port registers as the files carry them, by their index
// in DataPort's PortRegImpl, PortRegPreset and PortRegEdited.
inline constexpr std::string_view kPortRegisterNames[9] = {
    "DPn_ChannelEn",   "DPn_BlockCtrl2", "DPn_SampleCtrl1", "DPn_SampleCtrl2", "DPn_OffsetCtrl1",
    "DPn_OffsetCtrl2", "DPn_HCtrl",      "DPn_BlockCtrl3",  "DPn_LaneCtrl"};

// ---- Writing ----------------------------------------------------------------

// "Dev_" + SCP_DevID_1, SCP_DevID_2 + "_" + SCP_DevID_3, SCP_DevID_4 + ".xml",
// each byte as two upper-case hexadecimal digits.
std::string DeviceFileName(const Device& device);

// Attribute value as written: "&", "<", ">" and '"' become "&amp;", "&lt;",
// "&gt;" and "&quot;"; everything else stays as held.
std::string EscapeDeviceAttribute(std::string_view text);

// A device whose file the reader would not take back whole: `reason` says
// what goes beyond which of the reader's limits ("257 data ports, more than
// the 256 a device file holds"; "the device line (name and icon) would be a
// line of 1200034 characters, ...").
struct DeviceFileRefused {
  std::string reason;
};

// The whole file of `device`, created on `date` (day-month-year in the
// second line), every line ended by CR LF. A line break inside a text is
// written as a blank. Before anything is built the counts of ports, ranges,
// registers and each register's bit fields are checked against the reader's
// limits above, and each line against the line reader's length once its
// values are escaped (TextLineReader::kMaxLineLength); a device beyond any of
// them throws DeviceFileRefused. Throws FileWriteError
// (core/files/stream_set_block.h) when a port, range or register record is
// missing or a register's three bit-field arrays differ in length.
std::string DeviceFileText(const Device& device, const DateTime& date);

// The heading of the message after an export that left devices out; one
// line follows for each such device: its file name, its name in double
// quotes (the first 40 characters and "..." for a longer one) and the
// reason.
inline constexpr const char* kDevicesNotExportedText =
    "These devices were not exported, since a device file cannot hold them; their files were left as "
    "they were:\n";

// Writes every device of module1.Devices, in library order, into `folder`
// as its own file, each through a temporary file renamed over a file of the
// same name; all files carry `date`. A device that DeviceFileText refuses is
// not written (its file is left as it was) and the export goes on; after the
// last device one message (kDevicesNotExportedText) names every such device
// with its reason, unless `quiet`. Returns:
// - kOk: every device written (also for an empty library);
// - kInvalidFormat: every device written but those refused;
// - kNotCreated: the first file to be written could not be created; nothing
//   was written and no message but that of the refusals shown (the caller
//   reports it);
// - otherwise the code of the failure that ended the export (a later file
//   not created, a write that failed), after the message "File Access
//   Error : " and the code unless `quiet`. Files finished before stay; the
//   file that failed is left as it was before.
FileResult SaveDeviceXML(const Module1Module& module1, const std::filesystem::path& folder,
                         const DateTime& date, bool quiet, DeviceLibraryPrompts& prompts);

// ---- Reading ----------------------------------------------------------------

// Reads a whole device description file from `in` into `devices` (replaced;
// nothing else is touched). Keywords and keys count only outside quoted
// values and outside comments ("<!--" to "-->", or to the end of the line):
// a comment is never read as a record, and a double quote inside it opens
// no value. Returns kOk, or kInvalidFormat: the first line lacks the
// description comment (an empty file too), a port, port-register, range,
// register or bit-field line comes without the device, port or register it
// belongs to, a count goes beyond the reader's limits, a line holds a
// control character (below 0x20, tab aside), a line is longer than the line
// reader takes, or the file is cut short: it ends inside a device (a
// "<Device" tag not closed by its own "/>" nor by a later "</Device>") or its
// last line stops inside a quoted value, a tag or a comment (each ends with
// its line). On kInvalidFormat `devices` holds what was read so far.
FileResult ReadDeviceXML(std::istream& in, std::vector<std::shared_ptr<Device>>& devices);

// Reads the file `file` and, only when it was read whole, appends its
// devices to module1.Devices. Returns kOk; kFileNotFound when `file` is
// empty or no plain file; kInvalidFormat (above; no message); or a positive
// error code when the file cannot be opened or read, after the message
// "File Access Error : " and the code unless `quiet`. On every failure the
// library stays as it was.
FileResult LoadDeviceXML(Module1Module& module1, const std::filesystem::path& file, bool quiet,
                         DeviceLibraryPrompts& prompts);

}  // namespace corvalis
