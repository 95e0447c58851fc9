/*
 * Picks the colours of an event-list row from its name, its search state and the checker's mark.
 * Mark and number colours are tested against the result of RowBackground by ReadableOn, which
 * swaps a colour that is too faint for black or white. Name colours come from a table and skip
 * that test. Nothing here keeps state, so the calls may come in any order.
 */
#include "core/events/event_list_colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/model/text.h"

namespace corvalis {

namespace {

using namespace list_colour;

// The array size must match the number of entries: a spare, empty entry would match an empty name
// and give it black instead of no colour.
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

// Relative luminance of a 0xRRGGBB colour (sRGB channels made linear).
double Luminance(uint32_t colour) {
  const auto linear = [colour](int shift) {
    const double v = static_cast<double>((colour >> shift) & 0xFF) / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(16) + 0.7152 * linear(8) + 0.0722 * linear(0);
}

double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

uint32_t ReadableOn(uint32_t colour, uint32_t background) {
  // Warning blue on the search background reaches only about 2.1, so it becomes white there; on a
  // white row it stays blue.
  if (Contrast(colour, background) >= 3.0) return colour;
  return Contrast(kBlack, background) >= Contrast(kWhite, background) ? kBlack : kWhite;
}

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

std::optional<uint32_t> MarkTextColour(const std::string& name, const std::string& mark, bool searchHit) {
  const bool loopBegin = name == "Loop Begin";
  uint32_t colour = 0;
  if (mark == "E") {
    // Red on the loop background has a contrast of about 1.8. "Loop Begin" therefore starts from
    // white, while "Loop End" starts from red and is turned white by ReadableOn.
    colour = loopBegin ? kWhite : kErrorRed;
  } else if (mark == "W") {
    colour = loopBegin ? kLoopWarningOrange : kWarningBlue;
  } else {
    return std::nullopt;
  }
  return ReadableOn(colour, RowBackground(name, searchHit));
}

uint32_t NumberTextColour(const std::string& name, bool searchHit) {
  return ReadableOn(kBlack, RowBackground(name, searchHit));
}

}  // namespace corvalis
