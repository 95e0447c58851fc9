// Saving the stream library from the program: the file writer, and the
// library counts as saved once the file was written whole.
#pragma once

#include <filesystem>

#include "core/files/stream_library_file.h"

namespace corvalis {

struct Session;

// SaveStreamLibrary; a complete save (kOk) clears
// Module1.flgLibraryWasEdited, any other result leaves it.
FileResult SaveStreamLibraryFile(Session& s, const std::filesystem::path& f, const FileHooks& hooks = {});

}  // namespace corvalis
