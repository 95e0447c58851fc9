// The script automator window "Script Automator": the automator table of tags and values, the
// template and target folders, loading and saving automator definition files, and the run that
// clones the templates (core/tools/automator_run.h) on a worker task of the window.
//
// The window keeps no data of its own: the table, the folders and the replace flag live in the
// program state and every edit goes straight into it. A run works on a snapshot taken when it
// starts; its status texts and the event lists it read reach the window through its task pump.
//
// One shared instance per main window: ShowAutomator creates it (a tool window owned by the main
// window) when none is open. Closing it stops a run after the current file and waits for it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <span>
#include <string>

#include "core/fileio/file_result.h"
#include "gui/layout/control_table.h"
#include "gui/shared/replaced_parts.h"

class QAction;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

class TaskPump;
class UserDialogs;
struct AutomatorJob;
struct Session;

// The automator window's controls, in window coordinates of the content drawn at 600 x 529.
std::span<const ControlRecord> AutomatorControls();

// What the window asks of the main window.
struct AutomatorLinks {
  // An event list that a run has read: it goes to the top of the recent files.
  std::function<void(const std::filesystem::path&)> AddRecentFile;
  // "Load Definition": the main window's load of an automator definition file, which every open
  // window showing the definition follows. Empty: the file is read straight into the state.
  std::function<FileResult(const std::filesystem::path&)> LoadDefinition;
};

class Automator : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 529;
  static constexpr char kResetItem[] = "Reset Table";
  static constexpr char kWriteFailureText[] =
      "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
      "application.";

  // The window over `session`; reports go through `dialogs` (nullptr: modal boxes). It deletes itself
  // when closed.
  Automator(Session& session, UserDialogs* dialogs, QWidget* owner, AutomatorLinks links = {});
  ~Automator() override;

  ControlTable& Controls() { return *controls_; }
  QTreeWidget* TagList() const { return tagList_; }

  // Shows the folder-selection dialog and returns the chosen folder, or an empty text when
  // cancelled. The platform's dialog unless replaced (tests answer without a dialog).
  std::function<QString(QWidget* parent)> ChooseFolder;
  // Shows a menu at a screen point and returns the chosen action (nullptr when dismissed). Modal
  // QMenu::exec unless replaced.
  std::function<QAction*(QMenu& menu, const QPoint& global)> PopupMenu;

  void Event_Open();
  // A click on a cell: the value of rows 0 to 13 and every cell of rows 14 to 50 open their editor.
  // Returns false: the list still handles the click.
  bool TagList_CellClick(int row, int column);
  // Writes the cell's text back into the table (rows 14 to 50 all columns, rows 0 to 13 the value).
  void TagList_CellAction(int row, int column, const QString& text);
  // Builds the context menu for a click at `pos` (viewport coordinates); no item in the Value column.
  bool TagList_ConstructContextualMenu(QMenu& menu, const QPoint& pos);
  bool TagList_ContextualMenuAction(QAction* chosenItem);
  void ResetTable();
  void B_TemplateFolderBrowse_Action();
  void B_TargetFolderBrowse_Action();
  void B_LoadDefinition_Action();
  void B_SaveDefinition_Action();
  void B_Exit_Action();
  void B_Generate_Action();
  void CB_EnableAutomatorReplace_Action();
  void CB_GenerateXML_Action();

  // A loaded automator definition (kReplacedAutomator) is shown at once: the table, the check
  // boxes and the folders as they now stand. The window holds no edits of its own (each edit went
  // into the definition as it was typed), so nothing is asked; a cell being edited closes.
  void FollowReplaced(ReplacedParts parts);

  // True once the window has closed (it is then being deleted).
  bool IsClosed() const { return closed_; }
  // True while a run goes.
  bool IsRunning() const;
  // Waits for a running run to end and delivers what it posted (tests).
  void WaitForRun();

 protected:
  // Stops a run after the current file and waits for it.
  void closeEvent(QCloseEvent* event) override;

 private:
  void FillTagList();
  void ShowOptions();
  void ShowContextMenu(const QPoint& pos);
  void RunUpdate(const std::map<std::string, std::any>& args);
  void TableEdited();

  Session& session_;
  UserDialogs* dialogs_;
  std::unique_ptr<UserDialogs> ownDialogs_;
  AutomatorLinks links_;
  ControlTable* controls_ = nullptr;
  QTreeWidget* tagList_ = nullptr;
  bool filling_ = false;
  bool closed_ = false;
  std::shared_ptr<AutomatorJob> job_;
  std::unique_ptr<TaskPump> pump_;  // last: stopped and joined first
};

// The open automator window of `owner`, or nullptr.
Automator* AutomatorOf(QWidget* owner);
// Window1._ToolsAutomator_Action: the shared window of `owner` (created when none is open), shown
// without being modal and brought to the front.
Automator* ShowAutomator(Session& session, UserDialogs* dialogs, QWidget* owner, AutomatorLinks links = {});

}  // namespace corvalis
