// The "BRA Blocks" page of the capture parser: the data-port-0 stream selector, the extraction of
// the chosen stream's blocks, the category popup, the block scroll bar and the decoding view.
//
// Choosing a stream whose blocks are not cut yet starts the extraction job on the page's own task
// (TaskExtractBra): the frames are cut, the blocks sorted and the slave's BRA register accesses
// collected on a worker, with progress in ProgressBarImport. The result is put into the capture
// only when the job completes; the rest of the choice (category rows, register list, enabling,
// selection fields, the "All" category) then follows on the user-interface thread. A new choice,
// the start of a load and the window's closing stop the job; nothing of a stopped job remains.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/capture/bra_capture.h"
#include "core/capture/bra_tab.h"
#include "gui/capture/parser_window.h"

class QComboBox;
class QLabel;
class QScrollBar;
class QTreeWidget;

namespace corvalis {

class TaskPump;

class BraPage : public ParserPageController {
 public:
  explicit BraPage(ZelParser& window);
  ~BraPage() override;

  void Closing() override;

  // Rebuilds the stream selector: one row per stream of every port numbered 0, none selected.
  void RefreshDP0List();
  // The change of the stream selector: extraction when needed, then the rest of the choice.
  void PopDeviceDP0_Change();
  // The reset of the tab when a load starts (also stops a running extraction).
  void ClearBRAControls();
  // Refills the category popup with the counts of the stream (s, p, k).
  void RefreshBRAStats(int8_t slave, int8_t port, int8_t stream);
  // The change of the category popup: category, scroll range, first block.
  void PopBRAStats_Change();
  // The decoding view of one block.
  void ShowBRABlock(const BraBlockTexts& texts);
  // The change of the block scroll bar: counter, block, frame, full list and frame view.
  void ScrollBarBlockCnt_ValueChanged(int value);
  // The register tab's jump to block `block` (from 1) of stream `stream` of data port 0 of the slave
  // at index `slave`: the stream's selector row is chosen, then category All at position block - 1.
  // When the stream still has to be cut the position follows the job's hand-back (true); a newer
  // jump or choice replaces a waiting one. False, the tab as it was, when the selector has no such
  // stream, the block number is below 1, or the cut stream has no such block.
  bool ShowBraBlock(int64_t slave, int64_t stream, int64_t block);

  TaskPump& TaskExtractBra() { return *pump_; }
  // True while an extraction job runs (from its start to its hand-back).
  bool Extracting() const { return job_ != nullptr; }

 private:
  struct Job {
    std::shared_ptr<ZelCapture> Capture;  // keeps the frames the worker reads alive
    BraExtractionRequest Request;
    std::shared_ptr<BraExtractionResult> Result;
    BraSelection Selection;
  };

  BraSelection Selection() const;
  // Steps 7 to 12 of a choice, once the stream's blocks are there.
  void FinishChoice(const BraSelection& selection);
  void StartExtraction(const BraSelection& selection, BraExtractionRequest request);
  // Stops and joins a running job and drops its events; hides the progress.
  void StopExtraction();
  void JobUpdate(int64_t done, int64_t total);
  void JobFinished();
  void JobEnded();
  void ApplyJump(int64_t blockScroll);
  void ShowNoBlock(const QString& counter);
  void ReportError(const char* text);

  QComboBox* popDeviceDP0_ = nullptr;
  QComboBox* popBRAStats_ = nullptr;
  QScrollBar* scrollBarBlockCnt_ = nullptr;
  QLabel* lBlockCnt_ = nullptr;
  QTreeWidget* listboxDataBytes_ = nullptr;
  std::unique_ptr<TaskPump> pump_;
  std::unique_ptr<Job> job_;
  bool dropEvents_ = false;  // events of a stopped job are drained and ignored
  std::optional<int64_t> pendingJump_;
};

}  // namespace corvalis
