// The register list export: one captured slave's registers with their four
// values as of the slave's end frame, as comma-separated text lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/capture/capture_export_code.h"
#include "core/capture/zel_capture.h"
#include "core/fileio/file_result.h"
#include "core/model/device.h"

namespace corvalis {

// The file's text: "// Register content of slave " n " (EA=0x" id ")", the
// column line, and one line per register in CapturedRegisters order, each
// ended by CR LF.
std::string RegisterListText(const Device& device);

// Writes the register list of the slave at index `slave` to `file` through
// the replacing writer. No file: kNoFileGiven, nothing created. A slave
// index naming no device: kNotCreated before the file is touched. A failed
// write keeps the old file and gives its result.
FileResult FileSaveRegisters(const std::filesystem::path& file, const ZelCapture& capture, int64_t slave);


}  // namespace corvalis
