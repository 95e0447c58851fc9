// The XML script's text: lines in blocks, given back line by line and as the
// file's bytes, shared between copies.
#include "core/model/xml_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalis {
namespace {

// The file's bytes of `lines`: each followed by CR LF.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string Bytes(const XmlText& text) {
  std::string bytes;
  for (size_t b = 0; b < text.BlockCount(); ++b) bytes += text.Block(b);
  return bytes;
}

// Every way of reading the text gives `lines`.
void ExpectLines(const XmlText& text, const std::vector<std::string>& lines) {
  ASSERT_EQ(text.size(), lines.size());
  EXPECT_EQ(text.empty(), lines.empty());
  for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(text[i], lines[i]) << "line " << i;
  EXPECT_EQ(text.Lines(), lines);
  size_t i = 0;
  for (const std::string_view line : text) {
    ASSERT_LT(i, lines.size());
    ASSERT_EQ(line, lines[i]) << "line " << i;
    ++i;
  }
  EXPECT_EQ(i, lines.size());
  const std::string bytes = Bytes(text);
  EXPECT_TRUE(bytes == CrLf(lines));
  EXPECT_EQ(text.ByteCount(), bytes.size());
}

TEST(XmlText, LinesAcrossBlocksComeBackAsWritten) {
  // Lines of many lengths fill several blocks, one line exactly to the end of
  // its block, one longer than the largest block, empty lines at a block's
  // start and end.
  XmlText text;
  std::vector<std::string> lines;
  const auto add = [&](std::string line) {
    text.push_back(line);
    lines.push_back(std::move(line));
  };
  for (int i = 0; i < 6000; ++i) add(std::string(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26)));
  const size_t blocks = text.BlockCount();
  ASSERT_EQ(blocks, 3u);  // 64 kB, 128 kB and part of 256 kB
  const size_t room = (XmlText::kFirstBlockBytes << (blocks - 1)) - text.Block(blocks - 1).size();
  add(std::string(room - 2, 'f'));
  EXPECT_EQ(text.BlockCount(), blocks);  // the line fills its block
  add("");
  EXPECT_EQ(text.BlockCount(), blocks + 1);
  add(std::string(XmlText::kLargeBlockBytes * 2 + 5, 'L'));
  add("");
  add("<after the long line/>");
  EXPECT_EQ(text.BlockCount(), blocks + 3);
  ExpectLines(text, lines);
  EXPECT_EQ(text.back(), "<after the long line/>");

  text.clear();
  ExpectLines(text, {});
  EXPECT_EQ(text.BlockCount(), 0u);
  text.push_back("<again/>");
  ExpectLines(text, {"<again/>"});
}

TEST(XmlText, CopiesKeepTheirLinesWhileTheOtherGrows) {
  XmlText first = {"<a>", "<b/>"};
  XmlText second = first;
  // Both go on from the block they share.
  first.push_back("<c from=\"first\"/>");
  second.push_back("<c from=\"second\"/>");
  second.push_back("</a>");
  ExpectLines(first, {"<a>", "<b/>", "<c from=\"first\"/>"});
  ExpectLines(second, {"<a>", "<b/>", "<c from=\"second\"/>", "</a>"});
  EXPECT_FALSE(first == second);

  // A copy outlives its original's clearing and refilling.
  XmlText kept = second;
  second.clear();
  second.push_back("<other/>");
  ExpectLines(kept, {"<a>", "<b/>", "<c from=\"second\"/>", "</a>"});
  EXPECT_TRUE(kept == XmlText({"<a>", "<b/>", "<c from=\"second\"/>", "</a>"}));
}

}  // namespace
}  // namespace corvalis
