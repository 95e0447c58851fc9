// The device library editor's commands on the library as a whole: New
// Device List, Import Device, Export Devices and the drop of a file on the
// device list. The editor shows its dialogs, calls these and refreshes its
// lists; everything else happens here. No message is shown while
// Window1.flgRemoteCommandRunning is set; results and effects stay the same.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/libraries/device_prompts.h"

namespace corvalis {

struct DateTime;
struct Module1Module;
struct Session;

inline constexpr const char* kInvalidFileFormatText = "Invalid File Format";
inline constexpr const char* kFileNotFoundText = "File not found";
inline constexpr const char* kExportFailedText =
    "The file is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
    "application.";
// The export's folder dialog.
inline constexpr const char* kExportFolderTitle = "Save Device XML files";
inline constexpr const char* kExportFolderPrompt = "Select a location for the device XML files";
// The file type of the import dialog (extension "xml").
inline constexpr const char* kDeviceFileTypeName = "Device Descriptor";

// New Device List: removes every device from the library, the last first.
// Asks nothing and touches no file.
void NewLibrary(Module1Module& module1);

// The message of a reader result after an import: "Invalid File Format" for
// kInvalidFormat, "File not found" for kFileNotFound, empty for any other
// (the reader reports its own read failures).
std::string ImportResultText(FileResult result);

// Import Device with the file chosen in the open-file dialog: reads it into
// s.Module1.Devices and shows the message of the result. Returns the
// reader's result; on kOk the editor refreshes its lists.
FileResult ImportDevice(Session& s, const std::filesystem::path& file, DeviceLibraryPrompts& prompts);

// Whether a dropped file is imported: its name holds ".xml" in any letter
// case.
bool IsDeviceFileName(const std::filesystem::path& file);

// Drop of files on the device list: only the first file counts; when its
// name holds ".xml" it is imported as by ImportDevice. Returns the import's
// result, or nothing when no import was started.
std::optional<FileResult> DropOnDeviceList(Session& s, const std::vector<std::filesystem::path>& files,
                                           DeviceLibraryPrompts& prompts);

// The work folder's "libs" folder when "Qor", "DododOzer" and "libs" all
// exist below `home` (tested in this order); otherwise the empty path.
std::filesystem::path DeviceLibsFolder(const std::filesystem::path& home);

// Devices of the library that go to one file name (equal bytes 1 to 4):
// the file name and the devices' names in library order.
struct DeviceFileCollision {
  std::string fileName;
  std::vector<std::string> deviceNames;
};
std::vector<DeviceFileCollision> DeviceFileCollisions(const Module1Module& module1);

// The question that names the devices of `collisions` before an export.
std::string CollisionQuestion(const std::vector<DeviceFileCollision>& collisions);

// What an export did.
struct DeviceExportResult {
  // The menu handler's result: false after the export's own failure message.
  bool handled = true;
  // The folder written to; empty when there was none (folder dialog
  // cancelled, or the chosen folder does not exist) or the user cancelled
  // at the collision question.
  std::filesystem::path folder;
  // The writer's result (kOk when nothing was written).
  FileResult code = FileResult::kOk;
};

// Export Devices: writes every device into the work folder's "libs" below
// `home` or, without it, into the folder that the folder dialog gives, all
// files dated `today`. When devices would share a file, first asks whether
// to go on (not while a remote command runs: the export then goes on);
// Cancel writes nothing. When the first file cannot be created shows
// kExportFailedText and returns handled false; later failures, and the
// devices it leaves out because a device file cannot hold them (code
// kInvalidFormat), the writer reports itself.
DeviceExportResult ExportDevices(Session& s, const std::filesystem::path& home, const DateTime& today,
                                 DeviceLibraryPrompts& prompts);

}  // namespace corvalis
