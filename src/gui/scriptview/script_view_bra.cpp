// The "BRA Blocks" page of the finalize-script window: the transaction list, the block build in its
// worker task, the three picture layers of the canvas with the block navigation, the value panel
// with its highlight boxes and test edits, and the regeneration of the bit image.
#include <QCheckBox>
#include <QComboBox>
#include <QResizeEvent>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "core/model/bra_records.h"
#include "core/generation/bra_block_picture.h"
#include "core/generation/bra_block_rows.h"
#include "core/generation/hand_over.h"
#include "core/model/session.h"
#include "gui/shared/user_dialogs.h"
#include "gui/layout/control_table.h"
#include "gui/libraries/stream_editor_canvas.h"
#include "gui/scriptview/bra_block_task.h"
#include "gui/scriptview/script_view.h"
#include "gui/task_pump.h"
#include "gui/shared/colours.h"

namespace corvalis {

namespace {

// Choosing a transaction starts a build in the task of braPump_, and the task's updates come back
// to TaskBuildBRABlocks_UpdateUI, which copies the outcome into bra_. The canvas picture is built
// in three steps, pFrameSlots, then pChannel, then pFrame, and each one needs the results of the
// step before. iBlockID picks the block that the pictures, the counter and the value panel show,
// so it is set before they are refreshed. While braBuilding_ is set, the edit and regenerate
// handlers leave the blocks alone. Values set from code are mostly put in under a QSignalBlocker,
// so that the slots answer the user and not the page itself.
QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The nine highlight boxes, with their labels ("" for none).
struct HighlightBox {
  const char* box;
  const char* label;
  BraField field;
};
// CreateBraControls connects the boxes from this table and FieldHighlight_Action finds the label
// to restyle in it, so a new box needs a row here for both.
constexpr HighlightBox kHighlightBoxes[] = {
    {"CB_HeaderType", "L_HeaderType", BraField::kHeaderType},
    {"CB_TargetDevice", "L_TargetDevice", BraField::kTargetDevice},
    {"CB_BRAOpcode", "L_BRA_Opcode", BraField::kOpcode},
    {"CB_NbrOfByte", "L_NbrOfBytes", BraField::kNbrOfBytes},
    {"CB_StartAddress", "L_StartAddress", BraField::kStartAddress},
    {"CB_HeaderCRC", "L_HeaderCRC", BraField::kHeaderCRC},
    {"CB_DataBytes", "", BraField::kDataBytes},
    {"CB_DataCRC", "L_DataCRC", BraField::kDataCRC},
    {"CB_FooterResponse", "", BraField::kFooterResponse},
};

// Asked in two forms: with Save, Don't Save and Cancel when another transaction is chosen, and as
// a plain yes or no when the window is being replaced.
const char* const kEditedBlocksQuestion =
    "The BRA blocks carry test edits that are not written to a BRA file yet. Regenerate the BRA file "
    "before they are lost?";

}  // namespace

// The start values are set before the connections below are made, so filling the footer popup and
// setting the ranges runs none of these slots.
void ScriptView::CreateBraControls() {
  auto* footer = controls_->Get<QComboBox>(QStringLiteral("PopFooterResponse"));
  for (const char* row : kFooterResponseRows) footer->addItem(QString::fromUtf8(row));
  footer->setCurrentIndex(0);
  controls_->Get<QLabel>(QStringLiteral("L_BlockCounter"))->setAlignment(Qt::AlignCenter);
  auto* frameScroll = controls_->Get<QScrollBar>(QStringLiteral("ScrollFrame"));
  // These are start values; DrawFrameLayer later sets the maximum and the page step from the
  // picture it has drawn.
  frameScroll->setRange(0, 48);
  frameScroll->setPageStep(48);
  frameScroll->setTracking(true);
  auto* blockScroll = controls_->Get<QScrollBar>(QStringLiteral("ScrollOverFrame"));
  // The value of this bar is a block index. With no blocks there is nowhere to go, and
  // SetBlockNavigation sets the real range.
  blockScroll->setRange(0, 0);
  blockScroll->setPageStep(48);
  blockScroll->setTracking(true);
  auto* progress = controls_->Get<QProgressBar>(QStringLiteral("ProgressBarBRA"));
  progress->setRange(0, 100);
  progress->setValue(50);
  progress->hide();
  controls_->Get<QLabel>(QStringLiteral("L_BRAProgress"))->hide();
  auto* data = controls_->Get<QTreeWidget>(QStringLiteral("ListboxData"));
  data->setColumnCount(10);
  data->setHeaderHidden(true);
  data->setRootIsDecorated(false);
  data->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  data->setAttribute(Qt::WA_MacShowFocusRect, false);
  data->setStyleSheet(QStringLiteral("QTreeWidget::item { border-right: 1px dotted #A0A0A0; "
                                     "border-bottom: 1px dotted #A0A0A0; }"));
  for (int column = 0; column < 10; ++column) data->setColumnWidth(column, 45);

  connect(controls_->Get<QComboBox>(QStringLiteral("PopBRATransaction")), &QComboBox::currentIndexChanged, this,
          &ScriptView::PopBRATransaction_Change);
  connect(braPump_.get(), &TaskPump::UpdateUI, this, &ScriptView::TaskBuildBRABlocks_UpdateUI);
  // A build that ends without its "EndProcess" (stopped or failed) still ends the progress display.
  const auto ended = [this] {
    // After a normal build the "EndProcess" update has already cleared braBuilding_, so the signal
    // that follows does nothing.
    if (!braBuilding_) return;
    // Goes through the same clean-up as a normal end. The value 0 is not read there; the presence
    // of the key is what counts.
    TaskBuildBRABlocks_UpdateUI(Dictionary{{kBraEndProcess, int64_t{0}}});
  };
  connect(braPump_.get(), &TaskPump::Finished, this, ended);
  connect(braPump_.get(), &TaskPump::Killed, this, ended);
  connect(braPump_.get(), &TaskPump::Failed, this, ended);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Regenerate")), &QPushButton::clicked, this,
          &ScriptView::B_Regenerate_Action);
  connect(blockScroll, &QScrollBar::valueChanged, this, &ScriptView::ScrollOverFrame_ValueChanged);
  connect(frameScroll, &QScrollBar::valueChanged, this, &ScriptView::ScrollFrame_ValueChanged);
  connect(canvas_, &FrameCanvas::WheelTurned, this, &ScriptView::C_FramePicture_MouseWheel);
  connect(controls_->Get<QCheckBox>(QStringLiteral("CB_CorruptHeaderCRC")), &QCheckBox::toggled, this,
          &ScriptView::CB_CorruptHeaderCRC_Action);
  connect(controls_->Get<QCheckBox>(QStringLiteral("CB_CorruptDataCRC")), &QCheckBox::toggled, this,
          &ScriptView::CB_CorruptDataCRC_Action);
  connect(footer, &QComboBox::currentIndexChanged, this, &ScriptView::PopFooterResponse_Change);
  for (const HighlightBox& box : kHighlightBoxes) {
    // The field is captured by value, which lets all the boxes share one handler that is told
    // which field was toggled.
    const BraField field = box.field;
    connect(controls_->Get<QCheckBox>(QString::fromUtf8(box.box)), &QCheckBox::toggled, this,
            [this, field](bool checked) { FieldHighlight_Action(field, checked); });
  }
}

// ---- Opening and resizing ----

void ScriptView::BraOpeningSteps1To3() {
  // The page starts disabled at block 0; UpdateBraEnabled decides on the controls again once the
  // list and the pictures are there.
  iBlockID = 0;
  controls_->Control(QStringLiteral("GroupBoxBRAData"))->setEnabled(false);
  controls_->Control(QStringLiteral("B_Regenerate"))->setEnabled(false);
  SetHighlightColours(*this);
}

void ScriptView::BraOpeningSteps4To12() {
  Module1Module& module1 = bra_;
  // With the flag set, PopBRATransaction_Change does not take the refilled list for a user's
  // choice and so does not ask about edited blocks.
  flgRefreshControls = 1;
  RefreshTransactionList();
  const BraTransactionRow* row = SelectedRow(*this);
  SelectStream(*this, module1, row ? row->streamDefinition : std::string());
  SetBlockNavigation();
  // The order matters: the frame layer sets braGrid_, the channel layer paints on that grid and
  // sets braFrameSlots_, and the block layer draws on a copy of the channel picture.
  DrawFrameLayer(module1);
  DrawChannelLayer();
  DrawBlockLayer();
  RefreshBRAValue(iBlockID);
  UpdateBraEnabled();
  flgRefreshControls = 0;
  // From here on resizeEvent may redraw; earlier resize events are ignored because there are no
  // layers yet.
  braOpened_ = true;
}

void ScriptView::BraResizeSteps() {
  DrawFrameLayer(bra_);
  DrawChannelLayer();
  DrawBlockLayer();
  YScroll = 0;
  auto* frameScroll = controls_->Get<QScrollBar>(QStringLiteral("ScrollFrame"));
  // YScroll is already 0 and is handed to the canvas below, so the bar must not run
  // ScrollFrame_ValueChanged as well.
  const QSignalBlocker quiet(frameScroll);
  frameScroll->setValue(0);
  canvas_->SetYScroll(YScroll);
}

// DrawFrameLayer records the canvas size it drew for. A window resize that leaves the canvas at
// that size therefore redraws nothing and keeps the scroll position.
void ScriptView::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The layout has placed the controls for the new size by now.
  if (braOpened_ && canvas_->size() != braCanvasSize_) BraResizeSteps();
}

// ---- Transaction list and selection ----

void ScriptView::RefreshTransactionList() {
  // The popup is refilled with its signals blocked, and the change handler is then called once by
  // hand. Otherwise it would run for the steps in between, with an index that does not fit the new
  // rows yet.
  auto* popup = controls_->Get<QComboBox>(QStringLiteral("PopBRATransaction"));
  rows = TransactionRows(session_.Messages);
  {
    const QSignalBlocker quiet(popup);
    popup->clear();
    for (const BraTransactionRow& row : rows) popup->addItem(Text(row.text));
    popup->setCurrentIndex(-1);
  }
  // The old index belonged to the former list and means nothing in the new one.
  selectedRow = -1;
  // The last transaction is preselected: three rows give index 2, and an empty list gives -1,
  // which the handler takes as no choice.
  const int last = popup->count() - 1;
  {
    const QSignalBlocker quiet(popup);
    popup->setCurrentIndex(last);
  }
  PopBRATransaction_Change(last);
}

// Returns true when the caller may go on and replace the blocks, false when they must stay.
// Nothing is asked during a build or while a remote command runs.
bool ScriptView::KeepOrDropEditedBlocks() {
  if (flgBlocksWereEdited == 0 || braBuilding_ || session_.Window1.flgRemoteCommandRunning != 0) return true;
  // Without a transaction there is no bit-image file to write; the edited blocks stay in the session.
  if (dialogs_ == nullptr || SelectedRow(*this) == nullptr) return true;
  switch (dialogs_->AskSaveChangesWith(this, QString::fromUtf8(kEditedBlocksQuestion),
                                       UserDialogs::QuestionIcon::Question)) {
    case UserDialogs::SaveChoice::Save:
      // If the file cannot be written this gives false, so the caller stops and the edits are not
      // lost.
      return RegenerateBraFile();
    case UserDialogs::SaveChoice::DontSave:
      flgBlocksWereEdited = 0;
      return true;
    case UserDialogs::SaveChoice::Cancel:
      return false;
  }
  // An answer outside the three cases counts as Cancel.
  return false;
}

void ScriptView::CloseReplaced() {
  // The conditions are those of KeepOrDropEditedBlocks, but there is no Cancel to offer, because
  // the window closes whatever the answer.
  const bool ask = flgBlocksWereEdited != 0 && !braBuilding_ &&
                   session_.Window1.flgRemoteCommandRunning == 0 && dialogs_ != nullptr &&
                   SelectedRow(*this) != nullptr;
  // The bit image is written from the page's copy; a failure is reported and the window goes all
  // the same.
  if (ask && dialogs_->AskYesNo(this, QString::fromUtf8(kEditedBlocksQuestion))) RegenerateBraFile();
  // close() delivers the close event before it returns, so the flag has to be set first.
  closingReplaced_ = true;
  close();
}

void ScriptView::PopBRATransaction_Change(int index) {
  // The index must also lie inside rows: with three rows, 0 to 2 can lead to a build, while -1 and
  // 3 cannot. The task is asked as well as braBuilding_, since the "EndProcess" update can clear
  // that flag before the task has returned.
  const bool willBuild = flgRefreshControls == 0 && !braBuilding_ && !braPump_->GetTask().IsRunning() &&
                         index >= 0 && index < static_cast<int>(rows.size());
  if (willBuild && index != selectedRow && !KeepOrDropEditedBlocks()) {
    // The choice is taken back: the blocks with their edits stay.
    auto* popup = controls_->Get<QComboBox>(QStringLiteral("PopBRATransaction"));
    // Without the blocker, putting the old row back would call this method again.
    const QSignalBlocker quiet(popup);
    popup->setCurrentIndex(static_cast<int>(selectedRow));
    return;
  }
  const TransactionSelection selection = SelectTransaction(*this, index);
  // Comes after SelectTransaction, because it looks at the selected row, and before the focus
  // call, because Qt gives no focus to a disabled widget and the list sits in the group enabled
  // here.
  UpdateBraEnabled();
  if (selection.enableControls) controls_->Control(QStringLiteral("ListboxData"))->setFocus();
  if (selection.startBuild && !braBuilding_ && !braPump_->GetTask().IsRunning()) StartBraBuild();
}

// The group stays usable without a transaction as long as there are blocks to look at.
// Regenerating needs a selected transaction, and both are off during a build.
void ScriptView::UpdateBraEnabled() {
  const bool selected = SelectedRow(*this) != nullptr;
  const bool blocks = !bra_.BRABlocks.empty();
  controls_->Control(QStringLiteral("GroupBoxBRAData"))->setEnabled(!braBuilding_ && (selected || blocks));
  controls_->Control(QStringLiteral("B_Regenerate"))->setEnabled(!braBuilding_ && selected);
}

// ---- The block build ----

void ScriptView::StartBraBuild() {
  const BraTransactionRow* row = SelectedRow(*this);
  if (row == nullptr) return;
  // The job is given this snapshot and not bra_ or the session, which stay with the window. The
  // shared pointer in OnRun keeps it alive for the run.
  std::shared_ptr<BraBuildSnapshot> snapshot = MakeBraBuildSnapshot(*row, bra_, session_.Messages);
  Task& task = braPump_->GetTask();
  const std::chrono::milliseconds pause = braPause_;
  task.OnRun = [snapshot, pause, &task](std::stop_token stop) {
    // Each step is posted as a dictionary with a single key, which TaskBuildBRABlocks_UpdateUI
    // looks for.
    const auto post = [&task](const std::string& key, const std::any& value) { task.UpdateUI(Dictionary{{key, value}}); };
    RunBraBuildJob(*snapshot, post, [&stop, pause] {
      if (pause.count() > 0) Task::Sleep(stop, pause);
    });
  };
  // Set before Run so that the controls are already disabled when the first update arrives. If Run
  // returns false it is undone below, or the page would stay disabled.
  braBuilding_ = true;
  braFailure_.clear();
  UpdateBraEnabled();
  if (!braPump_->Run()) {
    braBuilding_ = false;
    UpdateBraEnabled();
  }
}

void ScriptView::SetBraProgress(int value, const QString& text) {
  auto* progress = controls_->Get<QProgressBar>(QStringLiteral("ProgressBarBRA"));
  auto* label = controls_->Get<QLabel>(QStringLiteral("L_BRAProgress"));
  progress->setValue(value);
  label->setText(text);
  // repaint() draws at once. A plain update would wait for the event loop, and the step would not
  // show while this thread goes on drawing the layers.
  progress->repaint();
  label->repaint();
}

void ScriptView::ShowBlockCounter() {
  SetFittedText(controls_->Get<QLabel>(QStringLiteral("L_BlockCounter")),
                Text(BlockCounterText(iBlockID, static_cast<int64_t>(bra_.BRABlocks.size()))));
}

void ScriptView::SetBlockNavigation() {
  // The cap keeps the count within int for the scroll bar. Five blocks give the range 0 to 4; none
  // and one both give 0 to 0.
  const auto count = static_cast<int>(std::min<size_t>(bra_.BRABlocks.size(), 1u << 30));
  auto* blockScroll = controls_->Get<QScrollBar>(QStringLiteral("ScrollOverFrame"));
  {
    // The bar goes back to 0 without running ScrollOverFrame_ValueChanged. iBlockID is not touched
    // here, so callers must have set it to 0 themselves.
    const QSignalBlocker quiet(blockScroll);
    blockScroll->setRange(0, std::max(0, count - 1));
    blockScroll->setValue(0);
  }
  ShowBlockCounter();
}

// The keys are tested one after another in the order of the build, so a dictionary with several of
// them would still be handled in that order.
void ScriptView::TaskBuildBRABlocks_UpdateUI(const Dictionary& args) {
  auto* progress = controls_->Get<QProgressBar>(QStringLiteral("ProgressBarBRA"));
  auto* label = controls_->Get<QLabel>(QStringLiteral("L_BRAProgress"));
  if (args.count(kBraStartProcess) != 0) {
    // The steps are 0, 1 and 2, so the bar shows empty, half and full.
    progress->setMaximum(2);
    progress->show();
    label->show();
    SetBraProgress(0, QStringLiteral("Load XML..."));
  }
  if (const auto it = args.find(kBraDrawFrame); it != args.end()) {
    iBlockID = 0;
    // The grid of the shape the build selected; the session keeps its frame pattern until the
    // blocks come.
    Module1Module shape;
    // This form of any_cast gives null for another type instead of throwing, and the grid then
    // falls back to the one in bra_.
    if (const auto* value = std::any_cast<BraFrameShape>(&it->second)) {
      shape.iFrameRows = value->rows;
      shape.iFrameCols = value->columns;
      shape.iMaxNbFrames = value->maxNbFrames;
    } else {
      shape.iFrameRows = bra_.iFrameRows;
      shape.iFrameCols = bra_.iFrameCols;
    }
    // Draws from the temporary shape; bra_ itself changes in ApplyBraOutcome.
    DrawFrameLayer(shape);
    pFrame = pFrameSlots;
    canvas_->SetPicture(pFrame);
    SetBlockNavigation();
  }
  if (args.count(kBraLoadPackets) != 0) SetBraProgress(1, QStringLiteral("Build BRA Blocks..."));
  if (const auto it = args.find(kBraBuildBlocks); it != args.end()) {
    // Without a usable outcome nothing is applied, and the page is redrawn from what bra_ holds.
    if (const auto* value = std::any_cast<std::shared_ptr<const BraBuildOutcome>>(&it->second);
        value != nullptr && *value) {
      ApplyBraOutcome(**value);
    }
    // The frame layer is not drawn again: braGrid_ still holds the grid from the kBraDrawFrame
    // step, and the channels are painted on it.
    DrawChannelLayer();
    DrawBlockLayer();
    RefreshBRAValue(iBlockID);
    SetBlockNavigation();
    SetBraProgress(2, QStringLiteral("Finished..."));
  }
  // The test on braBuilding_ lets one end through for each build. A second one would hide the
  // failure label that is set below.
  if (args.count(kBraEndProcess) != 0 && braBuilding_) {
    progress->hide();
    progress->setValue(0);
    label->setText(QString());
    label->hide();
    braBuilding_ = false;
    UpdateBraEnabled();
    if (!braFailure_.empty()) {
      // The page says why it shows no blocks; the message box comes once the update is handled.
      label->setText(QStringLiteral("No BRA blocks"));
      label->show();
      const QString message = Text(braFailure_);
      braFailure_.clear();
      // The text is copied into the call, so braFailure_ can be cleared already. With this window
      // as context, Qt drops the call if the window is destroyed first.
      QTimer::singleShot(0, this, [this, message] { ShowMessage(message); });
    }
  }
}

// Takes over a build, complete or not. The blocks are replaced even by an empty list, so a failed
// build leaves none of the former transaction's blocks, while packets and capacity are kept unless
// the build delivered new ones.
void ScriptView::ApplyBraOutcome(const BraBuildOutcome& outcome) {
  Module1Module& module1 = bra_;
  iBlockID = 0;
  if (outcome.shape.streamSelected) {
    iSet = outcome.shape.iSet;
    iStream = outcome.shape.iStream;
    module1.iFrameRows = outcome.shape.rows;
    module1.iFrameCols = outcome.shape.columns;
    module1.iMaxNbFrames = outcome.shape.maxNbFrames;
    // The pattern is dropped together with the grid size it was held for.
    module1.iFrameBits.clear();
  } else {
    // -1 marks that no stream is selected; the grid size in bra_ stays as it was.
    iSet = -1;
    iStream = -1;
  }
  if (outcome.packetsRead) module1.BRAPacket = outcome.packets;
  module1.BRABlocks = outcome.blocks;
  if (!outcome.capacity.empty()) module1.iCapacity = outcome.capacity;
  // The new blocks carry no test edits, so the next choice of a transaction asks nothing until one
  // is made.
  flgBlocksWereEdited = 0;
  // Kept until the "EndProcess" update, which reports it if it is not empty.
  braFailure_ = outcome.message;
}

// ---- Pictures ----

void ScriptView::DrawFrameLayer(const Module1Module& shape) {
  // Remembered for resizeEvent, which compares it with the current size.
  braCanvasSize_ = canvas_->size();
  const BraFramePicture picture = DrawBRAFrame(*this, shape, canvas_->width(), canvas_->height());
  braGrid_ = picture.grid;
  pFrameSlots = PaintFramePicture(braGrid_);
  auto* frameScroll = controls_->Get<QScrollBar>(QStringLiteral("ScrollFrame"));
  // A lower maximum can push the bar's value down, and that would run ScrollFrame_ValueChanged in
  // the middle of the drawing. The clamp below turns a negative maximum, say -120, into 0.
  const QSignalBlocker quiet(frameScroll);
  frameScroll->show();
  // A picture lower than the canvas does not scroll.
  frameScroll->setMaximum(static_cast<int>(std::clamp<int64_t>(picture.scrollMaximum, 0, 1 << 30)));
  frameScroll->setPageStep(static_cast<int>(picture.scrollPageStep));
}

void ScriptView::DrawChannelLayer() {
  Module1Module& module1 = bra_;
  // Kept in a member because DrawBlockLayer places the bit texts with the same slots. When
  // iBlockID changes, this method must therefore run before that one.
  braFrameSlots_ = BlockFrameSlots(*this, module1, iBlockID);
  pChannel = PaintFramePicture(braGrid_, DrawBRAChannel(*this, module1, braFrameSlots_, HSize));
}

void ScriptView::DrawBlockLayer() {
  const Module1Module& module1 = bra_;
  if (module1.BRABlocks.empty()) {
    pFrame = pChannel;
  } else {
    // Drawing on a copy keeps pChannel free of text, so an edit or a highlight can redraw this
    // layer alone without old text showing through.
    pFrame = pChannel.copy();
    // The painter ends with this branch, before the picture is handed to the canvas.
    QPainter painter(&pFrame);
    QFont font = painter.font();
    for (const BraBitText& bit : DrawBRAValue(*this, module1, braFrameSlots_, iBlockID, HSize)) {
      font.setBold(bit.bold);
      painter.setFont(font);
      painter.setPen(ColourOf(bit.colour));
      painter.drawText(QPoint(static_cast<int>(bit.x), static_cast<int>(bit.y)), Text(bit.Text()));
    }
  }
  canvas_->SetPicture(pFrame);
}

// ---- Navigation and scrolling ----

void ScriptView::ScrollOverFrame_ValueChanged(int value) {
  // Set first, since everything below reads it. The frame layer is left out because the grid is
  // the same for all blocks of a build.
  iBlockID = value;
  ShowBlockCounter();
  DrawChannelLayer();
  DrawBlockLayer();
  RefreshBRAValue(iBlockID);
}

void ScriptView::ScrollFrame_ValueChanged(int value) {
  ScrollFrameTo(*this, value);
  canvas_->SetYScroll(YScroll);
}

// The result is false whether or not the picture moved.
bool ScriptView::C_FramePicture_MouseWheel(int deltaY) {
  if (WheelOverFrame(*this, deltaY, pFrame.height(), canvas_->height())) {
    auto* frameScroll = controls_->Get<QScrollBar>(QStringLiteral("ScrollFrame"));
    const QSignalBlocker quiet(frameScroll);
    // YScroll runs against the bar: a YScroll of -120 puts the bar at 120. The signal is blocked
    // because YScroll already has its new value.
    frameScroll->setValue(static_cast<int>(-YScroll));
    canvas_->SetYScroll(YScroll);
  }
  return false;
}

// ---- Value panel ----

void ScriptView::RefreshBRAValue(int64_t block) {
  // Fills braPanel_ through the free function of the same name, then copies it into the controls.
  // The call needs its full qualification, since inside the class the member hides the free
  // function.
  BraValuePanel& panel = braPanel_;
  ::corvalis::RefreshBRAValue(panel, bra_, block);
  const auto label = [this](const char* name, const std::string& text) {
    controls_->Get<QLabel>(QString::fromUtf8(name))->setText(Text(text));
  };
  label("L_HeaderType", panel.headerType);
  label("L_TargetDevice", panel.targetDevice);
  label("L_BRA_Opcode", panel.opcode);
  label("L_NbrOfBytes", panel.nbrOfBytes);
  label("L_StartAddress", panel.startAddress);
  label("L_HeaderCRC", panel.headerCRC);
  label("L_DataCRC", panel.dataCRC);

  auto* data = controls_->Get<QTreeWidget>(QStringLiteral("ListboxData"));
  // Deletes the rows of the block shown before; the tree owns the items it was given.
  data->clear();
  QList<QTreeWidgetItem*> items;
  for (const std::array<std::string, 10>& cells : panel.dataRows) {
    auto* item = new QTreeWidgetItem();
    // The ten cells match the ten columns set in CreateBraControls.
    for (int column = 0; column < 10; ++column) item->setText(column, Text(cells[static_cast<size_t>(column)]));
    items.append(item);
  }
  data->addTopLevelItems(items);

  // Set from code: the popup stores nothing into a block here.
  auto* footer = controls_->Get<QComboBox>(QStringLiteral("PopFooterResponse"));
  {
    const QSignalBlocker quiet(footer);
    footer->setCurrentIndex(static_cast<int>(panel.footerRow));
  }
  footer->setEnabled(panel.footerEnabled);
  controls_->Control(QStringLiteral("CB_CorruptDataCRC"))->setEnabled(panel.corruptDataEnabled);
}

void ScriptView::CB_CorruptHeaderCRC_Action(bool checked) {
  // A toggle during a build changes no block, and when CorruptHeaderCRC returns false there is
  // nothing to redraw.
  if (braBuilding_ || !CorruptHeaderCRC(*this, bra_, checked)) return;
  DrawBlockLayer();
  RefreshBRAValue(iBlockID);
}

void ScriptView::CB_CorruptDataCRC_Action(bool checked) {
  if (braBuilding_ || !CorruptDataCRC(*this, bra_, checked)) return;
  DrawBlockLayer();
  RefreshBRAValue(iBlockID);
}

void ScriptView::PopFooterResponse_Change(int row) {
  // The row is stored in the panel even if no block takes it. The panel is not refreshed
  // afterwards, as the popup already shows the choice.
  braPanel_.footerRow = row;
  if (braBuilding_ || row < 0 || !SetFooterResponse(*this, bra_, row)) return;
  DrawBlockLayer();
}

void ScriptView::FieldHighlight_Action(BraField field, bool checked) {
  const LabelStyle style = SetHighlight(*this, field, checked);
  for (const HighlightBox& box : kHighlightBoxes) {
    // Data bytes and footer response have no label in the table, so for them just the picture
    // changes.
    if (box.field != field || box.label[0] == '\0') continue;
    auto* label = controls_->Get<QLabel>(QString::fromUtf8(box.label));
    QFont font = label->font();
    font.setBold(style.bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColourOf(style.colour));
    label->setPalette(palette);
  }
  DrawBlockLayer();
}

// ---- Regeneration ----

bool ScriptView::RegenerateBraFile() {
  // Gives false without a message here, while a failed write is reported to the user below.
  // KeepOrDropEditedBlocks relies on the result to decide whether the blocks may go.
  if (braBuilding_ || SelectedRow(*this) == nullptr) return false;
  const RegenerateResult written = RegenerateBRAFile(*this, bra_);
  if (written.result != FileResult::kOk) {
    ShowMessage(Text(FileUnavailableText(written.file)));
    return false;
  }
  return true;
}

void ScriptView::B_Regenerate_Action() {
  // The result is not needed, because a failed write has already been reported.
  RegenerateBraFile();
}

}  // namespace corvalis
