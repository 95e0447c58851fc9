/*
 * Runs a window that keeps one script build, shows it, and carries out the save, send and close
 * commands. The constructor fixes the build, creates the controls and connects the commands before
 * the opening steps fill the pages. Button and menu item of the same save meet in one command
 * method, which asks the dialogs object for a file. The XML commands write the lines of the kept
 * build, while the event list is saved from the live session. Closing goes through closeEvent,
 * which may refuse; otherwise it ends the block build before the open flag is cleared.
 */
#include "gui/scriptview/script_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "core/events/event_list_colours.h"
#include "core/files/script_file_save.h"
#include "core/generation/finalization.h"
#include "core/generation/hand_over.h"
#include "core/generation/script_expansion.h"
#include "core/generation/script_listing.h"
#include "core/generation/xml_writer.h"
#include "core/model/event_records.h"
#include "core/model/session.h"
#include "gui/shared/application_icon.h"
#include "gui/shared/user_dialogs.h"
#include "gui/layout/control_table.h"
#include "gui/layout/screen_fit.h"
#include "gui/layout/tab_panel.h"
#include "gui/menus/menu_table.h"
#include "gui/libraries/stream_editor_canvas.h"
#include "gui/scriptview/bra_block_task.h"
#include "gui/scriptview/script_list_view.h"
#include "gui/scriptview/script_view_controls.h"
#include "gui/scriptview/xml_line_view.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace {

const char* const kUnavailable =
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.";

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

// Going through UTF-16 keeps every character of the name, whatever narrow encoding the platform
// uses for paths.
std::filesystem::path PathOf(const QString& file) {
  return std::filesystem::path(file.toStdU16String());
}

}  // namespace

// The order of the calls matters: the menu handlers look up items in the menu bar that
// CreateControls builds, and Event_Open fills controls that must exist by then.
ScriptView::ScriptView(Session& session, ScriptViewSettings settings, UserDialogs* dialogs, QWidget* parent,
                       std::shared_ptr<const ScriptBuild> build)
    : QMainWindow(parent),
      session_(session),
      settings_(std::move(settings)),
      dialogs_(dialogs),
      build_(build ? std::move(build) : MakeScriptBuild(session)),
      braPump_(std::make_unique<TaskPump>()) {
  setObjectName(QStringLiteral("ScriptView"));
  setWindowTitle(QStringLiteral("Finalize Script"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  // Closing deletes the window, so it has to be created with new, and plain pointers to it end
  // with the close.
  setAttribute(Qt::WA_DeleteOnClose);
  CreateControls();
  AddMenuHandlers();
  Event_Open();
  show();
}

ScriptView::~ScriptView() {
  // The build's job holds only its snapshot; stop it before the window's fields go.
  braPump_.reset();
}

// Three custom records get widget classes of their own, adopted in the place the record describes;
// the table creates the rest itself. ScriptListbox and XMLTextArea later look their widgets up by
// these same names, so a renamed record has to be changed in both places.
void ScriptView::CreateControls() {
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("ScriptViewContent"));
  setCentralWidget(content);
  BuildMenuBar(menuBar(), MenuBar2Table());
  content->setMinimumSize(kDesignWidth, kMinimumHeight);
  content->resize(kDesignWidth, kDesignHeight);
  controls_ = new ControlTable(content, QSize(kDesignWidth, kDesignHeight));
  for (const ControlRecord& record : ScriptViewControls()) {
    const QLatin1String name(record.name);
    if (record.kind == ControlKind::Custom && name == QLatin1String("C_FramePicture")) {
      canvas_ = new FrameCanvas(content);
      controls_->Adopt(record, canvas_);
    } else if (record.kind == ControlKind::Custom && name == QLatin1String("ScriptListbox")) {
      controls_->Adopt(record, new ScriptListView(content));
    } else if (record.kind == ControlKind::Custom && name == QLatin1String("XMLTextArea")) {
      controls_->Adopt(record, new XmlLineView(content));
    } else {
      controls_->Create(record);
    }
  }
  // The design size covers the content only, so the menu bar is added on top: with a bar of 22
  // pixels the window asks for a height of 788 and a minimum of 662.
  const int menuHeight = menuBar()->sizeHint().height();
  ResizeToFitScreen(*this, QSize(kDesignWidth, kDesignHeight + menuHeight), kMinimumHeight + menuHeight);
  setMaximumSize(32000, 32000);

  CreateBraControls();

  // Without click focus these buttons leave the focus where it was, so Copy and Select All still
  // find the XML lines focused after a save.
  for (const char* name : {"B_SaveScriptFile", "B_SaveXML", "B_SendXML"})
    controls_->Get<QPushButton>(QString::fromUtf8(name))->setFocusPolicy(Qt::NoFocus);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_SaveScriptFile")), &QPushButton::clicked, this,
          &ScriptView::B_SaveScriptFile_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_SaveXML")), &QPushButton::clicked, this,
          &ScriptView::B_SaveXML_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_SendXML")), &QPushButton::clicked, this,
          &ScriptView::B_SendXML_Action);
}

void ScriptView::AddMenuHandlers() {
  QMenuBar* bar = menuBar();
  // An item missing from the menu bar is passed over silently. The handler's result is dropped
  // here, since a triggered action has nobody to return it to; it serves direct callers.
  const auto bind = [this, bar](const char* name, bool (ScriptView::*handler)()) {
    if (QAction* item = FindMenuItem(bar, QString::fromUtf8(name)))
      connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  // These names are lookup keys, so their spelling has to agree with the menu table's.
  bind("FileSaveXMLScript", &ScriptView::_FileSaveXMLScript_Action);
  bind("FileSandXMLtoTrafficGenerator", &ScriptView::_FileSandXMLtoTrafficGenerator_Action);
  bind("FileSaveAsScriptFile", &ScriptView::_FileSaveAsScriptFile_Action);
  bind("FileQuitXml", &ScriptView::_FileQuitXml_Action);
  bind("EditCopy", &ScriptView::_EditCopy_Action);
  bind("EditSelectAll", &ScriptView::_EditSelectAll_Action);
}

// Returns false without touching anything when another control has the focus, which tells the
// caller that the command was not taken.
bool ScriptView::_EditCopy_Action() {
  XmlLineView* lines = XMLTextArea();
  if (focusWidget() != lines) return false;
  lines->CopySelection();
  return true;
}

bool ScriptView::_EditSelectAll_Action() {
  XmlLineView* lines = XMLTextArea();
  if (focusWidget() != lines) return false;
  lines->selectAll();
  return true;
}

// The open flag goes up first and closeEvent takes it down. The copy is in bra_ before either
// group of BRA steps, so they do not start from an empty module.
void ScriptView::Event_Open() {
  Window1State& w = session_.Window1;
  w.flgScriptViewOpen = 1;
  bra_ = BraPageCopy(session_.Module1);
  SetIcon();
  BraOpeningSteps1To3();
  ShowScript();
  ShowXml();
  BraOpeningSteps4To12();
}

void ScriptView::ShowXml() {
  const size_t count = build_->xml.size();
  auto* warning = controls_->Get<QLabel>(QStringLiteral("L_XMLWarning"));
  // Exactly 1000 lines show no warning, 1001 do. The limit concerns the display alone: saving and
  // sending pass on all lines of the build.
  if (count > static_cast<size_t>(kXmlLinesShown)) {
    SetFittedText(warning, QStringLiteral(
                               "Warning: the XML file contains %1 lines.  Only the first %2 lines are shown.")
                               .arg(static_cast<qulonglong>(count))
                               .arg(kXmlLinesShown));
  } else {
    SetFittedText(warning, QString());
  }
  XmlLineView* view = XMLTextArea();
  // The model gets the same limit that the warning names, so the text and the lines shown agree.
  xmlLines_ = new XmlLinesModel(build_, static_cast<size_t>(kXmlLinesShown), view);
  view->SetLinesModel(xmlLines_);
}

void ScriptView::ShowScript() {
  ScriptListView* list = ScriptListbox();
  // The list is the model's parent and deletes it; scriptRows_ merely points to it.
  scriptRows_ = new ScriptListModel(build_, list);
  list->SetScriptModel(scriptRows_);

  const ScriptSize& size = build_->size;
  auto* label = controls_->Get<QLabel>(QStringLiteral("L_Warning"));
  QPalette palette = label->palette();
  // Black is set explicitly as well, so that a repeated call can take the red away again.
  palette.setColor(QPalette::WindowText, size.OverLimit() ? QColor(0xFF, 0, 0) : QColor(Qt::black));
  label->setPalette(palette);
  SetFittedText(label, FromUtf8(ScriptSizeText(size)));
}

// Opens only, unlike the list's ToggleRow: a child row or a row out of range is ignored, and
// SetOpen does nothing for an entry already open.
void ScriptView::ScriptListbox_ExpandRow(int row) {
  if (scriptRows_ == nullptr || row < 0 || row >= scriptRows_->rowCount()) return;
  const ScriptListModel::Place place = scriptRows_->PlaceOf(row);
  if (place.child >= 0) return;
  scriptRows_->SetOpen(place.entry, true);
}

ScriptListView* ScriptView::ScriptListbox() const {
  return controls_->Get<ScriptListView>(QStringLiteral("ScriptListbox"));
}

XmlLineView* ScriptView::XMLTextArea() const {
  return controls_->Get<XmlLineView>(QStringLiteral("XMLTextArea"));
}

// The dialogs object may be null; messages are then dropped, and the save commands act as if no
// file had been chosen.
void ScriptView::ShowMessage(const QString& text) {
  if (dialogs_ != nullptr) dialogs_->ShowMessage(this, text);
}

// The clock is read once, so date and time belong to the same moment even when a save runs across
// midnight. The content comes from session_ and not from the build shown.
FileResult ScriptView::FileSave(const std::filesystem::path& file) {
  const QDateTime moment = QDateTime::currentDateTime();
  DateTime now;
  now.SetDate(moment.date().year(), moment.date().month(), moment.date().day());
  now.Hour = moment.time().hour();
  now.Minute = moment.time().minute();
  now.Second = moment.time().second();
  FileHooks hooks;
  hooks.ShowMessage = [this](const std::string& text) { ShowMessage(FromUtf8(text)); };
  const FileResult result = SaveScriptFile(session_, file, now, hooks);
  // Sent only after a complete success, because a listener may clear its edited mark on it.
  if (result == FileResult::kOk) emit EventListSaved(QString::fromStdU16String(file.u16string()));
  return result;
}

// Only kNotCreated counts as a failure. A cancelled dialog still calls FileSave, with an empty
// path, and the command reports true.
bool ScriptView::SaveScriptFileCommand() {
  const QString chosen = dialogs_ == nullptr ? QString()
                                             : dialogs_->GetSaveFileName(this, QStringLiteral("Event List"),
                                                                         QStringLiteral("lst;txt"),
                                                                         QStringLiteral("EventList.lst"));
  const FileResult result = FileSave(chosen.isEmpty() ? std::filesystem::path() : PathOf(chosen));
  if (result == FileResult::kNotCreated) {
    // While a remote command runs, the message is held back and the false result alone tells of
    // the failure.
    if (session_.Window1.flgRemoteCommandRunning == 0) ShowMessage(QString::fromUtf8(kUnavailable));
    return false;
  }
  return true;
}

void ScriptView::B_SaveScriptFile_Action() {
  SaveScriptFileCommand();
}

bool ScriptView::_FileSaveAsScriptFile_Action() {
  return SaveScriptFileCommand();
}

bool ScriptView::XmlBuilt() {
  if (build_->xmlFailure.empty()) return true;
  ShowMessage(FromUtf8(XmlNotBuiltText(build_->xmlFailure)));
  return false;
}

// The check for a whole document comes before the dialog, so no file name is asked for a document
// that cannot be written. Cancelling counts as handled and returns true; unlike the event-list
// save, every write result other than kOk is a failure.
bool ScriptView::SaveXmlCommand() {
  const Window1State& w = session_.Window1;
  if (!XmlBuilt()) return false;
  const QString proposed = FromUtf8(ProposedXmlFileName(w.FileToSave));
  const QString chosen =
      dialogs_ == nullptr
          ? QString()
          : dialogs_->GetSaveFileName(this, QStringLiteral("XML Script"), QStringLiteral("xml"), proposed);
  if (chosen.isEmpty()) return true;
  if (WriteXmlLines(PathOf(chosen), build_->xml) != FileResult::kOk) {
    if (w.flgRemoteCommandRunning == 0) ShowMessage(QString::fromUtf8(kUnavailable));
    return false;
  }
  return true;
}

void ScriptView::B_SaveXML_Action() {
  SaveXmlCommand();
}

bool ScriptView::_FileSaveXMLScript_Action() {
  return SaveXmlCommand();
}

// Two files are involved, the script and the command file. One message at most appears, and a
// failed script is named ahead of a failed command.
void ScriptView::B_SendXML_Action() {
  Window1State& w = session_.Window1;
  if (!XmlBuilt()) return;
  const SendResult sent = SendXmlToGenerator(w, build_->xml, settings_.home);
  if (sent.script != FileResult::kOk) {
    ShowMessage(FromUtf8(FileUnavailableText(DefaultScriptFile(settings_.home))));
  } else if (sent.command != FileResult::kOk) {
    ShowMessage(FromUtf8(FileUnavailableText(CommandFile(settings_.home))));
  }
}

// The button hands over the kept build directly, whereas this item only asks by signal. True means
// that the request went out, not that anything was sent.
bool ScriptView::_FileSandXMLtoTrafficGenerator_Action() {
  emit SendToGeneratorRequested();
  return true;
}

// The close may be refused in closeEvent; the command counts as handled all the same.
bool ScriptView::_FileQuitXml_Action() {
  close();
  return true;
}

bool ScriptView::ShowsCurrentBuild() const {
  const XmlText& current = session_.Window1.strXML;
  const XmlText& shown = build_->xml;
  // A build writes its XML into blocks of its own and makes a script of its own; the window's build
  // shares both with the state it was taken from.
  const bool sameXml = shown.size() == current.size() && shown.BlockCount() == current.BlockCount() &&
                       (shown.BlockCount() == 0 || shown.Block(0).data() == current.Block(0).data());
  return sameXml && build_->xmlFailure == session_.Window1.strXMLFailure &&
         build_->script.size() == session_.Messages.ScriptList.size() &&
         build_->script.SharesEntriesWith(session_.Messages.ScriptList);
}

// With closingReplaced_ set the window has to go, so neither the question nor a refusal applies.
// Otherwise a cancelled question leaves the window, the running build and the open flag as they
// were.
void ScriptView::closeEvent(QCloseEvent* event) {
  if (!closingReplaced_ && !KeepOrDropEditedBlocks()) {
    event->ignore();
    return;
  }
  // A running block build stops here; its updates are no longer wanted.
  braPump_->Kill();
  // Join waits for the task to end, so it follows Kill; the flag is cleared only once no block
  // build is running.
  braPump_->GetTask().Join();
  session_.Window1.flgScriptViewOpen = 0;
  event->accept();
  QMainWindow::closeEvent(event);
}

// For "/apps/Demo.exe" the folder starts as "Demo.exe Resources"; ".exe" is found at 4 and its 4
// characters are cut, giving "/apps/Demo Resources/Corvalis.ico". A name without ".exe" just gets
// the suffix.
QString ScriptView::IconFileFor(const QString& executablePath) {
  const QFileInfo executable(executablePath);
  QString folder = executable.fileName() + QStringLiteral(" Resources");
  const qsizetype at = folder.indexOf(QStringLiteral(".exe"), 0, Qt::CaseInsensitive);
  if (at >= 0) folder.remove(at, 4);
  return QDir(executable.absolutePath()).filePath(folder + QStringLiteral("/Corvalis.ico"));
}

void ScriptView::SetIcon() {
  // A missing or unreadable icon file leaves this window (and its owner) as they are.
  const QString file = IconFileFor(QCoreApplication::applicationFilePath());
  if (QImageReader(file).canRead()) SetApplicationIcon(this, file);
}

}  // namespace corvalis
