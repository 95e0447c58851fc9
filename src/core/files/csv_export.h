// CSV export of the event list: a comma-separated summary of the generator
// settings, the generator stream list, the four stream-library sets and the
// events, for use outside the program (never read back). UTF-8, CR LF.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/files/stream_set_block.h"

namespace corvalis {

struct Session;

// Writes the export to `f` (replaced). Returns 0; -4 when `f` is empty
// (nothing written, no message); kNotCreated when the file cannot
// be created (no message); otherwise a positive error code, after the message
// "File Access Error : " and the code (none while s.Window1.flgRemoteCommandRunning is
// set), with the old file intact. Changes nothing but the file.
FileResult FileExportCSVList(const Session& s, const std::filesystem::path& f, const FileHooks& hooks = {});

// The lines of the export (for the export and its tests). Throws
// FileWriteError when a record that a count announces is missing.
void WriteCSVList(LineOutput& out, const Session& s);

}  // namespace corvalis
