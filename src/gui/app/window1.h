// The main window: the "Sequence of Events" and "Traffic Initialization" pages, the event list with
// its insert buttons, the "Script Post Processing" group, the main menu bar, the opening sequence and
// the closing of the program.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/events/event_types.h"
#include "core/fileio/file_result.h"
#include "core/files/register_config_import.h"
#include "core/model/session.h"
#include "gui/remote/remote_command_poller.h"
#include "gui/shared/replaced_parts.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

class ControlTable;
class EventListEditor;
class FileCommands;
class FinalizeController;
class RegisterCommand;
struct StreamEditorLinks;
class TabPanel;
class DeviceEditorDialogs;
class TrafficInitPage;
class UserDialogs;

class Window1 : public QMainWindow {
  Q_OBJECT

 public:
  // The window's content size as designed, and the least it can be made.
  static constexpr int kDesignWidth = 932;
  static constexpr int kDesignHeight = 676;
  static constexpr int kMinimumWidth = 932;
  static constexpr int kMinimumHeight = 644;
  // Size of the controls' font, in pixels.
  static constexpr int kControlFontPixels = 11;

  // The program's main window: the work folder lies under the user's home folder, questions and
  // reports are modal message boxes.
  explicit Window1(QWidget* parent = nullptr);
  // The same with the folder under which the work folder lies and the answerer of questions and
  // reports (not owned; nullptr for modal message boxes).
  Window1(const QString& homeFolder, UserDialogs* dialogs, QWidget* parent = nullptr);
  ~Window1() override;

  // The program state that this window shows and edits.
  Session& GetSession() { return session_; }
  const Session& GetSession() const { return session_; }
  Window1State& State() { return session_.Window1; }
  const Window1State& State() const { return session_.Window1; }
  ControlTable& Controls() { return *controls_; }
  // The folder under which the work folder "Qor/DododOzer" lies.
  const std::filesystem::path& HomeFolder() const { return home_; }
  // The answerer of the messages and dialogs of the device library editor that Tools > "Device
  // Library Editor" opens (not owned; nullptr, as at the start, for its own message boxes and
  // dialogs). Counts for an editor opened after the call.
  void SetDeviceEditorDialogs(DeviceEditorDialogs* dialogs) { deviceEditorDialogs_ = dialogs; }

  QTreeWidget* EventListbox() const;
  TabPanel* TabPanel2() const;
  // The editor of the event list: its rows, menus, editing and drops.
  EventListEditor& EventList() { return *eventList_; }
  // The "Traffic Initialization" page: settings and the generator stream list.
  TrafficInitPage& TrafficPage() { return *trafficPage_; }
  // The File menu commands (open, save, stream library, recent files, support files).
  FileCommands& Files() { return *fileCommands_; }

  // Shows the program icon in the title bar and task bar.
  void SetIcon();

  // Loads the event-list file named on the command line, replacing the defaults, and reports a
  // failed load ("File not found", "Invalid File Format", the revision message, an internal error).
  // Returns the load's result.
  FileResult OpenCommandLineFile(const QString& path);

  // ---- The operations that replace what the windows show ----
  // Each is the one path of its menu items, buttons, remote commands and the command line: it does
  // the work and everything after it, and every open window that shows what it replaced follows
  // (FollowReplaced). The questions before it (save the list, export the devices, save the stream
  // library) are the caller's: the menus ask them, a remote command asks none.

  // Loads an event-list file (append 0 replaces the event list, 1 adds to it) and on success shows
  // what it read: the event rows, the settings, the title, the Save item and the recent files; the
  // device and stream library editors follow a library the file replaced. Reports nothing.
  FileResult FileLoad(const std::filesystem::path& file, int64_t append);
  // A blank event list: no events, no libraries, default settings, no current files, the plain
  // title; the stream library editor closes.
  void NewEventList();
  // Loads a stream-library file into the four sets; on success it becomes the current
  // stream-library file, the event list (which saves the sets) is marked as edited and the stream
  // library editor (opened when closed) shows the sets.
  // Reports nothing but the reader's "File Access Error : ".
  FileResult LoadStreamLibrary(const std::filesystem::path& file);
  // Loads an automator definition file; on success the automator window shows it. Reports nothing.
  FileResult LoadAutomatorDefinitions(const std::filesystem::path& file);
  // Before the device library is replaced: the question about device edits that no export has
  // written, answered through the device editor's answerer. False stops the command.
  bool MayReplaceDevices();

  // Writes the settings of the state into their controls.
  void RefreshInitControls();

  // The Register Configuration List window: the one shared instance, created (empty, the popup on
  // "1 -Slave 1") when none is open, and shown.
  RegisterCommand* RegisterCommandWindow();
  // The open Register Configuration List window, or nullptr.
  RegisterCommand* OpenRegisterCommand() const;
  // Shows the Register Configuration List window and imports `file` into it with the work folder's
  // "RegPref.txt": the rows reach the list only when the whole import succeeded, and the file then
  // enters the recent-files list with type 2. Reports nothing.
  RegisterImportResult ImportRegisterConfiguration(const std::filesystem::path& file);
  // Turns the rows of the Register Configuration List into events (its "Generate Event List").
  void GenerateMessageList(RegisterCommand& window);
  // Remote command 7 after its empty-argument test: the import; then the default device index of
  // the list window (an index outside the popup leaves it as it was); then, after a successful
  // import and with a valid index, the conversion. Returns the import's result, or
  // kRemoteBadArgument for a bad index after a successful import.
  int64_t RemoteImportRegisters(const std::filesystem::path& file, int64_t deviceIndex);

  // Rebuilds the "Open Recent" submenu from the recent-files list file of the work folder.
  void GetOpenRecent();

  // Moves the event just added (the last of the event list, shown in the last row) behind the event
  // whose row is selected, marks the list as edited, scrolls to the selection and runs the checker
  // while flgSpotError is 1.
  void InsertIfSelected();
  // Rewrites the summaries of the event rows and rebuilds the child rows of expanded events.
  void EventListRefresh();
  // Rewrites the stream references of the events from the stream libraries (rows not redrawn).
  void UpdateEventList();
  // Runs the protocol checker over the event list and shows its marks.
  void SpotErrors();

  // The handler of every insert button: builds a new event of `kind`, shows its row and places it
  // behind the selected event.
  void InsertNewEvent(EventKind kind);

  // Settings of the "Script Post Processing" group.
  void CB_PingInsert_Action();
  void T_PingFrame_TextChange();
  void CB_AckAllFrames_Action();
  void CB_EnableVCD_Action();
  void CB_EnableAutoRestart_Action();
  void T_RestartDelay_TextChange();

  // Menu commands of the event list.
  bool _EditColapseAll_Action();
  bool _EditExpendAll_Action();
  bool _EditClearAllEvents_Action();
  bool _EditCutEvent_Action();
  bool _EditCopyEvent_Action();
  bool _EditPasteEvent_Action();
  bool _EditClear_Action();
  // Help menu commands: the shared "Check for Updates" and "About" windows.
  bool _HelpCheckForUpdate_Action();
  bool _menuHelpAbout_Action();
  // Edit > Search: the search panel over this window's event list.
  bool _EditSearch_Action();
  // Tools > Script Automator: the shared automator window of this main window.
  bool _ToolsAutomator_Action();
  // Clears the search marks of every row of the event list.
  void CleanCellTag();

  // Brings the enabled state of the menu items up to date: items with a command are enabled, the
  // others stay visible and disabled; "Open Recent" is always enabled.
  void Event_EnableMenuItems();
  // Runs the command bound to the menu item `name`; false when none is bound or it did not act.
  bool RunMenuCommand(const QString& name);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The File menu commands work on the window's files, title and questions.
  friend class FileCommands;

  void Layout();
  void CreateControls();
  void AddMenuHandlers();
  void Event_Open();
  void ConnectControls();

  // Saves the edited event list before it is replaced or the window closes: asks Save, Discard
  // or Cancel. Returns false when the user cancelled (at the question or in the save dialog) or the
  // save failed; then nothing may be replaced.
  bool SaveChangesFirst(const QString& question);
  // Fills the "Open Recent" submenu from the recent-files list after a read with result `readResult`.
  void ShowOpenRecent(FileResult readResult);
  void OpenRecentEntry(int64_t entry);
  void ClearRecentItems();
  void SetOpenRecent(const std::filesystem::path& file, int64_t type);
  void ReportLoadResult(FileResult result);
  void ShowMessage(const QString& text);
  void UpdateTitle();
  // What the stream library editor needs of the main window.
  StreamEditorLinks StreamEditorLinksOf();
  // Connects the remote-command poll to the window's timer.
  void StartRemoteCommands();
  // Every open window that shows what `parts` names follows: it refreshes or closes.
  void FollowReplaced(ReplacedParts parts);

  // The window's part in the remote commands.
  class RemoteOperations;

  Session session_;
  // The window's own state within the session.
  Window1State& state_ = session_.Window1;
  std::filesystem::path home_;
  std::unique_ptr<UserDialogs> ownDialogs_;
  UserDialogs* dialogs_ = nullptr;
  DeviceEditorDialogs* deviceEditorDialogs_ = nullptr;
  ControlTable* controls_ = nullptr;
  EventListEditor* eventList_ = nullptr;
  TrafficInitPage* trafficPage_ = nullptr;
  FinalizeController* finalize_ = nullptr;
  FileCommands* fileCommands_ = nullptr;
  std::unique_ptr<RemoteOperations> remoteOperations_;
  RemoteCommandPoller* remotePoller_ = nullptr;
  QHash<QString, std::function<bool()>> menuHandlers_;
  QTimer* dllComTimer_ = nullptr;
  QTimer* timerXMLProgress_ = nullptr;
  QPointer<RegisterCommand> registerCommand_;
};

}  // namespace corvalis
