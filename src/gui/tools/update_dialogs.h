// The reports and the save dialog of the update check, behind one small interface so that tests can
// answer them without a modal box.
#pragma once

#include <QString>

class QWidget;

namespace corvalis {

// What the save dialog of a new release archive shows.
struct ArchiveSaveRequest {
  QString title;         // "Save new software release"
  QString prompt;        // "Select a location for the new software archive"
  QString folder;        // the user's Documents folder
  QString proposedName;  // the archive's file name
  QString typeName;      // "ZIP Archive"
  QString extension;     // "zip"
};

class UpdateDialogs {
 public:
  virtual ~UpdateDialogs() = default;

  // A report with one OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // The modal save dialog; the chosen path, or an empty text when cancelled.
  virtual QString ChooseArchiveFile(QWidget* parent, const ArchiveSaveRequest& request) = 0;
};

// Modal message boxes and a save dialog that shows the prompt above its buttons.
class QtUpdateDialogs final : public UpdateDialogs {
 public:
  void ShowMessage(QWidget* parent, const QString& text) override;
  QString ChooseArchiveFile(QWidget* parent, const ArchiveSaveRequest& request) override;
};

}  // namespace corvalis
