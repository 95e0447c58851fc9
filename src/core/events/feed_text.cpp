/*
 * Converts channel feed texts to and from their parts and finds the N/M pairs that produce a
 * waveform's frequency. ParseFeedText sorts a text by prefix, then by keyword, and leaves
 * waveforms to ReadWaveform, which reads its numbers through ReadDecimal. The frame rate that
 * FeedFrameRate derives from a stream reference is the kind of value that GetNM, KeepsRatio and
 * FrequencySuggestions take as an argument. Text positions count from 1, with 0 for "not found",
 * and much of the arithmetic on them relies on that.
 */
#include "core/events/feed_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/events/stream_reference.h"
#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && Upper(text.substr(0, prefix.size())) == Upper(prefix);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Position (1-based) of `find` in `text` at or after `start`, letter case
// ignored; 0 when absent.
int64_t FindNoCase(int64_t start, const std::string& text, const std::string& find) {
  return InStr(start, Upper(text), Upper(find));
}

double ParseCanonical(const std::string& text) {
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars ignores the locale and accepts only "." as separator, which is why the
  // canonical text is passed here. A number beyond the range of a double gives 0.
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc()) return 0;
  return value;
}

void ReadWaveform(const std::string& text, FeedText& feed) {
  const std::string upper = Upper(text);
  // The wave number: the last of the keywords that the text holds.
  if (InStr(upper, "SINE") > 0) feed.wave = 0;
  if (InStr(upper, "SQUARE") > 0) feed.wave = 1;
  if (InStr(upper, "TRIANGLE") > 0) feed.wave = 2;

  const int64_t colon = InStr(text, ":");
  // Without a colon the name comes from the wave number, and the frequency is then read from the
  // start of the text, because `from` becomes 1.
  feed.waveName = colon > 0 ? Left(text, colon - 1) : kWaveNames[feed.wave];

  const int64_t from = colon + 1;
  // "kHz" has to be looked for before "Hz", which it contains: otherwise "1.5kHz" would be read as
  // 1.5 instead of 1500.
  const int64_t kiloHertz = FindNoCase(from, text, "kHz");
  if (kiloHertz > 0) {
    feed.frequency = ReadDecimal(Mid(text, from, kiloHertz - from), 3);
  } else if (const int64_t hertz = FindNoCase(from, text, "Hz"); hertz > 0) {
    feed.frequency = ReadDecimal(Mid(text, from, hertz - from), 0);
  } else {
    // No unit: the number after the colon counts as kHz, as the selector
    // writes it.
    feed.frequency = ReadDecimal(Mid(text, from), 3);
  }

  const int64_t semicolon = InStr(text, ";");
  // ReadDecimal stops at the first character that is not part of the number, so "-10dBFs" gives
  // -10. Without a semicolon the amplitude stays 0.
  if (semicolon > 0) feed.amplitude = ReadDecimal(Mid(text, semicolon + 1), 0);
}

}  // namespace

// The point is moved within the string of digits rather than by multiplying a double, so the
// canonical text carries no rounding error.
DecimalNumber ReadDecimal(const std::string& text, int64_t shift) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string whole;
  while (i < text.size() && IsDigit(text[i])) whole += text[i++];
  std::string fraction;
  // A separator counts only when a digit follows: "5." reads as 5, and ".5" as 0.5.
  if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && IsDigit(text[i + 1])) {
    ++i;
    while (i < text.size() && IsDigit(text[i])) fraction += text[i++];
  }
  DecimalNumber number;
  if (whole.empty() && fraction.empty()) return number;

  std::string digits = whole + fraction;
  // `point` is the number of digits before the decimal point. "1.5" with shift 3 has the digits
  // "15" and point 4, so zeros are added to give "1500".
  int64_t point = static_cast<int64_t>(whole.size()) + shift;
  // A negative shift can move the point past the first digit: "5" with shift -2 has point -1,
  // becomes "05" with point 0 and ends as "0.05".
  if (point < 0) {
    digits = std::string(static_cast<size_t>(-point), '0') + digits;
    point = 0;
  }
  if (point > static_cast<int64_t>(digits.size())) digits += std::string(static_cast<size_t>(point) - digits.size(), '0');
  std::string integerPart = digits.substr(0, static_cast<size_t>(point));
  std::string fractionPart = digits.substr(static_cast<size_t>(point));
  const size_t firstNonZero = integerPart.find_first_not_of('0');
  integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
  const size_t lastNonZero = fractionPart.find_last_not_of('0');
  fractionPart = lastNonZero == std::string::npos ? "" : fractionPart.substr(0, lastNonZero + 1);

  std::string canonical = integerPart;
  if (!fractionPart.empty()) canonical += "." + fractionPart;
  // A zero loses its sign, so "-0.0" gives "0".
  if (negative && canonical != "0") canonical = "-" + canonical;
  number.text = canonical;
  number.value = ParseCanonical(canonical);
  return number;
}

FeedText ParseFeedText(const std::string& text) {
  FeedText feed;
  // The prefixes are tested before the keywords because a path may hold one: "File: sine.wav" must
  // stay a file feed. The prefix has 10 characters, so the path starts at position 11.
  if (StartsWithNoCase(text, "BRA: File=")) {
    feed.kind = FeedKind::Bra;
    feed.path = Trim(Mid(text, 11));
    return feed;
  }
  if (StartsWithNoCase(text, "File:")) {
    feed.kind = FeedKind::File;
    feed.path = Trim(Mid(text, 6));
    return feed;
  }
  const std::string upper = Upper(text);
  if (InStr(upper, "SINE") > 0 || InStr(upper, "SQUARE") > 0 || InStr(upper, "TRIANGLE") > 0) {
    feed.kind = FeedKind::Waveform;
    ReadWaveform(text, feed);
  } else if (InStr(upper, "PRBS") > 0) {
    feed.kind = FeedKind::Prbs;
  } else if (InStr(upper, "STATIC0") > 0) {
    feed.kind = FeedKind::Static0;
  } else if (InStr(upper, "STATIC1") > 0) {
    feed.kind = FeedKind::Static1;
  }
  return feed;
}

std::string FileFeedText(const std::string& path) {
  return "File: " + path;
}

std::string BraFeedText(const std::string& path) {
  return "BRA: File=" + path;
}

std::string OtherSeparator(const std::string& decimalSeparator, const std::string& fallback) {
  if (decimalSeparator == ".") return ",";
  if (decimalSeparator == ",") return ".";
  return fallback;
}

std::string WaveformFeedText(int64_t wave, double frequencyHz, const std::string& amplitude,
                             const std::string& decimalSeparator) {
  // An unknown wave number falls back to Sine, which also keeps the index into kWaveNames within
  // its three entries.
  if (wave < 0 || wave > 2) wave = 0;
  // Even the largest double needs only 309 digits before the point, so 400 characters hold it with
  // its sign, point and six decimals.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, frequencyHz / 1000.0, std::chars_format::fixed, 6);
  std::string kiloHertz = result.ec == std::errc() ? std::string(buffer, result.ptr) : "0.000000";
  kiloHertz = Replace(kiloHertz, ".", decimalSeparator);
  std::string text = std::string(kWaveNames[wave]) + ": " + kiloHertz + "kHz; " + amplitude + "dBFs";
  const std::string other = decimalSeparator == "," ? "." : ",";
  // This also reaches the amplitude, which is inserted as given: "-10,5" becomes "-10.5" when the
  // separator is ".".
  if (other != decimalSeparator) text = ReplaceAll(text, other, decimalSeparator);
  return text;
}

std::string DecimalText(double value, const std::string& decimalSeparator) {
  // Negative zero is caught here too; std::to_chars would write it as "-0".
  if (!std::isfinite(value) || value == 0) return "0";
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";
  return Replace(std::string(buffer, result.ptr), ".", decimalSeparator);
}

std::string StreamName(const std::string& reference) {
  if (reference.size() >= 2 && IsDigit(reference[1])) {
    size_t end = 1;
    while (end < reference.size() && IsDigit(reference[end])) ++end;
    return reference.substr(0, end);
  }
  return Left(reference, 2);
}

std::string BraImagePath(const std::string& packetPath, const std::string& streamName) {
  std::string base = packetPath;
  // The size test comes first because the subtraction would wrap round for a shorter path.
  // "take.XML" on stream "B1" gives "take-B1.bra".
  if (base.size() >= 4 && Lower(base.substr(base.size() - 4)) == ".xml") base.resize(base.size() - 4);
  return base + "-" + streamName + ".bra";
}

double FeedFrameRate(const Module1Module& module1, const std::string& reference) {
  if (reference.empty()) return 0;
  const unsigned char letter = static_cast<unsigned char>(reference[0]);
  // Only the capital set letters A to D are looked up, so "None" gives 0 without a search in the
  // library.
  if (letter < 'A' || letter > 'D') return 0;
  try {
    const StreamReference resolved = ResolveStreamStrict(module1, reference);
    if (resolved.unresolved) return 0;
    // A set index outside Streams makes at() throw std::out_of_range, which the handler below
    // turns into a rate of 0.
    const StreamCollection& set = *module1.Streams.at(static_cast<size_t>(resolved.set));
    const double slots = static_cast<double>(Module1Module::GetRows(set.iFrameRows)) *
                         static_cast<double>(Module1Module::GetColumns(set.iFrameColumns));
    if (slots <= 0) return 0;
    // A bus frequency of 12288000 with 48 rows and 2 columns gives 24576000 / 96 = 256000 frames
    // per second.
    const double rate = 2.0 * static_cast<double>(set.iBusFrequency) / slots;
    return std::isfinite(rate) && rate > 0 ? rate : 0;
  } catch (const std::out_of_range&) {
    return 0;
  }
}

// At 256000 frames per second and 1000 Hz the centre is 256. N from 251 to 255 gives no exact
// match; N = 256 with M = 1 does, so the result is 65536 + 256 = 65792.
uint32_t GetNM(double frequency, double frameRate) {
  if (!std::isfinite(frameRate) || frameRate <= 0 || !std::isfinite(frequency)) return 0;
  const double f = frequency == 0 ? 1000.0 : frequency;
  const double centre = std::floor(frameRate / f);
  // A centre beyond what 16 bits hold can give no pair that fits.
  if (!std::isfinite(centre) || centre > 65535.0 + 5.0) return 0;
  // A negative frequency gives a negative centre that may not fit an int64_t. Held at -10, it
  // leaves no candidate N of 1 or more.
  int64_t k = static_cast<int64_t>(std::max(centre, -10.0));
  if (k == 0) k = 1;
  const double q = f / frameRate;
  for (int64_t n = k - 5; n <= k + 5; ++n) {
    if (n < 1) continue;
    const double nd = static_cast<double>(n);
    // Rounding in `q` can put the floor one below the right M, so M + 1 is tried as well.
    const double m = std::floor(nd * q);
    double found = -1;
    if ((m * frameRate) / nd == f) {
      found = m;
    } else if (((m + 1) * frameRate) / nd == f) {
      found = m + 1;
    } else {
      continue;
    }
    // The first exact match decides: if it does not fit, the search ends with 0 and later N are
    // not tried.
    if (found <= 0 || found > 65535.0 || n > 65535) return 0;
    return (static_cast<uint32_t>(found) << 16) | static_cast<uint32_t>(n);
  }
  return 0;
}

bool KeepsRatio(uint32_t n, uint32_t m, double frameRate, double frequency) {
  const double produced = static_cast<double>(m) * frameRate / static_cast<double>(n);
  // With a positive frame rate, an empty pair (N and M both 0) divides 0 by 0 and is kept, while N
  // = 0 with a positive M gives infinity and is refused.
  if (std::isnan(produced)) return true;
  return !(std::fabs(produced - frequency) > 0.01);
}

std::vector<FrequencySuggestion> FrequencySuggestions(double frequency, double frameRate) {
  std::vector<FrequencySuggestion> list;
  if (!std::isfinite(frameRate) || frameRate <= 0 || !std::isfinite(frequency)) return list;
  const double f = frequency == 0 ? 1000.0 : frequency;
  const double centreValue = std::floor(frameRate / f);
  // The limit keeps the conversion to int64_t defined and lets N be represented exactly as a
  // double.
  if (!std::isfinite(centreValue) || std::fabs(centreValue) > 1e15) return list;
  int64_t centre = static_cast<int64_t>(centreValue);
  if (centre == 0) centre = 1;
  // The logarithm makes the limit a ratio in both directions: for 1000 Hz it accepts from about
  // 869 to 1150 Hz. Ratios of 0 or below are rejected before the logarithm is taken.
  const auto qualifies = [&](int64_t n, double m) {
    if (m < 1) return false;
    const double produced = m * frameRate / static_cast<double>(n);
    const double ratio = produced / f;
    return std::isfinite(ratio) && ratio > 0 && std::fabs(std::log(ratio)) < 0.14;
  };
  for (int64_t n = centre - 5; n <= centre + 5; ++n) {
    if (n < 1) continue;
    const double m = std::floor((f / frameRate) * static_cast<double>(n));
    // At 256000 frames per second and 1000 Hz this yields N from 251 to 261, each with M = 1; M =
    // 0 fails the lower bound and M = 2 is far too high.
    for (const double candidate : {m, m + 1}) {
      if (qualifies(n, candidate)) {
        list.push_back({n, static_cast<int64_t>(candidate), candidate * frameRate / static_cast<double>(n)});
      }
    }
  }
  return list;
}

std::string SuggestionText(const FrequencySuggestion& suggestion, const std::string& decimalSeparator) {
  std::string text = DecimalText(suggestion.frequency, decimalSeparator) + " (N=" + std::to_string(suggestion.N) +
                     "; M=" + std::to_string(suggestion.M) + ")";
  const std::string other = OtherSeparator(decimalSeparator, "");
  if (!other.empty()) text = Replace(text, other, "");
  return text;
}

// Reads back what SuggestionText writes: "1000 (N=256; M=1)" gives "1000 ", 256 and 1. A text
// without brackets is taken whole as the frequency, and a part that is not found leaves its number
// at 0.
ChosenSuggestion ReadSuggestion(const std::string& text) {
  ChosenSuggestion chosen;
  const int64_t open = InStr(text, "(");
  chosen.frequencyText = open > 0 ? Left(text, open - 1) : text;
  const int64_t nAt = InStr(text, "N=");
  const int64_t semicolon = InStr(text, ";");
  // "N=" fills two places, so a semicolon behind it makes the length passed to Mid at least 0.
  if (nAt > 0 && semicolon > nAt) chosen.N = LeadingInteger(Mid(text, nAt + 2, semicolon - nAt - 2));
  const int64_t mAt = InStr(text, "M=");
  const int64_t close = InStr(text, ")");
  if (mAt > 0 && close > mAt) chosen.M = LeadingInteger(Mid(text, mAt + 2, close - mAt - 2));
  return chosen;
}

int64_t LoopLength(int64_t n) {
  const int64_t divisor = Module1Module::PGCD(15, n);
  // N = 10 shares the divisor 5 with 15 and gives 10 * 3 = 30 frames; a divisor of 0 returns
  // early, as the division below would fail.
  if (divisor == 0) return 0;
  return n * (15 / divisor);
}

}  // namespace corvalis
