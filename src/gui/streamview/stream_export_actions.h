// The six exports of the data stream viewer's File menu: each asks for the target in a save dialog,
// then writes on a worker task from a snapshot of the processed samples (or of the last spectrum)
// that no later processing can change, with a progress box that can cancel it. Any failure shows
// the one export message; a cancelled dialog or export writes nothing and shows nothing.
//
// The owner (the viewer) keeps this object as a child; closing the owner stops and joins a running
// export, whose temporary file then goes and whose target stays as it was.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/streamview/stream_exports.h"

class QProgressDialog;
class QWidget;

namespace corvalis {

class DataStreamView;
class TaskPump;
class UserDialogs;

// The menu items of the six exports in the viewer's menu bar, by name.
struct StreamExportItem {
  const char* Name;
  StreamExport Kind;
};
extern const StreamExportItem kStreamExportItems[6];

class StreamExportActions : public QObject {
  Q_OBJECT

 public:
  // What an export reads, taken when it starts.
  using SamplesSource = std::function<std::shared_ptr<const StreamSamples>()>;
  using SpectrumSource = std::function<std::shared_ptr<const SpectrumSnapshot>()>;

  StreamExportActions(QWidget& window, UserDialogs& dialogs, SamplesSource samples, SpectrumSource spectrum);
  ~StreamExportActions() override;

  // The menu handler of export `kind` (its text `itemText` labels the progress box): the save
  // dialog, then the export task. Returns true (handled).
  bool Export(StreamExport kind, const QString& itemText);
  // True while an export runs; a second export is not started meanwhile.
  bool Running() const { return running_; }
  // Stops the running export (the progress box's Cancel button).
  void Cancel();
  // The owner closes: a running export is stopped and waited for, and nothing more is shown.
  void Shutdown();
  // The task of the exports (tests wait for it).
  TaskPump& Pump() { return *pump_; }

 signals:
  // An export began or ended (the owner disables its export items meanwhile).
  void RunningChanged(bool running);

 private:
  void Ended();

  QWidget& window_;
  UserDialogs& dialogs_;
  SamplesSource samples_;
  SpectrumSource spectrum_;
  bool running_ = false;
  bool shutDown_ = false;
  int64_t result_ = 0;
  QPointer<QProgressDialog> progress_;
  std::unique_ptr<TaskPump> pump_;  // last: stopped and joined first
};

// The viewer's export part: its six File menu items attached to the exports (and enabled), the
// samples shown and the spectrum as they stand when an export starts, the exports stopped when the
// viewer closes.
void InstallStreamExports(DataStreamView& view);

}  // namespace corvalis
