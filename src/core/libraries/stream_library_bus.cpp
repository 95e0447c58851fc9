/*
 * Applies edits of the frame shape and bus frequency to the current stream set and the form's
 * readouts. A row or column choice is turned from a list index into a count; the form keeps the
 * count, the set keeps the index, and both must change together before the frame rate and readouts
 * are renewed. A typed frequency is parsed into whole hertz and renews the frame rate and sample
 * rate. Parsing and formatting work on decimal digits rather than floating point, so no hertz is
 * lost to rounding.
 */
#include "core/libraries/stream_library_bus.h"

#include <cctype>
#include <limits>

#include "core/libraries/stream_library_definition.h"
#include "core/libraries/stream_readouts.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

bool IsDigit(char c) {
  // The cast is needed because isdigit is undefined for negative char values other than EOF.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// After a change of rows or columns: the set's frame rate and its field, the
// bare grid, the focus, the span readout and the BRA readouts.
void ShapeChanged(StreamLibraryForm& form, Session& s, StreamCollection& set) {
  Module1Module& module1 = s.Module1;
  set.fFrameRate = FrameRate(BusFrequencyInEffect(set), form.iFrameRows, form.iFrameCols);
  form.T_FrameRate = DisplayNumber(module1, set.fFrameRate);
  RequestBareGrid(form);
  form.Focus = kFocusBusFrequency;
}

// Kept apart from ShapeChanged because a column change must first reset the start and stop
// columns.
void ShapeReadouts(StreamLibraryForm& form, Session& s) {
  Module1Module& module1 = s.Module1;
  WriteSpanReadout(form);
  if (form.DumStream.iDataType == 1) ShowBraReadouts(form, module1);
}

void StoreCode(Session& s, int64_t& code, int64_t value) {
  if (code == value) return;
  code = value;
  MarkLibraryEdited(s);
}

}  // namespace

// Reads megahertz and returns hertz by shifting the decimal point: "12.288" gives the digits 12288
// with three fraction digits, so the scale is 6 - 3 = 3 and the result 12288000. Text without a
// leading number gives no value, while anything after the number is ignored.
std::optional<int64_t> BusFrequencyOfText(const Module1Module& module1, const std::string& text) {
  std::string t = text;
  const std::string& decimal = module1.strDecimalSeparator;
  const std::string& thousands = module1.strThousandSeparator;
  // Both separators end up as a decimal point, so with a comma for thousands "12,288" reads as
  // 12.288.
  if (!thousands.empty() && !decimal.empty() && thousands != decimal) t = ReplaceAll(t, thousands, decimal);
  if (!decimal.empty() && decimal != ".") t = ReplaceAll(t, decimal, ".");

  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string digits;
  int64_t fractionDigits = 0;
  while (i < t.size() && IsDigit(t[i])) digits += t[i++];
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) {
      digits += t[i++];
      ++fractionDigits;
    }
  }
  if (digits.empty()) return std::nullopt;
  int64_t exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    bool negativeExponent = false;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) negativeExponent = t[j++] == '-';
    if (j < t.size() && IsDigit(t[j])) {
      while (j < t.size() && IsDigit(t[j])) {
        // The exponent stops growing once it reaches 100000, which prevents overflow however many
        // digits follow.
        if (exponent < 100000) exponent = exponent * 10 + (t[j] - '0');
        ++j;
      }
      if (negativeExponent) exponent = -exponent;
    }
  }

  // Hz = digits x 10^(exponent + 6 - fraction digits), truncated.
  const size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string::npos) return 0;
  // Leading zeros are removed so that they do not count towards the limit of 19 digits.
  digits = digits.substr(firstNonZero);
  const int64_t scale = exponent + 6 - fractionDigits;
  if (scale < 0) {
    const auto drop = static_cast<size_t>(-scale);
    if (drop >= digits.size()) return 0;
    // Dropping digits truncates toward zero: "1.2345678" has the scale -1 and gives 1234567.
    digits.resize(digits.size() - drop);
  } else {
    // Checked before the zeros are appended, so a huge exponent cannot build a huge string.
    if (scale > 19) return std::nullopt;
    digits.append(static_cast<size_t>(scale), '0');
  }
  // Nineteen digits always fit in uint64_t, so the sum below cannot wrap; the comparison after it
  // then narrows the range to int64_t.
  if (digits.size() > 19) return std::nullopt;
  uint64_t magnitude = 0;
  for (char c : digits) magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
  const auto limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (magnitude > limit) return std::nullopt;
  const auto value = static_cast<int64_t>(magnitude);
  return negative ? -value : value;
}

std::string BusFrequencyText(const Module1Module& module1, int64_t busFrequency) {
  // Written from the digits, so that any frequency reads back as itself.
  const bool negative = busFrequency < 0;
  // Negating in unsigned arithmetic also handles the smallest int64_t, whose magnitude has no
  // signed form.
  const uint64_t magnitude =
      negative ? ~static_cast<uint64_t>(busFrequency) + 1 : static_cast<uint64_t>(busFrequency);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 1000000);
  std::string fraction = std::to_string(magnitude % 1000000);
  // Padding restores the zeros lost in the remainder: 12005000 leaves 5000, which becomes 005000
  // and then 005, giving 12.005. For whole megahertz the erase starts at 0 and empties the
  // fraction.
  fraction.insert(0, 6 - fraction.size(), '0');
  fraction.erase(fraction.find_last_not_of('0') + 1);
  if (!fraction.empty()) {
    text += module1.strDecimalSeparator.empty() ? std::string(".") : module1.strDecimalSeparator;
    text += fraction;
  }
  return text;
}

void PopRows_Change(StreamLibraryForm& form, Session& s, int64_t index) {
  Module1Module& module1 = s.Module1;
  StreamCollection& set = CurrentSet(form, module1);
  form.PopRows = index;
  const int64_t rows = RowCountOfItem(ItemAt(RowItems(), index));
  if (rows <= 0) {
    // A reserved code names no row count.
    form.PopRows = set.iFrameRows;
    return;
  }
  // Choosing the count already in use ends here, so the library is not marked edited and nothing
  // is redrawn.
  if (rows == form.iFrameRows) return;
  form.iFrameRows = rows;
  StoreCode(s, set.iFrameRows, index);
  ShapeChanged(form, s, set);
  ShapeReadouts(form, s);
}

void PopColumns_Change(StreamLibraryForm& form, Session& s, int64_t index) {
  Module1Module& module1 = s.Module1;
  StreamCollection& set = CurrentSet(form, module1);
  form.PopColumns = index;
  const int64_t columns = ColumnCountOfItem(ItemAt(ColumnItems(), index));
  if (columns <= 0) {
    form.PopColumns = set.iFrameColumns;
    return;
  }
  if (columns == form.iFrameCols) return;
  form.iFrameCols = columns;
  StoreCode(s, set.iFrameColumns, index);
  ShapeChanged(form, s, set);
  // The lists are replaced before the start and stop handlers run, so those work with the new
  // column count: index 3 gives 2 x 3 + 2 = 8.
  form.HStartItems = StreamLibraryForm::ColumnNumberItems(2 * index + 2);
  form.HStopItems = StreamLibraryForm::ColumnNumberItems(2 * index + 2);
  PopHStart_Change(form, module1, 1);
  PopHStop_Change(form, module1, 1);
  ShapeReadouts(form, s);
}

void T_BusFrequency_TextChange(StreamLibraryForm& form, Session& s, const std::string& text) {
  Module1Module& module1 = s.Module1;
  StreamCollection& set = CurrentSet(form, module1);
  form.T_BusFrequency = text;
  const std::optional<int64_t> frequency = BusFrequencyOfText(module1, text);
  // Unreadable text stays in the field, while the set and the readouts keep their last values.
  if (!frequency) return;
  // The frequency shown for a set without one is no change of it.
  if (BusFrequencyInEffect(set) != *frequency) {
    set.iBusFrequency = *frequency;
    MarkLibraryEdited(s);
  }
  const int64_t busFrequency = BusFrequencyInEffect(set);
  set.fFrameRate = FrameRate(busFrequency, form.iFrameRows, form.iFrameCols);
  form.T_FrameRate = DisplayNumber(module1, set.fFrameRate);
  Stream& d = form.DumStream;
  // One block group at 12288000 Hz with an interval of 512 gives 24576 / 512 = 48. An interval of
  // 0 gives a rate of 0 instead of a division by zero.
  d.fSampleRate = d.iSampleInterval == 0 ? 0
                                         : static_cast<double>(d.iBlockGroupCount) *
                                               (static_cast<double>(busFrequency) * 0.002) /
                                               static_cast<double>(d.iSampleInterval);
  WriteRateReadouts(form);
  if (d.iDataType == 1) ShowBraReadouts(form, module1);
}

void B_SetDefine_Action(StreamLibraryForm& form, bool down) {
  form.DefineDown = down;
  form.BusControlsEnabled = down;
}

int64_t DefaultBusFrequencies(Session& s) {
  Module1Module& module1 = s.Module1;
  int64_t changed = 0;
  for (size_t j = 0; j < 4; ++j) {
    const auto& set = module1.Streams[j];
    // Only a set that exists and has no frequency gets the default; the returned count tells how
    // many did.
    if (set && set->iBusFrequency == 0) {
      set->iBusFrequency = kDefaultBusFrequency;
      ++changed;
    }
  }
  // A default is no change of the user's: nothing is marked edited.
  return changed;
}

}  // namespace corvalis
