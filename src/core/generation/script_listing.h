// What the finalize-script window shows of an expanded script: the frame
// count and size in bit slots with its label, and the colours of a row by the
// command name it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/model/wide_count.h"

namespace corvalis {

class Script;

// The limit of a script's size, in bit slots (the label calls it 128 Mbits).
inline constexpr int64_t kScriptSizeLimit = 131000000;

// Counted in 128 bits: repeats near the 64-bit limit neither wrap the sums nor
// bring a size over the limit back under it.
struct ScriptSize {
  WideCount frames = 0;    // sum of the Repeat values of the Frame Start entries
  WideCount bitSlots = 0;  // sum of Repeat x rows x columns of those entries
  bool OverLimit() const { return bitSlots > kScriptSizeLimit; }
};

// Counts the Frame Start entries (kind code 2) of the script; other entries,
// whatever frames they carry, count nothing.
ScriptSize MeasureScript(const Script& script);

// "The script contains N frames. Its size is S DododOzer BitSlots." and, over
// the limit, " It is over the limit of 128 Mbits.".
std::string ScriptSizeText(const ScriptSize& size);

// Colours (0xRRGGBB) of a script-list row by the name in its name column:
// the background of all its cells (white, 0xA07814 for "Comment", 0xA01478
// for any name containing "Loop") and the text colour of its name and
// summary columns. Names compare without letter case.
uint32_t ScriptRowBackground(const std::string& name);
uint32_t ScriptRowTextColour(const std::string& name);

}  // namespace corvalis
