// The messages, questions and file dialogs of the device library editor, behind one interface so
// that tests answer them without a modal window.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>

#include "core/libraries/device_editor_state.h"

namespace corvalis {

class DeviceEditorDialogs : public DeviceEditorPrompts {
 public:
  // Import Device: an open dialog offering the type "Device Descriptor" (".xml"), without a title
  // or start folder of its own. An empty text when cancelled.
  virtual QString ChooseDeviceFile() = 0;
  // "Load Icon": an open dialog with `title`, `prompt`, the type `typeName` with `extensions`
  // (".png;.gif;..."), starting in `folder`. An empty text when cancelled.
  virtual QString ChooseIconFile(const QString& title, const QString& prompt, const QString& typeName,
                                 const QString& extensions, const QString& folder) = 0;
};

// Modal message boxes and the platform's file dialogs, over the window `parent`.
class QtDeviceEditorDialogs final : public DeviceEditorDialogs {
 public:
  // The device-file dialog starts in the work folder's "libs" under `home` (the user's home folder
  // when none is given), then where the last device file was chosen.
  explicit QtDeviceEditorDialogs(QWidget* parent, std::filesystem::path home = {});

  void ShowMessage(const std::string& text) override;
  bool AskToGoOn(const std::string& question) override;
  std::filesystem::path ChooseExportFolder() override;
  DeviceSaveChoice AskSaveDevices(const std::string& question) override;
  QString ChooseDeviceFile() override;
  QString ChooseIconFile(const QString& title, const QString& prompt, const QString& typeName,
                         const QString& extensions, const QString& folder) override;

 private:
  QPointer<QWidget> parent_;
  std::filesystem::path home_;
};

// The user's documents folder.
QString DocumentsFolder();

}  // namespace corvalis
