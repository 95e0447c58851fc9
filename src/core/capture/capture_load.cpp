/*
 * Fills the request's ZelCapture from a file and reports through the task's updates.
 * TaskLoadZel_Run sets the opening and closing posts around LoadZelPasses, which runs the reading,
 * the parity, the command analysis and the SSP check in that order. Only the reading has a thread
 * of its own, in ReadWithProgress; the later passes start on the calling thread after that thread
 * has been joined. A stop request is looked for between passes and ends the load without a failure
 * post.
 */
#include "core/capture/capture_load.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/capture/command_analysis.h"
#include "core/capture/zel_reader.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

using namespace std::chrono_literals;

void Post(Task& task, const char* key) { task.UpdateUI({{key, int64_t{0}}}); }

// May run while the reader is still working. The values are fetched one after another, so one post
// can mix slightly different moments of the read.
LoadProgressPost ProgressOf(const ZelCapture& capture) {
  LoadProgressPost p;
  p.Position = capture.iZELLoadPosition.load();
  p.FileSize = capture.iZELFileSize.load();
  p.Complete = capture.Frames.CompleteCount();
  p.Loaded = capture.flgFileLoaded.load() == 1;
  return p;
}

// Runs the reader on a thread of its own while this one posts its progress once per period.
FileResult ReadWithProgress(Task& task, const LoadRequest& request, const std::stop_token& stop) {
  ZelCapture& capture = *request.Capture;
  FileResult result = FileResult::kFileNotFound;
  std::exception_ptr error;
  std::mutex lock;
  std::condition_variable_any wake;
  bool done = false;
  // The reader works on this function's locals by reference, so it must be joined before they go
  // out of scope. `result` and `error` are read only after the join, which makes its writes
  // visible here.
  std::thread reader([&] {
    try {
      result = FileLoadZelRev2(capture, request.File, stop);
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is kept and thrown
      // again on the calling thread.
      error = std::current_exception();
    }
    // Setting the flag under the lock keeps the waiting side from missing the wake-up between its
    // test and its sleep.
    std::lock_guard guard(lock);
    done = true;
    wake.notify_all();
  });
  {
    std::unique_lock guard(lock);
    while (!done) {
      // Wakes when the reader ends, when the period is over or when the load is stopped; a stopped
      // reader ends soon after (it reads the same token).
      if (wake.wait_for(guard, stop, request.ProgressPeriod, [&] { return done; })) break;
      if (stop.stop_requested()) {
        // Waits without the token: once a stop is requested, the wait above returns at once, and
        // the loop would spin and post until the reader ended.
        wake.wait(guard, [&] { return done; });
        break;
      }
      // The lock is released during the post so that the reader can finish meanwhile.
      guard.unlock();
      task.UpdateUI({{kLoadKeyProgress, ProgressOf(capture)}});
      guard.lock();
    }
  }
  reader.join();
  if (error) std::rethrow_exception(error);
  return result;
}

}  // namespace

LoadOutcome LoadZelPasses(Task& task, const LoadRequest& request, std::stop_token stop) {
  ZelCapture& capture = *request.Capture;
  // Options and colours must be in place before the reader starts, since it is handed only the
  // capture, the file and the token.
  capture.Options = request.Options;
  capture.StreamState.ColorSet = request.ColorSet;
  const FileResult result = ReadWithProgress(task, request, stop);
  // Tested before the result, so a read cut short by a stop is not reported as a failed one.
  if (stop.stop_requested()) return LoadOutcome::kStopped;
  if (result != FileResult::kOk) {
    task.UpdateUI({{kLoadKeyProgress, ProgressOf(capture)}});
    task.UpdateUI({{kLoadKeyFailed, LoadFailureText(request.File, result, capture.iZELLoadPosition.load())}});
    return LoadOutcome::kFailed;
  }
  // The reader measures a frame's frequency to the next frame: the last one takes its
  // predecessor's, before the parity and the analysis read it.
  const uint64_t count = capture.Frames.Size();
  if (count >= 2) capture.Frames.SetBusFrequency(count - 1, capture.Frames.BusFrequency(count - 2));
  task.UpdateUI({{kLoadKeyProgress, ProgressOf(capture)}});

  if (request.Options.flgCheckParity == 1) {
    const std::string failed = ComputeParity(capture);
    if (!failed.empty()) task.UpdateUI({{kLoadKeyError, failed}});
  }
  if (stop.stop_requested()) return LoadOutcome::kStopped;
  const std::string failed = AnalyzeCmd(capture, stop);
  // The stop is tested before the text is posted, so a stopped analysis raises no "Error".
  if (stop.stop_requested()) return LoadOutcome::kStopped;
  if (!failed.empty()) task.UpdateUI({{kLoadKeyError, failed}});
  AnalyzeSSP(capture);
  if (stop.stop_requested()) return LoadOutcome::kStopped;
  return LoadOutcome::kDone;
}

void TaskLoadZel_Run(Task& task, const LoadRequest& request, std::stop_token stop) {
  std::error_code ec;
  // With an error_code, exists() reports trouble as false instead of throwing. The last test
  // guards the dereference in LoadZelPasses.
  if (request.File.empty() || !std::filesystem::exists(request.File, ec) || !request.Capture) return;

  Post(task, kLoadKeyLoadZel);
  if (!Task::Sleep(stop, 50ms)) return;
  switch (LoadZelPasses(task, request, stop)) {
    case LoadOutcome::kStopped:
      return;
    case LoadOutcome::kFailed:
      Post(task, kLoadKeyHide);
      Task::Sleep(stop, 50ms);
      return;
    case LoadOutcome::kDone:
      break;
  }
  Post(task, kLoadKeyUpdate);
  Post(task, kLoadKeyFinished);
  // The result is ignored on purpose of order: "Hide" follows even if a stop cuts this wait short.
  Task::Sleep(stop, 500ms);
  Post(task, kLoadKeyHide);
}

std::string LoadFailureText(const std::filesystem::path& file, FileResult result, int64_t offset) {
  std::string reason;
  switch (result) {
    case FileResult::kInvalidFormat:
      reason = "a record that is not a frame";
      break;
    case FileResult::kFileNotFound:
      reason = "the file could not be opened or read";
      break;
    default:
      reason = Fmt("result %lld", static_cast<long long>(ResultCode(result)));
      break;
  }
  return "The capture \"" + CapturePathText(file) + "\" could not be loaded: " + reason +
         Fmt(" (at byte %lld).", static_cast<long long>(offset)) + " The capture shown before stays.";
}

std::string LoadStoppedText(const std::filesystem::path& file, int64_t offset) {
  return "The load of the capture \"" + CapturePathText(file) +
         Fmt("\" was stopped at byte %lld.", static_cast<long long>(offset)) + " The capture shown before stays.";
}

std::string LoadNotesText(const ZelCapture& capture) {
  std::string text;
  for (const LoadNote& note : capture.LoadNotes)
    text += note.Text + Fmt(" (at byte %llu)\n", static_cast<unsigned long long>(note.Offset));
  if (text.empty()) return text;
  // Drops the newline after the last note; the return above ensures there is one to drop.
  text.pop_back();
  return "Notes on the capture \"" + CapturePathText(capture.SourceFile) +
         "\":\n" + text;
}

}  // namespace corvalis
