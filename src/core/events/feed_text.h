// Channel feed texts: what one channel of a generator stream row carries,
// stored as text in the row's ParameterValue(channel + 2) ("File: path",
// "PRBS", "Static0", "Static1", "Sine: 1.000000kHz; -10dBFs", "BRA: File=path").
// One parser serves the XML script writer, the stream list, the feed selector
// and the finalization, so that every reader classifies a text the same way.
// Also the frame rate of a row, the N/M rule of waveforms, the tolerance
// rule and the frequency suggestions of the feed selector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvalis {

struct Module1Module;

enum class FeedKind { None, File, Prbs, Static0, Static1, Waveform, Bra };

// Wave numbers of the feed selector: 0 Sine, 1 Square, 2 Triangle.
inline constexpr const char* kWaveNames[3] = {"Sine", "Square", "Triangle"};

// A plain decimal number as a feed text carries it: `text` is its canonical
// form with "." as separator, no grouping, no leading zeros before the
// integer digit and no trailing zeros after the point ("1000", "0.5",
// "-10"), and `value` the number that text reads back as.
struct DecimalNumber {
  std::string text = "0";
  double value = 0;
};

struct FeedText {
  FeedKind kind = FeedKind::None;
  // File and BRA feeds: the path, blanks removed at both ends.
  std::string path;
  // Waveforms: the wave name as written before the first ":" ("Sine",
  // "sine"), the wave number (0 to 2), the frequency in Hz and the amplitude
  // in dBFS.
  std::string waveName;
  int64_t wave = 0;
  DecimalNumber frequency;
  DecimalNumber amplitude;
};

// Classifies and reads a feed text. A text that starts with "BRA: File=" is
// a BRA feed and one that starts with "File:" a file feed (letter case
// ignored), whatever their paths hold; otherwise a text that holds "SINE",
// "SQUARE" or "TRIANGLE" is a waveform, then "PRBS", "STATIC0" and "STATIC1"
// are test patterns; any other text is no feed. A waveform's frequency is the
// number between its first ":" and "kHz" times 1000, or between ":" and "Hz"
// as it stands; without a unit the number after ":" counts as kHz. Its
// amplitude is the number after the first ";" (before "dBFs"). Numbers are
// read with "." or "," as decimal separator.
FeedText ParseFeedText(const std::string& text);

// The canonical form of the decimal number that `text` starts with (blanks
// before it skipped; "." or "," as separator), its point moved `shift`
// places to the right. A text without digits gives 0.
DecimalNumber ReadDecimal(const std::string& text, int64_t shift = 0);

// The feed texts the feed selector writes.
std::string FileFeedText(const std::string& path);
std::string BraFeedText(const std::string& path);
// wave + ": " + the frequency in kHz with six decimals + "kHz; " + amplitude
// + "dBFs", written with `decimalSeparator`; afterwards every occurrence of
// the other separator is replaced by `decimalSeparator`.
std::string WaveformFeedText(int64_t wave, double frequencyHz, const std::string& amplitude,
                             const std::string& decimalSeparator);

// The separator that goes with the locale's decimal separator: "," for ".",
// "." for ","; `fallback` for any other separator.
std::string OtherSeparator(const std::string& decimalSeparator, const std::string& fallback);

// Shortest decimal text of a value that reads back as the same value, with
// `decimalSeparator`, no grouping and no fractional part for a whole value.
std::string DecimalText(double value, const std::string& decimalSeparator);

// Stream name of a stream reference: the set letter and every digit after
// it ("A12 - name" gives "A12", "B1 - x" gives "B1"); a reference whose
// second character is no digit gives its first two characters ("None" gives
// "No").
std::string StreamName(const std::string& reference);

// Name of the BRA bit image of a packet file on a stream: the packet path
// with a final ".xml" of the file name removed (letter case ignored), then
// "-", the stream name and ".bra". A folder name is never changed.
std::string BraImagePath(const std::string& packetPath, const std::string& streamName);

// Frames per second of the library stream that a reference names:
// 2 x bus frequency / (rows x columns) of its set; 0 when the reference names
// no stream of the library or the set's frame has no bit slot.
double FeedFrameRate(const Module1Module& module1, const std::string& reference);

// The N/M rule: the first candidate N (from floor(frameRate / f) - 5 to
// + 5, never below 1) with a whole M such that M x frameRate / N equals f
// exactly; M x 65536 + N, or 0 when there is none, when M is not positive
// or when N or M does not fit 16 bits. A frequency of 0 counts as 1000 Hz.
uint32_t GetNM(double frequency, double frameRate);
inline uint32_t NOf(uint32_t ratio) { return ratio & 0xFFFFu; }
inline uint32_t MOf(uint32_t ratio) { return ratio >> 16; }

// The tolerance rule: false when the stored pair gives a frequency more than
// 0.01 Hz away from `frequency` (the pair is then cleared); a quotient that
// is not a number keeps the pair.
bool KeepsRatio(uint32_t n, uint32_t m, double frameRate, double frequency);

// One frequency suggestion of the feed selector.
struct FrequencySuggestion {
  int64_t N = 0;
  int64_t M = 0;
  double frequency = 0;  // M x frame rate / N
};

// Suggestions near `frequency` (0 counts as 1000): for N around
// frameRate / frequency, the two M next to frequency x N / frameRate whose
// ratio lies within a factor e^0.14 of it, in ascending N and M.
std::vector<FrequencySuggestion> FrequencySuggestions(double frequency, double frameRate);
// "1000 (N=256; M=1)": the frequency with `decimalSeparator`, then N and M.
std::string SuggestionText(const FrequencySuggestion& suggestion, const std::string& decimalSeparator);

// What choosing a suggestion text gives: the text before "(" (the blank
// included) for the frequency field, N and M.
struct ChosenSuggestion {
  std::string frequencyText;
  int64_t N = 0;
  int64_t M = 0;
};
ChosenSuggestion ReadSuggestion(const std::string& text);

// Frames of one hardware loop: the least common multiple of 15 and N.
int64_t LoopLength(int64_t n);

}  // namespace corvalis
