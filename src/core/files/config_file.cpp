/*
 * Converts the reload flag and four file paths to and from five lines whose position alone tells
 * them apart, with "-" holding the place of a missing path.
 */
#include "core/files/config_file.h"

#include <string>
#include <vector>

#include "core/files/support_text_file.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

fs::path PathOfLine(const std::string& line) {
  if (line == "-") return {};
  return fs::path(line);
}

// The second test catches a path that starts with a line break, which SingleLine cuts to nothing.
std::string LineOfPath(const fs::path& file) {
  if (file.empty()) return "-";
  const std::string text = SingleLine(file.string());
  return text.empty() ? "-" : text;
}

}  // namespace

FileResult ReadConfigFile(MessageTables& w, const fs::path& file) {
  SupportTextFile in(file);
  if (in.Status() == SupportFileStatus::kNotFound) return FileResult::kFileNotFound;
  if (in.Status() != SupportFileStatus::kRead) return FileResult::kInvalidFormat;
  const int64_t flag = LeadingInteger(in.Next());
  w.flgFileReload = flag;
  // The flag is stored whatever it is, but with 0 or 2 the paths keep their values. A line "1.9"
  // truncates to 1 and so does load them.
  if (flag == 1) {
    w.fileUserMsg = PathOfLine(in.Next());
    w.fileI2CScript = PathOfLine(in.Next());
    w.fileUserDLL = PathOfLine(in.Next());
    w.fileUserRegister = PathOfLine(in.Next());
  }
  return FileResult::kOk;
}

FileResult WriteConfigFile(const MessageTables& w, const fs::path& file) {
  const std::vector<std::string> lines = {std::to_string(w.flgFileReload), LineOfPath(w.fileUserMsg),
                                          LineOfPath(w.fileI2CScript), LineOfPath(w.fileUserDLL),
                                          LineOfPath(w.fileUserRegister)};
  return WriteSupportTextFile(file, lines);
}

}  // namespace corvalis
