/*
 * Loads a small text file whole, hands out its lines one at a time, and writes such files through
 * ReplaceFile. The constructor does the disk reading and fetches the first line into next_; Next
 * moves that line out and fetches the following one. Reader and writer share one size limit.
 */
#include "core/files/support_text_file.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

SupportTextFile::SupportTextFile(const fs::path& file) {
  if (file.empty()) return;
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (ec || !fs::exists(st)) return;  // kNotFound
  // From here on an early return means present but unusable, until kRead is set at the end.
  status_ = SupportFileStatus::kUnreadable;
  if (!fs::is_regular_file(st)) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  // Read at most one byte beyond the limit to tell a too-large file.
  std::string data(static_cast<size_t>(kMaxSupportFileBytes) + 1, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  // A file shorter than the buffer sets eof and fail, so only bad() is tested.
  if (in.bad()) return;
  const auto count = static_cast<size_t>(in.gcount());
  if (count > kMaxSupportFileBytes) return;
  data.resize(count);
  text_.str(std::move(data));
  hasNext_ = lines_.Next(next_);
  status_ = SupportFileStatus::kRead;
}

std::string SupportTextFile::Next() {
  if (!hasNext_) return {};
  std::string line = std::move(next_);
  hasNext_ = lines_.Next(next_);
  return line;
}

FileResult WriteSupportTextFile(const fs::path& target, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += kPlatformLineEnd;
  }
  // What the reader would refuse as too large is not written.
  if (text.size() > kMaxSupportFileBytes) return FileResult::kInvalidFormat;
  return ReplaceFile(target, text) == FileResult::kOk ? FileResult::kOk : FileResult::kInputOutputError;
}

std::string SingleLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace corvalis
