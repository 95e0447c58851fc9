// Safe replacement of a file by new content, shared by every writer: the
// content goes to a temporary file in the target's folder that is renamed
// over the target once complete, so a failure never leaves a part-written
// file in place of the old one. A link is written through (the file it names
// is replaced, the link stays); an existing target that is not a plain file
// (a folder, a device, a pipe), or that cannot be opened for writing
// (read-only or locked), is left as it is. The new file keeps the
// permissions of the one it replaces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "core/fileio/file_result.h"

namespace corvalis {

// A replacement in two steps, for writers that make sure of the target before
// they produce the content.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~ReplacingFile();

  // Creates the temporary file beside `target`. Returns kOk, or
  // kNotCreated (no file given, an existing target that is not a
  // plain writable file, or a missing or read-only folder; nothing written).
  FileResult Create(const std::filesystem::path& target);
  // After a Create that did not succeed: the system error of the creation
  // (EISDIR for a target that is a folder, EINVAL for another kind of file
  // that is not plain; kInputOutputError where no number was given).
  FileResult CreateError() const { return createError_; }
  // Writes `text` to the temporary file, for content made piece by piece.
  // Returns kOk or the system error; after a failure Commit fails too and the
  // target stays as it was.
  FileResult Write(std::string_view text);
  // Writes `text`, closes the temporary file and renames it over the target.
  // Returns kOk or the system error of the step that failed
  // (kInputOutputError where there is none; also when Create did not succeed).
  FileResult Commit(std::string_view text);

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
  FileResult failed_ = FileResult::kOk;  // the first failed Write
  FileResult createError_ = FileResult::kOk;

  FileResult NotCreated(int errorNumber);
};

// Replaces `target` by `bytes` (Create, then Commit). Returns kOk,
// kNotCreated, or a system error.
FileResult ReplaceFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace corvalis
