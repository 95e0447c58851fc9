// The automator definition file: the automator table (Module1.strAutomator,
// rows 0 to 50, three lines each: tag, value, description), then the replace
// flag, the template folder (" " for none), the target folder (" " for none)
// and the XML flag: 157 lines.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/fileio/file_result.h"

namespace corvalis {

struct Session;
struct Module1Module;

// Rows of the automator table that the file holds.
inline constexpr size_t kAutomatorRows = 51;
// Rows that hold the built-in tags.
inline constexpr size_t kDefaultAutomatorTags = 14;

// Rows 0 to 13 of Module1.strAutomator take the built-in tags ("%DA1" to
// "%ROW2" with their values and descriptions); columns 0 to 2 of rows 14 to
// 50 become empty.
void SetDefaultAutomatorTags(Module1Module& module1);

// Reads the definition file `file`: the table is emptied and filled row by
// row (a short file leaves the remaining cells empty); each item after the
// table is read only when lines remain, otherwise it keeps its value. Flags
// are read as numbers truncated toward zero ("1.9" gives 1, no number gives
// 0); a blank folder line gives none. A template folder that does not exist
// becomes none with Module1.TemplateDirItemCount 0, one that exists sets the
// count to the number of its items; a target folder that does not exist
// becomes none. Returns 0; -4 when no file is given or there is no such
// file; -2 when the file cannot be read (then nothing changes).
FileResult FileDefinitionLoad(Session& s, const std::filesystem::path& file);

// Writes the definition file. Returns 0, also when no file is given (then
// nothing is written), or non-zero when the file cannot be written (the old
// file stays): kInvalidFormat when the definitions would make a file larger
// than FileDefinitionLoad reads (kMaxSupportFileBytes), with nothing written.
// A cell or path holding a line break is written up to it.
FileResult FileDefinitionSave(const Session& s, const std::filesystem::path& file);

}  // namespace corvalis
