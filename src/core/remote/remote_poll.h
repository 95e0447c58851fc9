// The file hand-shake of the remote-command interface, in the work folder's
// tmp: a client writes one command line into "__CV_cmd.txt"; one tick of the
// poll marks the program busy ("__CV_busy.txt" holding "BUSY"), takes the
// line and deletes the command file, carries the command out, writes its
// result in decimal to "__CV_status.txt" and deletes the busy file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/remote/remote_commands.h"

namespace corvalis {

struct RemoteState;

inline constexpr const char* kRemoteCommandFileName = "__CV_cmd.txt";
inline constexpr const char* kRemoteBusyFileName = "__CV_busy.txt";
inline constexpr const char* kRemoteStatusFileName = "__CV_status.txt";

// Longest command line that is taken, in bytes without its line end.
inline constexpr size_t kMaxRemoteCommandLine = 32768;

// Points w.CmdFolderItem, w.BusyFolderItem and w.StatusFolderItem at the
// three files in the work folder's tmp below `home`.
void PointRemoteFiles(RemoteState& w, const std::filesystem::path& home);

enum class CommandFileState {
  kNone,      // no command file to take (missing, or not a plain file of this user)
  kLine,      // the first line was read
  kTooLong,   // the first line is longer than kMaxRemoteCommandLine
  kUnreadable,  // the file could not be read
};

struct CommandFileLine {
  CommandFileState state = CommandFileState::kNone;
  std::string line;
};

// Reads the first line of the command file: up to the first CR or LF, or
// the end of the file. Only a plain file (not a link, a folder or a pipe)
// owned by the user the program runs as is read, and no more than
// kMaxRemoteCommandLine + 1 bytes of it.
CommandFileLine ReadCommandFile(const std::filesystem::path& file);

// The status file's content: the result in decimal, then CR LF.
std::string RemoteStatusText(int64_t result);

// One tick of the poll (Window1.DllComTimer_Action). Does nothing while a
// command runs or when there is no command file. Otherwise: busy file,
// line taken, command file deleted, ExecRemoteCommand, status file, busy
// file deleted; the busy file goes and a status is written however the
// command ends. Returns true when a command file was taken.
bool PollRemoteCommand(Session& s, RemoteWindowOperations& window, const RemoteSettings& settings);

}  // namespace corvalis
