/*
 * Builds the new content of a file beside the old one and swaps it in with a rename. Create
 * resolves the target and opens a randomly named temporary file, Write adds pieces, Commit
 * flushes, closes and renames, and the destructor deletes what was not committed. The steps share
 * the open handle, the first write failure and the resolved target, so they work only in that
 * order. ReplaceFile runs the sequence for content that is already complete.
 */
#include "core/fileio/file_replace.h"

#include <cerrno>
#include <random>
#include <system_error>

#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

// Must run before another library call can overwrite errno. Callers clear errno first, so a
// failure that sets no number gives kInputOutputError instead of a stale error.
FileResult LastSystemError() {
  return SystemError(errno);
}

}  // namespace

// The file is closed before it is removed because some platforms refuse to delete an open file.
ReplacingFile::~ReplacingFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_ && !temp_.empty()) {
    std::error_code ec;
    fs::remove(temp_, ec);
  }
}

FileResult ReplacingFile::Create(const fs::path& target) {
  createError_ = FileResult::kInputOutputError;
  if (target.empty()) return FileResult::kNotCreated;
  target_ = target;
  std::error_code ec;
  // A link is written through: the file it names is replaced, not the link.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    // A link whose file is missing fails here, so it is reported as not created instead of being
    // replaced.
    target_ = fs::canonical(target, ec);
    if (ec) return NotCreated(ec.value());
  }
  const fs::file_status status = fs::status(target_, ec);
  if (fs::exists(status)) {
    // Only a plain file is replaced (a folder, a device or a pipe is not).
    if (!fs::is_regular_file(status)) return NotCreated(fs::is_directory(status) ? EISDIR : EINVAL);
    // A read-only or locked target stays as it is, as if it were written in place.
    errno = 0;
    // Append mode tests write access without emptying the old file, which must survive until the
    // rename.
    std::FILE* probe = std::fopen(target_.string().c_str(), "ab");
    if (probe == nullptr) return NotCreated(errno);
    std::fclose(probe);
  }
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  std::random_device seed;
  std::mt19937_64 random(seed());
  int error = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path candidate = folder / ("." + target_.filename().string() +
                                         Fmt(".%016llx.tmp", static_cast<unsigned long long>(random())));
    // "x": fails rather than open a file that exists.
    errno = 0;
    file_ = std::fopen(candidate.string().c_str(), "wbx");
    if (file_ != nullptr) {
      temp_ = candidate;
      createError_ = FileResult::kOk;
      return FileResult::kOk;
    }
    error = errno;
    // Only a name collision is worth another random name; a different error would just repeat.
    if (error != EEXIST) break;
  }
  return NotCreated(error);
}

FileResult ReplacingFile::NotCreated(int errorNumber) {
  createError_ = SystemError(errorNumber);
  return FileResult::kNotCreated;
}

FileResult ReplacingFile::Write(std::string_view text) {
  if (file_ == nullptr) return FileResult::kInputOutputError;
  if (failed_ != FileResult::kOk) return failed_;
  errno = 0;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = LastSystemError();
  return failed_;
}

// The file is closed even after a failed Write, so the handle is gone on every path and a second
// Commit returns kInputOutputError.
FileResult ReplacingFile::Commit(std::string_view text) {
  if (file_ == nullptr) return FileResult::kInputOutputError;
  errno = 0;
  FileResult code = failed_;
  if (code == FileResult::kOk && !text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    code = LastSystemError();
  }
  if (code == FileResult::kOk && std::fflush(file_) != 0) code = LastSystemError();
  errno = 0;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (code == FileResult::kOk && closed != 0) code = LastSystemError();
  if (code != FileResult::kOk) return code;

  std::error_code ec;
  const fs::file_status old = fs::status(target_, ec);
  // Permissions are set before the rename, so the new file does not appear under the target's name
  // with other ones. A failure here is dropped and does not stop the replacement.
  if (!ec && fs::exists(old)) fs::permissions(temp_, old.permissions(), ec);
  ec.clear();
  fs::rename(temp_, target_, ec);
  if (ec) return SystemError(ec.value());
  committed_ = true;
  return FileResult::kOk;
}

FileResult ReplaceFile(const fs::path& target, std::string_view bytes) {
  ReplacingFile file;
  if (const FileResult code = file.Create(target); code != FileResult::kOk) return code;
  return file.Commit(bytes);
}

}  // namespace corvalis
