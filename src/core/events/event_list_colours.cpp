#include "core/events/event_list_colours.h"

#include <array>
#include <string_view>
#include <utility>

#include "core/model/text.h"

namespace corvalis {

namespace {

using namespace list_colour;

constexpr std::array<std::pair<std::string_view, uint32_t>, 26> kNameColours = {{
    {"Comment", kWhite},
    {"READ", kCommandNavy},
    {"WRITE", kCommandNavy},
    {"PING", kCommandGreen},
    {"USER DEFINED", kCommandGreen},
    {"SEND MESSAGE", kMacroPurple},
    {"SET FRAME SHAPE", kMacroPurple},
    {"SET PAGE ADDRESS", kMacroPurple},
    {"CONFIGURE DATA PORT", kMacroPurple},
    {"PREPARE CHANNELS", kMacroPurple},
    {"CONFIGURE CHANNELS", kMacroPurple},
    {"SET PCMO CLOCK", kMacroPurple},
    {"DEVICE ENUMERATION", kMacroPurple},
    {"PREPARE CLOCK STOP", kMacroPurple},
    {"ACTIVATE CLOCK STOP", kMacroPurple},
    {"CHANGE CLOCK GEAR", kMacroPurple},
    {"Data Line Error", kErrorInsertionBrown},
    {"Set Monitoring Outputs", kErrorInsertionBrown},
    {"Set Trig OUT", kWarningBlue},
    {"Set Clock Gear", kWarningBlue},
    {"PDM Enable", kWarningBlue},
    {"Clock Pause", kWarningBlue},
    {"Start Stream", kWarningBlue},
    {"Stop Stream", kWarningBlue},
    {"Loop Begin", kWhite},
    {"Loop End", kWhite},
}};

}  // namespace

uint32_t RowBackground(const std::string& name, bool searchHit) {
  if (searchHit) return kSearchBackground;
  if (InStr(name, "Loop") > 0) return kLoopBackground;
  if (name == "Comment") return kCommentBackground;
  return kWhite;
}

std::optional<uint32_t> NameTextColour(const std::string& name, bool searchHit) {
  if (searchHit) return kWhite;
  if (name == "Set SSP") return kSspMagenta;
  for (const auto& [known, colour] : kNameColours)
    if (known == name) return colour;
  return std::nullopt;
}

std::optional<uint32_t> MarkTextColour(const std::string& name, const std::string& mark) {
  const bool loopBegin = name == "Loop Begin";
  if (mark == "E") return loopBegin ? kWhite : kErrorRed;
  if (mark == "W") return loopBegin ? kLoopWarningOrange : kWarningBlue;
  return std::nullopt;
}

}  // namespace corvalis
