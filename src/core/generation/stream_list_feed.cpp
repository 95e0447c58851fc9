/*
 * Moves one channel's feed between the text stored in a stream row and the fields of the feed
 * selector. Opening parses the stored text into fields, and finishing builds a new text from the
 * chosen source and stores it in the same entry. For a waveform the row also holds a frequency and
 * an N/M pair: opening derives the pair, applying a suggestion replaces it, and finishing keeps it
 * only while it fits the frequency. The caller's row and fields carry the state between these
 * calls.
 */
#include "core/generation/stream_list_feed.h"

#include <cmath>

#include "core/bra/bra_blocks.h"
#include "core/events/feed_text.h"
#include "core/events/stream_reference.h"
#include "core/model/content.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// Index of a channel's entries in the row's arrays; -1 outside them.
int64_t EntryOf(int64_t channel) {
  // Entry 0 holds the stream reference and channels start at entry 2, so channel 0 maps to 2,
  // while channel -1 would land on 1 and is refused.
  const int64_t j = channel + 2;
  return j >= 2 && j < static_cast<int64_t>(Content::kParameterEntries) ? j : -1;
}

std::string Separator(const std::string& decimalSeparator) {
  return decimalSeparator.empty() ? "." : decimalSeparator;
}

void ShowPair(uint32_t n, uint32_t m, FeedSelectorFields& fields) {
  fields.nText = "N=" + std::to_string(n);
  fields.mText = "M=" + std::to_string(m);
  fields.loopText = LoopLengthText(n);
}

// Leaves the BRA information as it was when the reference does not begin with A to D or does not
// resolve.
void ShowBraCapacity(const Content& row, Module1Module& module1, FeedSelectorFields& fields) {
  const std::string reference = row.ParameterValue[0];
  if (reference.empty() || reference[0] < 'A' || reference[0] > 'D') return;
  StreamReference resolved;
  try {
    resolved = ResolveStreamStrict(module1, reference);
  } catch (const std::out_of_range&) {
    return;
  }
  if (resolved.unresolved) return;
  const StreamCapacity capacity = GetStreamCapacity(module1, resolved.set, resolved.index);
  // Only the low 16 bits count here. A value of 100 gives 100 / 8 = 12 bytes, 88 gives 11, and 87
  // is reported as unsuitable.
  const uint32_t least = capacity.value & 0xFFFFu;
  if (least >= 88) {
    fields.braInfo = std::to_string(least / 8) + " bytes in a BRA block will always work.";
    fields.braInfoRed = false;
  } else {
    fields.braInfo = StreamName(reference) + " is not suitable for BRA transport.";
    fields.braInfoRed = true;
  }
}

}  // namespace

std::string FeedSelectorTitle(const Content& row) {
  return "Stream " + StreamName(row.ParameterValue[0]) + " feed selector";
}

std::string LoopLengthText(int64_t n) {
  // N is 0 once finishing has dropped a pair, and there is then no loop length to show.
  if (n <= 0) return "-";
  return std::to_string(LoopLength(n));
}

// Fills only the fields of the parsed kind; the others keep what the caller put there. A waveform
// also refreshes the row's frequency and N/M pair, so opening alone can change the row.
void OpenFeedSelector(Content& row, int64_t channel, Module1Module& module1,
                      const std::string& decimalSeparator, FeedSelectorFields& fields) {
  const int64_t j = EntryOf(channel);
  if (j < 0) return;
  const auto k = static_cast<size_t>(j);
  const std::string separator = Separator(decimalSeparator);
  const FeedText feed = ParseFeedText(row.ParameterValue[k]);
  switch (feed.kind) {
    case FeedKind::None:
      return;
    case FeedKind::File:
      fields.source = 0;
      fields.fileName = feed.path;
      return;
    case FeedKind::Prbs:
    case FeedKind::Static0:
    case FeedKind::Static1:
      fields.source = 1;
      fields.testMode = feed.kind == FeedKind::Prbs ? 0 : feed.kind == FeedKind::Static0 ? 1 : 2;
      return;
    case FeedKind::Waveform:
    case FeedKind::Bra:
      break;
  }
  if (feed.kind == FeedKind::Waveform) {
    fields.source = 2;
    fields.wave = feed.wave;
    fields.amplitude = Replace(feed.amplitude.text, ".", separator);
    const double f = feed.frequency.value;
    fields.frequency = DecimalText(f, separator);
    row.Frequency[k] = f;
    const uint32_t ratio = GetNM(f, FeedFrameRate(module1, row.ParameterValue[0]));
    row.N[k] = NOf(ratio);
    row.M[k] = MOf(ratio);
    ShowPair(row.N[k], row.M[k], fields);
    return;
  }
  fields.source = 3;
  fields.regFileName = feed.path;
  ShowBraCapacity(row, module1, fields);
}

// A refused channel or frequency returns a message before anything in the row changes, though
// separators in the fields may already be rewritten.
FeedFinishResult FinishFeedSelector(Content& row, int64_t channel, const Module1Module& module1,
                                    const std::string& decimalSeparator, FeedSelectorFields& fields) {
  FeedFinishResult result;
  const int64_t j = EntryOf(channel);
  if (j < 0) {
    result.message = "This channel does not exist in the stream row.";
    return result;
  }
  const auto k = static_cast<size_t>(j);
  const std::string separator = Separator(decimalSeparator);
  const std::string other = OtherSeparator(separator, ",");
  switch (fields.source) {
    case 0:
      result.text = "File: " + fields.fileName;
      break;
    case 1:
      result.text = fields.testMode == 1 ? "Static0" : fields.testMode == 2 ? "Static1" : "PRBS";
      break;
    case 3:
      result.text = "BRA: File=" + fields.regFileName;
      row.flgFileIsGenerated = 0;
      break;
    default: {
      // The fields are brought to one separator before the number is read and the text built. With
      // "." in force and "," as the other, "1,5" becomes "1.5".
      if (other != separator) {
        fields.frequency = ReplaceAll(fields.frequency, other, separator);
        fields.amplitude = ReplaceAll(fields.amplitude, other, separator);
      }
      const double f = ReadDecimal(fields.frequency).value;
      if (!std::isfinite(f)) {
        result.message = "The frequency must be a finite number.";
        return result;
      }
      result.text = WaveformFeedText(fields.wave, f, fields.amplitude, separator);
      const double frameRate = FeedFrameRate(module1, row.ParameterValue[0]);
      // A pair set by ApplyFeedSuggestion survives while it matches the frequency; otherwise it is
      // cleared to 0/0, so no stale ratio stays beside the new frequency.
      if (!KeepsRatio(row.N[k], row.M[k], frameRate, f)) {
        row.N[k] = 0;
        row.M[k] = 0;
      }
      row.Frequency[k] = f;
      break;
    }
  }
  row.ParameterValue[k] = result.text;
  result.written = true;
  return result;
}

std::vector<std::string> FeedSuggestionTexts(const Content& row, const Module1Module& module1,
                                             const std::string& frequencyText,
                                             const std::string& decimalSeparator) {
  std::vector<std::string> texts;
  const std::string separator = Separator(decimalSeparator);
  const double f = ReadDecimal(frequencyText).value;
  for (const FrequencySuggestion& suggestion :
       FrequencySuggestions(f, FeedFrameRate(module1, row.ParameterValue[0])))
    texts.push_back(SuggestionText(suggestion, separator));
  return texts;
}

bool ApplyFeedSuggestion(Content& row, int64_t channel, const std::string& suggestionText,
                         FeedSelectorFields& fields) {
  const int64_t j = EntryOf(channel);
  if (j < 0) return false;
  const ChosenSuggestion chosen = ReadSuggestion(suggestionText);
  // The range is tested before the casts to 32 bits, where 4294967296 would turn into 0. A refusal
  // leaves row and fields unchanged.
  if (chosen.N < 1 || chosen.M < 1 || chosen.N > 0xFFFFFFFFLL || chosen.M > 0xFFFFFFFFLL) return false;
  const auto k = static_cast<size_t>(j);
  fields.frequency = chosen.frequencyText;
  row.N[k] = static_cast<uint32_t>(chosen.N);
  row.M[k] = static_cast<uint32_t>(chosen.M);
  ShowPair(row.N[k], row.M[k], fields);
  return true;
}

}  // namespace corvalis
