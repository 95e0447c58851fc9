// Reading and writing of the small text files of the work folder (the
// configuration file, the recent-files list, the automator definitions and
// the message files): whole-file reading with a size limit, lines split at
// CR LF, CR or LF, and writing through a temporary file that replaces the
// target only once it is complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/fileio/file_replace.h"
#include "core/fileio/line_reader.h"

namespace corvalis {

// Line end of the platform, used by the writers of these files.
#ifdef _WIN32
inline constexpr const char* kPlatformLineEnd = "\r\n";
#else
inline constexpr const char* kPlatformLineEnd = "\n";
#endif

// Largest file that the readers accept; anything larger reads as unreadable.
inline constexpr uintmax_t kMaxSupportFileBytes = 1024 * 1024;

// The message after a save that would have written more than
// kMaxSupportFileBytes; the file's name follows on the next line.
inline constexpr const char* kSupportFileTooLargeText =
    "The file was not saved, since it would hold more than the 1,048,576 bytes that the program reads back; "
    "the old file was left as it was:";

enum class SupportFileStatus {
  kRead,        // the whole file was read
  kNotFound,    // no file of that name
  kUnreadable,  // present but cannot be opened or read, or too large
};

// The lines of one text file. Next() hands them out in order; a line asked
// for at or past the end of the file is empty.
class SupportTextFile {
 public:
  // Reads the file. A UTF-8 byte-order mark before the first line is
  // skipped. An empty path counts as no file.
  explicit SupportTextFile(const std::filesystem::path& file);
  SupportTextFile(const SupportTextFile&) = delete;
  SupportTextFile& operator=(const SupportTextFile&) = delete;

  SupportFileStatus Status() const { return status_; }
  // True when no line remains.
  bool AtEnd() const { return !hasNext_; }
  // The next line without its line end; "" at or past the end.
  std::string Next();

 private:
  SupportFileStatus status_ = SupportFileStatus::kNotFound;
  std::istringstream text_;
  TextLineReader lines_{text_};
  // The line that Next hands out next, read ahead so that AtEnd knows.
  std::string next_;
  bool hasNext_ = false;
};

// Writes `lines`, each followed by kPlatformLineEnd, in place of `target`
// through ReplaceFile: a link is written through (the file it names is
// replaced, keeping its permissions); anything but a plain file, and a file
// that cannot be opened for writing (read-only or locked), is left as it is.
// Returns kOk, or kInputOutputError when any step fails (no temporary file
// is left); the target keeps its old content then. Lines that would make a
// file larger than the readers take (kMaxSupportFileBytes) are not written:
// kInvalidFormat, with the target as it was.

FileResult WriteSupportTextFile(const std::filesystem::path& target, const std::vector<std::string>& lines);

// `text` up to its first CR or LF: one value of a line-per-value file can
// never spill into the lines after it.
std::string SingleLine(const std::string& text);


}  // namespace corvalis
