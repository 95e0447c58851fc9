// Shared helpers of the core tests: the shared state as the program opens
// it, whole-file contents, the fixtures of tests/data, joined lines, a
// scratch folder, a folder that refuses new files and a change of the
// working folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/files/support_text_file.h"
#include "core/model/device.h"
#include "core/model/session.h"
#include "core/model/startup_state.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace corvalis::test_support {

// The device library as text, one line per device, port, register and bit
// field, for tests that compare the library before and after an operation.
inline void DumpDevices(std::ostream& o, const Module1Module& module1) {
  for (const auto& d : module1.Devices) {
    o << " device [" << d->Name << "] [" << d->Logo << "] " << int(d->SCP_DevID_0) << ' '
      << int(d->SCP_DevID_1) << ' ' << int(d->SCP_DevID_2) << ' ' << int(d->SCP_DevID_3) << ' '
      << int(d->SCP_DevID_4) << ' ' << int(d->SCP_DevID_5) << '\n';
    for (const auto& p : d->Ports) o << "  port [" << p->Name << "] [" << p->Logo << "] " << p->ID << '\n';
    for (const auto& r : d->Registers) {
      o << "  register [" << r->Name << "] " << r->Address << " [" << r->RW << "]\n";
      for (size_t k = 0; k < r->BitFieldName.size(); ++k) {
        o << "   field [" << r->BitFieldName[k] << "] " << int(r->BitFieldStartBit[k]) << ' '
          << int(r->BitFieldStopBit[k]) << '\n';
      }
    }
  }
}

// A new program state as the program opens it: the four empty
// stream-library sets, the template events and the colour table built.
inline Session OpenedSession() {
  Session s;
  InitSharedState(s, ".");
  return s;
}

// A test with a program state of its own, as the program opens it. Its
// parts go by the names that the program's code uses for them.
class SharedStateTest : public ::testing::Test {
 protected:
  Session s = OpenedSession();
  MessagesModule& Messages = s.Messages;
  Module1Module& Module1 = s.Module1;
  Window1State& Window1 = s.Window1;
};

inline std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fixture file below tests/data.
inline std::filesystem::path TestData(const std::string& relative) {
  return std::filesystem::path(CORVALIS_TEST_DATA) / relative;
}

// Joins lines, each followed by `end`.
inline std::string JoinLines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Joins lines, each ended by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  return JoinLines(lines, "\r\n");
}

// Joins lines, each followed by the platform's line end, as the writers of
// the work folder's files give them.
inline std::string PlatformLines(const std::vector<std::string>& lines) {
  return JoinLines(lines, kPlatformLineEnd);
}

// A fresh folder under the system's temporary folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("corvalis_test_" + std::to_string(seed()) + "_" + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Names of the entries of the folder itself.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // Names of everything below the folder, relative to it, sorted.
  std::vector<std::string> Tree() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      names.push_back(std::filesystem::relative(entry.path(), path_).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// Makes a folder refuse new files and renames for its lifetime: read-only for
// an ordinary user, immutable for the superuser. Supported() is false where
// neither works (the test then skips).
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::filesystem::path& folder) : folder_(folder) {
#ifdef __linux__
    if (geteuid() != 0) {
      supported_ = chmod(folder.c_str(), 0555) == 0;
      chmod_ = supported_;
      return;
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      supported_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
#endif
  }
  ~UnwritableFolder() {
#ifdef __linux__
    if (!supported_) return;
    if (chmod_) {
      chmod(folder_.c_str(), 0755);
      return;
    }
    const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
#endif
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  bool Supported() const {
    return supported_;
  }

 private:
  std::filesystem::path folder_;
  bool supported_ = false;
  bool chmod_ = false;
};

#ifdef __linux__
// Limits the size of files this process writes for its lifetime; writes
// beyond the limit fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    supported_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
    if (!supported_) return;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    supported_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Supported() const { return supported_; }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool supported_ = false;
};
#endif

// Makes `folder` the working folder for its lifetime.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace corvalis::test_support
