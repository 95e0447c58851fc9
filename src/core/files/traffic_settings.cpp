/*
 * Supplies the menu item lists of a settings page, converts decimal text to scaled integers and
 * back, and checks stored settings against their menus. ReadNumberField and NumberFieldText are a
 * pair and must be given the same NumberField, since it fixes the unit of the value.
 * SettingsHoldTheirChoices takes its ranges from the item lists, so adding or removing an item
 * also changes which settings pass. For post-processing edits, a snapshot is taken before the
 * change and compared afterwards.
 */
#include "core/files/traffic_settings.h"

#include <algorithm>

#include "core/files/startup.h"
#include "core/model/module1.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {

std::vector<std::string> ClockSourceItems() {
  return {"Internal", "External"};
}

std::vector<std::string> ClockOutputItems() {
  return {"Bus Clock", "Auxiliary"};
}

std::vector<std::string> AuxClockItems() {
  return {"2.048",  "2.400", "2.8824", "3.072", "4.096",   "4.800",
          "5.6448", "6.144", "8.192",  "9.6",   "11.2896", "12.288"};
}

std::vector<std::string> BootFrequencyItems() {
  return {"12.288", "11.2896", "7.68", "8.4", "9.6", "12", "12.5", "13", "13.5"};
}

std::vector<std::string> BootRowItems() {
  std::vector<std::string> items;
  for (int64_t position = 0; position <= 22; ++position) {
    // Menu position and row code are different numbers: code 15 has no entry, so position 15 shows
    // code 16.
    const int64_t code = Module1Module::BootRowCode(position);
    items.push_back(std::to_string(code) + " - " + std::to_string(Module1Module::GetRows(code)) + " rows");
  }
  return items;
}

std::vector<std::string> BootColumnItems() {
  std::vector<std::string> items;
  for (int64_t code = 0; code <= 7; ++code)
    items.push_back(std::to_string(code) + " - " + std::to_string(Module1Module::GetColumns(code)) +
                    " columns");
  return items;
}

std::vector<std::string> ConnectorModeItems() {
  return {"General Purpose Inputs", "PDM - 8 Channel IN", "PDM - 4 Ch. IN && 4 Ch. OUT",
          "PDM - 8 Channel OUT",    "PCM - 8 Channel IN", "PCM - 8 Channel OUT"};
}

std::vector<std::string> PCMClockItems() {
  return {"DododOzer Bus Clock", "Internal PLL", "MCLK on GPI0"};
}

std::vector<std::string> TrackAddressItems() {
  std::vector<std::string> items;
  for (int address = 1; address <= 13; ++address) items.push_back(std::to_string(address));
  // Position 13 holds address 15, so adding one to a position does not give the address for the
  // last item.
  items.push_back("15");
  return items;
}

std::vector<std::string> TrackPortItems() {
  std::vector<std::string> items;
  for (int port = 1; port <= 15; ++port) items.push_back(std::to_string(port));
  return items;
}

// Digits are gathered as if the separator were absent, then zeros are added up to the field's
// decimals: with three decimals "1.8" becomes 18 and then 1800.
NumberReading ReadNumberField(const std::string& text, const NumberField& field) {
  const NumberReading refused{NumberText::kRefused, 0};
  size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) {
    if (field.smallest >= 0) return refused;
    ++at;
  }
  // The magnitude is built toward the sign's side, so the smallest 64-bit value reads too.
  const int64_t bound = negative ? field.smallest : field.largest;
  int64_t value = 0;
  bool digits = false;
  bool separator = false;
  int decimals = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' || c == ',') {
      if (separator || field.decimals == 0) return refused;
      separator = true;
      continue;
    }
    if (c < '0' || c > '9') return refused;
    // Typed digits count even when they are zeros, so "1.8000" is refused in a field of three
    // decimals.
    if (separator && ++decimals > field.decimals) return refused;
    const int64_t digit = c - '0';
    if (negative) {
      // Tests before multiplying, as the positive branch does, so that the step cannot overflow.
      // The division truncates toward zero.
      if (value < (bound + digit) / 10) return refused;
      value = value * 10 - digit;
    } else {
      if (value > (bound - digit) / 10) return refused;
      value = value * 10 + digit;
    }
    digits = true;
  }
  if (!digits) return {NumberText::kUnfinished, 0};
  // The decimals not typed, as zeros.
  for (; decimals < field.decimals; ++decimals) {
    if (negative ? value < bound / 10 : value > bound / 10) return refused;
    value *= 10;
  }
  // Still needed after the step tests: with a largest value of 5, the digit 9 gives (5 - 9) / 10 =
  // 0, passes there and is caught here.
  if (value < field.smallest || value > field.largest) return refused;
  return {NumberText::kNumber, value};
}

std::string NumberFieldText(int64_t value, const NumberField& field, const std::string& decimalSeparator) {
  // Digits of the magnitude, built without negating the smallest 64-bit value.
  std::string digits;
  int64_t rest = value;
  // Runs at least once, so that 0 gives the digit "0".
  do {
    const int64_t digit = rest % 10;
    digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    rest /= 10;
  } while (rest != 0);
  const auto decimals = static_cast<size_t>(field.decimals);
  // Leaves at least one digit before the separator: -5 with three decimals is padded to "0005",
  // splits into "0" and "005", and shows as "-0.005".
  if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - decimals);
  std::string fraction = digits.substr(digits.size() - decimals);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = value < 0 ? "-" + whole : whole;
  if (!fraction.empty()) text += (decimalSeparator.empty() ? "." : decimalSeparator) + fraction;
  return text;
}

int64_t PingIntervalOfText(const std::string& text) {
  return std::max<int64_t>(2, LeadingInteger(text));
}

std::string PingFieldText(int64_t interval, const std::string& text) {
  const int64_t inEffect = PingIntervalInEffect(interval);
  return inEffect > 0 ? std::to_string(inEffect) : text;
}

SavedPostProcessing SavedPostProcessingOf(const Window1State& w) {
  // The values go in by position, so their order must follow the fields of SavedPostProcessing.
  return {w.iInsertPing, w.strPingFrame, w.iInsertSSP, w.flgEnableAutoRestart, w.iRestartDelay};
}

void MarkPostProcessingEdit(Window1State& w, const SavedPostProcessing& before) {
  // The flag is set but not cleared here, so an earlier edit mark survives a change that makes no
  // difference.
  if (SavedPostProcessingOf(w) != before) w.flgScriptWasEdited = 1;
}

bool SettingsHoldTheirChoices(const GeneratorSettings& s) {
  const auto within = [](int64_t value, size_t choices) {
    return value >= 0 && value < static_cast<int64_t>(choices);
  };
  const auto flag = [](int64_t value) { return value == 0 || value == 1; };
  // iBootRows is checked as a menu position, not as a row code.
  return flag(s.iBusHold) && flag(s.iClkZin) && flag(s.iPllBypass) && flag(s.flgPxMOTrack) &&
         flag(s.flgEnableAutoRestart) && within(s.iClockSource, ClockSourceItems().size()) &&
         within(s.iClockOutput, ClockOutputItems().size()) && within(s.iBootCols, BootColumnItems().size()) &&
         within(s.iBootRows, BootRowItems().size()) && within(s.iPDMSetup, ConnectorModeItems().size()) &&
         within(s.iPCMClockMode, PCMClockItems().size()) &&
         within(s.iPCMSampleRate, kPCMSampleRateItems.size()) &&
         within(s.iPCMClockDiv, kPCMDividerItems.size());
}

// "44.1" reads as 44100 and gives 2822400. The field's upper bound is divided by 64 so that the
// product cannot overflow; refused or unfinished text gives 0.
int64_t PCMFreqOfRateText(const std::string& text) {
  // The rate in kHz, read in Hz, times 64.
  return ReadNumberField(text, NumberField{3, 0, std::numeric_limits<int64_t>::max() / 64}).value * 64;
}

int64_t PCMDividerOfText(const std::string& text) {
  return LeadingInteger(text);
}

std::vector<std::string> ScriptDefinitionLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // The rest after the last line end is a line too, even when empty: "a\n" gives "a" and "",
  // whereas an empty text gives no line.
  lines.push_back(line);
  return lines;
}

}  // namespace corvalis
