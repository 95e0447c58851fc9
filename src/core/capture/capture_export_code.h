// The number the capture-side exports (command lists, register list) report
// to the window: 0 written, -1 no file given, -2 any other failure.
#pragma once

#include <cstdint>

#include "core/fileio/file_result.h"

namespace corvalis {

inline int64_t CaptureExportCode(FileResult result) {
  if (result == FileResult::kOk) return 0;
  if (result == FileResult::kNoFileGiven) return -1;
  return -2;
}

}  // namespace corvalis
