// The colours of the event list's rows: backgrounds by the row's name and
// search mark, text colours by name and by the checker's mark. Colours are
// 24-bit RGB values (0xRRGGBB).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvalis {

namespace list_colour {
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kCommentBackground = 0xA07814;
inline constexpr uint32_t kLoopBackground = 0xA01478;
inline constexpr uint32_t kSearchBackground = 0x000064;
inline constexpr uint32_t kErrorRed = 0xFF0000;
inline constexpr uint32_t kWarningBlue = 0x0000FF;
inline constexpr uint32_t kLoopWarningOrange = 0xFF9036;
inline constexpr uint32_t kCommandNavy = 0x000080;
inline constexpr uint32_t kCommandGreen = 0x006400;
inline constexpr uint32_t kMacroPurple = 0x800080;
inline constexpr uint32_t kErrorInsertionBrown = 0xAB380F;
inline constexpr uint32_t kSspMagenta = 0xCF00CF;
}  // namespace list_colour

// Background of every cell of a row whose column 2 reads `name`: the search
// background for the search hit, else the loop background for a name that
// contains "Loop", the comment background for "Comment", white otherwise.
uint32_t RowBackground(const std::string& name, bool searchHit);

// Text colour of columns 2 and 3 by the row's name (compared in full); none
// for a name that keeps the default colour. White for the search hit.
std::optional<uint32_t> NameTextColour(const std::string& name, bool searchHit);

// Text colour of the checker's mark ("E", "W") in column 1 of a row named
// `name`, readable on the row's background; none for no mark.
std::optional<uint32_t> MarkTextColour(const std::string& name, const std::string& mark, bool searchHit);

// Text colour of the row number in column 0: black, or white on the dark
// loop and search backgrounds.
uint32_t NumberTextColour(const std::string& name, bool searchHit);

// `colour` when it stands out from `background` (a contrast ratio of at
// least 3 to 1 between their relative luminances), else black or white,
// whichever stands out more.
uint32_t ReadableOn(uint32_t colour, uint32_t background);

}  // namespace corvalis
