/*
 * Drives a fixed-size window that edits the devices held in a session. An edit goes from a
 * widget's signal to a slot, from there to a core function working on the session and on state_,
 * and then Render copies state_.View into the widgets, replacing whatever they showed. Because
 * Render changes the same lists whose signals start the slots, rendering_ and signal blockers keep
 * a redraw from being taken for an edit. One shared window, held in a QPointer, is opened,
 * refreshed and closed by the free functions at the end.
 */
#include "gui/libraries/device_editor.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>

#include "core/files/startup.h"
#include "core/libraries/device_editor_ports.h"
#include "core/libraries/device_editor_registers.h"
#include "core/model/session.h"
#include "gui/shared/application_icon.h"
#include "gui/layout/control_table.h"
#include "gui/layout/image_well.h"
#include "gui/libraries/device_editor_controls.h"
#include "gui/libraries/device_editor_dialogs.h"
#include "gui/menus/menu_table.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The full native path of a file as text.
std::string NativePath(const QString& file) {
  // The path is made absolute first, so the stored text doesn't depend on the working directory of
  // a later run.
  return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()).toStdString();
}

std::vector<fs::path> Paths(const QStringList& files) {
  std::vector<fs::path> paths;
  for (const QString& file : files) paths.emplace_back(file.toStdString());
  return paths;
}

// Brings the rows of `tree` to `list`: as many rows, the same texts, the same highlighted row.
void SyncList(QTreeWidget* tree, const EditorList& list) {
  // Surplus items are taken from the end, so an item stands for a row position and not for a
  // record. When the first of three records goes, the last item is deleted and the other two get
  // new texts. An item pointer taken before a Render may therefore be dangling after it.
  while (tree->topLevelItemCount() > static_cast<int>(list.rows.size()))
    delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
  while (tree->topLevelItemCount() < static_cast<int>(list.rows.size()))
    tree->addTopLevelItem(new QTreeWidgetItem);
  for (int r = 0; r < tree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = tree->topLevelItem(r);
    const std::vector<std::string>& cells = list.rows[static_cast<size_t>(r)];
    for (int c = 0; c < tree->columnCount(); ++c) {
      // A row may hold fewer cells than the tree has columns; the remaining columns are emptied,
      // so no text of an earlier record stays behind.
      const QString text = c < static_cast<int>(cells.size()) ? Q(cells[static_cast<size_t>(c)]) : QString();
      if (item->text(c) != text) item->setText(c, text);
    }
  }
  if (list.selected >= 0 && list.selected < tree->topLevelItemCount()) {
    QTreeWidgetItem* item = tree->topLevelItem(static_cast<int>(list.selected));
    // The current item and the selection are separate in Qt: an item can be current without being
    // highlighted, so both are checked before the highlight is left alone.
    if (tree->currentItem() != item || !item->isSelected()) tree->setCurrentItem(item);
  } else {
    // Clearing the selection alone would leave a current item behind, from which the arrow keys
    // would go on.
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
  }
}

template <size_t N>
QStringList Headings(const std::array<const char*, N>& texts) {
  QStringList list;
  for (const char* text : texts) list << QString::fromUtf8(text);
  return list;
}

// Returns a reference so that ShowDeviceEditor can store a new window in it. The QPointer turns
// null by itself when the window is destroyed, so no caller has to reset it.
QPointer<DeviceEditor>& SharedEditor() {
  static QPointer<DeviceEditor> editor;
  return editor;
}

}  // namespace

// Builds the window in a fixed order: menu bar, content, controls, list set-up, signal connections
// and finally the first filling. When no dialogs are passed, the window creates its own and keeps
// them; otherwise dialogs_ is only borrowed and must outlive the window. today_ holds the function
// and not its result, so every question or export uses the time at which it happens.
DeviceEditor::DeviceEditor(Session& s, fs::path home, DeviceEditorDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), s_(s), home_(std::move(home)), dialogs_(dialogs), today_(CurrentDateTime) {
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtDeviceEditorDialogs>(this, home_);
    dialogs_ = ownDialogs_.get();
  }
  // Qt::Window keeps this a separate window even when it has a parent. CustomizeWindowHint drops
  // the default decorations, so only the title, system menu and close button listed here are asked
  // for.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);
  setWindowTitle(QString::fromUtf8(kDeviceEditorTitle));

  menuBar3_ = new QMenuBar(this);
  menuBar3_->setObjectName(QStringLiteral("MenuBar3"));
  BuildMenuBar(menuBar3_, MenuBar3Table());
  setMenuBar(menuBar3_);

  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("DeviceEditorContent"));
  content->setFixedSize(kDeviceEditorWidth, kDeviceEditorHeight);
  setCentralWidget(content);
  // Ties the window's size to its fixed-size content plus the menu bar, so the user can't resize
  // it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  controls_ = new ControlTable(content, QSize(kDeviceEditorWidth, kDeviceEditorHeight));
  // The lookups by name below work only after this call. Get returns nullptr for an unknown name
  // or another widget class, and most results are used without a check, so a control renamed or
  // changed in kind in the table must be changed here too.
  controls_->CreateAll(DeviceEditorControls());
  for (const DeviceEditorLabelSpec& spec : DeviceEditorLabels()) {
    if (auto* label = controls_->Get<QLabel>(QString::fromUtf8(spec.name)))
      label->setAlignment(spec.alignment);
  }
  controls_->Get<QLabel>(QStringLiteral("L_ManID"))->setVisible(false);
  auto* portType = controls_->Get<QComboBox>(QStringLiteral("PopPortType"));
  // The items are added in the order of kPortTypeNames, and Render later selects one by its index,
  // so the position in that array is what links an item to the view's value.
  for (const char* name : kPortTypeNames) portType->addItem(QString::fromUtf8(name));
  portType->setCurrentIndex(0);

  deviceList_ = controls_->Get<QTreeWidget>(QStringLiteral("ListboxDevice"));
  devLogo_ = controls_->Get<ImageWell>(QStringLiteral("ImageWellDevLogo"));
  // Must follow CreateAll, because the column widths are computed from the size that each list was
  // given there.
  SetUpLists();

  connect(deviceList_, &QTreeWidget::itemClicked, this, &DeviceEditor::ListboxDevice_CellClick);
  connect(deviceList_, &QTreeWidget::itemSelectionChanged, this,
          &DeviceEditor::ListboxDevice_SelectionChanged);
  connect(deviceList_, &QTreeWidget::itemChanged, this, &DeviceEditor::ListboxDevice_CellAction);
  // Two filters are needed: key presses arrive at the list itself, while drag and drop events
  // arrive at its viewport. Both end in eventFilter.
  deviceList_->installEventFilter(this);
  deviceList_->viewport()->setAcceptDrops(true);
  deviceList_->viewport()->installEventFilter(this);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_AddDevice")), &QPushButton::clicked, this,
          &DeviceEditor::B_AddDevice_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_RemoveDevice")), &QPushButton::clicked, this,
          &DeviceEditor::B_RemoveDevice_Action);
  connect(devLogo_, &ImageWell::FilesDropped, this, &DeviceEditor::ImageWellDevLogo_DropObject);
  connect(devLogo_, &ImageWell::ContextMenuWanted, this,
          &DeviceEditor::ImageWellDevLogo_ConstructContextualMenu);

  // These members have to be set before the two Connect calls below, which use them without a
  // check.
  portList_ = controls_->Get<QTreeWidget>(QStringLiteral("ListboxPort"));
  portRegList_ = controls_->Get<QTreeWidget>(QStringLiteral("ListboxPortReg"));
  registerList_ = controls_->Get<QTreeWidget>(QStringLiteral("ListboxRegister"));
  bitFieldList_ = controls_->Get<QTreeWidget>(QStringLiteral("ListboxBitField"));
  rangeList_ = controls_->Get<QTreeWidget>(QStringLiteral("ListboxRange"));
  portLogo_ = controls_->Get<ImageWell>(QStringLiteral("ImageWellPortLogo"));
  rangeLogo_ = controls_->Get<ImageWell>(QStringLiteral("ImageWellRangeLogo"));
  ConnectPortControls();
  ConnectRegisterControls();

  AddMenuHandlers();
  // Runs last because its Render writes to every list and picture well found above. The signals
  // are connected by now, but the rendering_ guard keeps this first filling from being stored as
  // edits.
  Event_Open();
}

DeviceEditor::~DeviceEditor() = default;

// Gives each list of the specification the same behaviour: flat rows, one selected at a time, no
// sorting and fixed columns. Sorting has to stay off, since the slots use a row's position as the
// index that they pass to the core.
void DeviceEditor::SetUpLists() {
  for (const DeviceEditorListSpec& spec : DeviceEditorLists()) {
    auto* tree = controls_->Get<QTreeWidget>(QString::fromUtf8(spec.name));
    tree->setColumnCount(spec.columns);
    tree->setHeaderLabels(QStringList());
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setUniformRowHeights(true);
    tree->setSortingEnabled(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Turns off the view's own handling of drags. The device list takes files all the same,
    // because its viewport is made to accept drops afterwards and eventFilter handles them.
    tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    // No click or key opens a cell editor by itself. The slots call editItem instead, so that they
    // can select the record first and decide which columns open.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* header = tree->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Without this the style's minimum would widen narrow columns, and the sections would no
    // longer match the computed widths.
    header->setMinimumSectionSize(0);
    // The frame takes its width on both sides: a list 300 pixels wide with a 1-pixel frame has 298
    // pixels to share among its columns.
    const std::vector<int> widths =
        ListColumnWidths(spec.widths, spec.columns, tree->width() - 2 * tree->frameWidth());
    for (int c = 0; c < spec.columns; ++c) header->resizeSection(c, widths[static_cast<size_t>(c)]);
  }
}

void DeviceEditor::AddMenuHandlers() {
  // The lambdas drop the checked flag that triggered sends as well as the handler's bool result.
  // FindMenuItem must find the name, because connect needs an existing action.
  connect(FindMenuItem(menuBar3_, QStringLiteral("FileQuit")), &QAction::triggered, this,
          [this] { _FileQuit_Action(); });
  connect(FindMenuItem(menuBar3_, QStringLiteral("FileNewDeviceLibrary")), &QAction::triggered, this,
          [this] { _FileNewDeviceLibrary_Action(); });
  connect(FindMenuItem(menuBar3_, QStringLiteral("FileImportDevice")), &QAction::triggered, this,
          [this] { _FileImportDevice_Action(); });
  connect(FindMenuItem(menuBar3_, QStringLiteral("FileExportDevice")), &QAction::triggered, this,
          [this] { _FileExportDevice_Action(); });
}

// Sets the headings, lets the core prepare state_ and then shows it. OpenDeviceEditor has to come
// before Render, which only copies what state_.View already holds.
void DeviceEditor::Event_Open() {
  SetIcon();
  controls_->Get<QTreeWidget>(QStringLiteral("ListboxDevice"))
      ->setHeaderLabels(Headings(kDeviceListHeadings));
  controls_->Get<QTreeWidget>(QStringLiteral("ListboxPort"))->setHeaderLabels(Headings(kPortListHeadings));
  controls_->Get<QTreeWidget>(QStringLiteral("ListboxPortReg"))
      ->setHeaderLabels(Headings(kPortRegListHeadings));
  controls_->Get<QTreeWidget>(QStringLiteral("ListboxRange"))->setHeaderLabels(Headings(kRangeListHeadings));
  controls_->Get<QTreeWidget>(QStringLiteral("ListboxRegister"))
      ->setHeaderLabels(Headings(kRegisterListHeadings));
  controls_->Get<QTreeWidget>(QStringLiteral("ListboxBitField"))
      ->setHeaderLabels(Headings(kBitFieldListHeadings));
  Module1Module& module1 = s_.Module1;
  OpenDeviceEditor(module1, state_);
  Render();
}

void DeviceEditor::SetIcon() {
  SetApplicationIcon(this, ProgramIcon());
}

void DeviceEditor::RefreshListBoxes() {
  Module1Module& module1 = s_.Module1;
  // The qualification is needed: inside the class the plain name means this method, which hides
  // the core function of the same name.
  corvalis::RefreshListBoxes(module1, state_);
  Render();
}

void DeviceEditor::CloseWithoutQuestion() {
  // closeEvent reads this flag, so it must be set before close(), which delivers the event at
  // once.
  closeWithoutQuestion_ = true;
  close();
}

// Loads the picture at a path into a well and remembers the path in `shown`, so that the frequent
// calls from Render don't read the file each time. An empty path or a missing file gives a null
// picture, which empties the well.
void DeviceEditor::ShowWell(ImageWell* well, const std::string& path, std::string& shown) {
  // Skips the work only if the well's content also agrees with the path. A path whose file
  // couldn't be loaded leaves the well empty, so the next Render tries it again and the picture
  // appears once the file exists.
  if (path == shown && well->HasPicture() == !path.empty()) return;
  shown = path;
  QPixmap picture;
  const QFileInfo file(Q(path));
  if (!path.empty() && file.isFile()) picture.load(file.absoluteFilePath());
  well->SetPicture(picture);
}

// Copies state_.View into all the widgets: list rows and highlights, port registers, labels,
// popup, pictures and enabled states. It reads nothing back from them, so a cell whose typed text
// differs from the view's gets the view's text again. Slots call it after the core function, not
// before.
void DeviceEditor::Render() {
  rendering_ = true;
  const DeviceEditorView& view = state_.View;
  const auto list = [this](const char* name) { return controls_->Get<QTreeWidget>(QString::fromUtf8(name)); };
  const std::pair<const char*, const EditorList*> lists[] = {{"ListboxDevice", &view.ListboxDevice},
                                                             {"ListboxPort", &view.ListboxPort},
                                                             {"ListboxRange", &view.ListboxRange},
                                                             {"ListboxRegister", &view.ListboxRegister},
                                                             {"ListboxBitField", &view.ListboxBitField}};
  for (const auto& [name, rows] : lists) {
    QTreeWidget* tree = list(name);
    // Blocks the tree's own signals, such as itemChanged and itemSelectionChanged, while rows are
    // rewritten. The tree's display still updates, because its model and selection model aren't
    // blocked.
    const QSignalBlocker blocker(tree);
    SyncList(tree, *rows);
  }
  for (QTreeWidget* tree : {deviceList_, portList_, registerList_, bitFieldList_, rangeList_}) {
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
      QTreeWidgetItem* item = tree->topLevelItem(r);
      // New items aren't editable by default, and editItem opens nothing on a cell without this
      // flag. Setting flags can raise itemChanged, and no blocker is active here, so it is
      // rendering_ that makes the CellAction slots return.
      item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
  }

  QTreeWidget* portRegs = list("ListboxPortReg");
  {
    const QSignalBlocker blocker(portRegs);
    while (portRegs->topLevelItemCount() < static_cast<int>(view.ListboxPortReg.size()))
      portRegs->addTopLevelItem(new QTreeWidgetItem);
    for (size_t r = 0; r < view.ListboxPortReg.size(); ++r) {
      const PortRegisterRow& row = view.ListboxPortReg[r];
      QTreeWidgetItem* item = portRegs->topLevelItem(static_cast<int>(r));
      item->setText(0, Q(row.name));
      item->setText(1, Q(row.parameters));
      item->setText(2, QString());
      // The check box needs its own flag before the user can tick it. Column 2 carries only the
      // tick, so its text is kept empty.
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
      item->setCheckState(2, row.implemented ? Qt::Checked : Qt::Unchecked);
      item->setText(3, Q(row.preset));
    }
  }

  auto* manId = controls_->Get<QLabel>(QStringLiteral("L_ManID"));
  manId->setText(Q(view.L_ManID));
  manId->setVisible(view.L_ManIDVisible);
  controls_->Get<QLabel>(QStringLiteral("L_PortType"))->setText(Q(view.L_PortType));
  auto* portType = controls_->Get<QComboBox>(QStringLiteral("PopPortType"));
  {
    const QSignalBlocker blocker(portType);
    // An index outside the popup's items is turned into -1, which leaves it showing no choice.
    portType->setCurrentIndex(view.PopPortType >= 0 && view.PopPortType < portType->count()
                                  ? static_cast<int>(view.PopPortType)
                                  : -1);
  }
  ShowWell(devLogo_, view.ImageWellDevLogo, shownDevLogo_);
  ShowWell(controls_->Get<ImageWell>(QStringLiteral("ImageWellPortLogo")), view.ImageWellPortLogo,
           shownPortLogo_);
  ShowWell(controls_->Get<ImageWell>(QStringLiteral("ImageWellRangeLogo")), view.ImageWellRangeLogo,
           shownRangeLogo_);

  // Three flags of the view switch three groups of controls. The names must exist in the control
  // table, because the result of Control() is used unchecked.
  for (const char* name :
       {"B_AddPort", "B_RemovePort", "B_AddRange", "B_RemoveRange", "B_AddRegister", "B_RemoveRegister"})
    controls_->Control(QString::fromUtf8(name))->setEnabled(view.deviceEditingEnabled);
  for (const char* name : {"PopPortType", "B_Reset", "ListboxPortReg"})
    controls_->Control(QString::fromUtf8(name))->setEnabled(view.portEditingEnabled);
  for (const char* name : {"B_AddBitField", "B_RemoveBitField"})
    controls_->Control(QString::fromUtf8(name))->setEnabled(view.bitFieldEditingEnabled);
  rendering_ = false;
}

// ---- The device list -----------------------------------------------------------

void DeviceEditor::ListboxDevice_CellClick(QTreeWidgetItem* item, int column) {
  // The row number is taken before Render, which may delete or reuse items. After it, the item is
  // fetched again by this number instead of using the pointer from the signal.
  const int row = deviceList_->indexOfTopLevelItem(item);
  Module1Module& module1 = s_.Module1;
  if (row < 0 || !SelectDevice(module1, state_, row)) return;
  Render();
  // A click in column 0 only selects the device; the other columns also open their cell for
  // typing.
  if (column > 0) {
    if (QTreeWidgetItem* shown = deviceList_->topLevelItem(row)) deviceList_->editItem(shown, column);
  }
}

void DeviceEditor::ListboxDevice_SelectionChanged() {
  if (rendering_) return;
  const QList<QTreeWidgetItem*> selected = deviceList_->selectedItems();
  if (selected.isEmpty()) {
    // A click beside the rows takes no device away: the current one stays highlighted.
    Render();
    return;
  }
  const int row = deviceList_->indexOfTopLevelItem(selected.front());
  // Render restores the highlight with signals blocked, so this mainly meets changes back to the
  // device already current, which need no new selection in the core.
  if (row == state_.iCurrentDevice) return;
  Module1Module& module1 = s_.Module1;
  if (SelectDevice(module1, state_, row)) Render();
}

void DeviceEditor::ListboxDevice_CellAction(QTreeWidgetItem* item, int column) {
  // Without this guard the flag changes in Render would come back as edits of every row.
  if (rendering_) return;
  const int row = deviceList_->indexOfTopLevelItem(item);
  if (row < 0) return;
  // The text is copied out of the item before the core runs. The Render that follows then shows
  // the value the view holds for that cell, whether or not it equals what was typed.
  EditDeviceCell(s_, state_, row, column, item->text(column).toStdString());
  Render();
}

// Returns true only for the Delete key, which tells eventFilter to stop the event there. Every
// other key goes on to the list, so the arrow keys still move the highlight.
bool DeviceEditor::ListboxDevice_KeyDown(int key) {
  if (key != Qt::Key_Delete) return false;
  RemoveSelectedDevice(s_, state_);
  Render();
  return true;
}

void DeviceEditor::ListboxDevice_DropObject(const QStringList& files) {
  // The dialogs are passed along so that the core can talk to the user during the import; Render
  // waits until all files have been dealt with.
  DropOnEditorDeviceList(s_, state_, Paths(files), *dialogs_);
  Render();
}

void DeviceEditor::B_AddDevice_Action() {
  AddDevice(s_, state_);
  Render();
}

void DeviceEditor::B_RemoveDevice_Action() {
  RemoveSelectedDevice(s_, state_);
  Render();
}

// ---- The device icon ------------------------------------------------------------------

void DeviceEditor::ImageWellDevLogo_DropObject(const QStringList& files) {
  // A device has one icon, so only the first of several dropped files is used.
  if (files.isEmpty()) return;
  SetDeviceIcon(s_, state_, NativePath(files.front()));
  Render();
}

void DeviceEditor::ImageWellDevLogo_ConstructContextualMenu(QMenu* menu) {
  // Leaving the menu without items is enough to suppress it, since ImageWell shows only a menu
  // that has some.
  if (!DeviceIconMenuOffered(state_)) return;
  for (const char* text : {kLoadIconItem, kDeleteIconItem}) {
    const QString item = QString::fromUtf8(text);
    // The text is captured by value, because the action is triggered after this loop has ended and
    // its variables are gone.
    connect(menu->addAction(item), &QAction::triggered, this,
            [this, item] { ImageWellDevLogo_ContextualMenuAction(item); });
  }
}

void DeviceEditor::ImageWellDevLogo_ContextualMenuAction(const QString& item) {
  if (item == QString::fromUtf8(kLoadIconItem)) {
    const QString file = ChooseIcon();
    // An empty name means that no file was chosen, and the present icon stays as it is.
    if (file.isEmpty()) return;
    SetDeviceIcon(s_, state_, NativePath(file));
    Render();
  } else if (item == QString::fromUtf8(kDeleteIconItem)) {
    DeleteDeviceIcon(s_, state_);
    Render();
  }
}

// Asks for an icon file for the device, port and range wells alike. It changes no state itself: it
// returns the chosen name, or an empty string, and the caller stores it.
QString DeviceEditor::ChooseIcon() {
  const fs::path folder = IconDialogFolder(home_, fs::path(DocumentsFolder().toStdString()));
  return dialogs_->ChooseIconFile(QString::fromUtf8(kIconDialogTitle), QString::fromUtf8(kIconDialogPrompt),
                                  QString::fromUtf8(kIconFileTypeName), QString::fromUtf8(kIconFileExtensions),
                                  QString::fromStdString(folder.string()));
}

// ---- Clicks and highlights of the device's lists ------------------------------------------------

void DeviceEditor::ClickCell(QTreeWidget* list, QTreeWidgetItem* item, int column,
                             const std::function<bool(int64_t, int64_t)>& click) {
  // Shared click path of the port, register, bit field and range lists. `click` updates the
  // selection in state_ and returns whether the clicked cell opens for typing. The row is kept as
  // a number because Render may replace the items.
  const int row = list->indexOfTopLevelItem(item);
  if (row < 0) return;
  const bool opens = click(row, column);
  Render();
  // The editor opens only after Render, so it starts from the cell's current text and isn't
  // overwritten by the redraw.
  if (opens) {
    if (QTreeWidgetItem* shown = list->topLevelItem(row)) list->editItem(shown, column);
  }
}

void DeviceEditor::FollowHighlight(QTreeWidget* list, int64_t current,
                                   const std::function<bool(int64_t, int64_t)>& click) {
  // Follows highlight changes that come without a finished click, such as those made with the
  // arrow keys. A mouse press usually arrives here first and selects the row; the click then
  // reaches ClickCell with its real column.
  if (rendering_) return;
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  const int row = selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
  // Column 0 stands in for the unknown column, and the result is ignored, so moving the highlight
  // never opens an editor. With row 2 current, moving to row 3 calls click(3, 0), while an empty
  // selection gives -1 and calls nothing.
  if (row >= 0 && row != current) click(row, 0);
  // A click beside the rows takes nothing away: the current row stays highlighted.
  Render();
}

// ---- Data ports ----------------------------------------------------------------------------------

void DeviceEditor::ConnectPortControls() {
  Module1Module& module1 = s_.Module1;
  // The lambda outlives this method, but module1 is a reference to s_.Module1, so what it captures
  // stays valid as long as that object does.
  const auto clickPort = [this, &module1](int64_t row, int64_t column) {
    return ClickPort(module1, state_, row, column);
  };
  connect(portList_, &QTreeWidget::itemClicked, this, &DeviceEditor::ListboxPort_CellClick);
  // state_.iCurrentPort is read inside the lambda, at the time of the signal. Passing a value read
  // while connecting would compare each new row with an outdated one.
  connect(portList_, &QTreeWidget::itemSelectionChanged, this,
          [this, clickPort] { FollowHighlight(portList_, state_.iCurrentPort, clickPort); });
  connect(portList_, &QTreeWidget::itemChanged, this, &DeviceEditor::ListboxPort_CellAction);
  portList_->installEventFilter(this);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_AddPort")), &QPushButton::clicked, this,
          &DeviceEditor::B_AddPort_Action);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_RemovePort")), &QPushButton::clicked, this,
          &DeviceEditor::B_RemovePort_Action);
  // QComboBox sends activated only for a choice made by the user, also when the same item is
  // chosen again. The setCurrentIndex calls in this file don't raise it.
  connect(controls_->Get<QComboBox>(QStringLiteral("PopPortType")), &QComboBox::activated, this,
          &DeviceEditor::PopPortType_Change);
  connect(controls_->Get<QPushButton>(QStringLiteral("B_Reset")), &QPushButton::clicked, this,
          &DeviceEditor::B_Reset_Action);
  connect(portRegList_, &QTreeWidget::itemClicked, this, &DeviceEditor::ListboxPortReg_CellClick);
  connect(portRegList_, &QTreeWidget::itemChanged, this, &DeviceEditor::ListboxPortReg_CellAction);
  connect(portLogo_, &ImageWell::FilesDropped, this, &DeviceEditor::ImageWellPortLogo_DropObject);
  connect(portLogo_, &ImageWell::ContextMenuWanted, this,
          &DeviceEditor::ImageWellPortLogo_ConstructContextualMenu);
}

void DeviceEditor::PopPortType_Change(int index) {
  if (rendering_) return;
  ChoosePortType(s_, state_, index);
  Render();
}

void DeviceEditor::ListboxPortReg_CellClick(QTreeWidgetItem* item, int column) {
  // The core decides by column whether a click opens an editor. This list has no current row in
  // state_ to update, so nothing is selected or rendered here.
  if (!PortRegCellOpensEditor(column)) return;
  portRegList_->editItem(item, column);
}

void DeviceEditor::ListboxPortReg_CellAction(QTreeWidgetItem* item, int column) {
  if (rendering_) return;
  const int row = portRegList_->indexOfTopLevelItem(item);
  // Only the tick in column 2 and the preset in column 3 are stored. The tick is read from the
  // check state, since that column has no text. A change in another column returns before Render.
  if (column == 2)
    TickPortRegister(s_, state_, row, item->checkState(2) == Qt::Checked);
  else if (column == 3)
    EditPortRegPreset(s_, state_, row, item->text(3).toStdString());
  else
    return;
  Render();
}

void DeviceEditor::B_Reset_Action() {
  ResetPortRegisters(s_, state_);
  Render();
}

void DeviceEditor::B_AddPort_Action() {
  // The returned text is empty when there is nothing to tell. Render comes before the message, so
  // the list behind the dialog is already up to date while it waits for an answer.
  const std::string full = AddPort(s_, state_);
  Render();
  if (!full.empty()) dialogs_->ShowMessage(full);
}

void DeviceEditor::B_RemovePort_Action() {
  RemoveSelectedPort(s_, state_);
  Render();
}

void DeviceEditor::ListboxPort_CellClick(QTreeWidgetItem* item, int column) {
  // Handing the port list and ClickPort to ClickCell keeps the order the same as for the other
  // lists: select, render, then open the cell.
  Module1Module& module1 = s_.Module1;
  ClickCell(portList_, item, column,
            [this, &module1](int64_t row, int64_t col) { return ClickPort(module1, state_, row, col); });
}

void DeviceEditor::ListboxPort_CellAction(QTreeWidgetItem* item, int column) {
  if (rendering_) return;
  // Unlike EditDeviceCell, this call takes no row: the core works from the selection in state_.
  // That holds because a click selects its row before the cell opens for typing.
  EditPortCell(s_, state_, column, item->text(column).toStdString());
  Render();
}

bool DeviceEditor::ListboxPort_KeyDown(int key) {
  if (key != Qt::Key_Delete) return false;
  RemoveSelectedPort(s_, state_);
  Render();
  return true;
}

void DeviceEditor::ImageWellPortLogo_DropObject(const QStringList& files) {
  if (files.isEmpty()) return;
  SetPortIcon(s_, state_, NativePath(files.front()));
  Render();
}

void DeviceEditor::ImageWellPortLogo_ConstructContextualMenu(QMenu* menu) {
  if (!PortIconMenuOffered(state_)) return;
  for (const char* text : {kLoadIconItem, kDeleteIconItem}) {
    const QString item = QString::fromUtf8(text);
    connect(menu->addAction(item), &QAction::triggered, this,
            [this, item] { ImageWellPortLogo_ContextualMenuAction(item); });
  }
}

void DeviceEditor::ImageWellPortLogo_ContextualMenuAction(const QString& item) {
  // The action is recognised by its caption, so the menu must be built from the same two constants
  // that are compared here.
  if (item == QString::fromUtf8(kLoadIconItem)) {
    const QString file = ChooseIcon();
    if (file.isEmpty()) return;
    SetPortIcon(s_, state_, NativePath(file));
  } else if (item == QString::fromUtf8(kDeleteIconItem)) {
    DeletePortIcon(s_, state_);
  }
  Render();
}

// ---- Registers, bit fields and ranges --------------------------------------------------------------

void DeviceEditor::ConnectRegisterControls() {
  Module1Module& module1 = s_.Module1;
  const auto button = [this](const char* name) { return controls_->Get<QPushButton>(QString::fromUtf8(name)); };
  connect(button("B_AddRegister"), &QPushButton::clicked, this, &DeviceEditor::B_AddRegister_Action);
  connect(button("B_RemoveRegister"), &QPushButton::clicked, this, &DeviceEditor::B_RemoveRegister_Action);
  connect(button("B_AddBitField"), &QPushButton::clicked, this, &DeviceEditor::B_AddBitField_Action);
  connect(button("B_RemoveBitField"), &QPushButton::clicked, this, &DeviceEditor::B_RemoveBitField_Action);
  connect(button("B_AddRange"), &QPushButton::clicked, this, &DeviceEditor::B_AddRange_Action);
  connect(button("B_RemoveRange"), &QPushButton::clicked, this, &DeviceEditor::B_RemoveRange_Action);

  connect(registerList_, &QTreeWidget::itemClicked, this, &DeviceEditor::ListboxRegister_CellClick);
  connect(registerList_, &QTreeWidget::itemChanged, this, &DeviceEditor::ListboxRegister_CellAction);
  connect(registerList_, &QTreeWidget::itemSelectionChanged, this, [this, &module1] {
    // The index is again read when the signal arrives. These three lists differ only in the index
    // they compare and the click function they pass.
    FollowHighlight(registerList_, state_.iCurrentRegister,
                    [this, &module1](int64_t row, int64_t col) { return ClickRegister(module1, state_, row, col); });
  });
  connect(bitFieldList_, &QTreeWidget::itemClicked, this, &DeviceEditor::ListboxBitField_CellClick);
  connect(bitFieldList_, &QTreeWidget::itemChanged, this, &DeviceEditor::ListboxBitField_CellAction);
  connect(bitFieldList_, &QTreeWidget::itemSelectionChanged, this, [this, &module1] {
    FollowHighlight(bitFieldList_, state_.iCurrentBitField,
                    [this, &module1](int64_t row, int64_t col) { return ClickBitField(module1, state_, row, col); });
  });
  connect(rangeList_, &QTreeWidget::itemClicked, this, &DeviceEditor::ListboxRange_CellClick);
  connect(rangeList_, &QTreeWidget::itemChanged, this, &DeviceEditor::ListboxRange_CellAction);
  connect(rangeList_, &QTreeWidget::itemSelectionChanged, this, [this, &module1] {
    FollowHighlight(rangeList_, state_.iCurrentRange,
                    [this, &module1](int64_t row, int64_t col) { return ClickRange(module1, state_, row, col); });
  });
  // Installed here so that the Delete key works in these lists as well; the port and device lists
  // get the filter where their own signals are connected.
  for (QTreeWidget* list : {registerList_, bitFieldList_, rangeList_}) list->installEventFilter(this);
  connect(rangeLogo_, &ImageWell::FilesDropped, this, &DeviceEditor::ImageWellRangeLogo_DropObject);
  connect(rangeLogo_, &ImageWell::ContextMenuWanted, this,
          &DeviceEditor::ImageWellRangeLogo_ConstructContextualMenu);
}

void DeviceEditor::B_AddRegister_Action() {
  // Works like adding a port: the core returns a text to show, or an empty one, and the list is
  // redrawn before any dialog opens.
  const std::string full = AddRegister(s_, state_);
  Render();
  if (!full.empty()) dialogs_->ShowMessage(full);
}

void DeviceEditor::B_RemoveRegister_Action() {
  RemoveSelectedRegister(s_, state_);
  Render();
}

void DeviceEditor::ListboxRegister_CellClick(QTreeWidgetItem* item, int column) {
  Module1Module& module1 = s_.Module1;
  ClickCell(registerList_, item, column,
            [this, &module1](int64_t row, int64_t col) { return ClickRegister(module1, state_, row, col); });
}

void DeviceEditor::ListboxRegister_CellAction(QTreeWidgetItem* item, int column) {
  if (rendering_) return;
  // The edited register is the one selected in state_, because no row is passed.
  EditRegisterCell(s_, state_, column, item->text(column).toStdString());
  Render();
}

bool DeviceEditor::ListboxRegister_KeyDown(int key) {
  if (key != Qt::Key_Delete) return false;
  RemoveSelectedRegister(s_, state_);
  Render();
  return true;
}

void DeviceEditor::B_AddBitField_Action() {
  const std::string full = AddBitField(s_, state_);
  Render();
  if (!full.empty()) dialogs_->ShowMessage(full);
}

void DeviceEditor::B_RemoveBitField_Action() {
  // The button passes true where the Delete key in ListboxBitField_KeyDown passes false. The two
  // removals are therefore different calls and can't simply be merged.
  RemoveSelectedBitField(s_, state_, true);
  Render();
}

void DeviceEditor::ListboxBitField_CellClick(QTreeWidgetItem* item, int column) {
  Module1Module& module1 = s_.Module1;
  ClickCell(bitFieldList_, item, column,
            [this, &module1](int64_t row, int64_t col) { return ClickBitField(module1, state_, row, col); });
}

void DeviceEditor::ListboxBitField_CellAction(QTreeWidgetItem* item, int column) {
  if (rendering_) return;
  // No row is passed here either, so the selected bit field has to be current in state_ before its
  // cell is edited.
  EditBitFieldCell(s_, state_, column, item->text(column).toStdString());
  Render();
}

bool DeviceEditor::ListboxBitField_KeyDown(int key) {
  if (key != Qt::Key_Delete) return false;
  RemoveSelectedBitField(s_, state_, false);
  Render();
  return true;
}

void DeviceEditor::B_AddRange_Action() {
  const std::string full = AddRange(s_, state_);
  Render();
  if (!full.empty()) dialogs_->ShowMessage(full);
}

void DeviceEditor::B_RemoveRange_Action() {
  RemoveSelectedRange(s_, state_);
  Render();
}

void DeviceEditor::ListboxRange_CellClick(QTreeWidgetItem* item, int column) {
  Module1Module& module1 = s_.Module1;
  ClickCell(rangeList_, item, column,
            [this, &module1](int64_t row, int64_t col) { return ClickRange(module1, state_, row, col); });
}

void DeviceEditor::ListboxRange_CellAction(QTreeWidgetItem* item, int column) {
  if (rendering_) return;
  EditRangeCell(s_, state_, column, item->text(column).toStdString());
  Render();
}

bool DeviceEditor::ListboxRange_KeyDown(int key) {
  if (key != Qt::Key_Delete) return false;
  // Calls the same core function as the remove button, so key and button act on the same selected
  // range.
  RemoveSelectedRange(s_, state_);
  Render();
  return true;
}

void DeviceEditor::ImageWellRangeLogo_DropObject(const QStringList& files) {
  if (files.isEmpty()) return;
  SetRangeIcon(s_, state_, NativePath(files.front()));
  Render();
}

void DeviceEditor::ImageWellRangeLogo_ConstructContextualMenu(QMenu* menu) {
  if (!RangeIconMenuOffered(state_)) return;
  for (const char* text : {kLoadIconItem, kDeleteIconItem}) {
    const QString item = QString::fromUtf8(text);
    connect(menu->addAction(item), &QAction::triggered, this,
            [this, item] { ImageWellRangeLogo_ContextualMenuAction(item); });
  }
}

void DeviceEditor::ImageWellRangeLogo_ContextualMenuAction(const QString& item) {
  if (item == QString::fromUtf8(kLoadIconItem)) {
    const QString file = ChooseIcon();
    // Returns without a Render, since cancelling the dialog has changed nothing.
    if (file.isEmpty()) return;
    SetRangeIcon(s_, state_, NativePath(file));
  } else if (item == QString::fromUtf8(kDeleteIconItem)) {
    DeleteRangeIcon(s_, state_);
  }
  Render();
}

// ---- File menu ------------------------------------------------------------------------

bool DeviceEditor::_FileQuit_Action() {
  // Only asks the window to close; closeEvent still puts the question about unexported devices and
  // may refuse. The result is true in both cases.
  close();
  return true;
}

bool DeviceEditor::_FileNewDeviceLibrary_Action() {
  // False means that the user didn't settle the unexported devices, so the list must not be
  // replaced. The menu command still counts as handled and returns true.
  if (!SettleUnexportedDevices(s_, home_, today_(), *dialogs_)) return true;
  NewDeviceList(s_, state_);
  Render();
  return true;
}

bool DeviceEditor::_FileImportDevice_Action() {
  const QString file = dialogs_->ChooseDeviceFile();
  if (file.isEmpty()) return true;
  // The dialogs go along for questions during the import. Render follows whatever its outcome, so
  // the lists match state_ even if little or nothing was taken in.
  ImportIntoEditor(s_, state_, fs::path(file.toStdString()), *dialogs_);
  Render();
  return true;
}

bool DeviceEditor::_FileExportDevice_Action() {
  // Passes on the export's own result. state_ isn't handed over, so there is no view to render
  // afterwards.
  return ExportFromEditor(s_, home_, today_(), *dialogs_);
}

// ---- Events ----------------------------------------------------------------------------

void DeviceEditor::closeEvent(QCloseEvent* event) {
  // The flag is tested first, so CloseWithoutQuestion never reaches the dialogs. Otherwise an
  // unsettled answer ignores the event, which keeps the window open with its data.
  if (!closeWithoutQuestion_ && !SettleUnexportedDevices(s_, home_, today_(), *dialogs_)) {
    event->ignore();
    return;
  }
  event->accept();
}

// Takes the Delete key from five lists and the file drags from the device list's viewport.
// Returning true stops the event before the watched widget sees it; everything else goes on to the
// base class.
bool DeviceEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    // Keys typed into an open cell editor go to the editor, not here.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == deviceList_ && ListboxDevice_KeyDown(key)) return true;
    if (watched == portList_ && ListboxPort_KeyDown(key)) return true;
    if (watched == registerList_ && ListboxRegister_KeyDown(key)) return true;
    if (watched == bitFieldList_ && ListboxBitField_KeyDown(key)) return true;
    if (watched == rangeList_ && ListboxRange_KeyDown(key)) return true;
  }
  if (watched == deviceList_->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Drag-enter and drag-move events derive from QDropEvent in Qt, so one cast serves both.
        // The move has to be accepted as well as the enter, or the drop may be refused.
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        const QStringList files = DroppedFiles(drop->mimeData());
        // Data with URLs is accepted while dragging, but those needn't be local files. A drop of
        // web addresses alone leaves the list empty and does nothing.
        if (!files.isEmpty()) ListboxDevice_DropObject(files);
        return true;
      }
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- The shared instance -------------------------------------------------------------------

DeviceEditor* ShowDeviceEditor(Session& s, const fs::path& home, QWidget* parent,
                               DeviceEditorDialogs* dialogs) {
  QPointer<DeviceEditor>& editor = SharedEditor();
  // An open window is reused, and then the session, home, parent and dialogs passed in are not
  // looked at; they count only when a new window is made.
  if (editor.isNull()) {
    editor = new DeviceEditor(s, home, dialogs, parent);
    // Once a close is accepted, Qt destroys the window and the QPointer becomes null, so the next
    // call builds a fresh one from the session.
    editor->setAttribute(Qt::WA_DeleteOnClose);
  }
  editor->show();
  editor->raise();
  editor->activateWindow();
  return editor;
}

DeviceEditor* CurrentDeviceEditor() {
  return SharedEditor().data();
}

bool MayReplaceDeviceLibrary(Session& s, const fs::path& home, QWidget* parent,
                             DeviceEditorDialogs* dialogs) {
  std::unique_ptr<DeviceEditorDialogs> own;
  if (dialogs == nullptr) {
    // The question should appear over the window the user is working in: the editor if it is open,
    // otherwise the given parent. `own` keeps the temporary dialogs alive until the answer has
    // come back.
    QWidget* over = CurrentDeviceEditor() != nullptr ? static_cast<QWidget*>(CurrentDeviceEditor()) : parent;
    own = std::make_unique<QtDeviceEditorDialogs>(over);
    dialogs = own.get();
  }
  // True lets the caller replace the library; false means that the unexported devices weren't
  // settled.
  return SettleUnexportedDevices(s, home, CurrentDateTime(), *dialogs);
}

void CloseDeviceEditorWithoutQuestion() {
  if (DeviceEditor* editor = CurrentDeviceEditor()) editor->CloseWithoutQuestion();
}

void RefreshAndCloseDeviceEditor(Session& s) {
  Module1Module& module1 = s.Module1;
  // With an open editor, its state is refreshed and the window closes without asking. Without one
  // there is no state_ to refresh, and only the manufacturer names are stored.
  if (DeviceEditor* editor = CurrentDeviceEditor()) {
    editor->RefreshListBoxes();
    editor->CloseWithoutQuestion();
  } else {
    StoreManufacturerNames(module1);
  }
  // Both paths end with the mark for edited devices cleared, so edits made before this call no
  // longer count as pending.
  module1.flgDevicesWereEdited = 0;
}

}  // namespace corvalis
