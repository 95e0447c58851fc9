// The configuration file "CVSW_Config.txt": the reload flag and the four
// support files of the main window, kept from one run to the next. Five
// lines: the flag as a decimal number, then the full paths of the user
// message file, the I2C script, the user DLL and the user register file,
// "-" for none.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/fileio/file_result.h"

namespace corvalis {

struct MessageTables;

// Reads `file` into w.flgFileReload and, only when the flag reads exactly 1,
// lines 2 to 5 into w.fileUserMsg, w.fileI2CScript, w.fileUserDLL and
// w.fileUserRegister ("-" or a missing or empty line gives none). Line 1 is
// read as a number truncated toward zero; a text that is no number gives 0.
// Returns 0; -4 when there is no such file; -2 when it cannot be read. On
// -4 and -2 nothing changes.
FileResult ReadConfigFile(MessageTables& w, const std::filesystem::path& file);

// Writes the five lines from the fields of `w`, whatever the flag holds. A
// path holding a line break is cut at its first line break, so it can never
// shift the lines after it. Returns 0, or non-zero when the file cannot be
// written (the old file then stays as it was); kInvalidFormat, with nothing
// written, for paths that would make a file larger than the reader takes.
FileResult WriteConfigFile(const MessageTables& w, const std::filesystem::path& file);

}  // namespace corvalis
