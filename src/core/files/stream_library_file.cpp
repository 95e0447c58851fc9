/*
 * Saves the four stream sets as a text file and loads them back. Saving hands its content and its
 * follow-up step to WriteLineFile as callbacks. Loading parses into local sets first, and
 * module1.Streams is assigned only after the reader reports kOk, so a rejected file changes
 * nothing there.
 */
#include "core/files/stream_library_file.h"

#include "core/files/event_list_reader.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"
#include "core/model/session.h"

namespace corvalis {

namespace fs = std::filesystem;

FileResult SaveStreamLibrary(const Session& s, const fs::path& f, const FileHooks& hooks) {
  if (f.empty()) return FileResult::kNoFileGiven;
  return WriteLineFile(
      f, hooks, s.Window1.flgRemoteCommandRunning != 0,
      [&](LineOutput& out) {
        if (hooks.SetStreamEditorTitle) hooks.SetStreamEditorTitle(f.filename().string());
        // The file is read back by the stream-library reader: no line may pass its limit.
        out.LimitLineLength();
        out.Line(FileHeaderLine("Stream Library"));
        WriteStreamSets(out, s.Module1);
      },
      [&] {
        if (hooks.SetOpenRecent) hooks.SetOpenRecent(f, 1);
      });
}

FileResult ReadStreamLibrary(std::istream& in, const ColorTable& colors, StreamSets& sets) {
  TextLineReader reader(in);
  std::string header;
  if (!reader.Next(header)) return FileResult::kInvalidFormat;
  if (InStr(header, "[DododOzer]") == 0) return FileResult::kInvalidFormat;
  if (InStr(header, "[Corvalis]") == 0) return FileResult::kInvalidFormat;
  if (InStr(header, "Stream Library") == 0) return FileResult::kInvalidFormat;
  const int64_t k = InStr(header, "[Rev");
  if (k == 0) return FileResult::kInvalidFormat;
  // The search starts at k, so the brackets closing the earlier tags are passed over. In
  // "[DododOzer][Corvalis][Rev 1.2.0] Stream Library" k is 22 and j is 32, so six characters from
  // position 26 are taken and trimmed to "1.2.0".
  const int64_t j = InStr(k, header, "]");
  // Without a closing "]" the revision is empty, and so not supported.
  const std::string revision = j == 0 ? std::string() : Trim(Mid(header, k + 4, j - k - 4));
  // The major number is read whole: a "12.0.0" library is no 1.x file.
  if (EventListRevisionNumber(revision) < 0) return FileResult::kRevisionNotSupported;
  // The same reader goes on, so the block starts at the line after the header.
  return ReadStreamSets([&reader](std::string& line) { return reader.Next(line); }, colors, sets);
}

FileResult LoadStreamLibrary(Module1Module& module1, const fs::path& f, const FileHooks& hooks) {
  if (f.empty()) return FileResult::kFileNotFound;
  std::error_code ec;
  // Only a plain file: a folder or a device would never end.
  if (!fs::is_regular_file(f, ec)) return FileResult::kFileNotFound;
  FileResult code = FileResult::kOk;
  try {
    StreamSets sets;
    {
      // Cleared so that a code left by an earlier call is not reported as the reason the open
      // failed.
      errno = 0;
      std::ifstream in(f, std::ios::binary);
      if (!in.is_open()) {
        code = SystemError(errno);
      } else {
        code = ReadStreamLibrary(in, module1.ColorSet, sets);
      }
    }
    if (code == FileResult::kOk) {
      for (size_t s = 0; s < sets.size(); ++s) module1.Streams[s] = sets[s];
      if (hooks.ShowStreamLibrary) hooks.ShowStreamLibrary(f.filename().string());
      if (hooks.SetOpenRecent) hooks.SetOpenRecent(f, 1);
      return FileResult::kOk;
    }
    // A format or revision error goes back without a message; system errors and exceptions go on
    // to ShowMessage.
    if (!IsSystemError(code)) return code;
  } catch (...) {
    code = FileResult::kInputOutputError;
  }
  if (hooks.ShowMessage) hooks.ShowMessage(FileAccessErrorText(code));
  return code;
}

}  // namespace corvalis
