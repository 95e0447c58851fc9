/*
 * Converts between numbers and their hexadecimal, decimal and binary texts, translates frame-shape
 * codes to row and column counts and back, and hands out slot colours and the manufacturer table.
 * The conversions and lookups keep no state, and a code outside its table gets a fallback value
 * instead of an error. StringValue builds on IntegerConversion, which passes hexadecimal text on
 * to HexPrefixValue. FillColorTable has to run before GetSlotColor, which otherwise hands out the
 * zeros that ColorSet starts with.
 */
#include "core/model/module1.h"

#include <locale>
#include <utility>

#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr uint32_t kGrey = 0xE7E7E7;

// The parts are not masked, so each must be at most 255 or it spills into its neighbour.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return (red << 16) | (green << 8) | blue;
}

// Rows per row-control code; code 15 has no row count of its own.
constexpr int64_t kRowsOfCode[24] = {48,  50,  60,  64, 75,  80,  125, 147, 96, 100, 120, 128,
                                     150, 160, 250, 48, 192, 200, 240, 256, 72, 144, 90,  180};

}  // namespace

// The hexadecimal digits at the start of `text` (none: 0); the value wraps.
uint64_t HexPrefixValue(std::string_view text) {
  uint64_t value = 0;
  for (const char c : text) {
    uint64_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = (value << 4) | digit;
  }
  return value;
}

uint64_t IntegerConversion(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  // This test comes before the sign is read, so "-&h10" counts as decimal text and gives 0.
  if (i + 1 < n && text[i] == '&' && (text[i + 1] == 'h' || text[i + 1] == 'H')) {
    return HexPrefixValue(text.substr(i + 2));
  }
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint64_t value = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<uint64_t>(text[i] - '0');
    // Checked before multiplying, because a wrapped product could no longer be recognised. The
    // bound is exact: value * 10 + digit fits just when this test fails.
    if (value > (UINT64_MAX - digit) / 10) {
      value = UINT64_MAX;  // saturate on overflow
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? ~value + 1 : value;
}

uint64_t Module1Module::Bit_Set(uint64_t value, int64_t bit, uint8_t state) {
  // Shifting a 64-bit value by 64 or more is undefined, so other positions leave the value as it
  // is.
  if (bit < 0 || bit > 63) return value;
  const uint64_t mask = uint64_t{1} << bit;
  return (value & ~mask) + (state != 0 ? mask : 0);
}

uint64_t Module1Module::Bit_Test(uint64_t value, int64_t bit) {
  if (bit < 0 || bit > 63) return 0;
  return (value >> bit) & 1;
}

std::string Module1Module::GetDecimalSeparator() {
  try {
    // The empty name selects the user's locale from the environment and throws when that locale is
    // unavailable. The program's global locale stays unchanged.
    const std::locale user("");
    return std::string(1, std::use_facet<std::numpunct<char>>(user).decimal_point());
  } catch (const std::exception&) {
    return ".";
  }
}

// Euclid's algorithm with the larger number first: 48 and 64 give 64 % 48 = 16, then 48 % 16 = 0,
// so 16. If the smaller number is 0 the loop never runs and the result is 0, which PPCM tests
// before dividing.
int64_t Module1Module::PGCD(int64_t a, int64_t b) {
  int64_t x = a;
  int64_t y = b;
  if (b >= a) {
    x = b;
    y = a;
  }
  while (y != 0) {
    const int64_t r = (y == -1) ? 0 : x % y;  // x % -1 would overflow for the smallest value
    if (r == 0) return y;
    x = y;
    y = r;
  }
  return 0;
}

int64_t Module1Module::PPCM(int64_t a, int64_t b) {
  const int64_t divisor = PGCD(a, b);
  if (divisor == 0) return 0;
  // The divisor divides a, so the integer quotient is exact. Wraps on overflow.
  const uint64_t quotient =
      (divisor == -1) ? ~static_cast<uint64_t>(a) + 1 : static_cast<uint64_t>(a / divisor);
  return static_cast<int64_t>(static_cast<uint64_t>(b) * quotient);
}

uint64_t Module1Module::StringValue(const std::string& text) {
  if (text.empty()) return 0;
  const int64_t x = InStrNoCase(text, "x");
  if (x == 0) return IntegerConversion(text);
  const std::string digits = Mid(text, x + 1);
  const auto length = static_cast<int64_t>(digits.size());
  if (length <= 8) return IntegerConversion("&h" + digits);
  // More than eight digits are converted in two halves: "0x123456789" gives low 0x23456789 and
  // high 1, joined as 1 * 2^32 + low.
  const uint64_t low = IntegerConversion("&h" + Right(digits, 8));
  const uint64_t high = IntegerConversion("&h" + Left(digits, length - 8));
  return high * 4294967296ULL + low;
}

std::string Module1Module::CHex(int64_t n) {
  std::string text = HexDigits(n);
  if (text.size() % 2 != 0) text = "0" + text;
  return text;
}

std::string Module1Module::CHex16(int64_t n) {
  std::string text = CHex(n);
  // CHex returns an even number of digits, so only a two-digit text needs filling up: "05" becomes
  // "0005", while "012345" stays longer than four digits.
  if (text.size() < 3) text = "00" + text;
  return text;
}

std::string Module1Module::CHex32(int64_t n) {
  return Right("00000000" + HexDigits(n), 8);
}

std::string Module1Module::CBin(uint32_t value, uint8_t count) {
  std::string text = "0b";
  // The counter is signed so that a count of 0 starts at -1 and yields just "0b". Bits run from
  // high to low: value 5 with count 4 gives "0b0101".
  for (int64_t bit = static_cast<int64_t>(count) - 1; bit >= 0; --bit) {
    text += Bit_Test(value, bit) == 1 ? '1' : '0';
  }
  return text;
}

int64_t Module1Module::GetRows(int64_t code) {
  if (code < 0 || code > 23) return 48;
  return kRowsOfCode[code];
}

int64_t Module1Module::GetColumns(int64_t code) {
  if (code < 0 || code > 7) return 0;
  return 2 * (code + 1);
}

int64_t Module1Module::GetRowCtrl(int64_t rows) {
  if (rows == 48) return 0;
  for (int64_t code = 1; code < 24; ++code) {
    if (code != 15 && kRowsOfCode[code] == rows) return code;
  }
  // An unknown row count gets the same code as 48 rows, so callers cannot tell the two apart.
  return 0;
}

int64_t Module1Module::BootRowCode(int64_t position) {
  if (position < 0 || position > 22) return -1;
  return position < 15 ? position : position + 1;
}

int64_t Module1Module::BootRowPosition(int64_t code) {
  if (code < 0 || code > 23 || code == 15) return -1;
  return code < 15 ? code : code - 1;
}

uint32_t Module1Module::GetSlotColor() {
  for (size_t i = 0; i <= 255; ++i) {
    if (ColorUsed[i] == 0) {
      // The mark is set before the colour is returned, so the next call moves on to a later free
      // entry.
      ColorUsed[i] = 1;
      return ColorSet[i];
    }
  }
  return kGrey;
}

std::string Module1Module::ManID() {
  if (manIDRead_ || !ManIDLoader) return manIDText_;
  // Set before the loader runs, so a loader that throws is not tried again. Without a loader the
  // flag stays false, and one set later is still used.
  manIDRead_ = true;
  try {
    manIDText_ = ManIDLoader();
  } catch (...) {
    manIDText_.clear();
  }
  return manIDText_;
}

void Module1Module::FillColorTable() {
  static constexpr uint32_t kFixed[24] = {
      Rgb(166, 237, 167), Rgb(255, 255, 135), Rgb(255, 221, 161), Rgb(255, 230, 220), Rgb(252, 202, 255),
      Rgb(183, 185, 255), Rgb(161, 232, 255), Rgb(125, 219, 202), Rgb(120, 212, 120), Rgb(224, 235, 53),
      Rgb(255, 186, 66),  Rgb(235, 220, 220), Rgb(247, 137, 254), Rgb(148, 175, 253), Rgb(74, 208, 252),
      Rgb(36, 220, 188),  Rgb(138, 255, 139), Rgb(244, 255, 161), Rgb(205, 169, 105), Rgb(215, 115, 90),
      Rgb(191, 144, 194), Rgb(96, 137, 255),  Rgb(92, 160, 183),  Rgb(141, 184, 176)};
  for (size_t i = 0; i < 24; ++i) ColorSet[i] = kFixed[i];
  for (uint32_t i = 24; i <= 255; ++i) {
    const uint32_t k = i + 7;
    // Each remainder is at most 191, so no part exceeds 254 and all fit Rgb. Entry 24 has k = 31
    // and becomes (251, 55, 223).
    ColorSet[i] = Rgb((260 * k % 192) + 63, (360 * k % 192) + 31, (160 * k % 192) + 63);
    ColorUsed[i] = 0;
  }
}

}  // namespace corvalis
