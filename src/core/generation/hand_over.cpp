/*
 * Writes a script's XML text to disk and then a load command that points at it. SendXmlToGenerator
 * fixes the order: the command is written only after the script file succeeded, so no new command
 * follows a failed script write. Both files are replaced through the file-replace helpers, and the
 * remaining functions only build texts.
 */
#include "core/generation/hand_over.h"

#include "core/fileio/file_replace.h"
#include "core/generation/finalization.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {

std::string XmlFileText(const XmlText& lines) {
  std::string text;
  text.reserve(lines.ByteCount());
  for (size_t b = 0; b < lines.BlockCount(); ++b) text += lines.Block(b);
  return text;
}

FileResult WriteXmlLines(const std::filesystem::path& file, const XmlText& lines) {
  ReplacingFile target;
  const FileResult created = target.Create(file);
  if (created != FileResult::kOk) return created;
  for (size_t b = 0; b < lines.BlockCount(); ++b) {
    if (target.Write(lines.Block(b)) != FileResult::kOk) break;  // Commit gives the failure
  }
  return target.Commit({});
}

FileResult WriteCommandFile(Window1State& w, const std::filesystem::path& home) {
  const std::filesystem::path command = CommandFile(home);
  // Set before the write, so it names the command file even when ReplaceFile fails.
  w.CmdFolderItem = command;
  return ReplaceFile(command, LoadCommandText(DefaultScriptFile(home)));
}

SendResult SendXmlToGenerator(Window1State& w, const XmlText& lines, const std::filesystem::path& home) {
  SendResult result;
  result.script = WriteXmlLines(DefaultScriptFile(home), lines);
  if (result.script != FileResult::kOk) return result;
  result.commandTried = true;
  result.command = WriteCommandFile(w, home);
  return result;
}

std::string FileUnavailableText(const std::filesystem::path& file) {
  std::filesystem::path native = file;
  native.make_preferred();
  return "The file " + native.string() +
         " is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
         "application.";
}

std::string XmlNotBuiltText(const std::string& why) {
  return "The XML script cannot be generated: " + why;
}

std::string ProposedXmlFileName(const std::filesystem::path& eventListFile) {
  const std::string name = eventListFile.filename().string();
  if (name.empty()) return "script.xml";
  // Positions count from 1, and 0 means not found: in "scan.lst" the match is at 6, so five
  // characters, "xml" and nothing after them give "scan.xml".
  const int64_t at = InStrNoCase(name, "lst");
  if (at <= 0) return name;
  return Left(name, at - 1) + "xml" + Mid(name, at + 3);
}

}  // namespace corvalis
