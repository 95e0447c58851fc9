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
#include "core/model/session.h"
#include "gui/app/application_icon.h"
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
  return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()).toStdString();
}

std::vector<fs::path> Paths(const QStringList& files) {
  std::vector<fs::path> paths;
  for (const QString& file : files) paths.emplace_back(file.toStdString());
  return paths;
}

// Brings the rows of `tree` to `list`: as many rows, the same texts, the same highlighted row.
void SyncList(QTreeWidget* tree, const EditorList& list) {
  while (tree->topLevelItemCount() > static_cast<int>(list.rows.size()))
    delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
  while (tree->topLevelItemCount() < static_cast<int>(list.rows.size()))
    tree->addTopLevelItem(new QTreeWidgetItem);
  for (int r = 0; r < tree->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = tree->topLevelItem(r);
    const std::vector<std::string>& cells = list.rows[static_cast<size_t>(r)];
    for (int c = 0; c < tree->columnCount(); ++c) {
      const QString text = c < static_cast<int>(cells.size()) ? Q(cells[static_cast<size_t>(c)]) : QString();
      if (item->text(c) != text) item->setText(c, text);
    }
  }
  if (list.selected >= 0 && list.selected < tree->topLevelItemCount()) {
    QTreeWidgetItem* item = tree->topLevelItem(static_cast<int>(list.selected));
    if (tree->currentItem() != item || !item->isSelected()) tree->setCurrentItem(item);
  } else {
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

QPointer<DeviceEditor>& SharedEditor() {
  static QPointer<DeviceEditor> editor;
  return editor;
}

}  // namespace

DeviceEditor::DeviceEditor(Session& s, fs::path home, DeviceEditorDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent), s_(s), home_(std::move(home)), dialogs_(dialogs), today_(CurrentDateTime) {
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtDeviceEditorDialogs>(this);
    dialogs_ = ownDialogs_.get();
  }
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
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  controls_ = new ControlTable(content, QSize(kDeviceEditorWidth, kDeviceEditorHeight));
  controls_->CreateAll(DeviceEditorControls());
  for (const DeviceEditorLabelSpec& spec : DeviceEditorLabels()) {
    if (auto* label = controls_->Get<QLabel>(QString::fromUtf8(spec.name)))
      label->setAlignment(spec.alignment);
  }
  controls_->Get<QLabel>(QStringLiteral("L_ManID"))->setVisible(false);
  auto* portType = controls_->Get<QComboBox>(QStringLiteral("PopPortType"));
  for (const char* name : kPortTypeNames) portType->addItem(QString::fromUtf8(name));
  portType->setCurrentIndex(0);

  deviceList_ = controls_->Get<QTreeWidget>(QStringLiteral("ListboxDevice"));
  devLogo_ = controls_->Get<ImageWell>(QStringLiteral("ImageWellDevLogo"));
  SetUpLists();

  connect(deviceList_, &QTreeWidget::itemClicked, this, &DeviceEditor::ListboxDevice_CellClick);
  connect(deviceList_, &QTreeWidget::itemSelectionChanged, this,
          &DeviceEditor::ListboxDevice_SelectionChanged);
  connect(deviceList_, &QTreeWidget::itemChanged, this, &DeviceEditor::ListboxDevice_CellAction);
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

  AddMenuHandlers();
  Event_Open();
}

DeviceEditor::~DeviceEditor() = default;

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
    tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* header = tree->header();
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(0);
    const std::vector<int> widths =
        ListColumnWidths(spec.widths, spec.columns, tree->width() - 2 * tree->frameWidth());
    for (int c = 0; c < spec.columns; ++c) header->resizeSection(c, widths[static_cast<size_t>(c)]);
  }
}

void DeviceEditor::AddMenuHandlers() {
  connect(FindMenuItem(menuBar3_, QStringLiteral("FileQuit")), &QAction::triggered, this,
          [this] { _FileQuit_Action(); });
  connect(FindMenuItem(menuBar3_, QStringLiteral("FileNewDeviceLibrary")), &QAction::triggered, this,
          [this] { _FileNewDeviceLibrary_Action(); });
  connect(FindMenuItem(menuBar3_, QStringLiteral("FileImportDevice")), &QAction::triggered, this,
          [this] { _FileImportDevice_Action(); });
  connect(FindMenuItem(menuBar3_, QStringLiteral("FileExportDevice")), &QAction::triggered, this,
          [this] { _FileExportDevice_Action(); });
}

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
  corvalis::RefreshListBoxes(module1, state_);
  Render();
}

void DeviceEditor::CloseWithoutQuestion() {
  closeWithoutQuestion_ = true;
  close();
}

void DeviceEditor::ShowWell(ImageWell* well, const std::string& path, std::string& shown) {
  if (path == shown && well->HasPicture() == !path.empty()) return;
  shown = path;
  QPixmap picture;
  const QFileInfo file(Q(path));
  if (!path.empty() && file.isFile()) picture.load(file.absoluteFilePath());
  well->SetPicture(picture);
}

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
    const QSignalBlocker blocker(tree);
    SyncList(tree, *rows);
  }
  for (int r = 0; r < deviceList_->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = deviceList_->topLevelItem(r);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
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
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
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
    portType->setCurrentIndex(view.PopPortType >= 0 && view.PopPortType < portType->count()
                                  ? static_cast<int>(view.PopPortType)
                                  : -1);
  }
  ShowWell(devLogo_, view.ImageWellDevLogo, shownDevLogo_);
  ShowWell(controls_->Get<ImageWell>(QStringLiteral("ImageWellPortLogo")), view.ImageWellPortLogo,
           shownPortLogo_);
  ShowWell(controls_->Get<ImageWell>(QStringLiteral("ImageWellRangeLogo")), view.ImageWellRangeLogo,
           shownRangeLogo_);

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
  const int row = deviceList_->indexOfTopLevelItem(item);
  Module1Module& module1 = s_.Module1;
  if (row < 0 || !SelectDevice(module1, state_, row)) return;
  Render();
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
  if (row == state_.iCurrentDevice) return;
  Module1Module& module1 = s_.Module1;
  if (SelectDevice(module1, state_, row)) Render();
}

void DeviceEditor::ListboxDevice_CellAction(QTreeWidgetItem* item, int column) {
  if (rendering_) return;
  const int row = deviceList_->indexOfTopLevelItem(item);
  if (row < 0) return;
  EditDeviceCell(s_, state_, row, column, item->text(column).toStdString());
  Render();
}

bool DeviceEditor::ListboxDevice_KeyDown(int key) {
  if (key != Qt::Key_Delete) return false;
  RemoveSelectedDevice(s_, state_);
  Render();
  return true;
}

void DeviceEditor::ListboxDevice_DropObject(const QStringList& files) {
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
  if (files.isEmpty()) return;
  SetDeviceIcon(s_, state_, NativePath(files.front()));
  Render();
}

void DeviceEditor::ImageWellDevLogo_ConstructContextualMenu(QMenu* menu) {
  if (!DeviceIconMenuOffered(state_)) return;
  for (const char* text : {kLoadIconItem, kDeleteIconItem}) {
    const QString item = QString::fromUtf8(text);
    connect(menu->addAction(item), &QAction::triggered, this,
            [this, item] { ImageWellDevLogo_ContextualMenuAction(item); });
  }
}

void DeviceEditor::ImageWellDevLogo_ContextualMenuAction(const QString& item) {
  if (item == QString::fromUtf8(kLoadIconItem)) {
    const fs::path folder = IconDialogFolder(home_, fs::path(DocumentsFolder().toStdString()));
    const QString file =
        dialogs_->ChooseIconFile(QString::fromUtf8(kIconDialogTitle), QString::fromUtf8(kIconDialogPrompt),
                                 QString::fromUtf8(kIconFileTypeName), QString::fromUtf8(kIconFileExtensions),
                                 QString::fromStdString(folder.string()));
    if (file.isEmpty()) return;
    SetDeviceIcon(s_, state_, NativePath(file));
    Render();
  } else if (item == QString::fromUtf8(kDeleteIconItem)) {
    DeleteDeviceIcon(s_, state_);
    Render();
  }
}

// ---- File menu ------------------------------------------------------------------------

bool DeviceEditor::_FileQuit_Action() {
  close();
  return true;
}

bool DeviceEditor::_FileNewDeviceLibrary_Action() {
  if (!SettleUnexportedDevices(s_, home_, today_(), *dialogs_)) return true;
  NewDeviceList(s_, state_);
  Render();
  return true;
}

bool DeviceEditor::_FileImportDevice_Action() {
  const QString file = dialogs_->ChooseDeviceFile();
  if (file.isEmpty()) return true;
  ImportIntoEditor(s_, state_, fs::path(file.toStdString()), *dialogs_);
  Render();
  return true;
}

bool DeviceEditor::_FileExportDevice_Action() {
  return ExportFromEditor(s_, home_, today_(), *dialogs_);
}

// ---- Events ----------------------------------------------------------------------------

void DeviceEditor::closeEvent(QCloseEvent* event) {
  if (!closeWithoutQuestion_ && !SettleUnexportedDevices(s_, home_, today_(), *dialogs_)) {
    event->ignore();
    return;
  }
  event->accept();
}

bool DeviceEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == deviceList_ && event->type() == QEvent::KeyPress) {
    // Keys typed into an open cell editor go to the editor, not here.
    if (ListboxDevice_KeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
  }
  if (watched == deviceList_->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        const QStringList files = DroppedFiles(drop->mimeData());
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
  if (editor.isNull()) {
    editor = new DeviceEditor(s, home, dialogs, parent);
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
    QWidget* over = CurrentDeviceEditor() != nullptr ? static_cast<QWidget*>(CurrentDeviceEditor()) : parent;
    own = std::make_unique<QtDeviceEditorDialogs>(over);
    dialogs = own.get();
  }
  return SettleUnexportedDevices(s, home, CurrentDateTime(), *dialogs);
}

void CloseDeviceEditorWithoutQuestion() {
  if (DeviceEditor* editor = CurrentDeviceEditor()) editor->CloseWithoutQuestion();
}

void RefreshAndCloseDeviceEditor(Session& s) {
  Module1Module& module1 = s.Module1;
  if (DeviceEditor* editor = CurrentDeviceEditor()) {
    editor->RefreshListBoxes();
    editor->CloseWithoutQuestion();
  } else {
    StoreManufacturerNames(module1);
  }
  module1.flgDevicesWereEdited = 0;
}

}  // namespace corvalis
