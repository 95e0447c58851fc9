// Which texts are counts the traffic generator can run, by kind of count.
#include "core/checker/count_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvalis {
namespace {

constexpr int64_t kLargest = 9223372036854775807;

TEST(CountRuleTest, WhichTextsAreCountsOfEachKind) {
  using K = CountKind;
  const struct {
    CountKind kind;
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      // Decimal and 0x hexadecimal counts, from 0 to the largest signed 64-bit number.
      {K::FrameRepeat, "1", 1},
      {K::FrameRepeat, "0", 0},
      {K::FrameRepeat, "007", 7},
      {K::FrameRepeat, "100000000000000000", 100000000000000000},
      {K::FrameRepeat, "9223372036854775807", kLargest},
      {K::FrameRepeat, "0x10", 16},
      {K::FrameRepeat, "0XfF", 255},
      {K::FrameRepeat, "0x7FFFFFFFFFFFFFFF", kLargest},
      {K::ResetCycles, "2048", 2048},
      {K::ResetCycles, "0x800", 2048},
      {K::LoopRepeat, "4", 4},
      {K::LoopRepeat, "0x0F", 15},
      {K::LoopRepeat, "Infinite", 0},
      {K::RestartDelay, "1", 1},
      {K::RestartDelay, "0x10", 16},
      {K::RestartDelay, "&h10", 16},
      {K::RestartDelay, "", 0},  // the hidden delay of ACTIVATE CLOCK STOP, which files do not save
      {K::SyncPeriod, "0", 0},
      {K::SyncPeriod, "12", 12},
      {K::StoppingFrame, "0 - No", 0},
      {K::StoppingFrame, "1 - Yes", 1},
      {K::StoppingFrame, "1", 1},
      // Not counts: negative, not a number, beyond the largest count.
      {K::FrameRepeat, "-5", std::nullopt},
      {K::FrameRepeat, "abc", std::nullopt},
      {K::FrameRepeat, "", std::nullopt},
      {K::FrameRepeat, "+5", std::nullopt},
      {K::FrameRepeat, " 5", std::nullopt},
      {K::FrameRepeat, "5 ", std::nullopt},
      {K::FrameRepeat, "12abc", std::nullopt},
      {K::FrameRepeat, "1.5", std::nullopt},
      {K::FrameRepeat, "9223372036854775808", std::nullopt},
      {K::FrameRepeat, "99999999999999999999", std::nullopt},
      {K::FrameRepeat, "0x", std::nullopt},
      {K::FrameRepeat, "0x8000000000000000", std::nullopt},
      {K::FrameRepeat, "0xFFFFFFFFFFFFFFFF", std::nullopt},
      {K::FrameRepeat, "0x1G", std::nullopt},
      {K::FrameRepeat, "Infinite", std::nullopt},  // only a loop runs for ever
      {K::FrameRepeat, "&h10", std::nullopt},      // written as it stands: the generator reads no "&h"
      {K::ResetCycles, "-5", std::nullopt},
      {K::LoopRepeat, "-5", std::nullopt},
      {K::LoopRepeat, "-1", std::nullopt},
      {K::LoopRepeat, "infinite", std::nullopt},
      {K::LoopRepeat, "99999999999999999999", std::nullopt},
      {K::RestartDelay, "-1", std::nullopt},
      {K::RestartDelay, "12x5", std::nullopt},
      {K::RestartDelay, "&h8000000000000000", std::nullopt},
      {K::SyncPeriod, "0x10", std::nullopt},  // the expansion reads the period as a decimal number
      {K::SyncPeriod, "-1", std::nullopt},
      {K::StoppingFrame, "2 - Maybe", std::nullopt},
      {K::StoppingFrame, "Yes", std::nullopt},
      {K::StoppingFrame, "", std::nullopt},
      {K::StoppingFrame, "-1 - No", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadCount(c.kind, c.text), c.value) << static_cast<int>(c.kind) << " \"" << c.text << "\"";
  }
}

// The number every reader takes: a count's own number, hexadecimal ones included; a text that is no
// count by its leading decimal digits.
TEST(CountRuleTest, CountValueIsTheNumberOfTheCount) {
  using K = CountKind;
  const struct {
    CountKind kind;
    const char* text;
    int64_t value;
  } cases[] = {
      {K::FrameRepeat, "16", 16},          {K::FrameRepeat, "0x10", 16},
      {K::FrameRepeat, "0x7FFFFFFFFFFFFFFF", kLargest},
      {K::ResetCycles, "0X800", 2048},     {K::LoopRepeat, "0xF", 15},
      {K::LoopRepeat, "Infinite", 0},      {K::RestartDelay, "&h10", 16},
      {K::RestartDelay, "", 0},            {K::StoppingFrame, "1 - Yes", 1},
      {K::SyncPeriod, "4", 4},
      // No counts.
      {K::FrameRepeat, "&h10", 0},         {K::SyncPeriod, "4x", 4},
      {K::SyncPeriod, "-2", -2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountValue(c.kind, c.text), c.value) << static_cast<int>(c.kind) << " \"" << c.text << "\"";
  }
}

TEST(CountRuleTest, CountParametersAndTheirMessage) {
  const auto names = [](EventKind kind) {
    std::string text;
    for (const CountParameter& parameter : CountParametersOf(kind)) {
      text += std::to_string(parameter.index) + ":" + parameter.name + ";";
    }
    return text;
  };
  EXPECT_EQ(names(EventKind::FrameStart), "0:Repeat;");
  EXPECT_EQ(names(EventKind::LoopBegin), "0:Repeat (CNT);");
  EXPECT_EQ(names(EventKind::Reset), "0:Number of clock cycles (NBC);");
  EXPECT_EQ(names(EventKind::ClockPause), "0:Restart Delay in frames (RD);1:Stopping Frame (SF);");
  EXPECT_EQ(names(EventKind::SetSSP), "0:Period (P);");
  for (const EventKind lenient : {EventKind::Write, EventKind::Read, EventKind::Ping, EventKind::UserDefined,
                                  EventKind::LoopEnd, EventKind::SetFrameShape}) {
    EXPECT_EQ(names(lenient), "");
  }
  EXPECT_EQ(CountNotRunText("row 4", CountParametersOf(EventKind::LoopBegin)[0], "-5"),
            "The Repeat (CNT) of row 4 is \"-5\", not a count the generator can run (it takes a whole number "
            "from 0 to 9223372036854775807, decimal or hexadecimal after 0x, or \"Infinite\")");
  EXPECT_EQ(
      CountNotRunText(CountFramePlace("Set SSP", "row 3"), CountParametersOf(EventKind::SetSSP)[0], "x"),
      "The Period (P) of the Set SSP frame of row 3 is \"x\", not a count the generator can run (it takes a "
      "whole number from 0 to 9223372036854775807 in decimal)");
  // A control character is shown, not written.
  EXPECT_EQ(CountNotRunText("row 0", CountParametersOf(EventKind::FrameStart)[0], std::string("3\0\x1B", 3))
                .substr(0, 34),
            "The Repeat of row 0 is \"3\\x00\\x1B\"");
}

}  // namespace
}  // namespace corvalis
