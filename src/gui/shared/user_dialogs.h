// The questions and reports that the windows put to the user, behind one small interface so that
// tests can answer them without a modal box.
#pragma once

#include <QString>
#include <filesystem>

class QWidget;

namespace corvalis {

class UserDialogs {
 public:
  enum class SaveChoice { Save, DontSave, Cancel };
  // The icon of a question box: the stop icon of the main window's own questions, or the question
  // icon of the questions that the other windows ask.
  enum class QuestionIcon { Stop, Question };

  virtual ~UserDialogs() = default;

  // A report with one OK button.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  // Asks whether the edited event list is to be saved first (stop icon, no title).
  virtual SaveChoice AskSaveChanges(QWidget* parent, const QString& question) = 0;
  // The same question in a box with `icon`. An answerer that shows no box answers it as
  // AskSaveChanges.
  virtual SaveChoice AskSaveChangesWith(QWidget* parent, const QString& question, QuestionIcon icon);
  // A save dialog offering one file type (`typeName` with `extensions` such as "lst;txt") and
  // proposing `proposedName`. Returns the chosen path, or an empty text when cancelled.
  virtual QString GetSaveFileName(QWidget* parent, const QString& typeName, const QString& extensions,
                                  const QString& proposedName) = 0;
  // A question answered Yes or No (stop icon, no title); true for Yes. An answerer that puts no
  // such question answers No.
  virtual bool AskYesNo(QWidget* parent, const QString& question);
  // An open dialog for one existing file of one file type (`typeName` with `extensions` such as
  // "lst;txt"). Returns the chosen path, or an empty text when cancelled; an answerer that shows no
  // such dialog cancels.
  virtual QString GetOpenFileName(QWidget* parent, const QString& typeName, const QString& extensions);
};

// Modal message boxes and the platform's open and save dialogs. The dialogs start in the work
// folder under `home` (the user's home folder when none is given) and then where the last file of
// their type was chosen (ProgramDialogFolders).
class QtUserDialogs final : public UserDialogs {
 public:
  explicit QtUserDialogs(std::filesystem::path home = {});

  void ShowMessage(QWidget* parent, const QString& text) override;
  SaveChoice AskSaveChanges(QWidget* parent, const QString& question) override;
  SaveChoice AskSaveChangesWith(QWidget* parent, const QString& question, QuestionIcon icon) override;
  QString GetSaveFileName(QWidget* parent, const QString& typeName, const QString& extensions,
                          const QString& proposedName) override;
  bool AskYesNo(QWidget* parent, const QString& question) override;
  QString GetOpenFileName(QWidget* parent, const QString& typeName, const QString& extensions) override;

 private:
  std::filesystem::path home_;
};

}  // namespace corvalis
