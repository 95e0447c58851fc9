// The recent-files list: Module1.OpenRecentFileName, OpenRecentFilePath and
// OpenRecentFileType (index 0 the most recent) and its file
// "CV_OpenRecent.txt": three lines per entry (name, full native path, type
// as a decimal number), most recent first, nothing else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fileio/file_result.h"

namespace corvalis {

struct Module1Module;

// Type codes of the entries.
inline constexpr int64_t kRecentEventList = 0;
inline constexpr int64_t kRecentStreamLibrary = 1;
inline constexpr int64_t kRecentRegisterConfiguration = 2;

// Most entries that SetOpenRecent keeps; a list read from the file may hold
// more.
inline constexpr size_t kMaxRecentFiles = 21;

// Empties the three lists and reads them back from `listFile`, three lines
// per entry until the end of the file, testing for the end after each
// group: an empty file gives one entry with an empty name and path and type
// 0, and a blank line after the last entry one more such entry. The type
// line is read as a number truncated toward zero. Returns 0 when the file
// was read; -4 when there is no such file (the lists stay empty); -2 when it
// cannot be read (the lists keep what they held before the call).
FileResult GetOpenRecent(Module1Module& module1, const std::filesystem::path& listFile);

// Puts `file` (its name and native path) with `type` at the top of the list:
// an entry of equal name, path (both compared exactly, so "a.lst" and
// "A.lst" are two files) and type moves to the top; otherwise, on a list of
// kMaxRecentFiles entries or more, the kMaxRecentFiles-th entry (counted
// from 1) is dropped and the file is inserted first. Then rewrites
// `listFile` and reads it back. Returns kOk, or the write failure; the lists
// then hold the new order all the same. Line breaks in a name or path are
// cut at the first one, as the file would otherwise shift.
FileResult SetOpenRecent(Module1Module& module1, const std::filesystem::path& listFile,
                         const std::filesystem::path& file, int64_t type);

// One item of the "Open Recent" submenu.
struct RecentMenuItem {
  static constexpr int64_t kSeparator = -1;
  static constexpr int64_t kClearAll = -2;

  std::string caption;
  // The entry that the item reopens, or kSeparator / kClearAll.
  int64_t entry = kSeparator;
};

// The items of the "Open Recent" submenu after GetOpenRecent returned 0: for
// each entry with a non-empty name its number (index + 1), ". " and its
// name; then "-" and "Clear All Items". After any other result the submenu
// has no items.
std::vector<RecentMenuItem> RecentMenuItems(const Module1Module& module1);

}  // namespace corvalis
