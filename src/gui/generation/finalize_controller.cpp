#include "gui/generation/finalize_controller.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <any>
#include <string>

#include "core/generation/script_build.h"
#include "core/model/session.h"
#include "gui/generation/finalize_window.h"
#include "gui/scriptview/script_view.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

int64_t IntegerOf(const std::any& value) {
  if (const auto* number = std::any_cast<int64_t>(&value)) return *number;
  if (const auto* number = std::any_cast<int>(&value)) return *number;
  return 0;
}

QString TextOf(const std::any& value) {
  if (const auto* text = std::any_cast<std::string>(&value)) return QString::fromStdString(*text);
  if (const auto* text = std::any_cast<const char*>(&value)) return QString::fromUtf8(*text);
  return QString();
}

// The key that carries the script length with "EventListOK": the run reads it on its own thread
// right after the expansion, so the window never reads the snapshot while the run changes it.
constexpr const char* kScriptLengthKey = "ScriptListCount";
// The key that carries the build with "OpenScriptView": made on the run's thread, where the pass
// that counts the script's size may take its time, from a snapshot that the run no longer changes.
constexpr const char* kScriptBuildKey = "ScriptBuild";

}  // namespace

FinalizeController::FinalizeController(Session& session, std::filesystem::path home, UserDialogs* dialogs,
                                       QWidget* parent)
    : QObject(parent),
      session_(session),
      home_(std::move(home)),
      dialogs_(dialogs),
      owner_(parent),
      pump_(std::make_unique<TaskPump>()) {
  setObjectName(QStringLiteral("TaskFinalize"));
  timer_.setObjectName(QStringLiteral("TimerXMLProgress"));
  timer_.setInterval(100);
  timer_.setSingleShot(false);
  connect(&timer_, &QTimer::timeout, this, &FinalizeController::TimerXMLProgress_Action);
  connect(pump_.get(), &TaskPump::UpdateUI, this, &FinalizeController::TaskFinalize_UpdateUI);
  connect(pump_.get(), &TaskPump::Finished, this, [this] { RunClosed(true, QString()); });
  connect(pump_.get(), &TaskPump::Killed, this, [this] { RunClosed(false, QString()); });
  connect(pump_.get(), &TaskPump::Failed, this, [this](const QString& message) { RunClosed(false, message); });
}

FinalizeController::~FinalizeController() {
  timer_.stop();
  pump_.reset();  // stops and joins a run before anything it uses goes
}

void FinalizeController::B_Finalize_Action() {
  Generate(kTargetView);
}

void FinalizeController::B_SendToTG_Action() {
  Generate(kTargetSendToGenerator);
}

bool FinalizeController::_FileGenerateXMLScript_Action() {
  Generate(kTargetView);
  return true;
}

bool FinalizeController::_FileSendScripttoTrafficGenerator_Action() {
  Generate(kTargetSendToGenerator);
  return true;
}

void FinalizeController::Generate(int64_t target) {
  // A new build replaces the build that an open finalize-script window shows: test edits of its BRA
  // blocks are offered first, and a Cancel starts nothing.
  if (!running_ && !scriptView_.isNull() && scriptView_->isVisible() &&
      !scriptView_->KeepOrDropEditedBlocks())
    return;
  ShowProgressWindow();
  // The running run keeps the target it started with (it reads its own snapshot); the setting is
  // what the next run reads.
  session_.Window1.flgGenerationTarget = target;
  if (!running_) Start();
}

void FinalizeController::Start() {
  // The run replaces the build the session holds, whatever its end (its results are applied even
  // when it stops short), and builds anew from the event list: the build goes now, and a
  // finalize-script window that shows it closes (Generate has offered its edited BRA blocks). So a
  // new build never shares the memory with the one it replaces, however quickly the user clicks
  // FINALIZE again.
  if (!scriptView_.isNull()) {
    if (scriptView_->isVisible()) scriptView_->CloseReplaced();
    scriptView_ = nullptr;
  }
  session_.Messages.ClearScript();
  session_.Window1.strXML.clear();
  job_.reset();
  job_ = std::make_shared<FinalizeJob>();
  job_->snapshot = SnapshotSharingEvents(session_);
  job_->settings.home = home_;
  job_->settings.decimalSeparator = decimalSeparator_;
  job_->settings.programFolder = programFolder_;
  job_->settings.pause = pause_;
  Task& task = pump_->GetTask();
  const std::shared_ptr<FinalizeJob> job = job_;
  task.OnRun = [&task, job](std::stop_token stop) {
    const ProgressPost post = [&task, &job](const std::string& key, const std::any& value) {
      Dictionary report{{key, value}};
      if (key == "EventListOK") report[kScriptLengthKey] = job->snapshot.Messages.ScriptListCount;
      if (key == "OpenScriptView") report[kScriptBuildKey] = MakeScriptBuild(job->snapshot);
      task.UpdateUI(report);
    };
    job->outcome = RunFinalize(job->snapshot, job->settings, post, stop, &job->progress);
  };
  applied_ = false;
  running_ = pump_->Run();
}

FinalizeOutcome FinalizeController::BuildNow(int64_t target, const ProgressPost& post) {
  FinalizeSettings settings;
  settings.home = home_;
  settings.decimalSeparator = decimalSeparator_;
  settings.programFolder = programFolder_;
  settings.pause = std::chrono::milliseconds(0);
  Window1State& w = session_.Window1;
  // The run takes its target from the window's setting; this build chooses its own and leaves the
  // setting as it was.
  const int64_t savedTarget = w.flgGenerationTarget;
  struct Restore {
    Window1State& w;
    int64_t target;
    ~Restore() { w.flgGenerationTarget = target; }
  } restore{w, savedTarget};
  w.flgGenerationTarget = target;
  FinalizeOutcome outcome;
  try {
    outcome = RunFinalize(session_, settings, post);
  } catch (...) {
    // What the run changed before it failed is shown too.
    emit ScriptReplaced();
    throw;
  }
  emit ScriptReplaced();
  return outcome;
}

void FinalizeController::Stop() {
  timer_.stop();
  if (!running_) return;
  pump_->Kill();
  pump_->GetTask().Join();
  // The run's last reports go nowhere: the windows are closing.
  pump_->blockSignals(true);
  pump_->Drain();
  pump_->blockSignals(false);
  running_ = false;
}

Finalize* FinalizeController::ProgressWindow() const {
  return progress_.data();
}

ScriptView* FinalizeController::ScriptWindow() const {
  return scriptView_.data();
}

Finalize* FinalizeController::ShowProgressWindow() {
  if (progress_.isNull()) {
    progress_ = new Finalize(owner_);
    connect(progress_.data(), &QObject::destroyed, this, [this] {
      // Closed by the user: after the end of a run no tick may open it again.
      if (!running_) timer_.stop();
    });
  }
  if (!progress_->isVisible()) {
    progress_->show();
    progress_->raise();
  }
  return progress_;
}

void FinalizeController::TaskFinalize_UpdateUI(const Dictionary& args) {
  const auto has = [&args](const char* key) { return args.find(key) != args.end(); };
  const auto value = [&args](const char* key) -> const std::any& { return args.at(key); };
  const auto append = [this](const QString& text) { ShowProgressWindow()->Append(text); };

  if (has("CloseFinalize") && !progress_.isNull()) progress_->close();
  if (has("TaskOver")) append(QStringLiteral("\nGeneration finished.  Congratulations."));
  if (has("OpenScriptView")) {
    std::shared_ptr<const ScriptBuild> build;
    if (has(kScriptBuildKey)) {
      if (const auto* made = std::any_cast<std::shared_ptr<const ScriptBuild>>(&value(kScriptBuildKey)))
        build = *made;
    }
    OpenScriptView(std::move(build));
  }
  if (has("EventListOK")) {
    Finalize* window = ShowProgressWindow();
    window->SetMark(QStringLiteral("C_EventList"), true);
    QProgressBar* bar = window->ProgressBarXML();
    const int64_t length =
        has(kScriptLengthKey) ? IntegerOf(value(kScriptLengthKey)) : session_.Messages.ScriptListCount;
    bar->setVisible(true);
    bar->setRange(0, static_cast<int>(std::clamp<int64_t>(length, 0, INT32_MAX)));
    bar->setValue(0);
    bar->repaint();
    timer_.start();
  }
  if (has("XMLScriptOK")) {
    Finalize* window = ShowProgressWindow();
    window->SetMark(QStringLiteral("C_XMLScript"), true);
    window->ProgressBarXML()->setVisible(false);
    timer_.stop();
  }
  if (has("XMLScriptError"))
    append(QStringLiteral("  Error --> XML script: ") + TextOf(value("XMLScriptError")) + '\n');
  if (has("BRATransactionOK")) ShowProgressWindow()->SetMark(QStringLiteral("C_BRATransactions"), true);
  if (has("BRA_NewTransaction"))
    append(QStringLiteral("Processing BRA transaction %1\n").arg(IntegerOf(value("BRA_NewTransaction"))));
  if (has("BRA_XMLParsing")) append(QStringLiteral("- Parsing XML file ") + TextOf(value("BRA_XMLParsing")) + '\n');
  if (has("BRA_XMLParsingError")) append(QStringLiteral("  Error --> File not found\n"));
  if (has("BRA_BlockGeneration")) append(QStringLiteral("- Generating BRA blocks\n"));
  if (has("BRA_StreamError")) append(QStringLiteral("  Error --> Stream does not exist\n"));
  if (has("BRA_FileGeneration"))
    append(QStringLiteral("- Generating BRA file ") + TextOf(value("BRA_FileGeneration")) + '\n');
  if (has("BRA_FileGenerationError")) append(QStringLiteral("  Error --> File generation error\n"));
  if (has("BRA_FeedError")) append(QStringLiteral("  Error --> ") + TextOf(value("BRA_FeedError")) + '\n');
  if (has("CommandFileError")) {
    std::filesystem::path command = CommandFile(home_);
    command.make_preferred();
    append(QStringLiteral("  Error --> Command file not written: %1 (%2)\n")
               .arg(QString::fromStdU16String(command.u16string()))
               .arg(IntegerOf(value("CommandFileError"))));
  }
}

void FinalizeController::TimerXMLProgress_Action() {
  if (!running_ || !job_) {
    timer_.stop();
    return;
  }
  QProgressBar* bar = ShowProgressWindow()->ProgressBarXML();
  // Entries that later passes add can take the index past the maximum taken earlier.
  bar->setValue(static_cast<int>(std::clamp<int64_t>(job_->progress.load(), 0, bar->maximum())));
  bar->repaint();
}

void FinalizeController::ApplyResults() {
  if (applied_ || !job_) return;
  ApplyFinalizeResult(session_, job_->snapshot);
  applied_ = true;
  emit ScriptReplaced();
}

void FinalizeController::OpenScriptView(std::shared_ptr<const ScriptBuild> build) {
  ApplyResults();
  if (!scriptView_.isNull()) {
    scriptView_->CloseReplaced();
    scriptView_ = nullptr;
  }
  ScriptViewSettings settings{home_, programFolder_, decimalSeparator_};
  scriptView_ = new ScriptView(session_, settings, dialogs_, owner_, std::move(build));
  connect(scriptView_.data(), &ScriptView::EventListSaved, this, &FinalizeController::EventListSaved);
  // The window's own send is SEND TO TG: one path, which asks about its BRA test edits first.
  connect(scriptView_.data(), &ScriptView::SendToGeneratorRequested, this, &FinalizeController::B_SendToTG_Action);
}

void FinalizeController::FollowReplaced(ReplacedParts parts) {
  // A run going on the event list or a library that the user has just replaced (File > Open, New,
  // Open Stream Library ... once the progress window was closed) builds for what is no longer
  // loaded: it stops, and nothing of it is handed back or opened. A remote command never gets
  // here during a run: it is answered busy.
  if (running_ && (parts & (kReplacedEventList | kReplacedDeviceLibrary | kReplacedStreamLibrary)) != 0) {
    Stop();
    if (!progress_.isNull()) progress_->close();
  }
  ScriptView* view = scriptView_.data();
  if (view == nullptr || !view->isVisible()) return;
  // A window that FINALIZE has just opened on the new build stays.
  const bool replaced =
      (parts & kReplacedEventList) != 0 || ((parts & kReplacedScript) != 0 && !view->ShowsCurrentBuild());
  if (!replaced) return;
  view->CloseReplaced();
  scriptView_ = nullptr;
}

void FinalizeController::RunClosed(bool finished, const QString& failure) {
  timer_.stop();
  ApplyResults();
  running_ = false;
  if (finished && job_) lastOutcome_ = job_->outcome;
  if (!finished) {
    lastOutcome_ = FinalizeOutcome();
    if (!failure.isEmpty()) ShowProgressWindow()->Append(QStringLiteral("  Error --> ") + failure + '\n');
  }
  emit RunEnded(finished && lastOutcome_.succeeded);
}

}  // namespace corvalis
