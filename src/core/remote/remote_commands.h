// The command set of the remote-command interface: one command line carried
// out on the program state through the same operations as the menus, without
// their file dialogs and questions, giving an Integer result for the status
// file. The window takes part through RemoteWindowOperations: its operations
// that replace what the windows show, showing what a command changed and
// telling whether a finalization run is going.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/fileio/file_result.h"
#include "core/generation/finalization.h"
#include "core/tools/update_info.h"

namespace corvalis {

struct Session;

// The command codes.
enum class RemoteCommand : int64_t {
  kVersion = 3,                 // report the version
  kLoadEventList = 4,           // a0: event-list file
  kSaveEventList = 5,           // a0: event-list file, empty for the current file
  kAppendEventList = 6,         // a0: event-list file
  kImportRegisters = 7,         // a0: register-configuration file, a1: default device address
  kGenerateScript = 8,          // a0: XML script file
  kNewEventList = 9,            //
  kSendScript = 10,             //
  kLoadAutomator = 11,          // a0: automator definition file
  kSetPingInsertion = 12,       // a0: 1 on; a1: interval text; a2: SSP insertion value
  kLoadStreamLibrary = 13,      // a0: stream-library file
  kSetSupportFiles = 14,        // a0..a3: user message file, I2C script, user DLL, user register file
};

// The command that a code value selects: only an exact match of a code.
std::optional<RemoteCommand> RemoteCommandOf(double code);

// Results of the interface's own, outside every range that the commands'
// operations give (those lie between -81 and 7: a file result, or an XML
// result plus 16 times a BRA status).
// A finalization run is going and the command would replace or build again what it reads (codes 4,
// 6, 7, 8, 9, 10 and 13); nothing was started.
inline constexpr int64_t kRemoteBusy = -1000;
inline constexpr int64_t kRemoteNotAvailable = -1001;  // the command's operation is not part of this build
inline constexpr int64_t kRemoteFailed = -1002;        // the command ended by an unexpected failure
inline constexpr int64_t kRemoteRejected = -1003;      // the command file was not taken (too long a line)
// An argument out of range, or a file argument holding a NUL byte (refused before any file is read
// or written); the command stopped there.
inline constexpr int64_t kRemoteBadArgument = -1004;

// BRA statuses of a generating command (codes 8 and 10); the lowest status
// of all BRA rows counts.
// The row's stream is not in the library or cannot carry the blocks, or a
// channel after its first has a BRA feed.
inline constexpr int64_t kBraStreamNotFound = -1;
inline constexpr int64_t kBraInvalidPackets = -2;  // the packet file cannot be read or cut into blocks
inline constexpr int64_t kBraPacketsMissing = -4;  // the packet file does not exist
inline constexpr int64_t kBraImageNotWritten = -5;  // the bit image cannot be written

// What a command changed beside the operations of RemoteWindowOperations, for the window to show.
enum class RemoteRefresh {
  kTitle,          // the current event-list file changed
  kPingInsertion,  // iInsertPing and strPingFrame: the ping field and its check box
  kSupportFiles,   // the four support files and the message tables reloaded from them
};

// The main window's part in the commands. The commands that replace what the windows show (codes
// 4, 6, 8, 9, 10, 11 and 13) call the window's own operations, the ones its menus, buttons and
// drops call: each does the work and everything after it, and every open window that shows what it
// replaced follows. A command calls them without the questions and file dialogs that the menus put
// first: edits that they would ask about are discarded.
class RemoteWindowOperations {
 public:
  virtual ~RemoteWindowOperations() = default;

  // Codes 4 and 6: loads an event-list file (append 0 replaces the event list, 1 adds to it) and
  // shows it; the result of the event-list reader.
  virtual FileResult LoadEventList(const std::filesystem::path& file, int64_t append) = 0;
  // Code 9: a blank event list.
  virtual void NewEventList() = 0;
  // Codes 8 and 10: the build of FINALIZE (viewing) or SEND TO TG (sending), run at once on the
  // program state without the progress window; `post` receives the steps of the run. The
  // generation-target setting stays as it was.
  virtual FinalizeOutcome BuildScript(bool sending, const ProgressPost& post) = 0;
  // Code 11: loads an automator definition file; the loader's result.
  virtual FileResult LoadAutomator(const std::filesystem::path& file) = 0;
  // Code 13: loads a stream-library file into the four sets and shows them in the stream library
  // editor; the result of the stream-library reader.
  virtual FileResult LoadStreamLibrary(const std::filesystem::path& file) = 0;

  // Shows what a command changed (controls only; the state is already set).
  virtual void Refresh(RemoteRefresh what) = 0;
  // A message box; while a command runs only the stream-library reader's
  // "File Access Error : " and an XML script that could not be built ("The
  // XML script cannot be generated: " and why) reach it.
  virtual void ShowMessage(const std::string& text) = 0;
  // True while a finalization run started by the user is going.
  virtual bool FinalizationRunning() = 0;
  // Imports a register configuration and turns it into events appended to
  // the event list, with `defaultAddress` for rows that name no slave.
  // Returns the import's result; kRemoteNotAvailable where the import is
  // not part of the program.
  virtual int64_t ImportRegisterConfiguration(const std::filesystem::path& file, int64_t defaultAddress) {
    (void)file;
    (void)defaultAddress;
    return kRemoteNotAvailable;
  }
};

// What the commands need to know of their surroundings.
struct RemoteSettings {
  // Home folder of the work folder "<home>/Qor/DododOzer".
  std::filesystem::path home;
  // The version that code 3 reports.
  VersionNumbers version = ProgramVersion();

  static VersionNumbers ProgramVersion();
};

// Carries out one command line (Window1.ExecRemoteCommand).
// flgRemoteCommandRunning is 1 while the command runs and 0 again however it
// ends; a failure inside the command gives kRemoteFailed. A code that selects
// no command gives 0.
int64_t ExecRemoteCommand(Session& s, RemoteWindowOperations& window, const RemoteSettings& settings,
                          const std::string& line);

// MajorVersion x 65536 + MinorVersion x 256 + BugVersion.
int64_t RemoteVersionNumber(const VersionNumbers& version);

}  // namespace corvalis
