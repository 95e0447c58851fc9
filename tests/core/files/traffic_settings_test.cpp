/*
 * Checks how generator settings pass between text and stored numbers: menu lists, number fields,
 * the ping interval field, PCM clock choices and script lines. Number fields are read into scaled
 * 64-bit integers with a verdict beside the value, and the reading test pins literal results that
 * the round-trip test then relies on. Menu settings are stored as positions, so other tests tie a
 * position to its item text and to the range a setting may hold. The tests share no state and can
 * run in any order.
 */
#include "core/files/traffic_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/files/startup.h"
#include "core/model/module1.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

// A menu position is not always the number its text shows. In the boot rows, position 14 reads 14
// but position 15 reads 16, because 15 is skipped, and the last position, 22, reads 23.
// BootRowCode must skip the same number, or the menu would show one row count while the module
// used another.
TEST(TrafficSettingsTest, MenuItemLists) {
  EXPECT_EQ(AuxClockItems().size(), 12u);
  EXPECT_EQ(AuxClockItems()[9], "9.6");
  EXPECT_EQ(BootFrequencyItems().size(), 9u);
  const auto rows = BootRowItems();
  // A fatal check, because the lines below index up to 22 and would read past the end of a shorter
  // list.
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows[0], "0 - 48 rows");
  EXPECT_EQ(rows[14], "14 - 250 rows");
  EXPECT_EQ(rows[15], "16 - 192 rows");
  EXPECT_EQ(Module1Module::BootRowCode(15), 16);
  EXPECT_EQ(rows[22], "23 - 180 rows");
  const auto columns = BootColumnItems();
  ASSERT_EQ(columns.size(), 8u);
  EXPECT_EQ(columns[7], "7 - 16 columns");
  EXPECT_EQ(ConnectorModeItems()[2], "PDM - 4 Ch. IN && 4 Ch. OUT");
  const auto addresses = TrackAddressItems();
  // The 14 addresses end at 15, so the address has to come from the item and not from its position
  // 13.
  ASSERT_EQ(addresses.size(), 14u);
  EXPECT_EQ(addresses[13], "15");
  EXPECT_EQ(TrackPortItems().size(), 15u);
}

// The one reading of a number field: what the field takes is read exactly; a text it refuses reads
// as nothing, so a validator refuses it key by key.
TEST(TrafficSettingsTest, NumberFieldReading) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  using K = NumberText;
  // The value is in the field's smallest unit: thousandths for a level, millionths for the two
  // frequency fields, ones for the integer fields. A text that is refused or unfinished pairs with
  // 0.
  struct Case {
    const char* text;
    NumberField field;
    NumberText kind;
    int64_t value;
  };
  // Comma and point both separate decimals, so "1,8" gives 1 * 1000 + 800 = 1800. Unfinished is
  // for text that more typing could complete, such as a lone "-" in a level field; the auxiliary
  // clock takes no sign and refuses it at once. The limits are tested on the scaled value:
  // 9223372036854775.807 is exactly the 64-bit maximum, one more thousandth is refused, and the
  // negative side reaches one step further.
  const Case cases[] = {
      {"1.8", kLevelField, K::kNumber, 1800},
      {"1,8", kLevelField, K::kNumber, 1800},
      {"1.005", kLevelField, K::kNumber, 1005},  // exact, not 1004.999...
      {"1.", kLevelField, K::kNumber, 1000},
      {".5", kLevelField, K::kNumber, 500},
      {"-1.2", kLevelField, K::kNumber, -1200},
      {"007", kLevelField, K::kNumber, 7000},
      {"1.0005", kLevelField, K::kRefused, 0},  // a fourth decimal: no whole mV
      {"1.8V", kLevelField, K::kRefused, 0},
      {" 2.5", kLevelField, K::kRefused, 0},
      {"1.2.3", kLevelField, K::kRefused, 0},
      {"+1", kLevelField, K::kRefused, 0},
      {"1e3", kLevelField, K::kRefused, 0},
      {"", kLevelField, K::kUnfinished, 0},
      {"-", kLevelField, K::kUnfinished, 0},
      {",", kLevelField, K::kUnfinished, 0},
      {"-.", kLevelField, K::kUnfinished, 0},
      // The bounds of 64 bits, in mV.
      {"9223372036854775.807", kLevelField, K::kNumber, kMax},
      {"9223372036854775.808", kLevelField, K::kRefused, 0},
      {"9223372036854776", kLevelField, K::kRefused, 0},
      {"-9223372036854775.808", kLevelField, K::kNumber, kMin},
      {"-9223372036854775.809", kLevelField, K::kRefused, 0},
      {"99999999999999999999", kLevelField, K::kRefused, 0},
      // MHz to Hz; the auxiliary clock holds 32 bits without sign.
      {"11.2896", kBootFrequencyField, K::kNumber, 11289600},
      {"2.8824", kAuxClockField, K::kNumber, 2882400},
      {"12", kAuxClockField, K::kNumber, 12000000},
      {"4294.967295", kAuxClockField, K::kNumber, 4294967295},
      {"4294.967296", kAuxClockField, K::kRefused, 0},
      {"5000", kAuxClockField, K::kRefused, 0},
      {"-1", kAuxClockField, K::kRefused, 0},
      {"-", kAuxClockField, K::kRefused, 0},
      {"0.0000001", kAuxClockField, K::kRefused, 0},
      // Whole numbers.
      {"9223372036854775807", kIntegerField, K::kNumber, kMax},
      {"9223372036854775808", kIntegerField, K::kRefused, 0},
      {"-9223372036854775808", kIntegerField, K::kNumber, kMin},
      {"12 errors", kIntegerField, K::kRefused, 0},
      {"1.0", kIntegerField, K::kRefused, 0},
      {".", kIntegerField, K::kRefused, 0},
      {"200", kWholeNumberField, K::kNumber, 200},
      {"-5", kWholeNumberField, K::kRefused, 0},
  };
  for (const Case& c : cases) {
    const NumberReading reading = ReadNumberField(c.text, c.field);
    EXPECT_EQ(reading.kind, c.kind) << c.text;
    // The value is compared for refused texts too, so a partly read number must not leak out
    // beside the verdict.
    EXPECT_EQ(reading.value, c.value) << c.text;
  }
}

// What a field shows of a value reads back to the value, at the bounds too.
TEST(TrafficSettingsTest, NumberFieldTextReadsBackExactly) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t value;
    NumberField field;
    const char* separator;
    const char* text;
  };
  // The text drops trailing zeros of the fraction but keeps its leading ones: 12288000 becomes
  // "12.288" and 5 becomes "0.005". The minimum is a case of its own because its magnitude does
  // not fit a signed 64-bit integer, so it cannot simply be negated before printing.
  const Case cases[] = {
      {1800, kLevelField, ".", "1.8"},
      {3072000, kAuxClockField, ",", "3,072"},
      {12288000, kBootFrequencyField, ".", "12.288"},
      {0, kLevelField, ".", "0"},
      {5, kLevelField, ".", "0.005"},
      {-5, kLevelField, ".", "-0.005"},
      {-1200, kLevelField, ".", "-1.2"},
      {4294967295, kAuxClockField, ".", "4294.967295"},
      {kMax, kLevelField, ".", "9223372036854775.807"},
      {kMin, kLevelField, ".", "-9223372036854775.808"},
      {kMin, kIntegerField, ".", "-9223372036854775808"},
      {42, kIntegerField, ",", "42"},
  };
  for (const Case& c : cases) {
    // The separator matters only when writing; the reading below is not told which one was used.
    EXPECT_EQ(NumberFieldText(c.value, c.field, c.separator), c.text);
    const NumberReading back = ReadNumberField(c.text, c.field);
    EXPECT_EQ(back.kind, NumberText::kNumber) << c.text;
    EXPECT_EQ(back.value, c.value) << c.text;
  }
  // Menu items are written with a point and written back here with a comma, so "9.6" goes to
  // 9600000, then "9,6", then 9600000 again.
  for (const std::string& item : AuxClockItems()) {
    const int64_t hz = ReadNumberField(item, kAuxClockField).value;
    EXPECT_EQ(ReadNumberField(NumberFieldText(hz, kAuxClockField, ","), kAuxClockField).value, hz) << item;
  }
}

// This field is more lenient than ReadNumberField: leading digits count and the rest is dropped,
// so "40abc" gives 40. Results under 2, and empty text, are raised to 2, and a number too large
// for 64 bits stops at the maximum.
TEST(TrafficSettingsTest, PingIntervalField) {
  for (const auto& [text, interval] : std::vector<std::pair<std::string, int64_t>>{
           {"16", 16}, {"", 2}, {"1", 2}, {"-5", 2}, {"40abc", 40}, {"99999999999999999999", INT64_MAX}})
    EXPECT_EQ(PingIntervalOfText(text), interval) << text;
  EXPECT_EQ(PingFieldText(16, "40"), "16");
  // An interval of 0 leaves the field's present text as it was, even where that text is no plain
  // number.
  EXPECT_EQ(PingFieldText(0, "40 frames"), "40 frames");
  // A setting below 2 that is not 0 (as a file may hold it) inserts every 2 frames: the field says so.
  EXPECT_EQ(PingFieldText(1, "64"), "2");
  EXPECT_EQ(PingFieldText(-1, "x"), "2");
}

// Each menu and check-box setting holds one of its choices; one step past either end is none.
TEST(TrafficSettingsTest, SettingsHoldTheirChoices) {
  // Default settings must pass, since each case below changes a single field of them and blames
  // the result on that field.
  EXPECT_TRUE(SettingsHoldTheirChoices(GeneratorSettings{}));
  struct Case {
    const char* setting;
    std::function<void(GeneratorSettings&, int64_t)> set;
    // The highest valid position, not the number of choices: 22 for the 23 boot row items.
    int64_t last;
  };
  const Case cases[] = {
      {"iBusHold", [](GeneratorSettings& s, int64_t v) { s.iBusHold = v; }, 1},
      {"iClkZin", [](GeneratorSettings& s, int64_t v) { s.iClkZin = v; }, 1},
      {"iPllBypass", [](GeneratorSettings& s, int64_t v) { s.iPllBypass = v; }, 1},
      {"iClockSource", [](GeneratorSettings& s, int64_t v) { s.iClockSource = v; }, 1},
      {"iBootCols", [](GeneratorSettings& s, int64_t v) { s.iBootCols = v; }, 7},
      {"iBootRows", [](GeneratorSettings& s, int64_t v) { s.iBootRows = v; }, 22},
      {"iPDMSetup", [](GeneratorSettings& s, int64_t v) { s.iPDMSetup = v; }, 5},
      {"iPCMClockMode", [](GeneratorSettings& s, int64_t v) { s.iPCMClockMode = v; }, 2},
      {"iPCMSampleRate", [](GeneratorSettings& s, int64_t v) { s.iPCMSampleRate = v; }, 17},
      {"iPCMClockDiv", [](GeneratorSettings& s, int64_t v) { s.iPCMClockDiv = v; }, 15},
      {"flgPxMOTrack", [](GeneratorSettings& s, int64_t v) { s.flgPxMOTrack = v; }, 1},
      {"flgEnableAutoRestart", [](GeneratorSettings& s, int64_t v) { s.flgEnableAutoRestart = v; }, 1},
  };
  for (const Case& c : cases) {
    for (const auto& [value, holds] :
         std::vector<std::pair<int64_t, bool>>{{0, true}, {c.last, true}, {-1, false}, {c.last + 1, false}}) {
      // A new object for each value keeps an earlier bad value from deciding the next result.
      GeneratorSettings s;
      c.set(s, value);
      EXPECT_EQ(SettingsHoldTheirChoices(s), holds) << c.setting << " " << value;
    }
  }
  GeneratorSettings output;
  output.iClockOutput = 1;
  EXPECT_TRUE(SettingsHoldTheirChoices(output));
  output.iClockOutput = 2;
  EXPECT_FALSE(SettingsHoldTheirChoices(output));
}

TEST(TrafficSettingsTest, PcmClockValues) {
  // The clock is 64 times the sample rate: 352.8 kHz gives 352800 * 64 = 22579200 Hz, and 11.025
  // kHz gives 705600 Hz.
  EXPECT_EQ(PCMFreqOfRateText("352.8"), 22579200);
  EXPECT_EQ(PCMFreqOfRateText("384"), 24576000);
  EXPECT_EQ(PCMFreqOfRateText("48"), 3072000);
  EXPECT_EQ(PCMFreqOfRateText("11.025"), 705600);
  // A rate can be looked up by its text or by its menu position, and both ways must agree for each
  // item. Reordering the items without the position lookup fails here.
  for (size_t i = 0; i < kPCMSampleRateItems.size(); ++i)
    EXPECT_EQ(PCMFreqOfRateText(kPCMSampleRateItems[i]), PCMFreqOfPosition(static_cast<int64_t>(i)));
  EXPECT_EQ(PCMDividerOfText("25"), 25);
  for (size_t i = 0; i < kPCMDividerItems.size(); ++i)
    EXPECT_EQ(PCMDividerOfText(kPCMDividerItems[i]), PCMDividerOfPosition(static_cast<int64_t>(i)));
}

// A lone CR, a lone LF and a CR LF pair each count as one break. A break at the end opens one
// more, empty line, while an empty text has no lines at all.
TEST(TrafficSettingsTest, ScriptDefinitionLines) {
  EXPECT_TRUE(ScriptDefinitionLines("").empty());
  EXPECT_EQ(ScriptDefinitionLines("one\rtwo"), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ScriptDefinitionLines("one\ntwo\r\n"), (std::vector<std::string>{"one", "two", ""}));
}

}  // namespace
}  // namespace corvalis
