// The message files: the maker's "qor.msg" (w.fileQorMsg, source 0) and the
// user message file (w.fileUserMsg, source 1). Line 1 holds the device
// number from its 9th character on, line 2 the register address from its
// 18th character on, and every further line a message: a value, a comma and
// the text.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/fileio/file_result.h"

namespace corvalis {

struct MessageTables;

// Reads one message file into source `source` (0: strQorMsg, 1: strUserMsg)
// of the message tables: iMsgDevID, iMsgRegID and iNbrMsg at index `source`
// and the texts of the values that the file lists. A message line is split
// at its first comma; the value (the whole line when there is no comma) is
// read by Window1State::StringValue; the text loses every double quote and
// its surrounding blanks. Every line after line 2 counts in iNbrMsg; a line
// whose value lies outside 0 to 256 is counted but stores nothing. The file
// is read whole before anything changes. Returns 0; -4 when no file is
// given or there is no such file, -2 when it cannot be read, -3 for a source
// other than 0 or 1; the tables stay as they were on any non-zero result.
FileResult LoadMessageFile(MessageTables& w, const std::filesystem::path& file, int64_t source);

// Reads the maker's message file and then the user message file, each only
// when it is set and exists; a missing or unreadable file leaves its source
// as it was. Nothing is reported.
void LoadSupportFiles(MessageTables& w);

}  // namespace corvalis
