/*
 * Builds a window from a table of controls and connects it to a row model and to one flag in
 * `module1_`. The constructor makes the controls first, then sets up the list and the starting
 * values, and connects the signals last, since the later steps look up what the earlier ones made.
 * Row calls pass straight to the model, and "Generate Event List" runs a callback supplied from
 * outside. Cancel and the title bar's close button both end in closeEvent.
 */
#include "gui/registers/register_command.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

#include "core/model/module1.h"
#include "gui/registers/register_list_model.h"

namespace corvalis {

namespace {

using K = ControlKind;

constexpr unsigned kLT = lock::kLeft | lock::kTop;
constexpr unsigned kAll = lock::kLeft | lock::kTop | lock::kRight | lock::kBottom;
constexpr unsigned kLB = lock::kLeft | lock::kBottom;
constexpr unsigned kRB = lock::kRight | lock::kBottom;
constexpr ControlFont kSystem{};

// The four numbers after -1 are left, top, width and height. GroupBox1 stands before the controls
// that name it as parent. Right edges line up at 400: the list has 20 + 380 and B_Cancel has 312 +
// 88.
const ControlRecord kControls[] = {
    {"GroupBox1", K::GroupBox, "", -1, 20, 14, 380, 60, kLT, "Default Slave address when unspecified",
     kSystem},
    {"StaticText1", K::Label, "GroupBox1", -1, 30, 42, 61, 20, kLT, "Address", kSystem},
    {"PopDeviceAddr", K::PopupMenu, "GroupBox1", -1, 93, 41, 291, 24, kLT, "", kSystem},
    {"RegisterList", K::Custom, "", -1, 20, 86, 380, 411, kAll, "", kSystem},
    // Below the list, which grows downwards, the check box keeps to the bottom edge.
    {"CB_SCP_FrameCtrl", K::CheckBox, "", -1, 20, 509, 380, 20, kLB,
     "Use address 15 on every SCP_FrameCtrl register access", kSystem},
    {"B_Generate", K::BevelButton, "", -1, 20, 538, 146, 25, kLB, "Generate Event List", kSystem},
    {"B_Cancel", K::BevelButton, "", -1, 312, 538, 88, 25, kRB, "Cancel", kSystem},
};

// The position of an item is the address it stands for, because DefaultDeviceIndex returns the
// bare index. Inserting or reordering items would change the addresses.
const char* const kDeviceItems[] = {
    "0 - Not enumerated", "1 -Slave 1",   "2 - Slave 2", "3 - Slave 3",    "4 - Slave 4",   "5 - Slave 5",
    "6 - Slave 6",        "7 - Slave 7",  "8 - Slave 8", "9 - Slave 9",    "10 - Slave 10", "11 - Slave 11",
    "12 - Group 1",       "13 - Group 2", "14 - Master", "15 - Broadcast",
};

// Widths of the first three columns; the fourth takes the rest.
constexpr int kColumnWidths[] = {120, 100, 80};

}  // namespace

std::span<const ControlRecord> RegisterCommandControls() {
  return kControls;
}

std::span<const char* const> DeviceAddressItems() {
  return kDeviceItems;
}

RegisterCommand::RegisterCommand(Module1Module& module1, QWidget* parent)
    : QWidget(parent), module1_(module1) {
  setObjectName(QStringLiteral("RegisterCommand"));
  // Closing destroys the object, so a pointer kept elsewhere must be dropped once IsClosed() is
  // true.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setWindowTitle(QString::fromUtf8(kTitle));
  QFont font = this->font();
  font.setPixelSize(11);
  setFont(font);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  setMaximumSize(32000, 32000);
  resize(kDesignWidth, kDesignHeight);

  controls_ = new ControlTable(this, QSize(kDesignWidth, kDesignHeight));
  for (const ControlRecord& record : kControls) {
    // RegisterList is the only Custom record. RegisterList_Open uses `list_` without a null check,
    // so that record has to stay in the table.
    if (record.kind == ControlKind::Custom)
      list_ = qobject_cast<QTableView*>(controls_->Adopt(record, new QTableView));
    else
      controls_->Create(record);
  }
  devices_ = controls_->Get<QComboBox>(QStringLiteral("PopDeviceAddr"));
  for (const char* item : kDeviceItems) devices_->addItem(QString::fromUtf8(item));
  for (const char* name : {"B_Generate", "B_Cancel"}) {
    auto* button = controls_->Get<QPushButton>(QString::fromUtf8(name));
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  RegisterList_Open();
  Event_Open();

  connect(controls_->Get<QPushButton>(QStringLiteral("B_Generate")), &QPushButton::clicked, this,
          &RegisterCommand::B_Generate_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Cancel")), &QPushButton::clicked, this,
          &RegisterCommand::B_Cancel_Action);
  connect(controls_->Get<QCheckBox>(QStringLiteral("CB_SCP_FrameCtrl")), &QCheckBox::toggled, this,
          &RegisterCommand::CB_SCP_FrameCtrl_Action);
}

RegisterCommand::~RegisterCommand() = default;

void RegisterCommand::RegisterList_Open() {
  model_ = new RegisterConfigListModel(this);
  // The model comes before the column widths, because the header has no sections to size until a
  // model supplies columns. The view does not own the model; the window does, as its parent.
  list_->setModel(model_);
  list_->setSortingEnabled(false);
  list_->setShowGrid(true);
  list_->setGridStyle(Qt::DotLine);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setDragEnabled(false);
  list_->setWordWrap(false);
  list_->verticalHeader()->setVisible(false);
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are as tall as the list's font plus 6 pixels: a font height of 14 gives rows of 20.
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
  QHeaderView* header = list_->horizontalHeader();
  header->setVisible(true);
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setStretchLastSection(true);
  // The fixed widths add up to 300, which leaves the stretched fourth column roughly 80 of the
  // list's 380 at design size, less the frame and scroll bar.
  for (int column = 0; column < 3; ++column) list_->setColumnWidth(column, kColumnWidths[column]);
  model_->Clear();
}

void RegisterCommand::Event_Open() {
  devices_->setCurrentIndex(kInitialDeviceIndex);
  auto* frameCtrl = controls_->Get<QCheckBox>(QStringLiteral("CB_SCP_FrameCtrl"));
  // While the blocker lives, setChecked() emits no toggled signal, so showing the flag cannot
  // write it back through CB_SCP_FrameCtrl_Action.
  const QSignalBlocker blocker(frameCtrl);
  // Only the value 1 shows as checked. Any other value shows as unchecked and stays in the flag
  // until the user toggles the box.
  frameCtrl->setChecked(module1_.flgUseBroadcastAddress == 1);
}

// The reference points into the model, so it ends with the window.
const RegisterConfigRows& RegisterCommand::Rows() const {
  return model_->Rows();
}

void RegisterCommand::AppendRows(const RegisterConfigRows& rows) {
  model_->Append(rows);
}

// A combo box without a selection gives -1; a new window starts at kInitialDeviceIndex.
int64_t RegisterCommand::DefaultDeviceIndex() const {
  return devices_->currentIndex();
}

void RegisterCommand::B_Generate_Action() {
  // Calling an empty std::function would throw, so without a callback the button does nothing.
  if (generate_) generate_(*this);
}

void RegisterCommand::B_Cancel_Action() {
  close();
}

void RegisterCommand::closeEvent(QCloseEvent* event) {
  // The rows go with the window; the next use makes a fresh one.
  closed_ = true;
  // WA_DeleteOnClose deletes through deleteLater(), so the object lives on until the event loop
  // gets to it. `closed_` marks it during that time.
  event->accept();
}

void RegisterCommand::CB_SCP_FrameCtrl_Action() {
  module1_.flgUseBroadcastAddress =
      controls_->Get<QCheckBox>(QStringLiteral("CB_SCP_FrameCtrl"))->isChecked() ? 1 : 0;
}

}  // namespace corvalis
