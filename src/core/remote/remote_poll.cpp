#include "core/remote/remote_poll.h"

#include <cerrno>
#include <system_error>

#include "core/fileio/file_replace.h"
#include "core/files/work_folder.h"
#include "core/model/session.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvalis {

namespace fs = std::filesystem;

void PointRemoteFiles(RemoteState& w, const fs::path& home) {
  w.CmdFolderItem = HandOverFile(home, kRemoteCommandFileName);
  w.BusyFolderItem = HandOverFile(home, kRemoteBusyFileName);
  w.StatusFolderItem = HandOverFile(home, kRemoteStatusFileName);
}

namespace {

// The first line of `bytes`, read up to `limit` + 1 bytes from a file whose
// end was reached when `atEnd`.
CommandFileLine FirstLine(const std::string& bytes, bool atEnd) {
  CommandFileLine read;
  const size_t end = bytes.find_first_of("\r\n");
  if (end == std::string::npos && (!atEnd || bytes.size() > kMaxRemoteCommandLine)) {
    read.state = CommandFileState::kTooLong;
    return read;
  }
  read.line = bytes.substr(0, end);
  if (read.line.size() > kMaxRemoteCommandLine) {
    read.state = CommandFileState::kTooLong;
    read.line.clear();
    return read;
  }
  read.state = CommandFileState::kLine;
  return read;
}

}  // namespace

CommandFileLine ReadCommandFile(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(status)) return {};
  const size_t want = kMaxRemoteCommandLine + 1;
  std::string bytes(want, '\0');
  size_t got = 0;
  bool atEnd = false;
#ifdef _WIN32
  std::ifstream in(file, std::ios::binary);
  if (!in) return {CommandFileState::kUnreadable, {}};
  in.read(bytes.data(), static_cast<std::streamsize>(want));
  got = static_cast<size_t>(in.gcount());
  atEnd = in.eof();
  if (in.bad()) return {CommandFileState::kUnreadable, {}};
#else
  // Opened without following a link and without waiting on a pipe; what was
  // opened is checked again, so a file swapped in meanwhile is not read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return {};
  }
  while (got < want) {
    const ssize_t n = ::read(fd, bytes.data() + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return {CommandFileState::kUnreadable, {}};
    }
    if (n == 0) {
      atEnd = true;
      break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
#endif
  bytes.resize(got);
  return FirstLine(bytes, atEnd);
}

std::string RemoteStatusText(int64_t result) {
  return std::to_string(result) + "\r\n";
}

bool PollRemoteCommand(Session& s, RemoteWindowOperations& window, const RemoteSettings& settings) {
  Window1State& w = s.Window1;
  PointRemoteFiles(w, settings.home);
  // A tick that comes while a command runs (a message box of the command
  // is open) leaves the next command waiting.
  if (w.flgRemoteCommandRunning != 0) return false;
  const fs::path command = w.CmdFolderItem;
  const fs::path busy = w.BusyFolderItem;
  const fs::path status = w.StatusFolderItem;

  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(command, ec))) return false;
  const CommandFileLine read = ReadCommandFile(command);
  if (read.state == CommandFileState::kNone) return false;

  if (ReplaceFile(busy, "BUSY\r\n") != FileResult::kOk) return false;
  // From here on the busy file goes however the tick ends.
  struct BusyFile {
    const fs::path& file;
    ~BusyFile() {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  } busyGuard{busy};

  int64_t result = 0;
  if (!fs::remove(command, ec) || ec) {
    // A command file that stays would run again on every tick.
    result = kRemoteRejected;
  } else if (read.state != CommandFileState::kLine) {
    result = kRemoteRejected;
  } else {
    try {
      result = ExecRemoteCommand(s, window, settings, read.line);
    } catch (...) {
      result = kRemoteFailed;
    }
  }
  ReplaceFile(status, RemoteStatusText(result));
  return true;
}

}  // namespace corvalis
