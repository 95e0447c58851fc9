/*
 * Follows a GPI pattern search from typed text to hit label. CompileSearchText turns a text into a
 * mask and a value, CompileCriteria does so for the GPI text and the text of each signal, and
 * SearchPatterns compares these criteria, by position, with the traces that BuildTraces makes from
 * a small capture. Hits are frame numbers in rising order, which SearchHitText then turns into a
 * label.
 */
#include "core/capture/gpi_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpi_support.h"

namespace corvalis {
namespace {

TEST(GpiSearchGrammarTest, TextsBecomeMasksAndValues) {
  struct Case {
    const char* text;
    int mask;
    int value;
  };
  // In "0b1X0" the digits set mask bits and the X leaves a gap: mask 101 is 5 and value 100 is 4.
  // Plain numbers get the full mask 255, and their value is read as signed 16 bits, so 65535
  // becomes -1.
  for (const Case& c : {Case{"0b1X0", 5, 4}, Case{"0B101", 7, 5}, Case{"0bx1", 1, 1}, Case{"0b", 0, 0},
                        Case{"0bXX", 0, 0}, Case{"0b100000000", 255, 0}, Case{"GPI 0b 1 0 ", 7, 4},
                        Case{"5", 255, 5}, Case{"0x1F", 255, 31}, Case{"abc", 255, 0}, Case{"300", 255, 300},
                        Case{"65535", 255, -1}, Case{"32768", 255, -32768}, Case{"", 255, -1}}) {
    // A negative value is no criterion.
    const GpiCriterion criterion = CompileSearchText(c.text);
    EXPECT_EQ(criterion.Mask, c.mask) << c.text;
    EXPECT_EQ(criterion.Value, c.value) << c.text;
  }
}

TEST(GpiSearchGrammarTest, CriteriaComeFromTheGpiTextAndEachSignalsText) {
  Module1Module m;
  m.strGPISearchText = "0b1X0";
  m.iGPISlave = {1, 2};
  m.strGPISearchValue = {"", "0x1F"};
  const std::vector<GpiCriterion> criteria = CompileCriteria(m);
  // The GPI criterion comes first, then one per signal in table order. The empty text's -1 is kept
  // as 0xFFFF in the unsigned table.
  EXPECT_EQ(criteria, (std::vector<GpiCriterion>{{5, 4}, {255, -1}, {255, 31}}));
  EXPECT_EQ(m.iGPISearchMask, (std::vector<uint8_t>{5, 255, 255}));
  EXPECT_EQ(m.iGPISearchValue, (std::vector<uint16_t>{4, 0xFFFF, 31}));
}

std::vector<uint32_t> Search(const std::map<size_t, uint8_t>& gpi, size_t count, const std::string& text,
                             bool transitionOnly) {
  // Without signals the single criterion is compared with the GPI byte alone.
  const auto traces = BuildTraces(*test_gpi::Capture(count, {}, gpi), {});
  return SearchPatterns(*traces, {CompileSearchText(text)}, transitionOnly);
}

TEST(GpiSearchTest, HitsAreEveryMatchOrTheFirstOfEachRun) {
  const std::map<size_t, uint8_t> matches = {{0, 4}, {1, 4}, {2, 4}, {5, 4}, {9, 4}, {10, 4}};
  EXPECT_EQ(Search(matches, 12, "0b1X0", true), (std::vector<uint32_t>{0, 5, 9}));
  EXPECT_EQ(Search(matches, 12, "0b1X0", false), (std::vector<uint32_t>{0, 1, 2, 5, 9, 10}));
  EXPECT_EQ(Search({{1, 4}, {2, 4}}, 6, "4", true), (std::vector<uint32_t>{1}));
  // No criterion: every frame matches.
  EXPECT_EQ(Search({}, 4, "", true), (std::vector<uint32_t>{0}));
  EXPECT_EQ(Search({}, 4, "", false), (std::vector<uint32_t>{0, 1, 2, 3}));
  // A value beyond 8 bits finds nothing.
  EXPECT_TRUE(Search({{1, 44}}, 6, "300", false).empty());
}

TEST(GpiSearchTest, EveryCriterionMustHold) {
  const auto capture = test_gpi::Capture(12, {{3, test_walk::Write(1, 0x40, 0x21)}}, {{2, 1}, {5, 1}, {6, 1}, {8, 3}});
  const auto traces = BuildTraces(*capture, {{1, 0x40, 0xFF}});
  // GPI line 0 high and the register 0x21 (from frame 4 on).
  const std::vector<GpiCriterion> both = {CompileSearchText("0bXXXXXXX1"), CompileSearchText("0x21")};
  // The write in frame 3 shows from frame 4, so frame 2 fails on the register although its line is
  // high. Frame 7 has the line low, which makes 8 the start of a new run.
  EXPECT_EQ(SearchPatterns(*traces, both, false), (std::vector<uint32_t>{5, 6, 8}));
  EXPECT_EQ(SearchPatterns(*traces, both, true), (std::vector<uint32_t>{5, 8}));
  // An entry past the model's traces compares with 0.
  EXPECT_EQ(SearchPatterns(*traces, {CompileSearchText(""), CompileSearchText(""), CompileSearchText("0")}, true),
            (std::vector<uint32_t>{0}));
}

TEST(GpiSearchTest, ProgressCountsStepsOf512Frames) {
  // Whole steps only: 999 / 512 gives 1, and a last frame of -1 gives 0.
  EXPECT_EQ(SearchProgressMaximum(999), 1);
  EXPECT_EQ(SearchProgressMaximum(511), 0);
  EXPECT_EQ(SearchProgressMaximum(-1), 0);
  EXPECT_EQ(SearchProgressValue(511), 0);
  EXPECT_EQ(SearchProgressValue(512), 1);
  EXPECT_EQ(SearchProgressValue(999), 1);
}

TEST(GpiSearchTest, TheHitLabelNamesTheFrameAndItsPlace) {
  const std::vector<uint32_t> hits = {120, 4000};
  EXPECT_EQ(SearchHitText(hits, 0), "Frame 120 (1/2)");
  EXPECT_EQ(SearchHitText(hits, 1), "Frame 4000 (2/2)");
  EXPECT_EQ(SearchHitText(hits, 2), "");
}

}  // namespace
}  // namespace corvalis
