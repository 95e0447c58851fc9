// The update information file that the maker's web server serves, cut into its parts, and the texts
// that the "Check for Updates" window shows for it. Also the program's own version numbers and the
// rule that decides which addresses the update check may fetch.
//
// The file holds five sections, each a tag alone on its line followed by its value:
//   [Path]      one line: the folder address of the release archive (ends with "/")
//   [Name]      one line: the archive's file name
//   [Version]   one line: major.minor.bug
//   [xxxxxxx]   any nine-character tag: the new-features text, any number of lines
//   [xxxxxxx]   any nine-character tag: the fixes text, to the end of the file
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvalis {

// A program version, compared as (major, minor, bug) in that order.
struct VersionNumbers {
  int64_t major = 0;
  int64_t minor = 0;
  int64_t bug = 0;

  friend auto operator<=>(const VersionNumbers&, const VersionNumbers&) = default;
};

// "major.minor.bug" in plain decimal numbers ("1.2.21").
std::string VersionText(const VersionNumbers& version);

// Reads a version text: the leading whole number of the text up to the first ".", of the text
// between the first and second ".", and of the text after the second "." ("1.2.22.5" reads as
// 1.2.22; a part without leading digits reads as 0). False for a text with fewer than two dots.
bool ReadVersionText(std::string_view text, VersionNumbers& version);

// The largest update information body that is cut; a larger reply counts as a failed request.
inline constexpr size_t kMaxUpdateInfoBytes = 64 * 1024;

// The path of the update information file below the server's base address.
inline constexpr char kUpdateInfoPath[] = "/tools/DododOzer_Corvalis.txt";

// What the update information file says.
struct UpdateInfo {
  std::string strDownloadPath;  // value of "[Path]"
  std::string strArchiveName;   // value of "[Name]"
  std::string strDownloadName;  // strDownloadPath followed by strArchiveName
  std::string versionText;      // value of "[Version]", as written
  VersionNumbers version;       // versionText read
  std::string features;         // the section after "[Version]", with the line end before the next tag
  std::string fixes;            // the last section, to the end of the body
};

enum class UpdateCutResult {
  kOk,
  kBadStatus,   // the reply's HTTP status is not 200
  kTooLarge,    // the body is larger than kMaxUpdateInfoBytes
  kMissingTag,  // a tag, or the "[" that ends a value, is missing (or a value is cut short)
  kBadValue,    // a one-line value spans lines
  kBadVersion,  // the version text has fewer than two dots
};

// Cuts the reply of the update request. Tags are found from the start of the body, ignoring letter
// case; line ends may be LF, CR LF or CR (all read as LF). The one-line values keep no line end; the
// features text keeps the line end before the fixes tag, the fixes text its trailing line ends.
// On any result but kOk, `info` is left as it was.
UpdateCutResult CutUpdateReply(int64_t httpStatus, std::string_view body, UpdateInfo& info);

// The update request's address: the base address (trailing "/" dropped) followed by the path of the
// update information file. Empty when the base address is empty.
std::string UpdateInfoAddress(std::string_view baseAddress);

// Whether the update check may fetch `address`: an https address with a host; a plain http address
// only when `allowLoopbackHttp` is set (a switch for tests) and its host is 127.0.0.1, localhost or
// [::1]. Addresses with blanks, control characters or user information are refused.
bool TransferAllowed(std::string_view address, bool allowLoopbackHttp);

// The texts of the "Check for Updates" window.
struct UpdateWindowTexts {
  std::string currentVersion = "-";  // L_CurrentVersion
  std::string newVersion = "-";      // L_NewVersion
  std::string features;              // TextArea_Features
  std::string fixes;                 // TextArea_Fix
  std::string message;               // L_Msg
  bool downloadEnabled = true;       // B_Download
};

inline constexpr char kUpToDateMessage[] = "Your software\nis up to date";
inline constexpr char kInsecureDownloadMessage[] = "Download refused:\nthe address is not https";
inline constexpr char kCannotReachServerMessage[] = "Can't reach server...";

// The texts while the request runs and after it failed.
UpdateWindowTexts InitialUpdateTexts();

// The texts for a cut reply against the installed version: Download is enabled only for a newer
// server version whose download address may be fetched (else L_Msg says why); equal versions show
// the up-to-date message.
UpdateWindowTexts AnsweredUpdateTexts(const UpdateInfo& info, const VersionNumbers& installed,
                                      bool allowLoopbackHttp);

}  // namespace corvalis
