#include "core/files/script_file_save.h"

#include <system_error>

#include "core/files/event_list_writer.h"
#include "core/model/session.h"

namespace corvalis {

namespace {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

FileResult SaveScriptFile(Session& s, const std::filesystem::path& f, const DateTime& now,
                          const FileHooks& hooks) {
  Window1State& w = s.Window1;
  Module1Module& module1 = s.Module1;
  module1.strDecimalSeparator = Module1Module::GetDecimalSeparator();
  if (f.empty()) return FileResult::kNoFileGiven;

  // The shared writer with the moment of the save on both date lines and no
  // recent-files entry; the window's own dates and edited flag come back.
  const DateTime created = w.dCreationDate;
  const DateTime modified = w.dModificationDate;
  const int64_t edited = w.flgScriptWasEdited;
  w.dCreationDate = now;
  w.dModificationDate = now;
  FileHooks quiet = hooks;
  quiet.SetOpenRecent = nullptr;
  FileResult result = FileResult::kInternalError;
  try {
    result = FileSave(s, f, quiet);
  } catch (...) {
    w.dCreationDate = created;
    w.dModificationDate = modified;
    w.flgScriptWasEdited = edited;
    throw;
  }
  w.dCreationDate = created;
  w.dModificationDate = modified;
  if (result != FileResult::kOk || !SameFile(f, w.FileToSave)) w.flgScriptWasEdited = edited;
  return result;
}

}  // namespace corvalis
