// The channel feed selector's work on one channel of a generator stream row: what its controls
// show when it opens on the channel's feed text, the feed text its "Finish" writes back, and the
// frequency suggestions of its frequency field. The window only moves these values to and from
// its controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvalis {

struct Content;
struct Module1Module;

// What the selector's controls show.
struct FeedSelectorFields {
  // Source: 0 "From File", 1 "Test Mode", 2 "Waveform Generator", 3 "BTP /BRA".
  int64_t source = 2;
  std::string fileName;
  int64_t testMode = 0;  // 0 PRBS, 1 static 0, 2 static 1
  int64_t wave = 0;      // 0 Sine, 1 Square, 2 Triangle
  std::string frequency = "1000";
  std::string amplitude = "-10";
  std::string regFileName;
  std::string nText = "N=1";
  std::string mText = "M=1";
  std::string loopText = "15";
  std::string braInfo = "-";
  bool braInfoRed = false;
};

// Title of the selector: "Stream " + the row's two-character stream name + " feed selector".
std::string FeedSelectorTitle(const Content& row);

// Loop length shown for N: the least common multiple of 15 and N; "-" for N = 0, whose loop has
// no length.
std::string LoopLengthText(int64_t n);

// Opening on channel `channel` (0-based; its feed is parameter channel + 2): the fields read from
// the feed text, starting from `fields` (the window's layout state). A waveform also stores its
// frequency and its N/M pair (0/0 when none fits) in the row. `decimalSeparator` is the locale's.
// A channel outside the row's arrays leaves everything as it is.
void OpenFeedSelector(Content& row, int64_t channel, Module1Module& module1,
                      const std::string& decimalSeparator, FeedSelectorFields& fields);

// What Finish did.
struct FeedFinishResult {
  bool written = false;
  std::string text;     // the feed text written
  std::string message;  // why nothing was written
};

// Finish: builds the feed text of the chosen source, corrects the separators of the waveform
// fields (shown back through `fields`), keeps or clears the stored N/M pair by the tolerance rule,
// stores the frequency and writes the text into the row. A BRA feed clears the row's
// flgFileIsGenerated. A waveform frequency that is no finite number is refused with a message and
// nothing is written; so is a channel outside the row's arrays.
FeedFinishResult FinishFeedSelector(Content& row, int64_t channel, const Module1Module& module1,
                                    const std::string& decimalSeparator, FeedSelectorFields& fields);

// The suggestion texts of the frequency field's menu for the typed frequency on this row.
std::vector<std::string> FeedSuggestionTexts(const Content& row, const Module1Module& module1,
                                             const std::string& frequencyText,
                                             const std::string& decimalSeparator);

// Choosing a suggestion: the frequency text goes into the field, N and M into the row at once,
// and the labels follow. False (nothing changed) for a text that holds no positive N and M or a
// channel outside the row's arrays.
bool ApplyFeedSuggestion(Content& row, int64_t channel, const std::string& suggestionText,
                         FeedSelectorFields& fields);

}  // namespace corvalis
