#include "gui/capture/bra_page.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QTreeWidget>
#include <algorithm>
#include <any>
#include <exception>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/capture/bra_block_store.h"
#include "core/capture/register_history.h"
#include "core/capture/zel_reader.h"
#include "gui/layout/control_table.h"
#include "gui/shared/user_dialogs.h"
#include "gui/task_pump.h"

namespace corvalis {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

int64_t Int64Of(const Dictionary& args, const char* key) {
  const auto found = args.find(key);
  if (found == args.end()) return 0;
  const int64_t* value = std::any_cast<int64_t>(&found->second);
  return value != nullptr ? *value : 0;
}

bool SameStream(const BraSelection& a, const BraSelection& b) {
  return a.iBraSlaveID == b.iBraSlaveID && a.iBraPortID == b.iBraPortID && a.iBraStreamID == b.iBraStreamID;
}

}  // namespace

BraPage::BraPage(ZelParser& window) : ParserPageController(window) {
  popDeviceDP0_ = window.control<QComboBox>(QStringLiteral("PopDeviceDP0"));
  popBRAStats_ = window.control<QComboBox>(QStringLiteral("PopBRAStats"));
  scrollBarBlockCnt_ = window.control<QScrollBar>(QStringLiteral("ScrollBarBlockCnt"));
  lBlockCnt_ = window.control<QLabel>(QStringLiteral("L_BlockCnt"));
  listboxDataBytes_ = window.control<QTreeWidget>(QStringLiteral("ListboxDataBytes"));

  pump_ = std::make_unique<TaskPump>(&window);
  pump_->setObjectName(QStringLiteral("TaskExtractBra"));
  QObject::connect(pump_.get(), &TaskPump::UpdateUI, &window, [this](const Dictionary& args) {
    if (!dropEvents_) JobUpdate(Int64Of(args, kBraJobDone), Int64Of(args, kBraJobTotal));
  });
  QObject::connect(pump_.get(), &TaskPump::Finished, &window, [this] {
    if (!dropEvents_) JobFinished();
  });
  // A stopped or failed job leaves nothing: the tab keeps what it showed.
  QObject::connect(pump_.get(), &TaskPump::Killed, &window, [this] {
    if (!dropEvents_) JobEnded();
  });
  QObject::connect(pump_.get(), &TaskPump::Failed, &window, [this](const QString&) {
    if (!dropEvents_) JobEnded();
  });

  if (popDeviceDP0_ != nullptr)
    QObject::connect(popDeviceDP0_, &QComboBox::currentIndexChanged, &window, [this] { PopDeviceDP0_Change(); });
  if (popBRAStats_ != nullptr)
    QObject::connect(popBRAStats_, &QComboBox::currentIndexChanged, &window, [this] { PopBRAStats_Change(); });
  if (scrollBarBlockCnt_ != nullptr)
    QObject::connect(scrollBarBlockCnt_, &QScrollBar::valueChanged, &window,
                     [this](int value) { ScrollBarBlockCnt_ValueChanged(value); });

  ZelParserHooks& hooks = window.Hooks();
  hooks.ClearBRAControls = [this] { ClearBRAControls(); };
  hooks.RefreshDP0List = [this] { RefreshDP0List(); };
  hooks.ShowBraBlock = [this](int64_t slave, int64_t stream, int64_t block) { return ShowBraBlock(slave, stream, block); };
}

BraPage::~BraPage() { StopExtraction(); }

void BraPage::Closing() {
  StopExtraction();
  pendingJump_.reset();
}

BraSelection BraPage::Selection() const {
  const ZelParserState& state = window_.State();
  return BraSelection{state.iBraSlaveID, state.iBraPortID, state.iBraStreamID};
}

void BraPage::ReportError(const char* text) { window_.Dialogs().ShowMessage(&window_, QString::fromUtf8(text)); }

// ---- The stream selector ----

void BraPage::RefreshDP0List() {
  if (popDeviceDP0_ == nullptr) return;
  // Filling the popup by code selects nothing and chooses nothing.
  const QSignalBlocker blocker(popDeviceDP0_);
  try {
    popDeviceDP0_->clear();
    for (const Dp0Row& row : DP0ListRows(*window_.Capture())) popDeviceDP0_->addItem(Q(row.Text));
  } catch (const std::exception&) {
    ReportError("Error in RefreshDP0List");
  }
  popDeviceDP0_->setCurrentIndex(-1);
}

void BraPage::PopDeviceDP0_Change() {
  if (popDeviceDP0_ == nullptr) return;
  // Steps 1 to 5: the row's slave, its port numbered 0 and the stream; a row naming none of this
  // capture's streams changes nothing.
  const std::optional<BraSelection> chosen =
      ResolveDP0Row(*window_.Capture(), popDeviceDP0_->currentText().toStdString());
  if (!chosen) return;
  pendingJump_.reset();
  // The same stream already being cut: its job goes on and finishes the choice.
  if (job_ != nullptr && SameStream(job_->Selection, *chosen)) return;
  StopExtraction();
  // Step 6 (with step 8): the blocks of the slave's streams not cut yet, and its registers.
  BraExtractionRequest request =
      PrepareBraExtraction(*window_.Capture(), chosen->iBraSlaveID, chosen->iBraPortID, chosen->iBraStreamID);
  if (request.Slave < 0) return;
  if (request.Empty()) {
    FinishChoice(*chosen);
    return;
  }
  StartExtraction(*chosen, std::move(request));
}

void BraPage::FinishChoice(const BraSelection& selection) {
  if (BraSelectedStream(*window_.Capture(), selection) == nullptr) return;
  RefreshBRAStats(selection.iBraSlaveID, selection.iBraPortID, selection.iBraStreamID);  // 7
  // 9: the register list takes up the accesses just recorded (for the slave the register tab shows).
  if (window_.Hooks().RefreshRegisterList) window_.Hooks().RefreshRegisterList();
  if (popBRAStats_ != nullptr) popBRAStats_->setEnabled(true);  // 10
  if (scrollBarBlockCnt_ != nullptr) scrollBarBlockCnt_->setEnabled(true);
  ZelParserState& state = window_.State();  // 11
  state.iBraSlaveID = selection.iBraSlaveID;
  state.iBraPortID = selection.iBraPortID;
  state.iBraStreamID = selection.iBraStreamID;
  // 12: the "All" row, which the refill left selected without raising the browser.
  if (popBRAStats_ != nullptr) {
    {
      const QSignalBlocker blocker(popBRAStats_);
      popBRAStats_->setCurrentIndex(0);
    }
    PopBRAStats_Change();
  }
}

// ---- The extraction job ----

void BraPage::StartExtraction(const BraSelection& selection, BraExtractionRequest request) {
  auto job = std::make_unique<Job>();
  job->Capture = window_.Capture();
  job->Request = std::move(request);
  job->Result = std::make_shared<BraExtractionResult>();
  job->Selection = selection;
  SetBraExtractionJob(pump_->GetTask(), job->Capture->Frames, job->Request, job->Result);
  job_ = std::move(job);
  if (auto* bar = window_.control<QProgressBar>(QStringLiteral("ProgressBarImport"))) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setVisible(true);
  }
  if (!pump_->Run()) job_.reset();
}

void BraPage::StopExtraction() {
  if (job_ == nullptr) return;
  pump_->Kill();
  pump_->GetTask().Join();
  // The stopped job's last events (a late Finished included) go nowhere.
  dropEvents_ = true;
  pump_->Drain();
  dropEvents_ = false;
  JobEnded();
}

void BraPage::JobUpdate(int64_t done, int64_t total) {
  auto* bar = window_.control<QProgressBar>(QStringLiteral("ProgressBarImport"));
  if (bar == nullptr || job_ == nullptr) return;
  const int64_t limit = std::numeric_limits<int>::max();
  const int64_t shownTotal = std::clamp<int64_t>(total, 1, limit);
  bar->setRange(0, static_cast<int>(shownTotal));
  bar->setValue(static_cast<int>(std::clamp<int64_t>(done, 0, shownTotal)));
}

void BraPage::JobFinished() {
  if (job_ == nullptr) return;
  std::unique_ptr<Job> job = std::move(job_);
  JobEnded();
  // A result for a capture that has been replaced meanwhile is dropped.
  if (job->Capture != window_.Capture()) return;
  // A capture file shortened since the load ends the cut: nothing is applied, the tab keeps what
  // it showed.
  if (job->Result->FileShortened) {
    window_.Dialogs().ShowMessage(&window_, QStringLiteral("Error in ExtractBRABlocks\n") +
                                                Q(CaptureShortenedText(job->Capture->SourceFile)));
    return;
  }
  if (!ApplyBraExtraction(*window_.Capture(), job->Request, std::move(*job->Result))) return;
  FinishChoice(job->Selection);
  if (pendingJump_) {
    const int64_t jump = *pendingJump_;
    pendingJump_.reset();
    ApplyJump(jump);
  }
}

void BraPage::JobEnded() {
  job_.reset();
  if (auto* bar = window_.control<QProgressBar>(QStringLiteral("ProgressBarImport"))) bar->setVisible(false);
}

// ---- Reset ----

void BraPage::ClearBRAControls() {
  // A load starts: no job may apply to the capture that goes, no jump may follow.
  StopExtraction();
  pendingJump_.reset();
  // Nothing reads the new capture through the old indices.
  ZelParserState& state = window_.State();
  state.iBraSlaveID = -1;
  state.iBraPortID = -1;
  state.iBraStreamID = -1;
  try {
    const BraClearedTexts texts = corvalis::ClearBRAControls();
    if (popBRAStats_ != nullptr) {
      popBRAStats_->clear();
      popBRAStats_->setEnabled(false);
    }
    if (scrollBarBlockCnt_ != nullptr) {
      scrollBarBlockCnt_->setValue(0);
      scrollBarBlockCnt_->setEnabled(false);
    }
    if (auto* label = window_.control<QLabel>(QStringLiteral("L_FrameID"))) label->setText(Q(texts.L_FrameID));
    if (lBlockCnt_ != nullptr) SetFittedText(lBlockCnt_, Q(texts.L_BlockCnt));
    if (listboxDataBytes_ != nullptr) listboxDataBytes_->clear();
    const BraFieldTexts& f = texts.Fields;
    const std::pair<const char*, const std::string*> fields[] = {
        {"L_TargetDevice", &f.L_TargetDevice}, {"L_OpCode", &f.L_OpCode},
        {"L_NbrOfBytes", &f.L_NbrOfBytes},     {"L_StartAddress", &f.L_StartAddress},
        {"L_HeaderCRC", &f.L_HeaderCRC},       {"L_HeaderResponse", &f.L_HeaderResponse},
        {"L_DataCRC", &f.L_DataCRC},           {"L_FooterResponse", &f.L_FooterResponse}};
    for (const auto& [name, text] : fields) {
      if (auto* label = window_.control<QLabel>(QString::fromUtf8(name))) label->setText(Q(*text));
    }
  } catch (const std::exception&) {
    ReportError("Error in ClearBraControls");
  }
}

// ---- Categories ----

void BraPage::RefreshBRAStats(int8_t slave, int8_t port, int8_t stream) {
  if (popBRAStats_ == nullptr) return;
  const Stream* shown = BraSelectedStream(*window_.Capture(), BraSelection{slave, port, stream});
  if (shown == nullptr) return;
  // Rows only: the caller selects row 0 and raises the browser itself.
  const QSignalBlocker blocker(popBRAStats_);
  popBRAStats_->clear();
  for (const std::string& row : BRAStatsRows(*shown)) popBRAStats_->addItem(Q(row));
}

void BraPage::PopBRAStats_Change() {
  if (popBRAStats_ == nullptr || scrollBarBlockCnt_ == nullptr) return;
  const std::optional<uint8_t> code = BraCategoryOfRow(popBRAStats_->currentText().toStdString());
  if (!code) return;
  // Before the first choice (and after a reset) no stream is named: nothing to browse.
  const Stream* stream = BraSelectedStream(*window_.Capture(), Selection());
  if (stream == nullptr) return;
  const BraBrowse browse = PopBRAStatsChange(*stream, *code);
  window_.State().iBraShow = browse.iBraShow;
  scrollBarBlockCnt_->setValue(0);
  scrollBarBlockCnt_->setMaximum(static_cast<int>(std::clamp<int64_t>(browse.Maximum, 0, std::numeric_limits<int>::max())));
  scrollBarBlockCnt_->setEnabled(browse.Enabled);
  if (lBlockCnt_ != nullptr) SetFittedText(lBlockCnt_, Q(browse.L_BlockCnt));
  if (!browse.BlockIndex) {
    ShowNoBlock(Q(browse.L_BlockCnt));
    return;
  }
  const auto k = static_cast<size_t>(*browse.BlockIndex);
  ShowBRABlock(corvalis::ShowBRABlock(BraBlockAt(*stream, k), static_cast<uint32_t>(k)));
}

void BraPage::ShowNoBlock(const QString& counter) {
  BraBlockTexts texts;
  texts.L_FrameID = corvalis::ClearBRAControls().L_FrameID;
  texts.L_HeaderType = "Header Type : n/a";
  texts.Fields = NotApplicableFieldTexts();
  ShowBRABlock(texts);
  if (lBlockCnt_ != nullptr) SetFittedText(lBlockCnt_, counter);
}

// ---- The decoding view ----

void BraPage::ShowBRABlock(const BraBlockTexts& texts) {
  const BraFieldTexts& f = texts.Fields;
  const std::pair<const char*, const std::string*> labels[] = {
      {"L_FrameID", &texts.L_FrameID},       {"L_HeaderType", &texts.L_HeaderType},
      {"L_TargetDevice", &f.L_TargetDevice}, {"L_OpCode", &f.L_OpCode},
      {"L_NbrOfBytes", &f.L_NbrOfBytes},     {"L_StartAddress", &f.L_StartAddress},
      {"L_HeaderCRC", &f.L_HeaderCRC},       {"L_HeaderResponse", &f.L_HeaderResponse},
      {"L_DataCRC", &f.L_DataCRC},           {"L_FooterResponse", &f.L_FooterResponse}};
  for (const auto& [name, text] : labels) {
    if (auto* label = window_.control<QLabel>(QString::fromUtf8(name))) label->setText(Q(*text));
  }
  if (listboxDataBytes_ == nullptr) return;
  listboxDataBytes_->clear();
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(texts.DataRows.size()));
  for (const auto& row : texts.DataRows) {
    QStringList cells;
    for (const std::string& cell : row) cells.push_back(Q(cell));
    rows.push_back(new QTreeWidgetItem(cells));
  }
  listboxDataBytes_->addTopLevelItems(rows);
}

// ---- The block scroll bar ----

void BraPage::ScrollBarBlockCnt_ValueChanged(int value) {
  ZelParserState& state = window_.State();
  const std::optional<BraScrollStep> step =
      ScrollBarBlockCntStep(*window_.Capture(), Selection(), state.iBraShow, value);
  if (!step) return;
  if (lBlockCnt_ != nullptr) lBlockCnt_->setText(Q(step->L_BlockCnt));
  ShowBRABlock(step->Block);
  // The full list and the frame view follow the block's frame.
  state.iFrameID = step->iFrameID;
  if (auto* full = window_.control<QScrollBar>(QStringLiteral("ScrollBarFull")))
    full->setValue(static_cast<int>(std::min<uint32_t>(state.iFrameID, std::numeric_limits<int>::max())));
  state.iFullSelected = state.iFrameID;
  state.iFullFrameIndex = state.iFrameID;
  const ZelParserHooks& hooks = window_.Hooks();
  if (hooks.ShowFull) hooks.ShowFull();
  if (hooks.ShowFrame) hooks.ShowFrame(state.iFrameID);
}

// ---- The register tab's jump ----

bool BraPage::ShowBraBlock(int64_t slave, int64_t stream, int64_t block) {
  if (popDeviceDP0_ == nullptr || block < 1) return false;
  int row = -1;
  for (const Dp0Row& candidate : DP0ListRows(*window_.Capture())) {
    if (candidate.Slave == slave && candidate.StreamIndex == stream) {
      row = popDeviceDP0_->findText(Q(candidate.Text));
      break;
    }
  }
  if (row < 0) return false;
  const int64_t blockScroll = block - 1;
  // A cut stream without that block: nothing moves.
  if (const std::optional<BraSelection> named = ResolveDP0Row(*window_.Capture(), popDeviceDP0_->itemText(row).toStdString())) {
    const Stream* target = BraSelectedStream(*window_.Capture(), *named);
    if (target != nullptr && target->flgBRA != 0 &&
        !BraBlockWithin(BraJumpTarget{0, blockScroll}, BraBlockCount(*target)))
      return false;
  }
  pendingJump_.reset();
  // Choosing the row again runs the choice again (cheap once the stream is cut).
  if (popDeviceDP0_->currentIndex() != row)
    popDeviceDP0_->setCurrentIndex(row);
  else
    PopDeviceDP0_Change();
  if (job_ != nullptr) {
    pendingJump_ = blockScroll;  // after the hand-back
    return true;
  }
  ApplyJump(blockScroll);
  return true;
}

void BraPage::ApplyJump(int64_t blockScroll) {
  if (popBRAStats_ == nullptr || scrollBarBlockCnt_ == nullptr) return;
  const Stream* stream = BraSelectedStream(*window_.Capture(), Selection());
  if (stream == nullptr || !BraBlockWithin(BraJumpTarget{0, blockScroll}, BraBlockCount(*stream))) return;
  // Category All, then the block's position, which moves the list and the frame view.
  if (popBRAStats_->currentIndex() != 0)
    popBRAStats_->setCurrentIndex(0);
  else
    PopBRAStats_Change();
  const int value = static_cast<int>(blockScroll);
  if (scrollBarBlockCnt_->value() != value)
    scrollBarBlockCnt_->setValue(value);
  else
    ScrollBarBlockCnt_ValueChanged(value);
}

}  // namespace corvalis
