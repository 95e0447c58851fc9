// The support-files window ("Support files"): the user message file, the I2C script, the user DLL
// and the user register file of the main window, and whether they are restored at the next start.
// Every change goes into the main window's state at once; closing the window reloads the message
// files.
#pragma once

#include <QWidget>
#include <array>
#include <filesystem>

class QCheckBox;
class QLineEdit;

namespace corvalis {

class ControlTable;
class UserDialogs;
struct MessageTables;

class SupportFiles : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 202;
  static constexpr int kRows = 4;

  // One row: its field, its Browse button and the file type of its dialog.
  struct Row {
    const char* field;
    const char* button;
    const char* typeName;
    const char* extension;
  };
  static const std::array<Row, kRows>& Rows();

  // Shows and edits the support files of `tables` (which must outlive the window); `dialogs`
  // answers the Browse dialogs (not owned).
  SupportFiles(MessageTables& tables, UserDialogs* dialogs, QWidget* parent = nullptr);

  ControlTable& Controls() { return *controls_; }
  QLineEdit* Field(int row) const;
  QCheckBox* ReloadBox() const;

  // Shows the four files and the reload flag of the state.
  void RefreshControls();
  void CB_Reload_Action();
  void B_Close_Action();
  // The text-change operation of a row's field: rebuilds the row's file from the text.
  void FieldTextChange(int row);
  // The Browse operation of a row.
  void Browse(int row);

  // Closed and waiting to be deleted: no longer the shared window.
  bool IsClosed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::filesystem::path& FileOf(int row);
  void ShowExistence(int row, const std::filesystem::path& file);

  MessageTables& tables_;
  UserDialogs* dialogs_;
  ControlTable* controls_ = nullptr;
  bool closed_ = false;
};

// The open support-files window, or nullptr.
SupportFiles* SupportFilesWindow();
// File > "Support Files": the open window shown again, or a new one made, refreshed and shown.
SupportFiles* ShowSupportFiles(MessageTables& tables, UserDialogs* dialogs);
// Closes an open window (its close reloads the message files).
void CloseSupportFiles();

}  // namespace corvalis
