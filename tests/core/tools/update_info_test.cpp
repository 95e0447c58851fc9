/*
 * Checks how a plain-text reply announcing a release is cut into an UpdateInfo and how that info
 * becomes the texts and the button state of the update window. Several tests build a body with
 * bracketed tags, run it through CutUpdateReply and pass the result, with an installed version, to
 * AnsweredUpdateTexts. Others call the version reader, the address check and the address builder
 * directly. The tests share only a constant and two helpers, so they don't depend on each other's
 * order.
 */
#include "core/tools/update_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalis {
namespace {

// One step below the 1.2.22 that Body is usually given, so the usual reply counts as newer. The
// expected results in the version table are relative to this value and change with it.
const VersionNumbers kInstalled{1, 2, 21};

// The example file: folder, archive name, version, two feature lines and one fix line.
std::string Body(const std::string& version, const std::string& eol = "\n") {
  // Fixes come last and run to the end, so anything a test appends to the returned text becomes
  // part of the fixes.
  return "[Path]" + eol + "https://downloads.example/releases/" + eol + "[Name]" + eol +
         "Corvalis_1_2_22.zip" + eol + "[Version]" + eol + version + eol + "[Feature]" + eol +
         "Faster XML writer" + eol + "Automator index file" + eol + "[BugFixs]" + eol +
         "Ping frame kept after reload" + eol;
}

// Uses EXPECT because ASSERT returns without a value and can't be used in a function that returns
// one. After a failed cut the test therefore goes on with whatever info holds, and the streamed
// body shows which input failed.
UpdateInfo Cut(const std::string& body) {
  UpdateInfo info;
  EXPECT_EQ(CutUpdateReply(200, body, info), UpdateCutResult::kOk) << body;
  return info;
}

TEST(UpdateInfoTest, ExampleBodyGivesAddressVersionAndTexts) {
  const UpdateInfo info = Cut(Body("1.2.22"));
  EXPECT_EQ(info.strDownloadPath, "https://downloads.example/releases/");
  EXPECT_EQ(info.strArchiveName, "Corvalis_1_2_22.zip");
  // The folder text is directly followed by the archive name; the slash between them is the one
  // that ends the folder line.
  EXPECT_EQ(info.strDownloadName, "https://downloads.example/releases/Corvalis_1_2_22.zip");
  EXPECT_EQ(info.versionText, "1.2.22");
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // more macro arguments.
  EXPECT_EQ(info.version, (VersionNumbers{1, 2, 22}));
  // Multi-line sections keep the line end of their last line, unlike the one-line values above.
  EXPECT_EQ(info.features, "Faster XML writer\nAutomator index file\n");
  EXPECT_EQ(info.fixes, "Ping frame kept after reload\n");

  const UpdateWindowTexts texts = AnsweredUpdateTexts(info, kInstalled, false);
  EXPECT_EQ(texts.currentVersion, "1.2.21");
  EXPECT_EQ(texts.newVersion, "1.2.22");
  EXPECT_EQ(texts.features, info.features);
  EXPECT_EQ(texts.fixes, info.fixes);
  EXPECT_TRUE(texts.downloadEnabled);
  EXPECT_EQ(texts.message, "");
}

TEST(UpdateInfoTest, TagsIgnoreLetterCaseAndFixesKeepTrailingLineEnds) {
  // The last two tags hold other words of the same seven-character length as Feature and BugFixs.
  // They still delimit their sections, so those two are found by position and not by name.
  const UpdateInfo info = Cut(
      "[PATH]\nhttps://h/\n[name]\na.zip\n[VERSION]\n2.0.0\n[1234567]\nnew\n[abcdefg]\nfix one\nfix two\n\n");
  EXPECT_EQ(info.strDownloadName, "https://h/a.zip");
  EXPECT_EQ(info.versionText, "2.0.0");
  EXPECT_EQ(info.features, "new\n");
  EXPECT_EQ(info.fixes, "fix one\nfix two\n\n");
}

TEST(UpdateInfoTest, EmptyFeaturesAndFixes) {
  // Features and fixes may be empty, while a path tag directly followed by the next tag makes the
  // cut fail, as the failure table shows.
  const UpdateInfo info = Cut("[Path]\nhttps://h/\n[Name]\na.zip\n[Version]\n1.2.22\n[Feature]\n[BugFixs]\n");
  EXPECT_EQ(info.features, "");
  EXPECT_EQ(info.fixes, "");
}

TEST(UpdateInfoTest, CrLfAndCrBodiesGiveTheSameValues) {
  const UpdateInfo lf = Cut(Body("1.2.22"));
  // A lone carriage return has to count as a line end too. Features and fixes must equal the LF
  // result, so their inner line ends come out as "\n" whatever the server sent.
  for (const std::string eol : {"\r\n", "\r"}) {
    const UpdateInfo other = Cut(Body("1.2.22", eol));
    EXPECT_EQ(other.strDownloadPath, lf.strDownloadPath);
    EXPECT_EQ(other.strArchiveName, lf.strArchiveName);
    EXPECT_EQ(other.strDownloadName, lf.strDownloadName);
    EXPECT_EQ(other.versionText, lf.versionText);
    EXPECT_EQ(other.features, lf.features);
    EXPECT_EQ(other.fixes, lf.fixes);
  }
}

TEST(UpdateInfoTest, OneLineValuesKeepNoLineEnds) {
  // A blank line after a value is not part of it.
  const UpdateInfo info =
      Cut("[Path]\nhttps://h/\n\n[Name]\na.zip\n\r\n[Version]\n1.2.22\n\n[Feature]\nf\n[BugFixs]\nx");
  EXPECT_EQ(info.strDownloadPath, "https://h/");
  EXPECT_EQ(info.strArchiveName, "a.zip");
  EXPECT_EQ(info.versionText, "1.2.22");
  // The body stops right after x, and no line end is added to make up for it.
  EXPECT_EQ(info.fixes, "x");
}

struct VersionCase {
  const char* server;
  bool enabled;
  const char* message;
};

TEST(UpdateInfoTest, ServerVersionAgainstInstalled) {
  // A newer version enables the download without a message, an equal one disables it and says so,
  // and an older one disables it silently. Fields compare as numbers: 100 is above 21, although as
  // text "100" sorts before "21".
  const VersionCase cases[] = {
      {"1.2.22", true, ""},
      {"2.0.0", true, ""},
      {"1.3.0", true, ""},
      {"1.2.21", false, "Your software\nis up to date"},
      {"1.2.20", false, ""},
      {"0.9.99", false, ""},
      {"1.2.21.5", false, "Your software\nis up to date"},  // compares as 1.2.21
      {"1.2.22 beta", true, ""},
      {"1.2.100", true, ""},
  };
  for (const VersionCase& c : cases) {
    const UpdateInfo info = Cut(Body(c.server));
    const UpdateWindowTexts texts = AnsweredUpdateTexts(info, kInstalled, false);
    EXPECT_EQ(texts.downloadEnabled, c.enabled) << c.server;
    EXPECT_EQ(texts.message, c.message) << c.server;
    // The window shows the server's own text, not the parsed numbers, so "1.2.22 beta" keeps its
    // suffix.
    EXPECT_EQ(texts.newVersion, c.server);
  }
}

TEST(UpdateInfoTest, VersionsCompareFieldByField) {
  VersionNumbers v;
  // ASSERT, because the next line reads v and would otherwise judge a value left from a failed
  // read.
  ASSERT_TRUE(ReadVersionText("1.2.22.5", v));
  EXPECT_EQ(v, (VersionNumbers{1, 2, 22}));
  ASSERT_TRUE(ReadVersionText("1.2.100", v));
  EXPECT_GT(v, (VersionNumbers{1, 2, 99}));
  // The second field decides first: 2 is below 3, so the 100 in the third no longer matters.
  EXPECT_LT(v, (VersionNumbers{1, 3, 0}));
  // A field without digits reads as 0 and is no failure; too few fields is one, as the checks
  // below show.
  ASSERT_TRUE(ReadVersionText("x.y.z", v));
  EXPECT_EQ(v, (VersionNumbers{0, 0, 0}));
  // The leading space, the leading zero and the letters after the digits are all passed over: " 3"
  // gives 3, "04" gives 4 and "7rc" gives 7.
  ASSERT_TRUE(ReadVersionText(" 3.04.7rc", v));
  EXPECT_EQ(v, (VersionNumbers{3, 4, 7}));
  EXPECT_FALSE(ReadVersionText("1.2", v));
  EXPECT_FALSE(ReadVersionText("1", v));
  EXPECT_FALSE(ReadVersionText("", v));
  EXPECT_EQ(VersionText({1, 2, 21}), "1.2.21");
  EXPECT_EQ(VersionText({10, 0, 3}), "10.0.3");
}

TEST(UpdateInfoTest, InstalledVersionNewerThanWeightedSumWouldSay) {
  // 1.2.100 is older than an installed 1.3.0 (a weighted sum would make them equal).
  const UpdateWindowTexts texts = AnsweredUpdateTexts(Cut(Body("1.2.100")), VersionNumbers{1, 3, 0}, false);
  // With a weight of 100 on the second field, 2 * 100 + 100 and 3 * 100 + 0 would both be 300.
  EXPECT_FALSE(texts.downloadEnabled);
  // An equal version would bring the up-to-date message, so the empty text tells older from equal.
  EXPECT_EQ(texts.message, "");
}

// The body is a std::string so that rows joined from several pieces own their text.
struct FailureCase {
  int64_t status;
  std::string body;
  UpdateCutResult result;
};

TEST(UpdateInfoTest, FailedRepliesLeaveTheInfoAlone) {
  const std::string good = Body("1.2.22");
  const std::vector<FailureCase> cases = {
      {404, good, UpdateCutResult::kBadStatus},
      {0, good, UpdateCutResult::kBadStatus},
      {301, good, UpdateCutResult::kBadStatus},
      {200, good + std::string(kMaxUpdateInfoBytes, 'x'), UpdateCutResult::kTooLarge},
      {200, "", UpdateCutResult::kMissingTag},
      {200, "<html>Not here</html>", UpdateCutResult::kMissingTag},
      {200, "[Name]\na.zip\n[Version]\n1.2.22\n[Feature]\nf\n[BugFixs]\nx\n", UpdateCutResult::kMissingTag},
      {200, "[Path]\nhttps://h/\n[Version]\n1.2.22\n[Feature]\nf\n[BugFixs]\nx\n",
       UpdateCutResult::kMissingTag},
      {200, "[Path]\nhttps://h/\n[Name]\na.zip\n[Feature]\nf\n[BugFixs]\nx\n", UpdateCutResult::kMissingTag},
      // No "[" after the version, none after the features.
      {200, "[Path]\nhttps://h/\n[Name]\na.zip\n[Version]\n1.2.22\n", UpdateCutResult::kMissingTag},
      {200, "[Path]\nhttps://h/\n[Name]\na.zip\n[Version]\n1.2.22\n[Feature]\nfeatures only\n",
       UpdateCutResult::kMissingTag},
      // Negative lengths: a tag directly followed by the next one.
      {200, "[Name]\na.zip\n[Version]\n[Path]\n[Feature]\nf\n[BugFixs]\nx\n", UpdateCutResult::kMissingTag},
      {200, "[Path]\n[Name]\na.zip\n[Version]\n1.2.22\n[Feature]\nf\n[BugFixs]\nx\n",
       UpdateCutResult::kMissingTag},
      // A one-line value over two lines.
      {200, "[Path]\nhttps://h/\nmore\n[Name]\na.zip\n[Version]\n1.2.22\n[Feature]\nf\n[BugFixs]\nx\n",
       UpdateCutResult::kBadValue},
      {200, Body("1.2"), UpdateCutResult::kBadVersion},
      {200, Body("122"), UpdateCutResult::kBadVersion},
  };
  for (const FailureCase& c : cases) {
    UpdateInfo info;
    // A marker that any write during a failed cut would replace; callers can keep their earlier
    // info when a reply is bad.
    info.versionText = "untouched";
    // Prints at most 80 characters, since one row is longer than kMaxUpdateInfoBytes.
    EXPECT_EQ(CutUpdateReply(c.status, c.body, info), c.result) << c.status << " " << c.body.substr(0, 80);
    EXPECT_EQ(info.versionText, "untouched");
  }
  UpdateInfo info;
  // Pads the body to exactly kMaxUpdateInfoBytes, which is still accepted. The padding holds no
  // bracket and just lengthens the fixes. The subtraction is unsigned, so the good body must stay
  // shorter than the limit.
  const std::string atLimit = good + std::string(kMaxUpdateInfoBytes - good.size(), 'x');
  EXPECT_EQ(CutUpdateReply(200, atLimit, info), UpdateCutResult::kOk);
}

TEST(UpdateInfoTest, OnlyHttpsAddressesAreFetched) {
  struct Case {
    const char* address;
    bool allowLoopbackHttp;
    bool allowed;
  };
  const Case cases[] = {
      {"https://downloads.example/a.zip", false, true},
      {"HTTPS://downloads.example:8443/a.zip", false, true},
      {"http://downloads.example/a.zip", false, false},
      {"http://downloads.example/a.zip", true, false},
      {"http://127.0.0.1:4000/a.zip", false, false},
      {"http://127.0.0.1:4000/a.zip", true, true},
      {"http://localhost/a.zip", true, true},
      {"http://[::1]:80/a.zip", true, true},
      {"http://127.0.0.1.evil.example/a.zip", true, false},
      {"http://127.0.0.1@evil.example/a.zip", true, false},
      {"https://user@downloads.example/a.zip", false, false},
      {"ftp://downloads.example/a.zip", true, false},
      {"file:///etc/passwd", true, false},
      {"https:///a.zip", false, false},
      {"https://down loads.example/a.zip", false, false},
      {"https://downloads.example/a.zip\n", false, false},
      {"a.zip", false, false},
      {"", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TransferAllowed(c.address, c.allowLoopbackHttp), c.allowed) << c.address;
}

TEST(UpdateInfoTest, PlainHttpDownloadStaysDisabledAndSaysWhy) {
  UpdateInfo info = Cut(
      "[Path]\nhttp://downloads.example/\n[Name]\na.zip\n[Version]\n1.2.22\n[Feature]\nf\n[BugFixs]\nx\n");
  UpdateWindowTexts texts = AnsweredUpdateTexts(info, kInstalled, false);
  // 1.2.22 is newer than the installed 1.2.21, so the address alone keeps the button disabled.
  EXPECT_FALSE(texts.downloadEnabled);
  EXPECT_EQ(texts.message, "Download refused:\nthe address is not https");
  // Not newer: no download is offered, so nothing needs saying about the address.
  texts = AnsweredUpdateTexts(info, VersionNumbers{1, 2, 22}, false);
  EXPECT_FALSE(texts.downloadEnabled);
  EXPECT_EQ(texts.message, "Your software\nis up to date");
}

TEST(UpdateInfoTest, InitialTextsAndRequestAddress) {
  const UpdateWindowTexts texts = InitialUpdateTexts();
  EXPECT_EQ(texts.currentVersion, "-");
  EXPECT_EQ(texts.newVersion, "-");
  EXPECT_EQ(texts.features, "");
  EXPECT_EQ(texts.fixes, "");
  EXPECT_EQ(texts.message, "");
  // Before an answer arrives the button is enabled and dashes stand in for both versions.
  EXPECT_TRUE(texts.downloadEnabled);

  EXPECT_EQ(UpdateInfoAddress("https://www.maker.example"),
            "https://www.maker.example/tools/DododOzer_Corvalis.txt");
  // A base that already ends in a slash must not lead to a double one.
  EXPECT_EQ(UpdateInfoAddress("https://www.maker.example/"),
            "https://www.maker.example/tools/DododOzer_Corvalis.txt");
  EXPECT_EQ(UpdateInfoAddress(""), "");
}

}  // namespace
}  // namespace corvalis
