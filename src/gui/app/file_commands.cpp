/*
 * Carries out the file commands of the main window: loading, appending, saving and exporting the
 * event list, the same for the stream library, register configuration imports and the recent
 * files. A handler typically settles unsaved changes, asks for a file, lets Window1 or a core
 * writer do the work and reports the outcome. The current files live in the window's state and are
 * replaced only after a successful write, while two flags kept here decide whether the Save items
 * are enabled. A menu handler returns false only when a file could not be created; a cancelled
 * question or dialog counts as handled.
 */
#include "gui/app/file_commands.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>

#include "core/files/csv_export.h"
#include "core/files/event_list_writer.h"
#include "core/files/recent_files.h"
#include "core/files/register_config_import.h"
#include "core/files/startup.h"
#include "core/libraries/stream_library_save.h"
#include "gui/shared/user_dialogs.h"
#include "gui/app/window1.h"
#include "gui/libraries/stream_editor_window.h"
#include "gui/menus/menu_table.h"
#include "gui/support/support_files.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

const QString kEventListType = QStringLiteral("Event List");
const QString kEventListExtensions = QStringLiteral("lst;txt");
const QString kEventListName = QStringLiteral("EventList.lst");
// The CSV export shares kEventListType with the event list dialogs; only the extensions and the
// suggested name differ.
const QString kCsvExtensions = QStringLiteral("csv;txt");
const QString kCsvName = QStringLiteral("EventList.csv");
const QString kStreamLibraryType = QStringLiteral("Stream Library");
const QString kStreamLibraryExtensions = QStringLiteral("ssl;txt");
const QString kStreamLibraryName = QStringLiteral("StreamLib.ssl");
const QString kRegisterConfigurationType = QStringLiteral("Register Configuration");
const QString kRegisterConfigurationExtensions = QStringLiteral("csv;txt");

fs::path PathOf(const QString& text) {
  return fs::path(text.toStdString());
}

}  // namespace

// The window is also the QObject parent and so deletes this object. The handlers use dialogs_
// without testing it, so it has to be set by the time a command runs.
FileCommands::FileCommands(Window1& window, UserDialogs* dialogs)
    : QObject(&window), window_(window), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FileCommands"));
}

// The handlers capture this object and must not be called after it is gone. EnableItems looks up
// two of these names again, menuFileSave and FileSaveStreamLibrary, so a renamed command has to
// change in both places.
void FileCommands::Register(const std::function<void(const QString& name, std::function<bool()> handler)>& add) {
  add(QStringLiteral("menuFileLoad"), [this] { return _menuFileLoad_Action(); });
  add(QStringLiteral("menuFileSave"), [this] { return _menuFileSave_Action(); });
  add(QStringLiteral("menuFileSaveAs"), [this] { return _menuFileSaveAs_Action(); });
  add(QStringLiteral("FileNewEventList"), [this] { return _FileNewEventList_Action(); });
  add(QStringLiteral("FileAppendEventList"), [this] { return _FileAppendEventList_Action(); });
  add(QStringLiteral("FileSaveStreamLibrary"), [this] { return _FileSaveStreamLibrary_Action(); });
  add(QStringLiteral("FileOpenStreamLibrary"), [this] { return _FileOpenStreamLibrary_Action(); });
  add(QStringLiteral("FileSaveAsStreamLibrary"), [this] { return _FileSaveAsStreamLibrary_Action(); });
  add(QStringLiteral("FileImportRegisterConfiguration"),
      [this] { return _FileImportRegisterConfiguration_Action(); });
  add(QStringLiteral("FileSupportFiles"), [this] { return _FileSupportFiles_Action(); });
  add(QStringLiteral("ToolsClearAllBRAFiles"), [this] { return _ToolsClearAllBRAFiles_Action(); });
  add(QStringLiteral("FileExportEventListasCSV"), [this] { return _FileExportEventListasCSV_Action(); });
}

// The flags are the lasting state and the actions only mirror them, so this has to run again after
// a flag changes. An item that the bar lacks is skipped.
void FileCommands::EnableItems(QMenuBar* bar) const {
  if (bar == nullptr) return;
  if (QAction* save = FindMenuItem(bar, QStringLiteral("menuFileSave"))) save->setEnabled(saveEventListEnabled_);
  if (QAction* save = FindMenuItem(bar, QStringLiteral("FileSaveStreamLibrary")))
    save->setEnabled(saveStreamLibraryEnabled_);
}

// ---- Helpers ----

bool FileCommands::RemoteRunning() const {
  // Report, ReportWriteFailure and ReportImport stay silent while this is true; the ShowMessage
  // hook passes its texts on without asking.
  return window_.State().flgRemoteCommandRunning != 0;
}

void FileCommands::Report(FileResult result) {
  if (!RemoteRunning()) window_.ReportLoadResult(result);
}

void FileCommands::ReportWriteFailure() {
  if (!RemoteRunning()) window_.ShowMessage(QString::fromUtf8(kWriteFailure));
}

bool FileCommands::Writable(const fs::path& file) {
  // A path where no file exists also counts as not writable.
  return QFileInfo(QString::fromStdString(file.string())).isWritable();
}

// The hooks let the core writers show messages and update the recent files without knowing the
// window. They capture this object, so they must not be kept longer than it lives.
FileHooks FileCommands::EventListHooks() {
  FileHooks hooks;
  hooks.ShowMessage = [this](const std::string& text) { window_.ShowMessage(QString::fromStdString(text)); };
  hooks.SetOpenRecent = [this](const fs::path& file, int64_t type) { window_.SetOpenRecent(file, type); };
  return hooks;
}

FileHooks FileCommands::StreamLibraryHooks(bool editorClosing) {
  FileHooks hooks = EventListHooks();
  if (editorClosing) {
    // The editor that is closing only takes the file's name; no editor is opened.
    hooks.SetStreamEditorTitle = [](const std::string& fileName) {
      // The editor is looked up when the hook runs, not when it is made, so one that has gone by
      // then is simply skipped.
      if (FrameView* editor = StreamEditor()) editor->SetFileTitle(fileName);
    };
  } else {
    SetStreamEditorHooks(hooks, window_.GetSession(), window_.StreamEditorLinksOf());
  }
  return hooks;
}

// ---- Event list ----

bool FileCommands::_menuFileLoad_Action() {
  // The event list question comes before the file dialog, and the device and library questions
  // only after a file is chosen, so closing the dialog spares the user those.
  if (!window_.SaveChangesFirst(QString::fromUtf8(kSaveBeforeLoading))) return true;
  const QString chosen = dialogs_->GetOpenFileName(&window_, kEventListType, kEventListExtensions);
  if (chosen.isEmpty()) return true;
  if (!MayReplaceLibraries()) return true;
  // The file becomes the current file only when it was read: a failed load leaves the project and
  // the current file as they were.
  Report(window_.FileLoad(PathOf(chosen), 0));
  return true;
}

bool FileCommands::_FileAppendEventList_Action() {
  const QString chosen = dialogs_->GetOpenFileName(&window_, kEventListType, kEventListExtensions);
  if (chosen.isEmpty()) return true;
  // A file may carry a device library that replaces the current one; the stream-library sets stay.
  if (!window_.MayReplaceDevices()) return true;
  // The 1 selects appending; _menuFileLoad_Action and the recent event lists pass 0 to replace the
  // list.
  Report(window_.FileLoad(PathOf(chosen), 1));
  return true;
}

bool FileCommands::_menuFileSave_Action() {
  Window1State& w = window_.State();
  FileResult result = FileResult::kNoFileGiven;
  if (!w.FileToSave.empty()) {
    // Set before the write so that the file carries the new date. The creation date stays, because
    // this is the same file being saved again.
    w.dModificationDate = CurrentDateTime();
    result = FileSave(window_.GetSession(), w.FileToSave, EventListHooks());
  } else {
    const QString chosen = dialogs_->GetSaveFileName(&window_, kEventListType, kEventListExtensions, kEventListName);
    if (chosen.isEmpty()) return true;  // nothing written, nothing changed
    // As Save As: the file becomes the current one once it is written; a failed save keeps the
    // current file, the title and the dates held before.
    const fs::path file = PathOf(chosen);
    // The writer takes the dates from the state, so the new ones must be in place before the
    // result is known; these copies undo them after a failure.
    const DateTime creation = w.dCreationDate;
    const DateTime modification = w.dModificationDate;
    w.dModificationDate = CurrentDateTime();
    w.dCreationDate = w.dModificationDate;
    result = FileSave(window_.GetSession(), file, EventListHooks());
    if (result == FileResult::kOk) {
      w.FileToSave = file;
      window_.UpdateTitle();
      // No Writable test is needed here, since the file has just been written.
      saveEventListEnabled_ = true;
      EnableItems(window_.menuBar());
    } else {
      w.dCreationDate = creation;
      w.dModificationDate = modification;
    }
  }
  // Only this result makes the command return false; after other failures it still returns true,
  // as in Save As.
  if (result == FileResult::kNotCreated) {
    ReportWriteFailure();
    return false;
  }
  return true;
}

bool FileCommands::_menuFileSaveAs_Action() {
  // The dialog comes up even when there is a current file, which is what sets this apart from
  // _menuFileSave_Action.
  const QString chosen = dialogs_->GetSaveFileName(&window_, kEventListType, kEventListExtensions, kEventListName);
  if (chosen.isEmpty()) return true;
  Window1State& w = window_.State();
  const fs::path file = PathOf(chosen);
  // The file carries the moment of the Save As; a failed save keeps the dates held before.
  const DateTime creation = w.dCreationDate;
  const DateTime modification = w.dModificationDate;
  w.dModificationDate = CurrentDateTime();
  w.dCreationDate = w.dModificationDate;
  const FileResult result = FileSave(window_.GetSession(), file, EventListHooks());
  if (result != FileResult::kOk) {
    w.dCreationDate = creation;
    w.dModificationDate = modification;
    if (result == FileResult::kNotCreated) {
      ReportWriteFailure();
      return false;
    }
    return true;  // the writer reported the failure
  }
  // UpdateTitle is given no name, so the new file has to be in the state before it is called.
  w.FileToSave = file;
  window_.UpdateTitle();
  saveEventListEnabled_ = true;
  EnableItems(window_.menuBar());
  return true;
}

// Three questions guard the reset, and a refusal at one of them keeps the current list. A save
// already made at an earlier question is not undone.
bool FileCommands::_FileNewEventList_Action() {
  if (!dialogs_->AskYesNo(&window_, QString::fromUtf8(kClearEverything))) return true;
  if (!window_.SaveChangesFirst(QString::fromUtf8(kSaveBeforeNew))) return true;
  if (!MayReplaceLibraries()) return true;
  window_.NewEventList();
  return true;
}

bool FileCommands::_FileExportEventListasCSV_Action() {
  const QString chosen = dialogs_->GetSaveFileName(&window_, kEventListType, kCsvExtensions, kCsvName);
  // Closing the dialog does not end the command here: the exporter is called with an empty path
  // and returns its own result. The current file and the dates are left alone, so a later Save
  // does not go to the CSV file.
  const fs::path file = chosen.isEmpty() ? fs::path() : PathOf(chosen);
  const FileResult result = FileExportCSVList(window_.GetSession(), file, EventListHooks());
  if (result == FileResult::kNotCreated) {
    ReportWriteFailure();
    return false;
  }
  return true;
}

// ---- Stream library ----

void FileCommands::SetEventListFile(const fs::path& file) {
  // With no file, Save stays enabled because it then asks for a name; a file that can't be written
  // disables it. Only the menu follows from this call, as FileToSave is not set here.
  saveEventListEnabled_ = file.empty() || Writable(file);
  EnableItems(window_.menuBar());
}

void FileCommands::SetStreamLibraryFile(const fs::path& file) {
  saveStreamLibraryEnabled_ = file.empty() || Writable(file);
  EnableItems(window_.menuBar());
}

bool FileCommands::MayReplaceLibraries() {
  // The device question comes first, and refusing it skips the library question. Both must agree
  // before anything is replaced.
  return window_.MayReplaceDevices() && SaveLibraryChangesFirst(kSaveLibraryBeforeLoading);
}

bool FileCommands::SaveLibraryChangesFirst(const char* question) {
  if (window_.GetSession().Module1.flgLibraryWasEdited != 1) return true;
  switch (dialogs_->AskSaveChangesWith(&window_, QString::fromUtf8(question),
                                          UserDialogs::QuestionIcon::Question)) {
    case UserDialogs::SaveChoice::Cancel:
      return false;
    case UserDialogs::SaveChoice::DontSave:
      // The edited flag is not cleared here, so if the load is then called off, the next attempt
      // asks again.
      return true;
    case UserDialogs::SaveChoice::Save:
      break;
  }
  // Choosing Save and then closing the file dialog gives kNoFileGiven, which counts as a refusal
  // here, so the edited library is not replaced unsaved.
  return SaveLibrary(false) == FileResult::kOk;
}

// Both ways of saving the library end here, and kNotCreated is reported here, so callers must not
// report it a second time.
FileResult FileCommands::SaveLibraryTo(const fs::path& file, bool editorClosing) {
  const FileResult result = SaveStreamLibraryFile(window_.GetSession(), file, StreamLibraryHooks(editorClosing));
  if (result == FileResult::kNotCreated) ReportWriteFailure();
  return result;
}

FileResult FileCommands::SaveLibrary(bool editorClosing) {
  Window1State& w = window_.State();
  if (w.StreamLibFileToSave.empty()) {
    const QString chosen =
        dialogs_->GetSaveFileName(&window_, kStreamLibraryType, kStreamLibraryExtensions, kStreamLibraryName);
    // Kept apart from kNotCreated so that the menu handlers treat a closed dialog as handled,
    // while SaveLibraryChangesFirst and SaveStreamLibraryForEditor see that nothing was saved.
    if (chosen.isEmpty()) return FileResult::kNoFileGiven;
    return SaveLibraryAs(PathOf(chosen), editorClosing);
  }
  return SaveLibraryTo(w.StreamLibFileToSave, editorClosing);
}

FileResult FileCommands::SaveLibraryAs(const fs::path& file, bool editorClosing) {
  // The file becomes the current library file once it is written: a failed save leaves the
  // current file as it was.
  const FileResult result = SaveLibraryTo(file, editorClosing);
  if (result != FileResult::kOk) return result;
  window_.State().StreamLibFileToSave = file;
  saveStreamLibraryEnabled_ = true;
  EnableItems(window_.menuBar());
  return result;
}

bool FileCommands::_FileOpenStreamLibrary_Action() {
  // Here the question comes before the dialog, so the library may already have been saved when the
  // user closes the dialog without choosing a file.
  if (!SaveLibraryChangesFirst(kSaveLibraryBeforeLoading)) return true;
  const QString chosen = dialogs_->GetOpenFileName(&window_, kStreamLibraryType, kStreamLibraryExtensions);
  if (chosen.isEmpty()) return true;
  Report(window_.LoadStreamLibrary(PathOf(chosen)));
  return true;
}

bool FileCommands::_FileSaveStreamLibrary_Action() {
  return SaveLibrary(false) != FileResult::kNotCreated;
}

bool FileCommands::_FileSaveAsStreamLibrary_Action() {
  const QString chosen =
      dialogs_->GetSaveFileName(&window_, kStreamLibraryType, kStreamLibraryExtensions, kStreamLibraryName);
  if (chosen.isEmpty()) return true;
  return SaveLibraryAs(PathOf(chosen), false) != FileResult::kNotCreated;
}

bool FileCommands::SaveStreamLibraryForEditor() {
  // Stricter than the menu commands: a closed dialog or any other failure gives false, so true
  // means that the library was written. Passing true keeps the save from opening an editor again.
  return SaveLibrary(true) == FileResult::kOk;
}

// ---- Recent files ----

void FileCommands::OpenRecentEntry(int64_t entry) {
  const Module1Module& module1 = window_.GetSession().Module1;
  // Path and type are parallel lists indexed from 0, so the entry must lie inside both: with three
  // paths, entry 3 is ignored.
  if (entry < 0 || static_cast<size_t>(entry) >= module1.OpenRecentFilePath.size() ||
      static_cast<size_t>(entry) >= module1.OpenRecentFileType.size())
    return;
  // Taken before a save, which may reorder the list.
  const fs::path file = module1.OpenRecentFilePath[static_cast<size_t>(entry)];
  const int64_t type = module1.OpenRecentFileType[static_cast<size_t>(entry)];
  FileResult result = FileResult::kOk;
  if (type == kRecentEventList) {
    if (!window_.SaveChangesFirst(QString::fromUtf8(kSaveBeforeLoading))) return;
    // Done before the next question, because a refusal there returns without a load and the title
    // would keep the old name.
    window_.UpdateTitle();  // a list saved to a newly chosen file shows its name
    if (!MayReplaceLibraries()) return;
    result = window_.FileLoad(file, 0);
  } else if (type == kRecentStreamLibrary) {
    if (!SaveLibraryChangesFirst(kSaveLibraryBeforeLoading)) return;
    result = window_.LoadStreamLibrary(file);
  } else if (type == kRecentRegisterConfiguration) {
    // An import asks no save question here and has its own message text, so it returns without
    // passing through Report.
    ReportImport(window_.ImportRegisterConfiguration(file));
    return;
  } else {
    return;
  }
  Report(result);
}

// ---- Register configuration ----

void FileCommands::ReportImport(const RegisterImportResult& result) {
  // The text is built from the whole result, not from the code alone, which is why Report is not
  // used for imports.
  if (result.code != FileResult::kOk && !RemoteRunning())
    window_.ShowMessage(QString::fromStdString(RegisterImportMessage(result)));
}

bool FileCommands::_FileImportRegisterConfiguration_Action() {
  const QString chosen =
      dialogs_->GetOpenFileName(&window_, kRegisterConfigurationType, kRegisterConfigurationExtensions);
  if (chosen.isEmpty()) return true;
  ReportImport(window_.ImportRegisterConfiguration(PathOf(chosen)));
  return true;
}

// ---- Tool windows ----

bool FileCommands::_FileSupportFiles_Action() {
  ShowSupportFiles(window_.State(), dialogs_);
  return true;
}

bool FileCommands::_ToolsClearAllBRAFiles_Action() {
  MessagesModule& messages = window_.GetSession().Messages;
  // Rows may be null and are skipped. Only the flag is reset; this command deletes no file from
  // disk.
  for (const auto& row : messages.ChannelContent)
    if (row) row->flgFileIsGenerated = 0;
  return true;
}

}  // namespace corvalis
