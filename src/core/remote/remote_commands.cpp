#include "core/remote/remote_commands.h"

#include <any>
#include <exception>
#include <system_error>

#include "core/files/event_list_writer.h"
#include "core/fileio/file_result.h"
#include "core/files/message_files.h"
#include "core/files/recent_files.h"
#include "core/files/traffic_settings.h"
#include "core/files/work_folder.h"
#include "core/generation/finalization.h"
#include "core/generation/hand_over.h"
#include "core/generation/xml_writer.h"
#include "core/model/session.h"
#include "core/model/text.h"
#include "core/remote/remote_command_line.h"

#ifndef CORVALIS_VERSION
#define CORVALIS_VERSION "0.0.0"
#endif

namespace corvalis {

namespace fs = std::filesystem;

namespace {

// A file argument: the path it holds, or none for an empty argument.
fs::path FileArgument(const std::string& argument) {
  return argument.empty() ? fs::path() : fs::path(argument);
}

// How many arguments of a command, from a0 on, name files.
size_t FileArgumentCount(RemoteCommand code) {
  switch (code) {
    case RemoteCommand::kLoadEventList:
    case RemoteCommand::kSaveEventList:
    case RemoteCommand::kAppendEventList:
    case RemoteCommand::kImportRegisters:
    case RemoteCommand::kGenerateScript:
    case RemoteCommand::kLoadAutomator:
    case RemoteCommand::kLoadStreamLibrary:
      return 1;
    case RemoteCommand::kSetSupportFiles:
      return 4;
    case RemoteCommand::kVersion:
    case RemoteCommand::kNewEventList:
    case RemoteCommand::kSendScript:
    case RemoteCommand::kSetPingInsertion:
      return 0;
  }
  return 0;
}

// True when a file argument of the command holds a NUL byte. The system takes a file name only up
// to its first NUL, so such an argument would make the command run on another file than the one
// named.
bool HoldsNulFileArgument(RemoteCommand code, const RemoteCommandLine& command) {
  const size_t count = FileArgumentCount(code);
  for (size_t k = 0; k < count; ++k)
    if (command.args[k].find('\0') != std::string::npos) return true;
  return false;
}

// True for a command that would replace, extend or build again what a finalization run of the user
// reads from its snapshot and hands back when it ends: the event list with its generator stream
// rows, the device and stream libraries, the script. While such a run goes (its pause after the
// last BRA line included), these commands answer busy and change nothing, so the run's script,
// the finalize-script window it opens and the files SEND TO TG hands over are those of the list
// that is loaded.
bool WaitsForFinalization(RemoteCommand code) {
  switch (code) {
    case RemoteCommand::kLoadEventList:
    case RemoteCommand::kAppendEventList:
    case RemoteCommand::kImportRegisters:
    case RemoteCommand::kGenerateScript:
    case RemoteCommand::kNewEventList:
    case RemoteCommand::kSendScript:
    case RemoteCommand::kLoadStreamLibrary:
      return true;
    case RemoteCommand::kVersion:
    case RemoteCommand::kSaveEventList:
    case RemoteCommand::kLoadAutomator:
    case RemoteCommand::kSetPingInsertion:
    case RemoteCommand::kSetSupportFiles:
      return false;
  }
  return false;
}

// The recent-files list of the work folder.
fs::path RecentFilesList(const RemoteSettings& settings) {
  return WorkFolderFile(settings.home, "tmp", kRecentFilesFileName);
}

FileHooks Hooks(Session& s, RemoteWindowOperations& window, const RemoteSettings& settings) {
  FileHooks hooks;
  hooks.ShowMessage = [&window](const std::string& text) { window.ShowMessage(text); };
  hooks.SetOpenRecent = [&s, &settings](const fs::path& file, int64_t type) {
    Module1Module& module1 = s.Module1;
    SetOpenRecent(module1, RecentFilesList(settings), file, type);
  };
  return hooks;
}

// Codes 4 and 6: the window's event-list load.
int64_t LoadEventList(RemoteWindowOperations& window, const std::string& argument, int64_t append) {
  const fs::path file = FileArgument(argument);
  if (file.empty()) return ResultCode(FileResult::kFileNotFound);
  return ResultCode(window.LoadEventList(file, append));
}

// Code 5.
int64_t SaveEventList(Session& s, RemoteWindowOperations& window, const RemoteSettings& settings,
                      const std::string& argument) {
  Window1State& w = s.Window1;
  if (argument.empty() && w.FileToSave.empty()) return ResultCode(FileResult::kNoFileGiven);
  if (argument.empty()) return ResultCode(FileSave(s, w.FileToSave, Hooks(s, window, settings)));
  // The file given becomes the current one once it is written, as after Save As: a failed save
  // leaves the current file and the title as they were.
  const fs::path file = FileArgument(argument);
  const FileResult result = FileSave(s, file, Hooks(s, window, settings));
  if (result == FileResult::kOk) {
    w.FileToSave = file;
    window.Refresh(RemoteRefresh::kTitle);
  }
  return ResultCode(result);
}

// Code 7.
int64_t ImportRegisters(RemoteWindowOperations& window, const RemoteCommandLine& command) {
  const fs::path file = FileArgument(command.args[0]);
  if (file.empty()) return ResultCode(FileResult::kFileNotFound);
  const int64_t address = static_cast<int64_t>(Window1State::StringValue(command.args[1]));
  return window.ImportRegisterConfiguration(file, address);
}

// Collects the BRA status of a finalization run from the steps it reports:
// the lowest status of all rows.
class BraStatusCollector {
 public:
  void Post(const std::string& key, const std::any& value) {
    if (key == "BRA_XMLParsing") {
      if (const auto* path = std::any_cast<std::string>(&value)) packets_ = *path;
    } else if (key == "BRA_XMLParsingError") {
      std::error_code ec;
      Fail(!packets_.empty() && fs::exists(fs::path(packets_), ec) ? kBraInvalidPackets : kBraPacketsMissing);
    } else if (key == "BRA_StreamError" || key == "BRA_FeedError") {
      Fail(kBraStreamNotFound);
    } else if (key == "BRA_FileGenerationError") {
      Fail(kBraImageNotWritten);
    }
  }
  int64_t Status() const { return status_; }

 private:
  void Fail(int64_t status) {
    if (status < status_) status_ = status;
  }
  std::string packets_;
  int64_t status_ = 0;
};

// Codes 8 and 10: the window's build, run at once on the live state, no
// progress window. Code 8 writes the XML script to `scriptFile`; code 10
// hands it over to the traffic generator (default.xml, then __cmd.txt only
// when every step succeeded). Result: XML result + 16 x BRA status.
int64_t GenerateScript(Session& s, RemoteWindowOperations& window, const fs::path& scriptFile, bool sending) {
  Window1State& w = s.Window1;
  BraStatusCollector bra;
  const ProgressPost post = [&bra](const std::string& key, const std::any& value) { bra.Post(key, value); };
  const FinalizeOutcome outcome = window.BuildScript(sending, post);
  int64_t xmlResult = outcome.xmlResult;
  if (!sending && xmlResult == kXmlOk && WriteXmlLines(scriptFile, w.strXML) != FileResult::kOk)
    xmlResult = kXmlFileError;
  if (xmlResult > 0) window.ShowMessage(XmlNotBuiltText(w.strXMLFailure));

  const int64_t result = xmlResult + 16 * bra.Status();
  // The command file of the generator is written only after a complete run;
  // when it could not be written the send did not happen.
  if (sending && result == 0 && outcome.commandFileResult != FileResult::kOk)
    return ResultCode(FileResult::kNotCreated);
  return result;
}

// Code 11: the window's automator-definition load, only of a file that exists.
int64_t LoadAutomator(RemoteWindowOperations& window, const std::string& argument) {
  const fs::path file = FileArgument(argument);
  std::error_code ec;
  if (file.empty() || !fs::exists(file, ec)) return 0;
  return ResultCode(window.LoadAutomator(file));
}

// Code 12: a0 = 1 turns PING insertion on with the interval a1 (at least 2,
// and the field then shows that interval, as the interval field's own rule
// has it), any other a0 turns it off; a2 is the SSP insertion value.
int64_t SetPingInsertion(Session& s, RemoteWindowOperations& window, const RemoteCommandLine& command) {
  Window1State& w = s.Window1;
  const bool on = LeadingInteger(command.args[0]) == 1;
  const int64_t ping = on ? PingIntervalOfText(command.args[1]) : 0;
  const std::string field = PingFieldText(ping, command.args[1]);
  const int64_t ssp = LeadingInteger(command.args[2]);
  const SavedPostProcessing before = SavedPostProcessingOf(w);
  w.iInsertPing = ping;
  w.strPingFrame = field;
  w.iInsertSSP = ssp;
  MarkPostProcessingEdit(w, before);
  window.Refresh(RemoteRefresh::kPingInsertion);
  return 0;
}

// Code 13: the window's stream-library load.
int64_t LoadLibrary(RemoteWindowOperations& window, const std::string& argument) {
  const fs::path file = FileArgument(argument);
  if (file.empty()) return ResultCode(FileResult::kFileNotFound);
  return ResultCode(window.LoadStreamLibrary(file));
}

// Code 14.
int64_t SetSupportFiles(Session& s, RemoteWindowOperations& window, const RemoteCommandLine& command) {
  Window1State& w = s.Window1;
  w.fileUserMsg = FileArgument(command.args[0]);
  w.fileI2CScript = FileArgument(command.args[1]);
  w.fileUserDLL = FileArgument(command.args[2]);
  w.fileUserRegister = FileArgument(command.args[3]);
  LoadSupportFiles(w);
  window.Refresh(RemoteRefresh::kSupportFiles);
  return 0;
}

int64_t Run(Session& s, RemoteWindowOperations& window, const RemoteSettings& settings,
            const RemoteCommandLine& command) {
  const std::optional<RemoteCommand> code = RemoteCommandOf(command.code);
  if (!code) return 0;
  if (HoldsNulFileArgument(*code, command)) return kRemoteBadArgument;
  if (WaitsForFinalization(*code) && window.FinalizationRunning()) return kRemoteBusy;
  const std::string& a0 = command.args[0];
  switch (*code) {
    case RemoteCommand::kVersion:
      return RemoteVersionNumber(settings.version);
    case RemoteCommand::kLoadEventList:
      return LoadEventList(window, a0, 0);
    case RemoteCommand::kSaveEventList:
      return SaveEventList(s, window, settings, a0);
    case RemoteCommand::kAppendEventList:
      return LoadEventList(window, a0, 1);
    case RemoteCommand::kImportRegisters:
      return ImportRegisters(window, command);
    case RemoteCommand::kGenerateScript:
      if (a0.empty()) return ResultCode(FileResult::kNoFileGiven);
      return GenerateScript(s, window, FileArgument(a0), false);
    case RemoteCommand::kNewEventList:
      window.NewEventList();
      return 0;
    case RemoteCommand::kSendScript:
      return GenerateScript(s, window, DefaultScriptFile(settings.home), true);
    case RemoteCommand::kLoadAutomator:
      return LoadAutomator(window, a0);
    case RemoteCommand::kSetPingInsertion:
      return SetPingInsertion(s, window, command);
    case RemoteCommand::kLoadStreamLibrary:
      return LoadLibrary(window, a0);
    case RemoteCommand::kSetSupportFiles:
      return SetSupportFiles(s, window, command);
  }
  return 0;
}

}  // namespace

std::optional<RemoteCommand> RemoteCommandOf(double code) {
  for (int64_t k = static_cast<int64_t>(RemoteCommand::kVersion);
       k <= static_cast<int64_t>(RemoteCommand::kSetSupportFiles); ++k) {
    if (code == static_cast<double>(k)) return static_cast<RemoteCommand>(k);
  }
  return std::nullopt;
}

VersionNumbers RemoteSettings::ProgramVersion() {
  VersionNumbers version;
  ReadVersionText(CORVALIS_VERSION, version);
  return version;
}

int64_t RemoteVersionNumber(const VersionNumbers& version) {
  return version.major * 65536 + version.minor * 256 + version.bug;
}

int64_t ExecRemoteCommand(Session& s, RemoteWindowOperations& window, const RemoteSettings& settings,
                          const std::string& line) {
  Window1State& w = s.Window1;
  struct Running {
    Window1State& w;
    explicit Running(Window1State& state) : w(state) { w.flgRemoteCommandRunning = 1; }
    ~Running() { w.flgRemoteCommandRunning = 0; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running(w);
  try {
    return Run(s, window, settings, SplitRemoteCommand(line));
  } catch (const std::exception&) {
    return kRemoteFailed;
  } catch (...) {
    return kRemoteFailed;
  }
}

}  // namespace corvalis
