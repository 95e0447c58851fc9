// What the user does with the command lists of the capture parser beyond looking at them: the
// context menu of both lists (the GPI item over the GPI column, the errors of a frame over a marked
// Err cell), the keyword search of the search strip (B_Filter, Return in T_Search) and the two
// comma-separated exports of the File menu.
//
// Searches and exports run on workers of their own over a snapshot: the capture's shared pointer
// (which keeps the capture alive and unchanged) and copies of the frame lists they read. Their
// progress shows in ProgressBarImport; their results are applied here, on the user-interface
// thread. A new search stops a running one; the export commands are disabled while an export runs.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/capture/command_list_export.h"
#include "core/capture/command_list_source.h"
#include "core/model/task.h"
#include "gui/capture/parser_window.h"

class QMenu;
class QTableView;

namespace corvalis {

class TaskPump;

class CommandListActions : public QObject, public ParserPageController {
  Q_OBJECT

 public:
  explicit CommandListActions(ZelParser& window);
  ~CommandListActions() override;

  void Closing() override;

  // ---- Context menu (one pair of handlers for ListboxFull and ListboxFiltered) ----
  // The items of a right-click at `pos` (viewport coordinates) of `list`.
  QStringList ContextMenuItems(QTableView* list, const QPoint& pos) const;
  // Builds the menu afresh and shows it; returns it (nullptr when it has no item, then nothing shows).
  QMenu* ListboxFull_ConstructContextualMenu(QTableView* list, const QPoint& pos);
  // The chosen item: the GPI item opens the GPI logic analyser at iFrameID; the others only inform.
  // Never consumes the event.
  bool ListboxFull_ContextualMenuAction(const QString& item);
  // The menu shown last, while it exists.
  QMenu* LastMenu() const;

  // ---- Keyword search ----
  // B_Filter and Return in T_Search: an exactly empty field shows iFilteredID again; any other text
  // starts a search (stopping a running one) whose hits become iSearchResults and the filtered list.
  void B_Filter_Action();
  bool SearchRunning() const;

  // ---- Exports ----
  // File > "Save Filtered List as CSV" / "Save Full List as CSV": asks for the file, then writes it
  // on a worker; a negative result shows the write-failure message. Ignored while an export runs.
  void SaveList(ExportKind kind);
  bool ExportRunning() const;

  // The workers, for tests that wait for them.
  Task& SearchTask();
  Task& ExportTask();

 private:
  // The capture the lists show: the one being loaded while a load runs (ListedCapture hook),
  // else the window's.
  std::shared_ptr<ZelCapture> ListedCapture() const;
  // The capture as a job may read it now: everything once handed over, the complete frames while
  // the load runs or while it is not yet the window's capture.
  CaptureView CurrentView(const ZelCapture& capture) const;
  // The frame a row of a list shows (the number in its column 0), none for a blank row.
  static std::optional<uint64_t> RowFrame(const QTableView* list, int row);
  std::vector<uint32_t> ShownFilteredFrames() const;
  void StopSearch();
  void SearchUpdate(const Dictionary& args);
  void ExportUpdate(const Dictionary& args);
  void ExportEnded();
  void ShowProgress(uint64_t done, uint64_t total);
  void HideProgressWhenIdle();
  void EnableExportCommands();

  QPointer<QMenu> lastMenu_;
  uint64_t searchGeneration_ = 0;  // the search whose results may still be applied
  const ZelCapture* searchedCapture_ = nullptr;
  bool exporting_ = false;
  int64_t exportResult_ = 0;  // the result the running export reported
  QString exportShortened_;   // its message when the capture file was found shortened
  bool closed_ = false;
  // Declared last: they (and their jobs) go first.
  std::unique_ptr<TaskPump> searchPump_;
  std::unique_ptr<TaskPump> exportPump_;
};

}  // namespace corvalis
