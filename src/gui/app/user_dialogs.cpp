/*
 * Puts the program's questions to the user through modal Qt boxes and file choosers and turns the
 * answers into plain values. Each call blocks until the user answers. Both file choosers build
 * their type filter with FileFilter and return an empty string on cancel, which callers must test
 * before using the path.
 */
#include "gui/app/user_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace corvalis {

void QtUserDialogs::ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
  box.exec();
}

UserDialogs::SaveChoice QtUserDialogs::AskSaveChanges(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Critical, QString(), question,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveChoice::Save;
    case QMessageBox::Discard:
      return SaveChoice::DontSave;
    // Escape or the close box also ends here, so dismissing the question never discards edits.
    default:
      return SaveChoice::Cancel;
  }
}

namespace {

// "Event List (*.lst *.txt)" for the type "Event List" with the extensions "lst;txt".
QString FileFilter(const QString& typeName, const QString& extensions) {
  QStringList patterns;
  // Empty parts are skipped, so "lst;;txt" gives "*.lst *.txt" without a stray "*." pattern.
  for (const QString& extension : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    patterns << QStringLiteral("*.") + extension.trimmed();
  return typeName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

}  // namespace

// The base class answers no, so an implementation without this question declines it.
bool UserDialogs::AskYesNo(QWidget*, const QString&) {
  return false;
}

QString UserDialogs::GetOpenFileName(QWidget*, const QString&, const QString&) {
  return QString();
}

QString QtUserDialogs::GetSaveFileName(QWidget* parent, const QString& typeName, const QString& extensions,
                                       const QString& proposedName) {
  // The proposed name goes in as the starting path, which preselects it in the chooser.
  return QFileDialog::getSaveFileName(parent, QString(), proposedName, FileFilter(typeName, extensions));
}

bool QtUserDialogs::AskYesNo(QWidget* parent, const QString& question) {
  QMessageBox box(QMessageBox::Critical, QString(), question, QMessageBox::Yes | QMessageBox::No, parent);
  return box.exec() == QMessageBox::Yes;
}

QString QtUserDialogs::GetOpenFileName(QWidget* parent, const QString& typeName, const QString& extensions) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(), FileFilter(typeName, extensions));
}

}  // namespace corvalis
