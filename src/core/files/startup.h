// The core of the main window's opening and of a new event list: the steps
// that need no window. The window runs its own steps (icon, title, the rows
// of its lists, the controls) around them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/fileio/file_result.h"
#include "core/model/window1_state.h"

namespace corvalis {

struct Content;
struct MessagesModule;
struct Session;

// Where the opening sequence looks for its files.
struct StartupPaths {
  // Base of the work folder "<home>/Qor/DododOzer".
  std::filesystem::path home;
  // The locale's decimal separator; empty: that of the C++ user locale.
  std::string decimalSeparator;
};

// What the opening sequence found; nothing of it is ever reported.
struct OpenSequenceResult {
  FileResult automatorResult = FileResult::kFileNotFound;    // FileDefinitionLoad's; built-in tags unless kOk
  FileResult configResult = FileResult::kFileNotFound;       // ReadConfigFile's
  FileResult recentFilesResult = FileResult::kFileNotFound;  // GetOpenRecent's: the submenu has items only after kOk
};

// The core steps of the main window's opening, in this order: number
// separators, the four stream-library sets, the template events and the
// colour table; the automator definitions of the work folder or the 14
// built-in tags (a definition file that exists but cannot be read is then
// kept from being overwritten at closing); the configuration file; the maker's message file path; the
// message files; the VCD output off; the recent-files list; the
// modification date and then the creation date (now); the input-port and
// output-port rows of the generator stream list; the default generator
// settings; and the PCM clock values that agree with their menus. Missing
// files keep their defaults; nothing is written or created. The window then
// shows the stream rows, the recent-files submenu and the settings.
OpenSequenceResult OpenSequence(Session& s, const StartupPaths& paths);

// The generator settings take their defaults (levels 1800, 1800 and 3300 mV,
// bus hold and 50-ohm clock input on, internal clock, boot at 12288000 Hz
// with row and column positions 0, auxiliary clock 3072000 Hz, no ignored
// sync errors, PLL not bypassed, connector mode 0, bus clock as PCM
// reference, MCLK divider position 3, sample-rate position 2). The clock
// output, the tracking settings, the creator and description and the PCM
// frequency and divider stay. The clock-gear setting Module1.iClockGear
// goes back to 1.
void InitVariables(Session& s);

// The sample rates of the PCM "Sample Rate" menu and the dividers of its
// "MCLK Divider" menu, as the menus show them, in menu order.
inline constexpr std::array<const char*, 18> kPCMSampleRateItems = {
    "12", "24",  "48",  "96",     "192",   "384",  "8",    "16",    "32",
    "64", "128", "256", "11.025", "22.05", "44.1", "88.2", "176.4", "352.8"};
inline constexpr std::array<const char*, 16> kPCMDividerItems = {
    "1", "2", "3", "4", "6", "8", "12", "16", "24", "25", "32", "48", "50", "64", "96", "100"};

// PCM bit-clock frequency in Hz of sample-rate menu position `position`
// (the rate in kHz times 64000, exact); -1 for a position outside the menu.
int64_t PCMFreqOfPosition(int64_t position);
// MCLK divider of divider menu position `position`; -1 outside the menu.
int64_t PCMDividerOfPosition(int64_t position);

// Sets iPCMFreq from iPCMSampleRate and iPCMDivider from iPCMClockDiv, so
// that both agree with what their menus show. A position outside its menu
// leaves its value as it was.
void DerivePCMClockValues(GeneratorSettings& w);

// A new input-port ("Set PDM Input Port") or output-port ("Set PDM Output
// Port") row of the generator stream list with its 14 default parameters.
std::shared_ptr<Content> ConnectorPortContent(bool input);
// Appends the input-port row and then the output-port row to
// messages.ChannelContent.
void AddConnectorPortRows(MessagesModule& messages);

// The core of a new event list: empties the event list, the script, the
// stream-library sets, the generator stream list and the device library;
// adds the two port rows; resets the generator settings (and the PCM clock
// values with them) and clears FileToSave, so that the title reads
// MainWindowTitle alone; forgets the current stream-library file
// (StreamLibFileToSave) with the emptied sets and clears
// Module1.flgLibraryWasEdited. flgScriptWasEdited and the other fields stay.
void NewEventList(Session& s);

// The main window's title: MainWindowTitle alone while there is no current
// event-list file, otherwise MainWindowTitle, " - " and the file's name.
std::string MainWindowTitleText(const Window1State& w);

// The current local date and time.
DateTime CurrentDateTime();

// What closing wrote: each file with its result.
struct CloseResult {
  std::filesystem::path automatorFile;
  FileResult automatorResult = FileResult::kOk;  // also kOk when the file was kept as it is
  std::filesystem::path configFile;
  FileResult configResult = FileResult::kOk;
};

// The core of closing the main window: writes the automator definitions and
// then the configuration file, each at its place in the work folder (or
// under its bare name when a folder is missing). Both are written even when
// the first fails. The automator definition file is kept as it is while
// Module1.flgAutomatorToSave is false (it could not be read at start-up and
// nothing changed the definitions since).
CloseResult SaveOnClose(const Session& s, const std::filesystem::path& home);

}  // namespace corvalis
