// The settings of the "Traffic Initialization" page as text: the item lists of its menus, the one
// reading of its number fields and the text a setting is shown with, the PING interval field of the
// post-processing group, the choices a menu setting may hold, and the PCM clock values of the
// sample-rate and divider menus.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace corvalis {

struct GeneratorSettings;
struct Window1State;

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

// ---- Numbers of the page's fields ----

// What a number field takes: a decimal number with at most `decimals` digits after its separator
// ("." or ","), held exactly in units of 10^-decimals (volts in mV with 3, MHz in Hz with 6, a whole
// number with 0), from `smallest` to `largest` in those units. A minus sign is part of a number only
// where `smallest` is below 0. A text outside this is refused, so a field never shows a number that
// its setting does not hold.
struct NumberField {
  int decimals = 0;
  int64_t smallest = 0;
  int64_t largest = std::numeric_limits<int64_t>::max();
};
// The three signalling levels, in V (held in mV).
inline constexpr NumberField kLevelField{3, std::numeric_limits<int64_t>::min(),
                                         std::numeric_limits<int64_t>::max()};
// The boot bus frequency, in MHz (held in Hz).
inline constexpr NumberField kBootFrequencyField{6, std::numeric_limits<int64_t>::min(),
                                                 std::numeric_limits<int64_t>::max()};
// The auxiliary clock, in MHz (held in Hz in 32 bits without sign: at most 4294.967295).
inline constexpr NumberField kAuxClockField{6, 0, std::numeric_limits<uint32_t>::max()};
// Whole numbers of 64 bits: the ignored frame sync errors, the tracked slave and port.
inline constexpr NumberField kIntegerField{0, std::numeric_limits<int64_t>::min(),
                                           std::numeric_limits<int64_t>::max()};
// Whole numbers from 0: the PING interval and the restart delay.
inline constexpr NumberField kWholeNumberField{0, 0, std::numeric_limits<int64_t>::max()};

// How a field's text reads. kNumber: a number that the field takes, `value` exact. kUnfinished: no
// digit yet ("", or a lone minus sign or separator where the field takes one), `value` 0. kRefused:
// anything else (another character, a blank, more decimals than the field holds, a value beyond its
// bounds), `value` 0.
enum class NumberText { kNumber, kUnfinished, kRefused };
struct NumberReading {
  NumberText kind = NumberText::kUnfinished;
  int64_t value = 0;
};
// The one reading of a number field's text: its handler stores `value`, and its validator refuses
// what is kRefused.
NumberReading ReadNumberField(const std::string& text, const NumberField& field);
// The text a field shows for `value` (in its units): the shortest exact decimal, with
// `decimalSeparator` ("1.8" for 1800 mV, "12.288" for 12288000 Hz, "-0.005" for -5 mV); reading it
// gives `value` back.
std::string NumberFieldText(int64_t value, const NumberField& field, const std::string& decimalSeparator);

// ---- PING insertion of the post-processing group ----

// The PING interval that a text of the interval field asks for while insertion is on: the whole
// number the text begins with, at least 2.
int64_t PingIntervalOfText(const std::string& text);
// What the interval field shows for the setting `interval` (iInsertPing): while insertion is on (any
// value but 0), the interval in effect (PingIntervalInEffect); while it is off, `text` as it is.
std::string PingFieldText(int64_t interval, const std::string& text);

// ---- Post-processing settings that the event-list file saves ----

// The PING insertion with the interval field's text and the SSP value, and the clock-stop auto
// restart with its delay: what an event-list file keeps of the post-processing settings.
struct SavedPostProcessing {
  int64_t iInsertPing = 0;
  std::string strPingFrame;
  int64_t iInsertSSP = 0;
  int64_t flgEnableAutoRestart = 0;
  int64_t iRestartDelay = 0;

  bool operator==(const SavedPostProcessing&) const = default;
};
SavedPostProcessing SavedPostProcessingOf(const Window1State& w);
// After a change of the post-processing settings that began at `before`: when what the file keeps of
// them differs, the event list is marked as edited (w.flgScriptWasEdited = 1). Every handler of these
// settings, the main window's controls and the remote command alike, ends with it.
void MarkPostProcessingEdit(Window1State& w, const SavedPostProcessing& before);

// ---- Settings chosen from a menu or a check box ----

// Whether every setting that the page chooses from a menu or a check box holds one of its choices (a
// position of its menu; 0 or 1 for a check box): bus hold, the 50-ohm input, the PLL bypass, clock
// source and output, boot columns and rows, connector mode, PCM clock reference, sample-rate and
// divider positions, output-port tracking and clock-stop auto restart.
bool SettingsHoldTheirChoices(const GeneratorSettings& s);

// PCM bit clock of a sample-rate menu text in kHz: the rate times 64000 ("352.8" gives 22579200).
int64_t PCMFreqOfRateText(const std::string& text);
// MCLK divider of a divider menu text.
int64_t PCMDividerOfText(const std::string& text);

// The description lines of the script: the text split at every line end (CR, LF or CRLF).
std::vector<std::string> ScriptDefinitionLines(const std::string& text);

}  // namespace corvalis
