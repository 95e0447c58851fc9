// The command lists of the capture parser window and the load that fills them.
//
// The full list (ListboxFull) holds only the rows that fit its height; ScrollBarFull beside it
// chooses the frame of the first row, and every scroll rewrites the rows through the model. The
// filtered list (ListboxFiltered) holds one row per entry of the frames it shows (the filtered
// selection iFilteredID, or search results). Both models format a cell only when the view asks for
// it, from the core's command-list row.
//
// The load is staged: the capture being loaded is built on the load task's worker, the lists show
// its complete frames while it loads (without the analysis), and the window takes it over
// (Capture()) at the task's "Update". A load that fails or is stopped leaves the capture shown
// before, with its lists.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/capture/command_list_source.h"
#include "core/model/task.h"
#include "core/capture/capture_load.h"
#include "gui/capture/parser_window.h"

class QScrollBar;
class QTableView;
class QModelIndex;

namespace corvalis {

// The capture view the lists read now.
using ListedViewSource = std::function<CaptureView()>;

// The nine columns of a command list over frames the subclass names per row.
class CommandListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CommandListModel(ListedViewSource source, QObject* parent = nullptr);

  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The frame row `row` shows; none for a blank row.
  virtual std::optional<uint64_t> FrameOfRow(int row) const = 0;
  // The font of the list, of which the command cell takes a bold copy.
  void SetFont(const QFont& font);
  // Called when a cell finds that the capture file no longer holds the record it reads (it has
  // been shortened since the load); the cell then shows nothing.
  std::function<void()> OnFileShortened;

 protected:
  CaptureView View() const { return source_ ? source_() : CaptureView{}; }
  // Every cell (or the given columns) read afresh.
  void CellsChanged(int firstColumn = 0, int lastColumn = -1);

 private:
  ListedViewSource source_;
  QFont bold_;
  bool hasFont_ = false;
};

// The full list: a fixed number of rows from a first frame; rows past the last frame are blank.
class FullListModel final : public CommandListModel {
  Q_OBJECT

 public:
  using CommandListModel::CommandListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  std::optional<uint64_t> FrameOfRow(int row) const override;

  // Makes `rows` blank rows (InitFullList).
  void SetRowCount(int rows);
  // Shows the rows from frame `first` (ShowFull).
  void SetFirstFrame(int64_t first);
  int64_t FirstFrame() const { return first_; }

 private:
  int rows_ = 0;
  int64_t first_ = 0;
};

// The filtered list: one row per entry of the frames it shows. Dragging rows carries their frames
// under the event list's private drop type.
class FilteredListModel final : public CommandListModel {
  Q_OBJECT

 public:
  using CommandListModel::CommandListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  std::optional<uint64_t> FrameOfRow(int row) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;

  void SetFrames(std::vector<uint32_t> frames);
  void Append(const uint32_t* first, const uint32_t* last);
  // Columns 2 and 3 read afresh (RefreshFiltered).
  void RefreshMarks();
  const std::vector<uint32_t>& Frames() const { return frames_; }

 private:
  std::vector<uint32_t> frames_;
};

class CommandLists : public QObject, public ParserPageController {
  Q_OBJECT

 public:
  // Row height of both lists in pixels.
  static constexpr int kRowHeight = 20;
  // Most frames one tick of the progress timer examines, so the window stays responsive.
  static constexpr uint64_t kTickFrames = uint64_t{1} << 20;

  explicit CommandLists(ZelParser& window);
  ~CommandLists() override;

  void Closing() override;

  // ---- Window operations (also reached through the hooks) ----
  void InitFullList();
  void ShowFull();
  void ShowFiltered(const std::vector<uint32_t>& frames);
  void RefreshFiltered();
  void Timer1_Action();
  void OpenZELCapture();
  void OpenLastCapture();
  // Starts the load of TargetZelFile; a running load is stopped first.
  void LoadTarget();

  // ---- Handlers ----
  void TaskLoadZel_UpdateUI(const Dictionary& args);
  void ListboxFull_CellClick(int row);
  // True when the key was handled here (arrows, Escape).
  bool ListboxFull_KeyDown(int key);
  void ListboxFull_MouseWheel(int frames);
  void ScrollBarFull_ValueChanged(int value);
  void ListboxFiltered_CellClick(int row);
  bool ListboxFiltered_KeyDown(int key);

  // The capture the lists show and what of it they may read.
  CaptureView ListedView() const;
  std::shared_ptr<ZelCapture> ListedCapture() const;
  bool Loading() const { return loading_ != nullptr; }

  FullListModel& FullModel() { return *full_; }
  FilteredListModel& FilteredModel() { return *filtered_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a load puts aside to give back when it fails.
  struct Previous {
    std::vector<uint32_t> iFilteredID;
    std::vector<uint32_t> iSearchResults;
    std::vector<uint32_t> shown;
    bool showsSelection = true;
    int64_t flgFileDecoded = 0;
    int64_t iLastUsedFrame = 0;
    uint64_t iCWOld = 0;
    int64_t iFullFrameIndex = 0;
    int64_t iFullSelected = -1;
    int barMaximum = 100;
  };

  void Examine(uint64_t limit);
  // Ends the load of a capture of `frames` complete frames (none included) on the window's side:
  // the full list's range and first row, and the capture marked as decoded.
  void EndStep(uint64_t frames);
  void HandOver();
  void Restore(const QString& message);
  void LoadEnded(bool killed, const QString& failure);
  void HideProgress();
  void RefreshPages();
  void CloseCompanions();
  // Brings frame `frame` into the first row of the full list, selected, and shows it.
  void ShowFrameOfRow(uint64_t frame);
  void SetFirstFrame(int64_t first);
  void ShowInFrameView(uint64_t frame);
  void SelectOnly(QTableView* view, int row);
  int SelectedRow(QTableView* view) const;
  void Report(const QString& text);

  QTableView* fullView_ = nullptr;
  QTableView* filteredView_ = nullptr;
  QScrollBar* bar_ = nullptr;
  FullListModel* full_ = nullptr;
  FilteredListModel* filtered_ = nullptr;

  std::shared_ptr<ZelCapture> loading_;  // the capture being loaded; null between loads
  LoadProgressPost progress_;            // the last progress the load posted
  Previous previous_;
  bool showsSelection_ = true;  // the filtered list shows iFilteredID (not search results)
  bool handedOver_ = false;     // the running load's capture has been taken over
  bool pagesCleared_ = false;   // the running load has cleared the pages ("LoadZel")
  bool superseding_ = false;    // a new load stops the running one
  bool closed_ = false;
  int wheelRest_ = 0;           // wheel angle not yet turned into frames
};

}  // namespace corvalis
