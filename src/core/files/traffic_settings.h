// The settings of the "Traffic Initialization" page as text: the item lists of its menus, the
// reading of typed levels and frequencies, the text a setting is shown with, and the PCM clock
// values of the sample-rate and divider menus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvalis {

struct GeneratorSettings;

// Menu items, in menu order.
std::vector<std::string> ClockSourceItems();    // "Internal", "External"
std::vector<std::string> ClockOutputItems();    // "Bus Clock", "Auxiliary"
std::vector<std::string> AuxClockItems();       // 12 auxiliary clocks in MHz
std::vector<std::string> BootFrequencyItems();  // 9 boot frequencies in MHz
std::vector<std::string> BootRowItems();        // 23 entries, no row code 15: position 15 is "16 - 192 rows"
std::vector<std::string> BootColumnItems();     // 8 entries "0 - 2 columns" to "7 - 16 columns"
std::vector<std::string> ConnectorModeItems();  // the six modes of the multi-purpose connector
std::vector<std::string> PCMClockItems();       // the three bit-clock references
std::vector<std::string> TrackAddressItems();   // "1" to "13" and "15"
std::vector<std::string> TrackPortItems();      // "1" to "15"

// A typed decimal number times `scale` (1000 for V to mV, 1000000 for MHz to Hz), rounded to the
// nearest whole number. "." and "," both work as the separator ("1.8" and "1,8" give 1800 for
// 1000); blanks before the number are skipped; a text without a number gives 0.
int64_t ReadScaledDecimal(const std::string& text, int64_t scale);
// The text a setting is shown with: value / scale, shortest, with `decimalSeparator` ("1.8" for
// 1800 and 1000).
std::string ScaledText(double value, int64_t scale, const std::string& decimalSeparator);

// PCM bit clock of a sample-rate menu text in kHz: the rate times 64000 ("352.8" gives 22579200).
int64_t PCMFreqOfRateText(const std::string& text);
// MCLK divider of a divider menu text.
int64_t PCMDividerOfText(const std::string& text);

// Position of a tracked address in ComboTrackAddress ("1" to "13", then "15"); -1 when the list
// does not hold it.
int64_t TrackAddressPosition(int64_t address);

// The description lines of the script: the text split at every line end (CR, LF or CRLF).
std::vector<std::string> ScriptDefinitionLines(const std::string& text);

}  // namespace corvalis
