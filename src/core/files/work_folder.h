// The work folder "<home>/Qor/DododOzer" with its subfolders "tmp",
// "project" and "libs", the lookup by which the program finds its own files
// there, and the folder of the files handed over to the traffic-generator
// software. Every function takes the home folder as argument, so tests run
// in a temporary folder and never touch the user's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace corvalis {

// Files of the work folder and the subfolder in which the lookup finds them.
inline constexpr const char* kConfigFileName = "CVSW_Config.txt";         // "tmp"
inline constexpr const char* kAutomatorFileName = "CVSW_Automator.txt";   // "tmp"
inline constexpr const char* kRecentFilesFileName = "CV_OpenRecent.txt";  // "tmp"
inline constexpr const char* kQorMsgFileName = "qor.msg";                 // "project"
inline constexpr const char* kRegPrefFileName = "RegPref.txt";            // "libs"

// "<home>/Qor/DododOzer".
std::filesystem::path WorkFolder(const std::filesystem::path& home);

// Creates the work folder and its three subfolders where they are missing,
// each readable only by its owner, as an installer would at the first start.
// Folders that exist are left as they are. Returns 0, or a non-zero code
// when a folder cannot be created (or a file stands in its place).
int64_t EnsureWorkFolder(const std::filesystem::path& home);

// The file `name` in the subfolder `subfolder` ("tmp", "project" or "libs")
// of the work folder when "Qor", "DododOzer" and that subfolder all exist
// (tested from the outside in), otherwise the bare file name, a relative
// path that resolves against the process's working folder. Never fails,
// creates nothing and does not test the file itself.
std::filesystem::path WorkFolderFile(const std::filesystem::path& home, const std::string& subfolder,
                                     const std::string& name);

// The folder of the hand-over files (default.xml, __cmd.txt, the remote-
// command files, grabdata.zel): the work folder's "tmp", whether it exists
// or not.
std::filesystem::path HandOverFolder(const std::filesystem::path& home);
// The hand-over file `name` in that folder.
std::filesystem::path HandOverFile(const std::filesystem::path& home, const std::string& name);

}  // namespace corvalis
