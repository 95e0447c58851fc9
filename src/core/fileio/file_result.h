// Results of the file readers and writers, and their one conversion to the
// numbers that files, remote commands and messages use.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace corvalis {

// A negative value names a failure of the program's own; a positive value is
// the system error number of the file operation that failed (any positive
// number may stand here, not only the one named below).
enum class FileResult : int64_t {
  kOk = 0,
  kRevisionNotSupported = -1,  // the file's revision is not one this program reads
  kInvalidFormat = -2,         // the file does not hold what its format calls for
  kNoFileGiven = -3,           // no file given (stream-library writer)
  kFileNotFound = -4,          // no file given (event-list writer, CSV export) or no such file (readers)
  kNotCreated = -5,            // the output could not be created: nothing was written
  kInternalError = -6,         // a fault of the program itself, not of the file
  kInputOutputError = 5,       // a failed write that came with no system error number of its own
};

// The number of a result, as files, remote commands and messages show it.
constexpr int64_t ResultCode(FileResult result) {
  return static_cast<int64_t>(result);
}

// The result of a failed file operation with the system error number
// `errorNumber`; kInputOutputError when there is none (0 or below).
constexpr FileResult SystemError(int64_t errorNumber) {
  return errorNumber > 0 ? static_cast<FileResult>(errorNumber) : FileResult::kInputOutputError;
}

// True for a system error number.
constexpr bool IsSystemError(FileResult result) {
  return ResultCode(result) > 0;
}

// The message text of a failure after the output or input was opened:
// "File Access Error : " and the code in decimal.
inline std::string FileAccessErrorText(FileResult result) {
  return "File Access Error : " + std::to_string(ResultCode(result));
}

// Shows the number (test output and logs).
inline std::ostream& operator<<(std::ostream& out, FileResult result) {
  return out << ResultCode(result);
}

}  // namespace corvalis
