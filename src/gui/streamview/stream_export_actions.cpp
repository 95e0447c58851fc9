/*
 * Takes an export from its menu item to the written file. Export asks for the name, takes the
 * snapshot, hands the writing to the pump's task and opens the progress box. The task answers
 * through dictionaries: "Done" with "Total" while it works, "Result" with the outcome code at its
 * end. The pump's closing signals all lead to Ended, which clears the running state that keeps a
 * second export out. The part at the end binds this to the viewer's menu items.
 */
#include "gui/streamview/stream_export_actions.h"

#include <QAction>
#include <QMenuBar>
#include <QProgressDialog>
#include <QWidget>
#include <any>
#include <filesystem>
#include <utility>

#include "gui/menus/menu_table.h"
#include "gui/shared/user_dialogs.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

constexpr int kProgressSteps = 1000;

// The name goes over as UTF-16, so characters outside the platform's narrow encoding survive.
std::filesystem::path PathOf(const QString& file) {
  return std::filesystem::path(file.toStdU16String());
}

// The pointer form of any_cast gives null for a value of another type instead of throwing, so a
// wrong type reads like a missing key. The types must match exactly: a plain int stored as "Done"
// would not be found as uint64_t.
template <class T>
const T* Arg(const Dictionary& args, const char* name) {
  const auto found = args.find(name);
  return found == args.end() ? nullptr : std::any_cast<T>(&found->second);
}

}  // namespace

const StreamExportItem kStreamExportItems[6] = {
    {"FileExportDataBlocks", StreamExport::DataBlocks},
    {"FileExportSamples", StreamExport::Samples},
    {"FileExportTraces", StreamExport::Traces},
    {"FileExportFFTdata", StreamExport::FFTdata},
    {"FileExportSamplesinBinary", StreamExport::SamplesBin},
    {"FileExportDataBlocksinBinary", StreamExport::DataBlocksBin},
};

StreamExportActions::StreamExportActions(QWidget& window, UserDialogs& dialogs, SamplesSource samples,
                                         SpectrumSource spectrum)
    : QObject(&window),
      window_(window),
      dialogs_(dialogs),
      samples_(std::move(samples)),
      spectrum_(std::move(spectrum)),
      pump_(std::make_unique<TaskPump>()) {
  pump_->setObjectName(QStringLiteral("TaskExportStream"));
  connect(pump_.get(), &TaskPump::UpdateUI, this, [this](const Dictionary& args) {
    // The outcome is only kept here; the message waits for Finished, when the progress box can be
    // removed first.
    if (const int64_t* result = Arg<int64_t>(args, "Result")) {
      result_ = *result;
      return;
    }
    const uint64_t* done = Arg<uint64_t>(args, "Done");
    const uint64_t* total = Arg<uint64_t>(args, "Total");
    // A total of 0 would divide by zero. Multiplying first keeps the fraction: 250 of 2000 gives
    // 250 * 1000 / 2000 = step 125.
    if (progress_ && done != nullptr && total != nullptr && *total > 0) {
      progress_->setValue(static_cast<int>(*done * kProgressSteps / *total));
    }
  });
  connect(pump_.get(), &TaskPump::Finished, this, [this] {
    // Copied before Ended, so that nothing its RunningChanged signal sets off can alter the
    // outcome tested below.
    const bool failed = result_ != 0;
    Ended();
    if (failed) dialogs_.ShowMessage(&window_, QString::fromUtf8(kStreamExportFailure));
  });
  connect(pump_.get(), &TaskPump::Killed, this, &StreamExportActions::Ended);
  connect(pump_.get(), &TaskPump::Failed, this, [this](const QString&) {
    Ended();
    dialogs_.ShowMessage(&window_, QString::fromUtf8(kStreamExportFailure));
  });
}

StreamExportActions::~StreamExportActions() = default;

bool StreamExportActions::Export(StreamExport kind, const QString& itemText) {
  // Still reported as handled, although nothing starts.
  if (running_ || shutDown_) return true;
  const StreamExportFile offer = ExportFileOf(kind);
  const QString name =
      dialogs_.GetSaveFileName(&window_, QString::fromUtf8(offer.TypeName),
                               QString::fromUtf8(offer.Extensions), QString::fromUtf8(offer.ProposedName));
  // A cancelled dialog: nothing written, nothing shown.
  if (name.isEmpty()) return true;

  // Only what the export reads is taken (the spectrum table can be tens of megabytes).
  const bool frequency = kind == StreamExport::FFTdata;
  std::shared_ptr<const StreamSamples> samples = !frequency && samples_ ? samples_() : nullptr;
  std::shared_ptr<const SpectrumSnapshot> spectrum = frequency && spectrum_ ? spectrum_() : nullptr;
  // An absent source or a null answer becomes an empty snapshot, because the task dereferences
  // both pointers whatever the kind.
  if (!samples) samples = std::make_shared<const StreamSamples>();
  if (!spectrum) spectrum = std::make_shared<const SpectrumSnapshot>();

  Task& task = pump_->GetTask();
  // The snapshots are captured as shared pointers, so they live as long as the task's function,
  // whatever the viewer replaces meanwhile.
  task.OnRun = [&task, kind, samples, spectrum, file = PathOf(name)](std::stop_token stop) {
    JobControl control{stop, [&task](uint64_t done, uint64_t total) {
                         task.UpdateUI({{"Done", done}, {"Total", total}});
                       }};
    const FileResult result = RunStreamExport(kind, file, *samples, *spectrum, control);
    if (stop.stop_requested()) return;  // cancelled: the target stays as it was, nothing to report
    task.UpdateUI({{"Result", ResultCode(result)}});
  };
  // Zero stands for success; a "Result" from the task overwrites it before Finished reads it.
  result_ = 0;
  running_ = true;
  progress_ = new QProgressDialog(itemText, QStringLiteral("Cancel"), 0, kProgressSteps, &window_);
  progress_->setObjectName(QStringLiteral("ExportProgress"));
  progress_->setWindowTitle(itemText);
  // The last progress report can reach the maximum while the task is still running. Without these
  // two settings the box would then reset and hide itself.
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setMinimumDuration(1000);
  progress_->setValue(0);
  connect(progress_, &QProgressDialog::canceled, this, &StreamExportActions::Cancel);
  emit RunningChanged(true);
  // If the pump does not start, Ended takes back the running state and the box set up above.
  if (!pump_->Run()) Ended();
  return true;
}

void StreamExportActions::Cancel() {
  // This only asks the task to stop; running_ stays true until a closing signal of the pump calls
  // Ended.
  if (running_) pump_->Kill();
}

void StreamExportActions::Shutdown() {
  shutDown_ = true;
  // Disconnecting comes first, so no closing signal can show a message during the shutdown. Ended
  // must therefore be called by hand below, after the join.
  pump_->disconnect(this);
  pump_->Kill();
  pump_->GetTask().Join();
  if (running_) Ended();
}

void StreamExportActions::Ended() {
  // Cleared before the signal, so a slot that asks Running() gets the new answer.
  running_ = false;
  // The box goes now, not at the next pass of the event loop: a failure message follows at once,
  // and the modal loop of that message would otherwise run the box's own timer and show it over
  // the message. Ended runs from the task's closing events (or the owner's shutdown), never from a
  // signal of the box itself, so deleting it here is safe.
  delete progress_.data();
  emit RunningChanged(false);
}

namespace {

class StreamExportsPart : public DataStreamViewController {
 public:
  explicit StreamExportsPart(DataStreamView& view)
      : DataStreamViewController(view),
        actions_(new StreamExportActions(
            view, view.Dialogs(), [&view] { return view.Samples(); },
            [&view] {
              return std::make_shared<const SpectrumSnapshot>(TakeSpectrumSnapshot(view.State()));
            })) {
    actions_->setObjectName(QStringLiteral("StreamExports"));
    for (const StreamExportItem& item : kStreamExportItems) {
      const QString name = QString::fromUtf8(item.Name);
      const StreamExport kind = item.Kind;
      view.SetMenuAction(name, [this, name, kind] {
        // The text is looked up at each call, so the progress box carries the entry's present
        // wording, or the item's name if the entry is not found.
        const QAction* entry = FindMenuItem(view_.MenuBar5(), name);
        return actions_->Export(kind, entry != nullptr ? entry->text() : name);
      });
    }
    QObject::connect(actions_, &StreamExportActions::RunningChanged, actions_, [this](bool running) {
      for (const StreamExportItem& item : kStreamExportItems) {
        if (QAction* entry = FindMenuItem(view_.MenuBar5(), QString::fromUtf8(item.Name)))
          entry->setEnabled(!running);
      }
    });
  }

  void Closing() override {
    // The window owns the actions object; the QPointer turns null if the window has already
    // deleted it.
    if (actions_) actions_->Shutdown();
  }

 private:
  QPointer<StreamExportActions> actions_;
};

}  // namespace

void InstallStreamExports(DataStreamView& view) {
  view.AddController(std::make_unique<StreamExportsPart>(view));
}

}  // namespace corvalis
