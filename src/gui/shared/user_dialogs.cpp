/*
 * Puts questions and reports to the user in modal Qt boxes and file dialogs, and holds the base
 * class's answers for an answerer that shows none. Every box or dialog is shown while an
 * OpenQuestion lives on the stack, so the count falls again on each way out. Both file dialogs
 * take the same path: form the kind, look up the start folder, ask, remember the folder chosen.
 */
#include "gui/shared/user_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "gui/shared/dialog_folders.h"
#include "gui/shared/open_questions.h"

namespace corvalis {

QtUserDialogs::QtUserDialogs(std::filesystem::path home)
    : home_(home.empty() ? std::filesystem::path(QDir::homePath().toStdString()) : std::move(home)) {}

void QtUserDialogs::ShowMessage(QWidget* parent, const QString& text) {
  // Declared before the box and so destroyed after it: the question counts as open until the box
  // is gone.
  const OpenQuestion open;
  QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
  box.exec();
}

namespace {

// The stop icon is the platform's critical icon.
QMessageBox::Icon BoxIcon(UserDialogs::QuestionIcon icon) {
  return icon == UserDialogs::QuestionIcon::Stop ? QMessageBox::Critical : QMessageBox::Question;
}

}  // namespace

// Goes to AskSaveChanges, while QtUserDialogs forwards the opposite way. A class whose
// AskSaveChanges calls this function must override it too, or the two would call each other
// without end.
UserDialogs::SaveChoice UserDialogs::AskSaveChangesWith(QWidget* parent, const QString& question, QuestionIcon) {
  return AskSaveChanges(parent, question);
}

UserDialogs::SaveChoice QtUserDialogs::AskSaveChanges(QWidget* parent, const QString& question) {
  return AskSaveChangesWith(parent, question, QuestionIcon::Stop);
}

UserDialogs::SaveChoice QtUserDialogs::AskSaveChangesWith(QWidget* parent, const QString& question,
                                                          QuestionIcon icon) {
  const OpenQuestion open;
  QMessageBox box(BoxIcon(icon), QString(), question,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveChoice::Save;
    case QMessageBox::Discard:
      return SaveChoice::DontSave;
    // Cancel and Escape both arrive here, so dismissing the box never counts as leave to discard
    // the changes.
    default:
      return SaveChoice::Cancel;
  }
}

namespace {

// "Event List (*.lst *.txt)" for the type "Event List" with the extensions "lst;txt".
QString FileFilter(const QString& typeName, const QString& extensions) {
  QStringList patterns;
  // Empty parts are skipped: "lst;;txt" still gives "*.lst *.txt" and no bare "*.".
  for (const QString& extension : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    patterns << QStringLiteral("*.") + extension.trimmed();
  return typeName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

}  // namespace

bool UserDialogs::AskYesNo(QWidget*, const QString&) {
  return false;
}

QString UserDialogs::GetOpenFileName(QWidget*, const QString&, const QString&) {
  return QString();
}

QString QtUserDialogs::GetSaveFileName(QWidget* parent, const QString& typeName, const QString& extensions,
                                       const QString& proposedName) {
  const OpenQuestion open;
  const QString kind = DialogKind(typeName, extensions);
  const QString folder = ProgramDialogFolders().StartFolder(home_, kind, WorkSubfolderOf(typeName));
  // The proposed name is joined to the start folder, so the dialog opens there with the name
  // filled in.
  const QString chosen = QFileDialog::getSaveFileName(parent, QString(), QDir(folder).filePath(proposedName),
                                                      FileFilter(typeName, extensions));
  // A cancelled dialog gives an empty text, which leaves the remembered folder as it was.
  ProgramDialogFolders().RememberFile(kind, chosen);
  return chosen;
}

bool QtUserDialogs::AskYesNo(QWidget* parent, const QString& question) {
  const OpenQuestion open;
  QMessageBox box(QMessageBox::Critical, QString(), question, QMessageBox::Yes | QMessageBox::No, parent);
  return box.exec() == QMessageBox::Yes;
}

QString QtUserDialogs::GetOpenFileName(QWidget* parent, const QString& typeName, const QString& extensions) {
  const OpenQuestion open;
  const QString kind = DialogKind(typeName, extensions);
  const QString folder = ProgramDialogFolders().StartFolder(home_, kind, WorkSubfolderOf(typeName));
  const QString chosen = QFileDialog::getOpenFileName(parent, QString(), folder, FileFilter(typeName, extensions));
  ProgramDialogFolders().RememberFile(kind, chosen);
  return chosen;
}

}  // namespace corvalis
