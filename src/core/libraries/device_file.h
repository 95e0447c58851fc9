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

// The whole file of `device`, created on `date` (day-month-year in the
// second line), every line ended by CR LF. A line break inside a text is
// written as a blank. Throws FileWriteError (core/files/stream_set_block.h)
// when a port, range or register record is missing or a register's three
// bit-field arrays differ in length.
std::string DeviceFileText(const Device& device, const DateTime& date);

// Writes every device of module1.Devices, in library order, into `folder`
// as its own file, each through a temporary file renamed over a file of the
// same name; all files carry `date`. Returns:
// - kOk: every device written (also for an empty library);
// - kNotCreated: the first device's file could not be created; nothing was
//   written and no message shown (the caller reports it);
// - otherwise the code of the failure that ended the export (a later file
//   not created, a write that failed), after the message "File Access
//   Error : " and the code unless `quiet`. Files finished before stay; the
//   file that failed is left as it was before.
FileResult SaveDeviceXML(const Module1Module& module1, const std::filesystem::path& folder,
                         const DateTime& date, bool quiet, DeviceLibraryPrompts& prompts);

// ---- Reading ----------------------------------------------------------------

// Reads a whole device description file from `in` into `devices` (replaced;
// nothing else is touched). Returns kOk, or kInvalidFormat: the first line
// lacks the description comment (an empty file too), a port, port-register,
// range, register or bit-field line comes without the device, port or
// register it belongs to, a count goes beyond the reader's limits, a line
// holds a control character (below 0x20, tab aside), a line is longer
// than the line reader takes, or the file is cut short: it ends inside a
// device (a "<Device" line not closed by "/>" nor by a later "</Device>"
// line) or its last line stops inside a quoted value or inside a tag (a
// quoted value ends with its line). On kInvalidFormat `devices` holds
// what was read so far.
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
