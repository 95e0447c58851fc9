// Frame count, size label and row colours of the finalized-script list.
#include "core/generation/script_listing.h"

#include <gtest/gtest.h>

#include "core/model/event_records.h"
#include "xml_test_support.h"

namespace corvalis {
namespace {

using xml_test::Entry;

// The entry gets its parameters in the order Repeat, row and column. Code is set by hand to "2",
// and one case below overwrites it with "2 " to show that the trailing blank does not stop the
// frame from being counted.
std::shared_ptr<MsgEvent> Start(const std::string& repeat, const std::string& rows, const std::string& cols) {
  auto e = Entry("Frame Start", {repeat, rows, cols, "0 - No"});
  e->Code = "2";
  return e;
}

// The slots of an entry are repeat x rows x columns, so 1000 frames of 48 x 16 give 768000. A row
// code outside the table counts as 48 rows (48 x 2 = 96), while a column code outside 0 to 7 gives
// no slots but still counts its frames. A repeat that is not a number gives neither.
TEST(MeasureScriptTest, CountsFrameStartsOnly) {
  const struct {
    const char* what;
    std::vector<std::shared_ptr<MsgEvent>> script;
    int64_t frames;
    int64_t slots;
  } cases[] = {
      {"empty", {}, 0, 0},
      {"1000 of 48 x 16", {Start("1000", "0 - 48 Rows", "7 - 16 Columns")}, 1000, 768000},
      {"COL code 2 is 6 columns", {Start("1", "0 - 48 Rows", "2 - 6 Columns")}, 1, 288},
      {"repeat without number", {Start("many", "0 - 48 Rows", "0 - 2 Columns")}, 0, 0},
      {"ROW code outside the table", {Start("1", "15", "0")}, 1, 96},
      {"COL code outside 0 to 7", {Start("2", "0", "9")}, 2, 0},
      {"code read as a number", {[] { auto e = Start("1", "0", "0"); e->Code = "2 "; return e; }()}, 1, 96},
      {"other entries", {[] { auto e = Entry("WRITE", {"5", "0", "7"}); e->Code = "1"; return e; }()}, 0, 0},
      {"sum", {Start("3", "6 - 125 Rows", "3 - 8 Columns"), Start("1", "0", "0")}, 4, 3000 + 96},
      {"hexadecimal repeat", {Start("0x10", "0 - 48 Rows", "0 - 2 Columns"), Start("0X2", "0", "0")}, 18, 18 * 96},
  };
  for (const auto& c : cases) {
    const ScriptSize size = MeasureScript(c.script);
    EXPECT_EQ(size.frames, c.frames) << c.what;
    EXPECT_EQ(size.bitSlots, c.slots) << c.what;
  }
}

// The macro holds a Frame of its own, yet the count stays 0: only Frame Start entries of the list
// itself add frames.
TEST(MeasureScriptTest, MacroFramesDoNotCount) {
  auto macro = Entry("SET FRAME SHAPE", {"1"});
  macro->Code = "5";
  macro->AddFrame(std::make_shared<Frame>());
  EXPECT_EQ(MeasureScript({macro}).frames, 0);
}

TEST(ScriptSizeTextTest, LimitIsExclusive) {
  const ScriptSize at{131000, 131000000};
  EXPECT_FALSE(at.OverLimit());
  EXPECT_EQ(ScriptSizeText(at), "The script contains 131000 frames. Its size is 131000000 DododOzer BitSlots.");
  // 131001 frames of 125 x 8 are 131001000 slots, above the 131000000 that still passes in the
  // lines before.
  const ScriptSize over = MeasureScript({Start("131001", "6 - 125 Rows", "3 - 8 Columns")});
  EXPECT_TRUE(over.OverLimit());
  EXPECT_EQ(ScriptSizeText(over),
            "The script contains 131001 frames. Its size is 131001000 DododOzer BitSlots. It is over the limit "
            "of 128 Mbits.");
  EXPECT_EQ(ScriptSizeText({}), "The script contains 0 frames. Its size is 0 DododOzer BitSlots.");
}

// Repeats near the 64-bit limit: the sums neither wrap nor fall back under the limit.
TEST(ScriptSizeTextTest, HugeRepeatsAreCountedInFull) {
  // The two large repeats are both 2^63 - 1, so with the 2 they add up to exactly 2^64, one more
  // than an unsigned 64-bit integer holds. The slots are (2^63 - 1) x 2880 + (2^63 - 1) x 96 + 2 x
  // 96.
  const ScriptSize size = MeasureScript({Start("9223372036854775807", "23 - 180 Rows", "7 - 16 Columns"),
                                         Start("0x7FFFFFFFFFFFFFFF", "0", "0"), Start("2", "0", "0")});
  EXPECT_TRUE(size.OverLimit());
  EXPECT_EQ(ScriptSizeText(size),
            "The script contains 18446744073709551616 frames. Its size is 27448755181679812801824 DododOzer "
            "BitSlots. It is over the limit of 128 Mbits.");
}

// Names match in any letter case. "MyLOOPer" shows that the two lookups differ: the background
// follows "loop" anywhere in the name, while the text colour stays at the default. Unlisted and
// empty names get a white background and text colour 0.
TEST(ScriptRowColoursTest, ByName) {
  const struct {
    const char* name;
    uint32_t background;
    uint32_t text;
  } cases[] = {
      {"Comment", 0xA07814, 0xFFFFFF},       {"COMMENT", 0xA07814, 0xFFFFFF},
      {"Loop Begin", 0xA01478, 0xFFFFFF},    {"loop end", 0xA01478, 0xFFFFFF},
      {"MyLOOPer", 0xA01478, 0x000000},      {"READ", 0xFFFFFF, 0x000080},
      {"write", 0xFFFFFF, 0x000080},         {"PING", 0xFFFFFF, 0x006400},
      {"USER DEFINED", 0xFFFFFF, 0x006400},  {"Data Line Error", 0xFFFFFF, 0xAB380F},
      {"Start Stream", 0xFFFFFF, 0x0000FF},  {"Stop Stream", 0xFFFFFF, 0x0000FF},
      {"PDM Enable", 0xFFFFFF, 0x0000FF},    {"Set SSP", 0xFFFFFF, 0xCF00CF},
      {"Clock Pause", 0xFFFFFF, 0x0000FF},   {"Set Clock Gear", 0xFFFFFF, 0x0000FF},
      {"Frame Start", 0xFFFFFF, 0x000000},   {"", 0xFFFFFF, 0x000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptRowBackground(c.name), c.background) << c.name;
    EXPECT_EQ(ScriptRowTextColour(c.name), c.text) << c.name;
  }
}

}  // namespace
}  // namespace corvalis
