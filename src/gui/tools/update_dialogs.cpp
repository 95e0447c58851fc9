/*
 * Implements the update check's message and save prompts with modal Qt dialogs built on the stack.
 * Each function returns only after the user has answered.
 */
#include "gui/tools/update_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

#include "gui/shared/open_questions.h"

namespace corvalis {

void QtUpdateDialogs::ShowMessage(QWidget* parent, const QString& text) {
  // Lives until the function returns, so it covers the whole modal loop of exec.
  const OpenQuestion open;
  QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
  // Shows the text literally; markup in it is not interpreted.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString QtUpdateDialogs::ChooseArchiveFile(QWidget* parent, const ArchiveSaveRequest& request) {
  const OpenQuestion open;
  QFileDialog dialog(parent, request.title, QDir(request.folder).filePath(request.proposedName),
                     request.typeName + QStringLiteral(" (*.") + request.extension + QStringLiteral(")"));
  // The widget-based dialog on every platform, so that the prompt has a place.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // With the extension "zip", a typed name "release" comes back as "release.zip".
  dialog.setDefaultSuffix(request.extension);
  // If the dialog's layout is not a grid, the prompt is left out and the dialog still works.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    auto* prompt = new QLabel(request.prompt, &dialog);
    prompt->setTextFormat(Qt::PlainText);
    // rowCount is one past the last row, so the prompt gets a new row across all columns.
    grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace corvalis
