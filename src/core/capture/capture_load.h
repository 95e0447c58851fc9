// The load task of the capture parser (TaskLoadZel): reads a ZEL capture into a new ZelCapture on
// the task's worker, computes its parity when asked, runs the command analysis and the SSP check,
// and reports to the window through the task's updates, one key per update:
//   "LoadZel"   before the file is read
//   "Progress"  the reading progress (a LoadProgressPost), at most once per period while reading
//               and once when the reading ends
//   "Error"     the failure text of a pass that failed and was passed over ("Error in AnalyzeCmd")
//   "Failed"    the file could not be read (a text naming the file, the byte and the reason)
//   "Update"    every pass done: the window takes the capture over
//   "Finished"  right after "Update"
//   "Hide"      at the end, and after a failed read
// The body touches nothing but the capture it was given and the task's queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "core/capture/zel_capture.h"
#include "core/fileio/file_result.h"
#include "core/model/module1.h"
#include "core/model/task.h"

namespace corvalis {

inline constexpr char kLoadKeyLoadZel[] = "LoadZel";
inline constexpr char kLoadKeyProgress[] = "Progress";
inline constexpr char kLoadKeyError[] = "Error";
inline constexpr char kLoadKeyFailed[] = "Failed";
inline constexpr char kLoadKeyUpdate[] = "Update";
inline constexpr char kLoadKeyFinished[] = "Finished";
inline constexpr char kLoadKeyHide[] = "Hide";

// How far the reading has come, as the worker saw it: what the window's timer may read.
struct LoadProgressPost {
  int64_t Position = 0;   // byte at which the record being read starts
  int64_t FileSize = 0;   // the file's length in bytes
  uint64_t Complete = 0;  // frames complete (readable) so far
  bool Loaded = false;    // the file has been read to its end
};

// What one load works on, fixed when it starts.
struct LoadRequest {
  std::filesystem::path File;
  ParserOptions Options;             // the window's options at the start
  ColorTable ColorSet{};             // the program's stream colours at the start
  std::shared_ptr<ZelCapture> Capture;  // the new, empty capture the load fills
  std::chrono::milliseconds ProgressPeriod{25};
};

// The body of the load task, on the task's worker. Ends at once, posting nothing, when the file is
// not given or does not exist; ends early, without "Update", when `stop` is requested.
void TaskLoadZel_Run(Task& task, const LoadRequest& request, std::stop_token stop);

enum class LoadOutcome { kDone, kFailed, kStopped };
// The passes of the load task between its "LoadZel" and its "Update": the options and colours taken
// into the capture, the reading with its progress, the last frame's frequency, the parity (when the
// options ask for it), the command analysis and the SSP check. A failed read posts its progress
// and "Failed"; a pass that failed posts "Error" and the load goes on.
LoadOutcome LoadZelPasses(Task& task, const LoadRequest& request, std::stop_token stop);

// The message of a read that failed with `result` at byte `offset` of `file`.
std::string LoadFailureText(const std::filesystem::path& file, FileResult result, int64_t offset);
// The message of a load stopped before it was done.
std::string LoadStoppedText(const std::filesystem::path& file, int64_t offset);
// The notes of a finished load (what the reader and the analysis met), one per line with its
// byte; empty when there are none.
std::string LoadNotesText(const ZelCapture& capture);

}  // namespace corvalis
