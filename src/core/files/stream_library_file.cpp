#include "core/files/stream_library_file.h"

#include "core/files/event_list_reader.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {

namespace fs = std::filesystem;

int64_t SaveStreamLibrary(const Window1State& w, const fs::path& f, const FileHooks& hooks) {
  if (f.empty()) return file_result::kNoFileGiven;
  return WriteLineFile(
      f, hooks, w.flgRemoteCommandRunning != 0,
      [&](LineOutput& out) {
        if (hooks.SetStreamEditorTitle) hooks.SetStreamEditorTitle(f.filename().string());
        out.Line(FileHeaderLine("Stream Library"));
        WriteStreamSets(out);
      },
      [&] {
        if (hooks.SetOpenRecent) hooks.SetOpenRecent(f, 1);
      });
}

int64_t ReadStreamLibrary(std::istream& in, StreamSets& sets) {
  TextLineReader reader(in);
  std::string header;
  if (!reader.Next(header)) return file_result::kInvalidFormat;
  if (InStr(header, "[DododOzer]") == 0) return file_result::kInvalidFormat;
  if (InStr(header, "[Corvalis]") == 0) return file_result::kInvalidFormat;
  if (InStr(header, "Stream Library") == 0) return file_result::kInvalidFormat;
  const int64_t k = InStr(header, "[Rev");
  if (k == 0) return file_result::kInvalidFormat;
  const int64_t j = InStr(k, header, "]");
  // Without a closing "]" the revision is empty, and so not supported.
  const std::string revision = j == 0 ? std::string() : Trim(Mid(header, k + 4, j - k - 4));
  // The major number is read whole: a "12.0.0" library is no 1.x file.
  if (EventListRevisionNumber(revision) == -1) return file_result::kRevisionNotSupported;
  return ReadStreamSets([&reader](std::string& line) { return reader.Next(line); }, sets);
}

int64_t LoadStreamLibrary(const fs::path& f, const FileHooks& hooks) {
  if (f.empty()) return file_result::kFileNotFound;
  std::error_code ec;
  // Only a plain file: a folder or a device would never end.
  if (!fs::is_regular_file(f, ec)) return file_result::kFileNotFound;
  int64_t code = file_result::kOk;
  try {
    StreamSets sets;
    {
      errno = 0;
      std::ifstream in(f, std::ios::binary);
      if (!in.is_open()) {
        code = errno != 0 ? errno : kWriteFailedCode;
      } else {
        code = ReadStreamLibrary(in, sets);
      }
    }
    if (code == file_result::kOk) {
      for (size_t s = 0; s < sets.size(); ++s) Module1.Streams[s] = sets[s];
      if (hooks.ShowStreamLibrary) hooks.ShowStreamLibrary(f.filename().string());
      if (hooks.SetOpenRecent) hooks.SetOpenRecent(f, 1);
      return file_result::kOk;
    }
    if (code < 0) return code;
  } catch (...) {
    code = kWriteFailedCode;
  }
  if (hooks.ShowMessage) hooks.ShowMessage(FileAccessErrorText(code));
  return code;
}

}  // namespace corvalis
