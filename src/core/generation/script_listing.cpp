/*
 * Sums an expanded script's frames and bit slots, words the result for display and picks row
 * colours from a command name. The measuring walk fills a ScriptSize that the label function
 * reads; the two colour functions depend on the name alone. Nothing here changes the script.
 */
#include "core/generation/script_listing.h"

#include <utility>

#include "core/checker/count_rule.h"
#include "core/model/event_records.h"
#include "core/model/module1.h"
#include "core/model/script.h"
#include "core/model/text.h"

namespace corvalis {

ScriptSize MeasureScript(const Script& script) {
  ScriptSize size;
  std::string scratch;
  for (size_t i = 0; i < script.size(); ++i) {
    if (!script.HasRecord(i)) continue;
    const uint8_t code = script.Entry(i).code;
    // An entry whose code is 0 is judged by the number leading its code text, so a Frame Start
    // counts in either form.
    if (code != 2 && (code != 0 || LeadingInteger(script.Code(i)) != 2)) continue;
    const auto value = [&](size_t k) -> const std::string& { return script.Value(i, k, scratch); };
    const int64_t repeat = CountValue(CountKind::FrameRepeat, value(0));
    const int64_t rows = Module1Module::GetRows(LeadingInteger(value(1)));
    const int64_t cols = Module1Module::GetColumns(LeadingInteger(value(2)));
    size.frames += repeat;
    // Widening the repeat first makes the whole product 128 bits wide. Repeat 10 with "0 - 48
    // rows" and "1 - 4 columns" adds 10 x 48 x 4 = 1920.
    size.bitSlots += WideCount{repeat} * rows * cols;
  }
  return size;
}

std::string ScriptSizeText(const ScriptSize& size) {
  std::string text = "The script contains " + WideCountText(size.frames) + " frames. Its size is " +
                     WideCountText(size.bitSlots) + " DododOzer BitSlots.";
  if (size.OverLimit()) text += " It is over the limit of 128 Mbits.";
  return text;
}

uint32_t ScriptRowBackground(const std::string& name) {
  uint32_t colour = 0xFFFFFF;
  if (Lower(name) == "comment") colour = 0xA07814;
  if (InStrNoCase(name, "loop") > 0) colour = 0xA01478;
  return colour;
}

uint32_t ScriptRowTextColour(const std::string& name) {
  static constexpr std::pair<const char*, uint32_t> kColours[] = {
      {"comment", 0xFFFFFF},       {"read", 0x000080},         {"write", 0x000080},
      {"ping", 0x006400},          {"user defined", 0x006400}, {"data line error", 0xAB380F},
      {"loop begin", 0xFFFFFF},    {"loop end", 0xFFFFFF},     {"start stream", 0x0000FF},
      {"stop stream", 0x0000FF},   {"pdm enable", 0x0000FF},   {"set ssp", 0xCF00CF},
      {"clock pause", 0x0000FF},   {"set clock gear", 0x0000FF},
  };
  const std::string key = Lower(name);
  for (const auto& [known, colour] : kColours)
    if (key == known) return colour;
  // The table matches whole names only, so another name that merely contains "loop" gets the loop
  // background but black text.
  return 0x000000;
}

}  // namespace corvalis
