/*
 * Checks TextLineReader, which cuts a stream into lines at CR LF, CR or LF and drops a UTF-8 byte
 * order mark at the very start. Failed tells a refused line from the plain end of the text, as
 * Next returns false for both.
 */
#include "core/fileio/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace corvalis {
namespace {

std::vector<std::string> ReadAll(const std::string& text, bool* failed = nullptr) {
  std::istringstream in(text);
  TextLineReader reader(in);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  if (failed != nullptr) *failed = reader.Failed();
  return lines;
}

TEST(TextLineReader, SplitsAtCrLfCrAndLfAlike) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ReadAll("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(ReadAll("a\r\n\r\n"), (Lines{"a", ""}));
  // The second CR pairs with the LF behind it: CR, CR LF, LF make three empty lines.
  EXPECT_EQ(ReadAll("\r\r\n\n"), (Lines{"", "", ""}));
  EXPECT_EQ(ReadAll(""), Lines{});
  EXPECT_EQ(ReadAll("\xEF\xBB\xBFhead\r\nx\xEF\xBB\xBF"), (Lines{"head", "x\xEF\xBB\xBF"}));
}

TEST(TextLineReader, RefusesAnOverlongLine) {
  bool failed = false;
  const auto lines =
      ReadAll("ok\n" + std::string(TextLineReader::kMaxLineLength + 1, 'x') + "\nnext\n", &failed);
  EXPECT_EQ(lines, std::vector<std::string>{"ok"});
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace corvalis
