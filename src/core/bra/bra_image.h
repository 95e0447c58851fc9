// The BRA bit image: the content of the data-port stream that carries a BRA
// transaction, one frame image per block and one 16-bit word per frame row.
//
// File layout (".bra"): a plain sequence of unsigned 16-bit little-endian
// words, no header, no padding. Frame image i is words i x rows to
// i x rows + rows - 1; in the word of a row, column c is bit 15 - c. A slot
// carries the next bit of the block (most significant bit of each byte first:
// header, header CRC, a zero header response, data, data CRC, footer
// response) when the stream owns it, else 0.
#pragma once

#include <filesystem>
#include <string>

#include "core/fileio/file_result.h"

namespace corvalis {

struct Module1Module;

// The bytes of the bit image of module1.BRABlocks laid into the stream's slot
// pattern (iFrameRows, iFrameCols, iMaxNbFrames, iFrameBits): block i uses
// pattern frame i mod iMaxNbFrames. kInternalError when the geometry is
// unusable (no rows, columns outside 1 to 16, fewer slot descriptors than the
// pattern frames in use need, a block with fewer data bytes than its header
// counts).
FileResult BuildBRAImage(const Module1Module& module1, std::string& image);

// Writes the bit image of module1.BRABlocks to `file` through the project's
// temporary-file writer, so a failure leaves no part-written file. Results:
// kOk, kFileNotFound when no file is given, the BuildBRAImage failures, or
// the writer's failure.
FileResult SaveBRAFile(const Module1Module& module1, const std::filesystem::path& file);

}  // namespace corvalis
