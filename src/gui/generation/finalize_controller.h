// The generation commands of the main window (FINALIZE, SEND TO TG and their File menu items
// "Generate XML Script" and "Send Script to Traffic Generator"): each shows the progress window
// "Finalization Steps" and, unless a run is going, starts the finalization run on a worker task over
// a snapshot of the session. The run's progress keys change the progress window on the
// user-interface thread; at the end the run's results go back into the session, and a FINALIZE run
// opens the finalize-script window, while a SEND TO TG run has written default.xml and __cmd.txt.
//
// The controller owns the task: destroying it (with its parent window) stops and joins the run.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/generation/finalization.h"
#include "core/model/task.h"
#include "gui/shared/replaced_parts.h"

class QWidget;

namespace corvalis {

struct Session;
class Finalize;
struct ScriptBuild;
class ScriptView;
class TaskPump;
class UserDialogs;

class FinalizeController : public QObject {
  Q_OBJECT

 public:
  // `session` is the program state the commands read and the results go to; `home` the folder under
  // which the work folder lies; `dialogs` answers the finalize-script window's dialogs (not owned);
  // `parent` is the main window, owner of the progress and finalize-script windows.
  FinalizeController(Session& session, std::filesystem::path home, UserDialogs* dialogs, QWidget* parent);
  ~FinalizeController() override;

  // The four commands. The menu handlers return true (handled).
  void B_Finalize_Action();
  void B_SendToTG_Action();
  bool _FileGenerateXMLScript_Action();
  bool _FileSendScripttoTrafficGenerator_Action();

  // The build of a remote command: the run of FINALIZE (`target` kTargetView) or SEND TO TG
  // (kTargetSendToGenerator) straight on the session, on this thread, without the progress window
  // and the finalize-script window it opens; `post` receives its steps. The generation-target
  // setting stays as it was. The script built replaces the last one as a run's does.
  FinalizeOutcome BuildNow(int64_t target, const ProgressPost& post);

  // True from the start of a run until its end has been handled on this thread.
  bool IsRunning() const { return running_; }
  // Stops a running run and waits for it (the main window calls it when it closes).
  void Stop();

  // The finalize-script window follows what the main window replaced. A replaced event list closes
  // it: the script it shows was built from a list no longer loaded, and "Save As Script File" would
  // save the other one. A script built again by another path than FINALIZE (SEND TO TG, which the
  // window's own send item runs, remote codes 8 and 10) closes it too, as the automator closes it; a
  // FINALIZE run opens a new window on its build, which stays. A stream library loaded leaves it as
  // it is: its BRA page keeps the library its script was built with, so the picture, a bit image
  // written again and the script agree. A run still going when its event list or a library is
  // replaced (by the user, once the progress window was closed) stops: its script is neither handed
  // back nor shown, and a SEND TO TG run that has not yet written __cmd.txt does not write it.
  void FollowReplaced(ReplacedParts parts);

  // The progress window and the finalize-script window when open, else nullptr.
  Finalize* ProgressWindow() const;
  ScriptView* ScriptWindow() const;
  // The progress window, opened anew in its initial state when none is open.
  Finalize* ShowProgressWindow();

  // Handles one report of the run (its progress keys) and the progress timer's tick.
  void TaskFinalize_UpdateUI(const Dictionary& args);
  void TimerXMLProgress_Action();
  QTimer& TimerXMLProgress() { return timer_; }

  // For tests and the program's settings: the folder for the XML writer's trace-file name, the
  // decimal separator (empty: the locale's) and how long the log stays up after BRA transactions.
  void SetProgramFolder(const std::filesystem::path& folder) { programFolder_ = folder; }
  void SetDecimalSeparator(const std::string& separator) { decimalSeparator_ = separator; }
  void SetClosingPause(std::chrono::milliseconds pause) { pause_ = pause; }

  // The outcome of the last finished run.
  const FinalizeOutcome& LastOutcome() const { return lastOutcome_; }

 signals:
  // A run ended (after its results were applied); `succeeded` as the run reports it.
  void RunEnded(bool succeeded);
  // The finalize-script window saved the event list (the main window may update its title).
  void EventListSaved(const QString& file);
  // A build replaced the script and its XML text in the session (a run's results applied, or the
  // end of BuildNow).
  void ScriptReplaced();

 private:
  void Generate(int64_t target);
  void Start();
  void ApplyResults();
  void RunClosed(bool finished, const QString& failure);
  // Opens the finalize-script window on `build` (none: the build the session holds).
  void OpenScriptView(std::shared_ptr<const ScriptBuild> build);

  Session& session_;
  std::filesystem::path home_;
  UserDialogs* dialogs_;
  QWidget* owner_;
  std::filesystem::path programFolder_;
  std::string decimalSeparator_;
  std::chrono::milliseconds pause_{2000};

  QPointer<Finalize> progress_;
  QPointer<ScriptView> scriptView_;
  QTimer timer_;
  bool running_ = false;
  bool applied_ = false;
  FinalizeOutcome lastOutcome_;
  std::shared_ptr<FinalizeJob> job_;
  // Last member: destroyed first, so the run is stopped and joined before the rest goes.
  std::unique_ptr<TaskPump> pump_;
};

}  // namespace corvalis
