// The register configuration import: the preference file "RegPref.txt" of
// the work folder's "libs" (keywords of register accesses, slave aliases, a
// loop count and rows of its own), then the user's register configuration
// file (CSV lines and keyword lines). Both are read into a staging list of
// rows; the caller's list receives the rows only when the whole import
// succeeded, so a failure adds no row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/files/register_config_rows.h"

namespace corvalis {

// Most rows that one import may stage (preference rows, the rows of the
// user's file and the loop row together); a file that would give more is
// refused as invalid.
inline constexpr size_t kMaxRegisterImportRows = 500000;
// Most slave aliases ("[SLAVE]" and "[ENUM]" entries) that one preference file
// may define; every keyword line of the user's file is searched for each.
inline constexpr size_t kMaxRegisterAliases = 10000;

// What the preference file sets up for the reading of the user's file. Each
// import starts from these initial values.
struct RegisterImportState {
  // (name, address) pairs in file order.
  std::vector<std::pair<std::string, std::string>> aliases;
  std::string writeKeyword;
  std::string readKeyword;
  // The Reg Data of the LOOP row that closes the import: empty for no loop
  // row, "-1" for endless, else the count as the line wrote it.
  std::string loopCount;
};

// Where a reader stopped: its result and the 1-based number of the line at
// fault (0 when no line is to blame, as for a file that cannot be opened).
struct RegisterReadResult {
  FileResult code = FileResult::kOk;
  int64_t line = 0;
};

// The result of a whole import and the file it concerns (the preference file
// or the user's file; empty when no file was given).
struct RegisterImportResult {
  FileResult code = FileResult::kOk;
  std::filesystem::path file;
  int64_t line = 0;
};

// Reads preference lines from `in`: fills `state` and appends the "BOOT",
// "ENUM" and stream rows to `staged`. Fails with kInvalidFormat for a stream
// line of fewer than two fields, a line holding a control character (below
// 0x20, tab aside), a line beyond the line reader's length, a
// row beyond kMaxRegisterImportRows or an alias beyond kMaxRegisterAliases; with a system error when the
// stream cannot be read.
RegisterReadResult ReadRegisterPreferences(std::istream& in, RegisterImportState& state,
                                           RegisterConfigRows& staged);

// Reads the lines of a register configuration from `in` with the keywords
// and aliases of `state`, appending one row per CSV line and up to two rows
// per keyword line to `staged`. Fails with kInvalidFormat for a CSV line of
// fewer than three fields (an empty line is one), a line holding a control
// character (below 0x20, tab aside), a line beyond the line
// reader's length or a row beyond kMaxRegisterImportRows; with a system error
// when the stream cannot be read. The loop row is not added here.
RegisterReadResult ReadRegisterConfiguration(std::istream& in, const RegisterImportState& state,
                                             RegisterConfigRows& staged);

// The loop row that closes an import, when `state` asks for one.
void AppendLoopRow(const RegisterImportState& state, RegisterConfigRows& staged);

// The preference file of the work folder under `home`:
// "<home>/Qor/DododOzer/libs/RegPref.txt", looked for there only.
std::filesystem::path RegisterPreferenceFile(const std::filesystem::path& home);

// The whole import of `file` with the preference file of the work folder
// under `home`. kFileNotFound when `file` is empty or names no file (the
// preference file is then not read); on success the staged rows are
// appended to `rows`, otherwise `rows` is left as it was.
RegisterImportResult ImportRegisterConfiguration(const std::filesystem::path& home,
                                                 const std::filesystem::path& file, RegisterConfigRows& rows);

// The report of a failed import for a message box: "File not found";
// "Invalid File Format" with the file's name and the line; or the file access
// error with the file's name. Empty for success.
std::string RegisterImportMessage(const RegisterImportResult& result);

}  // namespace corvalis
