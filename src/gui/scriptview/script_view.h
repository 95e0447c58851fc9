// The finalize-script window "Finalize Script": what the last FINALIZE run produced. Page
// "Finalized Script" lists the expanded script, one folder row per entry that opens into the
// entry's parameters and frames, with its frame count and size; page "XML content" shows the first
// 1000 lines of the XML script; page "BRA Blocks" is laid out for the BRA block viewer and stays
// empty. From here the user saves the event list, saves the XML script, and sends it to the
// traffic-generator software.
//
// The window reads the session's script, XML lines and BRA blocks once, when it opens; it never
// changes the event list. It sets Window1.flgScriptViewOpen while it is open and deletes itself when
// closed.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <filesystem>

#include "core/files/file_result.h"

class QLabel;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

struct Session;
class ControlTable;
class UserDialogs;

// Where the window writes and what the XML writer needs when the script is built again.
struct ScriptViewSettings {
  std::filesystem::path home;           // the work folder "<home>/Qor/DododOzer" lies here
  std::filesystem::path programFolder;  // for the XML writer's trace-file name
  std::string decimalSeparator;         // for the XML writer; empty: the locale's
};

class ScriptView : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = 966;
  static constexpr int kDesignHeight = 766;
  static constexpr int kMinimumHeight = 640;
  // Lines of the XML script the "XML content" page shows at most.
  static constexpr int kXmlLinesShown = 1000;

  // Opens the window on the session's current results (the opening steps run at once). `dialogs`
  // answers the save dialogs and shows the messages; it is not owned.
  ScriptView(Session& session, ScriptViewSettings settings, UserDialogs* dialogs, QWidget* parent = nullptr);

  ControlTable& Controls() { return *controls_; }
  QTreeWidget* ScriptListbox() const;
  QTextEdit* XMLTextArea() const;

  // Fills the script list and the size label L_Warning from the session's script.
  void ShowScript();
  // Adds the child rows of a script row: its parameters, then its frames.
  void ScriptListbox_ExpandRow(QTreeWidgetItem* row);

  // Saving and sending (buttons and File menu items; the menu handlers report whether the command
  // was handled: false after a caught failure).
  void B_SaveScriptFile_Action();
  bool _FileSaveAsScriptFile_Action();
  void B_SaveXML_Action();
  bool _FileSaveXMLScript_Action();
  void B_SendXML_Action();
  bool _FileSandXMLtoTrafficGenerator_Action();
  bool _FileQuitXml_Action();

  // The event-list save behind "Save As Script File": the event-list file with both dates the
  // moment of the save. No file: kNoFileGiven.
  FileResult FileSave(const std::filesystem::path& file);

  // The icon file the window looks for: in the folder beside the executable named after it with
  // " Resources" appended and its first ".exe" (any letter case) removed, the file "Corvalis.ico".
  static QString IconFileFor(const QString& executablePath);
  void SetIcon();

 signals:
  // The event list was saved (the main window may have its edited mark cleared).
  void EventListSaved(const QString& file);
  // The script was built again and sent by the send menu item.
  void ScriptRegenerated();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void AddMenuHandlers();
  void Event_Open();
  void ShowXml();
  void ShowMessage(const QString& text);
  // The operation of both event-list save commands; false when the file could not be created.
  bool SaveScriptFileCommand();
  // The operation of both XML save commands; false after a failure.
  bool SaveXmlCommand();

  Session& session_;
  ScriptViewSettings settings_;
  UserDialogs* dialogs_;
  ControlTable* controls_ = nullptr;

 public:
  // The window's own properties (the BRA block viewer's state; colours 0xRRGGBB).
  int64_t iBlockID = -1;
  int64_t iSet = -1;
  int64_t iStream = -1;
  QString strBRATransaction;
  int64_t YScroll = 0;
  int64_t flgFrameScrollable = 0;
  int64_t flgRefreshControls = 0;
  uint32_t cHeaderType = 0, cTargetDevice = 0, cOpCode = 0, cNbrOfBytes = 0, cStartAddress = 0,
           cHeaderCRC = 0, cDataBytes = 0, cDataCRC = 0, cFooterResponse = 0;
};

}  // namespace corvalis
