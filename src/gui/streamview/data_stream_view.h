// The data stream viewer window DataStreamView ("Data Stream View"): one captured stream of the
// capture parser, its information, its data blocks in a paged table, its plots, its test-pattern
// errors, and the background processing of its samples. The window owns the viewer state
// (DataStreamViewState) and is the one shared viewer: ShowDataStreamView creates it on first use
// (running its opening) and brings it to the front later; closing it stops and joins its tasks and
// releases everything, so the next viewer starts from the initial state.
//
// ---- How the plots and the exports plug in -----------------------------------------------------
//  1. Derive from DataStreamViewController in its own file (src/gui/streamview/<part>.h/.cpp). Its
//     constructor takes the window, finds its controls with view.control<T>("Name") (the canvases
//     CanvasWaveForm, CanvasZoom, CanvasFFT and CanvasBitUsage are PaintCanvas widgets; the set
//     members are view.RectChannel(i) and view.CB_Channel(i)), connects their signals, and fills
//     the hooks it owns (view.Hooks().DrawBitUsage = [this] {...}). It reads and writes the state
//     through view.State(); the processed samples (a finished snapshot that never changes, safe to
//     read at any time) are view.Samples(), also reachable as State().Samples.
//  2. Add one line for it to InstallViewerControllers (data_stream_view_controllers.cpp):
//        view.AddController(std::make_unique<MyPart>(view));
//     Controllers are made after every control exists and before the opening runs.
//  3. A File menu item gets its action with view.SetMenuAction("FileExportSamples", handler);
//     items without one stay disabled.
//  GUI tests construct the window through ShowDataStreamView and may replace any hook.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/streamview/data_stream_view_state.h"
#include "gui/capture/parser_window.h"
#include "gui/layout/control_table.h"

class QCheckBox;
class QMenuBar;
class QTimer;
class QTreeWidget;

namespace corvalis {

class DataStreamView;
class RectangleShape;
class TaskPump;
class UserDialogs;

// The calls by which the window reaches the plot and export parts. Each may be empty: that part is
// then skipped.
struct DataStreamViewHooks {
  // The bit-usage and peak-level plot drawn again from iSampleBitUsage and fValMax (PCM streams).
  std::function<void()> DrawBitUsage;
  // The overview strip and the waveform drawn again for the canvases' sizes (grid, traces, and
  // the cursors when shown).
  std::function<void()> DrawWaveform;
  // The spectrum grid made again: pFFTGrid for iFFTGridMode, fGraphFreq, iFFTGridWidth and
  // iFFTGridHeight.
  std::function<void()> DrawFFTGrid;
  // The spectra drawn over the grid and shown on CanvasFFT with iFFTXoffset and iFFTYoffset.
  std::function<void()> DrawSpectrum;
  // The spectra of the shown channels computed again (the spectrum window fTstartFFT moved), drawn
  // over the grid and shown.
  std::function<void()> NewSpectra;
  // The FFT-size popup's change: iNbrOfFFTPts, the time span, the spectra and the drawing of the
  // spectrum and the waveform. Called when the user picks a size and once after each rebuild of
  // the popup's items (which the window makes with the popup's signals blocked).
  std::function<void()> PopFFTSize_Change;
  // Channel box i (0 to 7) was ticked or unticked; iTraceEnable(i) already follows it.
  std::function<void(int channel)> ChannelShown;
};

// A part of the window (see the comment at the top).
class DataStreamViewController {
 public:
  explicit DataStreamViewController(DataStreamView& view) : view_(view) {}
  virtual ~DataStreamViewController() = default;
  DataStreamViewController(const DataStreamViewController&) = delete;
  DataStreamViewController& operator=(const DataStreamViewController&) = delete;

  // The window closes: its tasks have stopped, its state is still there.
  virtual void Closing() {}

 protected:
  DataStreamView& view_;
};

// Makes the parts of the window (data_stream_view_controllers.cpp).
void InstallViewerControllers(DataStreamView& view);

class DataStreamView : public QMainWindow {
  Q_OBJECT

 public:
  // The window with its controls, menu bar, timers and tasks, on the capture parser `parser` (not
  // owned; the parser closes the viewer before it goes). `dialogs`: the answerer of messages (not
  // owned); nullptr for modal boxes. The opening does not run yet: see Open.
  DataStreamView(ZelParser& parser, UserDialogs* dialogs, QWidget* parent = nullptr);
  ~DataStreamView() override;

  // The opening on the parser's stream CapturedDevices(slave).Ports(port).Streams(stream): the
  // controls prepared for the stream and the processing started. False, with nothing started,
  // when the indices or the stream's start frame name nothing in the parser's capture.
  bool Open(int8_t slave, int8_t port, int8_t stream);

  DataStreamViewState& State() { return state_; }
  const DataStreamViewState& State() const { return state_; }
  // The processed samples now shown (never null).
  std::shared_ptr<const StreamSamples> Samples() const { return state_.Samples; }
  DataStreamViewHooks& Hooks() { return hooks_; }
  ControlTable& Controls() { return *controls_; }
  QMenuBar* MenuBar5() const { return menuBar_; }
  UserDialogs& Dialogs() { return *dialogs_; }
  // The capture parser, or nullptr once it has gone.
  ZelParser* Parser() const { return parser_.data(); }

  // A control by name ("ListboxData", "CB_Channel(3)"), also the timers and tasks ("Timer1",
  // "TaskProcessSamples"). nullptr when there is none of that name and type.
  template <class T>
  T* control(const QString& name) const {
    if (T* found = qobject_cast<T*>(controls_->Control(name))) return found;
    return findChild<T*>(name);
  }
  RectangleShape* RectChannel(int index) const;
  QCheckBox* CB_Channel(int index) const;
  QTimer& Timer1() { return *timer1_; }
  QTimer& Timer2() { return *timer2_; }
  TaskPump& TaskProcessSamples() { return *taskProcess_; }
  TaskPump& TaskDecimateSamples() { return *taskDecimate_; }
  // Closed and waiting to be deleted: no longer the shared viewer.
  bool IsClosed() const { return closed_; }
  // A processing pass (the opening's or a rebuild) has not ended yet.
  bool IsProcessing() const { return processRunning_ || decimateRunning_; }

  // Takes a part of the window; returns it.
  template <class T>
  T& AddController(std::unique_ptr<T> controller) {
    T& added = *controller;
    controllers_.push_back(std::move(controller));
    return added;
  }

  // Attaches the action of a File menu item and enables it.
  void SetMenuAction(const QString& name, std::function<bool()> action);
  // Runs the action of the menu item `name`; false when it has none.
  bool RunMenuCommand(const QString& name);

  // ---- Operations ----
  void SetChannelColor();
  void RefreshStreamInfo();
  void InitSampleTable();
  void ShowSamples();
  // The resizing's redraws and the table's new page.
  void Event_Resized();

  // ---- Handlers ----
  void TabPanelSignal_Change(int page);
  bool ListboxData_MouseDown(int x, int y);
  bool ListboxData_CellClick(int row, int column);
  bool ListboxData_KeyDown(int key);
  bool ListboxData_MouseWheel(int delta);
  void ScrollBarSamples_ValueChanged(int value);
  void ScrollBarSampleID_ValueChanged(int value);
  void CB_Channel_Action(int index);
  void CB_ConvertPDM_Action();
  void ShowProgress(bool decimation);
  void Timer1_Action();
  void Timer2_Action();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Layout();
  void CreateControls();
  void AddMenuHandlers();
  void SetIcon();
  // The close query: the parser's highlight and flgShowDataStream; then the tasks stop.
  void Event_CancelClose();
  // Escape's and the closing's end of the block highlight in the parser's frame view.
  void EndParserHighlight();
  void StartProcessing();
  void ShowActivity(bool decimationOnly);
  void RebuildFFTSizes();
  void ProcessingFailed(const QString& reason);
  void SetScrollValue(QWidget* bar, int64_t value);

  QPointer<ZelParser> parser_;
  std::unique_ptr<UserDialogs> ownDialogs_;
  UserDialogs* dialogs_ = nullptr;
  DataStreamViewState state_;
  DataStreamViewHooks hooks_;
  ControlTable* controls_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QTimer* timer1_ = nullptr;
  QTimer* timer2_ = nullptr;
  std::vector<std::pair<QString, std::function<bool()>>> menuActions_;
  bool opened_ = false;
  bool closed_ = false;
  // The results the tasks handed back; taken in by the timers' end sequences.
  std::shared_ptr<const StreamSamples> processResult_;
  std::shared_ptr<const StreamSamples> decimateResult_;
  QString processFailure_;
  QString decimateFailure_;
  bool processRunning_ = false;
  bool decimateRunning_ = false;
  uint64_t job_ = 0;  // number of the current job; updates of earlier jobs are dropped
  // Declared after everything their jobs' results reach: they (and their jobs) go first.
  std::unique_ptr<TaskPump> taskProcess_;
  std::unique_ptr<TaskPump> taskDecimate_;
  std::vector<std::unique_ptr<DataStreamViewController>> controllers_;
};

// ---- The one shared viewer ----------------------------------------------------------------------

// The open viewer, or nullptr.
DataStreamView* FindDataStreamView();
// Shows the viewer on the parser's stream: made and opened when none is open (nullptr, with
// nothing left open, when the opening finds no such stream), brought to the front otherwise
// (keeping the stream it shows).
DataStreamView* ShowDataStreamView(ZelParser& parser, int8_t slave, int8_t port, int8_t stream,
                                   UserDialogs* dialogs);
// Closes and deletes the open viewer, if any.
void CloseDataStreamView();
// Fills the parser's hooks ShowDataStreamViewer and CloseDataStreamViewer with the shared viewer.
// A stream that cannot be shown gives "An error happened during the sample extraction" and
// clears flgShowDataStream.
void InstallDataStreamViewerHooks(ZelParser& parser, UserDialogs* dialogs);

}  // namespace corvalis
