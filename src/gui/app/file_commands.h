// The main window's File menu commands on whole files: open, append, save, save as, new and CSV
// export of the event list; open, save and save as of the stream library; reopening a recent file;
// the import of a register configuration; the support-files window; and the Tools command that
// marks every BRA bit-image file out of date. The commands ask for what they need, call the
// readers and writers, keep the current files, the dates and the title up to date, and turn the
// results into messages.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/fileio/file_result.h"

class QMenuBar;

namespace corvalis {

class UserDialogs;
class Window1;
struct FileHooks;
struct RegisterImportResult;

class FileCommands : public QObject {
  Q_OBJECT

 public:
  // The questions of the save-first steps.
  static constexpr const char* kSaveBeforeLoading = "Do you want save your script before loading a new one?";
  static constexpr const char* kSaveBeforeNew = "Do you want save your script before starting a new one?";
  static constexpr const char* kSaveLibraryBeforeLoading =
      "Do you want save your stream library before loading a new one?";
  static constexpr const char* kSaveLibraryBeforeClosing = "Do you want save your stream library before closing?";
  static constexpr const char* kClearEverything = "Do you really want to clear everything and start with a blank sheet?";
  static constexpr const char* kWriteFailure =
      "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
      "application.";

  // `dialogs` answers the questions and dialogs (not owned).
  FileCommands(Window1& window, UserDialogs* dialogs);

  // Event list. Each returns true when it ended normally, false after a write failure it reported.
  bool _menuFileLoad_Action();
  bool _FileAppendEventList_Action();
  bool _menuFileSave_Action();
  bool _menuFileSaveAs_Action();
  bool _FileNewEventList_Action();
  bool _FileExportEventListasCSV_Action();
  // Stream library.
  bool _FileOpenStreamLibrary_Action();
  bool _FileSaveStreamLibrary_Action();
  bool _FileSaveAsStreamLibrary_Action();
  // Import Register Configuration: the chosen file into the Register Configuration List window;
  // a failure is reported with the file and line at fault.
  bool _FileImportRegisterConfiguration_Action();
  // The support-files window; Reset All BRA Files.
  bool _FileSupportFiles_Action();
  bool _ToolsClearAllBRAFiles_Action();

  // The stream library editor's save before it closes: Save Stream Library, true when the library
  // was written.
  bool SaveStreamLibraryForEditor();
  // Asks `question` (Save, Discard, Cancel) while the stream library holds edits that no save has
  // written, and saves on Save; false (Cancel, a cancelled or failed save) stops the command.
  bool SaveLibraryChangesFirst(const char* question);
  // Reopens entry `entry` of the recent-files list (event list, stream library or register
  // configuration).
  void OpenRecentEntry(int64_t entry);
  // The current event-list (stream-library) file became `file`, empty for none: its Save item is
  // enabled when the file can be written or no file is named (Save then asks for one).
  void SetEventListFile(const std::filesystem::path& file);
  void SetStreamLibraryFile(const std::filesystem::path& file);

  // Registers the handlers under their item names.
  void Register(const std::function<void(const QString& name, std::function<bool()> handler)>& add);
  // After the menu items were enabled: "Save Event List" and "Save Stream Library" stay disabled
  // while their current file was opened read-only.
  void EnableItems(QMenuBar* bar) const;
  bool SaveEventListEnabled() const { return saveEventListEnabled_; }
  bool SaveStreamLibraryEnabled() const { return saveStreamLibraryEnabled_; }

 private:
  bool RemoteRunning() const;
  void Report(FileResult result);
  void ReportWriteFailure();
  // Reports a failed register configuration import ("File not found", or the file and line).
  void ReportImport(const RegisterImportResult& result);
  FileHooks EventListHooks();
  FileHooks StreamLibraryHooks(bool editorClosing);
  // Before an event list replaces the device library and the stream-library sets: asks about
  // unexported device edits, then about unsaved library edits; false stops the command.
  bool MayReplaceLibraries();
  // Save Stream Library with the result of the writer (kNoFileGiven when the dialog was cancelled).
  FileResult SaveLibrary(bool editorClosing);
  FileResult SaveLibraryTo(const std::filesystem::path& file, bool editorClosing);
  // Save to a chosen file, which becomes the current library file when it was written.
  FileResult SaveLibraryAs(const std::filesystem::path& file, bool editorClosing);
  static bool Writable(const std::filesystem::path& file);

  Window1& window_;
  UserDialogs* dialogs_;
  bool saveEventListEnabled_ = true;
  bool saveStreamLibraryEnabled_ = true;
};

}  // namespace corvalis
