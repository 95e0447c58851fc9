// The sample extraction of a captured stream ("Show Stream Content" on the "Data Streams" page):
// the job TaskExtractSample, its progress on ProgressBarImport and L_ProgressImport, and its end,
// which opens the data stream viewer on the stream or reports the failure.
//
// The request holds its stream for the whole run: the capture, the device and the stream (shared)
// with their indices, and a copy of the stream's definition that the job reads on its own thread.
// The job touches neither a widget nor the live stream; it reports its progress and its result as
// task updates, and the final tick of Timer2 stores the result in the stream it was asked for,
// only while that stream is still in the capture shown with the same definition.
//
// Fills the hooks StartSampleExtraction, StopSampleExtraction and Timer2Action.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/capture/sample_extraction.h"
#include "core/model/task.h"
#include "gui/capture/parser_window.h"

namespace corvalis {

class SampleExtractionJob : public ParserPageController {
 public:
  explicit SampleExtractionJob(ZelParser& window);
  ~SampleExtractionJob() override;

  // The extraction of the chosen stream (iAxSlaveID, iAxPortID, iAxStreamID): the progress display
  // at 0 with "Sample Extraction...", Timer2 on and the job started; no job when the stream holds
  // its samples already (the first tick then opens the viewer). False, with nothing changed, when
  // the request is ignored: no chosen stream, a capture still loading, or the stream of the request
  // under way. A request for another stream stops the one under way first.
  bool Start();
  // Stops and joins the job, forgets the request and takes the progress display down.
  void Stop();
  // Timer2's tick: the bar follows the counters while the job runs; then the end.
  void Timer2Action();

  void Closing() override;

 private:
  // The stream of a request, held for its whole run.
  struct Request {
    std::shared_ptr<ZelCapture> capture;
    std::shared_ptr<Device> device;
    std::shared_ptr<Stream> stream;
    int8_t slave = -1;
    int8_t port = -1;
    int8_t index = -1;
    CapturedStreamDefinition definition;
  };

  void OnUpdate(const Dictionary& args);
  void ShowProgress(bool visible);
  // The held stream as it stands in the capture shown (its indices may have moved), or false when
  // it is gone or its definition changed.
  bool Locate(Request& request) const;

  QObject context_;  // the receiver of the pump's signals: they stop with this controller
  std::optional<Request> request_;
  std::shared_ptr<const SampleExtractionResult> result_;
  uint64_t job_ = 0;      // number of the current job; updates of earlier jobs are dropped
  bool running_ = false;  // the current job has started and its end has not arrived yet
};

}  // namespace corvalis
