// The finalize-script window "Finalize Script": what the last FINALIZE run produced. Page
// "Finalized Script" lists the expanded script, one folder row per entry that opens into the
// entry's parameters and frames, with its frame count and size; page "XML content" shows the first
// 1000 lines of the XML script, whose lines the user selects and copies; page "BRA Blocks" shows
// the BRA blocks of one BRA transaction of the generator's streams, lets the user corrupt their
// CRCs or choose their footer responses for tests and writes their bit image again. From here the
// user saves the event list, saves the XML script, and sends it to the traffic-generator software.
//
// The window keeps the build it opened on (ScriptBuild: the script, the XML lines with the reason a
// build stopped short, the script's size), shared and never changed, and shows it through views
// that read it when they draw: nothing of the build is copied into the window, and a script of
// millions of entries opens at once. For the BRA page it takes its own copy of the stream-library
// sets, frame pattern, packets and blocks (BraPageCopy). It shows, saves and sends only that build,
// so a later load, build or library never reaches what it shows; the main window closes it when
// the event list or the script is replaced (FinalizeController::FollowReplaced). "Save As Script File" saves
// the event list that the main window holds. The window never changes the
// event list; the BRA page works on its copy on the user-interface thread only (the block build
// works on a snapshot). The window sets Window1.flgScriptViewOpen while it is open and deletes
// itself when closed.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/generation/script_build.h"
#include "core/generation/bra_block_page.h"
#include "core/generation/bra_block_values.h"
#include "core/libraries/stream_frame_picture.h"
#include "core/model/module1.h"
#include "core/model/script.h"
#include "core/model/task.h"
#include "core/model/xml_text.h"

class QLabel;

namespace corvalis {

struct Session;
class ControlTable;
class FrameCanvas;
class ScriptListModel;
class ScriptListView;
class XmlLinesModel;
class XmlLineView;
class TaskPump;
class UserDialogs;
struct BraBuildOutcome;
struct BraFrameShape;

// Where the window writes and what the XML writer needs when the script is built again.
struct ScriptViewSettings {
  std::filesystem::path home;           // the work folder "<home>/Qor/DododOzer" lies here
  std::filesystem::path programFolder;  // for the XML writer's trace-file name
  std::string decimalSeparator;         // for the XML writer; empty: the locale's
};

// The window's properties of the BRA Blocks page are the fields of BraBlockPage (iBlockID, iSet,
// the highlight flags and colours, ...), inherited so that they are the window's own.
class ScriptView : public QMainWindow, public BraBlockPage {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = 966;
  static constexpr int kDesignHeight = 766;
  static constexpr int kMinimumHeight = 640;
  // Lines of the XML script the "XML content" page shows at most.
  static constexpr int kXmlLinesShown = 1000;
  // Pause of the block build between "Finished..." and the end of the progress display.
  static constexpr std::chrono::milliseconds kBraFinishedPause{1000};

  // Opens the window on `build` (the opening steps run at once); without one, on the build the
  // session holds now. `dialogs` answers the save dialogs and shows the messages; it is not owned.
  ScriptView(Session& session, ScriptViewSettings settings, UserDialogs* dialogs, QWidget* parent = nullptr,
             std::shared_ptr<const ScriptBuild> build = nullptr);
  ~ScriptView() override;

  ControlTable& Controls() { return *controls_; }
  ScriptListView* ScriptListbox() const;
  XmlLineView* XMLTextArea() const;
  ScriptListModel* ScriptRows() const { return scriptRows_; }
  XmlLinesModel* XmlLines() const { return xmlLines_; }
  // The build the window shows.
  const std::shared_ptr<const ScriptBuild>& Build() const { return build_; }

  // Shows the script in the list and its size in the label L_Warning.
  void ShowScript();
  // Opens the script row `row` (adds its parameter rows, then its frame rows, below it).
  void ScriptListbox_ExpandRow(int row);

  // The Edit menu's Copy and Select All: the selected lines of the XML page, all its lines, while
  // it has the focus. True when handled.
  bool _EditCopy_Action();
  bool _EditSelectAll_Action();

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

  // Asks before test edits of the BRA blocks that no bit image holds are lost (none during a remote
  // command): Save writes the bit image, Don't Save gives the edits up. False when the user cancels
  // (or the bit image could not be written); the edits then stay.
  bool KeepOrDropEditedBlocks();
  // True while the session holds the build that the window shows (no build since it opened).
  bool ShowsCurrentBuild() const;
  // Closes the window because what it shows was replaced: it cannot stay. Test edits of the BRA
  // blocks that no bit image holds are offered first (a question answered Yes or No, none while a
  // remote command runs): Yes writes the bit image from the page's copy.
  void CloseReplaced();
  // The BRA page's copy: the library, frame pattern, packets and blocks it shows.
  const Module1Module& BraShown() const { return bra_; }

  // The icon file the window looks for: in the folder beside the executable named after it with
  // " Resources" appended and its first ".exe" (any letter case) removed, the file "Corvalis.ico".
  static QString IconFileFor(const QString& executablePath);
  void SetIcon();

  // ---- The "BRA Blocks" page ----
  // Opening steps 1 to 3 and 4 to 12 (the open handler runs them around the script and XML pages),
  // and the steps of a new canvas size.
  void BraOpeningSteps1To3();
  void BraOpeningSteps4To12();
  void BraResizeSteps();
  // Refills PopBRATransaction from the generator stream list and selects the last row.
  void RefreshTransactionList();
  // The selected row of PopBRATransaction changed (-1: none).
  void PopBRATransaction_Change(int index);
  // One progress update of the block build (one key).
  void TaskBuildBRABlocks_UpdateUI(const Dictionary& args);
  // True from the start of a build until its "EndProcess" (or its end) was handled.
  bool IsBuildingBraBlocks() const { return braBuilding_; }
  TaskPump& BraTask() { return *braPump_; }
  // The build's pause before "EndProcess" (tests set 0).
  void SetBraFinishedPause(std::chrono::milliseconds pause) { braPause_ = pause; }
  // Writes the bit image of the blocks as they stand; false (after a message) when it failed.
  void B_Regenerate_Action();
  bool RegenerateBraFile();

  // Block navigation and scrolling.
  void ScrollOverFrame_ValueChanged(int value);
  void ScrollFrame_ValueChanged(int value);
  bool C_FramePicture_MouseWheel(int deltaY);
  // Fills the value panel from block `block`.
  void RefreshBRAValue(int64_t block);
  // The value panel's handlers.
  void CB_CorruptHeaderCRC_Action(bool checked);
  void CB_CorruptDataCRC_Action(bool checked);
  void PopFooterResponse_Change(int row);
  void FieldHighlight_Action(BraField field, bool checked);

  // The three layers of the canvas picture.
  QImage pFrameSlots;
  QImage pChannel;
  QImage pFrame;

 signals:
  // The event list was saved (the main window may have its edited mark cleared).
  void EventListSaved(const QString& file);
  // The send menu item asks for the main window's SEND TO TG: that one path offers the test edits
  // of the BRA blocks before anything is built or written, builds the event list again, hands the
  // script over and, with its new build, closes this window.
  void SendToGeneratorRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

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
  // True when Window1.strXML holds a whole document; otherwise says why it could not be built
  // (a later build that stopped short left only its first lines) and returns false.
  bool XmlBuilt();

  // BRA page helpers.
  void CreateBraControls();
  void StartBraBuild();
  void UpdateBraEnabled();
  void SetBraProgress(int value, const QString& text);
  void ShowBlockCounter();
  void SetBlockNavigation();
  void DrawFrameLayer(const Module1Module& shape);
  void DrawChannelLayer();
  void DrawBlockLayer();
  void ApplyBraOutcome(const BraBuildOutcome& outcome);

  Session& session_;
  ScriptViewSettings settings_;
  UserDialogs* dialogs_;
  // The build the window shows, shared with whoever else holds it.
  std::shared_ptr<const ScriptBuild> build_;
  ScriptListModel* scriptRows_ = nullptr;
  XmlLinesModel* xmlLines_ = nullptr;
  Module1Module bra_;
  bool closingReplaced_ = false;
  ControlTable* controls_ = nullptr;
  FrameCanvas* canvas_ = nullptr;

  FramePicture braGrid_;                // the grid of pFrameSlots as paint operations
  std::vector<uint32_t> braFrameSlots_;  // the stream's slots in the frame of the block shown
  BraValuePanel braPanel_;
  bool braBuilding_ = false;
  bool braOpened_ = false;
  QSize braCanvasSize_;  // the canvas size the layers were drawn for
  std::string braFailure_;  // why the running build made no blocks
  std::chrono::milliseconds braPause_ = kBraFinishedPause;
  // Last member: stopped and joined before the fields above go.
  std::unique_ptr<TaskPump> braPump_;
};

}  // namespace corvalis
