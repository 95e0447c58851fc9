// The XML writer's line pieces give what the text helpers they stand for
// give, appended to a line that is already under way.
#include "core/generation/xml_pieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/generation/xml_writer.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {
namespace {

using namespace xml_pieces;

// Both functions run on the same text, so the test pins agreement and not particular results. The
// texts cover leading blanks, signs, both hex prefixes with and without digits, trailing
// descriptions, and 18446744073709551616, which is one more than 64 bits hold.
TEST(XmlPieces, ValueOfReadsAsStringValue) {
  for (const std::string text :
       {"", "0", "12", "  42 - Yes", "\t7", "-3", "+5", "18446744073709551616", "99999999999999999999 big",
        "&h1F", " &HfF rest", "&h", "&hxyz", "0x", "0x10", "0X1f", "0x0010", "3 - x", "x12345678",
        "0x123456789", "0xFFFFFFFFFFFFFFFF", "0x12 - a long description", "0xB1", "abc", "- 1",
        "0 - No", "1 - Yes", "Repeat - previous value", "\xC3\x97x7"}) {
    EXPECT_EQ(ValueOf(text), Module1Module::StringValue(text)) << '"' << text << '"';
  }
}

// The values sit where the digit count changes (0xF to 0x10), beyond 16 and 32 bits, and at both
// ends of int64_t.
TEST(XmlPieces, NumbersAsTheHexHelpers) {
  for (const int64_t value : {int64_t{0}, int64_t{1}, int64_t{0xF}, int64_t{0x10}, int64_t{0xAB}, int64_t{0xFFF},
                              int64_t{0x1234}, int64_t{0x12345}, int64_t{0xDEADBEEF}, int64_t{0x123456789},
                              int64_t{-1}, INT64_MIN, INT64_MAX}) {
    // The "x=" already in the line must survive: a piece that assigned instead of appending would
    // lose it.
    std::string out = "x=";
    PutHex(out, value);
    EXPECT_EQ(out, "x=" + Module1Module::CHex(value)) << value;
    out = "x=";
    PutHex16(out, value);
    EXPECT_EQ(out, "x=" + Module1Module::CHex16(value)) << value;
    out = "x=";
    PutHex32(out, value);
    EXPECT_EQ(out, "x=" + Module1Module::CHex32(value)) << value;
    out = "x=";
    PutD(out, value);
    EXPECT_EQ(out, "x=" + std::to_string(value));
    out = "x=";
    // The cast wraps negative values, so -1 must print as 18446744073709551615.
    PutU(out, static_cast<uint64_t>(value));
    EXPECT_EQ(out, "x=" + std::to_string(static_cast<uint64_t>(value)));
  }
}

TEST(XmlPieces, EscapingAsTheTextHelpers) {
  for (const std::string text : {"", "plain", "a & b", "<x>", "say \"hi\"", "cr\rlf\n", "&&<<>>\"\"", "-", "--",
                                 "---", "a--b", "-a-", "a - - b", "end--", "--start", "&<>\"-- mix --"}) {
    // The line so far ends with a hyphen: only the text's own hyphens count.
    std::string out = "<!-- ";
    PutComment(out, text);
    EXPECT_EQ(out, "<!-- " + XmlComment(text)) << text;
    // For the text "-" the result is "--": no blank is put at the seam between the line and the
    // text.
    out = "-";
    PutComment(out, text);
    EXPECT_EQ(out, "-" + XmlComment(text)) << text;
    out = "v=\"";
    PutAttribute(out, text);
    EXPECT_EQ(out, "v=\"" + XmlAttribute(text)) << text;
  }
}

// "Invalid" contains VALID but isn't equal to it, so the two functions must differ there. The
// words are passed in upper case because the reference side compares them with Upper(text).
TEST(XmlPieces, WordsInAnyLetterCase) {
  for (const std::string text : {"", "valid", "Valid", "VALID", "Invalid", "invalid - 1 bit error", "Repeat",
                                 "no repeat here", "repeaT - previous value", "Valid ", "xvalidx", "val"}) {
    for (const std::string word : {"VALID", "REPEAT", "INVALID - 1 BIT ERROR"}) {
      // InStr gives 0 when the word is absent, so any other result counts as found.
      EXPECT_EQ(HasWordNoCase(text, word), InStr(Upper(text), word) != 0) << text << " / " << word;
      EXPECT_EQ(IsWordNoCase(text, word), Upper(text) == word) << text << " / " << word;
    }
  }
}

}  // namespace
}  // namespace corvalis
