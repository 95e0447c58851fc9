/*
 * Checks the text layer under the files: parsing a line as an integer, writing values as lines,
 * reading the four stream sets from a source of lines, and the header. The writer must never
 * produce a line that the reader refuses, so its tests cover line breaks, control characters and
 * the length limit. The set reader gets its lines through a callback, which lets the test feed it
 * from memory.
 */
#include "core/files/stream_set_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/fileio/line_reader.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {
namespace {

// Blanks around a number are ignored, and a line that is empty or all blanks counts as 0. The two
// numbers at the 64-bit limits are accepted and the one just above is refused, not wrapped.
TEST(ParseIntegerLine, AcceptsDecimalIntegersOnly) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"", true, 0},
      {"   ", true, 0},
      {"12288000", true, 12288000},
      {" -3\t", true, -3},
      {"+7", true, 7},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"0x10", false, 0},
      {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so an accepted line must really store its result, 0
    // included.
    int64_t value = -99;
    EXPECT_EQ(ParseIntegerLine(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// A CR LF pair inside a text becomes one blank, and so does a lone CR or LF. One value thus stays
// one line, and five calls give five lines.
TEST(LineOutput, EndsEveryLineWithCrLfAndKeepsValuesOnOneLine) {
  LineOutput out;
  out.Line("plain");
  out.Line("");
  out.Int(-42);
  out.UInt(4294967295u);
  out.Line("two\r\nlines\rand\nmore");
  EXPECT_EQ(out.Text(), "plain\r\n\r\n-42\r\n4294967295\r\ntwo lines and more\r\n");
  EXPECT_EQ(out.LineCount(), 5);
}

TEST(LineOutput, ControlCharactersAreWrittenAsBlanksButTheTab) {
  // The readers refuse a line with a control character: none is written.
  LineOutput out;
  // The length 19 is needed because the text holds a zero byte, where a plain literal would end.
  // Tab, 0x7F and the bytes above it pass unchanged.
  out.Line(std::string("a\0b\x01\x1B[0m\x0C\x1F|\tend \xC2\xB5\x7F", 19));
  EXPECT_EQ(out.Text(), "a b  [0m  |\tend \xC2\xB5\x7F\r\n");
  // The last two characters are the line end, themselves control characters, so they are cut off
  // first.
  EXPECT_FALSE(HoldsControlCharacter(out.Text().substr(0, out.Text().size() - 2)));
}

TEST(LineOutput, ALimitedLineIsMeasuredAsWrittenAndNamedWhenRefused) {
  constexpr size_t kLimit = TextLineReader::kMaxLineLength;
  const std::string atLimit(kLimit, 'x');
  LineOutput free;
  free.Line(atLimit + "y");
  // The 3 extra characters are the "y" and the CR LF.
  EXPECT_EQ(free.Text().size(), kLimit + 3) << "a writer that sets no limit writes any line";

  LineOutput out;
  out.LimitLineLength();
  out.Line(atLimit);
  // A line break inside the text becomes one blank: the line is as long as that.
  out.Line(std::string(kLimit - 1, 'x') + "\r\n");
  EXPECT_EQ(out.LineCount(), 2);
  const std::string written = out.Text();
  // Turns the exception into its reason, so that a write which is wrongly accepted fails the
  // comparison with a readable text.
  const auto refused = [&out](const std::function<void()>& write) -> std::string {
    try {
      write();
    } catch (const FileWriteRefused& refusal) {
      return refusal.reason;
    }
    return "not refused";
  };
  EXPECT_EQ(refused([&] { out.Line(std::string(kLimit - 1, 'x') + "\r\r"); }),
            Fmt("line 3 would be a line of %zu characters, more than the %zu a line of the file may hold",
                kLimit + 1, kLimit));
  // The second argument supplies a name that replaces the line number in the reason.
  EXPECT_EQ(refused([&] { out.Line(atLimit + "y", [] { return std::string("the name"); }); }),
            Fmt("the name would be a line of %zu characters, more than the %zu a line of the file may hold",
                kLimit + 1, kLimit));
  EXPECT_EQ(out.Text(), written) << "nothing of a refused line is added";
  EXPECT_EQ(out.LineCount(), 2);
}

// Hands out `lines` one after the other, as a file's reader does.
std::function<bool(std::string&)> LinesOf(const std::vector<std::string>& lines) {
  // Keeps its own copy of the lines and its own position, so each call of `LinesOf` starts again
  // at the first line.
  return [lines, next = size_t{0}](std::string& line) mutable {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  };
}

TEST(ReadStreamSets, StreamsTakeTheSlotColourOfTheirIndex) {
  // Name, colour, ID, block group count, block offset, packing mode, H start,
  // H stop, channels, port enable, flow mode, interval, length, sub-block
  // offset, data type.
  const std::vector<std::string> stream{"S", "",  "1", "1",   "0",  "0", "1", "1",
                                        "1", "1", "0", "256", "16", "0", "0"};
  std::vector<std::string> lines{"2", "12288000", "0", "0"};
  lines.insert(lines.end(), stream.begin(), stream.end());
  lines.insert(lines.end(), stream.begin(), stream.end());
  for (int set = 1; set < 4; ++set) lines.insert(lines.end(), {"0", "0", "0", "0"});
  ColorTable colors{};
  // Gives every slot a different colour, so a wrong index cannot go unnoticed.
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = 0x100000u + static_cast<uint32_t>(i);

  StreamSets sets;
  ASSERT_EQ(ReadStreamSets(LinesOf(lines), colors, sets), FileResult::kOk);
  ASSERT_EQ(sets[0]->DataStream.size(), 2u);
  for (size_t j = 0; j < 2; ++j) {
    const Stream& s = *sets[0]->DataStream[j];
    EXPECT_EQ(s.SlotColor, colors[j]) << j;
    EXPECT_EQ(s.Enable, 1) << j;
    EXPECT_DOUBLE_EQ(s.fSampleRate, 1 * 0.002 * 12288000 / 256) << j;
  }
  for (size_t set = 1; set < 4; ++set) EXPECT_TRUE(sets[set]->DataStream.empty()) << set;

  // Removes the last line of the fourth set, so the source runs dry one line before the end.
  lines.pop_back();
  StreamSets cut;
  EXPECT_EQ(ReadStreamSets(LinesOf(lines), colors, cut), FileResult::kInvalidFormat) << "a block cut short";
}

TEST(FileHeaderLine, NamesTheProgramVersion) {
  EXPECT_EQ(FileHeaderLine("Event List"), "[DododOzer][Corvalis][Rev 1.2.21] Event List");
  EXPECT_EQ(FileHeaderLine("Stream Library"), "[DododOzer][Corvalis][Rev 1.2.21] Stream Library");
}

}  // namespace
}  // namespace corvalis
