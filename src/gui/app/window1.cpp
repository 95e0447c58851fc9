#include "gui/app/window1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/checker/protocol_checker.h"
#include "core/events/event_insertion.h"
#include "core/files/automator_file.h"
#include "core/files/config_file.h"
#include "core/files/event_list_reader.h"
#include "core/files/event_list_writer.h"
#include "core/files/recent_files.h"
#include "core/files/startup.h"
#include "core/files/stream_library_file.h"
#include "core/files/stream_set_block.h"
#include "core/files/support_text_file.h"
#include "core/files/traffic_settings.h"
#include "core/files/work_folder.h"
#include "core/events/macro_expansion.h"
#include "core/model/text.h"
#include "core/tools/register_conversion.h"
#include "gui/shared/program_resources.h"
#include "gui/shared/application_icon.h"
#include "gui/app/traffic_init_page.h"
#include "gui/app/file_commands.h"
#include "gui/shared/user_dialogs.h"
#include "gui/app/whole_number_validator.h"
#include "gui/app/window1_controls.h"
#include "gui/eventlist/event_list_editor.h"
#include "gui/eventlist/event_list_rows.h"
#include "gui/generation/finalize_controller.h"
#include "gui/libraries/device_editor.h"
#include "gui/libraries/stream_editor_window.h"
#include "gui/scriptview/script_view.h"
#include "gui/tools/search_panel.h"
#include "gui/tools/automator_window.h"
#include "gui/capture/captured_command_source.h"
#include "gui/capture/parser_window.h"
#include "gui/streamview/data_stream_view.h"
#include "gui/layout/control_table.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/streamview/data_file_generator_window.h"
#include "gui/support/support_files.h"
#include "gui/tools/app_tools.h"
#include "gui/registers/register_command.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

// The maker's web address named in the revision message (a product setting).
constexpr char kMakerWebAddress[] = "www.dododozer.example";

const QString kInternalErrorText =
    QStringLiteral("The file could not be read because of an internal error of the program.");

const QString kWriteFailureText = QStringLiteral(
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.");

fs::path PathOf(const QString& text) {
  return fs::path(text.toStdString());
}

QString NativeText(const fs::path& file) {
  return QDir::toNativeSeparators(QString::fromStdString(file.string()));
}

}  // namespace

Window1::Window1(QWidget* parent) : Window1(QDir::homePath(), nullptr, parent) {}

Window1::Window1(const QString& homeFolder, UserDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), home_(PathOf(homeFolder)), dialogs_(dialogs) {
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtUserDialogs>(home_);
    dialogs_ = ownDialogs_.get();
  }
  setObjectName(QStringLiteral("Window1"));
  Layout();
  CreateControls();
  AddMenuHandlers();
  ConnectControls();
  InstallManIDLoader(session_.Module1);
  Event_Open();
  StartRemoteCommands();
}

Window1::~Window1() {
  // The tool windows hold this window's session: they go first.
  CloseZelParser();
  delete registerCommand_;
  CloseStreamEditor();
  CloseDeviceEditorWithoutQuestion();
  CloseSupportFiles();
}

// ---- Building the window ----

void Window1::Layout() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("MenuBar1"));
  BuildMenuBar(bar, MenuBar1Table());
  setMenuBar(bar);

  setWindowTitle(QString::fromStdString(state_.MainWindowTitle));
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Window1Content"));
  // The controls' captions are sized for the pixel geometry of the layout: the system font at 11
  // pixels, the size of the desktop's small control font.
  QFont font = content->font();
  font.setPixelSize(kControlFontPixels);
  content->setFont(font);
  content->setMinimumSize(kMinimumWidth, kMinimumHeight);
  content->setMaximumSize(32000, 32000);
  content->resize(kDesignWidth, kDesignHeight);
  setCentralWidget(content);
  resize(kDesignWidth, kDesignHeight + bar->sizeHint().height());
}

void Window1::CreateControls() {
  QWidget* content = centralWidget();
  controls_ = new ControlTable(content, QSize(kDesignWidth, kDesignHeight));
  controls_->CreateAll(Window1Controls());

  SetUpEventListbox(EventListbox());

  auto* comment = controls_->Get<QTextEdit>(QStringLiteral("T_EventComment"));
  eventList_ = new EventListEditor(session_, EventListbox(), comment, this);
  TrafficInitPage::Calls trafficCalls;
  trafficCalls.UpdateEventList = [this] { UpdateEventList(); };
  trafficCalls.EventListRefresh = [this] { EventListRefresh(); };
  trafficCalls.SpotErrors = [this] { SpotErrors(); };
  trafficCalls.ShowMessage = [this](const QString& text) { ShowMessage(text); };
  trafficPage_ = new TrafficInitPage(session_, *controls_, std::move(trafficCalls), this);
  finalize_ = new FinalizeController(session_, home_, dialogs_, this);
  finalize_->SetProgramFolder(PathOf(QCoreApplication::applicationDirPath()));
  connect(finalize_, &FinalizeController::EventListSaved, this, [this] { UpdateTitle(); });
  connect(finalize_, &FinalizeController::ScriptReplaced, this, [this] { FollowReplaced(kReplacedScript); });
  // The search hits follow the event rows that the editor adds, removes and moves.
  connect(eventList_, &EventListEditor::RowsChanged, this, [this] {
    if (SearchPanel* panel = SearchPanelOf(this)) panel->FollowEventRows();
  });
  comment->setReadOnly(true);
  comment->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  comment->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  comment->setLineWrapMode(QTextEdit::WidgetWidth);
  QPalette palette = comment->palette();
  palette.setColor(QPalette::Base, Qt::white);
  comment->setPalette(palette);

  for (const char* name : {"T_PingFrame", "T_RestartDelay"})
    controls_->Get<QLineEdit>(QString::fromUtf8(name))->setAlignment(Qt::AlignCenter);

  // Focus order: the event list first and the comment field last on the first page, then the
  // settings of the post-processing group.
  QWidget::setTabOrder(EventListbox(), comment);
  const char* const groupOrder[] = {"CB_PingInsert", "T_PingFrame",          "CB_AckAllFrames",
                                    "CB_EnableVCD",  "CB_EnableAutoRestart", "T_RestartDelay"};
  QWidget* previous = comment;
  for (const char* name : groupOrder) {
    QWidget* next = controls_->Control(QString::fromUtf8(name));
    QWidget::setTabOrder(previous, next);
    previous = next;
  }
  for (const char* name : {"Label2", "Label29"})
    controls_->Control(QString::fromUtf8(name))->setFocusPolicy(Qt::NoFocus);

  // The remote-command poll ticks every 100 ms for the life of the window; the XML progress timer
  // runs only during the XML step of a generation run.
  dllComTimer_ = new QTimer(this);
  dllComTimer_->setObjectName(QStringLiteral("DllComTimer"));
  dllComTimer_->setInterval(100);
  dllComTimer_->start();
  timerXMLProgress_ = new QTimer(this);
  timerXMLProgress_->setObjectName(QStringLiteral("TimerXMLProgress"));
  timerXMLProgress_->setInterval(100);
}

void Window1::ConnectControls() {
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Finalize")), &QPushButton::clicked, finalize_,
          &FinalizeController::B_Finalize_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_SendToTG")), &QPushButton::clicked, finalize_,
          &FinalizeController::B_SendToTG_Action);
  for (const EventType& type : EventTypes()) {
    auto* widget = controls_->Get<QPushButton>(QString::fromStdString(type.insertButton));
    const EventKind kind = type.kind;
    connect(widget, &QPushButton::clicked, this, [this, kind] { InsertNewEvent(kind); });
  }
  auto check = [this](const char* name) { return controls_->Get<QCheckBox>(QString::fromUtf8(name)); };
  auto field = [this](const char* name) { return controls_->Get<QLineEdit>(QString::fromUtf8(name)); };
  connect(check("CB_PingInsert"), &QCheckBox::clicked, this, &Window1::CB_PingInsert_Action);
  connect(field("T_PingFrame"), &QLineEdit::textChanged, this, &Window1::T_PingFrame_TextChange);
  // The least PING interval is applied once the user has finished typing (focus leaves, Enter).
  connect(field("T_PingFrame"), &QLineEdit::editingFinished, this, &Window1::CB_PingInsert_Action);
  connect(check("CB_AckAllFrames"), &QCheckBox::clicked, this, &Window1::CB_AckAllFrames_Action);
  connect(check("CB_EnableVCD"), &QCheckBox::clicked, this, &Window1::CB_EnableVCD_Action);
  connect(check("CB_EnableAutoRestart"), &QCheckBox::clicked, this, &Window1::CB_EnableAutoRestart_Action);
  connect(field("T_RestartDelay"), &QLineEdit::textChanged, this, &Window1::T_RestartDelay_TextChange);
  field("T_RestartDelay")->setValidator(new WholeNumberValidator(field("T_RestartDelay")));
  field("T_PingFrame")->setValidator(new WholeNumberValidator(field("T_PingFrame")));
}

void Window1::AddMenuHandlers() {
  fileCommands_ = new FileCommands(*this, dialogs_);
  fileCommands_->Register(
      [this](const QString& name, std::function<bool()> handler) { menuHandlers_.insert(name, std::move(handler)); });
  menuHandlers_.insert(QStringLiteral("EditColapseAll"), [this] { return _EditColapseAll_Action(); });
  menuHandlers_.insert(QStringLiteral("EditExpendAll"), [this] { return _EditExpendAll_Action(); });
  menuHandlers_.insert(QStringLiteral("EditClearAllEvents"), [this] { return _EditClearAllEvents_Action(); });
  menuHandlers_.insert(QStringLiteral("EditCutEvent"), [this] { return _EditCutEvent_Action(); });
  menuHandlers_.insert(QStringLiteral("EditCopyEvent"), [this] { return _EditCopyEvent_Action(); });
  menuHandlers_.insert(QStringLiteral("EditPasteEvent"), [this] { return _EditPasteEvent_Action(); });
  menuHandlers_.insert(QStringLiteral("EditClear"), [this] { return _EditClear_Action(); });
  menuHandlers_.insert(QStringLiteral("FileGenerateXMLScript"), [this] {
    finalize_->_FileGenerateXMLScript_Action();
    return true;
  });
  menuHandlers_.insert(QStringLiteral("FileSendScripttoTrafficGenerator"), [this] {
    finalize_->_FileSendScripttoTrafficGenerator_Action();
    return true;
  });
  menuHandlers_.insert(QStringLiteral("ToolsDeviceLibraryEditor"), [this] {
    ShowDeviceEditor(session_, home_, this, deviceEditorDialogs_);
    return true;
  });
  menuHandlers_.insert(QStringLiteral("ToolsStreamLibraryEditor"), [this] {
    ShowStreamEditor(session_, StreamEditorLinksOf());
    return true;
  });
  menuHandlers_.insert(QStringLiteral("EditSearch"), [this] { return _EditSearch_Action(); });
  menuHandlers_.insert(QStringLiteral("ToolsAutomator"), [this] { return _ToolsAutomator_Action(); });
  menuHandlers_.insert(QStringLiteral("ToolsZELCaptureParsing"), [this] {
    if (ZelParser* parser = ShowZelParser(session_, home_, dialogs_)) {
      // "Add definition to Stream Library" shows the library editor; the page then picks the set.
      parser->Hooks().ShowStreamLibrarySet = [this](int64_t) { ShowStreamEditor(session_, StreamEditorLinksOf()); };
      // Rows of the parser's filtered list dropped on the event list become events of its capture.
      parser->Hooks().LendCapturedCommands = [this](std::shared_ptr<const ZelCapture> capture) {
        eventList_->SetCapturedCommandSource(CapturedCommandSourceOf(std::move(capture)));
      };
      parser->Hooks().LendCapturedCommands(parser->LentCapture());
      // "Show Stream Content" and Tools > "Data Stream Viewer" open the data stream viewer.
      InstallDataStreamViewerHooks(*parser, dialogs_);
    }
    return true;
  });
  menuHandlers_.insert(QStringLiteral("ToolsDataFileGenerator"), [this] {
    ShowDataFileGenerator(session_.Module1, dialogs_, this);
    return true;
  });
  menuHandlers_.insert(QStringLiteral("HelpCheckForUpdate"), [this] { return _HelpCheckForUpdate_Action(); });
  menuHandlers_.insert(QStringLiteral("menuHelpAbout"), [this] { return _menuHelpAbout_Action(); });

  QMenuBar* bar = menuBar();
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    if (menu == nullptr) continue;
    connect(menu, &QMenu::aboutToShow, this, &Window1::Event_EnableMenuItems);
    for (QAction* entry : menu->actions()) {
      if (entry->isSeparator() || entry->menu() != nullptr) continue;
      const QString name = entry->objectName();
      connect(entry, &QAction::triggered, this, [this, entry, name] {
        if (RunMenuCommand(name)) return;
        // The quit item closes the main window through its closing, the path of its close box,
        // with every question there; only when it closed do the program's other windows close.
        if (entry->menuRole() == QAction::QuitRole && close()) QApplication::closeAllWindows();
      });
    }
  }
  Event_EnableMenuItems();
}

// ---- Opening ----

void Window1::Event_Open() {
  SetIcon();
  setWindowTitle(QString::fromStdString(state_.MainWindowTitle));
  // The work folder is made at the first start, as an installer would; without it the files of the
  // work folder go by their bare names.
  EnsureWorkFolder(home_);
  StartupPaths paths;
  paths.home = home_;
  const OpenSequenceResult opened = OpenSequence(session_, paths);
  ShowOpenRecent(opened.recentFilesResult);
  RefreshInitControls();
  UpdateTitle();
}

void Window1::SetIcon() {
  SetApplicationIcon(this, ProgramIcon());
}

QTreeWidget* Window1::EventListbox() const {
  return controls_->Get<QTreeWidget>(QStringLiteral("EventListbox"));
}

TabPanel* Window1::TabPanel2() const {
  return controls_->Get<TabPanel>(QStringLiteral("TabPanel2"));
}

void Window1::UpdateTitle() {
  setWindowTitle(QString::fromStdString(MainWindowTitleText(state_)));
}

void Window1::ShowMessage(const QString& text) {
  dialogs_->ShowMessage(this, text);
}

void Window1::RefreshInitControls() {
  auto* pingInsert = controls_->Get<QCheckBox>(QStringLiteral("CB_PingInsert"));
  auto* autoRestart = controls_->Get<QCheckBox>(QStringLiteral("CB_EnableAutoRestart"));
  auto* restartDelay = controls_->Get<QLineEdit>(QStringLiteral("T_RestartDelay"));
  // The controls show the settings; writing them changes no setting.
  const QSignalBlocker b1(pingInsert), b2(autoRestart), b3(restartDelay);
  pingInsert->setChecked(PingIntervalInEffect(state_.iInsertPing) > 0);
  restartDelay->setText(QString::number(state_.iRestartDelay));
  autoRestart->setChecked(state_.flgEnableAutoRestart == 1);
  restartDelay->setEnabled(state_.flgEnableAutoRestart == 1);
  trafficPage_->ShowStreamList();
  trafficPage_->RefreshInitControls();
}

// ---- Loading ----

void Window1::ReportLoadResult(FileResult result) {
  switch (result) {
    case FileResult::kRevisionNotSupported:
      ShowMessage(QStringLiteral("File Format revision not supported.\n Visit ") +
                  QString::fromUtf8(kMakerWebAddress) + QStringLiteral(" for last updates"));
      break;
    case FileResult::kInvalidFormat:
      ShowMessage(QStringLiteral("Invalid File Format"));
      break;
    case FileResult::kFileNotFound:
      ShowMessage(QStringLiteral("File not found"));
      break;
    case FileResult::kInternalError:
      ShowMessage(kInternalErrorText);
      break;
    default:
      break;
  }
}

FileResult Window1::OpenCommandLineFile(const QString& path) {
  const FileResult result = FileLoad(PathOf(QFileInfo(path).absoluteFilePath()), 0);
  ReportLoadResult(result);
  return result;
}

FileResult Window1::FileLoad(const fs::path& file, int64_t append) {
  const EventListLoadResult loaded = corvalis::FileLoad(session_, file, append);
  if (loaded.code != FileResult::kOk) return loaded.code;
  ReplacedParts replaced = kReplacedEventList;
  if (loaded.devicesReplaced) replaced |= kReplacedDeviceLibrary;
  if (loaded.setsReplaced) {
    replaced |= kReplacedStreamLibrary;
    fileCommands_->SetStreamLibraryFile({});
  }
  if (append == 0) fileCommands_->SetEventListFile(file);

  eventList_->ShowAllEvents();
  RefreshInitControls();
  auto* pingFrame = controls_->Get<QLineEdit>(QStringLiteral("T_PingFrame"));
  {
    const QSignalBlocker blocker(pingFrame);
    pingFrame->setText(QString::fromStdString(state_.strPingFrame));
  }
  if (append == 0) UpdateTitle();
  eventList_->SpotErrors();
  SetOpenRecent(file, kRecentEventList);
  FollowReplaced(replaced);
  return loaded.code;
}

void Window1::NewEventList() {
  CloseStreamEditor();
  corvalis::NewEventList(session_);
  fileCommands_->SetEventListFile({});
  fileCommands_->SetStreamLibraryFile({});
  eventList_->ShowAllEvents();
  RefreshInitControls();
  UpdateTitle();
  // The script goes with the event list.
  FollowReplaced(kReplacedEventList | kReplacedDeviceLibrary | kReplacedStreamLibrary | kReplacedScript);
}

FileResult Window1::LoadStreamLibrary(const fs::path& file) {
  FileHooks hooks;
  hooks.ShowMessage = [this](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
  hooks.SetOpenRecent = [this](const fs::path& recent, int64_t type) { SetOpenRecent(recent, type); };
  const FileResult result = corvalis::LoadStreamLibrary(session_.Module1, file, hooks);
  if (result != FileResult::kOk) return result;
  // Only a library that was read becomes the current one, so that Save never overwrites a file
  // that could not be read.
  state_.StreamLibFileToSave = file;
  session_.Module1.flgLibraryWasEdited = 0;
  // The sets are saved with the event list, which now holds other sets than its file.
  state_.flgScriptWasEdited = 1;
  fileCommands_->SetStreamLibraryFile(file);
  // The macro events play what the sets read say of their streams, as after the list is saved with
  // them and opened again.
  trafficPage_->RefreshPcmoClock();
  // The sets read are shown in the stream library editor, opened when it is closed.
  ShowStreamEditor(session_, StreamEditorLinksOf());
  FollowReplaced(kReplacedStreamLibrary);
  return result;
}

FileResult Window1::LoadAutomatorDefinitions(const fs::path& file) {
  const FileResult result = FileDefinitionLoad(session_, file);
  if (result == FileResult::kOk) FollowReplaced(kReplacedAutomator);
  return result;
}

bool Window1::MayReplaceDevices() {
  return MayReplaceDeviceLibrary(session_, home_, this, deviceEditorDialogs_);
}

void Window1::FollowReplaced(ReplacedParts parts) {
  // The device library editor lists the new library and closes without a question: the library it
  // held edits of is gone (the caller asked before replacing it).
  if ((parts & kReplacedDeviceLibrary) != 0) RefreshAndCloseDeviceEditor(session_);
  // The stream library editor shows the new sets, their frame shape and the file they came from
  // (none for the sets of an event list).
  if ((parts & kReplacedStreamLibrary) != 0) {
    if (FrameView* editor = StreamEditor())
      editor->ShowLoadedLibrary(state_.StreamLibFileToSave.filename().string());
  }
  finalize_->FollowReplaced(parts);
  if (SearchPanel* panel = SearchPanelOf(this)) panel->FollowReplaced(parts);
  if (Automator* automator = AutomatorOf(this)) automator->FollowReplaced(parts);
  // The support-files window shows the files in force; it holds no edits of its own (each went into
  // the state as it was typed).
  if ((parts & kReplacedSupportFiles) != 0) {
    if (SupportFiles* support = SupportFilesWindow()) support->RefreshControls();
  }
}

StreamEditorLinks Window1::StreamEditorLinksOf() {
  StreamEditorLinks links;
  links.calls.UpdateEventList = [this] { UpdateEventList(); };
  links.calls.SetMacroParameters = [this](int64_t index) { SetMacroParameters(session_, index); };
  links.calls.EventListRefresh = [this] { EventListRefresh(); };
  links.calls.StreamListRefresh = [this] { trafficPage_->StreamListRefresh(); };
  links.calls.ShowMessage = [this](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
  links.dialogs = dialogs_;
  links.saveLibrary = [this] { return fileCommands_->SaveStreamLibraryForEditor(); };
  return links;
}

// The remote commands call the operations that the menus call; only the title and the PING
// controls are refreshed on their own, after the commands that set them directly.
class Window1::RemoteOperations final : public RemoteWindowOperations {
 public:
  explicit RemoteOperations(Window1& window) : w_(window) {}

  FileResult LoadEventList(const fs::path& file, int64_t append) override {
    return w_.FileLoad(file, append);
  }
  void NewEventList() override { w_.NewEventList(); }
  FinalizeOutcome BuildScript(bool sending, const ProgressPost& post) override {
    return w_.finalize_->BuildNow(sending ? kTargetSendToGenerator : kTargetView, post);
  }
  FileResult LoadAutomator(const fs::path& file) override { return w_.LoadAutomatorDefinitions(file); }
  FileResult LoadStreamLibrary(const fs::path& file) override { return w_.LoadStreamLibrary(file); }

  void Refresh(RemoteRefresh what) override {
    auto* pingFrame = w_.controls_->Get<QLineEdit>(QStringLiteral("T_PingFrame"));
    auto* pingInsert = w_.controls_->Get<QCheckBox>(QStringLiteral("CB_PingInsert"));
    switch (what) {
      case RemoteRefresh::kTitle:
        w_.UpdateTitle();
        break;
      case RemoteRefresh::kPingInsertion: {
        const QSignalBlocker b1(pingFrame), b2(pingInsert);
        pingFrame->setText(QString::fromStdString(w_.state_.strPingFrame));
        pingInsert->setChecked(PingIntervalInEffect(w_.state_.iInsertPing) > 0);
        break;
      }
      case RemoteRefresh::kSupportFiles:
        w_.FollowReplaced(kReplacedSupportFiles);
        break;
    }
  }
  void ShowMessage(const std::string& text) override { w_.ShowMessage(QString::fromStdString(text)); }
  bool FinalizationRunning() override { return w_.finalize_->IsRunning(); }
  int64_t ImportRegisterConfiguration(const fs::path& file, int64_t deviceIndex) override {
    return w_.RemoteImportRegisters(file, deviceIndex);
  }

 private:
  Window1& w_;
};

void Window1::StartRemoteCommands() {
  remoteOperations_ = std::make_unique<RemoteOperations>(*this);
  RemoteSettings remote;
  remote.home = home_;
  remotePoller_ = new RemoteCommandPoller(dllComTimer_, session_, *remoteOperations_, remote);
}

// ---- Recent files ----

void Window1::GetOpenRecent() {
  ShowOpenRecent(corvalis::GetOpenRecent(session_.Module1, WorkFolderFile(home_, "tmp", kRecentFilesFileName)));
}

void Window1::ShowOpenRecent(FileResult readResult) {
  QMenu* recent = FindMenu(menuBar(), QStringLiteral("FileOpenRecent"));
  if (recent == nullptr) return;
  recent->clear();
  if (readResult != FileResult::kOk) return;  // no list file: no entries, not even "Clear All Items"
  const Module1Module& module1 = session_.Module1;
  for (const RecentMenuItem& item : RecentMenuItems(module1)) {
    if (item.entry == RecentMenuItem::kSeparator) {
      recent->addSeparator();
      continue;
    }
    QAction* action = recent->addAction(QString::fromStdString(item.caption));
    const int64_t entry = item.entry;
    connect(action, &QAction::triggered, this, [this, entry] {
      if (entry == RecentMenuItem::kClearAll)
        ClearRecentItems();
      else
        OpenRecentEntry(entry);
    });
    // Event lists, stream libraries and register configurations reopen; an entry of another type
    // stays visible and disabled.
    if (entry >= 0) {
      const auto index = static_cast<size_t>(entry);
      action->setEnabled(index < module1.OpenRecentFileType.size() &&
                         (module1.OpenRecentFileType[index] == kRecentEventList ||
                          module1.OpenRecentFileType[index] == kRecentStreamLibrary ||
                          module1.OpenRecentFileType[index] == kRecentRegisterConfiguration));
    }
  }
}

void Window1::SetOpenRecent(const fs::path& file, int64_t type) {
  corvalis::SetOpenRecent(session_.Module1, WorkFolderFile(home_, "tmp", kRecentFilesFileName), file, type);
  GetOpenRecent();
}

void Window1::ClearRecentItems() {
  Module1Module& module1 = session_.Module1;
  module1.OpenRecentFileName.clear();
  module1.OpenRecentFilePath.clear();
  module1.OpenRecentFileType.clear();
  std::error_code ec;
  fs::remove(WorkFolderFile(home_, "tmp", kRecentFilesFileName), ec);
  GetOpenRecent();
}

void Window1::OpenRecentEntry(int64_t entry) {
  fileCommands_->OpenRecentEntry(entry);
}

// ---- Register configuration import ----

RegisterCommand* Window1::RegisterCommandWindow() {
  if (registerCommand_ == nullptr || registerCommand_->IsClosed()) {
    registerCommand_ = new RegisterCommand(session_.Module1, this);
    registerCommand_->SetGenerate([this](RegisterCommand& window) { GenerateMessageList(window); });
  }
  registerCommand_->show();
  registerCommand_->raise();
  return registerCommand_;
}

RegisterCommand* Window1::OpenRegisterCommand() const {
  if (registerCommand_ == nullptr || registerCommand_->IsClosed()) return nullptr;
  return registerCommand_;
}

RegisterImportResult Window1::ImportRegisterConfiguration(const fs::path& file) {
  RegisterCommand* window = RegisterCommandWindow();
  RegisterConfigRows rows;
  const RegisterImportResult result = corvalis::ImportRegisterConfiguration(home_, file, rows);
  if (result.code != FileResult::kOk) return result;
  window->AppendRows(rows);
  SetOpenRecent(file, kRecentRegisterConfiguration);
  return result;
}

void Window1::GenerateMessageList(RegisterCommand& window) {
  FrameView* editor = StreamEditor();
  if (editor != nullptr && editor->IsClosed()) editor = nullptr;
  StreamLibraryForm* openEditor = editor != nullptr ? &editor->EditForm() : nullptr;
  const RegisterConversionResult result =
      corvalis::GenerateMessageList(session_, window.Rows(), window.DefaultDeviceIndex(), openEditor);
  eventList_->ShowAllEvents();
  eventList_->ShowCheckerMarks();
  if (result.pdmModeChanged || result.streamListChanged) RefreshInitControls();
  // The macro events follow the connector mode, as after a choice in its menu.
  if (result.pdmModeChanged) trafficPage_->RefreshPcmoClock();
  if (result.libraryChanged && editor != nullptr) editor->Refresh();
  UpdateTitle();
  if (!result.ok) {
    // The window stays open with its rows; the events made until the failure stay.
    if (state_.flgRemoteCommandRunning == 0) ShowMessage(QString::fromStdString(result.failure));
    return;
  }
  window.close();
}

int64_t Window1::RemoteImportRegisters(const fs::path& file, int64_t deviceIndex) {
  const FileResult imported = ImportRegisterConfiguration(file).code;
  RegisterCommand* window = RegisterCommandWindow();
  const bool validIndex = deviceIndex >= 0 && deviceIndex < static_cast<int64_t>(DeviceAddressItems().size());
  if (validIndex) window->PopDeviceAddr()->setCurrentIndex(static_cast<int>(deviceIndex));
  if (imported != FileResult::kOk) return ResultCode(imported);
  if (!validIndex) return kRemoteBadArgument;
  GenerateMessageList(*window);
  return ResultCode(imported);
}

// ---- Saving before the list is replaced or the window closes ----

bool Window1::SaveChangesFirst(const QString& question) {
  if (state_.flgScriptWasEdited != 1) return true;
  switch (dialogs_->AskSaveChanges(this, question)) {
    case UserDialogs::SaveChoice::Cancel:
      return false;
    case UserDialogs::SaveChoice::DontSave:
      return true;
    case UserDialogs::SaveChoice::Save:
      break;
  }
  fs::path target = state_.FileToSave;
  if (target.empty()) {
    const QString chosen = dialogs_->GetSaveFileName(
        this, QStringLiteral("Event List"), QStringLiteral("lst;txt"), QStringLiteral("EventList.lst"));
    if (chosen.isEmpty()) return false;
    target = PathOf(chosen);
  }
  FileHooks hooks;
  hooks.ShowMessage = [this](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
  hooks.SetOpenRecent = [this](const fs::path& file, int64_t type) { SetOpenRecent(file, type); };
  const FileResult result = FileSave(session_, target, hooks);
  if (result == FileResult::kNotCreated && state_.flgRemoteCommandRunning == 0)
    ShowMessage(kWriteFailureText);
  if (result != FileResult::kOk) return false;
  state_.FileToSave = target;
  return true;
}

void Window1::closeEvent(QCloseEvent* event) {
  if (!SaveChangesFirst(QStringLiteral("Do you want save your script before closing?"))) {
    event->ignore();
    return;
  }
  // Device edits that no export has written and stream-library edits that no save has written are
  // asked for before anything closes; the library editor then closes without its own question.
  if (!MayReplaceDevices() ||
      !fileCommands_->SaveLibraryChangesFirst(FileCommands::kSaveLibraryBeforeClosing)) {
    event->ignore();
    return;
  }
  // So are test edits of the finalize-script window's BRA blocks that no bit image holds: a Cancel
  // keeps the program as it was, that window included.
  const QPointer<ScriptView> script = finalize_->ScriptWindow();
  if (!script.isNull() && script->isVisible() && !script->KeepOrDropEditedBlocks()) {
    event->ignore();
    return;
  }
  finalize_->Stop();
  // The finalize-script window goes with the main window (its edits were settled above).
  if (!script.isNull()) script->close();
  CloseZelParser();
  CloseStreamEditor();
  CloseDeviceEditorWithoutQuestion();
  CloseSupportFiles();
  // Both files are written whatever became of the first; every failure is reported.
  const CloseResult closed = SaveOnClose(session_, home_);
  // A file too large for its reader was not written: that is said rather than a write failure.
  const auto report = [this](FileResult result, const fs::path& file) {
    if (result == FileResult::kOk) return;
    const QString heading =
        result == FileResult::kInvalidFormat ? QString::fromUtf8(kSupportFileTooLargeText) : kWriteFailureText;
    ShowMessage(heading + QStringLiteral("\n") + NativeText(file));
  };
  report(closed.automatorResult, closed.automatorFile);
  report(closed.configResult, closed.configFile);

  dllComTimer_->stop();
  timerXMLProgress_->stop();
  // The About box goes with the main window; the update window stays until the user closes it.
  AppTools::Instance().CloseAbout();
  CloseSearchPanel(this, EventListbox());
  if (Automator* automator = AutomatorOf(this)) automator->close();
  if (DataFileGenerator* generator = DataFileGeneratorOf(this)) generator->close();
  event->accept();
}

// ---- Event list ----

void Window1::InsertIfSelected() {
  eventList_->InsertIfSelected();
}

void Window1::EventListRefresh() {
  eventList_->EventListRefresh();
}

void Window1::UpdateEventList() {
  eventList_->UpdateEventList();
}

void Window1::SpotErrors() {
  eventList_->SpotErrors();
}

bool Window1::_EditColapseAll_Action() {
  return eventList_->_EditColapseAll_Action();
}

bool Window1::_EditExpendAll_Action() {
  return eventList_->_EditExpendAll_Action();
}

bool Window1::_EditClearAllEvents_Action() {
  return eventList_->_EditClearAllEvents_Action();
}

bool Window1::_EditCutEvent_Action() {
  return eventList_->EditCut();
}

bool Window1::_EditCopyEvent_Action() {
  return eventList_->EditCopy();
}

bool Window1::_EditPasteEvent_Action() {
  return eventList_->EditPaste();
}

bool Window1::_EditClear_Action() {
  return eventList_->EditDelete();
}

bool Window1::_HelpCheckForUpdate_Action() {
  AppTools::Instance().ShowCheckUpdate();
  return true;
}

bool Window1::_EditSearch_Action() {
  ShowSearchPanel(session_, EventListbox(), dialogs_, this);
  return true;
}

bool Window1::_ToolsAutomator_Action() {
  AutomatorLinks links;
  links.AddRecentFile = [this](const fs::path& file) { SetOpenRecent(file, kRecentEventList); };
  links.LoadDefinition = [this](const fs::path& file) { return LoadAutomatorDefinitions(file); };
  ShowAutomator(session_, dialogs_, this, std::move(links));
  return true;
}

void Window1::CleanCellTag() {
  corvalis::CleanCellTag(EventListbox());
}

bool Window1::_menuHelpAbout_Action() {
  AppTools::Instance().ShowAbout();
  return true;
}

// ---- Insert buttons ----

void Window1::InsertNewEvent(EventKind kind) {
  AddNewEvent(session_, kind);
  // A "Loop End" has neither parameters nor frames: its builder adds a plain row.
  eventList_->OnEventAdded(session_.Messages.EventItemCount - 1, kind != EventKind::LoopEnd);
}

// ---- Script post-processing settings ----

// The PING insertion, the auto restart and its delay are saved with the event list: a change of them
// marks the list as edited. The acknowledgement and VCD flags are not saved and mark nothing.

namespace {

// Takes the PING interval that the field asks for while insertion is on; a setting that already
// inserts at that interval (a value read below 2) is kept as it is.
void TakePingInterval(Window1State& w, int64_t asked) {
  if (PingIntervalInEffect(w.iInsertPing) != asked) w.iInsertPing = asked;
}

}  // namespace

void Window1::CB_PingInsert_Action() {
  auto* pingInsert = controls_->Get<QCheckBox>(QStringLiteral("CB_PingInsert"));
  auto* pingFrame = controls_->Get<QLineEdit>(QStringLiteral("T_PingFrame"));
  const SavedPostProcessing before = SavedPostProcessingOf(state_);
  if (!pingInsert->isChecked()) {
    state_.iInsertPing = 0;
  } else {
    const int64_t frames = PingIntervalOfText(pingFrame->text().toStdString());
    // The field shows the interval in effect.
    const QString shown = QString::fromStdString(PingFieldText(frames, pingFrame->text().toStdString()));
    if (pingFrame->text() != shown) pingFrame->setText(shown);
    TakePingInterval(state_, frames);
  }
  MarkPostProcessingEdit(state_, before);
}

void Window1::T_PingFrame_TextChange() {
  const QString text = controls_->Get<QLineEdit>(QStringLiteral("T_PingFrame"))->text();
  const SavedPostProcessing before = SavedPostProcessingOf(state_);
  state_.strPingFrame = text.toStdString();
  // While the user types, the interval follows the text and the text is left alone; the least
  // interval is written into the field when the editing is finished.
  if (controls_->Get<QCheckBox>(QStringLiteral("CB_PingInsert"))->isChecked())
    TakePingInterval(state_, PingIntervalOfText(text.toStdString()));
  else
    state_.iInsertPing = 0;
  MarkPostProcessingEdit(state_, before);
}

void Window1::CB_AckAllFrames_Action() {
  state_.flgAckAllFrames = controls_->Get<QCheckBox>(QStringLiteral("CB_AckAllFrames"))->isChecked() ? 1 : 0;
}

void Window1::CB_EnableVCD_Action() {
  state_.flgEnableVCD = controls_->Get<QCheckBox>(QStringLiteral("CB_EnableVCD"))->isChecked() ? 1 : 0;
}

void Window1::CB_EnableAutoRestart_Action() {
  const bool checked = controls_->Get<QCheckBox>(QStringLiteral("CB_EnableAutoRestart"))->isChecked();
  const SavedPostProcessing before = SavedPostProcessingOf(state_);
  state_.flgEnableAutoRestart = checked ? 1 : 0;
  controls_->Control(QStringLiteral("T_RestartDelay"))->setEnabled(checked);
  MarkPostProcessingEdit(state_, before);
  // The checker's clock-stop warnings depend on the setting.
  eventList_->SpotErrors();
}

void Window1::T_RestartDelay_TextChange() {
  const SavedPostProcessing before = SavedPostProcessingOf(state_);
  state_.iRestartDelay =
      ReadNumberField(controls_->Get<QLineEdit>(QStringLiteral("T_RestartDelay"))->text().toStdString(),
                      kWholeNumberField)
          .value;
  MarkPostProcessingEdit(state_, before);
}

// ---- Menus ----

bool Window1::RunMenuCommand(const QString& name) {
  const auto it = menuHandlers_.find(name);
  if (it == menuHandlers_.end() || !it.value()) return false;
  return it.value()();
}

void Window1::Event_EnableMenuItems() {
  QMenuBar* bar = menuBar();
  for (QAction* top : bar->actions()) {
    QMenu* menu = top->menu();
    if (menu == nullptr) continue;
    for (QAction* entry : menu->actions()) {
      if (entry->isSeparator()) continue;
      const QString name = entry->objectName();
      const bool enabled = menuHandlers_.contains(name) || entry->menuRole() == QAction::QuitRole ||
                           name == QStringLiteral("FileOpenRecent");
      entry->setEnabled(enabled);
    }
  }
  // The Save items of a file opened read-only stay disabled.
  if (fileCommands_ != nullptr) fileCommands_->EnableItems(bar);
}

}  // namespace corvalis
