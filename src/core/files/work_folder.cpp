#include "core/files/work_folder.h"

#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>

#include <cerrno>
#endif

namespace corvalis {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder, ec);
}

// Creates one folder with owner-only access unless it exists already.
// Returns 0 or a non-zero error number.
int64_t MakeOwnerOnlyFolder(const fs::path& folder) {
  if (IsFolder(folder)) return 0;
#ifdef _WIN32
  std::error_code ec;
  fs::create_directory(folder, ec);
  if (ec) return ec.value() != 0 ? ec.value() : 1;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
#else
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const int error = errno;
    if (error == EEXIST && IsFolder(folder)) return 0;  // made by someone else meanwhile
    return error != 0 ? error : 1;
  }
  // mkdir's mode passes through the umask, which may only clear bits: the
  // folder is at most 0700.
#endif
  return IsFolder(folder) ? 0 : 1;
}

}  // namespace

fs::path WorkFolder(const fs::path& home) {
  return home / "Qor" / "DododOzer";
}

int64_t EnsureWorkFolder(const fs::path& home) {
  const fs::path qor = home / "Qor";
  const fs::path work = WorkFolder(home);
  for (const fs::path& folder : {qor, work, work / "tmp", work / "project", work / "libs"}) {
    if (const int64_t code = MakeOwnerOnlyFolder(folder); code != 0) return code;
  }
  return 0;
}

fs::path WorkFolderFile(const fs::path& home, const std::string& subfolder, const std::string& name) {
  const fs::path qor = home / "Qor";
  if (!IsFolder(qor)) return fs::path(name);
  const fs::path work = qor / "DododOzer";
  if (!IsFolder(work)) return fs::path(name);
  const fs::path sub = work / subfolder;
  if (!IsFolder(sub)) return fs::path(name);
  return sub / name;
}

fs::path HandOverFolder(const fs::path& home) {
  return WorkFolder(home) / "tmp";
}

fs::path HandOverFile(const fs::path& home, const std::string& name) {
  return HandOverFolder(home) / name;
}

}  // namespace corvalis
