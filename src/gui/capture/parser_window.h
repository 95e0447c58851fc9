// The capture parser window ZelParser ("DododOzer Bit Stream Parser"): the slave-status row, the
// progress controls, the search strip, the filtered and full command lists on the left and the
// analyzer pages on the right; its menu bar MenuBar4, its timers Timer1 and Timer2 and its two tasks
// TaskLoadZel and TaskExtractSample. The window owns the state of the loaded capture
// (ZelParserState) and is the one shared parser: ShowZelParser creates it on first use and brings it
// to the front later; closing it releases everything.
//
// The window is a shell. What the command lists and each analyzer page do is built by page
// controllers beside it, each a class of its own file, reached through the hooks below.
//
// ---- How a page controller plugs in ----------------------------------------------------------
//  1. Derive from ParserPageController in its own file (src/gui/capture/<page>.h/.cpp). Its
//     constructor takes the window, finds its controls with window.control<T>("Name"), connects
//     their signals, and fills the hooks it owns (window.Hooks().RefreshPortList = [this] {...}).
//     It reads and writes the window state through window.State() and the loaded capture through
//     window.Capture(); the program state (device library, stream libraries) through
//     window.GetSession().
//  2. Add one line for it to InstallPageControllers (parser_page_controllers.cpp):
//        window.AddController(std::make_unique<MyPage>(window));
//     Controllers are made after every control exists and before the window's opening runs, so the
//     opening already calls their hooks (InitFullList, LoadManID).
//     A controller that gives a command list (a QTableView) its own model calls
//     ApplyColumnWidths(view) afterwards and answers headerData with CommandListHeadings().
//  3. Call the hooks of other controllers only through window.Hooks(); an empty hook means that
//     part is not built (yet) and is skipped. Closing() runs when the window closes, after the
//     timers and both tasks have stopped and before the state goes.
//  GUI tests construct ZelParser directly and may replace any hook after construction.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/capture/parser_state.h"
#include "gui/capture/parser_options_window.h"
#include "gui/layout/control_table.h"

class QMenuBar;
class QTimer;

namespace corvalis {

class TaskPump;
class UserDialogs;
class ZelParser;
struct Session;

// Headings of the command lists, of the data-stream list and of the register list, as the window's
// opening gives them.
QStringList CommandListHeadings();
QStringList DataPortHeadings();
QStringList RegisterHeadings();

// The calls by which the window and the page controllers reach each other. Each is filled by the
// controller that owns it; every one may be empty.
struct ZelParserHooks {
  // ---- Frame content view ----
  // The empty bit-slot grid of a frame shape; sets HSize, flgFrameScrollable and ScrollFrame.
  std::function<QImage(int64_t rows, int64_t columns, int64_t ssp)> DrawFrame;
  // The grid with the data-space slots of `frame` coloured by their owning stream channel.
  std::function<QImage(const QImage& slots, uint32_t frame)> DrawChannels;
  // The coloured grid with the captured bit values of `frame`.
  std::function<QImage(const QImage& channels, uint32_t frame)> DrawFrameBits;
  std::function<void(uint32_t frame)> RefreshFrameInfo;
  std::function<void(uint32_t frame)> RefreshSlaveStatus;
  // Shows `frame` on the "Frame Content" page: the three pictures, the backdrop, the labels and the
  // slave-status ovals.
  std::function<void(uint32_t frame)> ShowFrame;

  // ---- Command lists ----
  std::function<void()> InitFullList;     // the blank rows of the full list for its height
  std::function<void()> ShowFull;         // the full list from iFullFrameIndex
  std::function<void()> RefreshFiltered;  // error and SSP marks of the filtered list
  std::function<void()> Timer1Action;     // the load-progress timer, every 25 ms
  // Shows the given frames in the filtered list (iFilteredID, or search results).
  std::function<void(const std::vector<uint32_t>& frames)> ShowFiltered;
  // The capture the command lists show: Capture() once handed over; while a load runs the capture
  // being loaded, to be read through WhileLoading (its complete frames, no analysis).
  std::function<std::shared_ptr<ZelCapture>()> ListedCapture;
  // The frames the rows of the filtered list show, in row order (what the filtered export writes).
  // Empty hook: they are read from column 0 of the list's rows.
  std::function<std::vector<uint32_t>()> FilteredRows;

  // ---- Data streams ----
  std::function<void()> RefreshPortList;
  std::function<void()> RefreshStreamDef;
  std::function<void()> Timer2Action;  // the extraction-progress timer, every 50 ms while it runs
  // Starts the extraction of the stream chosen in the data-stream list (iAxSlaveID, iAxPortID,
  // iAxStreamID). False when the request is ignored (that stream is being extracted already).
  std::function<bool()> StartSampleExtraction;
  // Makes the stream of the data-stream list's selected row the chosen stream, as a click on the
  // row does, when it is not already: Tools > "Data Stream Viewer" acts on the row it shows selected.
  std::function<void()> ChooseSelectedStream;
  // Shows the stream library editor (made and opened when none is open) on library set `set`
  // (0 to 3 = A to D). Filled by the main window, which owns what the editor needs.
  std::function<void(int64_t set)> ShowStreamLibrarySet;
  // Stops and waits for the running extraction and forgets the request: the progress display goes
  // and no result is stored. Called before a stream is deleted or updated and before a load.
  std::function<void()> StopSampleExtraction;

  // ---- BRA blocks ----
  std::function<void()> ClearBRAControls;
  std::function<void()> RefreshDP0List;
  // Sets the BRA tab to block `block` (from 1) of stream `stream` of the slave at index `slave` of
  // CapturedDevices; false (the tab as it was) when the tab has no such stream or block.
  std::function<bool(int64_t slave, int64_t stream, int64_t block)> ShowBraBlock;

  // ---- Registers, slaves, statistics ----
  std::function<void()> RefreshRegisterList;
  std::function<void()> RefreshSlaveList;
  std::function<void()> RefreshSlaveListBox;
  std::function<void()> RefreshStatistics;
  std::function<void()> LoadManID;

  // ---- Menu commands served by the controllers ----
  std::function<void()> OpenZELCapture;      // File > "Open ZEL Capture File"
  std::function<void()> OpenLastCapture;     // File > "Open Last Analyzer Capture"
  std::function<void()> SaveFilteredList;    // File > "Save Filtered List as CSV"
  std::function<void()> SaveFullList;        // File > "Save Full List as CSV"
  std::function<void()> ExportRegisterList;  // File > "Export Current Register List"

  // ---- Companion windows ----
  // The GPI logic analyser shown (created when needed) from frame 0.
  std::function<void()> ShowGpiAnalyzer;
  // The GPI logic analyser shown (created when needed) from `frame`: the context menu of the
  // command lists opens it at the frame of the frame view.
  std::function<void(uint32_t frame)> ShowGpiAnalyzerAt;
  std::function<void()> CloseGpiAnalyzer;
  std::function<void()> CloseDataStreamViewer;
  // The captured streams changed (CapturedStreamsChanged): the data stream viewer closes when the
  // stream it shows is gone from the capture or is `redefined` (null: none redefined).
  std::function<void(const Stream* redefined)> FollowCapturedStreams;
  // Shows the data stream viewer on the captured stream CapturedDevices(slave).Ports(port)
  // .Streams(stream), whose samples have been extracted.
  std::function<void(int8_t slave, int8_t port, int8_t stream)> ShowDataStreamViewer;

  // ---- The main window ----
  // Gives the main window's event list the capture whose commands a drop from the filtered list
  // turns into events; null takes it away. Filled by the main window; called through
  // ZelParser::LendCapturedCommands.
  std::function<void(std::shared_ptr<const ZelCapture> capture)> LendCapturedCommands;
};

// A controller of one page or area of the window (see the comment at the top).
class ParserPageController {
 public:
  explicit ParserPageController(ZelParser& window) : window_(window) {}
  virtual ~ParserPageController() = default;
  ParserPageController(const ParserPageController&) = delete;
  ParserPageController& operator=(const ParserPageController&) = delete;

  // The window closes: its timers and tasks have stopped, its state is still there.
  virtual void Closing() {}

 protected:
  ZelParser& window_;
};

// Makes the page controllers of the window (parser_page_controllers.cpp).
void InstallPageControllers(ZelParser& window);

// The pictures of the frame shown on the "Frame Content" page.
struct ParserPictures {
  QImage pFrameSlots;     // the bit-slot grid of the frame's shape
  QImage pFrameChannels;  // the grid with the data-space slots coloured by stream
  QImage pFrame;          // the finished picture, the backdrop of C_FramePicture
};

class ZelParser : public QMainWindow {
  Q_OBJECT

 public:
  // The window with its controls, menus, timers and tasks, its page controllers and its opening
  // run. `home`: the folder under which the work folder lies. `dialogs`: the answerer of questions
  // and reports (not owned); nullptr for modal boxes. The session must outlive the window.
  ZelParser(Session& session, std::filesystem::path home, UserDialogs* dialogs = nullptr,
            QWidget* parent = nullptr);
  ~ZelParser() override;

  ZelParserState& State() { return state_; }
  const ZelParserState& State() const { return state_; }
  // The capture shown (never null).
  std::shared_ptr<ZelCapture>& Capture() { return state_.Capture; }
  Session& GetSession() { return session_; }
  const std::filesystem::path& HomeFolder() const { return home_; }
  UserDialogs& Dialogs() { return *dialogs_; }
  ZelParserHooks& Hooks() { return hooks_; }
  ParserPictures& Pictures() { return pictures_; }
  ControlTable& Controls() { return *controls_; }
  QMenuBar* MenuBar4() const { return menuBar_; }

  // A control by name ("ListboxFull", "O_Dev(5)"); also the timers and tasks ("Timer1",
  // "TaskLoadZel"). nullptr when there is none of that name and type.
  template <class T>
  T* control(const QString& name) const {
    if (T* found = qobject_cast<T*>(controls_->Control(name))) return found;
    return findChild<T*>(name);
  }

  QTimer& Timer1() { return *timer1_; }
  QTimer& Timer2() { return *timer2_; }
  TaskPump& TaskLoadZel() { return *taskLoadZel_; }
  TaskPump& TaskExtractSample() { return *taskExtractSample_; }

  // Takes a page controller; returns it.
  template <class T>
  T& AddController(std::unique_ptr<T> controller) {
    T& added = *controller;
    controllers_.push_back(std::move(controller));
    return added;
  }

  // The analyser's last capture: grabdata.zel in the work folder's tmp.
  std::filesystem::path LastCaptureFile() const;

  // The refreshes of a finished load ("Update"): port, data-port-0, slave, slave-ID,
  // stream-definition and statistics views, then RefreshFiltered and ShowFull.
  void RefreshAfterLoad();
  // The one place that tells the windows showing a captured stream that the captured streams
  // changed: a stream deleted or defined on the "Data Streams" page (`redefined`: the stream whose
  // definition was replaced, or null), another capture handed over. The data stream viewer follows
  // (FollowCapturedStreams).
  void CapturedStreamsChanged(const Stream* redefined = nullptr);

  // Menu commands (each returns true: handled).
  bool _FileOpenLastCapture_Action();
  bool _FileOpenZELCapture_Action();
  bool _FileSaveFilteredListasCSV_Action();
  bool _FileSaveFullListasCSV_Action();
  bool _FileExportCurrentRegisterList_Action();
  bool _FileQuit_Action();
  bool _EditOptions_Action();
  bool _ToolsGPILogicAnalyzer_Action();
  bool _ToolsDataStreamViewer_Action();
  // Applies the enabling rules to the menu items (run before a menu shows).
  void Event_EnableMenuItems();
  // Runs the command of the menu item `name`; false when it has none.
  bool RunMenuCommand(const QString& name);

  // A view of the window (a command list, the frame view, the stream editor) found that the file
  // of `capture` no longer holds a record it read: another program has shortened it since the
  // load. Tells the user so, naming the file, once per capture; posted, so that a list may call
  // it while it paints.
  void TellCaptureShortened(const std::shared_ptr<const ZelCapture>& capture);

  // The "Analyzer Options" window while it is open, or nullptr.
  ParserOptionsWindow* OptionsWindow() const { return options_; }

  void TabPanelCmd_Change(int page);
  // Redraws the frame view and the full list for the window's size.
  void Event_Resized();

  // Closed and waiting to be deleted: no longer the shared parser.
  bool IsClosed() const { return closed_; }

  // The capture whose commands may be dropped onto the main window's event list: the one handed
  // over by a finished load (or kept by a failed one); null while a load runs and once the window
  // closes. Passed on through the hook LendCapturedCommands.
  void LendCapturedCommands(std::shared_ptr<const ZelCapture> capture);
  const std::shared_ptr<const ZelCapture>& LentCapture() const { return lent_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  void CreateControls();
  void AddMenuHandlers();
  void Event_Open();
  void SetIcon();
  // The closing: companions, options window, timers and tasks, controllers.
  void Event_CancelClose();

  Session& session_;
  std::filesystem::path home_;
  std::unique_ptr<UserDialogs> ownDialogs_;
  UserDialogs* dialogs_ = nullptr;
  ZelParserState state_;
  ParserPictures pictures_;
  ZelParserHooks hooks_;
  ControlTable* controls_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QTimer* timer1_ = nullptr;
  QTimer* timer2_ = nullptr;
  QPointer<ParserOptionsWindow> options_;
  std::vector<std::pair<QString, std::function<bool()>>> menuHandlers_;
  bool opened_ = false;
  bool closed_ = false;
  std::shared_ptr<const ZelCapture> lent_;
  std::weak_ptr<const ZelCapture> shortenedTold_;  // the capture whose shortened file was told
  // Declared after the state their jobs write: they (and their jobs) go first.
  std::unique_ptr<TaskPump> taskLoadZel_;
  std::unique_ptr<TaskPump> taskExtractSample_;
  std::vector<std::unique_ptr<ParserPageController>> controllers_;
};

// ---- The one shared capture parser ------------------------------------------------------------

// The open parser, or nullptr.
ZelParser* FindZelParser();
// Tools > "ZEL Capture Parser": the parser shown and brought to the front, made first (with its
// opening) when none is open.
ZelParser* ShowZelParser(Session& session, const std::filesystem::path& home, UserDialogs* dialogs);
// The main window's Tools > "ZEL Capture Parser" handler: ShowZelParser; returns true (handled).
bool ToolsZELCaptureParsing(Session& session, const std::filesystem::path& home, UserDialogs* dialogs);
// Closes and deletes the open parser, if any (the main window closes it with itself).
void CloseZelParser();

}  // namespace corvalis
