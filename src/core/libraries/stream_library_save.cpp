/*
 * Hands the save to SaveStreamLibrary and clears the edited mark only on kOk, so changes stay
 * marked after a failure.
 */
#include "core/libraries/stream_library_save.h"

#include "core/model/session.h"

namespace corvalis {

FileResult SaveStreamLibraryFile(Session& s, const std::filesystem::path& f, const FileHooks& hooks) {
  const FileResult result = SaveStreamLibrary(s, f, hooks);
  if (result == FileResult::kOk) {
    Module1Module& module1 = s.Module1;
    module1.flgLibraryWasEdited = 0;
  }
  return result;
}

}  // namespace corvalis
