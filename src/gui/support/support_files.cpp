/*
 * Binds four text fields and a check box to paths and a flag that live in the `MessageTables`
 * passed in, so the window keeps no copy to save. A row index from 0 to 3 ties a field, its Browse
 * button and its path together. Typing, browsing and refreshing all meet in FieldTextChange, since
 * setText raises textChanged whenever the text differs; it rebuilds the path and has ShowExistence
 * colour it. The constructor ends by reading the state into the controls, and closeEvent hands the
 * state to LoadSupportFiles. The free functions find the open window among the application's
 * top-level widgets.
 */
#include "gui/support/support_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <system_error>

#include "core/files/message_files.h"
#include "core/model/window1_state.h"
#include "gui/shared/user_dialogs.h"
#include "gui/layout/control_table.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kTopLeft = lock::kLeft | lock::kTop;

// The window's controls in focus order; every control keeps its place at the top left.
const ControlRecord kControls[] = {
    {"Label1", ControlKind::Label, "", -1, 17, 13, 116, 24, kTopLeft, "User messages", {}},
    {"T_UserMsg", ControlKind::TextField, "", -1, 139, 13, 560, 24, kTopLeft, "", {}},
    {"B_BrowseMsg", ControlKind::BevelButton, "", -1, 700, 13, 80, 24, kTopLeft, "Browse", {}},
    {"B_BrowseI2C", ControlKind::BevelButton, "", -1, 700, 49, 80, 24, kTopLeft, "Browse", {}},
    {"T_I2CScript", ControlKind::TextField, "", -1, 139, 49, 560, 24, kTopLeft, "", {}},
    {"Label2", ControlKind::Label, "", -1, 17, 49, 116, 24, kTopLeft, "I2C Script file", {}},
    {"B_BrowseDLL", ControlKind::BevelButton, "", -1, 700, 85, 80, 24, kTopLeft, "Browse", {}},
    {"T_UserDLL", ControlKind::TextField, "", -1, 139, 85, 560, 24, kTopLeft, "", {}},
    {"Label3", ControlKind::Label, "", -1, 17, 85, 116, 24, kTopLeft, "User DLL file", {}},
    {"B_BrowseReg", ControlKind::BevelButton, "", -1, 700, 121, 80, 24, kTopLeft, "Browse", {}},
    {"T_UserReg", ControlKind::TextField, "", -1, 139, 121, 560, 24, kTopLeft, "", {}},
    {"Label4", ControlKind::Label, "", -1, 17, 121, 116, 24, kTopLeft, "User Register file", {}},
    {"B_Close", ControlKind::BevelButton, "", -1, 700, 158, 80, 24, kTopLeft, "Close", {}},
    {"CB_Reload", ControlKind::CheckBox, "", -1, 17, 158, 268, 24, kTopLeft, "Reload files at Launch", {}},
};

const QColor kExistingFile(0x00, 0x00, 0x00);
const QColor kMissingFile(0xFF, 0x00, 0x00);

// On Windows `a/b.csv` is shown as `a\b.csv`. FieldTextChange rebuilds the path from the shown
// text, so the state takes on this form too.
QString NativeText(const fs::path& file) {
  return QDir::toNativeSeparators(QString::fromStdString(file.string()));
}

// The error_code overloads return false on failure instead of throwing, so a path that cannot be
// examined counts as missing. So does a directory.
bool FileExists(const fs::path& file) {
  std::error_code ec;
  return fs::exists(file, ec) && !fs::is_directory(file, ec);
}

}  // namespace

// The order here must match the switch in FileOf: row 1 is T_I2CScript here and fileI2CScript
// there. Reordering only one of them would make a field edit another row's path.
const std::array<SupportFiles::Row, SupportFiles::kRows>& SupportFiles::Rows() {
  static const std::array<Row, kRows> rows = {{
      {"T_UserMsg", "B_BrowseMsg", "User Message", "txt"},
      {"T_I2CScript", "B_BrowseI2C", "I2C Script", "csv"},
      {"T_UserDLL", "B_BrowseDLL", "User Control DLL", "dll"},
      {"T_UserReg", "B_BrowseReg", "User Register Definition", "csv"},
  }};
  return rows;
}

SupportFiles::SupportFiles(MessageTables& tables, UserDialogs* dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      tables_(tables),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("SupportFiles"));
  // Closing destroys the window, so it has to be created with new, as ShowSupportFiles does.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Support files"));
  QFont windowFont = font();
  windowFont.setPixelSize(11);
  setFont(windowFont);
  setMinimumSize(64, 64);
  resize(kWidth, kHeight);

  controls_ = new ControlTable(this, QSize(kWidth, kHeight));
  controls_->CreateAll(kControls);
  for (int row = 0; row < kRows; ++row) {
    QLineEdit* field = Field(row);
    QPalette palette = field->palette();
    // A fixed white base keeps both the black and the red text readable under a dark application
    // palette.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    // Connected before RefreshControls fills the fields, so the first fill already passes through
    // FieldTextChange.
    connect(field, &QLineEdit::textChanged, this, [this, row] { FieldTextChange(row); });
    auto* browse = controls_->Get<QPushButton>(QString::fromUtf8(Rows()[static_cast<size_t>(row)].button));
    browse->setFocusPolicy(Qt::StrongFocus);
    connect(browse, &QPushButton::clicked, this, [this, row] { Browse(row); });
  }
  auto* closeButton = controls_->Get<QPushButton>(QStringLiteral("B_Close"));
  closeButton->setFocusPolicy(Qt::StrongFocus);
  connect(closeButton, &QPushButton::clicked, this, &SupportFiles::B_Close_Action);
  // Must come before the connect below: otherwise this tick would store 1 in flgFileReload before
  // RefreshControls has read it.
  ReloadBox()->setChecked(true);  // as laid out; the opening shows the state's flag
  connect(ReloadBox(), &QCheckBox::toggled, this, &SupportFiles::CB_Reload_Action);

  // Opening.
  RefreshControls();
}

QLineEdit* SupportFiles::Field(int row) const {
  if (row < 0 || row >= kRows) return nullptr;
  return controls_->Get<QLineEdit>(QString::fromUtf8(Rows()[static_cast<size_t>(row)].field));
}

QCheckBox* SupportFiles::ReloadBox() const {
  return controls_->Get<QCheckBox>(QStringLiteral("CB_Reload"));
}

// Does no range check: any row outside 0 to 2 yields the register file, so callers check the row
// first.
fs::path& SupportFiles::FileOf(int row) {
  switch (row) {
    case 0:
      return tables_.fileUserMsg;
    case 1:
      return tables_.fileI2CScript;
    case 2:
      return tables_.fileUserDLL;
    default:
      return tables_.fileUserRegister;
  }
}

// Needs a row from 0 to 3, because Field returns nullptr for others.
void SupportFiles::ShowExistence(int row, const fs::path& file) {
  QLineEdit* field = Field(row);
  QPalette palette = field->palette();
  palette.setColor(QPalette::Text, FileExists(file) ? kExistingFile : kMissingFile);
  field->setPalette(palette);
}

void SupportFiles::RefreshControls() {
  for (int row = 0; row < kRows; ++row) {
    // A copy, because setText below can re-enter FieldTextChange, which assigns to the very path
    // FileOf refers to.
    const fs::path file = FileOf(row);
    if (file.empty()) {
      Field(row)->setText(QString());  // the colour stays as it was
      continue;
    }
    Field(row)->setText(NativeText(file));
    // Not redundant with FieldTextChange: when the text is unchanged no signal comes, yet the file
    // may have appeared or vanished since.
    ShowExistence(row, file);
  }
  // Only 1 ticks the box. A flag of 2 would show as unticked, and the call below would then store
  // it as 0.
  ReloadBox()->setChecked(tables_.flgFileReload == 1);
  // The box may already show the flag: its handler then did not run.
  CB_Reload_Action();
}

void SupportFiles::CB_Reload_Action() {
  tables_.flgFileReload = ReloadBox()->isChecked() ? 1 : 0;
}

void SupportFiles::B_Close_Action() {
  close();
}

void SupportFiles::FieldTextChange(int row) {
  if (row < 0 || row >= kRows) return;
  const QString text = Field(row)->text();
  fs::path& file = FileOf(row);
  // Only the empty text names no file; a text is taken as typed, blanks included.
  if (text.isEmpty()) {
    // Leaves before ShowExistence, so the next text typed is the first to be coloured again.
    file.clear();
    return;
  }
  file = fs::path(text.toStdString());
  // Runs on every edit, so the disk is queried per keystroke and a half-typed path shows red until
  // it names a file.
  ShowExistence(row, file);
}

void SupportFiles::Browse(int row) {
  if (row < 0 || row >= kRows) return;
  const Row& what = Rows()[static_cast<size_t>(row)];
  const QString chosen =
      dialogs_->GetOpenFileName(this, QString::fromUtf8(what.typeName), QString::fromUtf8(what.extension));
  if (chosen.isEmpty()) return;  // cancelled: the field stays as it was
  fs::path& file = FileOf(row);
  file = fs::path(chosen.toStdString());
  // Kept apart from `file`, which FieldTextChange reassigns while setText is running.
  const fs::path kept = file;
  Field(row)->setText(NativeText(kept));
  // Choosing the path already shown raises no textChanged, so the colour is brought up to date
  // here.
  ShowExistence(row, FileOf(row));
}

void SupportFiles::closeEvent(QCloseEvent* event) {
  // The message tables follow the files named here once the window closes.
  if (!closed_) LoadSupportFiles(tables_);
  // A further close event before the deletion then skips the reload, and SupportFilesWindow stops
  // returning this window.
  closed_ = true;
  event->accept();
}

SupportFiles* SupportFilesWindow() {
  // A closed window can still be listed here until its deferred deletion runs, hence the IsClosed
  // test.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<SupportFiles*>(widget); window != nullptr && !window->IsClosed())
      return window;
  }
  return nullptr;
}

SupportFiles* ShowSupportFiles(MessageTables& tables, UserDialogs* dialogs) {
  SupportFiles* window = SupportFilesWindow();
  // The arguments matter only here: a window already open keeps the tables and dialogs it was
  // built with, and is not refreshed.
  if (window == nullptr) window = new SupportFiles(tables, dialogs);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void CloseSupportFiles() {
  if (SupportFiles* window = SupportFilesWindow()) window->close();
}

}  // namespace corvalis
