#include "core/files/traffic_settings.h"

#include <cmath>

#include "core/events/feed_text.h"
#include "core/model/module1.h"
#include "core/model/text.h"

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
  items.push_back("15");
  return items;
}

std::vector<std::string> TrackPortItems() {
  std::vector<std::string> items;
  for (int port = 1; port <= 15; ++port) items.push_back(std::to_string(port));
  return items;
}

int64_t ReadScaledDecimal(const std::string& text, int64_t scale) {
  const double value = Val(ReplaceAll(text, ",", "."));
  const double scaled = value * static_cast<double>(scale);
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18) return 0;
  return std::llround(scaled);
}

std::string ScaledText(double value, int64_t scale, const std::string& decimalSeparator) {
  return DecimalText(value / static_cast<double>(scale), decimalSeparator.empty() ? "." : decimalSeparator);
}

int64_t PCMFreqOfRateText(const std::string& text) {
  return ReadScaledDecimal(text, 64000);
}

int64_t PCMDividerOfText(const std::string& text) {
  return LeadingInteger(text);
}

int64_t TrackAddressPosition(int64_t address) {
  if (address >= 1 && address <= 13) return address - 1;
  if (address == 15) return 13;
  return -1;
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
  lines.push_back(line);
  return lines;
}

}  // namespace corvalis
