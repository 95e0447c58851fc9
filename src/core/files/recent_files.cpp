#include "core/files/recent_files.h"

#include <algorithm>
#include <utility>

#include "core/files/support_text_file.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

int64_t GetOpenRecent(const fs::path& listFile) {
  SupportTextFile in(listFile);
  if (in.Status() == SupportFileStatus::kUnreadable) return -2;
  Module1.OpenRecentFileName.clear();
  Module1.OpenRecentFilePath.clear();
  Module1.OpenRecentFileType.clear();
  if (in.Status() == SupportFileStatus::kNotFound) return -4;
  do {
    Module1.OpenRecentFileName.push_back(in.Next());
    Module1.OpenRecentFilePath.push_back(in.Next());
    Module1.OpenRecentFileType.push_back(TruncatedValue(in.Next()));
  } while (!in.AtEnd());
  return 0;
}

int64_t SetOpenRecent(const fs::path& listFile, const fs::path& file, int64_t type) {
  std::vector<std::string>& names = Module1.OpenRecentFileName;
  std::vector<std::string>& paths = Module1.OpenRecentFilePath;
  std::vector<int64_t>& types = Module1.OpenRecentFileType;
  // The three lists have one length; a shorter one (state set by hand) is
  // padded so that every entry has all three parts.
  const size_t count = std::max({names.size(), paths.size(), types.size()});
  names.resize(count);
  paths.resize(count);
  types.resize(count, 0);

  const std::string name = SingleLine(file.filename().string());
  const std::string path = SingleLine(file.string());
  size_t found = count;
  for (size_t i = 0; i < count; ++i) {
    if (Lower(names[i]) == Lower(name) && Lower(paths[i]) == Lower(path) && types[i] == type) {
      found = i;
      break;
    }
  }
  if (found < count) {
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
    lines.push_back(SingleLine(names[i]));
    lines.push_back(SingleLine(paths[i]));
    lines.push_back(std::to_string(types[i]));
  }
  if (const int64_t code = WriteSupportTextFile(listFile, lines); code != 0) return code;
  GetOpenRecent(listFile);
  return 0;
}

std::vector<RecentMenuItem> RecentMenuItems() {
  std::vector<RecentMenuItem> items;
  const std::vector<std::string>& names = Module1.OpenRecentFileName;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    items.push_back({std::to_string(i + 1) + ". " + names[i], static_cast<int64_t>(i)});
  }
  items.push_back({"-", RecentMenuItem::kSeparator});
  items.push_back({"Clear All Items", RecentMenuItem::kClearAll});
  return items;
}

}  // namespace corvalis
