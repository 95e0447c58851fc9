/*
 * Keeps the recent-files list in three parallel vectors, where one index describes one entry, and
 * mirrors it in a text file. An update reorders the vectors in memory, rewrites the file from them
 * and loads it again, so the lists end up as a later start would read them. The menu is built from
 * the names alone, and its items refer back to entries by index.
 */
#include "core/files/recent_files.h"

#include <algorithm>
#include <utility>

#include "core/files/support_text_file.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

FileResult GetOpenRecent(Module1Module& module1, const fs::path& listFile) {
  SupportTextFile in(listFile);
  // This test comes before the clearing so that an unreadable file costs no entries, whereas a
  // missing file empties the lists.
  if (in.Status() == SupportFileStatus::kUnreadable) return FileResult::kInvalidFormat;
  module1.OpenRecentFileName.clear();
  module1.OpenRecentFilePath.clear();
  module1.OpenRecentFileType.clear();
  if (in.Status() == SupportFileStatus::kNotFound) return FileResult::kFileNotFound;
  do {
    module1.OpenRecentFileName.push_back(in.Next());
    module1.OpenRecentFilePath.push_back(in.Next());
    module1.OpenRecentFileType.push_back(LeadingInteger(in.Next()));
  } while (!in.AtEnd());
  return FileResult::kOk;
}

FileResult SetOpenRecent(Module1Module& module1, const fs::path& listFile, const fs::path& file, int64_t type) {
  std::vector<std::string>& names = module1.OpenRecentFileName;
  std::vector<std::string>& paths = module1.OpenRecentFilePath;
  std::vector<int64_t>& types = module1.OpenRecentFileType;
  // The three lists have one length; a shorter one (state set by hand) is
  // padded so that every entry has all three parts.
  const size_t count = std::max({names.size(), paths.size(), types.size()});
  names.resize(count);
  paths.resize(count);
  types.resize(count, 0);

  // Cut to one line before the search, because entries read from the file hold the cut form and
  // would not match otherwise.
  const std::string name = SingleLine(file.filename().string());
  const std::string path = SingleLine(file.string());
  // The value count stands for no match.
  size_t found = count;
  for (size_t i = 0; i < count; ++i) {
    // Names and paths are compared exactly: on a case-sensitive file system
    // "a.lst" and "A.lst" are two files.
    if (names[i] == name && paths[i] == path && types[i] == type) {
      found = i;
      break;
    }
  }
  if (found < count) {
    // Copied out first, as the erase destroys the element.
    std::string storedName = names[found];
    std::string storedPath = paths[found];
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(found));
    paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(found));
    types.erase(types.begin() + static_cast<std::ptrdiff_t>(found));
    names.insert(names.begin(), std::move(storedName));
    paths.insert(paths.begin(), std::move(storedPath));
    types.insert(types.begin(), type);
  } else {
    if (count >= kMaxRecentFiles) {
      // With 21 entries, index 20 goes and the insertion brings the list back to 21; a list of 25
      // also loses index 20 and stays at 25.
      const auto last = static_cast<std::ptrdiff_t>(kMaxRecentFiles - 1);
      names.erase(names.begin() + last);
      paths.erase(paths.begin() + last);
      types.erase(types.begin() + last);
    }
    names.insert(names.begin(), name);
    paths.insert(paths.begin(), path);
    types.insert(types.begin(), type);
  }

  std::vector<std::string> lines;
  lines.reserve(names.size() * 3);
  for (size_t i = 0; i < names.size(); ++i) {
    // Cut again for entries that did not come through this call: one extra line would shift every
    // entry after it.
    lines.push_back(SingleLine(names[i]));
    lines.push_back(SingleLine(paths[i]));
    lines.push_back(std::to_string(types[i]));
  }
  if (const FileResult code = WriteSupportTextFile(listFile, lines); code != FileResult::kOk) return code;
  GetOpenRecent(module1, listFile);
  return FileResult::kOk;
}

std::vector<RecentMenuItem> RecentMenuItems(const Module1Module& module1) {
  std::vector<RecentMenuItem> items;
  const std::vector<std::string>& names = module1.OpenRecentFileName;
  for (size_t i = 0; i < names.size(); ++i) {
    // Skipped entries still use up their number: the names a, empty, b give "1. a" and "3. b",
    // with entries 0 and 2.
    if (names[i].empty()) continue;
    items.push_back({std::to_string(i + 1) + ". " + names[i], static_cast<int64_t>(i)});
  }
  items.push_back({"-", RecentMenuItem::kSeparator});
  items.push_back({"Clear All Items", RecentMenuItem::kClearAll});
  return items;
}

}  // namespace corvalis
