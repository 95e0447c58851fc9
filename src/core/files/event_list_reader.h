// Reader of event-list files (".lst") of every revision from 1.0.0 to the
// current one: generator settings, generator stream list, the four
// stream-library sets, ping settings, events with their frames, creator,
// dates, script definition and device library. Events written by older
// revisions are brought to the current layout while they are read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/fileio/file_result.h"
#include "core/model/session.h"

namespace corvalis {

struct Session;
struct MsgEvent;
struct MessagesModule;

// What a load gives back to its caller, which owns every window.
struct EventListLoadResult {
  // kOk loaded; kRevisionNotSupported (the major number is not 1);
  // kInvalidFormat (header tags or "[Rev" missing, the file ends early, a
  // count beyond its limit, a number line that does not parse, a setting
  // chosen from a menu or a check box that holds none of its choices
  // (SettingsHoldTheirChoices; the clock output after keeping its low 8
  // bits), a line that
  // holds a control character (below 0x20, tab aside), a read error,
  // or an event read that lacks a frame or stream set its macro expansion
  // needs); kFileNotFound (no file given, or the file does not exist or
  // cannot be opened); kInternalError for a fault of the program itself.
  FileResult code = FileResult::kOk;
  // The file revision number of the header (major x 10000 + minor x 100 +
  // patch); 0 when the header was not read that far.
  int64_t fileRevision = 0;
  // After a successful load (code 0) the caller, in this order: writes the
  // settings into their controls, and the creator (strCreator), the script
  // definition (strScriptDefArray joined by line ends) and the PING interval
  // text (strPingFrame: the interval itself while iInsertPing > 0, the
  // second ping line while it is not; its check box checked when
  // iInsertPing > 0);
  // in a normal load sets the window title to MainWindowTitle + " - " + the
  // file's name; runs the protocol checker; puts the file at the top of the
  // recent files list (type 0); and makes every open window that shows what
  // the load replaced follow: the device library editor when
  // devicesReplaced, the stream library editor when setsReplaced.
  bool devicesReplaced = false;
  // The file's stream-library sets replaced the four sets (a normal load).
  // They belong to no stream-library file: StreamLibFileToSave is cleared
  // and flgLibraryWasEdited is 0.
  bool setsReplaced = false;
};

// Loads `file` into the main window's state s.Window1, the event list and
// generator stream list of s.Messages and the stream-library sets and
// device library of s.Module1. append 0 replaces the project; append 1 adds
// the file's events after the current ones and takes only the creator,
// dates, script definition and (when the file carries one) the device
// library from the file. The file is parsed into a staging copy first:
// when the result is not 0 nothing of the state has changed.
EventListLoadResult FileLoad(Session& s, const std::filesystem::path& file, int64_t append);

// A file read as a project of its own, for work beside the program state: a
// copy of `basis` (only read) into which `file` is loaded as by FileLoad with
// append 0. With result.code not 0, `project` is the untouched copy.
struct StagedEventList {
  EventListLoadResult result;
  Session project;
};
StagedEventList LoadStagedEventList(const Session& basis, const std::filesystem::path& file);

// File revision number of a revision text "major.minor.patch" (blanks
// around it allowed): major x 10000 + minor x 100 + patch, where minor and
// patch are the numbers that the leading digits of their pieces spell (a
// missing piece is 0: "1.2" gives 10200, "1.2.21b" 10221; each piece is
// capped at 999999999 so that the sum stays exact). Returns -1 when
// the major number, the whole text before the first ".", is not 1.
int64_t EventListRevisionNumber(const std::string& revisionText);

// Replaces the automator tags in one parameter value: for each row 0 to 50
// of `table` whose tag (column 0) contains "%", the first occurrence of the
// tag in the value (letter case ignored) becomes the row's column 1; each
// row works on the value as the rows before it left it.
std::string ReplaceAutomatorTags(const std::string& value,
                                 const std::array<std::array<std::string, 3>, 51>& table);

// A value line of the generator stream list split into its value and the
// waveform ratio suffix " [M/N=frequency]" at the end of the line. A line
// without a well-formed suffix at its end is the value as a whole, with M,
// N and the frequency 0. The frequency reads with "." or "," as its decimal
// separator.
struct WaveformValue {
  std::string value;
  uint32_t M = 0;
  uint32_t N = 0;
  double frequency = 0;
};
WaveformValue SplitWaveformSuffix(const std::string& line);

// Brings an event read from a file of revision `fileRevision` to the
// current layout (PING and SET FRAME SHAPE below 1.2.1, ACTIVATE CLOCK STOP
// below 1.2.3, Frame Start below 1.2.18). Event names are compared ignoring
// letter case. The frames it adds are copies of the template frames of
// `templates` (built for the reader alone when absent or not built).
// FrameCount stays equal to the number of frames.
void UpgradeEvent(MsgEvent& event, int64_t fileRevision, const MessagesModule* templates = nullptr);

}  // namespace corvalis
