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

namespace corvalis {

// The temporary file could not be created: no file given, an existing target
// that is not a plain writable file, or a missing or read-only folder.
// Nothing was written.
inline constexpr int64_t kReplaceNotCreated = -5;

// The system's input/output error number: the code of a failed write that
// came with no error number of its own.
inline constexpr int64_t kInputOutputError = 5;

// A replacement in two steps, for writers that make sure of the target before
// they produce the content.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~ReplacingFile();

  // Creates the temporary file beside `target`. Returns 0, or
  // kReplaceNotCreated.
  int64_t Create(const std::filesystem::path& target);
  // Writes `text`, closes the temporary file and renames it over the target.
  // Returns 0 or the positive error number of the step that failed
  // (kInputOutputError where there is none; also when Create did not succeed).
  int64_t Commit(std::string_view text);

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

// Replaces `target` by `bytes` (Create, then Commit). Returns 0,
// kReplaceNotCreated, or a positive error number.
int64_t ReplaceFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace corvalis
