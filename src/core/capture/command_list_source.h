// What a command-list job (a row, a search, an export) may read of a capture,
// and how a job on a worker is stopped and reports its progress.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "core/capture/zel_capture.h"

namespace corvalis {

// A capture as a command-list job may read it: the frames below FrameCount,
// and their analysis fields (Error, SSP, CommentCode, Type) and the error
// and alert lists only when Analysed. While the load runs the window reads
// the frames complete so far without their analysis; after the hand-over it
// reads everything.
struct CaptureView {
  const ZelCapture* Capture = nullptr;
  uint64_t FrameCount = 0;
  bool Analysed = false;

  bool Has(uint64_t frame) const { return Capture != nullptr && frame < FrameCount; }
};

// The whole of a capture that has been handed over to the window.
inline CaptureView HandedOver(const ZelCapture& capture) {
  return CaptureView{&capture, capture.Frames.Size(), true};
}

// A capture still being loaded: its complete frames, without their analysis.
inline CaptureView WhileLoading(const ZelCapture& capture) {
  return CaptureView{&capture, capture.Frames.CompleteCount(), false};
}

// Stop and progress of a long job. Progress(done, total) is called on the
// job's own thread now and then (never per item); it must return quickly.
struct JobControl {
  std::stop_token Stop;
  std::function<void(uint64_t done, uint64_t total)> Progress;
};

}  // namespace corvalis
