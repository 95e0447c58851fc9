/*
 * Cuts the update server's reply into a download address, a version and two free texts, and turns
 * them into what the update window shows. CutUpdateReply first makes all line ends one character
 * long, so that its fixed offsets hold, then fills a local copy that replaces the caller's data
 * only at the end. AnsweredUpdateTexts compares that version with the installed one and puts the
 * joined address through TransferAllowed. No state is kept between calls. Positions given to and
 * returned by InStr and Mid count from 1, and 0 means not found.
 */
#include "core/tools/update_info.h"

#include "core/model/text.h"

namespace corvalis {

namespace {

// The body with every CR LF and every lone CR turned into LF.
std::string WithLineFeeds(std::string_view body) {
  std::string text;
  text.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r') {
      text.push_back('\n');
      // The LF of a CR LF pair is skipped because its CR already gave one: "a\r\nb\rc" becomes
      // "a\nb\nc".
      if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
    } else {
      text.push_back(body[i]);
    }
  }
  return text;
}

// The value of a one-line section: the `length` characters from `start`, without trailing line ends.
// False when the length is negative or a line end is left inside the value.
bool OneLineValue(const std::string& text, int64_t start, int64_t length, std::string& value) {
  if (length < 0) return false;
  value = Mid(text, start, length);
  while (!value.empty() && value.back() == '\n') value.pop_back();
  // Line ends at the end are dropped before this test, so only one inside the value fails it;
  // value is overwritten even then.
  return value.find('\n') == std::string::npos;
}

bool IsLoopbackHost(const std::string& host) {
  // An exact comparison: the host must arrive in lower case and without its port, as
  // TransferAllowed passes it.
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

std::string VersionText(const VersionNumbers& version) {
  return Fmt("%lld.%lld.%lld", static_cast<long long>(version.major), static_cast<long long>(version.minor),
             static_cast<long long>(version.bug));
}

bool ReadVersionText(std::string_view text, VersionNumbers& version) {
  const std::string t(text);
  const int64_t u = InStr(t, ".");
  // Both dots are found before anything is written, so a failure leaves version untouched. For
  // "1.2.21", u is 2 and v is 4, which gives "1.", "2" and "21".
  if (u == 0) return false;
  const int64_t v = InStr(u + 1, t, ".");
  if (v == 0) return false;
  version.major = LeadingInteger(Left(t, u));
  version.minor = LeadingInteger(Mid(t, u + 1, v - u - 1));
  version.bug = LeadingInteger(Mid(t, v + 1));
  return true;
}

UpdateCutResult CutUpdateReply(int64_t httpStatus, std::string_view body, UpdateInfo& info) {
  if (httpStatus != 200) return UpdateCutResult::kBadStatus;
  if (body.size() > kMaxUpdateInfoBytes) return UpdateCutResult::kTooLarge;
  const std::string text = WithLineFeeds(body);
  UpdateInfo cut;

  // Each tag is followed by one line end; the next "[" ends the value, and the line end before it
  // is not part of the value.
  const int64_t p = InStrNoCase(text, "[Path]");
  if (p == 0) return UpdateCutResult::kMissingTag;
  const int64_t q = InStr(p + 7, text, "[");
  if (q == 0) return UpdateCutResult::kMissingTag;
  // The six-character tag and its line end put the value at p + 7; the line end before "[" is left
  // out. In "[Path]\nabc\n[Name]", p is 1 and q is 12, so the length is 3. A "[" directly at p + 7
  // gives -1, reported as a missing tag.
  if (!OneLineValue(text, p + 7, q - p - 8, cut.strDownloadPath))
    return q - p - 8 < 0 ? UpdateCutResult::kMissingTag : UpdateCutResult::kBadValue;

  const int64_t n = InStrNoCase(text, "[Name]");
  if (n == 0) return UpdateCutResult::kMissingTag;
  const int64_t r = InStr(n + 7, text, "[");
  if (r == 0) return UpdateCutResult::kMissingTag;
  if (!OneLineValue(text, n + 7, r - n - 8, cut.strArchiveName))
    return r - n - 8 < 0 ? UpdateCutResult::kMissingTag : UpdateCutResult::kBadValue;
  cut.strDownloadName = cut.strDownloadPath + cut.strArchiveName;

  const int64_t v = InStrNoCase(text, "[Version]");
  if (v == 0) return UpdateCutResult::kMissingTag;
  const int64_t w = InStr(v + 10, text, "[");  // opens the features tag
  if (w == 0) return UpdateCutResult::kMissingTag;
  if (!OneLineValue(text, v + 10, w - v - 11, cut.versionText))
    return w - v - 11 < 0 ? UpdateCutResult::kMissingTag : UpdateCutResult::kBadValue;
  if (!ReadVersionText(cut.versionText, cut.version)) return UpdateCutResult::kBadVersion;

  // The features tag and the fixes tag have nine characters each.
  const int64_t x = InStr(w + 10, text, "[");  // opens the fixes tag
  if (x == 0) return UpdateCutResult::kMissingTag;
  // No line end is subtracted here, so the features text keeps its last one; x is at least w + 10,
  // so the length can't be negative.
  cut.features = Mid(text, w + 10, x - w - 10);
  cut.fixes = Mid(text, x + 10);

  info = std::move(cut);
  return UpdateCutResult::kOk;
}

std::string UpdateInfoAddress(std::string_view baseAddress) {
  std::string base(baseAddress);
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty()) return {};
  return base + kUpdateInfoPath;
}

bool TransferAllowed(std::string_view address, bool allowLoopbackHttp) {
  for (const char c : address) {
    // Without the unsigned type, bytes above 0x7f would be negative where char is signed and would
    // be refused as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '\\') return false;
  }
  const std::string lower = Lower(std::string(address));
  const size_t schemeEnd = lower.find("://");
  if (schemeEnd == std::string::npos) return false;
  const std::string scheme = lower.substr(0, schemeEnd);
  const size_t hostStart = schemeEnd + 3;
  const size_t authorityEnd = lower.find_first_of("/?#", hostStart);
  const std::string authority = lower.substr(
      hostStart, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - hostStart);
  if (authority.find('@') != std::string::npos) return false;
  // The host without its port ("[::1]:8080" keeps its brackets).
  std::string host = authority;
  const size_t portColon = host.rfind(':');
  // The last colon starts a port only if no "]" follows it: "[::1]:8080" is cut to "[::1]", while
  // "[::1]" stays whole.
  if (portColon != std::string::npos && host.find(']', portColon) == std::string::npos)
    host.resize(portColon);
  if (host.empty()) return false;
  if (scheme == "https") return true;
  return scheme == "http" && allowLoopbackHttp && IsLoopbackHost(host);
}

UpdateWindowTexts InitialUpdateTexts() {
  return UpdateWindowTexts{};
}

UpdateWindowTexts AnsweredUpdateTexts(const UpdateInfo& info, const VersionNumbers& installed,
                                      bool allowLoopbackHttp) {
  UpdateWindowTexts texts;
  texts.currentVersion = VersionText(installed);
  texts.newVersion = info.versionText;
  texts.features = info.features;
  texts.fixes = info.fixes;
  const bool newer = installed < info.version;
  // The joined address is checked, not the folder alone, because the archive name can still change
  // it. A server version older than the installed one skips this check and leaves Download
  // disabled.
  if (newer && !TransferAllowed(info.strDownloadName, allowLoopbackHttp)) {
    texts.downloadEnabled = false;
    texts.message = kInsecureDownloadMessage;
  } else {
    texts.downloadEnabled = newer;
    texts.message = installed == info.version ? kUpToDateMessage : "";
  }
  return texts;
}

}  // namespace corvalis
