/*
 * Runs one sample extraction at a time on the window's TaskExtractSample task and carries its
 * outcome back to the user. Start() validates the chosen stream into a Request, stops earlier
 * work, shows the progress display and launches the job, which reports through updates tagged with
 * a job number. OnUpdate() only stores what arrives; Timer2Action() polls it, and once running_ is
 * false applies the result and opens the viewer or shows the failure. Stop() must come before a
 * new job starts, because it raises job_, joins the task and clears request_ and result_.
 */
#include "gui/capture/sample_extraction_job.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <any>
#include <string>
#include <utility>

#include "core/capture/zel_capture.h"
#include "core/capture/zel_reader.h"
#include "core/model/device.h"
#include "gui/shared/user_dialogs.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

const QString kProgressCaption = QStringLiteral("Sample Extraction...");
const QString kFailureMessage = QStringLiteral("An error happened during the sample extraction");

// Gives null both for a missing key and for a value of another type. The type must match exactly:
// "Maximum" is stored as int64_t, so reading it as int would find nothing.
template <class T>
const T* Value(const Dictionary& args, const char* name) {
  const auto it = args.find(name);
  return it == args.end() ? nullptr : std::any_cast<T>(&it->second);
}

}  // namespace

SampleExtractionJob::SampleExtractionJob(ZelParser& window) : ParserPageController(window) {
  TaskPump& pump = window_.TaskExtractSample();
  QObject::connect(&pump, &TaskPump::UpdateUI, &context_, [this](const Dictionary& args) { OnUpdate(args); });
  // Jobs of earlier requests are drained when they are stopped: an end arriving here is the
  // current job's.
  const auto ended = [this] { running_ = false; };
  QObject::connect(&pump, &TaskPump::Finished, &context_, ended);
  QObject::connect(&pump, &TaskPump::Killed, &context_, ended);
  QObject::connect(&pump, &TaskPump::Failed, &context_, ended);

  ZelParserHooks& hooks = window_.Hooks();
  hooks.StartSampleExtraction = [this] { return Start(); };
  hooks.StopSampleExtraction = [this] { Stop(); };
  hooks.Timer2Action = [this] { Timer2Action(); };
}

SampleExtractionJob::~SampleExtractionJob() {
  // The window has stopped and joined the task before its controllers go; a controller dropped on
  // its own stops its job here.
  TaskPump& pump = window_.TaskExtractSample();
  pump.Kill();
  pump.GetTask().Join();
}

bool SampleExtractionJob::Start() {
  ZelParserState& state = window_.State();
  // A capture still loading is being filled on the load's thread: nothing is read from it yet.
  if (window_.TaskLoadZel().GetTask().IsRunning()) return false;

  // The request is built in a local, so each early return below leaves a job under way and its
  // request_ untouched.
  Request request;
  request.capture = window_.Capture();
  request.slave = state.iAxSlaveID;
  request.port = state.iAxPortID;
  request.index = state.iAxStreamID;
  const auto& devices = request.capture->CapturedDevices;
  if (request.slave < 0 || request.port < 0 || request.index < 0) return false;
  if (static_cast<size_t>(request.slave) >= devices.size() || !devices[request.slave]) return false;
  request.device = devices[request.slave];
  if (static_cast<size_t>(request.port) >= request.device->Ports.size() || !request.device->Ports[request.port])
    return false;
  const auto& streams = request.device->Ports[request.port]->Streams;
  if (static_cast<size_t>(request.index) >= streams.size() || !streams[request.index]) return false;
  request.stream = streams[request.index];
  // A copy, not a reference: the job reads it on its own thread, and Locate() later compares it
  // with the stream's definition at that time.
  request.definition = CapturedStreamDefinitionOf(*request.device, *request.stream);

  // The same stream asked for again before its end: the request under way stands.
  if (request_ && request_->stream == request.stream && request_->capture == request.capture &&
      (running_ || window_.Timer2().isActive()))
    return false;

  // Has to precede the next lines: Stop() hides the progress display, stops Timer2 and clears
  // request_, which are all set up again from here.
  Stop();
  ShowProgress(true);
  window_.Timer2().setSingleShot(false);
  window_.Timer2().start();

  // Read before the move below, which leaves request.stream empty. When the samples exist already,
  // no job starts and running_ stays false, so the first tick goes straight to the end.
  const bool extracted = SamplesExtracted(*request.stream);
  request_ = std::move(request);
  if (extracted) return true;

  // Stop() has raised job_ as well, so numbers can skip: with job 4 under way, Stop() makes it 5
  // and this job gets 6. An update still tagged 4 is then ignored.
  const uint64_t job = ++job_;
  TaskPump& pump = window_.TaskExtractSample();
  Task& task = pump.GetTask();
  // The job captures copies and the task, not this controller. Its shared pointer keeps the
  // capture's Frames alive even when the window changes to another capture during the run.
  task.OnRun = [&task, job, capture = request_->capture, definition = request_->definition](std::stop_token stop) {
    SampleProgress progress;
    progress.Maximum = [&task, job](int64_t maximum) { task.UpdateUI({{"Job", job}, {"Maximum", maximum}}); };
    progress.Update = [&task, job](int64_t value) { task.UpdateUI({{"Job", job}, {"Update", value}}); };
    // Shared so that the update carries a pointer and the samples are not copied on their way to
    // result_.
    auto result = std::make_shared<const SampleExtractionResult>(
        ExtractSamples(capture->Frames, definition, stop, progress));
    task.UpdateUI({{"Job", job}, {"Result", result}});
  };
  // If Run() returns false, the next tick finds neither a running job nor a result and ends the
  // request as a failure.
  running_ = pump.Run();
  return true;
}

void SampleExtractionJob::Stop() {
  TaskPump& pump = window_.TaskExtractSample();
  ++job_;  // whatever the stopped job still reports is dropped
  // The order matters: the task is told to end, then waited for, and only then are its pending
  // reports drained, when no new ones can be added.
  if (running_ || pump.GetTask().IsRunning()) {
    pump.Kill();
    pump.GetTask().Join();
    pump.Drain();
  }
  running_ = false;
  request_.reset();
  result_.reset();
  // An active Timer2 is the sign that Start() put the progress display up; otherwise the display
  // is left alone.
  if (window_.Timer2().isActive()) {
    window_.Timer2().stop();
    ShowProgress(false);
  }
}

void SampleExtractionJob::OnUpdate(const Dictionary& args) {
  const uint64_t* job = Value<uint64_t>(args, "Job");
  // The whole update is dropped when it carries no number or that of an earlier job, so neither
  // the counters nor result_ mix two runs.
  if (job == nullptr || *job != job_) return;
  ZelParserState& state = window_.State();
  if (const auto* maximum = Value<int64_t>(args, "Maximum")) state.iFrameMaximum = *maximum;
  if (const auto* value = Value<int64_t>(args, "Update")) state.iFrameUpdate = *value;
  if (const auto* result = Value<std::shared_ptr<const SampleExtractionResult>>(args, "Result")) result_ = *result;
}

void SampleExtractionJob::Timer2Action() {
  const ZelParserState& counters = window_.State();
  if (auto* bar = window_.control<QProgressBar>(QStringLiteral("ProgressBarImport"))) {
    bar->setMaximum(static_cast<int>(counters.iFrameMaximum));
    bar->setValue(static_cast<int>(counters.iFrameUpdate));
    bar->repaint();
  }
  // Until an end signal clears running_, a tick does no more than move the bar.
  if (running_) return;

  ShowProgress(false);
  window_.Timer2().stop();
  if (!request_) return;
  // Request and result are taken out of the members before the viewer or the message opens, so a
  // new Start() made meanwhile does not meet the finished request.
  Request request = std::move(*request_);
  request_.reset();
  const std::shared_ptr<const SampleExtractionResult> result = std::move(result_);
  result_.reset();

  // The stream deleted, moved to another capture or redefined meanwhile: its result is dropped.
  if (!Locate(request)) return;
  if (result) ApplySampleResult(*request.stream, *result);

  ZelParserState& state = window_.State();
  // The stream itself decides, not the presence of a result: a request for a stream extracted
  // earlier has no result and still opens the viewer.
  if (SamplesExtracted(*request.stream)) {
    if (ZelParserHooks& hooks = window_.Hooks(); hooks.ShowDataStreamViewer) {
      state.flgShowDataStream = 1;
      hooks.ShowDataStreamViewer(request.slave, request.port, request.index);
    }
    return;
  }
  // A capture file shortened since the load is named: asking again cannot mend it.
  QString message = kFailureMessage;
  if (result && result->FileShortened)
    message += QStringLiteral("\n") + QString::fromStdString(CaptureShortenedText(request.capture->SourceFile));
  window_.Dialogs().ShowMessage(&window_, message);
  state.flgShowDataStream = 0;
}

// Finds the stream by pointer identity and writes its present position into the request. If the
// device stood at 2 and the one at 0 was removed, request.slave becomes 1.
bool SampleExtractionJob::Locate(Request& request) const {
  const std::shared_ptr<ZelCapture>& capture = window_.Capture();
  if (capture != request.capture) return false;
  for (size_t d = 0; d < capture->CapturedDevices.size(); ++d) {
    const auto& device = capture->CapturedDevices[d];
    if (device != request.device) continue;
    for (size_t p = 0; p < device->Ports.size(); ++p) {
      if (!device->Ports[p]) continue;
      const auto& streams = device->Ports[p]->Streams;
      for (size_t s = 0; s < streams.size(); ++s) {
        if (streams[s] != request.stream) continue;
        // The indices are kept as int8_t, so a position above 127 cannot be expressed and counts
        // as not found.
        if (d > 127 || p > 127 || s > 127) return false;
        if (!(CapturedStreamDefinitionOf(*device, *request.stream) == request.definition)) return false;
        request.slave = static_cast<int8_t>(d);
        request.port = static_cast<int8_t>(p);
        request.index = static_cast<int8_t>(s);
        return true;
      }
    }
  }
  return false;
}

void SampleExtractionJob::ShowProgress(bool visible) {
  if (auto* bar = window_.control<QProgressBar>(QStringLiteral("ProgressBarImport"))) {
    if (visible) bar->setValue(0);
    bar->setVisible(visible);
    bar->repaint();
  }
  if (auto* label = window_.control<QLabel>(QStringLiteral("L_ProgressImport"))) {
    if (visible) label->setText(kProgressCaption);
    label->setVisible(visible);
    label->repaint();
  }
}

// Unlike Stop(), leaves Timer2 and the task alone. A tick that still came would find no request_
// and return after hiding the progress display.
void SampleExtractionJob::Closing() {
  // The window has stopped and joined the task; what it may still deliver is dropped.
  ++job_;
  running_ = false;
  request_.reset();
  result_.reset();
}

}  // namespace corvalis
