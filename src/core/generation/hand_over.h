// Hand-over of an XML script to the traffic-generator software: the script
// goes to "default.xml" in the work folder's tmp, then the load command to
// "__cmd.txt" beside it. The command file is written only once the script
// file was written. Shared by the finalization run, the finalize-script
// window and the remote-command interface.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/model/xml_text.h"

namespace corvalis {

struct Window1State;

// The lines of an XML script as its file holds them: every line followed by
// CR LF, nothing else; no line gives no byte.
std::string XmlFileText(const XmlText& lines);

// Replaces `file` by the lines (XmlFileText), written from the text's own
// blocks. kOk, kNotCreated or a system error.
FileResult WriteXmlLines(const std::filesystem::path& file, const XmlText& lines);

// Sets w.CmdFolderItem to the command file and replaces that file by the load
// command of the default script ("LoadXML,020," and its native path, no line
// end).
FileResult WriteCommandFile(Window1State& w, const std::filesystem::path& home);

// What a send did.
struct SendResult {
  FileResult script = FileResult::kOk;   // writing default.xml
  FileResult command = FileResult::kOk;  // writing __cmd.txt (only tried after the script)
  bool commandTried = false;
  bool Succeeded() const { return script == FileResult::kOk && commandTried && command == FileResult::kOk; }
};

// Writes `lines` (the script that is sent, such as w.strXML) as the default
// script and, only when that succeeded, the command file.
SendResult SendXmlToGenerator(Window1State& w, const XmlText& lines, const std::filesystem::path& home);

// The message for a file that cannot be written: "The file ", its native
// path, " is unavailble for write transactions.  Check if it is not Read-Only
// or locked by another application."
std::string FileUnavailableText(const std::filesystem::path& file);

// The message for an XML script that could not be built: "The XML script
// cannot be generated: " and why.
std::string XmlNotBuiltText(const std::string& why);

// The name proposed when an XML script is saved: the file name of the
// current event-list file with its first "lst" (any letter case) replaced by
// "xml"; "script.xml" when there is no current file.
std::string ProposedXmlFileName(const std::filesystem::path& eventListFile);

}  // namespace corvalis
