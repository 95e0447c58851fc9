/*
 * Carries out the library-wide commands of the device editor: emptying the list, importing by
 * dialog or drop, and exporting to a folder. Import and export delegate the file work to
 * LoadDeviceXML and SaveDeviceXML and turn the result codes into messages. The remote-command flag
 * of the session is read at the start of each and silences every prompt except the folder choice.
 */
#include "core/libraries/device_library_commands.h"

#include <map>
#include <system_error>

#include "core/files/work_folder.h"
#include "core/libraries/device_file.h"
#include "core/model/device.h"
#include "core/model/session.h"
#include "core/model/text.h"

namespace corvalis {

namespace fs = std::filesystem;

void NewLibrary(Module1Module& module1) {
  std::vector<std::shared_ptr<Device>>& devices = module1.Devices;
  while (!devices.empty()) devices.pop_back();
}

std::string ImportResultText(FileResult result) {
  switch (result) {
    case FileResult::kInvalidFormat:
      return kInvalidFileFormatText;
    case FileResult::kFileNotFound:
      return kFileNotFoundText;
    default:
      // The empty text is the sign for ImportDevice to show nothing.
      return {};
  }
}

FileResult ImportDevice(Session& s, const fs::path& file, DeviceLibraryPrompts& prompts) {
  Module1Module& module1 = s.Module1;
  const bool quiet = s.Window1.flgRemoteCommandRunning != 0;
  const FileResult code = LoadDeviceXML(module1, file, quiet, prompts);
  const std::string text = ImportResultText(code);
  if (!text.empty() && !quiet) prompts.ShowMessage(text);
  return code;
}

bool IsDeviceFileName(const fs::path& file) {
  // Tests the last path component alone, so ".xml" in a folder name does not count. It may stand
  // anywhere in the name: "a.xml.bak" passes too.
  return InStrNoCase(file.filename().string(), ".xml") != 0;
}

std::optional<FileResult> DropOnDeviceList(Session& s, const std::vector<fs::path>& files,
                                           DeviceLibraryPrompts& prompts) {
  if (files.empty() || !IsDeviceFileName(files.front())) return std::nullopt;
  return ImportDevice(s, files.front(), prompts);
}

fs::path DeviceLibsFolder(const fs::path& home) {
  std::error_code ec;
  const fs::path work = WorkFolder(home);
  for (const fs::path& folder : {work.parent_path(), work, work / "libs"}) {
    // With the error_code overload a folder that cannot be examined counts as missing instead of
    // throwing.
    if (!fs::exists(folder, ec)) return {};
  }
  return work / "libs";
}

std::vector<DeviceFileCollision> DeviceFileCollisions(const Module1Module& module1) {
  std::map<std::string, std::vector<std::string>> byFile;
  // The map sorts by file name, so this list keeps the order in which the files first appear in
  // the library.
  std::vector<std::string> order;
  for (const auto& device : module1.Devices) {
    if (!device) continue;
    const std::string name = DeviceFileName(*device);
    auto& names = byFile[name];
    // Each visit adds a name below, so an empty list means that this file name is new.
    if (names.empty()) order.push_back(name);
    names.push_back(device->Name);
  }
  std::vector<DeviceFileCollision> collisions;
  for (const std::string& name : order) {
    // For devices A, B and C where A and C share a file, this gives one collision that lists A and
    // C.
    if (byFile[name].size() > 1) collisions.push_back({name, byFile[name]});
  }
  return collisions;
}

std::string CollisionQuestion(const std::vector<DeviceFileCollision>& collisions) {
  std::string text =
      "These devices have the same manufacturer and part ID and go to the same file; only the last "
      "device of each file will be kept:\n";
  for (const DeviceFileCollision& collision : collisions) {
    text += "\n" + collision.fileName + ":";
    for (size_t i = 0; i < collision.deviceNames.size(); ++i) {
      text += (i == 0 ? " \"" : ", \"") + collision.deviceNames[i] + "\"";
    }
  }
  text += "\n\nExport the devices anyway?";
  return text;
}

DeviceExportResult ExportDevices(Session& s, const fs::path& home, const DateTime& today,
                                 DeviceLibraryPrompts& prompts) {
  const Module1Module& module1 = s.Module1;
  const bool quiet = s.Window1.flgRemoteCommandRunning != 0;
  DeviceExportResult result;
  fs::path target = DeviceLibsFolder(home);
  if (target.empty()) target = prompts.ChooseExportFolder();
  std::error_code ec;
  // The untouched result stands for "nothing done": handled true, empty folder, kOk.
  if (target.empty() || !fs::exists(target, ec)) return result;

  const std::vector<DeviceFileCollision> collisions = DeviceFileCollisions(module1);
  // The order of the tests matters: a remote command stops at `quiet`, is never asked and goes on
  // to export.
  if (!collisions.empty() && !quiet && !prompts.AskToGoOn(CollisionQuestion(collisions))) return result;

  result.folder = target;
  result.code = SaveDeviceXML(module1, target, today, quiet, prompts);
  if (result.code == FileResult::kNotCreated) {
    if (!quiet) prompts.ShowMessage(kExportFailedText);
    // Other failure codes leave `handled` true, as SaveDeviceXML has already reported them.
    result.handled = false;
  }
  return result;
}

}  // namespace corvalis
