// The stream-library file (".ssl"): the header line "[DododOzer][Corvalis][Rev
// x.y.z] Stream Library", then the stream-set block of the four sets A to D.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>

#include "core/files/stream_set_block.h"

namespace corvalis {

struct Session;

// Writes sets 0 to 3 of s.Module1.Streams to `f` (replaced). Returns 0;
// kNoFileGiven (-3) when `f` is empty, with nothing done; kNotCreated when the
// file cannot be created (nothing written, no message); otherwise a positive
// error code, after the message "File Access Error : " and the code (no message
// while s.Window1.flgRemoteCommandRunning is set), with the old file left intact;
// kInvalidFormat (-2) when the stream-library reader would not take the file
// back (a stream name longer than TextLineReader::kMaxLineLength bytes as
// written, a set of more than kMaxStreamsPerSet streams): nothing written, after
// the message kFileNotSavedText and the reason (as quiet as the error message). After
// creating the file it names it in the stream library editor's title; after a
// complete save it enters the file in the recent-files list as a stream library.
FileResult SaveStreamLibrary(const Session& s, const std::filesystem::path& f, const FileHooks& hooks = {});

// Reads a whole stream-library file from `in` into `sets` (nothing else is
// touched): kOk; kInvalidFormat (-2) when the header lacks "[DododOzer]",
// "[Corvalis]", "Stream Library" or "[Rev", for an empty file and for a block
// that is cut short or malformed; kRevisionNotSupported (-1) when the revision
// does not begin with "1".
FileResult ReadStreamLibrary(std::istream& in, const ColorTable& colors, StreamSets& sets);

// Reads the stream-library file `f` and, only when it was read whole, replaces
// sets 0 to 3 of module1.Streams with its sets, shows them in the stream
// library editor and enters the file in the recent-files list as a stream
// library. Returns the codes of ReadStreamLibrary, kFileNotFound (-4) when `f`
// is empty or no file, or a positive error code when the file cannot be read
// (after the message "File Access Error : " and the code). On every failure
// the sets stay as they were.
FileResult LoadStreamLibrary(Module1Module& module1, const std::filesystem::path& f, const FileHooks& hooks = {});

}  // namespace corvalis
