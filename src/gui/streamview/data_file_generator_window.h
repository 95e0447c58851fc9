// The data-file generator window "Data File Generator": the bus, port and tone settings with the
// rates and the frame block that they give, and "Generate Data File", which writes the stream data
// file that the traffic generator plays as a channel feed (core/streamview/data_file_generator.h).
//
// Every change of a setting runs GetValues: the controls are read into the window's form, the
// core derives the properties and texts, and the form is shown again with the controls' change
// signals blocked, so that nothing it writes runs GetValues a second time. A field that the user
// types in is never rewritten: the sample interval and sample size are held within their limits
// when the editing ends (Enter, the focus leaving the field) and when the file is generated.
//
// The file is written on the window's task from a snapshot of the settings, with a progress bar
// under the labels; while it runs the button reads "Cancel" and stops it, and a stopped run leaves
// no file. When a run ends the window is at rest again before a failure is reported.
//
// One shared instance per main window: ShowDataFileGenerator creates it when none is open. Closing
// it stops a run and waits for it; a window opened again starts from the layout's values.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/model/task.h"
#include "core/streamview/data_file_generator.h"
#include "gui/layout/control_table.h"

namespace corvalis {

class TaskPump;
class UserDialogs;
struct Module1Module;

// The generator window's controls, in window coordinates of the content drawn at 660 x 411.
std::span<const ControlRecord> DataFileGeneratorControls();

class DataFileGenerator : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 660;
  static constexpr int kHeight = 411;
  static constexpr char kGenerateCaption[] = "Generate Data File";
  static constexpr char kCancelCaption[] = "Cancel";

  // The window reads decimal fields with the separators of `module1` (copied now); reports and the
  // save dialog go through `dialogs` (nullptr: modal boxes). It deletes itself when closed.
  DataFileGenerator(const Module1Module& module1, UserDialogs* dialogs, QWidget* owner);
  ~DataFileGenerator() override;

  ControlTable& Controls() { return *controls_; }
  const DataFileGeneratorState& State() const { return state_; }

  // The seed of the dither of the next generation; a fresh random number unless replaced.
  std::function<uint64_t()> NextSeed;

  void Event_Open();
  // Reads the controls, derives the properties and shows the result; the port fields as they stand,
  // or held within their limits once their editing has ended.
  void GetValues(FieldEdit edit = FieldEdit::Typing);
  void PopDataMode_Change();
  void PopChannels_Change();
  // The shared body of the other settings' change handlers.
  void SettingChanged();
  // Enter or the focus leaving the sample interval or sample size field.
  void PortField_EditingFinished();
  // Asks for the file and starts writing it; while a run goes, stops it.
  void B_Generate_Action();

  bool IsRunning() const { return running_; }
  // Waits for a run to end and delivers what it posted (tests).
  void WaitForRun();
  // True once the window has closed (it is then being deleted).
  bool IsClosed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ReadForm();
  void ShowForm();
  void RunUpdate(const Dictionary& args);
  void RunEnded();

  std::unique_ptr<Module1Module> module1_;  // the separators only
  UserDialogs* dialogs_;
  std::unique_ptr<UserDialogs> ownDialogs_;
  ControlTable* controls_ = nullptr;
  DataFileGeneratorState state_;
  DataFileGeneratorForm form_;
  bool running_ = false;
  bool writeFailed_ = false;  // the run that is ending failed: reported once the window is at rest
  bool closed_ = false;
  std::unique_ptr<TaskPump> pump_;  // last: stopped and joined first
};

// The open generator window of `owner`, or nullptr.
DataFileGenerator* DataFileGeneratorOf(QWidget* owner);
// Tools > "Data File Generator": the shared window of `owner` (created when none is open), shown and
// brought to the front.
DataFileGenerator* ShowDataFileGenerator(const Module1Module& module1, UserDialogs* dialogs, QWidget* owner);

}  // namespace corvalis
