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
    default:
      return SaveChoice::Cancel;
  }
}

QString QtUserDialogs::GetSaveFileName(QWidget* parent, const QString& typeName, const QString& extensions,
                                       const QString& proposedName) {
  QStringList patterns;
  for (const QString& extension : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    patterns << QStringLiteral("*.") + extension.trimmed();
  const QString filter =
      typeName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
  return QFileDialog::getSaveFileName(parent, QString(), proposedName, filter);
}

}  // namespace corvalis
