/*
 * Edits the automator definition held in the session and starts the runs that use it. The
 * constructor builds the widgets from a control table, wires their signals and calls Event_Open,
 * which fills the list and the options from the session. Cell edits, folder choices and check
 * boxes go straight back into the session, and TableEdited marks the definition as needing a save.
 * B_Generate_Action hands a job to the task pump, whose messages come back through RunUpdate;
 * closing the window kills and joins that task. filling_ separates the program's own writes to the
 * list from the user's.
 */
#include "gui/tools/automator_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <iterator>

#include "core/files/automator_file.h"
#include "core/files/support_text_file.h"
#include "core/model/session.h"
#include "core/tools/automator_run.h"
#include "gui/shared/dialog_folders.h"
#include "gui/shared/open_questions.h"
#include "gui/shared/user_dialogs.h"
#include "gui/task_pump.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

using K = ControlKind;
constexpr unsigned kLT = lock::kLeft | lock::kTop;

// The names are the keys of the Get and Control lookups below, so a rename here must be made there
// too; the compiler does not catch a mismatch. Controls inside GroupBox1 still use window
// coordinates: the box spans y 301 to 473, and B_Generate sits in it at 436 to 460.
constexpr ControlRecord kAutomatorControls[] = {
    {"CB_EnableAutomatorReplace", K::CheckBox, "", -1, 19, 12, 561, 24, kLT,
     "Automatically replace literals when loading template script files", {}},
    {"TagList", K::ListBox, "", -1, 19, 48, 560, 241, kLT, "", {}},
    {"GroupBox1", K::GroupBox, "", -1, 19, 301, 560, 172, kLT, "File Clone", {}},
    {"Label1", K::Label, "GroupBox1", -1, 28, 329, 108, 24, kLT, "Template Folder", {}},
    {"T_TemplateDir", K::TextField, "GroupBox1", -1, 138, 329, 367, 24, kLT, "", {}},
    {"B_TemplateFolderBrowse", K::BevelButton, "GroupBox1", -1, 509, 329, 56, 24, kLT, "Browse", {}},
    {"Label2", K::Label, "GroupBox1", -1, 28, 365, 108, 24, kLT, "Target Folder", {}},
    {"T_TargetDir", K::TextField, "GroupBox1", -1, 138, 365, 367, 24, kLT, "", {}},
    {"B_TargetFolderBrowse", K::BevelButton, "GroupBox1", -1, 509, 365, 56, 24, kLT, "Browse", {}},
    {"CB_GenerateXML", K::CheckBox, "GroupBox1", -1, 28, 399, 477, 24, kLT,
     "Automatically create XML scripts from LST files", {}},
    {"B_Generate", K::BevelButton, "GroupBox1", -1, 28, 436, 144, 24, kLT, "Generate Script Files", {}},
    {"L_Status", K::Label, "GroupBox1", -1, 185, 436, 375, 24, kLT, "-", {}},
    {"B_LoadDefinition", K::BevelButton, "", -1, 19, 485, 117, 24, kLT, "Load Definition", {}},
    {"B_SaveDefinition", K::BevelButton, "", -1, 148, 485, 117, 24, kLT, "Save Definition", {}},
    {"B_Exit", K::BevelButton, "", -1, 496, 485, 83, 24, kLT, "Exit", {}},
};

// Signed copies of the table sizes, because Qt counts rows as int and reports "no row" as -1.
constexpr int kBuiltInRows = static_cast<int>(kDefaultAutomatorTags);
constexpr int kRows = static_cast<int>(kAutomatorRows);
const QColor kBuiltInColor(0, 0, 180);
const QColor kUserColor(0, 0, 0);

// Built-in rows keep their tag and comment fixed and give only the value free; user rows are free
// in all columns. So (3, 0) is refused, while (3, 1) and (20, 2) are accepted. The delegate, the
// click handler and the write-back all ask here, which keeps them in agreement.
bool CellEditable(int row, int column) {
  return row >= kBuiltInRows || column == 1;
}

// Used for showing a folder and for comparing the target folder with the template folder, so both
// work on the same spelling of the separators.
QString Native(const fs::path& path) {
  return QDir::toNativeSeparators(QString::fromStdString(path.string()));
}

// Opens an editor only on the editable cells; its text goes back into the table at every keystroke.
class TagDelegate : public QStyledItemDelegate {
 public:
  TagDelegate(Automator* window, QObject* parent) : QStyledItemDelegate(parent), window_(window) {}
  // Returning nullptr makes the view open no editor. This is needed because FillTagList sets the
  // editable flag on whole rows, and the flag cannot tell columns apart.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!CellEditable(index.row(), index.column())) return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // Row and column are copied out because a QModelIndex is valid just for the moment, while
      // the connection lives as long as the editor.
      const int row = index.row();
      const int column = index.column();
      // Writing at each change means a save or a run started while the editor is still open
      // already sees the typed text: the buttons take no focus, so pressing one need not end the
      // edit. With window_ as the context object, the connection ends with the window.
      connect(line, &QLineEdit::textChanged, window_,
              [this, row, column](const QString& text) { window_->TagList_CellAction(row, column, text); });
    }
    return editor;
  }

 private:
  Automator* window_;
};

}  // namespace

std::span<const ControlRecord> AutomatorControls() {
  return kAutomatorControls;
}

// The order matters: the dialogs come first, then the controls, then the list set up from them,
// and Event_Open last, since it writes into all of these. A dialogs object passed in is not owned
// and must outlive the window.
Automator::Automator(Session& session, UserDialogs* dialogs, QWidget* owner, AutomatorLinks links)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      session_(session),
      dialogs_(dialogs),
      links_(std::move(links)),
      pump_(std::make_unique<TaskPump>()) {
  if (dialogs_ == nullptr) {
    ownDialogs_ = std::make_unique<QtUserDialogs>();
    dialogs_ = ownDialogs_.get();
  }
  setObjectName(QStringLiteral("Automator"));
  // Closing deletes the window, but through a deferred delete, so it can still be found among its
  // owner's children for a while. closed_ covers that gap.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Script Automator"));
  setFixedSize(kWidth, kHeight);
  // Both Browse buttons come through here and share one folder kind, so the template and target
  // choices use the same remembered entry. The OpenQuestion object lives until the lambda returns
  // and so spans the whole dialog.
  ChooseFolder = [](QWidget* parent) {
    const OpenQuestion open;
    const QString kind = QStringLiteral("Automator folder");
    DialogFolders& folders = ProgramDialogFolders();
    const QString chosen = QFileDialog::getExistingDirectory(
        parent, QString(), folders.StartFolder(QDir::homePath().toStdString(), kind));
    folders.RememberFolder(kind, chosen);
    return chosen;
  };
  PopupMenu = ExecPopupMenu;

  controls_ = new ControlTable(this, QSize(kWidth, kHeight));
  controls_->CreateAll(AutomatorControls());
  tagList_ = controls_->Get<QTreeWidget>(QStringLiteral("TagList"));
  tagList_->setColumnCount(3);
  tagList_->setRootIsDecorated(false);
  tagList_->setItemsExpandable(false);
  tagList_->setSortingEnabled(false);
  tagList_->setDragEnabled(false);
  tagList_->setSelectionMode(QAbstractItemView::SingleSelection);
  tagList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tagList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Qt starts no edit by itself; TagList_CellClick does it with editItem, which works in spite of
  // this setting.
  tagList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tagList_->setUniformRowHeights(true);
  tagList_->setItemDelegate(new TagDelegate(this, tagList_));
  tagList_->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px dotted #b0b0b0; "
                                         "border-bottom: 1px dotted #b0b0b0; }"));
  QHeaderView* header = tagList_->header();
  header->setSectionsMovable(false);
  header->setSectionsClickable(false);
  header->setStretchLastSection(true);
  header->setSectionResizeMode(QHeaderView::Fixed);
  // The first two columns take 240 of the list's 560 pixels, and the stretched last section gives
  // the rest to the comment.
  tagList_->setColumnWidth(0, 120);
  tagList_->setColumnWidth(1, 120);
  tagList_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tagList_, &QTreeWidget::customContextMenuRequested, this, &Automator::ShowContextMenu);
  connect(tagList_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    TagList_CellClick(tagList_->indexOfTopLevelItem(item), column);
  });
  // The end of an edit writes the cell back as well.
  connect(tagList_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    // Without the filling_ check, FillTagList and ResetTable would send each text they set back
    // through TagList_CellAction and mark a freshly loaded definition as edited.
    if (!filling_) TagList_CellAction(tagList_->indexOfTopLevelItem(item), column, item->text(column));
  });

  // Read-only, so a folder can enter through the Browse buttons, which check it, or through a
  // loaded definition, but not by typing.
  for (const char* name : {"T_TemplateDir", "T_TargetDir"}) {
    auto* field = controls_->Get<QLineEdit>(QString::fromUtf8(name));
    field->setReadOnly(true);
  }
  auto button = [this](const char* name) { return controls_->Get<QPushButton>(QString::fromUtf8(name)); };
  connect(button("B_TemplateFolderBrowse"), &QPushButton::clicked, this, &Automator::B_TemplateFolderBrowse_Action);
  connect(button("B_TargetFolderBrowse"), &QPushButton::clicked, this, &Automator::B_TargetFolderBrowse_Action);
  connect(button("B_LoadDefinition"), &QPushButton::clicked, this, &Automator::B_LoadDefinition_Action);
  connect(button("B_SaveDefinition"), &QPushButton::clicked, this, &Automator::B_SaveDefinition_Action);
  connect(button("B_Exit"), &QPushButton::clicked, this, &Automator::B_Exit_Action);
  connect(button("B_Generate"), &QPushButton::clicked, this, &Automator::B_Generate_Action);
  // Only the user's changes: showing the flags when the window opens changes nothing.
  connect(controls_->Get<QCheckBox>(QStringLiteral("CB_EnableAutomatorReplace")), &QCheckBox::clicked, this,
          &Automator::CB_EnableAutomatorReplace_Action);
  connect(controls_->Get<QCheckBox>(QStringLiteral("CB_GenerateXML")), &QCheckBox::clicked, this,
          &Automator::CB_GenerateXML_Action);
  connect(pump_.get(), &TaskPump::UpdateUI, this, &Automator::RunUpdate);
  connect(pump_.get(), &TaskPump::Failed, this,
          [this](const QString& message) { dialogs_->ShowMessage(this, QStringLiteral("Error: ") + message); });

  // The buttons take no focus.
  const char* const tabOrder[] = {"TagList", "CB_EnableAutomatorReplace", "T_TemplateDir", "T_TargetDir",
                                  "CB_GenerateXML"};
  // setTabOrder links two widgets at a time, so the five names make four calls, each starting from
  // the widget where the previous one ended.
  for (size_t k = 1; k < std::size(tabOrder); ++k)
    setTabOrder(controls_->Control(QString::fromUtf8(tabOrder[k - 1])), controls_->Control(QString::fromUtf8(tabOrder[k])));
  Event_Open();
}

// Defined here because the header only forward-declares TaskPump and UserDialogs, and unique_ptr
// needs the complete types to delete them.
Automator::~Automator() = default;

void Automator::Event_Open() {
  tagList_->setHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Value"), QStringLiteral("Comment")});
  FillTagList();
  ShowOptions();
}

// Rebuilds the list from the session, one item for each table row, user rows included even when
// empty. filling_ is raised before clear() and lowered at the end, so none of these writes counts
// as an edit.
void Automator::FillTagList() {
  const Module1Module& module1 = session_.Module1;
  filling_ = true;
  tagList_->clear();
  for (int r = 0; r < kRows; ++r) {
    auto* item = new QTreeWidgetItem(tagList_);
    // The flag covers the entire row; editItem needs it, and the delegate then refuses the fixed
    // cells.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    for (int c = 0; c < 3; ++c) {
      item->setText(c, QString::fromStdString(module1.strAutomator[static_cast<size_t>(r)][static_cast<size_t>(c)]));
      item->setForeground(c, r < kBuiltInRows ? kBuiltInColor : kUserColor);
    }
  }
  filling_ = false;
}

// The flags are integers in the session: nonzero shows as checked, and the check box handlers
// store 1 or 0.
void Automator::ShowOptions() {
  const Module1Module& module1 = session_.Module1;
  const Window1State& w = session_.Window1;
  controls_->Get<QCheckBox>(QStringLiteral("CB_EnableAutomatorReplace"))->setChecked(w.flgAutomatorReplace != 0);
  // A folder field shows the folder that a run takes: empty when there is none (a loaded
  // definition whose folder no longer exists leaves none).
  controls_->Get<QLineEdit>(QStringLiteral("T_TargetDir"))
      ->setText(module1.TargetDir.empty() ? QString() : Native(module1.TargetDir));
  controls_->Get<QLineEdit>(QStringLiteral("T_TemplateDir"))
      ->setText(module1.TemplateDir.empty() ? QString() : Native(module1.TemplateDir));
  controls_->Get<QCheckBox>(QStringLiteral("CB_GenerateXML"))->setChecked(w.flgAutomatorXML != 0);
}

void Automator::FollowReplaced(ReplacedParts parts) {
  // `parts` is a bit mask, so a replacement of other parts alone leaves the list and an open
  // editor untouched.
  if ((parts & kReplacedAutomator) == 0) return;
  // The rows go with their open editor; what it held was written into the replaced definition.
  FillTagList();
  ShowOptions();
}

bool Automator::TagList_CellClick(int row, int column) {
  // indexOfTopLevelItem gives -1 for an item it does not find, which this check turns away before
  // the row is used.
  if (row < 0 || row >= kRows || column < 0 || column > 2) return false;
  if (CellEditable(row, column)) tagList_->editItem(tagList_->topLevelItem(row), column);
  return false;
}

// Also called for folder and check box changes, since those are saved with the definition just as
// the rows are.
void Automator::TableEdited() {
  Module1Module& module1 = session_.Module1;
  module1.flgAutomatorToSave = true;
}

void Automator::TagList_CellAction(int row, int column, const QString& text) {
  // The range check must come before the casts to size_t below, where -1 would become a huge
  // index. One edit may arrive twice, from the keystroke and again from itemChanged at its end;
  // the second call stores the same text.
  if (row < 0 || row >= kRows || column < 0 || column > 2 || !CellEditable(row, column)) return;
  Module1Module& module1 = session_.Module1;
  module1.strAutomator[static_cast<size_t>(row)][static_cast<size_t>(column)] = text.toStdString();
  TableEdited();
}

bool Automator::TagList_ConstructContextualMenu(QMenu& menu, const QPoint& pos) {
  // The header turns the x position into a column. With widths of 120, x = 60 is the tag column
  // and gets the item, while x = 150 is the value column and leaves the menu empty, so
  // ShowContextMenu shows nothing.
  if (tagList_->header()->logicalIndexAt(pos.x()) != 1) menu.addAction(QString::fromUtf8(kResetItem));
  return true;
}

bool Automator::TagList_ContextualMenuAction(QAction* chosenItem) {
  // The action is recognised by its text, so the menu item and this test must use the same
  // kResetItem.
  if (chosenItem != nullptr && chosenItem->text() == QString::fromUtf8(kResetItem)) ResetTable();
  return true;
}

// Puts the defaults into the session first and then copies them into the existing items, without
// rebuilding the list as FillTagList does. The second loop bound keeps topLevelItem from returning
// nullptr when the list holds fewer rows.
void Automator::ResetTable() {
  Module1Module& module1 = session_.Module1;
  SetDefaultAutomatorTags(module1);
  TableEdited();
  filling_ = true;
  for (int r = 0; r < kRows && r < tagList_->topLevelItemCount(); ++r) {
    QTreeWidgetItem* item = tagList_->topLevelItem(r);
    for (int c = 0; c < 3; ++c)
      item->setText(c, QString::fromStdString(module1.strAutomator[static_cast<size_t>(r)][static_cast<size_t>(c)]));
  }
  filling_ = false;
}

void Automator::ShowContextMenu(const QPoint& pos) {
  QMenu menu(this);
  TagList_ConstructContextualMenu(menu, pos);
  if (menu.isEmpty()) return;
  // `pos` is relative to the viewport, below the header, so the viewport and not the list must map
  // it to the screen.
  if (QAction* chosen = PopupMenu(menu, tagList_->viewport()->mapToGlobal(pos)))
    TagList_ContextualMenuAction(chosen);
}

// Accepts a folder that exists and holds at least one item. A refused choice does not bring back
// the earlier folder: the session and the field are both emptied, so the field keeps showing what
// a run would take.
void Automator::B_TemplateFolderBrowse_Action() {
  const QString chosen = ChooseFolder(this);
  // A cancelled dialog changes nothing.
  if (chosen.isEmpty()) return;
  Module1Module& module1 = session_.Module1;
  auto* field = controls_->Get<QLineEdit>(QStringLiteral("T_TemplateDir"));
  const fs::path folder = fs::path(chosen.toStdString());
  std::error_code ec;
  // The error_code overload reports an unreadable path as "not a directory" instead of throwing
  // out of a slot.
  if (!fs::is_directory(folder, ec)) {
    module1.TemplateDir.clear();
    field->clear();
    TableEdited();
    dialogs_->ShowMessage(this, QStringLiteral("Error: Not a directory"));
    return;
  }
  module1.TemplateDir = folder;
  module1.TemplateDirItemCount = static_cast<int64_t>(FolderItemNames(folder).size());
  // Marked before the test for an empty folder because both outcomes change the definition: a new
  // folder or a cleared one.
  TableEdited();
  if (module1.TemplateDirItemCount == 0) {
    module1.TemplateDir.clear();
    field->clear();
    dialogs_->ShowMessage(this, QStringLiteral("Error: The directory is empty"));
    return;
  }
  field->setText(Native(folder));
}

void Automator::B_TargetFolderBrowse_Action() {
  const QString chosen = ChooseFolder(this);
  if (chosen.isEmpty()) return;
  Module1Module& module1 = session_.Module1;
  auto* field = controls_->Get<QLineEdit>(QStringLiteral("T_TargetDir"));
  const fs::path folder = fs::path(chosen.toStdString());
  TableEdited();
  // The target must differ from the template folder, or a run would write its clones among its own
  // templates. With no template chosen yet there is nothing to compare, and the target is
  // accepted.
  if (!module1.TemplateDir.empty() && Native(folder) == Native(module1.TemplateDir)) {
    module1.TargetDir.clear();
    field->clear();
    dialogs_->ShowMessage(this, QString::fromUtf8(kAutomatorSameFolderText));
    return;
  }
  module1.TargetDir = folder;
  field->setText(Native(folder));
}

void Automator::B_LoadDefinition_Action() {
  const QString chosen =
      dialogs_->GetOpenFileName(this, QStringLiteral("Automator Definition List"), QStringLiteral("adf;txt"));
  if (chosen.isEmpty()) return;
  const fs::path file(chosen.toStdString());
  // Without a link the file is read directly into the session, and this window must then refresh
  // itself below.
  const FileResult result =
      links_.LoadDefinition ? links_.LoadDefinition(file) : FileDefinitionLoad(session_, file);
  if (result == FileResult::kInvalidFormat) {
    dialogs_->ShowMessage(this, QString::fromStdString(FileAccessErrorText(result)));
    return;
  }
  if (result != FileResult::kOk) return;
  // The main window's load tells every window that shows the definition, this one among them.
  if (!links_.LoadDefinition) FollowReplaced(kReplacedAutomator);
}

void Automator::B_SaveDefinition_Action() {
  const QString chosen = dialogs_->GetSaveFileName(this, QStringLiteral("Automator Definition List"),
                                                   QStringLiteral("adf;txt"), QStringLiteral("Automator.adf"));
  if (chosen.isEmpty()) return;
  const FileResult result = FileDefinitionSave(session_, fs::path(chosen.toStdString()));
  // For a save, kInvalidFormat is answered with the too-large text and the chosen path; the load
  // answers the same code with FileAccessErrorText.
  if (result == FileResult::kInvalidFormat) {
    dialogs_->ShowMessage(this, QString::fromUtf8(kSupportFileTooLargeText) + QStringLiteral("\n") + chosen);
  } else if (result != FileResult::kOk) {
    dialogs_->ShowMessage(this, QString::fromUtf8(kWriteFailureText));
  }
}

void Automator::B_Exit_Action() {
  // Goes through closeEvent like the title bar button, so a running job is stopped here too.
  close();
}

void Automator::CB_EnableAutomatorReplace_Action() {
  Window1State& w = session_.Window1;
  w.flgAutomatorReplace = controls_->Get<QCheckBox>(QStringLiteral("CB_EnableAutomatorReplace"))->isChecked() ? 1 : 0;
  TableEdited();
}

void Automator::CB_GenerateXML_Action() {
  Window1State& w = session_.Window1;
  w.flgAutomatorXML = controls_->Get<QCheckBox>(QStringLiteral("CB_GenerateXML"))->isChecked() ? 1 : 0;
  TableEdited();
}

bool Automator::IsRunning() const {
  return pump_->GetTask().IsRunning();
}

void Automator::B_Generate_Action() {
  // A press during a run is ignored, because the lines below would replace job_ and prepare the
  // task again while the worker uses them.
  if (IsRunning()) return;
  const bool xml = controls_->Get<QCheckBox>(QStringLiteral("CB_GenerateXML"))->isChecked();
  job_ = MakeAutomatorJob(session_, xml, std::string(),
                          fs::path(QCoreApplication::applicationDirPath().toStdString()));
  // The task must be prepared with the new job before Run starts it; job_ keeps the window's share
  // of that job.
  PrepareAutomatorTask(pump_->GetTask(), job_);
  pump_->Run();
}

// One update may carry several entries, handled in key order. Values that are not strings and
// unknown keys are skipped.
void Automator::RunUpdate(const std::map<std::string, std::any>& args) {
  for (const auto& [key, value] : args) {
    const std::string* text = std::any_cast<std::string>(&value);
    if (text == nullptr) continue;
    const QString shown = QString::fromStdString(*text);
    if (key == kAutomatorStatusKey) {
      controls_->Get<QLabel>(QStringLiteral("L_Status"))->setText(shown);
    } else if (key == kAutomatorRecentKey) {
      // The link is optional, and calling an empty std::function would throw.
      if (links_.AddRecentFile) links_.AddRecentFile(fs::path(*text));
    } else if (key == kAutomatorFailureKey) {
      dialogs_->ShowMessage(this, shown);
    } else if (key == kAutomatorLeftOutKey) {
      dialogs_->ShowMessage(this, QStringLiteral("Left out of Automator.xmp (a double quote in the path):\n") + shown);
    }
  }
}

void Automator::WaitForRun() {
  // Join comes first: once the task has ended it posts nothing more, so Drain then delivers the
  // complete rest.
  pump_->GetTask().Join();
  pump_->Drain();
}

// Kill asks the run to stop and Join blocks until it has, so no worker is left when the deferred
// delete takes the window.
void Automator::closeEvent(QCloseEvent* event) {
  pump_->Kill();
  pump_->GetTask().Join();
  closed_ = true;
  event->accept();
}

Automator* AutomatorOf(QWidget* owner) {
  if (owner == nullptr) return nullptr;
  // Looks at direct children and skips a window that has closed but is not yet deleted, so a new
  // one is created instead of showing one about to vanish. A null owner finds nothing, so windows
  // without an owner are not shared.
  for (Automator* window : owner->findChildren<Automator*>(QString(), Qt::FindDirectChildrenOnly))
    if (!window->IsClosed()) return window;
  return nullptr;
}

Automator* ShowAutomator(Session& session, UserDialogs* dialogs, QWidget* owner, AutomatorLinks links) {
  // When a window is already open, the session, dialogs and links passed in are ignored and it
  // keeps those it was created with.
  Automator* window = AutomatorOf(owner);
  if (window == nullptr) window = new Automator(session, dialogs, owner, std::move(links));
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace corvalis
