// What the device library files and commands ask of the device library
// editor: messages, the question before an export that would lose devices,
// and the folder dialog of the export. The editor answers with its message
// boxes and dialogs; tests fill it with a recorder.
#pragma once

#include <filesystem>
#include <string>

namespace corvalis {

class DeviceLibraryPrompts {
 public:
  virtual ~DeviceLibraryPrompts() = default;

  // Shows a message box with `text`.
  virtual void ShowMessage(const std::string& text) = 0;
  // Asks `question` with the choices to go on (true) or cancel (false).
  virtual bool AskToGoOn(const std::string& question) = 0;
  // The folder-selection dialog of the export ("Save Device XML files",
  // "Select a location for the device XML files", starting in the user's
  // documents folder, file type "xml"); the empty path when cancelled.
  virtual std::filesystem::path ChooseExportFolder() = 0;
};

}  // namespace corvalis
