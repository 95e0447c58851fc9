/*
 * Puts the device editor's messages, questions and file choices to the user through modal Qt
 * dialogs. Each method that asks something blocks until the user has answered and turns a
 * cancelled dialog into an empty path, an empty text, false or Cancel, so callers need no other
 * sign of cancelling. The OpenQuestion object in each modal method lives until the dialog has
 * returned. Only the device-file dialog reads and updates the shared memory of folders used
 * before.
 */
#include "gui/libraries/device_editor_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

#include "core/libraries/device_library_commands.h"
#include "gui/shared/dialog_folders.h"
#include "gui/shared/open_questions.h"

namespace corvalis {

namespace {

// "image (*.png *.gif)" from a type name and ".png;.gif".
QString FileFilter(const QString& typeName, const QString& extensions) {
  QStringList patterns;
  // Empty entries are dropped, blanks trimmed and one leading dot removed, so ".png; gif;" gives
  // "*.png *.gif".
  for (QString extension : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    extension = extension.trimmed();
    if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
    patterns << QStringLiteral("*.") + extension;
  }
  return typeName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

}  // namespace

// parent_ is a QPointer, so it turns null when the window is destroyed, and a later dialog opens
// without a parent.
QtDeviceEditorDialogs::QtDeviceEditorDialogs(QWidget* parent, std::filesystem::path home)
    : parent_(parent),
      home_(home.empty() ? std::filesystem::path(QDir::homePath().toStdString()) : std::move(home)) {}

QString DocumentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void QtDeviceEditorDialogs::ShowMessage(const std::string& text) {
  const OpenQuestion open;
  // The editor's reports are all failures: a file that cannot be read or written.
  QMessageBox::critical(parent_, QString(), QString::fromStdString(text));
}

bool QtDeviceEditorDialogs::AskToGoOn(const std::string& question) {
  const OpenQuestion open;
  // Cancel is the default button, so Enter without a choice, like Escape, answers false.
  return QMessageBox::question(parent_, QString(), QString::fromStdString(question),
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

// The prompt "Select a location for the device XML files" has no place in the platform's folder
// dialog and goes unshown.
std::filesystem::path QtDeviceEditorDialogs::ChooseExportFolder() {
  const OpenQuestion open;
  QFileDialog dialog(parent_, QString::fromUtf8(kExportFolderTitle), DocumentsFolder(),
                     FileFilter(QString(), QStringLiteral("xml")));
  dialog.setFileMode(QFileDialog::Directory);
  // ShowDirsOnly takes effect only in Directory mode, hence both settings.
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

DeviceSaveChoice QtDeviceEditorDialogs::AskSaveDevices(const std::string& question) {
  const OpenQuestion open;
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kDeviceEditorTitle),
                  QString::fromStdString(question),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      return DeviceSaveChoice::Save;
    case QMessageBox::Discard:
      return DeviceSaveChoice::DontSave;
    // Also reached when the box is dismissed with Escape, which therefore counts as Cancel and not
    // as DontSave.
    default:
      return DeviceSaveChoice::Cancel;
  }
}

QString QtDeviceEditorDialogs::ChooseDeviceFile() {
  const OpenQuestion open;
  const QString typeName = QString::fromUtf8(kDeviceFileTypeName);
  const QString kind = DialogKind(typeName, QStringLiteral("xml"));
  const QString folder = ProgramDialogFolders().StartFolder(home_, kind, WorkSubfolderOf(typeName));
  const QString chosen =
      QFileDialog::getOpenFileName(parent_, QString(), folder, FileFilter(typeName, QStringLiteral("xml")));
  // Uses the same kind as StartFolder above, so that the next device-file dialog can start from
  // this choice. After a cancel, chosen is empty and is passed on as it is.
  ProgramDialogFolders().RememberFile(kind, chosen);
  return chosen;
}

// The platform dialogs have no prompt line of their own: the prompt goes unshown.
QString QtDeviceEditorDialogs::ChooseIconFile(const QString& title, const QString& /*prompt*/,
                                              const QString& typeName, const QString& extensions,
                                              const QString& folder) {
  const OpenQuestion open;
  // The start folder comes from the caller, and unlike in ChooseDeviceFile the choice is not
  // remembered here.
  QFileDialog dialog(parent_, title, folder, FileFilter(typeName, extensions));
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace corvalis
