// The comma-separated exports of the command lists: the full export (one
// line per captured frame) and the filtered export (one line per row of the
// filtered list), and the dotted time text both write.
//
// The file: line 1 names the capture file, line 2 the fields, then one line
// of ten fields joined by bare commas per frame or row (the tenth keeps the
// ", " of the parameter text). Lines end in CR LF; UTF-8 without a byte-order
// mark. The file is written beside the target and renamed over it once
// complete, so a failure leaves an existing file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "core/capture/capture_export_code.h"
#include "core/capture/command_list_source.h"
#include "core/fileio/file_result.h"

namespace corvalis {

inline constexpr const char* kCommandListExportLine1 = "// Filtered Command list of the capture ";
inline constexpr const char* kCommandListExportLine2 =
    "// Frame ID, Time (ns), GPI, Err, SSP, PREQ, NAK, ACK, CMD, Parameters";
// The message of a failed export (its spelling and its two blanks are the program's).
inline constexpr const char* kCommandListExportFailure =
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.";
inline constexpr const char* kFullListFileName = "FullCommandList.csv";
inline constexpr const char* kFilteredListFileName = "FilteredCommandList.csv";
inline constexpr const char* kCommandListFileType = "Command List";

// A time in ns as seconds and three groups of three digits: 1,234,567 gives
// "0.001.234.567".
std::string GetTimeStamp(uint64_t t);

// The text with its first "(" removed and then the first ")" of the result.
std::string WithoutParentheses(const std::string& text);

// The data line of frame `frame` without its line end: the full export's
// ("E", "???") or the filtered list row's ("Err", "RSVD"). Empty when the
// view cannot read the frame, or the capture file no longer holds its record.
enum class ExportKind { kFull, kFiltered };
std::string CommandListExportLine(const CaptureView& view, uint64_t frame, ExportKind kind);

// Writes every frame the view can read (the capture's file in line 1).
// kNoFileGiven: `file` empty, nothing created. kNotCreated: no capture, a
// target that cannot be written, or stopped: nothing written and the target
// unchanged. A system error: a failed write, the target unchanged.
// kInvalidFormat with `*fileShortened` set: the capture file no longer holds
// the record of a frame to write (it has been shortened since the load), the
// target unchanged.
FileResult FileSaveFullList(const std::filesystem::path& file, const CaptureView& view,
                            const JobControl& control = {}, bool* fileShortened = nullptr);
// Writes the rows of the filtered list, which shows the frames `rows` in
// order. Results as above; kInvalidFormat: a row names a frame the view
// cannot read, or (with `*fileShortened` set) a frame whose record the
// capture file no longer holds (the target unchanged).
FileResult FileSaveFilteredList(const std::filesystem::path& file, const CaptureView& view,
                                std::span<const uint32_t> rows, const JobControl& control = {},
                                bool* fileShortened = nullptr);


}  // namespace corvalis
